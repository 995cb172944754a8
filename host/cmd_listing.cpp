// kovra-host listing DB --sql SELECT [--title T] [--widths W,...] --pdf F [--png F]: any SELECT,
// run read-only, in a grid with those widths, listed as a browse window lists its grid
// ("Listagem " + T), to a PDF file and a PNG of the first page.
#include "command_options.h"
#include "commands.h"
#include "listing_support.h"

#include "platform/report/render.h"

#include <QApplication>

#include <iostream>

namespace {

// Runs one listing from start to end inside run: the arguments are checked, a query and its grid
// are built on a session, the report takes its columns from that grid, and one layout feeds both
// output files. The command object at the end joins this option table to run. Bad usage leaves as
// an exception, while failures after that become a message on standard error and exit code 1.
const std::vector<kovra::host::OptionSpec> kOptions{
    {"--sql", "SELECT", "the query, run read-only", true},
    {"--title", "T", "the listing's title (\"Listagem \" + T)"},
    {"--widths", "W,...", "the grid's column widths"},
    {"--pdf", "F", "write the listing as PDF to F", true},
    {"--png", "F", "save the picture of the listing's first page to F"},
};

int run(const std::vector<std::string>& args)
{
    const kovra::host::Options o = kovra::host::parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--sql") || !o.has("--pdf"))
        throw kovra::host::UsageError("give the database DB, --sql and --pdf");
    const auto app = kovra::host::aplicacaoSemTela();
    try {
        auto session = kovra::host::openDataBase(o.positional[0]);
        auto grade = kovra::host::abreConsulta(session, o.value("--sql"), kovra::host::larguras(o.value("--widths")));
        kovra::forms::TF_Listagem5 listagem;
        listagem.CriaRelatorio(*grade.grid);
        const QString titulo = QStringLiteral("Listagem ") + QString::fromStdString(o.value("--title"));
        // The title goes to two places: the label printed on the page and the report's own title.
        listagem.QRLabel1().text = titulo;
        listagem.Report.title = titulo;
        // Laid out once, so the PDF, the picture and the page count below describe the same pages.
        const auto pages = listagem.Report.layout();
        QString erro;
        if (!kovra::report::writePdf(pages, QString::fromStdString(o.value("--pdf")), titulo, &erro)) {
            std::cerr << "kovra-host listing: " << erro.toStdString() << "\n";
            return 1;
        }
        // Tried only after the PDF is written, so a failure here returns 1 but leaves the PDF in
        // place.
        if (o.has("--png") &&
            !kovra::report::renderPage(pages.front(), 1.0).save(QString::fromStdString(o.value("--png")), "PNG")) {
            std::cerr << "kovra-host listing: cannot write " << o.value("--png") << "\n";
            return 1;
        }
        std::cout << titulo.toStdString() << ": " << grade.query->recordCount() << " rows, " << pages.size()
                  << " page(s), " << (listagem.Colocacao.paisagem ? "landscape" : "portrait") << ", "
                  << listagem.Colocacao.colunas.size() << " of " << grade.query->fieldCount() << " columns\n";
        // Drops the grid and its query while the session they were opened on is still open; the
        // summary above reads both, so it has to come first.
        grade = {};
        session->close();
    } catch (const std::exception& e) {
        std::cerr << "kovra-host listing: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

kovra::host::Command command{"listing", "DB", "a SELECT listed as a browse grid, to PDF", kOptions, &run};

} // namespace
