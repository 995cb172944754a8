// kovra-host pallets DB --reception R --product P --boxes N [--port P] [--capture OUT] [--screenshot FILE]
// Plays the reception window's palletizing steps for N received boxes of one product: each box
// goes onto the product's open pallet of the reception (opened when there is none) in one item
// transaction; a pallet that reaches the product's boxes per pallet is closed and its label goes
// through the station's label output to the printer port P (LPT1); with --capture the port is a
// pseudo-terminal for the run and what the printer received is written to OUT. Prints the pallets
// with their fill level.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "port_capture.h"

#include "devices/labels/label_runner.h"
#include "devices/labels/station_label_output.h"
#include "pallets/U_FramePaletizar.h"
#include "platform/db/format.h"
#include "platform/ui/guard.h"

#include <QApplication>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

const std::vector<OptionSpec> kOptions{
    {"--reception", "R", "the reception whose boxes are palletized", true},
    {"--product", "P", "the product", true},
    {"--boxes", "N", "how many boxes", true},
    {"--port", "P", "the pallet label's printer port"},
    {"--capture", "OUT", "map the port to a pseudo-terminal and write what the printer received to OUT"},
    {"--screenshot", "FILE", "save the window's picture to FILE"},
    {"--company", "C", "the company (1 when not given)"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--reception") || !o.has("--product") || !o.has("--boxes"))
        throw UsageError("give the database DB, --reception, --product and --boxes");
    const int recepcao = o.integer("--reception", 0, 1, 999999999);
    const int produto = o.integer("--product", 0, 1, 999999999);
    const int caixas = o.integer("--boxes", 0, 1, 100000);
    const int empresa = o.integer("--company", 1, 1, 999999);
    const std::string arquivoDb = o.positional[0];
    const std::string porta = o.value("--port", "LPT1");
    const std::string captura = o.value("--capture");

    CommandRun execucao;
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    PortCapture estacao(captura.empty() ? std::string() : porta, "");
    auto sessao = execucao.openDataBase(arquivoDb);
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});
    devices::LabelRunner::Services servicos;
    servicos.output = std::make_shared<devices::StationLabelOutput>();
    servicos.mensagem = [](const std::string& texto, int, bool) { std::cerr << "mensagem: " << texto << "\n"; };
    devices::LabelRunner runner(std::move(servicos));
    int rc = 0;
    execucao.errors([&rc](const std::exception& e) {
        std::cerr << "erro: " << e.what() << "\n";
        rc = 1;
    });

    const auto prod = sessao->execute("SELECT CODIGO_ALMOXARIFADO FROM KOVRA_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P",
                                      {{"P", produto}});
    if (prod.rows.empty())
        throw std::runtime_error("no product " + std::to_string(produto));
    const double almoxarifado = prod.rows[0][0].number().value_or(0);

    pallets::TF_FramePaletizar frame;
    frame.runner = &runner;
    frame.porta_impressora = porta;
    frame.sequencial_produto = produto;
    frame.resize(640, 260);
    frame.PrepararFrame(empresa, produto, 1, 0, recepcao, "R");
    for (int i = 0; i < caixas && rc == 0; ++i) {
        ui::guarded([&] {
            // The item write of the reception window: one transaction per box.
            db::Transaction t = sessao->startTransaction();
            const double pallet = frame.RetornaPallet(produto, almoxarifado, recepcao, 0);
            const auto id = sessao->execute("SELECT KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL").rows[0][0];
            sessao->execute(
                "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                "SEQUENCIAL_PRODUTO, ID_PALLET, NUMERO_CAIXA, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, "
                "DATA_PRODUCAO, NOME_TERMINAL) VALUES (:I, :R, :P, :PA, :N, 20, 1, :A, SYSDATE, 'KOVRA-DEMO')",
                {{"I", id},
                 {"R", recepcao},
                 {"P", produto},
                 {"PA", pallet},
                 {"N", "R" + db::valueToString(id)},
                 {"A", almoxarifado}});
            t.commit();
            // A full pallet is closed and gets its label.
            frame.AtualizaGridPallet(produto, 1, 0, recepcao);
            if (frame.PalletCompleto(1) && frame.Q_Pallet->fieldByName("SITUACAO").asString() != "C") {
                const double cheio = frame.Q_Pallet->fieldByName("ID_PALLET").asFloat();
                frame.FechaPallet(cheio, empresa, frame.porta_impressora);
                std::cout << "caixa " << (i + 1) << ": pallet " << cheio << " completo, encerrado\n";
                frame.AtualizaGridPallet(produto, 1, 0, recepcao);
            }
        });
    }
    if (!runner.aguardaOcioso(std::chrono::seconds(30)))
        std::cerr << "kovra-host pallets: label jobs still running\n";

    std::cout << "Pallet  Cap.  Qntd  Restante  Situação\n";
    auto& q = *frame.Q_Pallet;
    for (q.first(); !q.eof(); q.next())
        std::cout << q.fieldByName("ID_PALLET").asString() << "  " << q.fieldByName("CAPACIDADE").asString() << "  "
                  << q.fieldByName("ETIQUETAS_PALLET").asString() << "  " << q.fieldByName("RESTANTE").asString()
                  << "  " << q.fieldByName("SITUACAO").asString() << "\n";
    q.first();
    if (!captura.empty())
        estacao.writeTo(captura);
    if (o.has("--screenshot")) {
        frame.show();
        QApplication::processEvents();
        if (!frame.grab().save(QString::fromStdString(o.value("--screenshot")), "PNG")) {
            std::cerr << "kovra-host pallets: cannot write " << o.value("--screenshot") << "\n";
            rc = 1;
        }
    }
    runner.encerra();
    return rc;
}

const Command command{"pallets", "DB", "palletize received boxes, closing full pallets with their label", kOptions,
                      &run};

} // namespace
} // namespace kovra::host
