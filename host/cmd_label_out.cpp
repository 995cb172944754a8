// kovra-host label-out PORT FILE [--work-file [--spool]] [--capture OUT] [--spool-folder DIR]:
// sends FILE to a printer port as a label text (ZPL), or as a fixed-width work file by the port
// route or, with --spool, as a spool job on the printer PORT names (empty: the current printer).
// The operator's messages go to standard error; the exit code is 1 when the output failed.
#include "command_run.h"
#include "commands.h"
#include "port_capture.h"

#include "devices/labels/U_EtiquetaZPL.h"
#include "devices/labels/label_file_output.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--work-file", "", "send FILE as a fixed-width work file (by the port route) instead of a label text"},
    {"--spool", "", "with --work-file: as a spool job on the printer PORT names (empty: the current printer)"},
    {"--capture", "OUT", "map PORT to a pseudo-terminal and write what the printer received to OUT"},
    {"--spool-folder", "DIR", "the spool folder of the run's printers (one subfolder per printer)"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    const std::vector<std::string>& positional = o.positional;
    const bool workFile = o.has("--work-file"), spool = o.has("--spool");
    const std::string capture = o.value("--capture"), spoolFolder = o.value("--spool-folder");
    if (positional.size() != 2)
        throw UsageError("give the printer PORT and the FILE");
    if (spool && !workFile)
        throw UsageError("--spool sends a work file: give --work-file too");
    const std::string& port = positional[0];
    const std::string& file = positional[1];

    CommandRun execucao(CommandRun::Kind::Console);

    PortCapture station(capture.empty() ? std::string() : port, spoolFolder);
    const devices::TMensagemEtiqueta message = [](const std::string& text, int fontSize) {
        std::string shown = text;
        for (char& c : shown)
            if (c == '\r')
                c = '\n';
        std::cerr << "[mensagem, fonte " << fontSize << "] " << shown << "\n";
    };
    bool failed = false;
    if (workFile && spool) {
        const int code = devices::ImprimeArquivoSpool(file, port, message);
        failed = code != 0;
        std::cout << "ImprimeArquivoSpool: " << code << "\n";
    } else if (workFile) {
        failed = devices::ImprimeArquivoPorta(file, port, message);
        std::cout << "ImprimeArquivoPorta: " << (failed ? "falhou" : "enviado") << "\n";
    } else {
        QFile f(QString::fromStdString(file));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file);
        try {
            devices::EnviaTextoImpressora(f.readAll().toStdString(), port);
            std::cout << "EnviaTextoImpressora: enviado\n";
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            failed = true;
        }
    }
    if (!capture.empty())
        station.writeTo(capture);
    return failed ? 1 : 0;
}

Command cmd{"label-out", "PORT FILE",
            "send FILE to a printer port as a label text, or as a work file by the port or spool route", kOptions,
            &run};

} // namespace
} // namespace kovra::host
