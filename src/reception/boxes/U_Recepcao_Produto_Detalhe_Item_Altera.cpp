/*
 * Shows one received box as plain labels and lets the operator replace only its destination code.
 * The constructor reads what it needs from the list's current row, so the query is not touched
 * afterwards. Leaving the code field or choosing from the search refreshes the description, and
 * saving looks the code up again before it writes. Both lookups go through destinoAtivo, so the
 * description shown and the id written follow the same rule.
 */
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item_Altera.h"

#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/format.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace kovra::reception {

namespace {

// Takes the display text, so a label here looks as the same field does under the list's own
// format.
QString texto(db::Query& q, const char* campo) { return QString::fromStdString(q.fieldByName(campo).displayText()); }

} // namespace

TF_Recepcao_Produto_Detalhe_Item_Altera::TF_Recepcao_Produto_Detalhe_Item_Altera(std::shared_ptr<db::Session> sessao,
                                                                                 const std::string& produto,
                                                                                 db::Query& linha, QWidget* parent)
    : forms::TFilter5(parent), sessao_(std::move(sessao))
{
    setObjectName("F_Recepcao_Produto_Detalhe_Item_Altera");
    setWindowTitle("Detalhe Produtos Recepcionados");
    auto* form = new QFormLayout;
    lblProduto = new QLabel(QString::fromStdString(produto), ClientArea);
    lblNumeroCaixa = new QLabel(texto(linha, "NUMERO_CAIXA"), ClientArea);
    lblPeso = new QLabel(texto(linha, "PESO"), ClientArea);
    lblQuantidade = new QLabel(texto(linha, "QUANTIDADE_PC"), ClientArea);
    lblDataProducao = new QLabel(texto(linha, "DATA_PRODUCAO"), ClientArea);
    DBEdit5 = new QLineEdit(texto(linha, "CODIGO_DESTINO"), ClientArea);
    DBEdit5->setObjectName("DBEdit5");
    // Until the code is edited the description comes from the row itself, so a destination that is
    // no longer active still shows its name.
    lblDestino = new QLabel(texto(linha, "DESCRICAO_DESTINO"), ClientArea);
    form->addRow("Produto", lblProduto);
    form->addRow("Número Caixa", lblNumeroCaixa);
    form->addRow("Peso", lblPeso);
    form->addRow("Quantidade", lblQuantidade);
    form->addRow("Data Producao", lblDataProducao);
    b_Destino = new ui::TSpeedButton("b_Destino", "...", ClientArea);
    auto* destino = new QHBoxLayout;
    destino->addWidget(DBEdit5, 1);
    destino->addWidget(b_Destino);
    form->addRow("Destino", destino);
    form->addRow("", lblDestino);
    ClientLayout->addLayout(form);
    // The key is kept by value: the update must reach this box even if the list later moves to
    // another row.
    idItem_ = linha.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").asFloat();
    // editingFinished comes on Enter as well as on loss of focus, so the description follows in
    // both cases.
    connect(DBEdit5, &QLineEdit::editingFinished, this, [this] { DBEdit5Exit(); });
    ui::connectGuarded(b_Destino, &QToolButton::clicked, this, [this](bool) { b_DestinoClick(); });
    DBEdit5->setFocus();
}

// The field that loses the focus while the dialog goes must not reach its exit.
TF_Recepcao_Produto_Detalhe_Item_Altera::~TF_Recepcao_Produto_Detalhe_Item_Altera() { DBEdit5->disconnect(this); }

// Matches the code exactly among the active destinations and uses only the first row. A null id
// counts as not found. When nothing is found *descricao is not touched, so a caller has to start
// with an empty string.
double TF_Recepcao_Produto_Detalhe_Item_Altera::destinoAtivo(const std::string& codigo, std::string* descricao) const
{
    const auto rs = sessao_->execute("SELECT /*PRG #316*/ ID_DESTINO_RECEPCAO_PRODUTO, DESCRICAO\n"
                                     "  FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT\n"
                                     " WHERE CODIGO_DESTINO = :CODIGO_DESTINO AND ATIVO = 1",
                                     {{"CODIGO_DESTINO", codigo}});
    if (rs.rows.empty() || rs.rows[0][0].isNull())
        return 0;
    if (descricao)
        *descricao = rs.rows[0][1].isNull() ? std::string{} : db::valueToString(rs.rows[0][1]);
    return rs.rows[0][0].number().value_or(0);
}

// An unknown or inactive code leaves descricao empty and blanks the label without a message; the
// refusal waits for Grava.
void TF_Recepcao_Produto_Detalhe_Item_Altera::DBEdit5Exit()
{
    std::string descricao;
    destinoAtivo(DBEdit5->text().trimmed().toStdString(), &descricao);
    lblDestino->setText(QString::fromStdString(descricao));
}

void TF_Recepcao_Produto_Detalhe_Item_Altera::b_DestinoClick()
{
    DBEdit5->setFocus();
    // The shared search window is used when there is one; otherwise a temporary one lives in local
    // until this method returns.
    auto* pesquisa = forms::F_PesquisaGlobal5();
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(this);
        pesquisa = local.get();
    }
    const db::Value escolhido =
        pesquisa->Open("SELECT /*PRG #316*/ DESCRICAO \"Descrição\", CODIGO_DESTINO \"Código\"\n"
                       "  FROM KOVRA_VEN.V_DESTINO_RECEPCAO_PRODUTO_MAT\n"
                       " WHERE ATIVO = 1",
                       2, 1, 1, forms::pgWordSearch, "");
    // Null means that nothing was chosen, and the code already in the field stays.
    if (escolhido.isNull())
        return;
    DBEdit5->setText(QString::fromStdString(db::valueToString(escolhido)));
    // setText does not raise editingFinished, so the exit is called by hand to bring the
    // description up to date.
    DBEdit5Exit();
}

// F3 alone clicks the search button and so takes the same guarded path as the mouse. Returning
// true consumes the key; with Ctrl, Shift or Alt held it goes on to the base class like other
// events.
bool TF_Recepcao_Produto_Detalhe_Item_Altera::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEdit5 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F3 && !(k->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))) {
            b_Destino->click();
            return true;
        }
    }
    return forms::TFilter5::eventFilter(watched, event);
}

// Resolves the code again instead of relying on the label, because the destination may have been
// deactivated since the description was shown. True is returned only after the commit.
bool TF_Recepcao_Produto_Detalhe_Item_Altera::Grava()
{
    const double destino = destinoAtivo(DBEdit5->text().trimmed().toStdString());
    if (destino == 0) {
        ui::showError("ATENÇÃO! Destino não localizado. Por favor verifique.");
        DBEdit5->setFocus();
        return false;
    }
    db::Transaction t = sessao_->startTransaction();
    // Only the destination column changes. If the update throws, neither the commit nor the return
    // of true is reached, so the dialog is not accepted.
    sessao_->execute("UPDATE /*PRG #316*/ KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET\n"
                     "       ID_DESTINO_RECEPCAO_PRODUTO = :ID_DESTINO_RECEPCAO_PRODUTO\n"
                     " WHERE ID_ITEM_RECEPCAO_PRODUTO = :OLD_ID_ITEM_RECEPCAO_PRODUTO",
                     {{"ID_DESTINO_RECEPCAO_PRODUTO", destino}, {"OLD_ID_ITEM_RECEPCAO_PRODUTO", idItem_}});
    t.commit();
    return true;
}

void TF_Recepcao_Produto_Detalhe_Item_Altera::SpeedButton2Click()
{
    // After a refusal the dialog stays open with the code still in the field, ready to be
    // corrected.
    if (Grava())
        accept();
}

} // namespace kovra::reception
