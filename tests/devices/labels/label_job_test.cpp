// A label request from the window to the printer: the per-label loop, registration of the stock
// box, fixed-width work files, and what each failure shows, undoes and lets go on.
#include "devices/labels/label_widgets.h"
#include "label_fixture.h"

#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

#include <mutex>
#include <ostream>
#include <vector>

namespace kovra::devices::test {
namespace {

// Runs label requests through the runner on every engine and checks what reached the recording
// output, which messages were shown and how many boxes stayed registered. Setup stores a small
// fixed-width layout; each test adjusts the layout or the request, calls roda(), which returns
// once the runner is idle, and only then reads the results. pedido() builds a request that just
// prints, and registro() turns it into one that also registers boxes. The table-driven suites
// reuse this fixture with a case and an engine as their parameter.
class LabelJobFixture : public LabelTest {
public:
    void SetUp() override
    {
        // The base setup opens the session and the runner, so it has to come before the first
        // insert.
        LabelTest::SetUp();
        // Layout 91: fixed width, record 1 = 'ABC' in 10 and '12' in 5, record 2 = 'XY' in 4.
        session->execute("INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL) "
                         "VALUES (91, 'FIXA TESTE', 1, 0, 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL')");
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) VALUES (91, 91, 1, 1)");
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP_REGISTRO (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) VALUES (92, 91, 2, 1)");
        // The first argument is the record's id, not the layout's: 91 and 92 are the two records,
        // both belonging to layout 91.
        campo(91, 1, "C", 10, "ABC");
        campo(91, 2, "C", 5, "12");
        campo(92, 1, "C", 4, "XY");
    }
    void campo(int registro, int ordem, const std::string& tipo, int tamanho, const std::string& conteudo,
               const std::string& formato = {}, int elimina = 0)
    {
        // The counter lives as long as the process, so ids start at 901 and keep rising from test
        // to test. Nothing may rely on a given field id; ORDEM alone places a field within its
        // record.
        static int id = 900;
        session->execute(
            "INSERT INTO KOVRA_VEN.LAYOUT_EXP_CAMPO (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, FORMATO, "
            "TAMANHO, CONTEUDO, ELIMINA_ESPACO_VAZIO) VALUES (:ID, :R, :O, :T, :F, :TAM, :C, :E)",
            {{"ID", ++id},
             {"R", registro},
             {"O", ordem},
             {"T", tipo},
             {"F", formato},
             {"TAM", tamanho},
             {"C", conteudo},
             {"E", elimina}});
    }
    static TEtiqueta pedido()
    {
        TEtiqueta e;
        e.imprimeTesteira = true;
        // This word exempts the label from numbering. An empty number on a registering request
        // makes the job generate one instead.
        e.numeroCaixa = "ISENTO";
        e.portaImpressora = "LPT1";
        e.idLayoutImpressao = 91;
        e.qtdEtiquetas = 1;
        return e;
    }
    // A request that numbers and registers its boxes on production line 1 of company 1.
    static TEtiqueta registro()
    {
        TEtiqueta e = pedido();
        // Clearing the number matters: pedido() leaves the exemption word there, and with it the
        // boxes would not get generated numbers.
        e.numeroCaixa.clear();
        e.geraLoteEntrada = true;
        e.idLinhaProducao = 1;
        e.sequencialProduto = 101;
        e.pesoLiquido = 20.65L;
        e.qtdPC = 4;
        // Noon on 16/12/2026. The half day lets a test see whether the time is dropped when the
        // box is stored.
        e.dataProducao = db::DateTime{46372.5};
        e.nomeTerminal = "KOVRA-DEMO";
        return e;
    }
    std::int64_t caixas()
    {
        // Boxes are told apart from the rest of the plant's by the terminal name registro() sets.
        // std::get throws if the engine returns the count as anything but a 64-bit integer.
        return std::get<std::int64_t>(
            scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO'").storage());
    }
};

// Every case on each engine.
class LabelJob : public LabelJobFixture, public ::testing::WithParamInterface<kovra::test::Engine> {
public:
    kovra::test::Engine engine() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Engines, LabelJob, ::testing::ValuesIn(kovra::test::kEngines), kovra::test::engineParamName);

// Names a case after its table row and its engine, as in InactiveLayout_ followed by the engine's
// name. GoogleTest accepts only letters, digits and underscores here and needs unique names, so
// nome must keep to that.
template <class Caso>
std::string nomeNoMotor(const ::testing::TestParamInfo<std::tuple<Caso, kovra::test::Engine>>& info)
{
    return std::string(std::get<0>(info.param).nome) + "_" + kovra::test::engineName(std::get<1>(info.param));
}

TEST_P(LabelJob, FixedWidthRecordsBecomeOneTrimmedLineEach)
{
    roda(pedido());
    auto e = output->envios();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].via, "porta");
    EXPECT_EQ(e[0].porta, "LPT1");
    // ABC is padded to 10 before 12 begins, while the three blanks that pad 12 to 5 and the two
    // after XY are trimmed from the line ends.
    EXPECT_EQ(e[0].bytes, "ABC       12\r\nXY\r\n");
    EXPECT_TRUE(msgs().empty());

    // The same output keeps recording, so the spooled label is entry 1 and has to carry the same
    // bytes as the port's.
    TEtiqueta spool = pedido();
    spool.usaSpoolImpressora = true;
    roda(spool);
    ASSERT_EQ(output->envios().size(), 2u);
    EXPECT_EQ(output->envios()[1].via, "spool");
    EXPECT_EQ(output->envios()[1].bytes, "ABC       12\r\nXY\r\n");
}

TEST_P(LabelJob, ColumnsAreFormattedByTheDatabaseWithADecimalComma)
{
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT :NUMERO_CAIXA CAIXA, :PESO PESO, :DATA_PRODUCAO PRODUCAO FROM DUAL' WHERE ID_LAYOUT_EXP = 91");
    session->execute("DELETE FROM KOVRA_VEN.LAYOUT_EXP_CAMPO WHERE ID_LAYOUT_EXP_REGISTRO IN (91, 92)");
    campo(91, 1, "V", 12, "CAIXA");
    // The number loses its leading blanks before it is padded to 9. The four blanks in the
    // expected line are therefore the rest of the 12 columns of 00000101, and 20,650 follows at
    // once.
    campo(91, 2, "V", 9, "PESO", "99990D000");
    campo(92, 1, "V", 12, "PRODUCAO", "DD/MM/YYYY", 1);
    TEtiqueta e = pedido();
    e.numeroCaixa = "00000101";
    e.pesoLiquido = 20.65L;
    e.dataProducao = db::DateTime{46372.5}; // 16/12/2026 12:00
    roda(e);
    ASSERT_EQ(output->envios().size(), 1u);
    EXPECT_EQ(output->envios()[0].bytes, "00000101    20,650\r\n16/12/2026\r\n");
}

// Only the first of the three boxes can take the caller's number; the second and third get new
// ones, which must differ from it and from each other.
TEST_P(LabelJob, RegisteredBoxesAreNumberedTheFirstKeepingTheCallersNumber)
{
    TEtiqueta e = registro();
    e.numeroCaixa = "00009999";
    e.qtdEtiquetas = 3;
    roda(e);
    auto rs =
        session->execute("SELECT NUMERO_CAIXA, PESO, QUANTIDADE, PRODUCAO, PESO_PADRAO_REAL, ID_PROCESSO, "
                         "ID_RECIPIENTE_INDUSTRIAL, ID_RECEPCAO_ORIGEM, "
                         "CASE WHEN TRUNC(DATA_PRODUCAO) = DATA_PRODUCAO THEN 0 ELSE 1 END "
                         "FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO' ORDER BY ID_LOTE_ENTRADA");
    ASSERT_EQ(rs.rows.size(), 3u);
    EXPECT_EQ(db::valueToString(rs.rows[0][0]), "00009999");
    EXPECT_NE(db::valueToString(rs.rows[1][0]), "00009999");
    EXPECT_NE(db::valueToString(rs.rows[1][0]), db::valueToString(rs.rows[2][0]));
    // An exact comparison: the request's long double has to arrive as the same double as the
    // literal 20.65.
    EXPECT_EQ(rs.rows[0][1].number(), 20.65);
    EXPECT_EQ(rs.rows[0][2].number(), 4);
    EXPECT_EQ(rs.rows[0][3].number(), 1);
    // Columns 4 to 7 are values the request never sets. They must be stored as null, since a zero
    // would read as a real weight or id.
    for (int c = 4; c <= 7; ++c)
        EXPECT_TRUE(rs.rows[0][static_cast<std::size_t>(c)].isNull()) << "column " << c;
    // The CASE gives 0 when the stored date has no time part, so the request's noon was cut to
    // midnight.
    EXPECT_EQ(rs.rows[0][8].number(), 0.0);
    EXPECT_EQ(output->envios().size(), 3u);
}

TEST_P(LabelJob, ARegisteringRequestsLabelShowsTheBoxItRegistered)
{
    // The statement finds its row through :ID_LOTE_ENTRADA, so the box has to be registered, and
    // its id handed to the label, before the layout is read. Otherwise there would be no number to
    // print.
    session->execute(
        "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
        "VALUES (94, 'ZPL', 1, 1, 'SELECT NUMERO_CAIXA N FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA', '<<N>>')");
    TEtiqueta e = registro();
    e.idLayoutImpressao = 94;
    e.qtdEtiquetas = 2;
    roda(e);
    auto rs = session->execute(
        "SELECT NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA WHERE NOME_TERMINAL = 'KOVRA-DEMO' ORDER BY ID_LOTE_ENTRADA");
    ASSERT_EQ(rs.rows.size(), 2u);
    auto envios = output->envios();
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_EQ(envios[0].bytes, db::valueToString(rs.rows[0][0]));
    EXPECT_EQ(envios[1].bytes, db::valueToString(rs.rows[1][0]));
}

TEST_P(LabelJob, IsentoInAnyCaseNumbersNothing)
{
    // Reading NEXTVAL uses up a number itself. The second reading is therefore exactly one higher
    // if the job took none; had both labels been numbered it would be three higher.
    const auto antes = scalar("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL").number();
    TEtiqueta e = pedido();
    e.numeroCaixa = "iSeNtO";
    e.qtdEtiquetas = 2;
    roda(e);
    EXPECT_EQ(output->envios().size(), 2u);
    EXPECT_EQ(scalar("SELECT KOVRA_PCP.SQ_NUMERO_CAIXA.NEXTVAL FROM DUAL").number(), *antes + 1);
}

TEST_P(LabelJob, ALabelWithoutABoxNumberIsNeitherRegisteredNorPrinted)
{
    // With this setting and the line's factory code A1 together, number generation yields nothing,
    // which is the state the test needs.
    session->execute("UPDATE KOVRA_PCP.PARAMETRO_NUMERO_ETIQUETA SET IMPRIME_EMPRESA = 1 WHERE CODIGO_EMPRESA = 1");
    session->execute("UPDATE KOVRA_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = 'A1' WHERE ID_LINHA_PRODUCAO = 1");
    TEtiqueta e = registro();
    e.qtdEtiquetas = 2;
    roda(e);
    EXPECT_EQ(caixas(), 0);
    EXPECT_TRUE(output->envios().empty());
    auto m = msgs();
    ASSERT_EQ(m.size(), 2u); // the loop goes on with the next label
    EXPECT_EQ(m[0].texto, "Não foi possível gerar o número da caixa (linha de produção 1).");
    EXPECT_EQ(m[0].fonte, 20);
}

// One way for a two-label registering request to fail, with the outcome expected for the request
// as a whole. The expected text is matched from its start only, so a row may leave out an ending
// that varies.
struct Falha {
    const char* nome;
    std::function<void(LabelJobFixture&, TEtiqueta&)> prepara;
    const char* mensagem; // start of the first message
    int fonte;
    int mensagens;      // messages for a request of two labels
    int caixasFicam;    // registered boxes left
    const char* motivo; // start of the undo reason of the last box undone ("" when none)
};

void PrintTo(const Falha& f, std::ostream* os) { *os << f.nome; }

// Derives from the shared fixture rather than LabelJob because its parameter is a case paired with
// an engine, and engine() has to take the second half.
class LabelFailure : public LabelJobFixture,
                     public ::testing::WithParamInterface<std::tuple<Falha, kovra::test::Engine>> {
public:
    kovra::test::Engine engine() const override { return std::get<1>(GetParam()); }
};

TEST_P(LabelFailure, ShowsItsMessageUndoesTheLabelAndSendsNothing)
{
    const Falha& f = std::get<0>(GetParam());
    TEtiqueta e = registro();
    e.qtdEtiquetas = 2;
    // Runs after the request is complete and before it is started, so a case can override any
    // field of it or change the stored layout.
    f.prepara(*this, e);
    roda(e);
    auto m = msgs();
    // An assertion, not an expectation, because the next lines read the first message.
    ASSERT_EQ(static_cast<int>(m.size()), f.mensagens);
    EXPECT_EQ(m[0].texto.rfind(f.mensagem, 0), 0u) << m[0].texto;
    EXPECT_EQ(m[0].fonte, f.fonte);
    EXPECT_TRUE(output->envios().empty());
    EXPECT_EQ(caixas(), f.caixasFicam);
}

// The counts show how far a failure reaches. A missing layout stops the request at its first
// label, giving one message and leaving that box registered. The other cases go on to the second
// label and leave no box; an inactive layout shows two messages per label, hence four, and the
// rest show one each, hence two.
const Falha kFalhas[] = {
    Falha{"MissingLayoutEndsTheRequest", [](LabelJobFixture&, TEtiqueta& e) { e.idLayoutImpressao = 999; },
          "Verifique a existência do Layout Informado(999)!", 20, 1, 1, ""},
    Falha{"InactiveLayout",
          [](LabelJobFixture& job, TEtiqueta&) {
              job.session->execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET ATIVO = 0 WHERE ID_LAYOUT_EXP = 91");
          },
          "O Layout Informado(91) encontra-se inativo! Por favor, verifique!", 20, 4, 0, "03-"},
    Falha{
        "DataStatementWithoutRows",
        [](LabelJobFixture& job, TEtiqueta&) {
            // The statement stays valid and simply returns no row, which keeps this case apart
            // from a statement that fails to run.
            job.session->execute(
                "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT :NUMERO_CAIXA CAIXA FROM DUAL WHERE 1 = 0' WHERE ID_LAYOUT_EXP = 91");
        },
        "Etiqueta não impressa, faça a pesagem novamente.Layout (91) ! Parametros: NUMERO_CAIXA = ", 20, 2, 0, "02-"},
    Falha{"FieldNamingNoColumn", [](LabelJobFixture& job, TEtiqueta&) { job.campo(92, 2, "V", 4, "NAO_EXISTE"); },
          "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r91 - FIXA TESTE!\r\r", 9, 2, 0, "03-"},
    Falha{"ParameterTheLabelDoesNotKnow",
          [](LabelJobFixture& job, TEtiqueta&) {
              job.session->execute(
                  "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT :DATA CAIXA FROM DUAL' WHERE ID_LAYOUT_EXP = 91");
          },
          "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !", 9, 2, 0, "03-"},
    Falha{"PrinterPortFails",
          [](LabelJobFixture& job, TEtiqueta& e) {
              // The recording output then reports through the sink and returns true without
              // recording anything. The unusual port name shows that the message carries the
              // request's own port.
              job.output->falhaPorta = true;
              e.portaImpressora = "LPT9";
          },
          "Problemas ao abrir a porta LPT9 da impressora !", 20, 2, 0, "04-Falha na impressão"}};

INSTANTIATE_TEST_SUITE_P(Table, LabelFailure,
                         ::testing::Combine(::testing::ValuesIn(kFalhas), ::testing::ValuesIn(kovra::test::kEngines)),
                         nomeNoMotor<Falha>);

TEST_P(LabelJob, ARegistrationErrorUndoesWithItsReasonAndEndsTheRequest)
{
    TEtiqueta e = registro();
    e.qtdEtiquetas = 2;
    // Text where a number is needed makes the registration itself fail, before any printing. Two
    // labels were asked for but one message appears, so the second is not tried.
    e.tipoEmbalagem = std::string("caixa"); // not a number
    roda(e);
    auto m = msgs();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto.rfind("Problemas ao gerar Etiqueta Testeira! \r", 0), 0u);
    EXPECT_EQ(m[0].fonte, 12);
    EXPECT_EQ(caixas(), 0);
    EXPECT_TRUE(output->envios().empty());
}

TEST_P(LabelJob, ZeroLabelsMeansOneAndTheWindowSeesItsProgress)
{
    // The job reaches both widgets through adapters. They have to outlive it, which holds because
    // roda() waits for the runner to be idle before they leave scope.
    QStatusBar status;
    QProgressBar gauge;
    TEtiqueta e = pedido();
    e.qtdEtiquetas = 0;
    e.BarraStatus = statusEm(&status);
    e.BarraProgressao = progressoEm(&gauge);
    roda(e);
    EXPECT_EQ(output->envios().size(), 1u);
    EXPECT_EQ(gauge.maximum(), 1);
    EXPECT_EQ(gauge.value(), 1);
    EXPECT_EQ(status.currentMessage(), "Etiquetas Impressas: 1 de 1");
}

// The weighing's confirmation panel shows while the job waits after each label that left, then hides.
TEST_P(LabelJob, TheWeighingPanelShowsForAMomentAfterEachLabelThatLeft)
{
    // Records every call in order under a lock, since the job may call from another thread. The
    // list is read without the lock only after roda() has returned.
    struct Painel : ConfirmationPanel {
        void mostra(bool visivel) override
        {
            std::lock_guard l(m);
            vistos.push_back(visivel);
        }
        std::mutex m;
        std::vector<bool> vistos;
    } painel;
    TEtiqueta e = pedido();
    e.qtdEtiquetas = 2;
    e.pnlConfirmaPesagem = &painel;
    roda(e);
    EXPECT_EQ(output->envios().size(), 2u);
    EXPECT_EQ(painel.vistos, (std::vector<bool>{true, false, true, false}));
    // Total milliseconds asked for over both labels. The fixture's pause only adds them up, so the
    // test does not really wait.
    EXPECT_EQ(pausas.load(), 1600);

    // Without a panel there is nothing to show and no wait.
    pausas = 0;
    roda(pedido());
    EXPECT_EQ(pausas.load(), 0);
}

// The panel of a window: shown and hidden with it, and gone with the widget it drives.
TEST(LabelWidgets, ThePanelFollowsItsWidgetAndGoesWithIt)
{
    QWidget janela;
    auto* widget = new QWidget(&janela);
    // Hidden explicitly, or showing the window would show this child too and the first check would
    // prove nothing. The window must still be shown, because a child of a hidden window is never
    // visible.
    widget->hide();
    janela.show();
    ConfirmationPanel* painel = painelEm(widget);
    painel->mostra(true);
    EXPECT_TRUE(widget->isVisible());
    painel->mostra(false);
    EXPECT_FALSE(widget->isVisible());
    // The pointer clears itself when the object is destroyed. The assertion below rules out a
    // failed cast, which would also leave it null and let the last check pass for nothing.
    QPointer<QObject> adaptador = dynamic_cast<QObject*>(painel);
    ASSERT_FALSE(adaptador.isNull());
    delete widget;
    EXPECT_TRUE(adaptador.isNull());
    EXPECT_EQ(painelEm(nullptr), nullptr);
}

TEST_P(LabelJob, InternalLabelRequestPrintsOneLabelCarryingTheCount)
{
    // The internal request folds five labels into one and passes the count as a parameter. Its
    // :EMPRESA comes out as 101, the product code, the only field set here with that value.
    session->execute(
        "INSERT INTO KOVRA_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, LAYOUT_ETIQUETA) "
        "VALUES (92, 'INTERNA', 1, 1, 'SELECT :QUANTIDADE_ETIQUETAS Q, :EMPRESA E FROM DUAL', '<<Q>>/<<E>>')");
    TEtiqueta e = pedido();
    e.idLayoutImpressao = 92;
    e.qtdEtiquetas = 5;
    e.codigoProduto = "101";
    roda(e, true);
    auto envios = output->envios();
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].bytes, "5/101");
}

} // namespace
} // namespace kovra::devices::test

namespace kovra::devices::test {
namespace {

// One field of each kind in one record, fixed width or not, padded or trimmed: the line the
// printer gets.
struct Coluna {
    // The case's name becomes part of the test name, so it also has to be unique in the table.
    const char* nome;
    const char* tipo;     // "C" literal, "V" column
    const char* conteudo; // the literal, or the column of the data statement
    const char* formato;
    int fixo;
    int elimina;
    // Holds the whole line, markers included, but not the line ending, which the test adds.
    const char* linha; // what the record prints (its ends trimmed)
};

void PrintTo(const Coluna& c, std::ostream* os) { *os << c.nome; }

class FieldKind : public LabelJobFixture,
                  public ::testing::WithParamInterface<std::tuple<Coluna, kovra::test::Engine>> {
public:
    kovra::test::Engine engine() const override { return std::get<1>(GetParam()); }
};

TEST_P(FieldKind, PrintsAsTheDatabaseFormatsIt)
{
    const Coluna& c = std::get<0>(GetParam());
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT ''ab'' TEXTO, 12.5 NUMERO, :DATA_PRODUCAO DATA FROM DUAL' "
        "WHERE ID_LAYOUT_EXP = 91");
    session->execute("UPDATE KOVRA_VEN.LAYOUT_EXP_REGISTRO SET FIXO = :F WHERE ID_LAYOUT_EXP = 91", {{"F", c.fixo}});
    // Both records are emptied and only 91 is refilled. A record without fields prints no line, so
    // a single line is expected.
    session->execute("DELETE FROM KOVRA_VEN.LAYOUT_EXP_CAMPO WHERE ID_LAYOUT_EXP_REGISTRO IN (91, 92)");
    // The markers make blanks visible. In fixed width this one takes three columns, which explains
    // the two blanks after it in the fixed cases; the closing one loses its padding at the line's
    // end.
    campo(91, 1, "C", 3, "<");
    campo(91, 2, c.tipo, 8, c.conteudo, c.formato, c.elimina);
    campo(91, 3, "C", 3, ">");
    TEtiqueta e = pedido();
    e.dataProducao = db::DateTime{46372.5};
    roda(e);
    ASSERT_EQ(output->envios().size(), 1u);
    EXPECT_EQ(output->envios()[0].bytes, std::string(c.linha) + "\r\n");
}

// In fixed width a number drops its leading blanks and is then padded, so 12,50 fills 8 columns
// with three blanks after it, while a literal keeps its leading blank. Longer values are cut:
// 16/12/2026 becomes 16/12/20. Without fixed width nothing is padded, and the two blanks the
// 990D00 format puts before 12,50 stay unless trimming is on.
const Coluna kColunas[] = {Coluna{"FixedLiteral", "C", " x", "", 1, 0, "<   x      >"},
                           Coluna{"FixedLiteralTrimmed", "C", " x", "", 1, 1, "<  x>"},
                           Coluna{"FixedNumber", "V", "NUMERO", "990D00", 1, 0, "<  12,50   >"},
                           Coluna{"FixedNumberTrimmed", "V", "NUMERO", "990D00", 1, 1, "<  12,50>"},
                           Coluna{"FixedDate", "V", "DATA", "DD/MM/YYYY", 1, 0, "<  16/12/20>"},
                           Coluna{"FixedDateTrimmed", "V", "DATA", "DD/MM/YY", 1, 1, "<  16/12/26>"},
                           Coluna{"FixedText", "V", "TEXTO", "", 1, 0, "<  ab      >"},
                           Coluna{"FixedTextTrimmed", "V", "TEXTO", "", 1, 1, "<  ab>"},
                           Coluna{"FreeLiteral", "C", " x", "", 0, 0, "< x>"},
                           Coluna{"FreeNumber", "V", "NUMERO", "990D00", 0, 0, "<  12,50>"},
                           Coluna{"FreeNumberTrimmed", "V", "NUMERO", "990D00", 0, 1, "<12,50>"},
                           Coluna{"FreeDate", "V", "DATA", "DD/MM/YY", 0, 0, "<16/12/26>"},
                           Coluna{"FreeText", "V", "TEXTO", "", 0, 0, "<ab>"}};

INSTANTIATE_TEST_SUITE_P(Kinds, FieldKind,
                         ::testing::Combine(::testing::ValuesIn(kColunas), ::testing::ValuesIn(kovra::test::kEngines)),
                         nomeNoMotor<Coluna>);

TEST_P(LabelJob, EveryRowOfTheDataStatementPrintsItsLines)
{
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT ID_LAYOUT_EXP N FROM KOVRA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP IN (1, 2) ORDER BY 1' "
        "WHERE ID_LAYOUT_EXP = 91");
    // Record 92 would otherwise add its own line for each row. With it empty, the two rows give
    // exactly two lines, both in one work file.
    session->execute("DELETE FROM KOVRA_VEN.LAYOUT_EXP_CAMPO WHERE ID_LAYOUT_EXP_REGISTRO = 92");
    session->execute("DELETE FROM KOVRA_VEN.LAYOUT_EXP_CAMPO WHERE ID_LAYOUT_EXP_REGISTRO = 91");
    campo(91, 1, "V", 2, "N", "0");
    roda(pedido());
    ASSERT_EQ(output->envios().size(), 1u);
    EXPECT_EQ(output->envios()[0].bytes, "1\r\n2\r\n");
}

TEST_P(LabelJob, AUnicodeLabelThatCannotBeSentIsUndone)
{
    // A "U" field sends the decoded text at once; a port that refuses it fails the label.
    session->execute(
        "UPDATE KOVRA_VEN.LAYOUT_EXP SET SQL = 'SELECT :NUMERO_CAIXA CAIXA, ''41004300'' NOME FROM DUAL' WHERE ID_LAYOUT_EXP = 91");
    session->execute("DELETE FROM KOVRA_VEN.LAYOUT_EXP_CAMPO WHERE ID_LAYOUT_EXP_REGISTRO IN (91, 92)");
    campo(91, 1, "U", 8, "NOME");
    TEtiqueta e = registro();
    roda(e);
    // Exactly one entry, so the text sent directly is not followed by a work file.
    ASSERT_EQ(output->envios().size(), 1u);
    EXPECT_EQ(output->envios()[0].via, "texto");
    EXPECT_EQ(output->envios()[0].bytes, "AC"); // the hex text fills its width; decoded it is shorter
    EXPECT_EQ(caixas(), 1);

    // Set only after the first label has left, so the one box already registered is the baseline
    // against which the second request's undo is counted.
    output->falhaTexto = true;
    roda(registro());
    EXPECT_EQ(caixas(), 1); // the second box was undone
    ASSERT_EQ(msgs().size(), 1u);
    EXPECT_EQ(msgs()[0].texto, "Problemas ao abrir conexão com a porta LPT1 da impressora !");
}

} // namespace
} // namespace kovra::devices::test
