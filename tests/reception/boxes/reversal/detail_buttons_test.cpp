// The reception detail window's "Detalhes" and "Estornar" on the demo's reception 802: the boxes
// list of the current product opens captioned by it, what it deletes is gone from the window's items
// afterwards; the reversal takes a box back and the window's counter and items follow.
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"
#include "reception/detail/U_Recepcao_Produto_Detalhe.h"
#include "reception/detail/detail_assembly.h"

#include "demo_database.h"
#include "devices/station_fixture.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"
#include "reception/detail/reception_record.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// Assembles the detail window over reception 802 with scripted dialogs, recorded sound and a
// manual scheduler, and gathers whatever reaches the UI error handler in erros. Each test installs
// its own modal runner, because the windows behind the two buttons open modally and must be driven
// from inside the call that opens them.
class DetailButtons : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        tmpdir_ = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp_.path().toStdString());
        estacaoDir_ = std::make_unique<kovra::testing::EnvVar>("KOVRA_PASTA_ESTACAO", tmp_.path().toStdString());
        auto s = session(db::kDataBase);
        sqlite::OracleDialect::setUser(*connection, "KOVRA");
        std::string sql = test::kSqlRegistroRecepcao900;
        // "= 900" is five characters long, hence the 5. The shared query text has to contain it:
        // with no match find gives npos and replace throws.
        sql.replace(sql.find("= 900"), 5, "= 802");
        registro = std::make_unique<db::Query>(db::kDataBase);
        registro->setSqlText(sql);
        registro->cachedUpdates = true;
        registro->open();
        test::preparaContextoDemo(contexto, s, *registro);
        contexto.nomeTerminal = "SEM-LEITOR";
        servicos.scheduler = std::make_shared<ManualScheduler>();
        // An exception ends up in this list instead of stopping the test, so each test has to
        // check that the list is empty.
        previousErrors = ui::setErrorHandler([this](const std::exception& e) { erros.emplace_back(e.what()); });
        previousSound = ui::setSoundService(std::make_unique<ui::RecordingSound>());
        janela = MontaJanelaDetalhe(contexto, servicos);
        janela->MainTable = registro.get();
        janela->show();
        ASSERT_TRUE(janela->b_Detalhe->isEnabled()) << "Detalhes is on once the window shows";
    }
    void TearDown() override
    {
        // The test body, not SetUp, swapped the runner. Its lambda refers to the test's local
        // variables, which are gone by now, so it is removed first.
        ui::setModalRunner(std::move(previousRunner));
        // The window goes before registro, since its MainTable is a plain pointer to that dataset.
        janela.reset();
        registro.reset();
        ui::setErrorHandler(std::move(previousErrors));
        ui::setSoundService(std::move(previousSound));
        DemoDatabase::TearDown();
    }
    // Reads the window's own items dataset, not the database, so a changed number proves that the
    // window refreshed. It moves the cursor to product 101 and gives 0 when the dataset is closed
    // or lacks the product.
    int caixasDoProduto()
    {
        auto& q = janela->Q_Item_Recepcao_Produto;
        return q.active() && q.locate("SEQUENCIAL_PRODUTO", db::Value(101))
                   ? q.fieldByName("QUANTIDADE_CAIXA").asInteger()
                   : 0;
    }

    QTemporaryDir tmp_;
    // Declared after tmp_, so both are destroyed before the directory is removed.
    std::unique_ptr<kovra::testing::EnvVar> tmpdir_, estacaoDir_;
    ui::ScopedScriptedDialogs dialogos;
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
    ReceptionServices servicos;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe> janela;
    ui::ModalRunner previousRunner;
    ui::ErrorHandler previousErrors;
    std::unique_ptr<ui::SoundService> previousSound;
    std::vector<std::string> erros;
};

TEST_F(DetailButtons, DetalhesOpensTheProductsBoxesAndTheItemsFollowWhatItDeleted)
{
    ASSERT_EQ(caixasDoProduto(), 4);
    std::string legenda;
    int linhas = 0;
    bool exclui = false;
    // Runs in place of the modal loop. Values are copied out here because the assertions come
    // after the click, when the list may no longer exist.
    previousRunner = ui::setModalRunner([&](QDialog& d) {
        auto* lista = qobject_cast<TF_Recepcao_Produto_Detalhe_Item*>(&d);
        if (!lista)
            return 0;
        legenda = lista->DBText1->text().toStdString();
        linhas = lista->Q_Item_Recepcao->recordCount();
        exclui = lista->B_Exclui->isEnabled();
        // The newest box: Yes to delete.
        dialogos->answers = {ui::mrYes};
        lista->Q_Item_Recepcao->first();
        lista->B_Exclui->click();
        return 1;
    });
    janela->b_Detalhe->click();
    EXPECT_EQ(legenda, "1001 - PICANHA BOV RESF CX 20KG");
    EXPECT_EQ(linhas, 4);
    EXPECT_TRUE(exclui);
    // Checked by id in the database, apart from the window's count, so the right box is known to
    // be gone.
    EXPECT_EQ(
        show(scalar("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = 80204")),
        "0");
    EXPECT_EQ(caixasDoProduto(), 3) << "the window's items are read again";
    EXPECT_TRUE(erros.empty());
}

TEST_F(DetailButtons, EstornarTakesABoxBackAndTheCounterAndItemsFollow)
{
    connection->execute(
        "INSERT INTO KOVRA_PCP.TAG_RFID (ID_TAG_RFID, RFID, ID_LOTE_ENTRADA) VALUES (1, 'E2008024', 900080204)");
    // Set by hand to 3, unlike the four boxes of the product, so the counter (3 to 2) and the
    // items (4 to 3) cannot be mistaken for each other.
    janela->controle().contador_caixas = 3;
    previousRunner = ui::setModalRunner([&](QDialog& d) {
        auto* estorno = qobject_cast<TF_Recepcao_Produto_Estornar*>(&d);
        if (!estorno)
            return 0;
        // The runner does not show the dialog, so the show step is called directly before a box is
        // read.
        estorno->FormShow();
        estorno->edtNumeroCaixa->setText("00080204");
        estorno->Executar();
        estorno->btnOk->click();
        return 1;
    });
    EXPECT_TRUE(AbreEstornoDetalhe(*janela));
    EXPECT_EQ(janela->controle().contador_caixas, 2);
    EXPECT_EQ(janela->txtContador->text(), "000002");
    EXPECT_EQ(caixasDoProduto(), 3);
    // The tag row stays and only its link is emptied; NVL turns that NULL into 0.
    EXPECT_EQ(show(scalar("SELECT NVL(ID_LOTE_ENTRADA, 0) FROM KOVRA_PCP.TAG_RFID WHERE ID_TAG_RFID = 1")), "0");
    EXPECT_TRUE(erros.empty());
}

} // namespace
