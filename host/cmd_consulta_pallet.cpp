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

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, {"--pallet", "--product", "--company", "--screenshot"}, {});
    if (o.positional.size() != 1 || (!o.has("--pallet") && !o.has("--product")))
        throw std::invalid_argument(
            "usage: kovra-host consulta-pallet DB [--pallet N] [--product CODE] [--company C] [--screenshot FILE]");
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

const Command command{"consulta-pallet", "consulta-pallet DB [--pallet N] [--product CODE]  where pallets are stored",
                      &run};

} // namespace
} // namespace kovra::host
