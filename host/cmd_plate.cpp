// kovra-host plate DB --plate "LLL 0A00"
// The vehicle plate dialog as the operator fills it: the plate typed, OK pressed; prints what the
// reception reads of it.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "reception/list/U_Recepcao_Produto_Placa.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--plate", "\"LLL 0A00\"", "the truck's plate", true},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--plate"))
        throw UsageError("give the database DB and --plate");
    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    auto sessao = execucao.openDataBase(o.positional[0]);
    int rc = 0;
    {
        reception::TF_Recepcao_Produto_Placa janela(sessao);
        janela.MaskEdit1->setText(QString::fromStdString(o.value("--plate")));
        if (!janela.SpeedButton2->isEnabled()) {
            std::cerr << "placa incompleta: " << janela.MaskEdit1->text().toStdString() << "\n";
            rc = 1;
        } else {
            janela.SpeedButton2Click();
            std::cout << "pesagem_ok=" << (janela.pesagem_ok ? "S" : "N")
                      << " cancelou=" << (janela.cancelou ? "S" : "N") << "\n";
        }
    }
    return rc;
}

const Command command{"plate", "DB", "a truck's weighbridge weighing of the last three days", kOptions, &run};

} // namespace
} // namespace kovra::host
