/*
 * Lists the storage addresses of pallets, filtered by pallet number and product code. Leaving an
 * edit or picking a value in a search runs that edit's exit handler, and both handlers end in
 * AtualizaConsulta, which runs the query again with the values of both edits. A 0 in either edit
 * switches its filter off. The constructor does not open the query, so the grid fills with the
 * first of these events.
 */
#include "pallets/U_ConsultaPallet.h"

#include "common/U_KOVRA.h"
#include "forms/C_PesquisaGlobal5.h"
#include "pallets/U_EnderecamentoPallet.h"
#include "platform/db/format.h"
#include "platform/ui/guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace kovra::pallets {

TF_ConsultaPallet::TF_ConsultaPallet(QWidget* parent) : TF_Single_Form5(parent)
{
    setObjectName("F_ConsultaPallet");
    setWindowTitle("Consulta Pallet");
    B_Sair->setText("F2-&Sair");
    // Builds one row of title, edit and search button. The edit and the button come in as
    // references to the members and are assigned here; the layout is returned so that the product
    // row can take its description label.
    auto linha = [this](const QString& titulo, TNumEdit*& edit, ui::TSpeedButton*& busca, const char* nomeEdit,
                        const char* nomeBusca) {
        auto* painel = new QWidget(ClientArea);
        auto* l = new QHBoxLayout(painel);
        l->addWidget(new QLabel(titulo, painel));
        edit = new TNumEdit(painel);
        edit->setObjectName(nomeEdit);
        // Both edits hold whole codes, so decimals and separators are off. Their range stays at 0
        // to 0, which means no range, so the exit check does not hold the focus.
        edit->setDecimals(0);
        edit->setShowSeparator(false);
        l->addWidget(edit);
        busca = new ui::TSpeedButton(nomeBusca, "...", painel);
        l->addWidget(busca);
        ClientLayout->addWidget(painel);
        return l;
    };
    linha("Pallet", NumEdit1, b_pallet, "NumEdit1", "b_pallet");
    auto* produto = linha("Produto", NumEdit2, b_produto, "NumEdit2", "b_produto");
    Label3 = new QLabel(ClientArea);
    Label3->setObjectName("Label3");
    produto->addWidget(Label3, 1);
    DBGrid1 = new ui::TDBGrid(ClientArea);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setColumns({{"ENDERECO", "ENDEREÇO", ""}});
    ClientLayout->addWidget(DBGrid1, 1);

    Q_Pallet = std::make_unique<db::Query>(U_KOVRA::kDataBase);
    // Each filter has the form "parameter is 0 or column equals parameter", so one statement
    // serves all four combinations. The joins are inner ones: a pallet without a matching product
    // or address does not appear.
    Q_Pallet->setSqlText("SELECT E.DESCRICAO ENDERECO\n"
                         "  FROM KOVRA_PCP.PALLET PA, KOVRA_VEN.PRODUTO P, KOVRA_MAT.ENDERECO_ALMOXARIFADO E\n"
                         " WHERE P.SEQUENCIAL_PRODUTO = PA.SEQUENCIAL_PRODUTO\n"
                         "   AND E.ID_ENDERECO_ALMOXARIFADO = PA.ID_ENDERECO_ALMOXARIFADO\n"
                         "   AND E.ALOCADO = 1\n"
                         "   AND PA.SITUACAO IN ('C', 'I')\n"
                         "   AND (:PRODUTO = 0 OR P.CODIGO_PRODUTO = :PRODUTO)\n"
                         "   AND (:PALLET = 0 OR PA.ID_PALLET = :PALLET)\n"
                         " ORDER BY PA.ID_PALLET");
    // The source is given a bare pointer, so Q_Pallet must exist first and stay alive while the
    // grid uses it.
    DS_Pallet = std::make_unique<ui::DataSource>(nullptr, Q_Pallet.get());
    DBGrid1->setDataSource(DS_Pallet.get());

    ui::connectGuarded(NumEdit1, &TNumEdit::exited, this, [this] { NumEdit1Exit(); });
    ui::connectGuarded(NumEdit2, &TNumEdit::exited, this, [this] { NumEdit2Exit(); });
    ui::connectGuarded(b_pallet, &QToolButton::clicked, this, [this](bool) { b_palletClick(); });
    ui::connectGuarded(b_produto, &QToolButton::clicked, this, [this](bool) { b_produtoClick(); });
}

// The edits are child widgets, deleted by the QWidget base destructor after this class's own
// members, Q_Pallet among them, are gone. A late exited signal would then run the query through a
// destroyed object.
TF_ConsultaPallet::~TF_ConsultaPallet()
{
    // The edits losing the focus while the window is taken apart must not call back into it.
    NumEdit1->disconnect(this);
    NumEdit2->disconnect(this);
}

void TF_ConsultaPallet::AtualizaConsulta()
{
    // Closed first, so that the new parameters take effect with the open below.
    Q_Pallet->close();
    // The product code is text in the table: compared as the typed number's text.
    const auto produto = static_cast<std::int64_t>(NumEdit2->Value());
    // 0 is bound as a number to meet the ":PRODUTO = 0" test, while 123 is bound as the text
    // "123".
    Q_Pallet->paramByName("PRODUTO").value = produto == 0 ? db::Value(0) : db::Value(std::to_string(produto));
    Q_Pallet->paramByName("PALLET").value = static_cast<std::int64_t>(NumEdit1->Value());
    Q_Pallet->open();
}

void TF_ConsultaPallet::NumEdit1Exit() { AtualizaConsulta(); }

// Renews the description before the list, so the label matches the product whose rows are then
// fetched.
void TF_ConsultaPallet::NumEdit2Exit()
{
    const auto produto = static_cast<std::int64_t>(NumEdit2->Value());
    if (produto == 0) {
        Label3->setText("<Todos>");
    } else {
        const db::Value d = U_KOVRA::RetornaCampo("KOVRA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "",
                                                  db::Value(std::to_string(produto)));
        Label3->setText(QString::fromStdString(db::valueToString(d)));
    }
    AtualizaConsulta();
}

void TF_ConsultaPallet::b_palletClick()
{
    const db::Value v = PesquisaGlobal(this,
                                       "SELECT ID_PALLET \"Pallet\", SITUACAO \"Situação\" FROM KOVRA_PCP.PALLET "
                                       "WHERE SITUACAO IN ('C', 'I')",
                                       0, 0, forms::pgSingle, "ID_PALLET");
    // A result without a number leaves the edit and the list as they were. Setting the value from
    // code is not leaving the edit, so the exit handler is called directly.
    if (auto n = v.number()) {
        NumEdit1->setValue(*n);
        NumEdit1Exit();
    }
}

void TF_ConsultaPallet::b_produtoClick()
{
    const db::Value v =
        PesquisaGlobal(this, "SELECT CODIGO_PRODUTO \"Produto\", DESCRICAO \"descrição\" FROM KOVRA_VEN.PRODUTO", 0, 1,
                       forms::pgSingle, "CODIGO_PRODUTO");
    // A null result ends the search here and keeps the current filter.
    if (v.isNull())
        return;
    // The code comes back as text and the edit takes a number, so a code that cannot be parsed
    // changes nothing.
    if (auto n = db::parseFloat(db::valueToString(v))) {
        NumEdit2->setValue(*n);
        NumEdit2Exit();
    }
}

void TF_ConsultaPallet::keyPressEvent(QKeyEvent* e)
{
    // Clicking the button sends the key the same way as the mouse. F2 with a modifier goes on to
    // the base class.
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_F2) {
        B_Sair->click();
        return;
    }
    // The focused edit decides which search opens. With the focus elsewhere F3 does nothing, and
    // it is still kept from the base class.
    if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_F3) {
        if (NumEdit1->hasFocus())
            ui::guarded([this] { b_palletClick(); });
        else if (NumEdit2->hasFocus())
            ui::guarded([this] { b_produtoClick(); });
        return;
    }
    TF_Single_Form5::keyPressEvent(e);
}

} // namespace kovra::pallets
