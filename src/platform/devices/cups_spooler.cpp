/*
 * Turns libcups calls into the spooler interface and reports their failures as SpoolError with the
 * stage that failed. createJob() checks the printer, creates a job on the server and hands back a
 * CupsJob, on which startDocument(), write() and finish() must follow in that order. A job dropped
 * before finish() has succeeded is cancelled by its destructor, so an exception midway does not
 * leave it waiting for data.
 */
#include "platform/devices/cups_spooler.h"

#include <cups/cups.h>

namespace kovra::devices {

namespace {

std::string lastErrorText()
{
    const char* s = cupsLastErrorString();
    return s ? s : "";
}

class CupsJob : public SpoolJob {
public:
    CupsJob(std::string printer, int id) : printer_(std::move(printer)), id_(id) {}
    ~CupsJob() override
    {
        if (!finished_)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer_.c_str(), id_, 0);
    }
    int id() const override { return id_; }
    void startDocument(const std::string& name, const char* format) override
    {
        // The final 1 tells the server that no further document follows in this job.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer_.c_str(), id_, name.c_str(), format, 1) !=
            HTTP_STATUS_CONTINUE)
            throw SpoolError(SpoolError::Stage::Start, cupsLastError(), lastErrorText());
        started_ = true;
    }
    void write(const QByteArray& bytes) override
    {
        // The order check comes first, so even an empty chunk is refused before startDocument().
        if (!started_)
            throw SpoolError(SpoolError::Stage::Write, IPP_STATUS_ERROR_INTERNAL, "O documento não foi iniciado.");
        if (bytes.isEmpty())
            return;
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), static_cast<size_t>(bytes.size())) !=
            HTTP_STATUS_CONTINUE)
            throw SpoolError(SpoolError::Stage::Write, cupsLastError(), lastErrorText());
    }
    void finish() override
    {
        if (!started_)
            throw SpoolError(SpoolError::Stage::Finish, IPP_STATUS_ERROR_INTERNAL, "O documento não foi iniciado.");
        // IPP success codes end at IPP_STATUS_OK_EVENTS_COMPLETE, so a status above it is a
        // failure; finished_ then stays false and the destructor cancels the job.
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer_.c_str());
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE)
            throw SpoolError(SpoolError::Stage::Finish, status, lastErrorText());
        finished_ = true;
    }

private:
    std::string printer_;
    int id_;
    bool started_ = false;
    bool finished_ = false;
};

} // namespace

std::vector<std::string> CupsSpooler::printers()
{
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> list;
    // An instance is a further set of options for the same queue, so only plain entries are
    // listed.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance)
            list.emplace_back(dests[i].name);
    cupsFreeDests(n, dests);
    return list;
}

std::string CupsSpooler::defaultPrinter()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

void CupsSpooler::checkPrinter(const std::string& printer)
{
    cups_dest_t* dest = printer.empty() ? nullptr : cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) {
        // An empty name is not looked up at all, and a lookup can fail with no error recorded;
        // both give NOT_FOUND, so the exception does not carry a success code.
        const int code = printer.empty() || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE
                             ? IPP_STATUS_ERROR_NOT_FOUND
                             : cupsLastError();
        throw SpoolError(SpoolError::Stage::Open, code, "Impressora \"" + printer + "\" não encontrada.");
    }
    cupsFreeDests(1, dest);
}

std::unique_ptr<SpoolJob> CupsSpooler::createJob(const std::string& printer, const std::string& title)
{
    // Checked first so that an unknown printer is reported as Stage::Open, not as a failed
    // creation.
    checkPrinter(printer);
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
    if (id <= 0)
        throw SpoolError(SpoolError::Stage::Create, cupsLastError(), lastErrorText());
    return std::make_unique<CupsJob>(printer, id);
}

} // namespace kovra::devices
