// The detail window's actions: the antenna's last tag and its faults, the scale choice, GRF
// layouts, the reversal button, the pallet keys and the label series over a weighing.
#include "reception/writing/writer_fixture.h"

#include "common/U_KOVRA.h"
#include "devices/grf/U_ImpressaoEtiquetaInternaGRF.h"
#include "pallets/U_FramePaletizar.h"
#include "reception/boxes/U_Recepcao_Produto_Quantidade_Etiqueta.h"
#include "reception/detail/detail_actions_wiring.h"
#include "reception/station/U_SelecionarBalanca.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kovra;
using namespace kovra::reception;
using namespace kovra::reception::test;
using kovra::test::show;

namespace {

// A real TCP listener on this machine plays the antenna, while retries run on a manual clock.
// Socket events therefore need real waiting through the event loop, and retry delays pass only
// when a test advances relogio.
class ActionsTest : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        // Port 0 lets the system pick a free port, which is then written to antenna row 1 so that
        // Configura connects to this listener.
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, 0));
        porta = servidor.serverPort();
        session->execute("UPDATE KOVRA_PCP.ANTENA_RFID SET PORTA = :P WHERE ID_ANTENA_RFID = 1", {{"P", porta}});
        antena = std::make_shared<AntenaRecepcao>(relogio);
    }
    void TearDown() override
    {
        antena.reset();
        WriterTest::TearDown();
    }
    // Runs the event loop for up to 5 s and returns null if nobody connects. The returned socket
    // belongs to servidor, so callers don't delete it.
    QTcpSocket* aceita()
    {
        if (!QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000))
            return nullptr;
        return servidor.nextPendingConnection();
    }
    bool estado(QAbstractSocket::SocketState s)
    {
        return QTest::qWaitFor([&] { return antena->ssClient.state() == s; }, 5000);
    }
    std::vector<std::string> mensagens() { return dialogs.value()->texts(); }
    // The rows of a one-column query, joined by commas.
    std::string lista(const std::string& sql)
    {
        std::string r;
        for (const auto& row : session->execute(sql).rows)
            r += (r.empty() ? "" : ",") + show(row.at(0));
        return r;
    }

    QTcpServer servidor;
    quint16 porta = 0;
    std::shared_ptr<ManualScheduler> relogio = std::make_shared<ManualScheduler>();
    std::shared_ptr<AntenaRecepcao> antena;
};

TEST_F(ActionsTest, ATagArrivingInTwoPiecesIsLinkedToTheNextWeighedBox)
{
    ASSERT_TRUE(antena->Configura("KOVRA-RFID", 1));
    QTcpSocket* leitor = aceita();
    ASSERT_NE(leitor, nullptr);
    // Accepting on the listener's side doesn't mean the client has handled its own connected
    // signal, so both ends are waited for.
    ASSERT_TRUE(estado(QAbstractSocket::ConnectedState));
    // On connecting the window tells the antenna its address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leitor->bytesAvailable() > 0; }, 5000));
    EXPECT_NE(leitor->readAll().indexOf(':'), -1);

    leitor->write(";E2003");
    leitor->flush();
    // TCP may still join the two writes into one read, and the test holds either way. The next
    // test feeds the pieces directly and so fixes where the cut falls.
    leitor->write("412;\r\n");
    leitor->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return antena->UltimaTag != "0"; }, 5000));
    // The leading delimiter stays part of the tag, while the closing one and the line end are
    // dropped.
    EXPECT_EQ(antena->UltimaTag, ";E2003412");

    servicos.rfid = antena;
    auto w = writer();
    auto item = caixa("00000201001");
    item.formaEntrada = "B";
    item.vinculaTagRfid = true;
    const auto r = w.GravaItemRecepcao(item);
    ASSERT_TRUE(r.gravou) << r.mensagem;
    // Saving the box uses up the tag, so the next box can't be linked to it. The cleared value is
    // empty, unlike the "0" held before any tag was read.
    EXPECT_EQ(antena->UltimaTag, "");
    // Both queries must give the same lot: one goes from the tag, the other from the item just
    // saved.
    EXPECT_EQ(show(scalar("SELECT T.ID_LOTE_ENTRADA FROM KOVRA_PCP.TAG_RFID T WHERE T.RFID = ';E2003412'")),
              show(scalar("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
                          {{"ID", r.idsItens[0]}})));
}

// The reader is set by hand and fed through Recebe, so no socket or timing takes part.
TEST_F(ActionsTest, OnlyWholeTagsOfTwoTo128CharactersThatDifferReplaceTheLastOne)
{
    antena->leitor.delimitador = ";";
    antena->leitor.tamanho_tag = 200;
    antena->Recebe(";E2003");
    EXPECT_EQ(antena->UltimaTag, "0") << "half a tag is no tag";
    // The unfinished piece is kept between calls: ";E2003" and then "412;" give ";E2003412".
    antena->Recebe("412;");
    EXPECT_EQ(antena->UltimaTag, ";E2003412");
    antena->Recebe(";;"); // a tag of one character
    EXPECT_EQ(antena->UltimaTag, ";E2003412");
    antena->Recebe(";" + std::string(130, 'F') + ";");
    EXPECT_EQ(antena->UltimaTag, ";E2003412") << "longer than 128";
    // The refused input before this leaves nothing behind that would spoil the next whole tag.
    antena->Recebe(";E2003413;");
    EXPECT_EQ(antena->UltimaTag, ";E2003413");
}

TEST_F(ActionsTest, EachAntennaFaultIsShownOnceAndTheConnectionRetriedQuietly)
{
    ASSERT_TRUE(antena->Configura("KOVRA-RFID", 1));
    QTcpSocket* leitor = aceita();
    ASSERT_NE(leitor, nullptr);
    ASSERT_TRUE(estado(QAbstractSocket::ConnectedState));

    // The antenna drops the line and stops answering.
    servidor.close();
    // The listener is closed before the line is dropped, so a reconnect finds nobody to answer it.
    leitor->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mensagens().empty(); }, 5000));
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Atenção!\nA conexão foi reset pelo ponto remoto"}));
    EXPECT_EQ(relogio->pending(), 1u);

    // Retries that fail say nothing more.
    for (int i = 0; i < 3; ++i) {
        // Advancing the clock starts the attempt, but its refusal comes from a real socket. The
        // wait lasts until that failure has queued the next retry, without which the next advance
        // would have nothing to run.
        relogio->advance(antena->retentativa);
        ASSERT_TRUE(QTest::qWaitFor([&] { return relogio->pending() == 1u; }, 5000)) << "retry " << i;
    }
    EXPECT_EQ(mensagens().size(), 1u);

    // The antenna is back: the next retry connects, and a new fault is shown again.
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost, porta));
    relogio->advance(antena->retentativa);
    QTcpSocket* denovo = aceita();
    ASSERT_NE(denovo, nullptr);
    ASSERT_TRUE(estado(QAbstractSocket::ConnectedState));
    denovo->close();
    // A successful connection ends the silence, so the second fault adds a second message.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mensagens().size() == 2u; }, 5000));

    // Closing the window stops the retries.
    antena->Desativa();
    // The fault just shown had queued another retry, and Desativa has to cancel it.
    EXPECT_EQ(relogio->pending(), 0u);
}

TEST_F(ActionsTest, AStationWithoutAntennaReadsNoTags)
{
    EXPECT_FALSE(antena->Configura("KOVRA-DEMO", 1));
    EXPECT_EQ(antena->ssClient.state(), QAbstractSocket::UnconnectedState);
    // With no antenna the tag keeps its starting value "0", not an empty string.
    EXPECT_EQ(antena->ultimaTag(), "0");
}

// ---- scale choice ---------------------------------------------------------------------------

TEST_F(ActionsTest, ChoosingAScaleMakesItTheOnlyDefaultAndSaysTheSettingsAreApplied)
{
    // Starting with both scales as default makes the final "1=0,2=1" prove that the other one is
    // unmarked.
    session->execute("UPDATE KOVRA_PCP.PARAMETRO_BALANCA_ITEM SET PADRAO = 1"); // both marked
    // The callback acts as the operator. A failed ASSERT inside it leaves only the lambda, so the
    // scale would not be chosen and the checks after it would fail too.
    const bool escolheu = EscolheBalanca(1, "KOVRA-DEMO", 1, nullptr, [](TF_SelecionarBalanca& f) {
        ASSERT_EQ(f.cmbBalanca->count(), 2);
        f.cmbBalanca->setCurrentIndex(f.cmbBalanca->findText("BALANCA REDE"));
        f.spSelecionarClick();
    });
    EXPECT_TRUE(escolheu);
    EXPECT_EQ(mensagens(), (std::vector<std::string>{"Aplicando configurações! "}));
    EXPECT_EQ(lista("SELECT ID_PARAMETRO_BALANCA_ITEM || '=' || PADRAO FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM "
                    "ORDER BY ID_PARAMETRO_BALANCA_ITEM"),
              "1=0,2=1");
    EXPECT_FALSE(session->inTransaction());

    // Cancelling returns false and adds no message.
    EXPECT_FALSE(EscolheBalanca(1, "KOVRA-DEMO", 2, nullptr, [](TF_SelecionarBalanca& f) { f.spCancelarClick(); }));
    EXPECT_EQ(mensagens().size(), 1u);
}

// ---- GRF, reversal, pallet keys ---------------------------------------------------------------

TEST_F(ActionsTest, GrfLoadingOffersTheWindowsFourLabelLayouts)
{
    U_KOVRA::LimpaClausulaIn(99);
    // 77 must be gone from the final list, which shows that loading empties key 99 before filling
    // it.
    U_KOVRA::InsereClausulaIn(99, db::Value(77)); // left by an earlier window
    bool aberta = false;
    CarregaGRF(contexto, nullptr,
               [&](QWidget& w) { aberta = dynamic_cast<devices::TF_ImpressaoEtiquetaInternaGRF*>(&w) != nullptr; });
    EXPECT_TRUE(aberta);
    // Box and hanging-rail layouts of the sales settings, pallet and hook layouts of production.
    EXPECT_EQ(lista("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 99 ORDER BY NUMERO"), "1,1,3,6");
}

// An RfidLink held in memory, whose tag the tests can change at the moment they need.
class Antena : public RfidLink {
public:
    std::string tag = ";E1";
    std::string ultimaTag() const override { return tag; }
    void limpaTag() override { tag.clear(); }
};

// The order checked is clear, open the window, clear again, refresh. The empty string in vistos
// proves the first clearing, and the lost ";E2" the second.
TEST_F(ActionsTest, ReversalClearsTheTagAroundItsWindowAndRefreshesEvenAfterAnError)
{
    Antena a;
    std::vector<std::string> vistos;
    int atualizacoes = 0;
    Estorna(
        &a,
        [&] {
            vistos.push_back(a.tag);
            a.tag = ";E2"; // read while the reversal window was open
        },
        [&] { ++atualizacoes; });
    EXPECT_EQ(vistos, std::vector<std::string>{""});
    EXPECT_EQ(a.tag, "");
    EXPECT_EQ(atualizacoes, 1);

    a.tag = ";E3";
    // The error still reaches the caller, but only after the tag has been cleared and the grid
    // refreshed.
    EXPECT_THROW(Estorna(
                     &a,
                     [&] {
                         a.tag = ";E4";
                         throw std::runtime_error("falhou");
                     },
                     [&] { ++atualizacoes; }),
                 std::runtime_error);
    EXPECT_EQ(a.tag, "");
    EXPECT_EQ(atualizacoes, 2);

    EXPECT_TRUE(EstornoHabilitado(false, true));
    EXPECT_FALSE(EstornoHabilitado(true, true)) << "closed";
    EXPECT_FALSE(EstornoHabilitado(false, false)) << "no reversal window";
}

TEST_F(ActionsTest, PalletKeysPressTheirEnabledButtonOnlyWithoutModifiers)
{
    pallets::TF_FramePaletizar frame;
    std::vector<std::string> clicados;
    for (auto [botao, nome] :
         {std::pair{frame.btnEncerrarPallet, "encerrar"}, std::pair{frame.btnEtiquetaPallet, "etiqueta"},
          std::pair{frame.btnEnderecarPallet, "enderecar"}}) {
        // The frame's own handlers are removed so that a click only records a name. Each button is
        // then enabled, because a key does nothing on a disabled one.
        QObject::disconnect(botao, nullptr, nullptr, nullptr);
        botao->setEnabled(true);
        QObject::connect(botao, &QToolButton::clicked, [&clicados, n = std::string(nome)] { clicados.push_back(n); });
    }
    int grades = 0;
    const auto grade = [&] { ++grades; };
    EXPECT_FALSE(TeclaPallet(frame, Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier, grade)) << "the manual box";
    EXPECT_TRUE(clicados.empty());
    EXPECT_TRUE(TeclaPallet(frame, Qt::Key_F3, Qt::NoModifier, grade));
    EXPECT_TRUE(TeclaPallet(frame, Qt::Key_F8, Qt::NoModifier, grade));
    EXPECT_TRUE(TeclaPallet(frame, Qt::Key_F7, Qt::NoModifier, grade));
    EXPECT_EQ(clicados, (std::vector<std::string>{"encerrar", "etiqueta", "enderecar"}));
    // Three keys were handled but only F3 refreshed the grid.
    EXPECT_EQ(grades, 1) << "the grid follows a closed pallet";
    frame.btnEncerrarPallet->setEnabled(false);
    EXPECT_FALSE(TeclaPallet(frame, Qt::Key_F3, Qt::NoModifier, grade));
    EXPECT_EQ(clicados.size(), 3u);
}

// ---- a label series over the window's weighing -------------------------------------------------

TEST_F(ActionsTest, FiveLabelsWithTheThirdFailingLeaveTwoItemsAndTheGaugeAtThree)
{
    auto w = writer();
    int vez = 0;
    // The weighing seam as the window fills it: each call confirms one weighing into a new box; the
    // third repeats the second's box number and is refused by the writer.
    const auto pesagem = [&] {
        ++vez;
        // The calls give boxes 00009001, 00009002 and 00009002 again, so the third save is
        // refused.
        auto item = caixa(vez == 3 ? "00009002" : "0000900" + std::to_string(vez));
        item.formaEntrada = "B";
        return w.GravaItemRecepcao(item).gravou;
    };
    int gauge = -1;
    std::string barra;
    const bool todas = ImprimeEtiquetasPesagem(1, pesagem, nullptr, nullptr, [&](QWidget& j) {
        auto& f = static_cast<TF_Recepcao_Produto_Quantidade_Etiqueta&>(j);
        f.FormShow();
        f.nedQtdEtq->setValue(5);
        f.SpeedButton2Click();
        gauge = f.Gauge1->value();
        barra = f.BarEtiquetas->text().toStdString();
    });
    EXPECT_FALSE(todas);
    // The series stops at the first failure, so labels four and five are never weighed.
    EXPECT_EQ(vez, 3);
    // The gauge counts the failed attempt too, so it shows 3 while only two items exist.
    EXPECT_EQ(gauge, 3);
    EXPECT_EQ(barra, "Falha ao gerar as etiquetas!");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 800"), 2);
    // One request for each saved item and none for the refused one.
    EXPECT_EQ(requester->pedidos.size(), 2u);
}

} // namespace
