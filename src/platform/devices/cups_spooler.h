#pragma once
// The CUPS spooler through libcups, on the server that libcups is set up for (CUPS_SERVER, the
// client configuration, or the local scheduler). Jobs go as one document each: cupsCreateJob,
// cupsStartDocument, cupsWriteRequestData, cupsFinishDocument. Technical codes are
// cupsLastError() (an IPP status).
#include "platform/devices/spooler.h"

namespace kovra::devices {

class CupsSpooler : public Spooler {
public:
    std::vector<std::string> printers() override;
    std::string defaultPrinter() override;
    void checkPrinter(const std::string& printer) override;
    std::unique_ptr<SpoolJob> createJob(const std::string& printer, const std::string& title) override;
};

} // namespace kovra::devices
