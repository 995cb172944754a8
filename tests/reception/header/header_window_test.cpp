// The header lookups in the detail window offscreen: F3 opens the library's search window on the
// field's statement, the choice reaches the record and the field's exit check; a refused value keeps
// the focus; a reception of a transfer order opens locked; the storage warehouse and the category
// steps of the show.
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"
#include "reception/detail/header_lookups_wiring.h"

#include "devices/station_fixture.h"
#include "lookup_fixture.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

// Runs the header lookups through the real detail window. The window edits the record that
// LookupFixture owns, so a test acts on a control and reads the outcome with valor().
class HeaderWindow : public test::LookupFixture {
protected:
    void SetUp() override
    {
        test::LookupFixture::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        estacao_ = std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp_.path().toStdString());
        servicos.scheduler = std::make_shared<ManualScheduler>();
    }
    void TearDown() override
    {
        // The window holds a raw pointer to registro through MainTable, so it goes before the base
        // TearDown frees the record.
        janela.reset();
        test::LookupFixture::TearDown();
    }
    // Shows the window over the record as it stands now, so a test that wants the show itself to
    // react changes the row or its fields before this call.
    TF_Recepcao_Produto_Detalhe& abre()
    {
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->MainTable = registro.get();
        janela->show();
        return *janela;
    }
    // Finds a control by object name and class; the default QWidget accepts every widget. ASSERT
    // macros cannot stand in a function that returns a value, so a missing name records a failure
    // and gives a null pointer.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        auto* x = janela->findChild<W*>(nome);
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }
    // sendEvent delivers the key straight to the control and returns once it was handled, so the
    // search has opened and closed by the next line, even if the window is not active.
    void f3(QWidget* campo)
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(campo, &e);
    }

    QTemporaryDir tmp_;
    std::unique_ptr<kovra::testing::EnvVar> estacao_;
    ReceptionServices servicos;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
};

TEST_F(HeaderWindow, F3OpensTheEntitySearchAndAnInactiveChoiceKeepsTheFocus)
{
    abre();
    int linhas = -1;
    const auto anterior = ui::setModalRunner([&](QDialog& d) {
        auto* grade = d.findChild<ui::TDBGrid*>();
        // Leaves linhas at -1 when the dialog has no grid over a data set, so the later bound of
        // five also proves that the search window opened.
        if (!grade || !grade->dataSource() || !grade->dataSource()->dataSet())
            return int(QDialog::Rejected);
        db::Query* q = grade->dataSource()->dataSet();
        linhas = q->recordCount();
        q->locate("Código", db::Value(3101));
        return int(QDialog::Accepted);
    });
    auto* campo = w<ui::TDBEdit>("DBEdit1");
    campo->setFocus();
    f3(campo);
    ui::setModalRunner(anterior);
    EXPECT_GE(linhas, 5);
    // 3101 is the fixture's entity with ATIVA 0: its code and name still reach the record, and the
    // exit check adds exactly one message.
    EXPECT_EQ(valor("Código Entidade"), "3101");
    EXPECT_EQ(valor("Nome Entidade"), "MERCADO CENTRAL LTDA");
    ASSERT_EQ(dialogos->shown.size(), 1u);
    EXPECT_EQ(dialogos->shown[0].text,
              "Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! ");
    EXPECT_EQ(campo->text(), "3101");
}

TEST_F(HeaderWindow, LeavingARefusedWarehouseBringsTheFocusBack)
{
    auto& j = abre();
    // Qt reports a focus widget only for the active window, so the focus check at the end depends
    // on this wait.
    j.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    auto* almox = w<ui::TDBEdit>("dbAlmoxarifado");
    almox->setEnabled(true);
    almox->setReadOnly(false);
    almox->setFocus();
    almox->selectAll();
    QTest::keyClicks(almox, "77");
    w<QWidget>("DBEdit5")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(dialogos->shown.size(), 1u);
    EXPECT_EQ(dialogos->shown[0].text, "Atenção! Almoxarifado não cadastrado ou inativo no sistema! ");
    EXPECT_EQ(valor("Código Almoxarifado"), "<null>");
    EXPECT_EQ(QApplication::focusWidget(), almox);
}

TEST_F(HeaderWindow, TheSearchButtonsTheHeaderLacksSitBesideTheirFields)
{
    abre();
    for (const char* b : {"btnOvExportacao", "btnPedLocal", "SpeedButton4", "b_Psqidioma"})
        EXPECT_NE(janela->findChild<QAbstractButton*>(b), nullptr) << b;
    // The language edit takes digits only; its exit names the language.
    auto* idioma = w<QLineEdit>("edtIdioma");
    idioma->setText("");
    QTest::keyClicks(idioma, "a2b");
    EXPECT_EQ(idioma->text(), "2");
    // No focus change or Enter happens here, so the signal is raised by hand; language 2 then
    // gives INGLES.
    emit idioma->editingFinished();
    EXPECT_EQ(w<QLabel>("lblDescIdioma")->text().toStdString(), "INGLES");
}

TEST_F(HeaderWindow, AReceptionOfATransferOrderOpensLocked)
{
    // The record query was opened in SetUp and does not select this column, so the row needs no
    // reopening: the window has to find the transfer order by a read of its own.
    sessao->execute(
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_ORDEM_TRANSFERENCIA = 55 WHERE ID_RECEPCAO_PRODUTO = 800");
    auto& j = abre();
    EXPECT_TRUE(j.B_Sair->isEnabled());
    auto* entidade = w<QLineEdit>("DBEdit1");
    EXPECT_TRUE(!entidade->isEnabled() || entidade->isReadOnly());
    EXPECT_FALSE(w<QWidget>("B_Entidade")->isEnabled());
    // Stops here on an empty list, since back() needs an element; only the last message is
    // compared.
    ASSERT_FALSE(dialogos->shown.empty());
    EXPECT_EQ(dialogos->shown.back().type, ui::MsgType::Information);
    EXPECT_EQ(dialogos->shown.back().text,
              "Recepção Gerada Automaticamente através do processo de Ordem de Transferência. Somente é permitido "
              "visualizar os dados");
}

TEST_F(HeaderWindow, AStorageReturnWithoutWarehouseHidesTheFileFormSilentlyAtShow)
{
    sessao->execute(
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'A', ID_ENTIDADE = 2 WHERE ID_RECEPCAO_PRODUTO = 800");
    // SetUp already fetched the row, so it is dropped and read again to carry the new type and
    // entity, then put back in edit state.
    registro->cancel();
    registro->close();
    registro->open();
    registro->edit();
    abre();
    EXPECT_FALSE(w<QRadioButton>("rgFormaEntrada4")->isVisibleTo(janela.get()));
    for (const auto& m : dialogos->shown)
        EXPECT_EQ(m.text.find("Armazém"), std::string::npos) << m.text;
}

// Weighing on the scale shows the category: the show runs its exit, a weight-range category takes the
// product entry away; leaving the field with a plain category gives it back.
TEST_F(HeaderWindow, AWeightRangeCategoryTakesTheProductEntryAway)
{
    sessao->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 800");
    registro->cancel();
    registro->close();
    registro->open();
    registro->edit();
    // Only the code is set; the id 1101 and the description checked below have to come from the
    // category step the show runs.
    poe("CODIGO_CATEGORIA", db::Value("FXP"));
    auto& j = abre();
    ASSERT_TRUE(w<QWidget>("DBEditCategoria")->isVisibleTo(&j));
    EXPECT_FALSE(w<QWidget>("edProduto")->isEnabled());
    EXPECT_EQ(w<QWidget>("edProduto")->property("cor").toInt(), static_cast<int>(Cor::FaceBotao));
    EXPECT_EQ(valor("ID_CATEGORIA_RECEPCAO_PRODUTO"), "1101");
    EXPECT_EQ(valor("DESCRICAO_CATEGORIA"), "CLASSIFICACAO POR FAIXA DE PESO");

    poe("CODIGO_CATEGORIA", db::Value("TRF"));
    // Setting the record moves no focus, so the field's exit is called directly.
    j.cabecalho().AplicaCategoria();
    EXPECT_TRUE(w<QWidget>("edProduto")->isEnabled());
    EXPECT_EQ(valor("ID_CATEGORIA_RECEPCAO_PRODUTO"), "1");
}

} // namespace
