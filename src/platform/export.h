#pragma once
// What libkovradb.so exports: every other symbol of the shared data layer stays hidden.
#define KOVRA_DB_API __attribute__((visibility("default")))
