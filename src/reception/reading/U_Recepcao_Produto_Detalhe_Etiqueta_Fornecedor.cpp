/*
 * Lets the operator complete the values a supplier's label lacked. CompletaPorDialogo fills the
 * edits, unlocks the missing ones and runs the dialog; FormShow then looks up the product's
 * description. B_OkClick checks the unlocked fields and the product and sets Confirmado, the flag
 * that decides whether the values are copied back. Function keys go through the buttons, so a
 * locked field's key does nothing. The caller's values stay untouched unless the dialog is
 * confirmed.
 */
#include "reception/reading/U_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor.h"
#include "common/U_KOVRA.h"
#include "forms/C_PesquisaGlobal5.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/text/text.h"
#include "platform/ui/dialogs.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <memory>

namespace kovra::reception {

namespace {

const QString kAmareloClaro = QStringLiteral("background-color: #FFFF80;"); // colour value 8454143

// The product's description, Null when there is no such product.
db::Value descricaoProduto(const std::string& codigo)
{
    return U_KOVRA::RetornaCampo("KOVRA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", db::Value(codigo));
}

} // namespace

// Leaves every field locked; habilitaEdts has to be called before the operator can type anything.
TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor(QWidget* parent)
    : forms::TF_Single_Form5(parent)
{
    setObjectName("F_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor");
    setWindowTitle("Etiqueta do Fornecedor");
    B_Ok = AddButton("B_Ok", "&Ok-F9", "Confirmar Leitura");
    B_Sair->setText("&Cancelar-F10");
    B_Sair->setToolTip("Cancelar");

    auto* form = new QFormLayout;
    // Adds one row: label, field, key button and an optional extra widget. The button comes by
    // reference because the row creates it and stores it in the caller's member.
    const auto linha = [&](const QString& rotulo, QWidget* campo, ui::TSpeedButton*& botao, const QString& tecla,
                           QWidget* extra = nullptr) {
        botao = new ui::TSpeedButton("B_" + tecla, tecla, ClientArea);
        auto* caixa = new QHBoxLayout;
        caixa->addWidget(campo);
        caixa->addWidget(botao);
        if (extra)
            caixa->addWidget(extra);
        form->addRow(rotulo, caixa);
        // Selecting the text lets the next keystroke replace the old value. A numeric edit gets
        // the selection only if it is a QLineEdit.
        connect(botao, &QToolButton::clicked, this, [campo] {
            campo->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(campo))
                e->selectAll();
        });
    };
    edtProduto = new QLineEdit(ClientArea);
    edtProduto->setObjectName("edtProduto");
    lblProduto = new QLabel(ClientArea);
    edtDataProducao = new QLineEdit(ClientArea);
    // The mask's slashes stay in text() even when no digit was typed, so an empty date is not an
    // empty string; data() allows for that.
    edtDataProducao->setInputMask("99/99/9999;_");
    edtDataValidade = new QLineEdit(ClientArea);
    edtDataValidade->setInputMask("99/99/9999;_");
    const auto numero = [this](int decimais) {
        auto* e = new ::TNumEdit(ClientArea);
        e->setDecimals(decimais);
        return e;
    };
    edtPesoLiquido = numero(3);
    edtPesoBruto = numero(3);
    edtQuantidade = numero(0);
    edtTaraTotal = numero(3);
    linha("Produto", edtProduto, B_Produto, "F2", lblProduto);
    linha("Data Produção", edtDataProducao, B_DataProducao, "F3");
    linha("Data Validade", edtDataValidade, B_DataValidade, "F4");
    linha("Peso Líquido", edtPesoLiquido, B_PesoLiquido, "F5");
    linha("Peso Bruto", edtPesoBruto, B_PesoBruto, "F6");
    linha("Quantidade", edtQuantidade, B_Quantidade, "F7");
    linha("Tara Total", edtTaraTotal, B_TaraTotal, "F8");
    ClientLayout->addLayout(form);
    // F2 searches the product instead of only focusing its field.
    disconnect(B_Produto, &QToolButton::clicked, nullptr, nullptr);
    // Has to follow the disconnect, which removes all connections of this button's clicked signal
    // and would take this one too.
    connect(B_Produto, &QToolButton::clicked, this, [this] { B_ProdutoClick(); });
    connect(B_Ok, &QToolButton::clicked, this, [this] { B_OkClick(); });
    // editingFinished also fires when the field loses focus as the dialog goes away; the
    // visibility test keeps a warning from popping up then.
    connect(edtProduto, &QLineEdit::editingFinished, this, [this] {
        if (isVisible())
            edtProdutoExit();
    });
    habilitaEdts(false, false, false, false, false, false, false);
}

// The arguments follow the order of the keys F2 to F8. Each field switches together with its
// button, which is what lets keyPressEvent test the button alone.
void TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::habilitaEdts(bool pEdtProduto, bool pEdtDataProducao,
                                                                   bool pEdtDataValidade, bool pEdtPesoLiquido,
                                                                   bool pEdtPesoBruto, bool pEdtQuantidade,
                                                                   bool pEdtTara)
{
    const auto aplica = [](QWidget* campo, ui::TSpeedButton* botao, bool ligado) {
        campo->setEnabled(ligado);
        botao->setEnabled(ligado);
        // An empty style sheet removes the yellow, so a field locked again returns to its normal
        // look.
        campo->setStyleSheet(ligado ? kAmareloClaro : QString());
    };
    aplica(edtProduto, B_Produto, pEdtProduto);
    aplica(edtDataProducao, B_DataProducao, pEdtDataProducao);
    aplica(edtDataValidade, B_DataValidade, pEdtDataValidade);
    aplica(edtPesoLiquido, B_PesoLiquido, pEdtPesoLiquido);
    aplica(edtPesoBruto, B_PesoBruto, pEdtPesoBruto);
    aplica(edtQuantidade, B_Quantidade, pEdtQuantidade);
    aplica(edtTaraTotal, B_TaraTotal, pEdtTara);
}

std::optional<db::DateTime> TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::data(const QLineEdit* edit)
{
    // Trimming blanks, slashes and underscores leaves nothing of an untouched mask such as "  /  /
    // ". A partly typed date leaves some digits and goes on to the parser, with its full text.
    const std::string texto = text::trim(edit->text().toStdString(), " /_");
    if (texto.empty())
        return std::nullopt;
    return db::parseDateTime(edit->text().toStdString());
}

void TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::FormShow()
{
    forms::TF_Single_Form5::FormShow();
    // Reset at each showing, so a confirmation from an earlier one cannot count for this one.
    Confirmado = false;
    // Gives a code read from the label its description at once, or the warning if the product is
    // unknown.
    edtProdutoExit();
}

// An empty code passes here, so the operator can leave the field; B_OkClick is what insists on
// one. Only an unknown code returns false.
bool TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::edtProdutoExit()
{
    const std::string codigo = text::trim(edtProduto->text().toStdString());
    if (codigo.empty()) {
        lblProduto->clear();
        return true;
    }
    const db::Value descricao = descricaoProduto(codigo);
    if (descricao.isNull()) {
        lblProduto->clear();
        return recusa(edtProduto, "Produto Inválido!");
    }
    lblProduto->setText(QString::fromStdString(db::valueToString(descricao)));
    return true;
}

void TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::B_ProdutoClick()
{
    // Uses the shared search window when there is one. Otherwise a local one is made, and it is
    // declared at function level so that it outlives the search and its result.
    auto* pesquisa = forms::F_PesquisaGlobal5();
    std::unique_ptr<forms::TF_PesquisaGlobal5> local;
    if (!pesquisa) {
        local = std::make_unique<forms::TF_PesquisaGlobal5>(this);
        pesquisa = local.get();
    }
    // The view is keyed by the entity's id, while the dialog holds the supplier's code.
    const db::Value idEntidade =
        U_KOVRA::RetornaCampo("KOVRA_VEN.ENTIDADE", "ID_ENTIDADE", "CODIGO_ENTIDADE", "", codigoEntidade);
    // The search wraps the statement: it returns the code (its first column) and sorts by the
    // list's own title, the inner P.DESCRICAO being out of its reach.
    const db::Value escolhido =
        pesquisa->Open("SELECT P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\",\n"
                       "       MF.CODIGO_MATERIAL_FORNECEDOR \"Material Fornecedor\"\n"
                       "  FROM KOVRA_VEN.PRODUTO P, KOVRA_MAT.V_MATERIAL_FORNECEDOR MF\n"
                       " WHERE MF.CODIGO_MATERIAL (+) = P.CODIGO_MATERIAL\n"
                       "   AND MF.ID_ENTIDADE (+) = :ID_ENTIDADE",
                       1, 1, 0, forms::pgWordSearch, "Descrição", {{"ID_ENTIDADE", idEntidade}});
    // Nothing was chosen: the field keeps the code it had.
    if (escolhido.isNull())
        return;
    edtProduto->setText(QString::fromStdString(db::valueToString(escolhido)));
    // setText does not emit editingFinished, so the check that fills the description is called
    // directly.
    edtProdutoExit();
}

// Returns false in every case, so a check can warn and fail in one return statement. A locked
// field cannot take the focus and is left alone.
bool TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::recusa(QWidget* campo, const std::string& texto)
{
    ui::showWarning(texto);
    if (campo->isEnabled())
        campo->setFocus();
    return false;
}

// Checks in the order of the form and stops at the first refusal, so the operator sees one warning
// at a time. Only unlocked fields are required, since locked ones were not reported missing. The
// validity date has no test here and may stay empty.
void TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::B_OkClick()
{
    if (edtProduto->isEnabled() && text::trim(edtProduto->text().toStdString()).empty()) {
        recusa(edtProduto, "É Necessário Informar o Produto!");
        return;
    }
    // data() gives nothing for an unreadable date as well, so both that and an empty one are
    // refused.
    if (edtDataProducao->isEnabled() && !data(edtDataProducao)) {
        recusa(edtDataProducao, "É Necessário Informar a Data de Produção!");
        return;
    }
    // Zero counts as not informed; the gross weight, the quantity and the tare below follow the
    // same rule.
    if (edtPesoLiquido->isEnabled() && edtPesoLiquido->Value() <= 0) {
        recusa(edtPesoLiquido, "É Necessário Informar o Peso Liquido!");
        return;
    }
    if (edtPesoBruto->isEnabled() && edtPesoBruto->Value() <= 0) {
        recusa(edtPesoBruto, "É Necessário Informar o Peso Bruto!");
        return;
    }
    if (edtQuantidade->isEnabled() && edtQuantidade->Value() <= 0) {
        recusa(edtQuantidade, "É Necessário Informar a Quantidade!");
        return;
    }
    if (edtTaraTotal->isEnabled() && edtTaraTotal->Value() <= 0) {
        recusa(edtTaraTotal, "É Necessário Informar a Tara Total!");
        return;
    }
    // Runs even when the product field is locked, because a code read from the label may be
    // unknown too. The operator is then warned without a move of the focus.
    if (descricaoProduto(text::trim(edtProduto->text().toStdString())).isNull()) {
        recusa(edtProduto, "Produto Inválido!");
        return;
    }
    // Set only after all checks have passed; CompletaPorDialogo reads this flag and not the
    // dialog's result code.
    Confirmado = true;
    done(QDialog::Accepted);
}

void TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::B_SairClick()
{
    Confirmado = false;
    done(QDialog::Rejected);
}

void TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::keyPressEvent(QKeyEvent* e)
{
    // The order must match the keys, as the index is the distance from F2: F5 gives 3,
    // B_PesoLiquido, and F9 gives 7, B_Ok.
    ui::TSpeedButton* const botoes[] = {B_Produto,   B_DataProducao, B_DataValidade, B_PesoLiquido,
                                        B_PesoBruto, B_Quantidade,   B_TaraTotal,    B_Ok};
    if (e->key() >= Qt::Key_F2 && e->key() <= Qt::Key_F9) {
        auto* botao = botoes[e->key() - Qt::Key_F2];
        // A locked field's key is swallowed and does not reach the base form.
        if (botao->isEnabled())
            botao->click();
        return;
    }
    if (e->key() == Qt::Key_F10) {
        B_SairClick();
        return;
    }
    forms::TF_Single_Form5::keyPressEvent(e);
}

// Returns false with the values unchanged when the dialog is not confirmed. A caller that passes
// executa has to get Confirmado set, as B_OkClick does, for the values to be taken.
bool CompletaPorDialogo(ValoresEtiquetaFornecedor& v, const db::Value& codigoEntidade, QWidget* pai,
                        const std::function<void(TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor&)>& executa)
{
    TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor f(pai);
    f.codigoEntidade = codigoEntidade;
    // A value that is not a date gives an empty text, which leaves only the blank mask in the
    // edit.
    const auto dataTexto = [](const db::Value& d) {
        return d.isDateTime() ? QString::fromStdString(db::formatDate(std::get<db::DateTime>(d.storage()))) : QString();
    };
    f.edtProduto->setText(QString::fromStdString(v.codigoProduto));
    f.edtDataProducao->setText(dataTexto(v.dataProducao));
    f.edtDataValidade->setText(dataTexto(v.dataValidade));
    f.edtPesoLiquido->setValue(v.pesoLiquido);
    f.edtPesoBruto->setValue(v.pesoBruto);
    f.edtQuantidade->setValue(v.quantidade);
    f.edtTaraTotal->setValue(v.taraTotal);
    using C = CampoFornecedor;
    // Values the label did give stay visible but locked.
    f.habilitaEdts(v.faltaCampo(C::CodigoProduto), v.faltaCampo(C::DataProducao), v.faltaCampo(C::DataValidade),
                   v.faltaCampo(C::PesoLiquido), v.faltaCampo(C::PesoBruto), v.faltaCampo(C::Quantidade),
                   v.faltaCampo(C::TaraTotal));
    if (executa)
        executa(f);
    else
        f.exec();
    if (!f.Confirmado)
        return false;
    // An empty or unreadable date, or one whose day number is not above zero, goes back as Null.
    const auto data = [](const QLineEdit* e) {
        auto d = TF_Recepcao_Produto_Detalhe_Etiqueta_Fornecedor::data(e);
        return d && d->days > 0 ? db::Value(*d) : db::Value();
    };
    // All seven values are copied back, the locked ones too, so each returns as its edit holds it:
    // the code trimmed and the numbers as the edits give them.
    v.codigoProduto = text::trim(f.edtProduto->text().toStdString());
    v.dataProducao = data(f.edtDataProducao);
    v.dataValidade = data(f.edtDataValidade);
    v.pesoLiquido = f.edtPesoLiquido->Value();
    v.pesoBruto = f.edtPesoBruto->Value();
    v.quantidade = f.edtQuantidade->Value();
    v.taraTotal = f.edtTaraTotal->Value();
    return true;
}

} // namespace kovra::reception
