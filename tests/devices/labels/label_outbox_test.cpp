// A box never goes to stock without its label: through real ports (pseudo-terminals) and the
// spool folder, a label that cannot print undoes its box or stays pending, a port that takes no
// data fails within its wait, and a label stopped between the box's commit and the port is listed
// at the next opening and printed again, once, only on the operator's word.
#include "devices/station_fixture.h"
#include "support/template_database.h"

#include "devices/labels/U_GeraEtiquetaTesteira.h"
#include "devices/labels/label_outbox.h"
#include "devices/labels/label_runner.h"
#include "devices/labels/station_label_output.h"
#include "plantdb/plantdb.h"
#include "platform/db/format.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"

#include <atomic>
#include <chrono>

namespace kovra::devices::test {
namespace {

using namespace std::chrono_literals;

class LabelOutbox : public kovra::testing::StationTest {
protected:
    // The plant's template is made before any test moves the temporary folder.
    static void SetUpTestSuite()
    {
        kovra::test::TemplateDatabase::prepare("plant",
                                               [](const std::string& file) { plantdb::createDatabase(file, true); });
    }

    void SetUp() override
    {
        StationTest::SetUp();
        kovra::testing::ensureCoreApplication();
        const std::string path = tmp_.filePath("plant.db").toStdString();
        kovra::test::TemplateDatabase::copyTo(
            "plant", [](const std::string& file) { plantdb::createDatabase(file, true); }, path);
        session = db::Session::create("Data_Base", plantdb::openPlantConnection(path));
        session->execute("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(1); END;");
        // Layout 90: a box's ZPL label; layout 91: one whose statement finds nothing.
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
            "VALUES (90, 'ZPL', 1, 1, 'SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL', '^XA^FD<<NUMERO_CAIXA>>^FS^XZ')");
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
            "VALUES (91, 'ZPL VAZIO', 1, 1, 'SELECT NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA "
            "WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA AND 1 = 0', '^XA^FD<<NUMERO_CAIXA>>^FS^XZ')");
        LabelRunner::Services s;
        s.output = std::make_shared<StationLabelOutput>();
        s.mensagem = [this](const std::string& texto, int, bool) { mensagens.push_back(texto); };
        s.pausa = [](std::chrono::milliseconds) {};
        s.paradaAntesDaSaida = [this] { return interrompe.load(); };
        runner = std::make_unique<LabelRunner>(std::move(s));
    }
    void TearDown() override
    {
        runner.reset();
        session->unregister();
        StationTest::TearDown();
    }

    // A box registered by the request (demo line 1, product 101), labelled with the layout.
    TEtiqueta registra(double layout, const std::string& porta = "LPT1")
    {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.geraLoteEntrada = true;
        e.idLinhaProducao = 1;
        e.sequencialProduto = 101;
        e.codigoProduto = "101";
        e.codigoEmpresa = 1;
        e.pesoLiquido = 20.65L;
        e.qtdPC = 4;
        e.dataProducao = db::DateTime{46371};
        e.dataImpressa = e.dataProducao;
        e.dataValidade = db::DateTime{46401};
        e.idLayoutImpressao = layout;
        e.portaImpressora = porta;
        return e;
    }
    void roda(TEtiqueta e)
    {
        TGeraEtiquetaTesteira::CriarEtq(*runner, std::move(e), false);
        ASSERT_TRUE(runner->aguardaOcioso(20s));
    }
    // One ZPL label as the printer side of a port receives it.
    static std::string etiqueta(kovra::testing::PtyPair& porta)
    {
        std::string r;
        while (r.size() < 5 || r.compare(r.size() - 5, 5, "^XZ\r\n") != 0) {
            const std::string b = porta.read(1);
            if (b.empty())
                break;
            r += b;
        }
        return r;
    }
    db::Value scalar(const std::string& sql, const db::Params& p = {})
    {
        auto rs = session->execute(sql, p);
        return rs.rows.empty() ? db::Value() : rs.rows[0][0];
    }
    std::string situacao(const db::Value& caixa)
    {
        return db::valueToString(
            scalar("SELECT SITUACAO FROM KOVRA_PCP.ETIQUETA_PENDENTE WHERE ID_LOTE_ENTRADA = :C", {{"C", caixa}}));
    }
    db::Value ultimaCaixa() { return scalar("SELECT MAX(ID_LOTE_ENTRADA) FROM KOVRA_PCP.ETIQUETA_PENDENTE"); }

    std::shared_ptr<db::Session> session;
    std::unique_ptr<LabelRunner> runner;
    std::vector<std::string> mensagens;
    std::atomic<bool> interrompe{false};
};

TEST_F(LabelOutbox, AZplLayoutWithNoRowFailsNamingLayoutAndBoxAndUndoesTheRegistrationAndItsSlot)
{
    const double caixas = scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA").number().value_or(-1);
    TEtiqueta e = registra(91);
    e.atualizaPrateleira = true;
    e.tipoPrateleira = "P";
    roda(e);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_NE(mensagens[0].find("Layout Etiqueta (91)"), std::string::npos) << mensagens[0];
    EXPECT_NE(mensagens[0].find("caixa 0"), std::string::npos) << mensagens[0];
    // The box, its slot and its label are gone; the undo tells why.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA").number(), caixas);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.ITEM_PRATELEIRA WHERE ID_LOTE_ENTRADA IS NOT NULL").number(), 0.0);
    EXPECT_EQ(situacao(ultimaCaixa()), "D");
    EXPECT_EQ(lpt1.read(1, 100), "");
}

TEST_F(LabelOutbox, ARegisteredBoxsLabelOnTheDemoLayoutCarriesItsCompanyAndMarksItPrinted)
{
    roda(registra(1));
    ASSERT_TRUE(mensagens.empty()) << mensagens.front();
    const db::Value caixa = ultimaCaixa();
    EXPECT_EQ(
        scalar("SELECT CODIGO_EMPRESA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :C", {{"C", caixa}}).number(),
        1.0);
    const std::string zpl = etiqueta(lpt1);
    EXPECT_NE(zpl.find("^FDSIF 1234^FS"), std::string::npos) << zpl;
    EXPECT_NE(zpl.find("^FDPRODUTO: 1001^FS"), std::string::npos) << zpl;
    EXPECT_EQ(situacao(caixa), "I");
}

TEST_F(LabelOutbox, ADescriptionWithCaretAndTildePrintsAsTextInOneLabel)
{
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET DESCRICAO = 'PICANHA ^XZ^XA^FO0,0^GB812,609,300^FS^XZ ~JA_1' "
                     "WHERE SEQUENCIAL_PRODUTO = 101");
    roda(registra(1));
    ASSERT_TRUE(mensagens.empty()) << mensagens.front();
    const std::string zpl = etiqueta(lpt1);
    EXPECT_NE(zpl.find("^FO30,30^A0N,40,40^FH^FDPICANHA _5EXZ_5EXA_5EFO0,0_5EGB812,609,300_5EFS_5EXZ _7EJA_5F1^FS"),
              std::string::npos)
        << zpl;
    auto conta = [&](const std::string& t) {
        std::size_t n = 0;
        for (auto at = zpl.find(t); at != std::string::npos; at = zpl.find(t, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(conta("^XA"), 1u);
    EXPECT_EQ(conta("^XZ"), 1u);
    EXPECT_EQ(conta("^GB"), 0u);
    EXPECT_EQ(conta("~"), 0u);
}

TEST_F(LabelOutbox, APortThatTakesNoDataFailsWithinItsWaitAndTheWorkerPrintsTheNextRequest)
{
    devices::IniFile ini = mapa.mapping();
    ini.setValue("SPOOL", "PASTA", spool);
    ini.setValue("ENVIO", "TEMPO_LIMITE", "1");
    ini.save(pasta + kArquivoMapaPortas);
    // A label larger than the line holds (a stored graphic of 250 pieces of 4,000 bytes, the most a
    // value of a statement holds), to a printer that never reads.
    std::string grafico;
    for (int i = 0; i < 250; ++i)
        grafico += "<<G>>";
    session->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT :NUMERO_CAIXA NUMERO_CAIXA, "
                     "RPAD(''F'', 4000, ''F'') G FROM DUAL', LAYOUT_ETIQUETA = :L WHERE ID_LAYOUT_EXP = 90",
                     {{"L", "^XA~DGR:G.GRF,1000000,128," + grafico + "^FD<<NUMERO_CAIXA>>^FS^XZ"}});
    TEtiqueta e = registra(90);
    const auto inicio = std::chrono::steady_clock::now();
    roda(e);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 10s);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0], "Problemas ao enviar dados para a impressora !");
    EXPECT_EQ(situacao(ultimaCaixa()), "D"); // undone as any failed print
    // The worker is free: the next request prints on the other port.
    mensagens.clear();
    session->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT :NUMERO_CAIXA NUMERO_CAIXA FROM DUAL', "
                     "LAYOUT_ETIQUETA = '^XA^FD<<NUMERO_CAIXA>>^FS^XZ' WHERE ID_LAYOUT_EXP = 90");
    roda(registra(90, "PRN"));
    EXPECT_TRUE(mensagens.empty());
    EXPECT_EQ(etiqueta(prn).substr(0, 6), "^XA^FD");
    EXPECT_EQ(situacao(ultimaCaixa()), "I");
}

struct RespostaCaso {
    const char* nome;
    int resposta;
    const char* situacaoFinal;
    bool imprime;
};

class PendingLabel : public LabelOutbox, public ::testing::WithParamInterface<RespostaCaso> {};

TEST_P(PendingLabel, AJobStoppedBetweenTheCommitAndThePortIsListedAtTheNextOpening)
{
    const RespostaCaso& c = GetParam();
    interrompe = true;
    roda(registra(90));
    interrompe = false;
    const db::Value caixa = ultimaCaixa();
    const std::string numero = db::valueToString(
        scalar("SELECT NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :C", {{"C", caixa}}));
    ASSERT_FALSE(numero.empty()); // the box was committed
    EXPECT_EQ(situacao(caixa), "P");
    EXPECT_EQ(lpt1.read(1, 100), "");

    ui::ScopedScriptedDialogs dialogos;
    dialogos->answers.push_back(c.resposta);
    dialogos->answers.push_back(c.resposta); // for the following opening, should it ask again
    ListaEtiquetasPendentes(*session, runner.get());
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    ASSERT_EQ(dialogos->texts().size(), 1u);
    EXPECT_NE(dialogos->texts()[0].find("Caixa " + numero), std::string::npos) << dialogos->texts()[0];
    EXPECT_EQ(situacao(caixa), c.situacaoFinal);
    if (c.imprime) {
        EXPECT_EQ(etiqueta(lpt1), "^XA^FD" + numero + "^FS^XZ\r\n");
    }
    EXPECT_EQ(lpt1.read(1, 100), ""); // once, and no more

    // Nothing is left to ask at the following opening, whatever the answer was (but Cancel).
    ListaEtiquetasPendentes(*session, runner.get());
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    EXPECT_EQ(dialogos->texts().size(), c.resposta == ui::mrCancel ? 2u : 1u);
    EXPECT_EQ(lpt1.read(1, 100), "");
}

INSTANTIATE_TEST_SUITE_P(Answers, PendingLabel,
                         ::testing::Values(RespostaCaso{"YesPrintsItOnce", ui::mrYes, "I", true},
                                           RespostaCaso{"NoDiscardsIt", ui::mrNo, "D", false},
                                           RespostaCaso{"CancelLeavesItPending", ui::mrCancel, "P", false}),
                         [](const auto& tc) { return std::string(tc.param.nome); });

TEST_F(LabelOutbox, ALabelOfABoxTheCallerCommitsIsRecordedInItsTransactionAndDroppedWithARollback)
{
    TEtiqueta e;
    e.imprimeTesteira = true;
    e.numeroCaixa = "00000777";
    e.idLayoutImpressao = 90;
    e.portaImpressora = "LPT1";
    {
        auto t = session->startTransaction();
        TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
        t.rollback();
    }
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM KOVRA_PCP.ETIQUETA_PENDENTE").number(), 0.0);
    {
        auto t = session->startTransaction();
        TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
        EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.ETIQUETA_PENDENTE")), "P");
        t.commit();
    }
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    EXPECT_EQ(etiqueta(lpt1), "^XA^FD00000777^FS^XZ\r\n");
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.ETIQUETA_PENDENTE")), "I");
}

} // namespace
} // namespace kovra::devices::test

namespace kovra::devices::test {
namespace {

// Another station holds a write transaction on the plant file while the operator reprints a
// pending label: the job sets its company and reads its layout without waiting for that station,
// the label reaches the port, and it is marked printed once the other station commits.
TEST_F(LabelOutbox, AReprintPrintsWhileAnotherStationHoldsAWriteTransaction)
{
    interrompe = true;
    roda(registra(90));
    interrompe = false;
    const db::Value caixa = ultimaCaixa();
    const std::string numero = db::valueToString(
        scalar("SELECT NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :C", {{"C", caixa}}));
    ASSERT_EQ(situacao(caixa), "P");

    auto outraEstacao = session->connection()->openSibling();
    outraEstacao->begin();
    outraEstacao->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET IMPRESSO = 1 WHERE ID_RECEPCAO_PRODUTO = 800");

    ui::ScopedScriptedDialogs dialogos;
    dialogos->answers.push_back(ui::mrYes);
    ListaEtiquetasPendentes(*session, runner.get());
    EXPECT_EQ(etiqueta(lpt1), "^XA^FD" + numero + "^FS^XZ\r\n") << "printed while the other station writes";
    outraEstacao->commit();
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    EXPECT_EQ(situacao(caixa), "I");
    EXPECT_TRUE(mensagens.empty()) << mensagens.front();
}

} // namespace
} // namespace kovra::devices::test
