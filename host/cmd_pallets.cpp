// kovra-host pallets DB --reception R --product P --boxes N [--labels DIR] [--screenshot FILE]
// Plays the reception window's palletizing steps for N received boxes of one product: each box
// goes onto the product's open pallet of the reception (opened when there is none) in one item
// transaction; a pallet that reaches the product's boxes per pallet is closed and its label goes
// to the label output (one file per printer port in DIR, "etiquetas" beside DB by default).
// Prints the pallets with their fill level and each label sent.
#include "command_options.h"
#include "commands.h"

#include "devices/label_runner.h"
#include "pallets/U_FramePaletizar.h"
#include "platform/db/format.h"
#include "platform/ui/guard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <iostream>
#include <mutex>
#include <stdexcept>

namespace kovra::host {
namespace {

// The demo's label printers: every label appended to "<port>.txt" in a folder.
class FolderOutput : public devices::LabelOutput {
public:
    explicit FolderOutput(std::string pasta) : pasta_(std::move(pasta)) {}
    void EnviaTextoImpressora(const std::string& texto, const std::string& porta) override { grava(porta, texto); }
    bool ImprimeArquivoPorta(const std::string& arquivo, const std::string& porta, const Sink& sink) override
    {
        QFile f(QString::fromStdString(arquivo));
        if (!f.open(QIODevice::ReadOnly)) {
            sink("Problemas ao abrir a porta " + porta + " da impressora !", 20);
            return true;
        }
        grava(porta, f.readAll().toStdString());
        return false;
    }
    int ImprimeArquivoSpool(const std::string& arquivo, const std::string& impressora, const Sink& sink) override
    {
        return ImprimeArquivoPorta(arquivo, impressora, sink) ? 1 : 0;
    }
    std::vector<std::string> enviados()
    {
        std::lock_guard l(m_);
        return enviados_;
    }

private:
    void grava(const std::string& porta, const std::string& bytes)
    {
        std::string nome;
        for (const char c : porta)
            nome += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        const std::string arquivo = pasta_ + "/" + (nome.empty() ? "etiqueta" : nome) + ".txt";
        QFile f(QString::fromStdString(arquivo));
        if (!f.open(QIODevice::Append))
            throw OperatorError("Problemas ao abrir conexão com a porta " + porta + " da impressora !");
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        std::lock_guard l(m_);
        enviados_.push_back(arquivo + ":\n" + bytes);
    }
    std::string pasta_;
    std::mutex m_;
    std::vector<std::string> enviados_;
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, {"--reception", "--product", "--boxes", "--labels", "--screenshot", "--company"}, {});
    if (o.positional.size() != 1 || !o.has("--reception") || !o.has("--product") || !o.has("--boxes"))
        throw std::invalid_argument("usage: kovra-host pallets DB --reception R --product P --boxes N [--labels DIR] "
                                    "[--screenshot FILE]");
    const int recepcao = o.integer("--reception", 0, 1, 999999999);
    const int produto = o.integer("--product", 0, 1, 999999999);
    const int caixas = o.integer("--boxes", 0, 1, 100000);
    const int empresa = o.integer("--company", 1, 1, 999999);
    const std::string arquivoDb = o.positional[0];
    const std::string pasta = o.value("--labels", QFileInfo(QString::fromStdString(arquivoDb)).absolutePath().toStdString() + "/etiquetas");
    std::filesystem::create_directories(pasta);

    static int argc = 1;
    static char name[] = "kovra-host";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto previous = ui::setDialogService(std::make_unique<ConsoleDialogs>());
    auto sessao = openDataBase(arquivoDb);
    sessao->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:E); END;", {{"E", empresa}});
    auto saida = std::make_shared<FolderOutput>(pasta);
    devices::LabelRunner::Services servicos;
    servicos.output = saida;
    servicos.mensagem = [](const std::string& texto, int, bool) { std::cerr << "mensagem: " << texto << "\n"; };
    devices::LabelRunner runner(std::move(servicos));
    int rc = 0;
    ui::setErrorHandler([&rc](const std::exception& e) {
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
    frame.porta_impressora = "LPT1";
    frame.sequencial_produto = produto;
    frame.resize(640, 260);
    frame.PrepararFrame(empresa, produto, 1, 0, recepcao, "R");
    for (int i = 0; i < caixas && rc == 0; ++i) {
        ui::guarded([&] {
            // The item write of the reception window: one transaction per box.
            db::Transaction t = sessao->startTransaction();
            const double pallet = frame.RetornaPallet(produto, almoxarifado, recepcao, 0);
            const auto id = sessao->execute("SELECT KOVRA_VEN.SQ_ITEM_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL").rows[0][0];
            sessao->execute("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                            "SEQUENCIAL_PRODUTO, ID_PALLET, NUMERO_CAIXA, PESO, QUANTIDADE, CODIGO_ALMOXARIFADO, "
                            "DATA_PRODUCAO, NOME_TERMINAL) VALUES (:I, :R, :P, :PA, :N, 20, 1, :A, SYSDATE, 'KOVRA-DEMO')",
                            {{"I", id}, {"R", recepcao}, {"P", produto}, {"PA", pallet},
                             {"N", "R" + db::valueToString(id)}, {"A", almoxarifado}});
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
    for (const auto& e : saida->enviados())
        std::cout << "etiqueta enviada a " << e << "\n";
    if (o.has("--screenshot")) {
        frame.show();
        QApplication::processEvents();
        if (!frame.grab().save(QString::fromStdString(o.value("--screenshot")), "PNG")) {
            std::cerr << "kovra-host pallets: cannot write " << o.value("--screenshot") << "\n";
            rc = 1;
        }
    }
    runner.encerra();
    ui::setErrorHandler(nullptr);
    ui::setDialogService(std::move(previous));
    sessao->close();
    sessao->unregister();
    return rc;
}

const Command command{"pallets",
                      "pallets DB --reception R --product P --boxes N [--labels DIR] [--screenshot FILE]  "
                      "palletize received boxes, closing full pallets with their label",
                      &run};

} // namespace
} // namespace kovra::host
