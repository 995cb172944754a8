// kovra-host reception-report DB --user U --reception ID --pdf FILE
// The reception report ("Recepção de Produtos - ID") written into a PDF file, as the list's "Imprime"
// prints it; a report written counts as printed, so the reception's `impresso` is shown before and
// after.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "plant_target.h"

#include "platform/db/format.h"
#include "reception/list/U_Recepcao_Produto.h"
#include "reception/reports/reception_report.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--user", "U", "the plant's user (password in KOVRA_DB_PASSWORD)", true},
    {"--reception", "ID", "the reception", true},
    {"--pdf", "FILE", "write the report to FILE as PDF", true},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--user") || !o.has("--reception") || !o.has("--pdf"))
        throw UsageError("give the database DB, --user, --reception and --pdf");
    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    auto sessao = execucao.openDataBase(o.positional[0]);
    int rc = 0;
    setPlantUser(*sessao->connection(), o.value("--user"));
    const double id = o.integer("--reception", 0, 1, 999999999);
    const auto impresso = [&] {
        const auto r = sessao->execute("SELECT TIPO_RECEPCAO, IMPRESSO FROM KOVRA_VEN.RECEPCAO_PRODUTO"
                                       " WHERE ID_RECEPCAO_PRODUTO = :ID",
                                       {{"ID", id}});
        if (r.rows.empty())
            throw std::runtime_error("recepção não localizada: " + o.value("--reception"));
        return r.rows[0];
    };
    const auto antes = impresso();
    // The type's caption as the list shows it.
    std::string descricao;
    for (const auto& t : reception::kTiposRecepcao)
        if (db::valueToString(antes[0]) == t.valor)
            descricao = t.descricao;
    std::cout << "impresso antes: " << db::valueToString(antes[1]) << "\n";
    reception::RelatorioRecepcao relatorio(sessao, id, descricao);
    std::string erro;
    if (!relatorio.gravaPdf(o.value("--pdf"), &erro)) {
        std::cerr << "kovra-host reception-report: " << erro << "\n";
        rc = 1;
    } else {
        relatorio.marcaImpresso();
        std::cout << o.value("--pdf") << "\n";
    }
    std::cout << "impresso depois: " << db::valueToString(impresso()[1]) << "\n";
    return rc;
}

const Command command{"reception-report", "DB", "a reception's report as PDF (marks it printed)", kOptions, &run};

} // namespace
} // namespace kovra::host
