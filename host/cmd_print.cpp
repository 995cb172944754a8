// kovra-host print: prints a shipment's certificate or transit guide through a print export of
// the library onto the host's certificate window, and writes the pages as text and PDF.
#include "certificate_host.h"
#include "commands.h"
#include "extension_library.h"

#include "plantdb/plantdb.h"
#include "platform/db/errors.h"
#include "platform/db/session.h"

#include <QApplication>


#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

namespace kovra::host {

namespace {

constexpr const char* kUsage =
    "print EXPORT --orders N[,N...] --document N --out DIR [--db PATH]\n"
    "                        print a shipment's certificate or guide through a print export";

using PrintFn = void (*)(TF_CertificadoInspecao*);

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
    std::string exportName, outDir, dbPath;
    std::vector<std::int64_t> orders;
    std::int64_t document = -1;
    if (const char* env = std::getenv("KOVRA_DATABASE"); env && *env)
        dbPath = env;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw OperatorError(a + " needs a value");
            return args[++i];
        };
        if (a == "--orders") {
            std::stringstream ss(value());
            std::string item;
            while (std::getline(ss, item, ','))
                orders.push_back(parseNumber(item, "order"));
        } else if (a == "--document") {
            document = parseNumber(value(), "document number");
        } else if (a == "--out") {
            outDir = value();
        } else if (a == "--db") {
            dbPath = value();
        } else if (!a.empty() && a[0] != '-' && exportName.empty()) {
            exportName = a;
        } else {
            throw OperatorError("unexpected argument '" + a + "'");
        }
    }
    if (exportName.empty() || orders.empty() || document < 0 || outDir.empty() || dbPath.empty()) {
        std::cerr << "usage: kovra-host " << kUsage << "\n";
        return 2;
    }
    if (exportName.rfind("ex_", 0) != 0)
        throw OperatorError("'" + exportName + "' is not a print export");
    if (document > INT32_MAX)
        throw OperatorError("document number too large");
    if (!std::filesystem::exists(dbPath))
        throw OperatorError("database not found: " + dbPath);
    std::filesystem::create_directories(outDir);

    // The library's windows and the PDF writer need an application object.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kovra-host";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    auto connection = plantdb::openPlantConnection(dbPath);
    if (auto* dialect = dynamic_cast<sqlite::OracleDialect*>(&connection->dialect()))
        registraBlocosMarcacaoLotes(dialect->routines());
    auto session = db::Session::create("KovraHost", connection);

    ExtensionLibrary library(ExtensionLibrary::defaultPath());
    library.dbSync(*session);
    const PrintFn print = library.symbol<PrintFn>(exportName);

    const std::string base = (std::filesystem::path(outDir) / (exportName + "-" + std::to_string(document))).string();
    int rc = 0;
    {
        auto window = std::make_unique<TF_CertificadoInspecao>();
        window->edVias.Text = "3";
        std::vector<std::string> refusals;
        window->RDprint1.OnErrorEvent = [&](const std::string& m) { refusals.push_back(m); };

        db::Transaction tx = session->startTransaction();
        try {
            DocumentoCertificado doc;
            doc.pedidos = orders;
            doc.numeroDocumento = static_cast<std::int32_t>(document);
            doc.guia = exportName.find("guia") != std::string::npos || exportName.find("Guia") != std::string::npos;
            preparaJanela(*window, doc);
            print(window.get());
            window->RDprint1.Fechar();
            window->RDprint1.writeText(base + ".txt");
            window->RDprint1.writePdf(base + ".pdf", exportName);
            tx.commit();
        } catch (const SilentAbort&) {
            tx.rollback();
            std::cerr << "kovra-host print: the print was cancelled; nothing was marked\n";
            rc = 1;
        } catch (...) {
            tx.rollback();
            std::filesystem::remove(base + ".txt");
            std::filesystem::remove(base + ".pdf");
            throw;
        }
        for (const auto& m : refusals)
            std::cerr << "kovra-host print: " << m << "\n";
        if (rc == 0)
            std::cout << base << ".txt\n" << base << ".pdf\n"
                      << window->RDprint1.PaginaAtual() << " page(s)\n";
    }
    return rc;
}

Command command{"print", kUsage, &run};

} // namespace

} // namespace kovra::host
