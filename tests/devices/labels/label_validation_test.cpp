// Checks of a label against its production order: the first failing check's message, and the
// checks each path skips.
#include "label_fixture.h"

#include "platform/db/datetime.h"

#include <QDateTime>

#include <cmath>
#include <functional>
#include <ostream>

namespace kovra::devices::test {
namespace {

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
    std::function<void(LabelValidation&, TEtiqueta&)> prepara;
    bool passa;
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
    ASSERT_EQ(m.size(), c.mensagens.size()) << (m.empty() ? "" : m[0].texto);
    for (std::size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].texto.rfind(c.mensagens[i].first, 0), 0u) << m[i].texto;
        EXPECT_EQ(m[i].fonte, c.mensagens[i].second);
    }
}

const Caso kCasos[] = {
    {"EverythingInOrder", [](LabelValidation&, TEtiqueta&) {}, true, {}},
    {"FactoryCodeMissingOnACuttingLine",
     [](LabelValidation&, TEtiqueta& e) {
         e.origemProcessoLinha = "T";
         e.imprimeCodigoFabricaCodBar = true;
         e.idTabelaPcp = db::Value(); // the order checks are not made on this path
     },
     false,
     {{"É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! Linha código => 1", 20}}},
    {"ReprocessScreenSkipsTheOrderChecks",
     [](LabelValidation&, TEtiqueta& e) {
         e.operacaoProcessoTela = "RP";
         e.idTabelaPcp = db::Value();
         e.qtdPC = 0;
     },
     true,
     {}},
    {"ReprocessScreenStillChecksTheExpiry",
     [](LabelValidation&, TEtiqueta& e) {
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
         e.qtdPC = 0;
         e.validaQtdMinima = true;
         e.qtdPcMinima = 5;
     },
     false,
     {{"Informe a Quantidade de Peças!", 35}}},
    {"TooFewPieces",
     [](LabelValidation&, TEtiqueta& e) {
         e.validaQtdMinima = true;
         e.qtdPcMinima = 5;
     },
     false,
     {{"Quantidade inferior à quantidade mínima exigida para cada caixa!\r( Mínimo: 5 )", 20}}},
    {"WeightOnTheLimitsPasses",
     [](LabelValidation&, TEtiqueta& e) {
         e.validaPesoMinimoMaximo = true;
         e.pesoMinimo = 15;
         e.pesoMaximo = 20;
     },
     true,
     {}},
    {"WeightAboveTheRange",
     [](LabelValidation&, TEtiqueta& e) {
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
         e.validaIdiomaProduto = true;
         e.idIdioma = 9;
     },
     false,
     {{"Idioma não cadastrado para o produto selecionado!", 20}}},
    {"ProductionDateOnTheLastFutureDayPasses",
     [](LabelValidation&, TEtiqueta& e) {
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
         t.session->execute("UPDATE KOVRA_PCP.TABELA_PCP SET SITUACAO = 'Programada'");
         e.utilizaRendimento = true;
         e.origemProcessoLinha = "D";
     },
     false,
     {{"Ordem de Produção não Iniciada pelo Controle de Produção!", 25}}},
    {"AStatementErrorFailsTheLabel",
     [](LabelValidation& t, TEtiqueta& e) {
         t.session->execute("DROP TABLE KOVRA_MAT.PARAMETRO_MATERIAIS");
         e.validarDataValidade = true;
     },
     false,
     {{"Erro na validação da etiqueta: ", 12}}},
    {"GenericOrderClosedByAnOrdinaryLabelPasses",
     [](LabelValidation& t, TEtiqueta& e) {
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
         t.session->execute(
             "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_ITEM_TABELA_PCP, SEQUENCIAL_PRODUTO, PESO) "
             "VALUES (7001, 10, 20, 101, 105)");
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

TEST_F(LabelValidation, AGenericOrderItemIsClosedOnceItsBoxesPassThePlan)
{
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
    e.idRastreioOrigem = 41;
    e.pesoLiquido = 15;
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET UNIDADE_MEDIDA = 'CX' WHERE SEQUENCIAL_PRODUTO = 101");
    EXPECT_TRUE(valida(e));
    session->execute("UPDATE KOVRA_VEN.PRODUTO SET UNIDADE_MEDIDA = 'kg' WHERE SEQUENCIAL_PRODUTO = 101");
    EXPECT_FALSE(valida(e));
    ASSERT_EQ(msgs().size(), 1u);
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
