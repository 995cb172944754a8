// kovra-host demo-ctb DB --pdf F: an accounting error with two pending inconsistencies (one of
// them 400 characters long) goes through the error window's CTB_ONLINE path; the inconsistency
// list's "Imprime" prints its report to the PDF file F; the table is empty afterwards.
#include "command_options.h"
#include "commands.h"
#include "listing_support.h"
#include "plant_target.h"

#include "plantdb/plantdb.h"
#include "plantdb/server.h"
#include "platform/db/errors.h"
#include "platform/report/printer_choice.h"
#include "shell/U_Erro.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "shell/library.h"

#include <QApplication>

#include <filesystem>
#include <iostream>

namespace {

// Builds the text of the first pending inconsistency. The semicolons are left out because run puts
// this text into a line whose fields are separated by ';', so one inside it would split the field.
std::string descricaoLonga()
{
    std::string s = "Lançamento rejeitado: a conta contábil de estoque do produto não está parametrizada para a "
                    "empresa, o centro de custo do documento está inativo no período e o histórico padrão da "
                    "operação não foi encontrado;";
    std::string out;
    for (char c : s)
        if (c != ';')
            out += c;
    // Whole sentences are appended, so the text usually overshoots 400 bytes and the resize below
    // cuts it, possibly in the middle of an accented letter.
    while (out.size() < 400)
        out += " Verifique a parametrização contábil da operação.";
    // 400 bytes, cut on a character boundary.
    out.resize(400);
    // In UTF-8 the bytes after the first of a character look like 10xxxxxx. They are dropped here
    // and their lead byte just below, so no broken letter remains. If the cut leaves only the C3
    // of "ã" (C3 A3), 399 bytes stay; a complete "ã" at the end goes too, leaving 398.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
        out.pop_back();
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
        out.pop_back();
    return out;
}

const std::vector<kovra::host::OptionSpec> kOptions{
    {"--pdf", "F", "press \"Imprime\": the inconsistency report written to F", true},
};

int run(const std::vector<std::string>& args)
{
    const kovra::host::Options o = kovra::host::parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--pdf"))
        throw kovra::host::UsageError("give the database DB and --pdf");
    std::shared_ptr<kovra::db::Connection> connection;
    try {
        connection = kovra::host::openPlant(o.positional[0]);
    } catch (const std::exception& e) {
        std::cerr << "kovra-host demo-ctb: " << e.what() << "\n";
        return 1;
    }
    // Kept in a local until run returns, since the Qt widgets used below need a living application
    // object.
    const auto app = kovra::host::aplicacaoSemTela();
    int rc = 0;
    auto host = kovra::db::Session::create("KovraHost", connection);
    try {
        kovra::shell::DBSync(host.get());
        const std::string longa = descricaoLonga();
        // Two entries, one a line, each with four short fields and then the description; the check
        // at the end expects exactly these two.
        const std::string pendentes =
            "1;NFS;DOC-1001;101;" + longa + "\n1;NFE;DOC-1002;102;Conta contábil não encontrada para o produto\n";
        kovra::plantdb::setPackageVariable(*connection, "PKG_INCONSISTENCIA_CONTABIL.V_PENDENTES",
                                           kovra::db::Value(pendentes));
        const QString pdf = QString::fromStdString(o.value("--pdf"));
        // Answers the printer question with the PDF file, so nobody has to choose. The callback
        // holds pdf by reference and must be replaced before pdf goes out of scope.
        auto previousChoice = kovra::report::setPrinterChoice([&](QWidget*, const QString&) {
            return kovra::report::PrintTarget{kovra::report::PrintTarget::PdfFile, pdf};
        });
        // Stays -1 if the inconsistency list never opens, which the final check then counts as a
        // failure.
        int linhas = -1;
        // Every dialog is accepted without being run. For the inconsistency list the rows are
        // counted before "Imprime" is clicked, so the number is that of the list as it opened.
        auto previousRunner = kovra::shell::TF_Erro::setModalRunner([&](QDialog& d) {
            if (auto* w = dynamic_cast<kovra::shell::TF_ProcessarContabilizacaoInconsistencia*>(&d)) {
                linhas = w->Q_Inconsistencia->recordCount();
                w->B_Imprime->click();
            }
            return int(QDialog::Accepted);
        });
        // The CTB_ONLINE mark in the error text selects the path to the list. The dialogs are
        // answered during this call, so both callbacks can be put back right after it.
        kovra::shell::F_Erro->Translate(kovra::DatabaseError("ORA-20500: CTB_ONLINE: lançamento rejeitado"));
        kovra::shell::TF_Erro::setModalRunner(previousRunner);
        kovra::report::setPrinterChoice(std::move(previousChoice));
        const auto left = host->execute("select count(*) from kovra_fis.inconsistencia_contabilizacao");
        std::cout << "CTB_ONLINE: " << linhas << " inconsistencies listed (one of " << longa.size()
                  << " bytes), report printed to " << o.value("--pdf") << ", "
                  << std::get<std::int64_t>(left.rows.at(0).at(0).storage()) << " left in the table\n";
        // The exit code depends on the two listed rows and on the PDF existing; the number of rows
        // left in the table is only printed.
        if (linhas != 2 || !std::filesystem::exists(o.value("--pdf")))
            rc = 1;
        kovra::shell::LibExit();
    } catch (const std::exception& e) {
        std::cerr << "kovra-host demo-ctb: " << e.what() << "\n";
        rc = 1;
    }
    // Reached after success and after a caught error alike, so the session is closed and then
    // unregistered in both cases.
    host->close();
    host->unregister();
    return rc;
}

kovra::host::Command command{"demo-ctb", "DB", "the accounting-inconsistency list printed to PDF", kOptions, &run};

} // namespace
