// kovra-host boxes DB --user U --reception ID --product SEQ [--select N,...|--all] [--delete]
//                    [--answer yes|no] [--destination CODE] [--deadline SECONDS]
// The received-boxes list of one product of a reception as that user sees it: the rows and totals;
// with --delete the selected rows (list positions from 1, or all) are taken back, every question
// after the confirmation answered as --answer says (a reopen of the box's closed pallet); with
// --destination the current (first selected) row's destination is changed. Messages go to standard
// error, the scanned-box message window's too (answered at once); a deletion the window refuses (a
// hook's box, an export reception's loose items, a refused reversal) exits 1.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"
#include "plant_target.h"

#include "platform/db/format.h"
#include "platform/ui/guard.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item_Altera.h"
#include "reception/reading/U_MensagemExpedicao.h"

#include <QItemSelectionModel>

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Operator messages on the terminal; questions answered as told. An error message is a refusal.
class AnsweringDialogs : public ConsoleDialogs {
public:
    AnsweringDialogs(int answer, bool& refused) : answer_(answer), refused_(refused) {}
    int message(const ui::Message& m) override
    {
        ConsoleDialogs::message(m);
        if (m.type == ui::MsgType::Error)
            refused_ = true;
        // --delete is the operator's yes to deleting; --answer is for what the deletion asks next.
        const int answer = m.text.rfind("Deseja excluir", 0) == 0 ? int(ui::mrYes) : answer_;
        for (int b : m.buttons)
            if (b == answer)
                return answer;
        return m.buttons.empty() ? ui::mrOk : m.buttons.front();
    }

private:
    int answer_;
    bool& refused_;
};

std::vector<int> linhas(const std::string& texto)
{
    std::vector<int> out;
    std::stringstream ss(texto);
    std::string parte;
    while (std::getline(ss, parte, ',')) {
        std::size_t fim = 0;
        int n = 0;
        try {
            n = std::stoi(parte, &fim);
        } catch (const std::exception&) {
            fim = 0;
        }
        if (fim != parte.size() || n < 1)
            throw std::invalid_argument("--select: list positions from 1, separated by commas: " + texto);
        out.push_back(n);
    }
    return out;
}

void mostra(reception::TF_Recepcao_Produto_Detalhe_Item& w)
{
    auto& q = *w.Q_Item_Recepcao;
    const int atual = q.recNo(); // the row the window works on stays current
    for (int r = 0; r < q.recordCount(); ++r) {
        q.moveTo(r + 1);
        std::cout << q.fieldByName("SEQUENCIA").displayText()
                  << " item=" << q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").displayText()
                  << " caixa=" << q.fieldByName("NUMERO_CAIXA").displayText()
                  << " peso=" << q.fieldByName("PESO").displayText()
                  << " destino=" << q.fieldByName("CODIGO_DESTINO").displayText()
                  << " pallet=" << q.fieldByName("ID_PALLET").displayText()
                  << " gancheira=" << q.fieldByName("ID_GANCHEIRA").displayText() << "\n";
    }
    if (atual > 0)
        q.moveTo(atual);
    std::cout << "caixas=" << w.lblQuantidadeCaixaTotal->text().toStdString()
              << " pecas=" << w.lblQuantidadePcTotal->text().toStdString()
              << " peso_total=" << w.lblPesoTotal->text().toStdString()
              << " peso_medio_caixa=" << w.lblPesoMedioCaixa->text().toStdString()
              << " peso_medio_peca=" << w.lblPesoMedioPeca->text().toStdString()
              << " exclui=" << (w.B_Exclui->isEnabled() ? "S" : "N")
              << " altera=" << (w.B_Altera->isEnabled() ? "S" : "N") << "\n";
}

const std::vector<OptionSpec> kOptions{
    {"--user", "U", "the plant's user (password in KOVRA_DB_PASSWORD)", true},
    {"--reception", "ID", "the reception", true},
    {"--product", "SEQ", "the product's line in the reception (its sequence)", true},
    {"--select", "N,...", "select these lines of the box list (from 1)"},
    {"--all", "", "select every box of the list"},
    {"--delete", "", "delete the selected boxes, as \"Excluir\" does"},
    {"--answer", "yes|no", "the answer to the confirmation (yes when not given)"},
    {"--destination", "CODE", "change the selected boxes to this destination"},
    {"--deadline", "SECONDS",
     "bound the whole run (default 300): past it the windows still open are rejected and the run fails"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--user") || !o.has("--reception") || !o.has("--product"))
        throw UsageError("give the database DB, --user, --reception and --product");
    const std::string resposta = o.value("--answer", "yes");
    if (resposta != "yes" && resposta != "no")
        throw std::invalid_argument("--answer: yes or no");
    const std::vector<int> selecao = o.has("--select") ? linhas(o.value("--select")) : std::vector<int>{};
    const int segundosPrazo = deadlineSeconds(o);
    CommandRun execucao;
    RunDeadline prazo("boxes", segundosPrazo); // a window nothing answers ends the run there
    bool recusada = false;
    execucao.dialogs(std::make_unique<AnsweringDialogs>(resposta == "yes" ? ui::mrYes : ui::mrNo, recusada));
    execucao.errors([](const std::exception& e) { std::cerr << "erro: " << e.what() << "\n"; });
    // The scanned-box message waits for a key at a station: here its text is told and it closes.
    execucao.modal([&recusada](QDialog& d) {
        if (auto* m = qobject_cast<reception::TF_Mensagem_Expedicao*>(&d)) {
            std::cerr << "mensagem: " << m->lblMensagem->text().replace('\r', ' ').replace('\n', ' ').toStdString()
                      << "\n";
            recusada = true;
            return int(QDialog::Accepted);
        }
        return d.exec();
    });
    auto sessao = execucao.openDataBase(o.positional[0]);
    int rc = 0;
    setPlantUser(*sessao->connection(), o.value("--user"));
    const auto recepcao = sessao->execute("SELECT TIPO_RECEPCAO FROM KOVRA_VEN.RECEPCAO_PRODUTO"
                                          " WHERE ID_RECEPCAO_PRODUTO = :ID",
                                          {{"ID", std::stod(o.value("--reception"))}});
    if (recepcao.rows.empty())
        throw std::runtime_error("recepção não localizada: " + o.value("--reception"));
    reception::ListaCaixasRecepcao lista;
    lista.sessao = sessao;
    lista.idRecepcao = std::stod(o.value("--reception"));
    lista.sequencialProduto = std::stod(o.value("--product"));
    lista.tipoRecepcao = recepcao.rows[0][0].isNull() ? "" : db::valueToString(recepcao.rows[0][0]);
    reception::TF_Recepcao_Produto_Detalhe_Item w(lista);
    w.AbreLista();
    w.FormShow();
    auto& q = *w.Q_Item_Recepcao;
    if (o.has("--all"))
        w.b_selecionaClick();
    for (int n : selecao) {
        if (n > q.recordCount())
            throw std::invalid_argument("--select: the list has " + std::to_string(q.recordCount()) + " rows");
        w.DBGrid1->selectionModel()->select(w.DBGrid1->model()->index(n - 1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (!selecao.empty())
        q.moveTo(selecao.front());
    mostra(w);
    if (o.has("--destination") && !q.isEmpty()) {
        reception::TF_Recepcao_Produto_Detalhe_Item_Altera d(sessao, lista.produto, q);
        d.DBEdit5->setText(QString::fromStdString(o.value("--destination")));
        if (!w.B_Altera->isEnabled() || !d.Grava())
            rc = 1;
        w.AbreLista();
        mostra(w);
    }
    if (o.has("--delete")) {
        if (!w.B_Exclui->isEnabled()) {
            std::cerr << "exclusão não permitida\n";
            rc = 1;
        } else {
            w.B_Exclui->click();
            mostra(w);
            if (recusada) {
                std::cerr << "exclusão recusada\n";
                rc = 1;
            }
        }
    }
    return prazo.expired() ? 1 : rc;
}

const Command command{"boxes", "DB", "a product's received boxes: list, delete, change destination", kOptions, &run};

} // namespace
} // namespace kovra::host
