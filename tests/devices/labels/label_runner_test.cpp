// Label jobs off the screen thread: port jobs one at a time in order, spool jobs beside them,
// nothing before the caller's commit, sessions kept between jobs, windows that close under a
// running job, and shutdown while a job waits for the screen.
#include "devices/labels/label_widgets.h"
#include "label_fixture.h"

#include "platform/sqlite/oracle_dialect.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QWidget>

#include <condition_variable>
#include <thread>

namespace kovra::devices::test {
namespace {

// A gate the job's thread waits at until the test opens it.
struct Portao {
    std::mutex m;
    std::condition_variable cv;
    bool aberto = false, chegou = false;
    void espera()
    {
        std::unique_lock l(m);
        chegou = true;
        cv.notify_all();
        cv.wait(l, [&] { return aberto; });
    }
    // Waits on the screen's thread, which keeps serving the job's screen work meanwhile.
    void aguardaChegada()
    {
        for (;;) {
            {
                std::unique_lock l(m);
                if (cv.wait_for(l, std::chrono::milliseconds(5), [&] { return chegou; }))
                    return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
    void abre()
    {
        std::lock_guard l(m);
        aberto = true;
        cv.notify_all();
    }
};

class LabelRunnerTest : public LabelTest {
protected:
    void SetUp() override
    {
        LabelTest::SetUp();
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
            "VALUES (93, 'ZPL', 1, 1, 'SELECT :NUMERO_CAIXA N FROM DUAL', '<<N>>')");
    }
    static TEtiqueta pedido(const std::string& caixa, const std::string& porta, int n = 1, bool spool = false)
    {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.numeroCaixa = caixa;
        e.portaImpressora = porta;
        e.idLayoutImpressao = 93;
        e.qtdEtiquetas = n;
        e.usaSpoolImpressora = spool;
        return e;
    }
    std::vector<std::string> portas()
    {
        std::vector<std::string> r;
        for (auto& e : output->envios())
            r.push_back(e.porta);
        return r;
    }
};

TEST_F(LabelRunnerTest, PortJobsRunOneAtATimeInTheOrderQueued)
{
    session->execute("UPDATE KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA SET IMPRIME_EMPRESA = 0");
    TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("A", "LPT1", 3), false);
    TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("B", "LPT2", 3), false);
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_EQ(portas(), (std::vector<std::string>{"LPT1", "LPT1", "LPT1", "LPT2", "LPT2", "LPT2"}));
}

TEST_F(LabelRunnerTest, ASpoolJobRunsWhileAPortJobWaits)
{
    Portao portao;
    output->aoEnviar = [&](const RecordingOutput::Envio& e) {
        if (e.porta == "LPT1")
            portao.espera();
    };
    TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("A", "LPT1"), false);
    portao.aguardaChegada();
    TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("B", "SPOOL", 1, true), false);
    TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("C", "LPT2"), false);
    // The spool job finishes while the port job still holds the queue.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (output->envios().empty() && std::chrono::steady_clock::now() < limite) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    EXPECT_EQ(portas(), std::vector<std::string>{"SPOOL"});
    portao.abre();
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_EQ(portas(), (std::vector<std::string>{"SPOOL", "LPT1", "LPT2"}));
}

TEST_F(LabelRunnerTest, NothingIsQueuedBeforeTheCallerCommitsAndARollbackDropsIt)
{
    {
        auto t = session->startTransaction();
        TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("A", "LPT1"), false);
        ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(5)));
        EXPECT_TRUE(output->envios().empty());
        t.rollback();
    }
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(5)));
    EXPECT_TRUE(output->envios().empty());

    auto t = session->startTransaction();
    TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("B", "LPT1"), false);
    EXPECT_TRUE(output->envios().empty());
    t.commit();
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_EQ(portas(), std::vector<std::string>{"LPT1"});
}

TEST_F(LabelRunnerTest, TheJobSeesTheRowsItsCallerCommitted)
{
    // The box is written in the caller's transaction: the label is queued only once it commits,
    // and its own session then sees the box.
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT NUMERO_CAIXA N FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA' WHERE ID_LAYOUT_EXP = 93");
    auto t = session->startTransaction();
    session->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) VALUES (5555, '00005555')");
    TEtiqueta e = pedido("ISENTO", "LPT1");
    e.idLoteEntrada = 5555;
    TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
    t.commit();
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    ASSERT_EQ(output->envios().size(), 1u);
    EXPECT_EQ(output->envios()[0].bytes, "00005555");
}

TEST_F(LabelRunnerTest, AKeptSessionSeesLaterCommitsAndServesTheSameUserOnly)
{
    // Each job's session is kept for the next: it must still see what its caller committed
    // since, and a caller now working as another user gets a session of that user.
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT NUMERO_CAIXA || ''/'' || USER N FROM KOVRA_PCP.LOTE_ENTRADA "
        "WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA' WHERE ID_LAYOUT_EXP = 93");
    auto& conn = dynamic_cast<sqlite::SqliteConnection&>(*session->connection());
    const std::vector<std::pair<int, std::string>> pedidos{
        {5555, "KOVRA"}, {5556, "KOVRA"}, {5557, "OUTRO"}, {5558, "KOVRA"}};
    for (const auto& [id, usuario] : pedidos) {
        sqlite::OracleDialect::setUser(conn, usuario);
        auto t = session->startTransaction();
        session->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA) VALUES (:ID, :N)",
                         {{"ID", id}, {"N", "0000" + std::to_string(id)}});
        TEtiqueta e = pedido("ISENTO", "LPT1");
        e.idLoteEntrada = id;
        TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
        t.commit();
        ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    }
    std::vector<std::string> impressos;
    for (auto& envio : output->envios())
        impressos.push_back(envio.bytes);
    EXPECT_EQ(impressos,
              (std::vector<std::string>{"00005555/KOVRA", "00005556/KOVRA", "00005557/OUTRO", "00005558/KOVRA"}));
}

TEST_F(LabelRunnerTest, ASessionGivenBackIsTakenOnceForItsCallerAndKeyAndClosedAtShutdown)
{
    auto outraChamadora = session->openSecond("OUTRA_CHAMADORA");
    auto a = session->openSecond("ETIQUETA_A");
    runner->guardaSessao(session, "KOVRA\n=1", a);
    EXPECT_EQ(runner->sessaoLivre(outraChamadora, "KOVRA\n=1"), nullptr); // another caller connection
    EXPECT_EQ(runner->sessaoLivre(session, "KOVRA\n-"), nullptr);         // another key
    EXPECT_EQ(runner->sessaoLivre(session, "KOVRA\n=1"), a);
    EXPECT_EQ(runner->sessaoLivre(session, "KOVRA\n=1"), nullptr); // taken

    // One left in a transaction is closed, not kept.
    a->execute("UPDATE KOVRA_PCP.PRATELEIRA SET CORREDOR = CORREDOR WHERE 1 = 0");
    auto t = a->startTransaction();
    runner->guardaSessao(session, "KOVRA\n=1", a);
    EXPECT_FALSE(a->connected());
    EXPECT_EQ(runner->sessaoLivre(session, "KOVRA\n=1"), nullptr);

    auto b = session->openSecond("ETIQUETA_B");
    runner->guardaSessao(session, "KOVRA\n=1", b);
    ASSERT_TRUE(runner->encerra());
    EXPECT_FALSE(b->connected());
    EXPECT_EQ(db::Session::findAlias("ETIQUETA_B"), nullptr);
    auto c = session->openSecond("ETIQUETA_C");
    runner->guardaSessao(session, "KOVRA\n=1", c); // after shutdown: closed at once
    EXPECT_FALSE(c->connected());
    outraChamadora->close();
    outraChamadora->unregister();
}

TEST_F(LabelRunnerTest, AWindowThatClosesUnderARunningJobIsLeftAlone)
{
    Portao portao;
    output->aoEnviar = [&](const RecordingOutput::Envio&) { portao.espera(); };
    auto* janela = new QWidget;
    auto* gauge = new QProgressBar(janela);
    TEtiqueta e = pedido("A", "LPT1", 2);
    e.janela = janela;
    e.BarraProgressao = progressoEm(gauge);
    TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
    portao.aguardaChegada();
    delete janela; // the gauge goes with it
    portao.abre();
    ASSERT_TRUE(runner->aguardaOcioso(std::chrono::seconds(20)));
    EXPECT_EQ(output->envios().size(), 2u);
}

TEST_F(LabelRunnerTest, ShutdownReleasesAJobWaitingToShowAMessage)
{
    // The job fails to print, then waits for the screen to show the message; the screen thread
    // does not look at its events until it shuts the runner down.
    output->falhaTexto = true;
    TEtiqueta e = pedido("A", "LPT9", 3);
    TGeraEtiquetaTesteira::CriarEtq(*runner, e, false);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_TRUE(runner->encerra(std::chrono::seconds(10)));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
    EXPECT_THROW(TGeraEtiquetaTesteira::CriarEtq(*runner, pedido("B", "LPT1"), false), OperatorError);
    EXPECT_TRUE(msgs().empty()); // the message it waited for was never shown
    EXPECT_TRUE(output->envios().empty());
}

} // namespace
} // namespace kovra::devices::test
