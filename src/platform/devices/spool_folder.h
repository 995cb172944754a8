#pragma once
// A spool folder: one subfolder per printer; a job is written as a ".tmp" file in the printer's
// folder and, when finished, takes the next number as "<n>.job", created exclusively so that two
// processes never share a number. A printer whose name holds "/" or "%" keeps its folder name with
// those characters written "%2F" and "%25" ("Generic %2F Text Only" is "Generic / Text Only").
#include "platform/devices/spooler.h"

namespace kovra::devices {

class FolderSpooler : public Spooler {
public:
    FolderSpooler(std::string folder, std::string defaultPrinter);

    std::vector<std::string> printers() override;
    std::string defaultPrinter() override { return default_; }
    void checkPrinter(const std::string& printer) override;
    std::unique_ptr<SpoolJob> createJob(const std::string& printer, const std::string& title) override;

    const std::string& folder() const { return folder_; }
    // The folder of a printer (the printer need not exist).
    std::string printerFolder(const std::string& printer) const;

private:
    std::string folder_;
    std::string default_;
};

} // namespace kovra::devices
