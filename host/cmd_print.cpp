// kovra-host print: prints a shipment's certificate or transit guide through a print export of
// the library onto the host's certificate window, and writes the pages as text and PDF.
#include "certificate_host.h"
#include "certificate_print.h"
#include "command_run.h"
#include "commands.h"
#include "extension_library.h"
#include "plant_target.h"

#include "plantdb/plantdb.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

namespace kovra::host {

namespace {

// Turns the operator's arguments into one print request and hands it to the library, in stages
// that keep bad input from reaching the database. Arguments are parsed and checked against the
// export's print profile, then the output folder, application, connection, session and library are
// set up in that order. The print itself calls back with the finished report, which is written as
// two files sharing one base name. Problems found before the print are thrown; a cancelled print
// only sets exit code 1.
const std::vector<OptionSpec> kOptions{
    {"--orders", "N[,N...]", "the shipment's orders (repeatable)", true},
    {"--document", "N", "the document's number", true},
    {"--out", "DIR", "the folder of the pages, as text (EXPORT-N.txt) and as PDF (EXPORT-N.pdf)", true},
    {"--db", "PATH", "the plant database, a file or a postgresql:// string (else KOVRA_DATABASE)"},
    {"--set", "NAME=VALUE", "give a member of the export's window a value before it prints (repeatable)"},
    {"--list", "", "list the print profile of every export and the members --set takes, and print nothing"},
};

// The profile table as the operator reads it.
void listaPerfis()
{
    // The header and the rows use the same column widths, so a width changed in one format must
    // change in the other. The widths count bytes, which is why the accented text sits in the
    // last, unpadded column. snprintf cuts a line that would pass 256 bytes.
    char cabecalho[256];
    std::snprintf(cabecalho, sizeof cabecalho, "%-53s %-28s %-8s %5s %4s %3s %3s  %s\n", "export", "window", "report",
                  "lines", "cols", "lpi", "cpi", "document");
    std::cout << cabecalho;
    for (const auto& p : perfisImpressao()) {
        char linha[256];
        std::snprintf(linha, sizeof linha, "%-53s %-28s RDprint%d %5d %4d %3d %3.0f  %s\n", p.exportacao,
                      p.avulsa ? "TF_CertificadoInspecaoAvulsa" : "TF_CertificadoInspecao", p.relatorio, p.linhas,
                      p.colunas, static_cast<int>(p.lpp), textprint::pitchCpi(p.fonte),
                      p.guia ? "guia de trânsito (G)" : "certificado (C)");
        std::cout << linha;
    }
    std::cout << "members for --set:";
    for (const auto& m : membrosAjustaveis())
        std::cout << ' ' << m;
    std::cout << "\n";
}

// Accepts a whole number from zero up and refuses the rest with an OperatorError naming what was
// being read. The count of characters used must equal the text's length: "12x" uses 2 of 3 and is
// refused. Empty, non-numeric and overflowing text makes stoll throw, which ends in the same
// refusal through used = 0.
std::int64_t parseNumber(const std::string& s, const char* what)
{
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(s, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != s.size() || v < 0)
        throw OperatorError(std::string("invalid ") + what + ": '" + s + "'");
    return v;
}

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    // Answered before the other checks, so the list needs no export, orders or database.
    if (o.has("--list")) {
        listaPerfis();
        return 0;
    }
    if (o.positional.size() > 1)
        throw UsageError("unexpected argument '" + o.positional[1] + "'");
    const std::string exportName = o.positional.empty() ? std::string() : o.positional[0];
    const std::string outDir = o.value("--out");
    std::string dbPath = o.value("--db");
    // The option wins over the environment, and a variable set to empty text counts as not given.
    if (const char* env = std::getenv("KOVRA_DATABASE"); dbPath.empty() && env && *env)
        dbPath = env;
    std::vector<std::int64_t> orders;
    // Repeated options and comma lists join in the order given: "--orders 1,2 --orders 3" yields
    // 1, 2, 3. Duplicates are kept, and an empty item as in "1,,2" is refused by parseNumber.
    if (const auto it = o.repeated.find("--orders"); it != o.repeated.end())
        for (const auto& list : it->second) {
            std::stringstream ss(list);
            std::string item;
            while (std::getline(ss, item, ','))
                orders.push_back(parseNumber(item, "order"));
        }
    // parseNumber returns no negative value, so -1 can only mean that the option was not given,
    // which the check below relies on.
    const std::int64_t document = o.has("--document") ? parseNumber(o.value("--document"), "document number") : -1;
    // checked once the export's window is known, before anything runs
    const auto settingsGiven = o.repeated.find("--set");
    const std::vector<std::string> settingTexts =
        settingsGiven == o.repeated.end() ? std::vector<std::string>{} : settingsGiven->second;
    if (exportName.empty() || orders.empty() || document < 0 || outDir.empty() || dbPath.empty())
        throw UsageError("give the EXPORT, --orders, --document, --out and the database (--db or KOVRA_DATABASE)");
    const PerfilImpressao* perfil = perfilImpressao(exportName);
    if (!perfil)
        throw OperatorError("'" + exportName + "' is not a print export the host has a profile for (see print --list)");
    // The two window types take different setting functions, so each has its own list; the profile
    // decides which one is filled and the other stays empty.
    std::vector<std::function<void(TF_CertificadoInspecao&)>> settings;
    std::vector<std::function<void(TF_CertificadoInspecaoAvulsa&)>> standaloneSettings;
    for (const auto& t : settingTexts) {
        if (perfil->avulsa)
            standaloneSettings.push_back(leAjusteJanelaAvulsa(t));
        else
            settings.push_back(leAjusteJanela(t));
    }
    // The request holds a 32-bit number; without this check the cast below would turn 2147483648
    // into another document's number.
    if (document > INT32_MAX)
        throw OperatorError("document number too large");
    // A server string names no file, so only a file path is tested for existence.
    if (!isServerTarget(dbPath) && !std::filesystem::exists(dbPath))
        throw OperatorError("database not found: " + dbPath);
    std::filesystem::create_directories(outDir);

    // The library's windows and the PDF writer need an application object.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Has to follow the platform choice above, because Qt reads QT_QPA_PLATFORM when the
    // application object is built.
    CommandRun execucao;

    auto connection = openPlant(dbPath);
    registraBlocosMarcacaoLotes(*connection);
    auto session = execucao.hold(db::Session::create("KovraHost", connection));

    ExtensionLibrary library(ExtensionLibrary::defaultPath());
    // The library is given the session before the print below uses both.
    library.dbSync(*session);

    const std::string base = (std::filesystem::path(outDir) / (exportName + "-" + std::to_string(document))).string();
    PedidoImpressao pedido;
    pedido.perfil = perfil;
    pedido.documento.pedidos = orders;
    pedido.documento.numeroDocumento = static_cast<std::int32_t>(document);
    pedido.ajustes = std::move(settings);
    pedido.ajustesAvulsa = std::move(standaloneSettings);
    ResultadoImpressao r;
    try {
        r = imprimeCertificado(library, session, pedido, [&](const textprint::TextReport& report) {
            report.writeText(base + ".txt");
            report.writePdf(base + ".pdf", exportName);
        });
    } catch (...) {
        // Neither file may remain from a failed print, whichever step failed. Removing a file that
        // does not exist is no error, but pages from an earlier run with the same export and
        // number go too.
        std::filesystem::remove(base + ".txt");
        std::filesystem::remove(base + ".pdf");
        throw;
    }
    int rc = 0;
    if (!r.impresso) {
        std::cerr << "kovra-host print: the print was cancelled; nothing was marked\n";
        rc = 1;
    }
    // Printed whether or not the print went through; these messages do not change the exit code.
    for (const auto& m : r.recusas)
        std::cerr << "kovra-host print: " << m << "\n";
    if (rc == 0)
        std::cout << base << ".txt\n" << base << ".pdf\n" << r.paginas << " page(s)\n";
    return rc;
}

Command command{"print", "EXPORT", "print a shipment's certificate or guide through a print export of the library",
                kOptions, &run};

} // namespace

} // namespace kovra::host
