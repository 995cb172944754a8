// The reversal window on the demo plant: refusals, a box and a hook taken back, all or nothing
// for a hook, the pallet decisions (the same as the boxes list's), rights and the closed state read
// from the database, tags polled from a fake antenna, the opener's layouts and counter, and a
// serial reader on a pseudo-terminal.
#include "reception/boxes/U_Recepcao_Produto_Detalhe_Item.h"
#include "reception/boxes/U_Recepcao_Produto_Estornar.h"

#include "common/Rotinas.h"
#include "demo_database.h"
#include "devices/pty_pair.h"
#include "devices/station_fixture.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/devices/station_ports.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/sound.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

// An antenna whose last tag the test sets.
class FakeRfid : public RfidLink {
public:
    // Stays set until it is cleared, so successive polls meet the same tag, like one left lying on
    // the antenna.
    std::string tag;
    int limpezas = 0;
    std::string ultimaTag() const override { return tag; }
    // Empties the tag as well, so an empty tag after a poll proves that the window asked for the
    // clearing.
    void limpaTag() override
    {
        tag.clear();
        ++limpezas;
    }
};

// Builds a small plant of its own: reception 9002 with five boxes, three of them on hook 57, and
// reception 9003 with one foreign box. Tests create the windows through abre() and abreLista()
// without a modal loop. What the windows say is split by channel: large messages go to grandes,
// ordinary dialogs to dialogos and handler errors to erros.
class Reversal : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        ASSERT_TRUE(tmp_.isValid());
        tmpdir_ = std::make_unique<kovra::testing::EnvVar>("TMPDIR", tmp_.path().toStdString());
        s = session(db::kDataBase);
        sqlite::OracleDialect::setUser(*connection, "KOVRA");
        // Emptied first, so the rights depend on nothing but the three rows below.
        exec("DELETE FROM KOVRA_RH.FUNCIONARIO");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (1, 'KOVRA', 1)");
        // Differs from the user OPER_A of the rights table in one letter. In a LIKE pattern the
        // underscore matches any character, so a lookup by LIKE would lend OPER_A this row's
        // right.
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (2, 'OPERXA', 1)");
        exec(
            "INSERT INTO KOVRA_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, PERMITE_ESTORNAR_RECEPCAO) VALUES (3, 'SUPERVISOR', 0)");
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO)"
            " VALUES (9002, 1, 'C', 'N')");
        exec(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, TIPO_DOCUMENTO)"
            " VALUES (9003, 1, 'C', 'N')");
        // The demo's reversal reception (802, hook 57) set aside.
        exec("DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 802");
        exec("DELETE FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57");
        // The creation date is fixed because the window shows it as the hook's production date.
        exec("INSERT INTO KOVRA_PCP.GANCHEIRA (ID_GANCHEIRA, SEQUENCIAL_PRODUTO, DATA_CRIACAO)"
             " VALUES (57, 101, TO_DATE('17/12/2026', 'DD/MM/YYYY'))");
        // 7101 a plain box, 7102 to 7104 on hook 57, 7105 a spare one; 7201 of another reception.
        item(7101, 9002, "00000201", 0);
        item(7102, 9002, "00000202", 57);
        item(7103, 9002, "00000203", 57);
        item(7104, 9002, "00000204", 57);
        item(7105, 9002, "00000205", 0);
        item(7201, 9003, "00000301", 0);
        // Selects no closing date, so a window that refuses a closed reception cannot have learned
        // it from this record.
        registro = std::make_unique<db::Query>(db::kDataBase);
        registro->setSqlText(
            "SELECT ID_RECEPCAO_PRODUTO, TIPO_RECEPCAO \"Tipo Recepção\" FROM KOVRA_VEN.RECEPCAO_PRODUTO"
            " WHERE ID_RECEPCAO_PRODUTO = 9002");
        registro->open();
        contexto.session = s;
        contexto.record = registro.get();
        contexto.codigoEmpresa = 1;
        contexto.nomeTerminal = "SEM-LEITOR"; // no settings row: typed codes only
        contexto.versaoControleEstoque = 1;
        // Records the text of each large message and closes it with 1, so nothing waits for a
        // user. Other dialogs get 0.
        previousRunner = ui::setModalRunner([this](QDialog& d) {
            if (auto* m = qobject_cast<pallets::TF_ImpressaoEtiquetasMensagem*>(&d)) {
                grandes.push_back(m->Panel1Caption->text().toStdString());
                return 1;
            }
            return 0;
        });
        previousErrors = ui::setErrorHandler([this](const std::exception& e) { erros.emplace_back(e.what()); });
        previousSound = ui::setSoundService(std::make_unique<ui::RecordingSound>());
    }
    void TearDown() override
    {
        // Both windows go before registro, which the context refers to by plain pointer, and
        // before the dialog, error and sound services are put back.
        janela.reset();
        lista.reset();
        registro.reset();
        ui::setModalRunner(std::move(previousRunner));
        ui::setErrorHandler(std::move(previousErrors));
        ui::setSoundService(std::move(previousSound));
        DemoDatabase::TearDown();
    }

    void exec(const std::string& sql) { connection->execute(sql); }
    // Returns the value as text, so counts are compared with strings such as "0". A NULL reads
    // "<null>".
    std::string valor(const std::string& sql) { return show(scalar(sql)); }
    // Each box has net 10.5, tare 0.5 and quantity 2, so its gross weight is 11.0. A gancheira of
    // 0 is stored as NULL, meaning no hook. No LOTE_ENTRADA row is written here, yet the tests
    // find one by the box number, so they rely on the database adding it.
    void item(int id, int recepcao, const std::string& caixa, int gancheira)
    {
        exec(
            "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO,"
            " NUMERO_CAIXA, PESO, TARA_TOTAL, QUANTIDADE, ID_GANCHEIRA, ID_DESTINO_RECEPCAO_PRODUTO) VALUES (" +
            std::to_string(id) + ", " + std::to_string(recepcao) + ", 101, '" + caixa + "', 10.5, 0.5, 2, " +
            (gancheira ? std::to_string(gancheira) : std::string("NULL")) + ", 1)");
    }
    bool existe(int id)
    {
        return valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = " +
                     std::to_string(id)) == "1";
    }
    // Creates a pallet of product 101 in reception 9002. With item 0 no box is put on it, which
    // gives a pallet that merely exists beside the box's own.
    void pallet(int id, const std::string& situacao, int item)
    {
        exec("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET, SITUACAO, SEQUENCIAL_PRODUTO, ORIGEM, ID_RECEPCAO_PRODUTO)"
             " VALUES (" +
             std::to_string(id) + ", '" + situacao + "', 101, 'R', 9002)");
        if (item)
            exec("UPDATE KOVRA_VEN.ITEM_RECEPCAO_PRODUTO SET ID_PALLET = " + std::to_string(id) +
                 " WHERE ID_ITEM_RECEPCAO_PRODUTO = " + std::to_string(item));
    }
    std::string situacaoPallet(int id)
    {
        return valor("SELECT SITUACAO FROM KOVRA_PCP.PALLET WHERE ID_PALLET = " + std::to_string(id));
    }

    // Opens the reversal window without showing it and replaces the one from an earlier call, so a
    // reference kept from that call is no longer valid. Timers run on relogio, so time passes only
    // when a test advances it.
    TF_Recepcao_Produto_Estornar& abre(AberturaEstorno a = {})
    {
        // An empty callback is filled in here, so a test that needs a window without a counter
        // must construct it itself.
        if (!a.contadorCaixa)
            a.contadorCaixa = [this] { ++contador; };
        if (!a.scheduler)
            a.scheduler = relogio;
        janela = std::make_unique<TF_Recepcao_Produto_Estornar>(contexto, std::move(a));
        janela->FormShow();
        return *janela;
    }
    // The boxes list of product 101 of reception 9002.
    void abreLista()
    {
        ListaCaixasRecepcao l;
        l.sessao = s;
        l.idRecepcao = 9002;
        l.sequencialProduto = 101;
        l.tipoRecepcao = "C";
        lista = std::make_unique<TF_Recepcao_Produto_Detalhe_Item>(l);
        lista->AbreLista();
        lista->FormShow();
    }
    // Takes the typed path: the text goes into the label field and Executar reads it, as the Enter
    // key would cause.
    void le(const std::string& texto)
    {
        janela->edtNumeroCaixa->setText(QString::fromStdString(texto));
        janela->Executar();
    }

    QTemporaryDir tmp_;
    std::unique_ptr<kovra::testing::EnvVar> tmpdir_;
    std::shared_ptr<db::Session> s;
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
    ui::ScopedScriptedDialogs dialogos;
    std::shared_ptr<ManualScheduler> relogio = std::make_shared<ManualScheduler>();
    std::unique_ptr<TF_Recepcao_Produto_Estornar> janela;
    std::unique_ptr<TF_Recepcao_Produto_Detalhe_Item> lista;
    ui::ModalRunner previousRunner;
    ui::ErrorHandler previousErrors;
    std::unique_ptr<ui::SoundService> previousSound;
    // Texts of the large messages, in the order shown.
    std::vector<std::string> grandes;
    std::vector<std::string> erros;
    // Counts the calls of the counter callback, so it rises by one for each box the window takes
    // off the real counter.
    int contador = 0;
};

TEST(ReversalFormats, BoxNumbersOfElevenAndHookIdsAreGroupedOthersShownAsStored)
{
    EXPECT_EQ(FormataNumeroCaixaEstorno("12345678901"), "12.345.678-901");
    EXPECT_EQ(FormataNumeroCaixaEstorno("00000201"), "00000201");
    // The id is padded with zeros to eleven digits before grouping: 123 becomes 00000000123, then
    // 00.000.000-123.
    EXPECT_EQ(FormataGancheira(123), "00.000.000-123");
    // This id does not fit in 32 bits, so the parameter has to stay wider than that.
    EXPECT_EQ(FormataGancheira(98765432101), "98.765.432-101");
}

TEST_F(Reversal, ATypedBoxIsShownThenReversedAndTheCounterDropsAfterTheCommit)
{
    auto& j = abre();
    // Without a reader there is no port to configure and typing is the only way in, so the manual
    // switch is off too. The reader test below shows the opposite state.
    EXPECT_TRUE(j.btnConfigurar->isHidden());
    EXPECT_FALSE(j.cbLeituraManual->isEnabled());
    le("00000201");
    ASSERT_TRUE(j.btnOk->isEnabled());
    EXPECT_TRUE(j.consultou());
    EXPECT_EQ(j.lblProduto->text(), "1001 - PICANHA BOVINA RESFRIADA");
    EXPECT_EQ(j.lblNumeroSerie->text(), "00000201");
    // Net 10.5 plus tare 0.5, with a decimal comma and three places.
    EXPECT_EQ(j.lblPesoBruto->text(), "11,000");
    EXPECT_EQ(j.lblTara->text(), "0,500");
    EXPECT_EQ(j.lblPesoLiquido->text(), "10,500");
    EXPECT_EQ(j.lblQuantidade->text(), "2");
    j.btnOk->click();
    EXPECT_FALSE(existe(7101));
    // The reversal removes the stock row along with the received item.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '00000201'"), "0");
    EXPECT_EQ(contador, 1);
    // The window is back in its waiting state: the next confirmation needs a new read.
    EXPECT_FALSE(j.btnOk->isEnabled());
    EXPECT_TRUE(j.edtNumeroCaixa->text().isEmpty());
    EXPECT_TRUE(grandes.empty());
    EXPECT_TRUE(erros.empty());
}

// Shown and active: Enter in the label field runs "Executar", as F9 does.
TEST_F(Reversal, EnterInTheLabelFieldOfTheActiveWindowRunsExecutar)
{
    auto& j = abre();
    j.show();
    j.activateWindow();
    // Activation arrives through the event loop, so it is awaited before the field takes the focus
    // and the keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&j));
    j.edtNumeroCaixa->setFocus();
    QTest::keyClicks(j.edtNumeroCaixa, "00000201");
    QTest::keyClick(j.edtNumeroCaixa, Qt::Key_Return);
    EXPECT_TRUE(j.consultou());
    EXPECT_EQ(j.lblNumeroSerie->text(), "00000201");
    EXPECT_TRUE(j.btnOk->isEnabled());
}

// One refused read: the state to set up, the label typed and the exact text expected.
struct CasoRecusa {
    // Also the suffix of the generated test's name, so it has to be unique and made of letters and
    // digits.
    const char* nome;
    const char* preparo; // SQL run before the read (empty: none)
    const char* lido;
    const char* mensagem;
};

// Makes a failure report print the case's name instead of the raw bytes of the struct.
void PrintTo(const CasoRecusa& c, std::ostream* os) { *os << c.nome; }

// A label starting with G is read as a hook. Several causes share one text: a stock row without a
// received item is reported like an unknown box, and a hook whose boxes have all been shipped, or
// a label such as GABC that holds no number, like an unknown hook.
const CasoRecusa kRecusas[] = {
    {"UnknownBox", "", "99999999", "Operação não permitida! Caixa não localizada!"},
    {"CancelledBox", "UPDATE KOVRA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE NUMERO_CAIXA = '00000201'", "00000201",
     "Operação não permitida! A caixa informada está Cancelada!"},
    {"ShippedBox", "UPDATE KOVRA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE NUMERO_CAIXA = '00000201'", "00000201",
     "Operação não permitida! A caixa informada já foi Expedida!"},
    {"BoxOfAnotherReception", "", "00000301",
     "Operação não permitida! A caixa informada pertence a recepção \"9003\"!"},
    // The dialog shows the message's carriage return as a line break.
    {"BoxOnAHook", "", "00000202",
     "Esta Etiqueta Pertence a Gancheira 57,\n, é Necessário fazer o Estorno da Etiqueta Gancheira."},
    {"StockBoxWithoutReceivedItem",
     "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO) "
     "VALUES (99001, '00000400', 101, 5)",
     "00000400", "Operação não permitida! Caixa não localizada!"},
    {"UnknownHook", "", "G999", "Operação não permitida! Gancheira não localizada!"},
    {"HookLabelNotANumber", "", "GABC", "Operação não permitida! Gancheira não localizada!"},
    {"HookWithEveryBoxShipped", "UPDATE KOVRA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE ID_GANCHEIRA = 57", "G57",
     "Operação não permitida! Gancheira não localizada!"},
};

class ReversalRefusals : public Reversal, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(ReversalRefusals, ShowTheShopFloorMessageVerbatimAndChangeNothing)
{
    const auto& c = GetParam();
    // Runs before the window opens, so the read already meets the changed state.
    if (*c.preparo)
        exec(c.preparo);
    auto& j = abre();
    le(c.lido);
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], c.mensagem);
    EXPECT_FALSE(j.btnOk->isEnabled());
    EXPECT_TRUE(j.edtNumeroCaixa->text().isEmpty());
    EXPECT_TRUE(j.lblNumeroSerie->text().isEmpty());
    // Clicking a disabled button does nothing in Qt. The click shows that a refused read cannot be
    // confirmed.
    j.btnOk->click();
    // Five boxes of reception 9002 and one of 9003.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO IN (9002, 9003)"),
              "6");
    EXPECT_EQ(contador, 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, ReversalRefusals, ::testing::ValuesIn(kRecusas),
                         [](const ::testing::TestParamInfo<CasoRecusa>& c) { return std::string(c.param.nome); });

TEST_F(Reversal, AHookIsShownWithItsTotalsAndReversedWholeAndDismantled)
{
    // Fixes the clock at 15:45 on the 18th until the test ends. The dismantling date expected
    // below is the 18th without a time, so the time of day must be dropped.
    db::ScopedClock relogioDb([] { return db::makeDateTime(2026, 12, 18, 15, 45).days; });
    auto& j = abre();
    le("G57");
    ASSERT_TRUE(j.btnOk->isEnabled());
    EXPECT_TRUE(j.lendoGancheira());
    EXPECT_EQ(j.lblNumeroSerie->text(), "00.000.000-057");
    EXPECT_EQ(j.lblDataProducao->text(), "17/12/2026");
    // Three boxes of quantity 2; the net weight below is 3 x 10.5 = 31.5.
    EXPECT_EQ(j.lblQuantidade->text(), "6");
    EXPECT_EQ(j.lblPesoLiquido->text(), "31,500");
    j.btnOk->click();
    for (int id : {7102, 7103, 7104})
        EXPECT_FALSE(existe(id)) << id;
    // Same product and reception, but not on the hook, so it has to stay.
    EXPECT_TRUE(existe(7101));
    EXPECT_EQ(valor("SELECT USUARIO_DESMONTAGEM FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"), "KOVRA");
    EXPECT_EQ(scalar("SELECT DATA_DESMONTAGEM FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"),
              db::Value(db::makeDateTime(2026, 12, 18)));
    EXPECT_EQ(contador, 0) << "the counter counts single boxes";
    EXPECT_FALSE(j.lendoGancheira());
    EXPECT_TRUE(grandes.empty());
}

TEST_F(Reversal, AHookWithAShippedBoxReversesTheOthers)
{
    // Leaves two boxes that can be taken back, so the quantity shown is 2 x 2 = 4. One shipped box
    // reduces the hook but does not block it, unlike the refusal when all are shipped.
    exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET EXPEDIDO = 1 WHERE NUMERO_CAIXA = '00000204'");
    auto& j = abre();
    le("G57");
    EXPECT_EQ(j.lblQuantidade->text(), "4");
    j.btnOk->click();
    EXPECT_FALSE(existe(7102));
    EXPECT_FALSE(existe(7103));
    EXPECT_TRUE(existe(7104)) << "the shipped box stays";
    EXPECT_TRUE(grandes.empty());
}

TEST_F(Reversal, OneFailingDeleteLeavesTheHookWholeAndNotDismantled)
{
    // Refuses the delete of 7103 alone. The other two would succeed by themselves, so finding them
    // afterwards proves that the hook is handled in one transaction.
    exec("CREATE TRIGGER KOVRA_VEN.TG_TESTE_RECUSA BEFORE DELETE ON KOVRA_VEN.ITEM_RECEPCAO_PRODUTO FOR EACH ROW "
         "WHEN OLD.ID_ITEM_RECEPCAO_PRODUTO = 7103 BEGIN SELECT RAISE(ABORT, 'ORA-20999: recusado pelo banco'); END;");
    auto& j = abre();
    le("G57");
    j.btnOk->click();
    for (int id : {7102, 7103, 7104})
        EXPECT_TRUE(existe(id)) << id;
    EXPECT_EQ(valor("SELECT NVL(USUARIO_DESMONTAGEM, '-') FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"), "-");
    ASSERT_EQ(dialogos->shown.size(), 1u);
    // The failure is reported in an ordinary error dialog that joins the database's text with the
    // window's own line, not in a large message.
    EXPECT_EQ(dialogos->shown[0].caption, ".:: Erro ::.");
    EXPECT_NE(dialogos->shown[0].text.find("recusado pelo banco"), std::string::npos);
    EXPECT_NE(dialogos->shown[0].text.find("\rProblemas ao confirmar processo. Processo cancelado!"),
              std::string::npos);
    // After a failure the label must be read again before another attempt.
    EXPECT_FALSE(j.btnOk->isEnabled());
}

TEST_F(Reversal, NoToAReopenInsideAHookRollsTheWholeHookBack)
{
    // Only one of the three boxes is on the closed pallet, so one answer serves the whole hook.
    pallet(31, "C", 7103);
    auto& j = abre();
    le("G57");
    dialogos->answers = {ui::mrNo};
    j.btnOk->click();
    for (int id : {7102, 7103, 7104})
        EXPECT_TRUE(existe(id)) << id;
    // With No, neither the boxes nor the pallet nor the hook's dismantling data may change, even
    // for boxes that have no pallet.
    EXPECT_EQ(situacaoPallet(31), "C");
    EXPECT_EQ(valor("SELECT NVL(USUARIO_DESMONTAGEM, '-') FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA = 57"), "-");

    // The same window reads the hook again, which shows that the refused attempt left nothing
    // behind. Yes now removes all three boxes and reopens the pallet.
    le("G57");
    dialogos->answers = {ui::mrYes};
    j.btnOk->click();
    for (int id : {7102, 7103, 7104})
        EXPECT_FALSE(existe(id)) << id;
    EXPECT_EQ(situacaoPallet(31), "I");
}

// The pallet decision, the same in the boxes list and in the reversal window.
struct CasoDecisao {
    const char* nome;
    const char* situacao; // the box's pallet ("": none)
    bool posterior;       // a later open pallet of the product and reception
    int resposta;         // to the reopen question (0: none expected)
    bool excluido;
    const char* mensagem;       // error box ("": none)
    const char* situacaoDepois; // of pallet 31
};

void PrintTo(const CasoDecisao& c, std::ostream* os) { *os << c.nome; }

// A box without a pallet, or on one in situation I, is deleted without a question even if a later
// pallet is open. From C it takes a Yes, which turns the pallet back to I. A later open pallet
// blocks both C and other situations, and its message comes first: with E and pallet 32 open, the
// text names 32 and not the situation.
const CasoDecisao kDecisoes[] = {
    {"NoPallet", "", false, 0, true, "", "<null>"},
    {"NoPalletWithALaterOne", "", true, 0, true, "", "<null>"},
    {"OpenPallet", "I", false, 0, true, "", "I"},
    {"OpenPalletWithALaterOne", "I", true, 0, true, "", "I"},
    {"ClosedYesReopens", "C", false, ui::mrYes, true, "", "I"},
    {"ClosedNoLeavesBoth", "C", false, ui::mrNo, false, "", "C"},
    {"ClosedWithALaterOne", "C", true, 0, false,
     "Atenção! Não é possível estornar esta etiqueta pois já existe o Pallet (32) iniciado. Encerre ou Estorne o mesmo "
     "para prosseguir!",
     "C"},
    {"OtherSituation", "E", false, 0, false,
     "Atenção! Não é possível estornar esta etiqueta pois o Pallet (31) está na situação E.", "E"},
    {"OtherSituationWithALaterOne", "E", true, 0, false,
     "Atenção! Não é possível estornar esta etiqueta pois já existe o Pallet (32) iniciado. Encerre ou Estorne o mesmo "
     "para prosseguir!",
     "E"},
};

// Selects the window that carries out the deletion.
enum class Janela { Lista, Estorno };

// Pairs each of the two windows with each of the nine decisions, giving 18 tests that share one
// set of expected results.
class PalletDecision : public Reversal, public ::testing::WithParamInterface<std::tuple<Janela, CasoDecisao>> {};

TEST_P(PalletDecision, SameInBothWindows)
{
    const auto& [qual, c] = GetParam();
    if (*c.situacao)
        pallet(31, c.situacao, 7101);
    // On no box: it only has to exist as an open pallet of the same product and reception.
    if (c.posterior)
        pallet(32, "I", 0);
    if (c.resposta)
        dialogos->answers = {c.resposta};
    if (qual == Janela::Lista) {
        abreLista();
        auto& q = *lista->Q_Item_Recepcao;
        // Records are numbered from 1. The delete button works on the current row, so the cursor
        // must stand on 7101 whatever the list's order.
        for (int r = 1; r <= q.recordCount(); ++r) {
            q.moveTo(r);
            if (q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").asFloat() == 7101)
                break;
        }
        // If no row matched, the loop ends on the last one. Stopping here avoids deleting a
        // different box and judging the result by it.
        ASSERT_EQ(q.fieldByName("ID_ITEM_RECEPCAO_PRODUTO").asFloat(), 7101);
        // The list asks for this confirmation before any pallet question, so its Yes goes ahead of
        // the case's answer: for ClosedNoLeavesBoth the queue is Yes, No. The reversal window does
        // not ask it.
        dialogos->answers.push_front(ui::mrYes); // "Deseja excluir o registro?"
        lista->B_ExcluiClick();
    } else {
        auto& j = abre();
        le("00000201");
        j.btnOk->click();
    }
    EXPECT_EQ(existe(7101), !c.excluido);
    // Questions are recorded in shown as well, so only the error boxes are compared with the
    // expected message.
    std::vector<std::string> caixasErro;
    for (const auto& m : dialogos->shown)
        if (m.type == ui::MsgType::Error)
            caixasErro.push_back(m.text);
    if (*c.mensagem) {
        ASSERT_EQ(caixasErro.size(), 1u);
        EXPECT_EQ(caixasErro[0], c.mensagem);
    } else {
        EXPECT_TRUE(caixasErro.empty());
    }
    // MAX returns a row even when pallet 31 was never created; its NULL is the "<null>" of the
    // table.
    EXPECT_EQ(valor("SELECT MAX(SITUACAO) FROM KOVRA_PCP.PALLET WHERE ID_PALLET = 31"), c.situacaoDepois);
    EXPECT_TRUE(dialogos->answers.empty()) << "every expected question was asked";
    EXPECT_TRUE(grandes.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, PalletDecision,
                         ::testing::Combine(::testing::Values(Janela::Lista, Janela::Estorno),
                                            ::testing::ValuesIn(kDecisoes)),
                         [](const ::testing::TestParamInfo<std::tuple<Janela, CasoDecisao>>& i) {
                             return std::string(std::get<0>(i.param) == Janela::Lista ? "BoxesList_" : "Reversal_") +
                                    std::get<1>(i.param).nome;
                         });

TEST_F(Reversal, ADeleteFailingAfterTheReopenLeavesThePalletClosedAndTheItemThere)
{
    // The order matters in this test: Yes reopens the pallet, then the trigger refuses the delete,
    // and the reopening has to be undone with it.
    pallet(31, "C", 7101);
    exec("CREATE TRIGGER KOVRA_VEN.TG_TESTE_RECUSA BEFORE DELETE ON KOVRA_VEN.ITEM_RECEPCAO_PRODUTO FOR EACH ROW "
         "BEGIN SELECT RAISE(ABORT, 'ORA-20999: recusado pelo banco'); END;");
    auto& j = abre();
    le("00000201");
    dialogos->answers = {ui::mrYes};
    j.btnOk->click();
    EXPECT_TRUE(existe(7101));
    EXPECT_EQ(situacaoPallet(31), "C");
    // The counter moves only after a completed reversal.
    EXPECT_EQ(contador, 0);
    ASSERT_FALSE(dialogos->shown.empty());
    // The reopen question was shown earlier, so the error is looked for at the end.
    EXPECT_EQ(dialogos->shown.back().caption, ".:: Erro ::.");
}

struct CasoDireito {
    const char* nome;
    const char* usuario;
    bool pode;
};
void PrintTo(const CasoDireito& c, std::ostream* os) { *os << c.nome; }
// Only a row with the user's exact name and the value 1 gives the right. A missing row counts as
// no right, not as an error.
const CasoDireito kDireitos[] = {
    {"RightOne", "KOVRA", true},
    {"RightZero", "SUPERVISOR", false},
    {"NoEmployeeRow", "NINGUEM", false},
    {"LikeLookAlikeHasNoRight", "OPER_A", false},
};

class ReversalRights : public Reversal, public ::testing::WithParamInterface<CasoDireito> {};

TEST_P(ReversalRights, TheOpeningAndTheConfirmationCheckTheUsersOwnRow)
{
    const auto& c = GetParam();
    auto& j = abre();
    le("00000201");
    ASSERT_TRUE(j.btnOk->isEnabled());
    // The user changes after the box was loaded under KOVRA, so a refusal can only come from a
    // check made at the confirmation itself.
    sqlite::OracleDialect::setUser(*connection, c.usuario);
    j.btnOk->click();
    EXPECT_EQ(existe(7101), !c.pode);
    if (!c.pode) {
        ASSERT_EQ(grandes.size(), 1u);
        EXPECT_EQ(grandes[0], "Usuário sem permissão para estornar a recepção!");
    }
    // The opener refuses to open the window at all.
    int abertas = 0;
    // Replaces the fixture's runner to count openings, so large messages are no longer collected
    // from here on. TearDown still restores the runner saved by SetUp.
    ui::setModalRunner([&](QDialog& d) {
        if (qobject_cast<TF_Recepcao_Produto_Estornar*>(&d))
            ++abertas;
        return 0;
    });
    // The returned value and the number of openings must agree: without the right the window never
    // reaches the modal runner.
    EXPECT_EQ(AbreEstornoRecepcao(contexto, {}), c.pode);
    EXPECT_EQ(abertas, c.pode ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Users, ReversalRights, ::testing::ValuesIn(kDireitos),
                         [](const ::testing::TestParamInfo<CasoDireito>& c) { return std::string(c.param.nome); });

TEST_F(Reversal, AReceptionClosedElsewhereIsRefusedByBothWindows)
{
    // Both windows are loaded while the reception is still open, so neither can know of the
    // closing unless it asks the database again.
    auto& j = abre();
    le("00000201");
    abreLista();
    ASSERT_TRUE(lista->B_Exclui->isEnabled());
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = SYSDATE WHERE ID_RECEPCAO_PRODUTO = 9002");
    j.btnOk->click();
    EXPECT_TRUE(existe(7101));
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], "Recepção encerrada!");
    // Answers the list's delete confirmation, so the box survives because of the closed reception
    // and not for lack of a Yes.
    dialogos->answers = {ui::mrYes};
    lista->B_ExcluiClick();
    // All five boxes of the reception are still there.
    EXPECT_EQ(valor("SELECT COUNT(1) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9002"), "5");
    EXPECT_FALSE(AbreEstornoRecepcao(contexto, {}));
}

// --- tags ---

class ReversalRfid : public Reversal {
protected:
    // The base SetUp has to run first, because it fills the terminal name and stock version that
    // are replaced here. Both must be in place before a window opens.
    void SetUp() override
    {
        Reversal::SetUp();
        contexto.nomeTerminal = "KOVRA-RFID";
        contexto.versaoControleEstoque = 2;
        // The lot id is looked up by box number, since the fixture does not choose it.
        exec("INSERT INTO KOVRA_PCP.TAG_RFID (ID_TAG_RFID, RFID, ID_LOTE_ENTRADA) SELECT 1, 'E200A1', ID_LOTE_ENTRADA"
             " FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '00000201'");
    }
    // The window and the test share one antenna, so a tag set here is met at the next poll and a
    // clearing by the window is visible to the test.
    TF_Recepcao_Produto_Estornar& abreComTag()
    {
        AberturaEstorno a;
        a.rfid = antena;
        return abre(a);
    }
    std::shared_ptr<FakeRfid> antena = std::make_shared<FakeRfid>();
};

TEST_F(ReversalRfid, ATagOfAReceivedBoxLoadsItAndTheReversalUnlinksTheTagAndPollsAgain)
{
    auto& j = abreComTag();
    ASSERT_TRUE(j.timerRfidAtivo());
    // Polls that find an empty antenna must neither load anything nor stop the timer.
    relogio->advance(std::chrono::seconds(3));
    EXPECT_FALSE(j.btnOk->isEnabled()) << "no tag yet";
    EXPECT_TRUE(j.timerRfidAtivo());
    antena->tag = "E200A1";
    relogio->advance(std::chrono::seconds(1));
    ASSERT_TRUE(j.btnOk->isEnabled());
    EXPECT_EQ(j.edtNumeroCaixa->text(), "00000201");
    EXPECT_FALSE(j.timerRfidAtivo()) << "stopped while the box waits for OK";
    j.btnOk->click();
    EXPECT_FALSE(existe(7101));
    // The tag itself is kept and can be linked again; only its lot is removed.
    EXPECT_EQ(valor("SELECT NVL(ID_LOTE_ENTRADA, 0) FROM KOVRA_PCP.TAG_RFID WHERE ID_TAG_RFID = 1"), "0");
    EXPECT_EQ(contador, 1);
    // Polling stopped when the box was loaded and has to resume after the reversal, or the next
    // tag would go unread.
    EXPECT_TRUE(j.timerRfidAtivo());
    EXPECT_TRUE(antena->tag.empty());
    // The same tag read again is the one this window handled: nothing happens.
    antena->tag = "E200A1";
    relogio->advance(std::chrono::seconds(2));
    EXPECT_FALSE(j.btnOk->isEnabled());
    EXPECT_TRUE(dialogos->shown.empty());
}

TEST_F(ReversalRfid, AnUnknownTagWarnsClearsTheTagAndTheTimerStartsAgain)
{
    auto& j = abreComTag();
    antena->tag = "FFFF99";
    relogio->advance(std::chrono::seconds(1));
    // An unknown tag gives an ordinary warning, while a refused box gives a large message.
    ASSERT_EQ(dialogos->texts(), std::vector<std::string>{"Etiqueta não localizada! RFID"});
    EXPECT_EQ(dialogos->shown[0].type, ui::MsgType::Warning);
    EXPECT_TRUE(antena->tag.empty());
    EXPECT_TRUE(j.timerRfidAtivo());
    EXPECT_FALSE(j.btnOk->isEnabled());
    // "0" is no tag.
    antena->tag = "0";
    relogio->advance(std::chrono::seconds(1));
    EXPECT_EQ(dialogos->shown.size(), 1u);
}

TEST_F(ReversalRfid, ARefusedTagBoxRestartsThePolling)
{
    // The tag is known here but belongs to the box of reception 9003, so the refusal comes from
    // the check on the box, the same as for a typed label.
    exec("INSERT INTO KOVRA_PCP.TAG_RFID (ID_TAG_RFID, RFID, ID_LOTE_ENTRADA) SELECT 2, 'E200B2', ID_LOTE_ENTRADA"
         " FROM KOVRA_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '00000301'");
    auto& j = abreComTag();
    antena->tag = "E200B2";
    relogio->advance(std::chrono::seconds(1));
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0], "Operação não permitida! A caixa informada pertence a recepção \"9003\"!");
    // A refusal must not end the polling, otherwise the window would stay deaf to the next tag.
    EXPECT_TRUE(j.timerRfidAtivo());
    EXPECT_TRUE(antena->tag.empty());
}

TEST_F(ReversalRfid, CancelAfterATagBoxPollsTheAntennaAgain)
{
    auto& j = abreComTag();
    antena->tag = "E200A1";
    relogio->advance(std::chrono::seconds(1));
    ASSERT_TRUE(j.btnOk->isEnabled());
    ASSERT_FALSE(j.timerRfidAtivo());
    // The key goes straight to the window, which is not shown and so cannot receive it through the
    // focus.
    QKeyEvent f4(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QApplication::sendEvent(&j, &f4);
    EXPECT_FALSE(j.btnOk->isEnabled());
    EXPECT_TRUE(j.timerRfidAtivo());
    EXPECT_TRUE(antena->tag.empty());
    EXPECT_TRUE(existe(7101));
}

TEST_F(ReversalRfid, NoPollingWithoutTheStockVersionTwoOrWithoutATagSource)
{
    // The antenna is present, so the stock version alone keeps the timer off.
    contexto.versaoControleEstoque = 1;
    EXPECT_FALSE(abreComTag().timerRfidAtivo());
    contexto.versaoControleEstoque = 2;
    // The reverse case: version 2, but no rfid source is given.
    AberturaEstorno semTag;
    semTag.origem = OrigemEstorno::RetornoEstoque;
    EXPECT_FALSE(abre(semTag).timerRfidAtivo());
}

TEST_F(Reversal, FromStockReturnTheOpenersLayoutDecodesAndNoCounterIsTouched)
{
    AberturaEstorno a;
    a.origem = OrigemEstorno::RetornoEstoque;
    std::vector<int> pedidos;
    // The window passes the label's length and gets back the layout to decode it with. An empty
    // layout means that no such label is known.
    a.localizaParametros = [&](int comprimento) {
        pedidos.push_back(comprimento);
        BarcodeLayout l;
        // Starts at character 3, counted from 1, and takes 8: RT00000201XY gives 00000201.
        if (comprimento == 12)
            l.define("NUMERO_CAIXA", 3, 8);
        return l;
    };
    a.contadorCaixa = nullptr;
    // Built without abre(), which would supply a counter. The reversal must also go through when
    // the callback is null.
    janela = std::make_unique<TF_Recepcao_Produto_Estornar>(contexto, std::move(a));
    janela->FormShow();
    janela->LeituraFrame("RT00000201XY\r\n");
    ASSERT_TRUE(janela->btnOk->isEnabled());
    EXPECT_EQ(janela->edtNumeroCaixa->text(), "00000201");
    janela->btnOk->click();
    EXPECT_FALSE(existe(7101));
    // Seven characters, for which no layout is defined, so the window warns instead of searching
    // for a box.
    janela->LeituraFrame("0000020\r\n");
    EXPECT_EQ(dialogos->texts(), std::vector<std::string>{"Códio de Barras não parametrizado!"});
    // Asked once per label, and with lengths that leave out the closing CR and LF: 12 and 7.
    EXPECT_EQ(pedidos, (std::vector<int>{12, 7}));
    EXPECT_EQ(contador, 0);
}

// --- a serial reader on a pseudo-terminal ---

class ReversalReader : public Reversal {
protected:
    // Ties two port names to pseudo-terminals and saves that map before any window opens. The
    // terminal name comes after the base SetUp, which sets one without a reader.
    void SetUp() override
    {
        Reversal::SetUp();
        devices::StationPorts mapa;
        mapa.map("COM1", balancaPty.slavePath());
        mapa.map("COM2", leitorPty.slavePath());
        mapa.mapping().save(RetornaPastaTrabalho() + kArquivoMapaPortas);
        contexto.nomeTerminal = "KOVRA-DEMO";
    }
    // The test writes to the reader's end as the device would, and the window receives it through
    // its serial port.
    kovra::testing::PtyPair balancaPty, leitorPty;
};

TEST_F(ReversalReader, AHookLabelAndABoxLabelFromTheReaderAreReversed)
{
    auto& j = abre();
    // With the reader connected its labels are the only input, so the field is closed for typing
    // until manual mode is chosen.
    ASSERT_TRUE(j.ComPortLeitor.connected());
    EXPECT_FALSE(j.btnConfigurar->isHidden());
    EXPECT_FALSE(j.edtNumeroCaixa->isEnabled());
    leitorPty.write("G57\r\n");
    // The bytes arrive through the event loop, so the test waits for the result, up to five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.btnOk->isEnabled(); }, 5000));
    EXPECT_TRUE(j.lendoGancheira());
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // F5 confirms like the OK button; the same event object is sent again for the box below.
    QApplication::sendEvent(&j, &f5);
    for (int id : {7102, 7103, 7104})
        EXPECT_FALSE(existe(id)) << id;

    // The demo's 37-character weighing label: box number at 1, 8 digits.
    leitorPty.write("00000201"
                    "7891000100101"
                    "0010500"
                    "3"
                    "261217"
                    "02"
                    "\r\n");
    // This wait is meaningful only because the hook's reversal switched OK off. Were it still on,
    // the wait would end before the label arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.btnOk->isEnabled(); }, 5000));
    EXPECT_EQ(j.edtNumeroCaixa->text(), "00000201");
    QApplication::sendEvent(&j, &f5);
    EXPECT_FALSE(existe(7101));
    // The hook's three boxes added nothing; only the single box is counted.
    EXPECT_EQ(contador, 1);
    EXPECT_TRUE(grandes.empty());

    // Manual: the port closes and the edit opens.
    j.cbLeituraManual->click();
    EXPECT_FALSE(j.ComPortLeitor.connected());
    EXPECT_TRUE(j.edtNumeroCaixa->isEnabled());
    // Leaving manual mode opens the port again, so the switch works in both directions.
    j.cbLeituraManual->click();
    EXPECT_TRUE(j.ComPortLeitor.connected());
}

} // namespace
