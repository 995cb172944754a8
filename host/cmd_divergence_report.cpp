// kovra-host divergence-report DB --company C --from DD/MM/YYYY --to DD/MM/YYYY [--reception N] --pdf FILE
// The divergences between entry invoices and their receptions, written as the report window prints
// them.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "reception/reports/U_RDivergenciaRecepcaoFisica.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--company", "C", "the company (1 when not given)"},
    {"--from", "DD/MM/YYYY", "the period's first day"},
    {"--to", "DD/MM/YYYY", "the period's last day"},
    {"--reception", "N", "only this reception"},
    {"--pdf", "FILE", "write the report to FILE as PDF", true},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--pdf"))
        throw UsageError("give the database DB and --pdf");
    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    auto sessao = execucao.openDataBase(o.positional[0]);
    const auto empresa = o.integer("--company", 1, 1, 999999);
    // The company is set in the database session before the window exists, so what the window
    // queries already runs under it.
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});
    int rc = 0;
    {
        // The inner block destroys the window before the session and execucao, which are declared
        // outside it.
        reception::TF_RDivergenciaRecepcaoFisica janela;
        // FormShow comes before the fields are filled, so nothing it initialises can overwrite the
        // values from the command line.
        janela.FormShow();
        janela.selecionaEmpresa(static_cast<double>(empresa));
        janela.edtDataInicial->setText(QString::fromStdString(o.value("--from")));
        janela.edtDataFinal->setText(QString::fromStdString(o.value("--to")));
        janela.edtRecepcao->setValue(static_cast<double>(o.integer("--reception", 0, 0, 999999999)));
        std::string erro;
        // No focus change happens here, so the field's exit handler is called by hand. It also
        // runs for reception 0, the value when --reception is absent; if it returns false, no PDF
        // is written and the command exits 1.
        if (!janela.edtRecepcaoExit()) {
            rc = 1;
        } else if (!janela.gravaPdf(o.value("--pdf"), &erro)) {
            // The message may be empty after a failed write; the exit code is 1 either way.
            if (!erro.empty())
                std::cerr << erro << "\n";
            rc = 1;
        } else {
            std::cout << "Recepção Física: " << janela.edtRecepcao->text().toStdString() << " - "
                      << janela.lblRecepcao->text().toStdString() << "\n"
                      << o.value("--pdf") << "\n";
        }
    }
    return rc;
}

const Command command{"divergence-report", "DB", "the invoice divergence report of a period, as PDF", kOptions, &run};

} // namespace
} // namespace kovra::host
