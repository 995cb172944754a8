// What the operator types and presses in the product detail window, as the list's factory makes it,
// shown and active: the weighing panel's lot, dates and pieces and the S.I.F reach the stored item
// or the check they feed; "Manual" asks the supervisor's login and weighs by hand; the pop-up's
// items and the manual barcode keys run their actions.
#include "buttons/buttons_fixture.h"

#include "forms/NumEdit.h"
#include "forms/U_MensagemPadrao.h"
#include "forms/fixture.h"
#include "platform/db/format.h"
#include "platform/ui/widgets.h"
#include "reception/core/database_authenticator.h"
#include "reception/list/U_Login.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace kovra::test {
namespace {

// Box 00000201001 of the demo transfer 800, as its label reads (44 characters).
constexpr const char* kCaixa = "00000201001789100000101100214503261210012087";

class TypedFields : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        servicos.authenticator = std::make_shared<reception::DatabaseAuthenticator>();
        // Purchase 810 of BOA COMPRA (supplier 3001), weighed on the scale; its supplier's S.I.F.
        exec("UPDATE KOVRA_MAT.FORNECEDOR SET SIF = 4321 WHERE CODIGO_FORNECEDOR = 3001");
        // Modal windows the test does not script are recorded and closed (a message's text kept).
        operador = std::make_unique<Runner>([this](QDialog& d) {
            janelas.push_back(d.objectName().toStdString());
            if (auto* m = qobject_cast<forms::TF_MensagemPadrao*>(&d))
                mensagens.push_back(m->lblMsg->text().toStdString());
            if (auto* login = qobject_cast<reception::TF_Login*>(&d)) {
                d.show();
                if (senha.empty()) {
                    login->B_CancelClick();
                } else {
                    login->Edit2->setText(QString::fromStdString(senha));
                    login->B_OkClick();
                }
                return d.result();
            }
            return 0;
        });
    }
    void TearDown() override
    {
        operador.reset();
        FactoryWindow::TearDown();
    }
    void parametros(const std::string& atribuicoes)
    {
        exec("UPDATE KOVRA_VEN.PARAMETROS SET " + atribuicoes + " WHERE CODIGO_EMPRESA = 1");
    }
    // The reception's window from the factory, shown and active.
    reception::TF_Recepcao_Produto_Detalhe& abreAtiva(int id)
    {
        auto& j = abre(id);
        contaQuadros(j.controle().balanca);
        j.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&j));
        return j;
    }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        auto* x = janela->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    void digita(const char* nome, const QString& texto)
    {
        auto* e = w<QLineEdit>(nome);
        ASSERT_TRUE(e->isVisibleTo(janela.get())) << nome << " is shown";
        e->setFocus();
        ASSERT_TRUE(e->hasFocus()) << nome;
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    // Product 1001 typed and a box of 20,65 kg settled on the scale (weighed by itself).
    void pesaPicanha()
    {
        auto& j = *janela;
        ASSERT_TRUE(j.controle().balanca.ComPortBalanca.connected());
        j.cbPesoAutomatico->setChecked(true);
        j.cbImprimeEtq->setChecked(false);
        digita("edProduto", "1001");
        if (auto* pecas = w<TNumEdit>("edPecas"); pecas->isVisibleTo(&j) && pecas->Value() == 0)
            digita("edPecas", "1"); // the box's pieces, asked on the scale form
        auto* peso = w<TNumEdit>("edPeso");
        peso->setFocus();
        ASSERT_TRUE(peso->hasFocus());
        pesa(0);
        pesa(20650);
    }
    std::vector<db::Value> ultimoItem(int id)
    {
        auto rs = connection->execute(
            "SELECT NUMERO_LOTE, DATA_VALIDADE, DATA_ABATE, QUANTIDADE, SIF, FORMA_ENTRADA, PESO "
            "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R ORDER BY ID_ITEM_RECEPCAO_PRODUTO DESC",
            {{"R", id}});
        return rs.rows.empty() ? std::vector<db::Value>{} : rs.rows[0];
    }
    std::string ultimaMensagem()
    {
        if (!mensagens.empty())
            return mensagens.back();
        return dialogos->shown.empty() ? "" : dialogos->shown.back().text;
    }

    std::unique_ptr<Runner> operador;
    std::vector<std::string> janelas, mensagens;
    std::string senha = kDemoPassword;
};

// Every field of the weighing panel and the S.I.F, typed on the scale form of a purchase whose
// company asks for the S.I.F: what was typed is what the item stores.
TEST_F(TypedFields, WhatIsTypedInTheWeighingPanelIsWhatTheItemStores)
{
    parametros("UTILIZA_DATA_ABATE_RECEPCAO = 1, UTILIZA_DATA_VALIDADE_RECEPCAO = 1, UTILIZA_NUMERO_LOTE_RECEPCAO = 1, "
               "SOLICITA_SIF_COMPRA_PRODUTOS = 1, OBRIGA_SIF_COMPRA_PRODUTOS = 1");
    abreAtiva(810);
    EXPECT_EQ(w<QLineEdit>("edtSif")->text(), "4321") << "the supplier's S.I.F at show";
    const struct {
        const char* campo;  // the control typed into
        const char* texto;  // what the operator types
        std::size_t coluna; // of ultimoItem
        const char* gravado;
    } casos[] = {
        {"EdtNumeroLote", "LT-2026/77", 0, "LT-2026/77"},
        {"cxDataValidade", "20/01/2027", 1, "20/01/2027"},
        {"cxDataAbate", "15/12/2026", 2, "15/12/2026"},
        {"edPecas", "7", 3, "7"},
        {"edtSif", "987", 4, "987"},
    };
    for (const auto& c : casos)
        digita(c.campo, c.texto);
    const double antes = itens(810);
    pesaPicanha();
    ASSERT_EQ(itens(810), antes + 1) << ultimaMensagem();
    const std::vector<db::Value> item = ultimoItem(810);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        EXPECT_EQ(db::valueToString(item.at(c.coluna)), c.gravado);
    }
    EXPECT_EQ(show(item.at(5)), "B");
}

// The S.I.F is mandatory for this purchase: the supplier's goes in by itself and is stored; with
// none the box is refused with its message; one typed by the operator lets the box in.
TEST_F(TypedFields, AMandatorySifComesFromTheSupplierAndATypedOneLetsTheBoxIn)
{
    parametros("SOLICITA_SIF_COMPRA_PRODUTOS = 1, OBRIGA_SIF_COMPRA_PRODUTOS = 1");
    auto& j = abreAtiva(810);
    auto* sif = w<QLineEdit>("edtSif");
    ASSERT_TRUE(sif->isVisibleTo(&j));
    EXPECT_EQ(sif->text(), "4321");
    const double antes = itens(810);
    pesaPicanha();
    ASSERT_EQ(itens(810), antes + 1) << ultimaMensagem();
    EXPECT_EQ(show(ultimoItem(810).at(4)), "4321");

    sif->clear();
    pesaPicanha();
    EXPECT_EQ(itens(810), antes + 1);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, "É Necessário Informar o S.I.F");

    digita("edtSif", "55");
    pesaPicanha();
    ASSERT_EQ(itens(810), antes + 2) << ultimaMensagem();
    EXPECT_EQ(show(ultimoItem(810).at(4)), "55");
}

// The entity's exit gives its supplier's S.I.F when none is typed, and keeps one typed.
TEST_F(TypedFields, TheEntitysExitFillsAnEmptySifOnly)
{
    parametros("SOLICITA_SIF_COMPRA_PRODUTOS = 1");
    auto& j = abreAtiva(810);
    auto* sif = w<QLineEdit>("edtSif");
    for (const auto& [antes, depois] : {std::pair{"", "4321"}, std::pair{"77", "77"}}) {
        SCOPED_TRACE(antes);
        sif->setText(antes);
        auto* entidade = w<QLineEdit>("DBEdit1");
        entidade->setFocus();
        ASSERT_TRUE(entidade->hasFocus());
        sif->setFocus(); // leaving the entity runs its exit
        EXPECT_EQ(sif->text().toStdString(), depois);
    }
    (void)j;
}

// A mandatory lot or validity left empty refuses the box with its message; nothing is written.
TEST_F(TypedFields, AMandatoryLotOrValidityLeftEmptyRefusesTheBox)
{
    const struct {
        const char* ajuste;
        const char* mensagem;
    } casos[] = {
        {"UTILIZA_DATA_VALIDADE_RECEPCAO = 1, OBRIGA_DATA_VALIDADE_RECEPCAO = 1",
         "Atenção! Informe a Data de Validade!"},
        {"UTILIZA_NUMERO_LOTE_RECEPCAO = 1, OBRIGA_NUMERO_LOTE_RECEPCAO = 1", "Atenção! Informe o Número do Lote!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        parametros("UTILIZA_DATA_VALIDADE_RECEPCAO = 0, OBRIGA_DATA_VALIDADE_RECEPCAO = 0, "
                   "UTILIZA_NUMERO_LOTE_RECEPCAO = 0, OBRIGA_NUMERO_LOTE_RECEPCAO = 0");
        parametros(c.ajuste);
        janela.reset();
        abreAtiva(810);
        const double antes = itens(810);
        mensagens.clear();
        pesaPicanha();
        EXPECT_EQ(itens(810), antes);
        EXPECT_EQ(ultimaMensagem(), c.mensagem);
    }
}

// "Manual" asks the supervisor's login: cancelled or refused the form goes back to "Leitor";
// answered by a user who may weigh by hand, the weight typed is received as a manual weighing.
TEST_F(TypedFields, ManualAsksTheLoginAndAnsweredWeighsByHand)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'L' WHERE ID_RECEPCAO_PRODUTO = 810");
    contexto.funcionario = reception::SettingsRow({{"PESO_MANUAL", db::Value(1)}});
    auto& j = abreAtiva(810);
    auto* manual = j.grupoFormaEntrada->button(2);
    ASSERT_NE(manual, nullptr);

    senha.clear(); // the supervisor cancels
    manual->click();
    EXPECT_EQ(std::count(janelas.begin(), janelas.end(), "F_Login"), 1);
    EXPECT_EQ(j.grupoFormaEntrada->checkedId(), 0) << "back to Leitor";
    EXPECT_TRUE(dialogos->shown.empty()) << "a cancelled login shows no refusal";

    senha = kDemoPassword;
    manual->click();
    EXPECT_EQ(std::count(janelas.begin(), janelas.end(), "F_Login"), 2);
    ASSERT_EQ(j.grupoFormaEntrada->checkedId(), 2) << ultimaMensagem();
    ASSERT_TRUE(j.GroupBoxPesagem->isVisibleTo(&j));
    const double antes = itens(810);
    digita("edProduto", "1001");
    digita("edPecas", "1");
    digita("edPeso", "18,5");
    QTest::keyClick(w<TNumEdit>("edPeso"), Qt::Key_F5);
    ASSERT_EQ(itens(810), antes + 1) << ultimaMensagem();
    const std::vector<db::Value> item = ultimoItem(810);
    EXPECT_EQ(show(item.at(5)), "M");
}

// Manual weighing typed as a person types it, with Tab from field to field left to right: every
// field of the box comes before the weight, whose exit confirms it, so the lot and the validity go
// with the box; nothing typed for it is left in the edits for the next one.
TEST_F(TypedFields, ManualWeighingTypedLeftToRightStoresTheLotAndValidityWithTheBox)
{
    parametros("UTILIZA_DATA_VALIDADE_RECEPCAO = 1, UTILIZA_NUMERO_LOTE_RECEPCAO = 1, UTILIZA_DATA_ABATE_RECEPCAO = 0");
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'L' WHERE ID_RECEPCAO_PRODUTO = 810");
    contexto.funcionario = reception::SettingsRow({{"PESO_MANUAL", db::Value(1)}});
    auto& j = abreAtiva(810);
    j.grupoFormaEntrada->button(2)->click();
    ASSERT_EQ(j.grupoFormaEntrada->checkedId(), 2) << ultimaMensagem();
    j.cbImprimeEtq->setChecked(false);
    const double antes = itens(810);

    // What the operator types into each field the Tab key brings, in the order the screen shows
    // them; fields the Tab brings that are not listed are passed.
    const std::vector<std::pair<std::string, QString>> digitado = {
        {"edProduto", "1001"}, {"cxDataValidade", "31/12/2026"}, {"EdtNumeroLote", "L123"}, {"edPecas", "10"},
        {"edPeso", "20,5"},
    };
    auto* produto = w<TNumEdit>("edProduto");
    produto->setFocus();
    ASSERT_TRUE(produto->hasFocus());
    std::vector<std::string> ordem;
    std::size_t proximo = 0;
    for (int passo = 0; passo < 20 && proximo < digitado.size(); ++passo) {
        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        const std::string nome = foco->objectName().toStdString();
        if (qobject_cast<QLineEdit*>(foco))
            ordem.push_back(nome);
        if (nome == digitado[proximo].first) {
            static_cast<QLineEdit*>(foco)->selectAll();
            QTest::keyClicks(foco, digitado[proximo].second);
            ++proximo;
            ASSERT_EQ(itens(810), antes) << "confirmed before " << digitado[proximo - 1].first
                                         << " was typed: " << ultimaMensagem();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(proximo, digitado.size()) << "the Tab key reached every field of the box; order: "
                                        << ::testing::PrintToString(ordem);
    ASSERT_EQ(itens(810), antes + 1) << "leaving the weight confirmed the box: " << ultimaMensagem();
    const std::vector<db::Value> item = ultimoItem(810);
    EXPECT_EQ(db::valueToString(item.at(0)), "L123");
    EXPECT_EQ(db::valueToString(item.at(1)), "31/12/2026");
    EXPECT_EQ(db::valueToString(item.at(3)), "10");
    EXPECT_EQ(show(item.at(5)), "M");
    EXPECT_EQ(db::valueToString(item.at(6)), "20,5");
    for (const char* nome : {"cxDataValidade", "EdtNumeroLote"})
        EXPECT_TRUE(w<QLineEdit>(nome)->text().isEmpty()) << nome << " left for the next box";
    EXPECT_TRUE(mensagens.empty()) << ultimaMensagem();
}

// A user who may not weigh by hand: the login answered, the refusal shown, back to "Leitor".
TEST_F(TypedFields, ManualWithoutTheRightIsRefusedAfterTheLogin)
{
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'L' WHERE ID_RECEPCAO_PRODUTO = 810");
    contexto.funcionario = reception::SettingsRow({{"PESO_MANUAL", db::Value(0)}});
    auto& j = abreAtiva(810);
    j.grupoFormaEntrada->button(2)->click();
    EXPECT_EQ(std::count(janelas.begin(), janelas.end(), "F_Login"), 1);
    EXPECT_EQ(j.grupoFormaEntrada->checkedId(), 0);
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().text, "Usuário sem permissão para esta Operação! ");
}

// The manual barcode keys take the barcode path: blanks inside the code are dropped and a final
// "A" marker is cut, so both codes read the demo box (the reader's packet path would refuse them
// by their length).
TEST_F(TypedFields, TheManualBarcodeKeysReadThroughTheBarcodePath)
{
    const std::string caixa = kCaixa;
    const struct {
        const char* nome;
        Qt::Key tecla;
        std::string codigo;
    } casos[] = {
        {"Ctrl+Shift+R, blanks inside", Qt::Key_R, caixa.substr(0, 11) + "  " + caixa.substr(11)},
        {"Ctrl+Shift+F3, a final marker", Qt::Key_F3, std::string("00000201002") + caixa.substr(11) + "A"},
    };
    auto& j = abreAtiva(800);
    j.findChild<QLineEdit*>("edtIdioma")->setText("1");
    double antes = itens(800);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogos->inputAnswers = {c.codigo};
        QTest::keyClick(j.focusWidget() ? j.focusWidget() : &j, c.tecla, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(dialogos->inputAnswers.empty()) << "the manual barcode box was asked";
        EXPECT_EQ(itens(800), antes + 1) << ultimaMensagem();
        antes = itens(800);
    }
}

// The pop-up's items press their buttons, only while these are enabled; "Estornar" is on the
// pop-up; "Scanner" is enabled for a serial reader only.
TEST_F(TypedFields, ThePopupItemsPressTheirButtons)
{
    auto& j = abreAtiva(800);
    EXPECT_EQ(j.SpeedButton3->isEnabled(), j.controle().parametroPeriferico.TipoLeitor == "S");
    const struct {
        const char* item;
        ui::TSpeedButton* botao;
    } casos[] = {{"Detalhes1", j.b_Detalhe}, {"Balanca1", j.SpeedButton2}, {"Scanner1", j.SpeedButton3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        auto* item = j.findChild<QAction*>(c.item);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(j.PopupMenu1->actions().contains(item)) << "on the window's pop-up";
        // What the button does has tests of its own: here only that the item presses it.
        QObject::disconnect(c.botao, &QAbstractButton::clicked, nullptr, nullptr);
        int cliques = 0;
        QObject::connect(c.botao, &QAbstractButton::clicked, [&] { ++cliques; });
        c.botao->setEnabled(false);
        item->trigger();
        EXPECT_EQ(cliques, 0) << "a disabled button is not pressed";
        c.botao->setEnabled(true);
        item->trigger();
        EXPECT_EQ(cliques, 1);
        QObject::disconnect(c.botao, &QAbstractButton::clicked, nullptr, nullptr);
    }
    auto* estornar = j.findChild<QAction*>("Estornar1");
    ASSERT_NE(estornar, nullptr);
    EXPECT_TRUE(j.PopupMenu1->actions().contains(estornar));
}

} // namespace
} // namespace kovra::test
