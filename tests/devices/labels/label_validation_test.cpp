// Checks of a label against its production order: the first failing check's message, the checks
// each path skips, and what a check's failing statement does to the label, in process and through
// `kovra-host label --validate` on a box.
#include "label_fixture.h"

#include "support/host_process.h"

#include "platform/db/datetime.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>

namespace kovra::devices::test {
namespace {

// Runs ValidaEtiqueta on labels checked against a planted order, item and lot, and compares the
// verdict, the messages and their fonts. Tests start from a label that passes, then change the
// request or the plant's data so that a chosen check decides the outcome. One table covers the
// rules and which check speaks first. The other also breaks the database under a check to see
// whether its error is silent, shown or ignored, and runs some cases through the host program.
// There the order matters: prepare the rows, break the schema, then validate. Dates are counted in
// whole days from today's midnight.
double hoje()
{
    const QDate d = QDate::currentDate();
    return db::encodeDate(d.year(), d.month(), d.day());
}

class LabelValidation : public LabelTest {
public:
    void SetUp() override
    {
        LabelTest::SetUp();
        // Programme 10 of company 1 with item 20 of product 101 ("1001"), lot 5.
        session->execute("INSERT INTO KOVRA_PCP.TABELA_PCP (ID_TABELA_PCP, CODIGO_EMPRESA, DATA_PROGRAMACAO, SITUACAO) "
                         "VALUES (10, 1, TRUNC(SYSDATE), 'Iniciada')");
        // The plan is 100 kg with a tolerance of 10 per cent, so the generic-order cases turn on a
        // limit of 110 kg.
        session->execute(
            "INSERT INTO KOVRA_PCP.ITEM_TABELA_PCP (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, "
            "QUANTIDADE_PRODUZIDA, QUANTIDADE_PRODUZIR, TOLERANCIA) VALUES (20, 10, 101, 'A', 0, 100, 10)");
        session->execute("INSERT INTO KOVRA_PCP.PARAMETRO_LOTE (NUMERO_LOTE, DESCRICAO) VALUES (5, 'LOTE 5')");
    }
    // A label that passes every check it asks for.
    static TEtiqueta valida()
    {
        TEtiqueta e;
        e.validaTesteira = true;
        e.idTabelaPcp = 10;
        e.idItemTabelaPcp = 20;
        e.numeroLote = 5;
        e.codigoProduto = "1001";
        e.sequencialProduto = 101;
        e.qtdPC = 4;
        e.pesoLiquido = 15;
        e.idLinhaProducao = 1;
        e.dataProducao = db::DateTime{hoje()};
        e.dataValidade = db::DateTime{hoje() + 30};
        return e;
    }
    // Validates one label with a fresh job and returns the verdict. The flag is raised first
    // because a failing check reports by lowering it. Messages are not cleared between calls, so a
    // test that calls this twice sees the messages of both.
    bool valida(const TEtiqueta& e)
    {
        auto j = job(e);
        j->validouEtq = true;
        j->ValidaEtiqueta();
        return j->validouEtq;
    }
};

struct Caso {
    const char* nome;
    // Receives the fixture as well as the label, so a case can alter the order's rows and not only
    // the request.
    std::function<void(LabelValidation&, TEtiqueta&)> prepara;
    bool passa;
    // Only the start of each text is given, because some messages go on with dates or weights. An
    // empty list means that the label must show nothing.
    std::vector<std::pair<const char*, int>> mensagens; // each message's start and font
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class ValidationCase : public LabelValidation, public ::testing::WithParamInterface<Caso> {};

TEST_P(ValidationCase, ShowsOnlyTheFirstFailingCheck)
{
    const Caso& c = GetParam();
    TEtiqueta e = valida();
    c.prepara(*this, e);
    EXPECT_EQ(valida(e), c.passa);
    auto m = msgs();
    // The sizes must match before the loop indexes both lists. On a mismatch the first message is
    // printed, if there is one.
    ASSERT_EQ(m.size(), c.mensagens.size()) << (m.empty() ? "" : m[0].texto);
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].texto.rfind(c.mensagens[i].first, 0), 0u) << m[i].texto;
        EXPECT_EQ(m[i].fonte, c.mensagens[i].second);
    }
}

// Each row departs from the passing label. Where several checks would fail, the expected text
// shows which one comes first; where a path skips checks, the row plants values that the skipped
// checks would refuse.
const Caso kCasos[] = {
    {"EverythingInOrder", [](LabelValidation&, TEtiqueta&) {}, true, {}},
    {"FactoryCodeMissingOnACuttingLine",
     [](LabelValidation&, TEtiqueta& e) {
         // The baseline label carries no factory code, and origin "T" with the bar-code option
         // makes one compulsory. The 1 in the message is the production line of the baseline
         // label.
         e.origemProcessoLinha = "T";
         e.imprimeCodigoFabricaCodBar = true;
         e.idTabelaPcp = db::Value(); // the order checks are not made on this path
     },
     false,
     {{"É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 1", 20}}},
    {"ReprocessScreenSkipsTheOrderChecks",
     [](LabelValidation&, TEtiqueta& e) {
         // A null order and zero pieces would each stop an ordinary label. Passing with both shows
         // that this operation does not reach those checks.
         e.operacaoProcessoTela = "RP";
         e.idTabelaPcp = db::Value();
         e.qtdPC = 0;
     },
     true,
     {}},
    {"ReprocessScreenStillChecksTheExpiry",
     [](LabelValidation&, TEtiqueta& e) {
         // Yesterday's expiry still fails on the same operation, so the reprocess path skips the
         // order checks but not the dates.
         e.operacaoProcessoTela = "RP";
         e.dataValidade = db::DateTime{hoje() - 1};
     },
     false,
     {{"Data de Validade(", 20}}},
    {"NoOrder",
     [](LabelValidation&, TEtiqueta& e) { e.idTabelaPcp = 999; },
     false,
     {{"Ordem de Produção não informada!\rÉ necessário Informar!", 24}}},
    {"NoLot", [](LabelValidation&, TEtiqueta& e) { e.numeroLote = 6; }, false, {{"Informe o Lote!", 35}}},
    {"NoPiecesBeforeTheMinimum",
     [](LabelValidation&, TEtiqueta& e) {
         // Zero pieces also breaks the minimum of 5. The request for a quantity must come first,
         // and the minimum message must not follow it.
         e.qtdPC = 0;
         e.validaQtdMinima = true;
         e.qtdPcMinima = 5;
     },
     false,
     {{"Informe a Quantidade de Peças!", 35}}},
    {"TooFewPieces",
     [](LabelValidation&, TEtiqueta& e) {
         // The baseline has 4 pieces, one below this minimum.
         e.validaQtdMinima = true;
         e.qtdPcMinima = 5;
     },
     false,
     {{"Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )", 20}}},
    {"WeightOnTheLimitsPasses",
     [](LabelValidation&, TEtiqueta& e) {
         // The baseline weighs 15 kg, exactly the minimum, so the lower limit itself is accepted.
         e.validaPesoMinimoMaximo = true;
         e.pesoMinimo = 15;
         e.pesoMaximo = 20;
     },
     true,
     {}},
    {"WeightAboveTheRange",
     [](LabelValidation&, TEtiqueta& e) {
         // 15 kg is above 14.5 kg. The message must show both limits with three decimals and a
         // decimal comma.
         e.validaPesoMinimoMaximo = true;
         e.pesoMinimo = 10;
         e.pesoMaximo = 14.5L;
     },
     false,
     {{"Peso inválido!\rDeve estar entre 10,000 Kg e 14,500 Kg", 23}}},
    {"ItemPaused",
     [](LabelValidation& t, TEtiqueta&) { t.session->execute("UPDATE KOVRA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'P'"); },
     false,
     {{"Item em Pausa!", 35}}},
    {"ItemOfAnotherProductPasses", [](LabelValidation&, TEtiqueta& e) { e.idItemTabelaPcp = 21; }, true, {}},
    {"NoDescriptionInTheLabelsLanguage",
     [](LabelValidation&, TEtiqueta& e) {
         // No product description is planted for language 9, so the lookup for this label finds
         // nothing.
         e.validaIdiomaProduto = true;
         e.idIdioma = 9;
     },
     false,
     {{"Idioma não cadastrado para o produto selecionado!", 20}}},
    {"ProductionDateOnTheLastFutureDayPasses",
     [](LabelValidation&, TEtiqueta& e) {
         // Two days ahead is the last production date accepted with the fixture's settings. The
         // next case uses three days and is refused, so together they fix the edge.
         e.validarDataValidade = true;
         e.dataProducao = db::DateTime{hoje() + 2};
     },
     true,
     {}},
    {"ProductionDateADayTooLate",
     [](LabelValidation&, TEtiqueta& e) {
         e.validarDataValidade = true;
         e.dataProducao = db::DateTime{hoje() + 3};
     },
     false,
     {{"Data de Produção(", 20}}},
    {"ExpiryAtTodaysMidnightFails",
     [](LabelValidation&, TEtiqueta& e) { e.dataValidade = db::DateTime{hoje()}; },
     false,
     {{"Data de Validade(", 20}}},
    {"OrderNotStartedForYield",
     [](LabelValidation& t, TEtiqueta& e) {
         // The order exists but is only scheduled. That is refused when yield is in use and the
         // origin is "D"; the baseline order is 'Iniciada'.
         t.session->execute("UPDATE KOVRA_PCP.TABELA_PCP SET SITUACAO = 'Programada'");
         e.utilizaRendimento = true;
         e.origemProcessoLinha = "D";
     },
     false,
     {{"Ordem de Produção não Iniciada pelo Controle de Produção!", 25}}},
    {"GenericOrderClosedByAnOrdinaryLabelPasses",
     [](LabelValidation& t, TEtiqueta& e) {
         // 105 kg already boxed plus 6 kg makes 111 kg, above the 110 kg limit. For an ordinary
         // label this closes the item and still lets the label through.
         t.session->execute(
             "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO) "
             "VALUES (7001, 10, 20, 101, 105)");
         e.OrdemProducaoGenerica = true;
         e.pesoLiquido = 6;
     },
     true,
     {}},
    {"GenericOrderOverrunByAReturnFailsAndTheBalanceIsCheckedToo",
     [](LabelValidation& t, TEtiqueta& e) {
         // The same 105 + 6 = 111 kg as above, but as a raw-material return, which must fail. This
         // is the one row with two messages: after the overrun the return balance is still
         // checked.
         t.session->execute(
             "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO) "
             "VALUES (7001, 10, 20, 101, 105)");
         // Links production order 30 to programme 10, which gives the return balance an order to
         // work from. Nothing has been issued to it, so a 6 kg return finds no balance.
         t.session->execute("INSERT INTO KOVRA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (30, 10)");
         e.OrdemProducaoGenerica = true;
         e.etiquetaRetornoMateriaPrima = true;
         e.pesoRetornoMateriaPrima = 6;
     },
     false,
     {{"Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!", 35},
      {"Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é necessário que exista ao menos 6,000Kg",
       25}}},
};

INSTANTIATE_TEST_SUITE_P(Checks, ValidationCase, ::testing::ValuesIn(kCasos),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// What a check's failing statement (or its rule) does to the label.
enum class Desfecho {
    Passa,          // the label passes, no message
    FalhaCalada,    // the label fails, no message
    MensagemDoErro, // the label fails with the error's own message, at font 12
    PropriaMensagem // the label fails with the check's own message
};

// Declared ahead because the case type takes the fixture by reference in its preparation, while
// the fixture is itself parameterised by the case type.
class CheckTable;

// One check under one condition. A case may break a statement, break a rule, or do neither to show
// the passing path. A case run from outside describes its label through box 1 and the command
// options; changes to the request object do not reach it.
struct CasoVerificacao {
    const char* nome;
    // Used only in the failure trace, to tell which check a case belongs to.
    int verificacao;
    // Run on the plant's file by its own connection before the label: what makes the check's
    // statement fail (a table dropped, a column renamed); empty for a case of the check's rule.
    std::vector<const char*> quebra;
    // The plant and the request; a case run from outside prepares the plant only (box 1 is the label).
    std::function<void(CheckTable&, TEtiqueta&)> prepara;
    // Empty: the check runs in process. Otherwise `kovra-host label --validate` of box 1 with these.
    QStringList deFora;
    Desfecho desfecho;
    // Left null for the other outcomes, which do not read it. The same holds for the font: an
    // error's own message is always expected at 12.
    const char* mensagem; // the start of its message (PropriaMensagem)
    int fonte;
    // When this is set, esperado must be set too, because the answer is compared with it as text.
    // The query runs after the label on both routes, so it can catch a change made by the check
    // itself.
    const char* confere = nullptr; // a statement whose answer the case checks after the label
    const char* esperado = nullptr;
};

void PrintTo(const CasoVerificacao& c, std::ostream* os) { *os << c.nome; }

class CheckTable : public LabelValidation, public ::testing::WithParamInterface<CasoVerificacao> {
public:
    void SetUp() override
    {
        // The base rows come first. Box 1 is then given the same lot and dates as the in-process
        // label, so both routes start from a label that passes.
        LabelValidation::SetUp();
        // Box 1 as production made it: lot 5, language 1, produced today, valid for 30 days.
        session->execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET NUMERO_LOTE = '5', ID_IDIOMA = 1, "
                         "DATA_PRODUCAO = TRUNC(SYSDATE), DATA_VALIDADE = TRUNC(SYSDATE) + 30 "
                         "WHERE ID_LOTE_ENTRADA = 1");
    }
    // Changes the schema through SQLite directly, so the statements use the file's own table
    // names, with a double underscore where the application's SQL has a dot. An empty list changes
    // nothing. A failed assertion returns from this helper only; the test is marked as failed but
    // its body goes on.
    void quebra(const std::vector<const char*>& sqls)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        for (const char* sql : sqls)
            ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK)
                << sql << ": " << sqlite3_errmsg(raw);
        sqlite3_close(raw);
    }
    // A traced reception item of product 101 (in kilograms) with 12 kg received.
    void rastreio()
    {
        // Builds the chain the balance check follows: reception 40, traced item 41, and 12 kg
        // received under it in box 7100. Box 1 is then tied to item 41, and the product's unit is
        // set to kilograms because the balance is not applied to other units.
        session->execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO) "
                         "VALUES (40, 1, TRUNC(SYSDATE))");
        session->execute("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, "
                         "ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (41, 40, 101)");
        session->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_RASTREIO_ORIGEM, "
                         "ID_ITEM_RECEPCAO_PRODUTO, PESO) VALUES (7100, 41, 1, 12)");
        session->execute("UPDATE KOVRA_VEN.PRODUTO SET UNIDADE_MEDIDA = 'KG' WHERE SEQUENCIAL_PRODUTO = 101");
        session->execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_RASTREIO_ORIGEM = 41 WHERE ID_LOTE_ENTRADA = 1");
    }
    void caixaGenerica()
    {
        // Puts 105 kg on the item already. Box 1 then takes the total past the 110 kg limit, which
        // is what closes the item.
        session->execute("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, "
                         "SEQUENCIAL_PRODUTO, PESO) VALUES (7001, 10, 20, 101, 105)");
    }
};

// Messages break lines with a carriage return, while the host's printed output is compared with
// line feeds. The expected text is converted the same way before it is searched for.
std::string comoImpressa(std::string t)
{
    for (char& c : t)
        if (c == '\r')
            c = '\n';
    return t;
}

TEST_P(CheckTable, AFailingStatementOrRuleHasTheChecksOutcome)
{
    const CasoVerificacao& c = GetParam();
    SCOPED_TRACE("check " + std::to_string(c.verificacao));
    TEtiqueta e = valida();
    // Preparation must precede the break: several cases update the very table or column that the
    // break then removes or renames.
    c.prepara(*this, e);
    quebra(c.quebra);
    const bool passa = c.desfecho == Desfecho::Passa;
    // Without host options the check runs in this process on the prepared request; otherwise a
    // separate program validates box 1 from the same database file.
    if (c.deFora.isEmpty()) {
        EXPECT_EQ(valida(e), passa);
        const auto m = msgs();
        if (c.desfecho == Desfecho::Passa || c.desfecho == Desfecho::FalhaCalada) {
            // The first message is read only when the assertion fails, that is, when the list is
            // not empty.
            EXPECT_TRUE(m.empty()) << m.front().texto;
        } else {
            ASSERT_EQ(m.size(), 1u);
            // An error's own message is recognised by its ORA- prefix alone, since the rest
            // depends on the statement that failed.
            const std::string inicio = c.desfecho == Desfecho::MensagemDoErro ? "ORA-" : c.mensagem;
            EXPECT_EQ(m[0].texto.rfind(inicio, 0), 0u) << m[0].texto;
            EXPECT_EQ(m[0].fonte, c.desfecho == Desfecho::MensagemDoErro ? 12 : c.fonte);
        }
    } else {
        const std::string host = KOVRA_BINARY_DIR "/host/kovra-host";
        // The host program may not be part of this build, so its absence skips the case rather
        // than failing it.
        if (!std::filesystem::exists(host))
            GTEST_SKIP() << "kovra-host is not built in this tree";
        // The name is derived from the database path, so the capture sits beside the file it
        // belongs to.
        const QString captura = QString::fromStdString(path + "-lpt1.out");
        // Order 10 and item 20 are the rows planted by the fixture. They are passed explicitly,
        // together with box 1, and the case's own options are added at the end.
        const auto r = kovra::test::runHost("label", path,
                                            QStringList{"--layout", "1", "--box", "1", "--port", "LPT1", "--capture",
                                                        captura, "--validate", "--order", "10", "--order-item", "20"} +
                                                c.deFora);
        ASSERT_FALSE(r.held) << r.out;
        // The exit code carries the verdict: 0 for a label that passed and 1 for one that was
        // refused.
        EXPECT_EQ(r.rc, passa ? 0 : 1) << r.out;
        QFile impressa(captura);
        // ^XZ ends a label in ZPL, so finding it means a complete label reached the port. A
        // capture file that cannot be opened counts as nothing printed.
        const bool imprimiu =
            impressa.open(QIODevice::ReadOnly) && impressa.readAll().contains(QByteArrayLiteral("^XZ"));
        EXPECT_EQ(imprimiu, passa) << r.out;
        if (passa) {
            EXPECT_EQ(r.out.find("[mensagem"), std::string::npos) << r.out;
        } else {
            // Exactly one message is allowed, so a refused label that goes on to another failing
            // check is caught here.
            EXPECT_EQ(kovra::test::occurrences(r.out, "[mensagem"), 1u) << r.out;
            const std::string linha =
                c.desfecho == Desfecho::MensagemDoErro
                    ? std::string("[mensagem, fonte 12] ORA-")
                    : "[mensagem, fonte " + std::to_string(c.fonte) + "] " + comoImpressa(c.mensagem);
            EXPECT_NE(r.out.find(linha), std::string::npos) << linha << "\n" << r.out;
        }
    }
    if (c.confere) {
        EXPECT_EQ(db::valueToString(scalar(c.confere)), c.esperado);
    }
}

const char* const kSituacaoItem = "SELECT SITUACAO FROM KOVRA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 20";

// Broken statements do not share one outcome. Depending on the check, the label fails without a
// word, shows the database error, shows the check's usual text, or passes. Where an error is
// ignored, the data is often also prepared so that the intact check would refuse the label or
// change the item. Check 6 shows the contrast: with TOLERANCIA renamed the item stays 'A', while
// the intact statement closes it to 'C'.
const CasoVerificacao kTabela[] = {
    {"TracedPiecesStatementFailsSilently",
     1,
     {"DROP TABLE KOVRA_PCP__FAMILIA_COMPOSICAO_PRODUTO"},
     [](CheckTable&, TEtiqueta& e) { e.validaPcPrdRastreabilidade = true; },
     {},
     Desfecho::FalhaCalada,
     nullptr,
     0},
    {"FactoryCodeOfTheBoxsLinePasses",
     2,
     {},
     [](CheckTable&, TEtiqueta&) {},
     {"--origin", "T", "--check", "factory-code"},
     Desfecho::Passa,
     nullptr,
     0},
    {"FactoryCodeMissingOnTheBoxsLine",
     2,
     {},
     [](CheckTable& t, TEtiqueta&) {
         t.session->execute("UPDATE KOVRA_PCP.LINHA_PRODUCAO SET CODIGO_FABRICA = NULL WHERE ID_LINHA_PRODUCAO = 1");
     },
     {"--origin", "T", "--check", "factory-code"},
     Desfecho::PropriaMensagem,
     "É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 1",
     20},
    {"BoxOfTheOrderPasses", 4, {}, [](CheckTable&, TEtiqueta&) {}, {"--check", "weight"}, Desfecho::Passa, nullptr, 0},
    {"ItemStateStatementFailsWithTheErrorsMessage",
     5,
     {"ALTER TABLE KOVRA_PCP__ITEM_TABELA_PCP RENAME COLUMN QUANTIDADE_PRODUZIDA TO QUANTIDADE_PRODUZIDA_X"},
     [](CheckTable&, TEtiqueta&) {},
     {"--check", "weight"},
     Desfecho::MensagemDoErro,
     nullptr,
     12},
    {"ItemPaused",
     5,
     {},
     [](CheckTable& t, TEtiqueta&) { t.session->execute("UPDATE KOVRA_PCP.ITEM_TABELA_PCP SET SITUACAO = 'P'"); },
     {"--check", "weight"},
     Desfecho::PropriaMensagem,
     "Item em Pausa!",
     35},
    {"GenericOrderStatementErrorIsIgnored",
     6,
     {"ALTER TABLE KOVRA_PCP__ITEM_TABELA_PCP RENAME COLUMN TOLERANCIA TO TOLERANCIA_X"},
     [](CheckTable& t, TEtiqueta&) { t.caixaGenerica(); },
     {"--check", "generic"},
     Desfecho::Passa,
     nullptr,
     0,
     kSituacaoItem,
     "A"},
    {"GenericOrderItemClosedByTheBoxPasses",
     6,
     {},
     [](CheckTable& t, TEtiqueta&) { t.caixaGenerica(); },
     {"--check", "generic"},
     Desfecho::Passa,
     nullptr,
     0,
     kSituacaoItem,
     "C"},
    {"LanguageStatementFailsWithTheChecksOwnMessage",
     7,
     {"DROP TABLE KOVRA_VEN__PRODUTO_PCP"},
     [](CheckTable&, TEtiqueta&) {},
     {"--check", "language"},
     Desfecho::PropriaMensagem,
     "Idioma não cadastrado para o produto selecionado!",
     20},
    {"LanguageOfTheBoxWithoutADescription",
     7,
     {},
     [](CheckTable& t, TEtiqueta&) {
         // Changes the language of the box, not of a request, because the host takes it from
         // there.
         t.session->execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_IDIOMA = 9 WHERE ID_LOTE_ENTRADA = 1");
     },
     {"--check", "language"},
     Desfecho::PropriaMensagem,
     "Idioma não cadastrado para o produto selecionado!",
     20},
    {"WeightOutsideTheRange",
     8,
     {},
     [](CheckTable&, TEtiqueta&) {},
     {"--check", "weight-range=1:2"},
     Desfecho::PropriaMensagem,
     "Peso inválido!\rDeve estar entre 1,000 Kg e 2,000 Kg",
     23},
    {"ProductionDateStatementErrorIsIgnored",
     9,
     {"DROP TABLE KOVRA_MAT__PARAMETRO_MATERIAIS"},
     [](CheckTable& t, TEtiqueta&) {
         // Ten days ahead would be refused by the intact check, as the next case shows. Passing
         // here therefore comes from the ignored error and not from an acceptable date.
         t.session->execute(
             "UPDATE KOVRA_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = TRUNC(SYSDATE) + 10 WHERE ID_LOTE_ENTRADA = 1");
     },
     {"--operation", "RP", "--check", "expiry"},
     Desfecho::Passa,
     nullptr,
     0},
    {"ProductionDateOfTheBoxsProductTooLate",
     9,
     {},
     [](CheckTable& t, TEtiqueta&) {
         // The same date with the parameter table in place, so the limit can be read and the label
         // is refused.
         t.session->execute(
             "UPDATE KOVRA_PCP.LOTE_ENTRADA SET DATA_PRODUCAO = TRUNC(SYSDATE) + 10 WHERE ID_LOTE_ENTRADA = 1");
     },
     {"--operation", "RP", "--check", "expiry"},
     Desfecho::PropriaMensagem,
     "Data de Produção(",
     20},
    {"OrderStartedForYieldStatementErrorIsIgnored",
     11,
     {"ALTER TABLE KOVRA_PCP__TABELA_PCP RENAME COLUMN SITUACAO TO SITUACAO_X"},
     [](CheckTable& t, TEtiqueta&) { t.session->execute("UPDATE KOVRA_PCP.TABELA_PCP SET SITUACAO = 'Programada'"); },
     {"--operation", "RP", "--origin", "D", "--check", "yield"},
     Desfecho::Passa,
     nullptr,
     0},
    {"YieldSettingStatementErrorIsIgnored",
     12,
     {"DROP TABLE KOVRA_PCP__FAMILIA_MATERIA_PRIMA"},
     [](CheckTable&, TEtiqueta& e) {
         // These settings lead to the yield check. Its lookup table has been dropped, and the
         // label must still pass.
         e.utilizaRendimento = true;
         e.origemProcessoLinha = "D";
         e.operacaoProcessoTela = "RE";
         e.producao = 1;
     },
     {},
     Desfecho::Passa,
     nullptr,
     0},
    {"YieldSettingMissing",
     12,
     {},
     [](CheckTable&, TEtiqueta& e) {
         // The same request with the table intact but no setting for product 1001. A missing row
         // refuses the label, whereas a failing statement does not.
         e.utilizaRendimento = true;
         e.origemProcessoLinha = "D";
         e.operacaoProcessoTela = "RE";
         e.producao = 1;
     },
     {},
     Desfecho::PropriaMensagem,
     "Rendimento ativado!!!\rProduto 1001 não possui",
     25},
    {"TracedBalanceOfTheBoxShort",
     13,
     {},
     [](CheckTable& t, TEtiqueta&) { t.rastreio(); },
     {"--check", "weight"},
     Desfecho::PropriaMensagem,
     "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 12,00 Kg",
     18},
    {"TracedBalanceStatementFailsWithTheErrorsMessage",
     13,
     {"DROP TABLE KOVRA_PCP__RECEPCAO_ITEM_RASTREADO"},
     [](CheckTable& t, TEtiqueta&) { t.rastreio(); },
     {"--check", "weight"},
     Desfecho::MensagemDoErro,
     nullptr,
     12},
    {"OrderStartedForAReturnStatementErrorIsIgnored",
     14,
     {"ALTER TABLE KOVRA_PCP__TABELA_PCP RENAME COLUMN SITUACAO TO SITUACAO_X"},
     [](CheckTable& t, TEtiqueta& e) {
         // A scheduled order would normally stop a return. With the SITUACAO column renamed the
         // state cannot be read, and the label passes.
         t.session->execute("UPDATE KOVRA_PCP.TABELA_PCP SET SITUACAO = 'Programada'");
         e.operacaoProcessoTela = "RP";
         e.etiquetaRetornoMateriaPrima = true;
         e.pesoRetornoMateriaPrima = 6;
     },
     {},
     Desfecho::Passa,
     nullptr,
     0},
    {"ReturnBalanceStatementErrorIsIgnored",
     15,
     {"DROP TABLE KOVRA_PEC__ENTRADA_DESOSSA_RETORNO"},
     [](CheckTable& t, TEtiqueta& e) {
         // Order 30 gives the balance check something to look up. A 6 kg return on the same order
         // is refused for lack of balance in the other table, so passing here is due to the
         // dropped table.
         t.session->execute("INSERT INTO KOVRA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (30, 10)");
         e.operacaoProcessoTela = "RP";
         e.etiquetaRetornoMateriaPrima = true;
         e.pesoRetornoMateriaPrima = 6;
     },
     {},
     Desfecho::Passa,
     nullptr,
     0},
};

INSTANTIATE_TEST_SUITE_P(Checks, CheckTable, ::testing::ValuesIn(kTabela),
                         [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(LabelValidation, AGenericOrderItemIsClosedOnceItsBoxesPassThePlan)
{
    // The starting weight is 105 kg against a limit of 110 kg, which leaves room for a label of 5
    // kg at most.
    session->execute(
        "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO) "
        "VALUES (7001, 10, 20, 101, 105)");
    TEtiqueta e = valida();
    e.OrdemProducaoGenerica = true;
    e.pesoLiquido = 4; // 109 kg: within 100 + 10 %
    EXPECT_TRUE(valida(e));
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 20")),
              "A");
    e.pesoLiquido = 6; // 111 kg
    // Validation does not store the label, so the earlier 4 kg are not added and the total is 111,
    // not 115. Going over the limit closes the item but does not refuse the label that did it.
    EXPECT_TRUE(valida(e));
    EXPECT_EQ(db::valueToString(scalar("SELECT SITUACAO FROM KOVRA_PCP.ITEM_TABELA_PCP WHERE ID_ITEM_TABELA_PCP = 20")),
              "C");
}

TEST_F(LabelValidation, TheTracedBalanceCountsForWeightsInKilogramsOnly)
{
    session->execute(
        "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO) VALUES (40, 1, TRUNC(SYSDATE))");
    session->execute(
        "INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (41, 40, 101)");
    session->execute(
        "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_RASTREIO_ORIGEM, ID_ITEM_RECEPCAO_PRODUTO, PESO) VALUES (7100, 41, 1, 12)");
    TEtiqueta e = valida();
    // Ties the label to the traced item, of which 12 kg were received. The label's 15 kg exceed
    // that from the start, so only the unit decides between the two calls below.
    e.idRastreioOrigem = 41;
    e.pesoLiquido = 15;
    // In boxes, the weight is not compared with the balance, and the label passes.
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET UNIDADE_MEDIDA = 'CX' WHERE SEQUENCIAL_PRODUTO = 101");
    EXPECT_TRUE(valida(e));
    // Written in lower case on purpose: the unit must count as kilograms whatever its case.
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET UNIDADE_MEDIDA = 'kg' WHERE SEQUENCIAL_PRODUTO = 101");
    EXPECT_FALSE(valida(e));
    // One message after two calls also confirms that the first call showed nothing.
    ASSERT_EQ(msgs().size(), 1u);
    // The text is compared only up to the reception number, because the date that follows changes
    // from day to day. The produced quantity is 0,00 since nothing has been made from this item
    // yet.
    EXPECT_EQ(
        msgs()[0].texto.rfind(
            "Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: 12,00 Kg, Quantidade Produzida 0,00 Kg. "
            "Ordem de Recebimento 40 de ",
            0),
        0u)
        << msgs()[0].texto;
}

} // namespace
} // namespace kovra::devices::test
