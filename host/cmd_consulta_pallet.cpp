// kovra-host consulta-pallet DB [--pallet N] [--product CODE] [--company C] [--screenshot FILE]
// Where a pallet, or the pallets of a product, are stored (0 or absent: any): one address a line;
// with --screenshot, the window's picture at the size it opens with.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "pallets/U_ConsultaPallet.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--pallet", "N", "look up this pallet"},
    {"--product", "CODE", "look up this product's pallets"},
    {"--company", "C", "the company (1 when not given)"},
    {"--screenshot", "FILE", "save the window's picture to FILE"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || (!o.has("--pallet") && !o.has("--product")))
        throw UsageError("give the database DB and --pallet or --product");
    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    auto sessao = execucao.openDataBase(o.positional[0]);
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", o.integer("--company", 1, 1, 999999)}});
    int rc = 0;
    {
        pallets::TF_ConsultaPallet janela;
        janela.NumEdit1->setValue(o.integer("--pallet", 0, 0, 999999999));
        janela.NumEdit2->setValue(o.integer("--product", 0, 0, 999999999));
        janela.NumEdit2Exit();
        std::cout << "Produto: " << janela.Label3->text().toStdString() << "\n";
        auto& q = *janela.Q_Pallet;
        if (q.isEmpty())
            std::cout << "(nenhum endereço)\n";
        for (q.first(); !q.eof(); q.next())
            std::cout << "ENDEREÇO: " << q.fieldByName("ENDERECO").asString() << "\n";
        q.first();
        janela.ensurePolished(); // the tool bar takes its pictures and widths
        if (o.has("--screenshot") && !janela.grab().save(QString::fromStdString(o.value("--screenshot")), "PNG")) {
            std::cerr << "kovra-host consulta-pallet: cannot write " << o.value("--screenshot") << "\n";
            rc = 1;
        }
    }
    return rc;
}

const Command command{"consulta-pallet", "DB", "where pallets are stored", kOptions, &run};

} // namespace
} // namespace kovra::host
