// Label and pallet decisions for a received box: layout choice, automatic palletizing, the label
// request of a box or hook, and the reception pallet's refusals.
#include "writer_fixture.h"

#include "reception/writing/U_Recepcao_Produto_Rotinas.h"

#include <gtest/gtest.h>

namespace kovra::reception::test {
namespace {

using kovra::test::show;

// Label choice and pallet placement are checked here by their outcome and by the message the
// operator would see. The layout table works on hand-built lines and settings with no database,
// while the other tests use the fixture's session. There a box is received through the item
// writer, and its item id is then passed to the label or pallet routine. A refusal comes back as
// false or an empty optional, with its text going to the sink, so the tests check both. Pallet
// tests also read the box's stock row to see whether the pallet was written.
struct CasoLayout {
    const char* nome;
    const char* origem;
    const char* movimentacao;
    const char* tendal; // ID_LAYOUT_TENDAL_RECEPCAO ("" null)
    bool marcado;
    const char* porta;
    const char* digitado;
    bool rfid; // station and product both
    bool imprime;
    const char* layoutTexto;
    bool painel;
};

class LabelLayouts : public ::testing::TestWithParam<CasoLayout> {};

TEST_P(LabelLayouts, ChooseTheLayoutAndWhetherToPrint)
{
    const auto& c = GetParam();
    ReceptionContext ctx;
    // The reception layout is 1 in every row, so an expected "1" comes from this setting, "7" from
    // the hanging layout and "4" from the typed text.
    std::map<std::string, db::Value> ven{{"ID_LAYOUT_TESTEIRA_RECEPCAO", db::Value(1)}};
    // An empty string leaves the key out of the settings row altogether instead of storing an
    // empty value.
    if (*c.tendal)
        ven["ID_LAYOUT_TENDAL_RECEPCAO"] = db::Value(std::string(c.tendal));
    ctx.parametrosVen = SettingsRow(ven);
    LinhaProduto linha;
    linha.encontrada = true;
    linha.origem = c.origem;
    linha.formaMovimentacao = c.movimentacao;
    EstadoEtiqueta e{c.marcado, c.porta, c.digitado, c.rfid, c.rfid};
    auto d = DefineImpressaoEtiqueta(ctx, linha, e);
    EXPECT_EQ(d.imprime, c.imprime);
    // The layout text is checked even when nothing prints: the NotTicked row still expects "1".
    EXPECT_EQ(d.layoutTexto, c.layoutTexto);
    EXPECT_EQ(d.painelIndustrializadoVisivel, c.painel);
}

// The first four rows keep one line and turn off a single condition at a time; a port of two
// blanks counts as no port. For industrialized lines an empty edit is filled with "1" but that
// call does not print, whereas a typed "4" prints with layout 4.
INSTANTIATE_TEST_SUITE_P(
    Lines, LabelLayouts,
    ::testing::Values(
        CasoLayout{"ReceptionLayout", "B", "P", "", true, "LPT1", "", false, true, "1", false},
        CasoLayout{"NotTicked", "B", "P", "", false, "LPT1", "", false, false, "1", false},
        CasoLayout{"NoPrinterPort", "B", "P", "", true, "  ", "", false, false, "1", false},
        CasoLayout{"StationAndProductUseRfid", "B", "P", "", true, "LPT1", "", true, false, "1", false},
        CasoLayout{"HangingLineTakesTheHangingLayout", "T", "P", "7", true, "LPT1", "", false, true, "7", false},
        CasoLayout{"HangingLineWithoutLayoutPrintsNothing", "T", "P", "", true, "LPT1", "", false, false, "", false},
        CasoLayout{"IndustrializedEmptyEditGetsTheReceptionLayout", "E", "L", "", true, "LPT1", "", false, false, "1",
                   true},
        CasoLayout{"IndustrializedTypedLayout", "I", "L", "", true, "LPT1", "4", false, true, "4", true}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST_F(WriterTest, AutomaticPalletizingNeedsTheSettingThePalletAndTheLine)
{
    LinhaProduto linha = CarregaLinhaProduto(*session, 101);
    ASSERT_TRUE(linha.encontrada);
    EXPECT_EQ(linha.origem, "B");
    EXPECT_FALSE(VerificaPaletizacaoAutomatica(contexto, linha)); // line 1 does not palletize
    // Changed only on the loaded struct, so the next result depends on this flag alone.
    linha.validaPalletizacaoExpedicao = 1;
    EXPECT_TRUE(VerificaPaletizacaoAutomatica(contexto, linha));
    // This replaces the whole settings row: automatic palletizing stays at 1 and the pallet entry
    // disappears, which alone turns the answer back to false.
    contexto.parametrosVen = SettingsRow({{"PALLETIZA_AUTOMATICO_RECEPCAO", db::Value(1)}});
    EXPECT_FALSE(VerificaPaletizacaoAutomatica(contexto, linha)); // no reception pallet
}

TEST_F(WriterTest, AHookLabelWithoutHookLayoutIsNotRequested)
{
    contexto.parametrosPcp = SettingsRow({{"LAYOUT_GANCHEIRA", db::Value(0)}});
    std::vector<std::string> vistas;
    // Layout 1 is passed in and still refused: with a hook given, the layout is taken from
    // LAYOUT_GANCHEIRA, where 0 counts as not configured.
    auto etq = ImprimeEtiquetaRecepcao(contexto, {1, 9, 1, true, "LPT1"},
                                       [&](const std::string& t, int) { vistas.push_back(t); });
    EXPECT_FALSE(etq.has_value());
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0], "É necessário configurar o Layout de Gancheira no Cadastro de \"Parâmetros da Produção\"!");
}

TEST_F(WriterTest, ABoxLabelNeedsTheStockBoxAndALayout)
{
    std::vector<std::pair<std::string, int>> vistas;
    auto sink = [&](const std::string& t, int f) { vistas.emplace_back(t, f); };
    EXPECT_FALSE(ImprimeEtiquetaRecepcao(contexto, {12345, 0, 1, true, "LPT1"}, sink).has_value());
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0].second, 23);

    // Must come before writer() hands the services over, so the box is received with no label
    // requester and the calls below are the only label requests.
    servicos.labels.reset();
    auto w = writer();
    auto r = w.GravaItemRecepcao(caixa("00000201001"));
    ASSERT_TRUE(r.gravou);
    // The box now exists, so layout 0 is what gets refused. The sink still holds the earlier
    // message, hence back() below.
    EXPECT_FALSE(ImprimeEtiquetaRecepcao(contexto, {r.idsItens[0], 0, 0, true, "LPT1"}, sink).has_value());
    EXPECT_EQ(vistas.back().first,
              "É necessário configurar o Layout de Etiqueta no Cadastro de \"Parâmetros de Vendas\"!!!");
    // Layout 2 is passed through unchanged, and the blanks around the port are trimmed.
    auto etq = ImprimeEtiquetaRecepcao(contexto, {r.idsItens[0], 0, 2, true, " LPT1 "}, sink);
    ASSERT_TRUE(etq.has_value());
    EXPECT_EQ(etq->idLayoutImpressao, 2);
    EXPECT_EQ(etq->portaImpressora, "LPT1");
    EXPECT_EQ(show(etq->codigoEmpresa), "1");
    EXPECT_EQ(show(etq->idIdioma), "1");
}

// Pallet 1 starts each test bound to product 101. Tests receive a box first, then palletize it by
// item id, and may alter the pallet or the box in between.
class PalletRules : public WriterTest {
public:
    // A received box of product 102 (item id returned) and the reception pallet as product 101's.
    double recebe(const std::string& numero, double produto = 102)
    {
        auto w = writer();
        auto r = w.GravaItemRecepcao(caixa(numero, produto));
        // A fatal assertion cannot be used in a function that returns a value, so a failed receipt
        // carries on and the next line returns 0 instead of indexing an empty list.
        EXPECT_TRUE(r.gravou) << r.mensagem;
        return r.idsItens.empty() ? 0 : r.idsItens[0];
    }
    void SetUp() override
    {
        // The base must run first, because it creates the requester and the session changed below.
        WriterTest::SetUp();
        requester->encaminha = false;
        session->execute("UPDATE KOVRA_PCP.PALLET SET TIPO = 'N', SEQUENCIAL_PRODUTO = 101 WHERE ID_PALLET = 1");
    }
    std::vector<std::string> vistas;
    MensagemFn sink = [this](const std::string& t, int) { vistas.push_back(t); };
};

TEST_F(PalletRules, EverySimilarPalletParentCounts)
{
    // Product 102 gets parents 103 and 101, and only 101 matches the pallet. A lookup that stopped
    // at the parent inserted first would refuse the box.
    session->execute(
        "INSERT INTO KOVRA_VEN.PRODUTO_SIMILAR_PALLET (SEQUENCIAL_PRODUTO_FILHO, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO) VALUES (102, 103, '1003')");
    session->execute(
        "INSERT INTO KOVRA_VEN.PRODUTO_SIMILAR_PALLET (SEQUENCIAL_PRODUTO_FILHO, SEQUENCIAL_PRODUTO, CODIGO_PRODUTO) VALUES (102, 101, '1001')");
    const double id = recebe("00000201003");
    EXPECT_TRUE(PaletizaCaixaRecepcionada(contexto, id, sink));
    EXPECT_TRUE(vistas.empty());
    EXPECT_EQ(conta("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID", {{"ID", id}}),
              1);
}

TEST_F(PalletRules, AnotherProductWithoutParentIsRefused)
{
    const double id = recebe("00000201003");
    EXPECT_FALSE(PaletizaCaixaRecepcionada(contexto, id, sink));
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0], "Não é possível inserir este produto no pallet 1!\rPallet permite somente o Produto 1001!\r"
                         "Palletização não efetuada !");
    // Read through show() because conta() would turn the null into -1; the refusal must leave the
    // pallet column null.
    EXPECT_EQ(
        show(scalar("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID", {{"ID", id}})),
        "<null>");
}

TEST_F(PalletRules, APalletOfAnOrderRefusesBoxesOfNoOrder)
{
    // Clearing the product keeps the product rule from refusing first, so the order number
    // decides.
    session->execute("UPDATE KOVRA_PCP.PALLET SET SEQUENCIAL_PRODUTO = NULL, ID_ORDEM_VENDA = 77 WHERE ID_PALLET = 1");
    const double id = recebe("00000201003");
    EXPECT_FALSE(PaletizaCaixaRecepcionada(contexto, id, sink));
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0],
              "A etiqueta recepcionada 00000201003 não pertence ao contrato (Ordem Venda) nº 77 do Pallet 1!\r"
              "Palletização não efetuada !");
}

TEST_F(PalletRules, AMissingStockBoxNamesTheItem)
{
    // Nothing was received under 4242, so there is no box number to quote and the message falls
    // back on the item id.
    EXPECT_FALSE(PaletizaCaixaRecepcionada(contexto, 4242, sink));
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(vistas[0], "Etiqueta recepcionada (item 4242) não localizada!\rPalletização não efetuada !");
}

TEST_F(PalletRules, ACancelledBoxIsRefused)
{
    // Product 101 suits the pallet, which leaves the cancelled flag as the only ground for
    // refusal.
    const double id = recebe("00000201001", 101);
    session->execute("UPDATE KOVRA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
                     {{"ID", id}});
    EXPECT_FALSE(PaletizaCaixaRecepcionada(contexto, id, sink));
    EXPECT_EQ(vistas.at(0),
              "A etiqueta recepcionada (00000201001) está cancelada no sistema!\rPalletização não efetuada !");
}

TEST_F(PalletRules, TheWriterPutsTheBoxOnTheReceptionPalletWhenAsked)
{
    auto w = writer();
    auto item = caixa("00000201001", 101);
    // With this flag the writer does the palletizing itself; the test makes no separate call for
    // it.
    item.paletizaAutomatico = true;
    auto r = w.GravaItemRecepcao(item);
    ASSERT_TRUE(r.gravou) << r.mensagem;
    EXPECT_EQ(conta("SELECT ID_PALLET FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
                    {{"ID", r.idsItens[0]}}),
              1);
}

TEST_F(PalletRules, ARefusedPalletizingIsShownAfterTheCommitAndTheBoxStaysReceived)
{
    auto w = writer();
    std::vector<bool> emTransacao;
    // Replaces the fixture's handler, still filling its list, and notes whether a transaction is
    // open at the moment each message is shown.
    w.mensagem = [&](const std::string& t, int fonte) {
        grandes.push_back({t, fonte});
        emTransacao.push_back(session->inTransaction());
    };
    auto item = caixa("00000201003", 102);
    item.paletizaAutomatico = true;
    auto r = w.GravaItemRecepcao(item);
    // A refused pallet does not undo the receipt: gravou stays true and the refusal travels in
    // avisos.
    ASSERT_TRUE(r.gravou) << r.mensagem;
    ASSERT_EQ(r.avisos.size(), 1u);
    EXPECT_EQ(r.avisos[0], "Não é possível inserir este produto no pallet 1!\rPallet permite somente o Produto 1001!\r"
                           "Palletização não efetuada !");
    ASSERT_EQ(grandes.size(), 1u);
    EXPECT_EQ(grandes[0].fonte, 22);
    EXPECT_EQ(emTransacao, std::vector<bool>{false});
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE NUMERO_CAIXA = '00000201003'"), 1);
}

} // namespace
} // namespace kovra::reception::test
