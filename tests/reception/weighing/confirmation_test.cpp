// The weighing confirmation through the real box reader and item writer: a plain product, a
// composite written all or none, a hook split into pieces, a staged transfer box written once, a
// returned box matched by its weight.
#include "reception/reading/reader_fixture.h"

#include "reception/detail/reader_wiring.h"
#include "reception/recording_labels.h"
#include "reception/weighing/reception_weighing.h"

#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using reception::ConfirmacaoPesagem;
using reception::PainelConfirmacao;
using reception::ResultadoPesagem;

// Replaces the hook writer so that a split can be tested without a hook table: each call is
// recorded with its weight and pieces, and the answer is a fixed id, 77, which the split test
// later looks for in ID_GANCHEIRA.
class FixedHooks : public reception::HookWriter {
public:
    double InsereGancheira(double, double peso, int pecas) override
    {
        chamadas.push_back({peso, pecas});
        return 77;
    }
    std::vector<std::pair<double, int>> chamadas;
};

class Confirmation : public ReaderFixture {
protected:
    // Order matters here. The material codes must be set before the stock rows are copied from
    // them, and the label and hook doubles must be in servicos before abreCom builds the item
    // writer and the box reader from it.
    void SetUp() override
    {
        ReaderFixture::SetUp();
        // Products in stock in the reception's warehouse, EANs of the company, a composite 1010
        // of 1001, 1002 and 1006 (50, 30, 20 %).
        exec("UPDATE KOVRA_VEN.PRODUTO_EAN SET CODIGO_EMPRESA = 1");
        // Gives each product a material code of its own: product 101 (code 1001) gets 4101, the
        // code the inactive-warehouse test switches off.
        exec("UPDATE KOVRA_VEN.PRODUTO SET CODIGO_MATERIAL = 4000 + SEQUENCIAL_PRODUTO");
        // Runs before product 110 is inserted, so the composite needs its own stock row further
        // down.
        exec("INSERT INTO KOVRA_MAT.ESTOQUE (ATIVO, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) "
             "SELECT 1, 10, CODIGO_MATERIAL FROM KOVRA_VEN.PRODUTO");
        exec(
            "INSERT INTO KOVRA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, TIPO_CLASSIFICACAO, "
            "MOVIMENTACAO_PRODUCAO, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) VALUES (110, '1010', 'KIT', 'CX', 'A', 20, 4110)");
        exec("INSERT INTO KOVRA_MAT.ESTOQUE (ATIVO, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL) VALUES (1, 10, 4110)");
        // The shares add up to 100, so a 100 kg weighing must give 50, 30 and 20 kg with nothing
        // left over.
        for (auto [codigo, pct] : {std::pair{"1001", 50}, {"1002", 30}, {"1006", 20}})
            exec(
                "INSERT INTO KOVRA_VEN.COMPOSICAO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PERCENTUAL_PESO) VALUES (110, :C, :P)",
                {{"C", std::string(codigo)}, {"P", pct}});
        labels = std::make_shared<RecordingLabels>(session);
        servicos.labels = labels;
        ganchos = std::make_shared<FixedHooks>();
        servicos.hooks = ganchos;
        contexto.parametrosVen = reception::SettingsRow({{"ID_LAYOUT_TESTEIRA_RECEPCAO", 1}});
        abreCom("C");
    }

    // Opens a reception of the given type and wires the chain anew: the confirmation hands a
    // barcode to the reader, the reader calls the writer, and the writer stores the item. Refusals
    // of the reader land in mostradas and messages of the writer in mensagensWriter, which the
    // assertions print when a weighing fails unexpectedly.
    void abreCom(const std::string& tipo, const std::string& sets = {})
    {
        abre(tipo, sets);
        writer = std::make_unique<reception::ItemWriter>(contexto, servicos);
        writer->mensagem = [this](const std::string& t, int) { mensagensWriter.push_back(t); };
        writer->tocaSomOk = [] {};
        // One slot, empty at first, goes both to the adapter around the write and to the one
        // around the read, so the two share the same current reading. Giving them separate slots
        // would break that link.
        atual = std::make_shared<std::optional<reception::LeituraPesagem>>();
        reception::ReaderHooks h;
        h.mostraRecusa = [this](const reception::Recusa& r) { mostradas.push_back(r); };
        h.DefineImpressaoEtiqueta = [](double) { return true; };
        reader = std::make_unique<reception::BoxReader>(
            contexto, servicos,
            reception::EscritorDaPesagem(
                [this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); }, atual),
            reception::ChecksDaRecepcao(contexto), h);
        reader->janela.idioma = "1";
        reader->janela.formaEntrada = 1;
        // The confirmation receives two ways out: the read path for weighed boxes and a direct
        // write. The staged-transfer test supplies only the write and the return test only the
        // read, which shows which case depends on which.
        confirmacao = std::make_unique<ConfirmacaoPesagem>(
            contexto, reception::LeitorDaPesagem(*reader, atual),
            [this](const reception::ItemRecepcao& i) { return writer->GravaItemRecepcao(i); });
    }

    // A panel with the least a weighing needs. Entry form 1 is the one stored as the letter B;
    // tests that need another form overwrite it.
    static PainelConfirmacao painel(const std::string& produto, double peso)
    {
        PainelConfirmacao p;
        p.produto = produto;
        p.peso = peso;
        p.formaEntrada = 1;
        return p;
    }

    // The items of reception 500 as product code and weight, ordered by item id, so comparisons
    // also check the order of writing. The weight is dereferenced without a test: a row with a
    // null PESO would be undefined behaviour here, not a failed comparison.
    std::vector<std::pair<std::string, double>> itens()
    {
        std::vector<std::pair<std::string, double>> r;
        for (const auto& row : connection
                                   ->execute("SELECT P.CODIGO_PRODUTO, I.PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO I, "
                                             "KOVRA_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO "
                                             "AND I.ID_RECEPCAO_PRODUTO = 500 ORDER BY I.ID_ITEM_RECEPCAO_PRODUTO")
                                   .rows)
            r.emplace_back(show(row[0]), *row[1].number());
        return r;
    }

    std::shared_ptr<RecordingLabels> labels; // the labels sent (after the commit)
    std::shared_ptr<FixedHooks> ganchos;
    std::unique_ptr<reception::ItemWriter> writer;
    std::shared_ptr<std::optional<reception::LeituraPesagem>> atual;
    std::unique_ptr<ConfirmacaoPesagem> confirmacao;
    std::vector<std::string> mensagensWriter;
    ui::ScopedScriptedDialogs dialogos;
};

// The barcode is checked by position: 8 characters of box number, 13 of EAN, 8 for the weight and
// 9 at the end, 38 together. For 20.65 kg the weight part begins with 0020650, the weight in grams
// padded to seven digits.
TEST_F(Confirmation, APlainProductIsOneBoxOfTheWholeWeightWithANewBoxNumber)
{
    const ResultadoPesagem r = confirmacao->ExecutaPesagemProduto(painel("1001", 20.65));
    ASSERT_TRUE(r.resultado) << r.mensagem << (mostradas.empty() ? "" : mostradas[0].texto);
    ASSERT_EQ(r.codigos.size(), 1u);
    EXPECT_EQ(r.codigos[0].size(), 38u);
    EXPECT_EQ(r.codigos[0].substr(8, 13), "7891000100101");
    EXPECT_EQ(r.codigos[0].substr(21, 8), "00206503");
    EXPECT_EQ(r.codigos[0].substr(29), "26121701A");
    EXPECT_EQ(itens(), (std::vector<std::pair<std::string, double>>{{"1001", 20.65}}));
    // The stored box number must be the first eight characters of the barcode, or the label on the
    // box could not be matched to its row.
    EXPECT_EQ(show(scalar("SELECT NUMERO_CAIXA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO")), r.codigos[0].substr(0, 8));
    EXPECT_EQ(show(scalar("SELECT FORMA_ENTRADA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO")), "B");
    EXPECT_EQ(labels->pedidos.size(), 1u);
    EXPECT_TRUE(r.zeraPeso);
    EXPECT_TRUE(r.ativaPesagem);
    EXPECT_TRUE(r.desarma);
    // A successful weighing must close its own transaction, since the session is used again for
    // the next one.
    EXPECT_FALSE(session->inTransaction());
}

// Each component becomes a box of its own with a label of its own, and keeps the composite in
// SEQUENCIAL_PRODUTO_ORIGEM. That column is what still ties the three rows to product 110.
TEST_F(Confirmation, ACompositeGivesOneBoxPerComponentWithItsShare)
{
    const ResultadoPesagem r = confirmacao->ExecutaPesagemProduto(painel("1010", 100));
    ASSERT_TRUE(r.resultado) << r.mensagem << (mostradas.empty() ? "" : mostradas[0].texto);
    EXPECT_EQ(r.codigos.size(), 3u);
    EXPECT_EQ(itens(), (std::vector<std::pair<std::string, double>>{{"1001", 50}, {"1002", 30}, {"1006", 20}}));
    EXPECT_EQ(
        show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE SEQUENCIAL_PRODUTO_ORIGEM = 110")),
        "3");
    EXPECT_EQ(labels->pedidos.size(), 3u);
}

// The missing EAN is found while the barcodes are put together, before the first component is
// read. That is why codigos is empty here, whereas a refusal during the reads leaves it filled.
TEST_F(Confirmation, ACompositeWhoseSecondComponentHasNoEanWritesNothing)
{
    exec("DELETE FROM KOVRA_VEN.PRODUTO_EAN WHERE CODIGO_PRODUTO = '1002'");
    const ResultadoPesagem r = confirmacao->ExecutaPesagemProduto(painel("1010", 100));
    EXPECT_FALSE(r.resultado);
    EXPECT_EQ(r.mensagem, "Código EAN do produto 1002 não cadastrado para a empresa 1!\rAcesse o cadastro de Produtos "
                          "e cadastre para continuar!");
    EXPECT_EQ(r.fonte, 19);
    EXPECT_TRUE(r.codigos.empty());
    EXPECT_TRUE(itens().empty());
    EXPECT_EQ(labels->pedidos.size(), 0u);
}

// The components share one transaction: the refusal of the third takes back the items and the lot
// entries of the first two, and no label goes out because labels wait for the commit.
TEST_F(Confirmation, ACompositeRefusedByTheReadOfItsThirdComponentLeavesNoneOfIt)
{
    // The third component is moved by hand: the read refuses it after the first two were written.
    exec("UPDATE KOVRA_VEN.PRODUTO SET MOVIMENTACAO_PRODUCAO = 'M' WHERE CODIGO_PRODUTO = '1006'");
    const ResultadoPesagem r = confirmacao->ExecutaPesagemProduto(painel("1010", 100));
    EXPECT_FALSE(r.resultado);
    // All three barcodes were already built when the read refused, so a filled codigos proves
    // nothing. Callers have to go by resultado.
    EXPECT_EQ(r.codigos.size(), 3u);
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].id, "R8");
    EXPECT_TRUE(itens().empty());
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_RECEPCAO_PRODUTO = 500")), "0");
    EXPECT_EQ(labels->pedidos.size(), 0u);
    EXPECT_FALSE(session->inTransaction());
}

// Two checks that come before any barcode is read. The stock row is found through the product's
// material, 4000 + 101 = 4101 for product 1001, and the message names warehouse 10.
TEST_F(Confirmation, AnInactiveWarehouseOrAWeightOfZeroStopsBeforeAnything)
{
    auto r = confirmacao->ExecutaPesagemProduto(painel("1001", 0));
    EXPECT_FALSE(r.resultado);
    EXPECT_TRUE(r.codigos.empty());
    exec("UPDATE KOVRA_MAT.ESTOQUE SET ATIVO = 0 WHERE CODIGO_MATERIAL = 4101");
    r = confirmacao->ExecutaPesagemProduto(painel("1001", 12));
    EXPECT_EQ(r.mensagem,
              "O almoxarifado 10 não está ativo para o Produto 1001! Verifique os dados no cadastro de Produto !");
    EXPECT_TRUE(itens().empty());
}

// The box number has eight places in the barcode. Nine digits are refused instead of being cut,
// and a shorter number is filled with zeros on the left, so 123 becomes 00000123. The refusal
// leaves the confirmation usable for the next try.
TEST_F(Confirmation, ATypedBoxNumberTooLongForItsFieldIsRefusedAndNothingWritten)
{
    auto p = painel("1001", 12);
    p.numeroCaixa = "123456789";
    const auto r = confirmacao->ExecutaPesagemProduto(p);
    EXPECT_FALSE(r.resultado);
    EXPECT_EQ(r.mensagem, "Número da caixa (123456789) inválido!");
    EXPECT_TRUE(itens().empty());

    p.numeroCaixa = "123";
    const auto aceito = confirmacao->ExecutaPesagemProduto(p);
    ASSERT_TRUE(aceito.resultado) << (mostradas.empty() ? "" : mostradas[0].texto);
    EXPECT_EQ(aceito.codigos[0].substr(0, 8), "00000123");
}

// One rounding case: the value of ARREDONDA_PESO_GANCHEIRA and the weights expected in the order
// of writing. The name becomes part of the test name, so it may hold only letters, digits and
// underscores.
struct CasoGancheira {
    const char* nome;
    int arredonda;
    std::vector<double> pesos;
};
// Lets the test library print a case by its name instead of its raw bytes. It is found through the
// argument's type, so it must stay in the same namespace as CasoGancheira.
void PrintTo(const CasoGancheira& c, std::ostream* os) { *os << c.nome; }

class HookSplit : public Confirmation, public ::testing::WithParamInterface<CasoGancheira> {};

TEST_P(HookSplit, AHundredKilosOnThreePieces)
{
    // Replaces the whole settings row, so the label layout has to be given again. The writer and
    // the confirmation already exist at this point, so the test also expects them to look the
    // settings up at the weighing.
    contexto.parametrosVen = reception::SettingsRow(
        {{"ID_LAYOUT_TESTEIRA_RECEPCAO", 1}, {"ARREDONDA_PESO_GANCHEIRA", GetParam().arredonda}});
    auto p = painel("1001", 100);
    p.gancheira = true;
    p.pecasGancheira = 3;
    p.utilizaGancheiraRecepcao = true;
    const auto r = confirmacao->ExecutaPesagemProduto(p);
    ASSERT_TRUE(r.resultado) << r.mensagem << (mostradas.empty() ? "" : mostradas[0].texto)
                             << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
    // With setting 0 the first two pieces take 33.333 and the last takes 100 - 66.666 = 33.334, so
    // the sum stays 100. With setting 1 each piece takes 33.3, and the sum of 99.9 leaves 0.1 kg
    // unassigned.
    std::vector<double> pesos;
    for (const auto& [codigo, peso] : itens())
        pesos.push_back(peso);
    ASSERT_EQ(pesos.size(), GetParam().pesos.size());
    for (std::size_t i = 0; i < pesos.size(); ++i)
        EXPECT_NEAR(pesos[i], GetParam().pesos[i], 1e-9) << i;
    // One hook is created for the whole weight and all pieces, not one for each piece, and its id
    // is then stored on the three items.
    ASSERT_EQ(ganchos->chamadas.size(), 1u);
    EXPECT_DOUBLE_EQ(ganchos->chamadas[0].first, 100);
    EXPECT_EQ(ganchos->chamadas[0].second, 3);
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_GANCHEIRA = 77")), "3");
}

INSTANTIATE_TEST_SUITE_P(
    Rounding, HookSplit,
    ::testing::Values(CasoGancheira{"ToTheGramTheLastPieceTakesTheRest", 0, {33.333, 33.333, 33.334}},
                      CasoGancheira{"ToOneDecimal", 1, {33.3, 33.3, 33.3}}),
    [](const ::testing::TestParamInfo<CasoGancheira>& c) { return std::string(c.param.nome); });

// A staged box skips the barcode read, so the confirmation gets no read function. The box stays
// staged until a write succeeds, and after that a further call must not write it again.
TEST_F(Confirmation, AStagedTransferBoxIsWrittenOnceWithAWeightAboveZero)
{
    contexto.parametrosVen = reception::SettingsRow({{"CONFIRMAR_PESO_TRANSFERENCIA", 1}});
    int escritas = 0;
    bool grava = false;
    // The write is played by a lambda whose success is switched by grava. It also checks that the
    // weight written is the 19.8 of the panel and not the 21 the box was staged with.
    ConfirmacaoPesagem c(contexto, {}, [&](const reception::ItemRecepcao& item) {
        ++escritas;
        EXPECT_DOUBLE_EQ(item.peso, 19.8);
        reception::ItemWriteOutcome o;
        o.gravou = grava;
        if (grava)
            o.idsItens = {9};
        return o;
    });
    abre("E");
    reception::ItemRecepcao staged;
    staged.numeroCaixa = "00007000";
    staged.peso = 21;
    c.estagiaTransferencia(staged);
    auto p = painel("1002", 0);
    p.formaEntrada = 0;

    auto r = c.ExecutaPesagemProduto(p);
    EXPECT_EQ(r.mensagem, "Peso do produto deve ser maior que zero!");
    EXPECT_EQ(escritas, 0);
    EXPECT_FALSE(c.vconfirmou_peso_transferencia());

    p.peso = 19.8;
    r = c.ExecutaPesagemProduto(p); // the write fails: the box keeps waiting
    EXPECT_EQ(escritas, 1);
    EXPECT_FALSE(r.transferenciaGravada);
    EXPECT_FALSE(c.vconfirmou_peso_transferencia());

    grava = true;
    // On success resultado is still false, because no ordinary weighing took place. The caller
    // learns of the written transfer from transferenciaGravada alone, and then clears the fields
    // and moves the focus to the barcode.
    r = c.ExecutaPesagemProduto(p);
    EXPECT_TRUE(r.transferenciaGravada);
    EXPECT_FALSE(r.resultado);
    EXPECT_TRUE(r.limpaCampos);
    EXPECT_EQ(r.foco, "edtCodBar");
    EXPECT_TRUE(c.vconfirmou_peso_transferencia());

    r = c.ExecutaPesagemProduto(p); // confirmed already: nothing
    // The two writes are the failed one and the successful one; the call after confirmation added
    // none.
    EXPECT_EQ(escritas, 2);
    EXPECT_FALSE(r.transferenciaGravada);
}

// A return looks for a shipped box of the same product and weight and reuses its number; if none
// qualifies it takes a new number, except for an outsourced product, which is refused.
TEST_F(Confirmation, AReturnTakesTheShippedBoxOfThatWeightElseANewNumber)
{
    exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
         "CODIGO_EMPRESA, EXPEDIDO, CANCELADO) VALUES (9001, '00004444', 101, 20, 1, 1, 1, 0)");
    // The same number back in stock is no candidate.
    exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
         "CODIGO_EMPRESA, EXPEDIDO, CANCELADO) VALUES (9002, '00005555', 101, 18, 1, 1, 1, 0)");
    exec("INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE, "
         "CODIGO_EMPRESA, EXPEDIDO, CANCELADO) VALUES (9003, '00005555', 101, 18, 1, 1, 0, 0)");
    abre("D");
    std::vector<std::string> lidos;
    // The read is played by a lambda that accepts every barcode and keeps it, so the chosen box
    // number can be taken from its first eight characters.
    ConfirmacaoPesagem c(contexto,
                         [&](const std::string& codigo, const reception::LeituraPesagem&) {
                             lidos.push_back(codigo);
                             reception::LeituraCaixa l;
                             l.recebido = true;
                             return l;
                         },
                         {});
    auto p = painel("1001", 20);
    p.formaEntrada = 0;
    ASSERT_TRUE(c.ExecutaPesagemProduto(p).resultado);
    p.peso = 18;
    ASSERT_TRUE(c.ExecutaPesagemProduto(p).resultado);
    ASSERT_EQ(lidos.size(), 2u);
    EXPECT_EQ(lidos[0].substr(0, 8), "00004444");
    // The 18 kg box 00005555 matches by weight, but a second row with EXPEDIDO 0 shows that number
    // in stock again. Reusing it would put two boxes with one number there.
    EXPECT_NE(lidos[1].substr(0, 8), "00005555");

    // An outsourced line needs the shipped box.
    exec("INSERT INTO KOVRA_VEN.LINHA (SEQUENCIAL_LINHA, PRODUTO_TERCEIRO) VALUES (9, 1)");
    exec("UPDATE KOVRA_VEN.PRODUTO SET SEQUENCIAL_LINHA = 9 WHERE CODIGO_PRODUTO = '1001'");
    // No shipped box weighs 17 kg. An ordinary product would get a new number, as at 18 kg, but
    // the line's PRODUTO_TERCEIRO turns the same miss into a refusal, and the read is not called a
    // third time.
    p.peso = 17;
    const auto r = c.ExecutaPesagemProduto(p);
    EXPECT_FALSE(r.resultado);
    EXPECT_EQ(r.mensagem, "Não foram encontradas etiquetas expedidas do produto 1001. \nVerifique o peso ou use o tipo "
                          "de recepção \"Entrada\".");
    EXPECT_EQ(lidos.size(), 2u);
}

// Validity on 9 December against slaughter on 10 December is refused before any item is written.
// The message allows equal dates, so only an earlier one is wrong, and foco names the field to
// correct.
TEST_F(Confirmation, AValidityDateBeforeTheSlaughterIsRefused)
{
    auto p = painel("1001", 12);
    p.dataValidadeVisivel = true;
    p.dataAbate = db::encodeDate(2026, 12, 10);
    p.dataValidade = db::encodeDate(2026, 12, 9);
    const auto r = confirmacao->ExecutaPesagemProduto(p);
    EXPECT_EQ(r.mensagem, "Operação Não Permitida! A Data Validade deve ser maior ou igual a Data Abate.");
    EXPECT_EQ(r.foco, "cxDataValidade");
    EXPECT_TRUE(itens().empty());
}

} // namespace
} // namespace kovra::test
