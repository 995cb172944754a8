#pragma once
// The station's print spooler: the printers it knows, its default printer, and jobs written to a
// named printer in stages (open the printer, create the job, start its document, write, finish),
// so that callers can tell the operator which stage failed. Two back ends: CUPS (CupsSpooler) and
// a spool folder (FolderSpooler) for stations without CUPS, the tests and the demo.
//
// The station's mapping file (PORTAS.INI) chooses the back end:
//   [SPOOL]
//   PASTA=/var/spool/etiquetas   (a spool folder; without it, CUPS)
//   PADRAO=Escritorio            (the spool folder's default printer)
#include "platform/devices/station_ports.h"

#include <QByteArray>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovra::devices {

// A failed stage of a spool job; code is the back end's technical error code (the IPP status of
// CUPS, errno of the spool folder), detail its text.
class SpoolError : public std::runtime_error {
public:
    enum class Stage { Open, Create, Start, Write, Finish };
    SpoolError(Stage stage, int code, const std::string& detail)
        : std::runtime_error(detail), stage_(stage), code_(code)
    {}
    Stage stage() const { return stage_; }
    int code() const { return code_; }

private:
    Stage stage_;
    int code_;
};

// Document formats of a job.
inline constexpr const char* kFormatoRaw = "application/vnd.cups-raw";
inline constexpr const char* kFormatoTexto = "text/plain";

class SpoolJob {
public:
    virtual ~SpoolJob() = default; // an unfinished job is cancelled
    virtual int id() const = 0;
    // Starts the job's one document. Throws SpoolError(Start).
    virtual void startDocument(const std::string& name, const char* format) = 0;
    virtual void write(const QByteArray& bytes) = 0; // SpoolError(Write)
    virtual void finish() = 0;                       // SpoolError(Finish): the job is queued
};

class Spooler {
public:
    virtual ~Spooler() = default;
    // Printer names in the spooler's order.
    virtual std::vector<std::string> printers() = 0;
    // The default printer, empty when there is none.
    virtual std::string defaultPrinter() = 0;
    // Throws SpoolError(Open) when the printer does not exist.
    virtual void checkPrinter(const std::string& printer) = 0;
    // Creates a job on the printer. Throws SpoolError(Open) or SpoolError(Create).
    virtual std::unique_ptr<SpoolJob> createJob(const std::string& printer, const std::string& title) = 0;
};

// One document through every stage; returns the job id. Throws SpoolError.
int spoolDocument(Spooler& spooler, const std::string& printer, const std::string& title, const char* format,
                  const QByteArray& bytes);

// The station's spooler: the folder of [SPOOL] PASTA= when the mapping names one, else CUPS.
std::unique_ptr<Spooler> stationSpooler(const StationPorts& ports);

} // namespace kovra::devices
