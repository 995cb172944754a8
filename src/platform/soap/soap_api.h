#pragma once
// libkovrasoap.so is shared by the host and the extension library, which is built with hidden
// symbols: everything the two need from it is marked for export.
#define KOVRA_SOAP_API __attribute__((visibility("default")))
