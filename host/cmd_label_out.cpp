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

const char* const kUsage =
    "usage: kovra-host label-out PORT FILE [--work-file [--spool]] [--capture OUT] [--spool-folder DIR]";

int run(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    bool workFile = false, spool = false;
    std::string capture, spoolFolder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw std::invalid_argument(std::string("missing value after ") + a + "\n" + kUsage);
            return args[++i];
        };
        if (a == "--work-file")
            workFile = true;
        else if (a == "--spool")
            spool = true;
        else if (a == "--capture")
            capture = value();
        else if (a == "--spool-folder")
            spoolFolder = value();
        else if (a.rfind("--", 0) == 0)
            throw std::invalid_argument("unknown option " + a + "\n" + kUsage);
        else
            positional.push_back(a);
    }
    if (positional.size() != 2 || (spool && !workFile))
        throw std::invalid_argument(kUsage);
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

Command cmd{"label-out",
            "label-out PORT FILE [--work-file [--spool]] [--capture OUT] [--spool-folder DIR]\n"
            "                        send FILE to a printer port as a label text, or as a work file by the\n"
            "                        port or spool route; --capture maps PORT to a pseudo-terminal and writes\n"
            "                        what the printer received to OUT",
            &run};

} // namespace
} // namespace kovra::host
