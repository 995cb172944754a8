// A box not in the plant takes its product from the code's EAN; and the reader's mended faults:
// checks of reader packets and the manual box, the document check run once, empty reads not
// counted, the header saved only when changed. Also the staged transfer box, pallet reads and tares.
#include "reader_fixture.h"

#include "platform/db/format.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

// These reads use box numbers that no table holds, so the code's EAN is the only source for the
// product. The result is seen in the item handed to the recording writer, and a refusal is seen by
// its id.
class EanFallback : public ReaderFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because exec needs the connection it opens. The fields must
        // fill the key length exactly: 8 + 12 + 7 = 27, so the EAN starts at 9 and the weight at
        // 21.
        ReaderFixture::SetUp();
        // A 27-character layout with a 12-digit EAN field: box 8, EAN 12, weight 7.
        exec("INSERT INTO KOVRA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE) VALUES (9, 27)");
        exec("INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (91, 'NUMERO_CAIXA', 1, 8, 9)");
        exec("INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (92, 'EAN13', 9, 12, 9)");
        exec("INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (93, 'PESO_LIQUIDO', 21, 7, 9)");
    }
    // The product read from a code, or the refusal id.
    std::string produto(const std::string& codigo)
    {
        // Earlier reads of the same test leave their items here; without the clear, gravados[0]
        // would be the first box of the test instead of this one.
        gravados.clear();
        const auto o = reader->AdicionaItemCodigoBarras(codigo);
        if (o.recusa)
            return o.recusa->id;
        // A question mark means the read was neither refused nor written, so it can match neither
        // a product nor a refusal id in the tests.
        return gravados.empty() ? "?" : db::formatFloat(gravados[0].sequencialProduto);
    }
};

// Three ways to match a field that is not a stored 13-digit EAN as it stands.
TEST_F(EanFallback, TheEanEndsOrElseStartsTheProductsPaddedEan)
{
    abre("E");
    // Product 101 is stored as 7891000100101; without its leading 7 that is 891000100101, so the
    // field ends the stored EAN.
    EXPECT_EQ(produto("00000001"
                      "891000100101"
                      "0012345"),
              "101"); // the last 12 digits
    // Product 102 is stored as 7891000100202; without its last digit that is 789100010020, so the
    // field starts the stored EAN.
    EXPECT_EQ(produto("00000002"
                      "789100010020"
                      "0012345"),
              "102");                                                 // the first 12 digits
    // Product 101 has a second EAN stored as 12345. Padded to 13 digits it becomes 0000000012345,
    // which is what the label carries.
    EXPECT_EQ(produto(codigo37("00000003", "0000000012345")), "101"); // a short EAN padded with zeros
}

TEST_F(EanFallback, AnEmptyOrAmbiguousEanNamesNoProduct)
{
    abre("E");
    // Thirteen blanks keep the code at 37 characters, so the layout still applies and only the EAN
    // is empty.
    EXPECT_EQ(produto(codigo37("00000001", std::string(13, ' '))), "R7");
    EXPECT_EQ(produto(codigo37("00000002", "7891000100909")), "R7"); // two products share it
    EXPECT_EQ(produto("00000003"
                      "789100010090"
                      "0012345"),
              "R7");                                                 // starts two products' EAN
    // Taken as an SQL wildcard, the percent sign would stand for one 0 and match 7891000100101,
    // product 101. The refusal shows that it is compared as plain text.
    EXPECT_EQ(produto(codigo37("00000004", "78910001%0101")), "R7"); // no pattern from the code
    // Eight characters select the layout that holds a box number alone, and this number is not
    // announced, so nothing names a product.
    EXPECT_EQ(produto("99999999"), "R7");                            // a layout without EAN
}

TEST_F(EanFallback, TheCompositionQueryRestrictsOnlyWhenOpen)
{
    abre("E");
    // With C the product comes from the window: produto is 1005, which settles the EAN shared by
    // 1004 and 1005 in favour of sequence 105. Below, V carries its own product code, 1004, and
    // the same EAN gives 104.
    reader->janela.composicao = reception::Composicao{"C", 0};
    reader->janela.produtoFocavel = true;
    reader->janela.produto = 1005;
    EXPECT_EQ(produto(codigo37("00000001", "7891000100909")), "105");
    reader->janela.composicao = reception::Composicao{"V", 1004};
    EXPECT_EQ(produto(codigo37("00000002", "7891000100909")), "104");
    reader->janela.composicao = reception::Composicao{"V", 1004};
    // This EAN belongs to product 1001 alone and would be found without the composition; it is
    // refused because the open composition asks for 1004.
    EXPECT_EQ(produto(codigo37("00000003", "7891000100101")), "R7"); // another product than the composition's
    reader->janela.composicao.reset();                               // closed: no restriction
    EXPECT_EQ(produto(codigo37("00000004", "7891000100101")), "101");
}

class Mends : public ReaderFixture {};

TEST_F(Mends, ACheckThatShowedItsOwnMessageIsNotShownTwice)
{
    abre("E");
    reception::BoxChecks checks;
    // The exception stands for a check that has already told the user. The reader must turn it
    // into a refusal that stops the read but has form Nenhuma, and must not call the show hook.
    checks.ValidaNumeroNotaTransferencia = []() -> std::optional<reception::Recusa> { throw SilentAbort(); };
    reception::ReaderHooks hooks;
    hooks.mostraRecusa = [this](const reception::Recusa& r) { mostradas.push_back(r); };
    // Built by hand instead of through abre, since the check has to throw. The other checks and
    // hooks stay unset, and the read must get as far as the document number check without them.
    reader = std::make_unique<reception::BoxReader>(
        contexto, servicos, [](const reception::ItemRecepcao&) { return reception::ItemWriteOutcome{}; }, checks,
        hooks);
    const auto o = reader->CodigoManual(codigo37("00001234"));
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "NOTA");
    EXPECT_EQ(o.recusa->forma, reception::Recusa::Forma::Nenhuma);
    EXPECT_TRUE(mostradas.empty());
}

// The same label goes in by port packet, manual box and typed code. The stub counts each call, so
// three checks and three shown messages mean that none of the ways in skips the check or repeats
// its message.
TEST_F(Mends, ReaderPacketsAndTheManualBoxPassTheDocumentNumberCheck)
{
    abre("E");
    notaAceita = false;
    const auto pacote = reader->LeituraPorta(codigo37("00001234") + "\r\n");
    const auto manual = reader->CodigoManual(codigo37("00001234"));
    const auto digitado = reader->CodigoDigitado(codigo37("00001234"));
    for (const auto* o : {&pacote, &manual, &digitado}) {
        ASSERT_TRUE(o->recusa);
        EXPECT_EQ(o->recusa->id, "NOTA");
        EXPECT_EQ(o->recusa->forma, reception::Recusa::Forma::Erro);
        EXPECT_EQ(o->recusa->foco, "edtCodBar");
    }
    EXPECT_EQ(notasConferidas, 3);
    EXPECT_TRUE(gravados.empty());
    EXPECT_EQ(mostradas.size(), 3u);
    // The stub reads this flag when it is called, so the same reader accepts the next box without
    // another abre.
    notaAceita = true;
    EXPECT_TRUE(reader->CodigoManual(codigo37("00001234")).recebido);
}

TEST_F(Mends, ReaderPacketsAndTheManualBoxPassTheTracedBoxCheck)
{
    // Unlike the rows made by anunciada, this one fills the slaughter and piece columns (sequence,
    // date, species, sex, age, side), and the reader takes the box as traced.
    exec(
        "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
        "PESO, CODIGO_EMPRESA_DESTINO, SEQUENCIA_ABATE, DATA_ABATE, ID_ESPECIE, SEXO, ID_IDADE, DIA, BANDA) "
        "VALUES (1, '00007777', 101, 20, 1, 12, DATE '2026-12-10', 1, 'M', 2, 1, 1)");
    abre("E");
    const std::string texto = "Operação não permitida! Para realizar a recepção de produtos rastreados é necessário "
                              "selecionar o parâmetro comercial \"Utiliza Transferência de Produtos Rastreados\"";
    // The braces run all three reads before the first pass of the loop, so the checks below look
    // at finished outcomes.
    for (const auto& o :
         {reader->LeituraPorta("00007777\r\n"), reader->CodigoManual("00007777"), reader->CodigoDigitado("00007777")}) {
        ASSERT_TRUE(o.recusa);
        EXPECT_EQ(o.recusa->id, "RASTREADA");
        EXPECT_EQ(o.recusa->texto, texto);
        EXPECT_EQ(o.recusa->forma, reception::Recusa::Forma::Informacao);
        EXPECT_EQ(o.recusa->foco, "edtCodBar");
    }
    EXPECT_TRUE(gravados.empty());

    // A company that receives traced pieces needs the header's provenance.
    contexto.parametrosVen = reception::SettingsRow({{"UTILIZA_TRANSF_PROD_RASTREADO", 1}});
    // With the company setting on, the refusal moves on to the next missing thing: the provenance
    // is visible in the window but not filled in, so the text and the focus differ from those
    // above.
    reader->janela.procedenciaVisivel = true;
    const auto semHabilitacao = reader->CodigoManual("00007777");
    ASSERT_TRUE(semHabilitacao.recusa);
    EXPECT_EQ(
        semHabilitacao.recusa->texto,
        "Operação não permitida! Para realizar Recepção de Produtos Rastreados é necessário informar a Habilitação.");
    EXPECT_EQ(semHabilitacao.recusa->foco, "dbProcedencia");

    // Once received it is no longer in the way.
    exec("UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_ITEM_RECEPCAO_PRODUTO = 99");
    // The box check looks only for announced rows without a received item; once the id is filled,
    // the call returns no refusal.
    EXPECT_FALSE(reader->ValidaCaixaRastreada("00007777"));
}

TEST_F(Mends, TheDocumentCheckRunsOnceForAFoundBox)
{
    anunciada(1, "00007000", 101);
    abre("E");
    ASSERT_TRUE(reader->AdicionaItemCodigoBarras(codigo37("00007000")).recebido);
    // Comparing the whole list catches a second call too: a repeated check would add 00007000
    // again.
    EXPECT_EQ(consistencias, std::vector<std::string>{"00007000"});
}

TEST_F(Mends, ARefusedDocumentCheckKeepsTheReadAndCountsNothing)
{
    abre("E");
    consistenciaAceita = false;
    // The stub's refusal sets esvazia to false, which is why the code stays in the input. The box
    // is refused before it counts, unlike a box whose write fails, which counts as 1.
    const auto o = reader->AdicionaItemCodigoBarras(codigo37("00001234"));
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "DOCUMENTO");
    EXPECT_EQ(o.recusa->texto, "Atenção!\rEtiqueta não encontrada!");
    EXPECT_EQ(o.dadosEntrada, codigo37("00001234")); // kept
    EXPECT_EQ(o.caixasContadas, 0);
    EXPECT_EQ(mostradas.size(), 1u);
    EXPECT_TRUE(gravados.empty());
}

// An empty code is neither a refusal nor a box: the read ends before the document check, and the
// count stays at 0.
TEST_F(Mends, AnEmptyReadIsNotCounted)
{
    abre("E");
    const auto o = reader->AdicionaItemCodigoBarras("");
    EXPECT_FALSE(o.recusa);
    EXPECT_FALSE(o.recebido);
    EXPECT_EQ(o.caixasContadas, 0);
    EXPECT_TRUE(consistencias.empty());
}

TEST_F(Mends, TheHeaderIsSavedBeforeABoxOnlyWhenItChanged)
{
    abre("E");
    // Edit state alone must not cause a save; this read separates being in edit from having
    // changed a field.
    record->edit();
    reader->AdicionaItemCodigoBarras(codigo37("00001234"));
    EXPECT_EQ(cabecalhosGravados, 0); // in edit state, unchanged

    // The hook in the fixture only counts and posts nothing, so the record stays changed until the
    // cancel below.
    record->fieldByName("OBSERVACAO").setAsString("CARGA 2");
    reader->AdicionaItemCodigoBarras(codigo37("00001235"));
    EXPECT_EQ(cabecalhosGravados, 1);

    record->cancel();
    reader->AdicionaItemCodigoBarras(codigo37("00001236"));
    EXPECT_EQ(cabecalhosGravados, 1); // browsing: nothing to save
}

TEST_F(Mends, AFailedWriteCountsTheBoxButReceivesNothing)
{
    abre("E");
    // The stub still stores the item but answers gravou false. The outcome then has neither
    // recebido nor recusa, so a caller that tests only recusa would take this box for a good one.
    writerGrava = false;
    const auto o = reader->AdicionaItemCodigoBarras(codigo37("00001234"));
    EXPECT_FALSE(o.recebido);
    EXPECT_FALSE(o.recusa); // the writer showed its own message
    EXPECT_EQ(o.caixasContadas, 1);
    EXPECT_EQ(o.dadosEntrada, codigo37("00001234"));
}

TEST(BarcodeLayoutDecoding, ReadsFieldsAsTheReaderDoes)
{
    reception::BarcodeLayout l;
    // The arguments are the field name, its first position counted from 1, and its width: the
    // weight takes positions 1 to 7 and the date 8 to 13.
    l.define("PESO_LIQUIDO", 1, 7);
    l.define("DATA_PRODUCAO", 8, 6);
    const auto hoje = db::makeDateTime(2026, 12, 17);
    // Without a decimals item the layout answers 3, so 0012345 reads as 12.345; asked for 2
    // decimals, the same digits give 123.45.
    EXPECT_EQ(l.decimais("0012345"), 3); // no decimals item
    EXPECT_EQ(l.valorDecimal("0012345", "PESO_LIQUIDO", 3), 12.345);
    EXPECT_EQ(l.valorDecimal("0012345", "PESO_LIQUIDO", 2), 123.45);
    // A blank inside the digits makes the whole value unreadable; the digits before it are not
    // used alone.
    EXPECT_FALSE(l.valorDecimal("0012 45", "PESO_LIQUIDO", 2));
    // Positions 8 to 13 hold 240305, read as year 24, month 03, day 05.
    auto d = l.dataProducao("0012345240305", hoje);
    ASSERT_EQ(d.estado, reception::DataLida::Estado::Valida);
    EXPECT_EQ(d.data, db::makeDateTime(2024, 3, 5));
    EXPECT_EQ(l.dataProducao("001234524AB05", hoje).estado, reception::DataLida::Estado::Invalida);
    // Only 2403 is left of the six date characters, and a partial date is invalid, not completed
    // from hoje.
    EXPECT_EQ(l.dataProducao("00123452403", hoje).estado, reception::DataLida::Estado::Invalida); // cut short
    // Position 0 means that the field is not on the label, so the character 7 is not read and the
    // default 3 stays. At position 1 the same character is the answer.
    l.define("NUMERO_DECIMAIS", 0, 1);
    EXPECT_EQ(l.decimais("7"), 3); // at position 0: the default
    l.define("NUMERO_DECIMAIS", 1, 1);
    EXPECT_EQ(l.decimais("7"), 7);
    EXPECT_FALSE(l.decimais("x"));
}

TEST(ReadingRoutines, RoundsToTenthsAndTestsNumbers)
{
    // A half goes up. 2.25 is exact in binary, so this case would tell a round-half-to-even rule,
    // which gives 2.2, from the one expected here.
    EXPECT_DOUBLE_EQ(reception::Redonda(2.25), 2.3);
    EXPECT_DOUBLE_EQ(reception::Redonda(2.24), 2.2);
    EXPECT_DOUBLE_EQ(reception::Redonda(7), 7);
    // Empty text passes as a number, so a caller that needs a value must test for emptiness
    // itself. Blanks around the number and a decimal comma pass as well.
    EXPECT_TRUE(reception::TestaReal(""));
    EXPECT_TRUE(reception::TestaReal("  12,5 "));
    EXPECT_FALSE(reception::TestaReal("12a"));
}

TEST_F(Mends, AShippingListExistsByItsListOrItsAnnouncedBoxes)
{
    // The fixture has no ROMANEIO row for 800, so that list is known only through this box; 801
    // has its list but no boxes, and 802 has neither.
    anunciada(1, "00007000", 101); // shipping list 800
    exec("INSERT INTO KOVRA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO) VALUES (801)");
    EXPECT_TRUE(reception::ExisteRomaneio(*session, 800));
    EXPECT_TRUE(reception::ExisteRomaneio(*session, 801));
    EXPECT_FALSE(reception::ExisteRomaneio(*session, 802));
}

class Staging : public ReaderFixture {};

// A transfer is staged when the weighing setting is on, the product is a carcass and the entry
// form is the default one. The test then changes the product and the entry form in turn to show
// that each is needed.
TEST_F(Staging, ACarcassTransferWaitsForItsWeighing)
{
    contexto.parametrosVen = reception::SettingsRow({{"CONFIRMAR_PESO_TRANSFERENCIA", 1}});
    anunciada(1, "00007000", 102, 95.5); // a carcass quarter (CCO)
    anunciada(2, "00007001", 101);
    abre("E");
    const auto o = reader->AdicionaItemCodigoBarras(codigo37("00007000"));
    EXPECT_FALSE(o.recebido);
    EXPECT_FALSE(o.recusa);
    ASSERT_TRUE(o.caixaEstagiada);
    EXPECT_EQ(o.caixaEstagiada->numeroCaixa, "00007000");
    EXPECT_EQ(o.caixaEstagiada->sequencialProduto, 102);
    EXPECT_EQ(o.caixaEstagiada->larguraNumeroCaixa, 8);
    // A staged box counts as read although nothing has been written for it yet.
    EXPECT_EQ(o.caixasContadas, 1);
    EXPECT_TRUE(gravados.empty());

    // Any other product, or another entry form, is written at once.
    EXPECT_TRUE(reader->AdicionaItemCodigoBarras(codigo37("00007001")).recebido);
    // The box staged above can be read again because it was never written; with this entry form it
    // goes straight to the writer, the second item in gravados.
    reader->janela.formaEntrada = 1;
    EXPECT_TRUE(reader->AdicionaItemCodigoBarras(codigo37("00007000")).recebido);
    EXPECT_EQ(gravados.size(), 2u);
}

class PalletReads : public ReaderFixture {};

// Pallet 123 has four boxes: 8001 and 8003 are written, 8002 is skipped as already received, and
// 8004 is refused. 8005 belongs to pallet 124 and is not touched.
TEST_F(PalletReads, APalletCodeReadsItsUnreceivedBoxesAndStopsAtTheFirstRefusal)
{
    anunciada(1, "00008001", 101, 20, 123);
    anunciada(2, "00008002", 101, 20, 123);
    exec(
        "UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_ITEM_RECEPCAO_PRODUTO = 77 WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 2");
    anunciada(3, "00008003", 101, 20, 123);
    anunciada(4, "00008004", 101, 20, 123);
    anunciada(5, "00008005", 101, 20, 124);
    caixasRecusadas = {"00008004"};
    abre("E");
    const auto o = reader->LeCaixasPallet("P123");
    // recebido is false although two boxes were written; idsItens tells what a stopped pallet read
    // has kept.
    EXPECT_FALSE(o.recebido);
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "DOCUMENTO");
    // The refused box appears here because the stub notes each box before it decides; 8002 does
    // not, so it was left out before the check.
    EXPECT_EQ(consistencias, (std::vector<std::string>{"00008001", "00008003", "00008004"}));
    ASSERT_EQ(gravados.size(), 2u);
    EXPECT_EQ(o.idsItens, (std::vector<double>{1, 2}));
    EXPECT_EQ(o.caixasContadas, 2);
}

TEST_F(PalletReads, APalletWithEveryBoxReceivedReadsNothing)
{
    abre("C");
    // No announced row names pallet 999. The read ends without calling the document check, here
    // for a purchase, type C.
    const auto o = reader->LeCaixasPallet("P999");
    EXPECT_FALSE(o.recebido);
    EXPECT_TRUE(consistencias.empty());
}

TEST_F(PalletReads, OnlyTransfersAndPurchasesReadPallets)
{
    anunciada(1, "00008001", 101, 20, 123);
    abre("A");
    // In a reception of type A the P has no special meaning: the text is a four-character code, no
    // layout has that length, and the refusal is R7 although pallet 123 has a box waiting.
    const auto o = reader->LeCaixasPallet("P123");
    ASSERT_TRUE(o.recusa); // read as one code of four characters
    EXPECT_EQ(o.recusa->id, "R7");
    EXPECT_TRUE(gravados.empty());
}

class Tares : public ReaderFixture {};

TEST_F(Tares, ACarcassOnAHookOfFourPieces)
{
    abre("E");
    auto& r = *reader;
    r.janela.gancheira = true;
    r.janela.pecasGancheira = 4;
    // Packaging 0.5 kg a box: 2.0 kg for four; trolley and hook tares of the company.
    EXPECT_DOUBLE_EQ(r.CalculaTaraProduto("1002"), 2.0 + 3.5 + 1.25);
    // The packaging total less one box tare, shared by the pieces: (2.0 - 0.5) / 4 = 0.375.
    EXPECT_DOUBLE_EQ(r.taras.taraEmbalagem, (2.0 - 0.5) / 4);
    EXPECT_DOUBLE_EQ(r.taras.taraCaixa, 0.5);
    EXPECT_DOUBLE_EQ(r.taras.taraTotalUnd, 0.5);
    EXPECT_DOUBLE_EQ(r.taras.pesoCarretilha, 3.5);
    EXPECT_DOUBLE_EQ(r.taras.pesoGancheira, 1.25);

    // A trolley tare other than 0 on the product takes the place of the company's 3.5.
    exec("UPDATE KOVRA_VEN.PRODUTO SET TARA_CARRETILHA = 12.5 WHERE CODIGO_PRODUTO = '1002'");
    r.CalculaTaraProduto("1002");
    EXPECT_DOUBLE_EQ(r.taras.pesoCarretilha, 12.5);

    r.janela.gancheira = false;
    EXPECT_DOUBLE_EQ(r.CalculaTaraProduto("1001"), 0.5); // not a carcass: no trolley, no hook
    EXPECT_DOUBLE_EQ(r.taras.pesoCarretilha, 0);
    EXPECT_DOUBLE_EQ(r.taras.pesoGancheira, 0);

    // Called alone, this returns the company's trolley tare and clears the unit tare left by the
    // calculation above.
    EXPECT_DOUBLE_EQ(r.CarregaTaraCarretilha(), 3.5);
    EXPECT_DOUBLE_EQ(r.taras.taraTotalUnd, 0);
}

TEST_F(Tares, ABoxNotFoundTakesTheTypedTareSharedByItsLabels)
{
    abre("E");
    // The typed tare covers the whole hook: 3.0 over three pieces gives three labels of 1.0 each.
    // Each item then counts as one piece, whatever the 02 at the end of the code says.
    reader->janela.tara = 3.0;
    reader->janela.gancheira = true;
    reader->janela.pecasGancheira = 3;
    ASSERT_TRUE(reader->AdicionaItemCodigoBarras(codigo37("00001234")).recebido);
    EXPECT_DOUBLE_EQ(gravados[0].taraTotal, 1.0);
    EXPECT_EQ(gravados[0].quantidadeEtiquetas, 3);
    EXPECT_EQ(gravados[0].pecas, 1);
}

TEST_F(Tares, ABoxNotFoundTakesTheHeaderWarehouseOrElseTheProducts)
{
    // With no warehouse in the header, the one of product 101, which is 20, is put into the header
    // field. The record is in edit so that the field can be set.
    abre("E", "CODIGO_ALMOXARIFADO = NULL");
    record->edit();
    ASSERT_TRUE(reader->AdicionaItemCodigoBarras(codigo37("00001234")).recebido);
    EXPECT_EQ(show(record->fieldByName("Código Almoxarifado").value()), "20");
}

} // namespace
} // namespace kovra::test
