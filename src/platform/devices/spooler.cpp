/*
 * Runs a document through the stages of a job and picks the back end from the station's mapping.
 */
#include "platform/devices/spooler.h"

#include "platform/devices/cups_spooler.h"
#include "platform/devices/spool_folder.h"

namespace kovra::devices {

int spoolDocument(Spooler& spooler, const std::string& printer, const std::string& title, const char* format,
                  const QByteArray& bytes)
{
    auto job = spooler.createJob(printer, title);
    job->startDocument(title, format);
    job->write(bytes);
    job->finish();
    // Read after finish, because a folder job gets its number only there. A stage that throws
    // skips the rest and destroys the job.
    return job->id();
}

std::unique_ptr<Spooler> stationSpooler(const StationPorts& ports)
{
    const auto folder = ports.mapping().value("SPOOL", "PASTA");
    if (folder && !folder->empty())
        return std::make_unique<FolderSpooler>(*folder, ports.mapping().value("SPOOL", "PADRAO").value_or(""));
    return std::make_unique<CupsSpooler>();
}

} // namespace kovra::devices
