// The checks before a box is accepted, on the demo plant's transfer reception 800.
#include "writer_fixture.h"

#include "reception/writing/box_checks.h"
#include "reception/writing/box_number.h"

#include <gtest/gtest.h>

namespace kovra::reception::test {
namespace {

// One reception document and one box read against it, with the answer expected from the check. The
// name becomes the suffix of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores.
struct CasoConsistencia {
    const char* nome;
    const char* documento; // TIPO_DOCUMENTO of the reception
    // Stored in the one column the document letter selects: R the shipping list, P the export
    // order, N the entry invoice.
    double chave;          // its shipping list, export order or entry invoice
    double pais;           // country of the company
    // In the cases below, 0 and 4 look the box up, 1 and 3 let it pass unchecked, and 2 looks it
    // up only when the typed box field is filled.
    int forma;             // entry-form index
    const char* caixa;
    const char* digitada; // the manual entry's box field
    bool ok;
    // An empty text also implies font 0 in the result; a refusal is expected in size 28.
    const char* mensagem;
};

class ConsistencyChecks : public WriterTest, public ::testing::WithParamInterface<CasoConsistencia> {};

// Each case rewrites the document of reception 800 and leaves the boxes of shipping list 800 where
// they are. With list 801, box 00000201001 still exists but belongs to another list, so the answer
// is "not found".
TEST_P(ConsistencyChecks, HoldTheBoxAgainstTheReceptionDocument)
{
    const auto& c = GetParam();
    // Announced boxes of an export order and of an outgoing invoice without document number; box
    // 00000201002 already received.
    session->execute(
        "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
        "PESO, QUANTIDADE, SEQUENCIAL_PEDIDO) VALUES (50, 'EXP0001', 102, 30.5, 8, 555)");
    // Invoice 3300 can match this box only through NUMERO_NOTA_SAIDA.
    session->execute(
        "INSERT INTO KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO (ID_CONSISTENCIA_ITEM_RECEPCAO, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
        "PESO, QUANTIDADE, NUMERO_NOTA_SAIDA) VALUES (51, 'NS0001', 103, 25, 4, 3300)");
    // A filled item id is what marks an announced box as received; no item is written here for 99.
    session->execute(
        "UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_ITEM_RECEPCAO_PRODUTO = 99 WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 2");
    const std::string doc = c.documento;
    // The two keys that do not belong to the document become null, so a box cannot match through a
    // number left over from the seeded reception.
    session->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = :D, NUMERO_ROMANEIO = :R, "
                     "SEQUENCIAL_PEDIDO_EXPORTACAO = :P, NUMERO_NOTA_ENTRADA = :N WHERE ID_RECEPCAO_PRODUTO = 800",
                     {{"D", doc},
                      {"R", doc == "R" ? db::Value(c.chave) : db::Value()},
                      {"P", doc == "P" ? db::Value(c.chave) : db::Value()},
                      {"N", doc == "N" ? db::Value(c.chave) : db::Value()}});
    // Opened after the UPDATE, so the check works from the document just stored.
    abreRecepcao(800);
    contexto.codigoPaisEmpresa = db::Value(c.pais);

    auto r = ValidaCaixaConsistencia(contexto, c.forma, c.caixa, c.digitada);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.mensagem, c.mensagem);
    EXPECT_EQ(r.fonte, std::string(c.mensagem).empty() ? 0 : 28);
}

// The two 10002201 cases differ only in the country. For 5860 the last seven characters are
// "0002201", which is invoice 2201, and the box is found; for 1058 the number stays 10002201 and
// no announced box has it. The box NOWHERE is announced nowhere, so the cases that accept it prove
// that the lookup was skipped and not that it succeeded.
INSTANTIATE_TEST_SUITE_P(
    Documents, ConsistencyChecks,
    ::testing::Values(CasoConsistencia{"ShippingListBox", "R", 800, 1058, 0, "00000201001", "", true, ""},
                      CasoConsistencia{"ShippingListBoxOfAnotherList", "R", 801, 1058, 0, "00000201001", "", false,
                                       "Atenção!\rEtiqueta não encontrada!"},
                      CasoConsistencia{"ShippingListBoxAlreadyRead", "R", 800, 1058, 0, "00000201002", "", false,
                                       "Atenção!\rEsta etiqueta ja foi recepcionada!"},
                      CasoConsistencia{"ExportOrderBox", "P", 555, 1058, 0, "EXP0001", "", true, ""},
                      CasoConsistencia{"ExportOrderUnknownBox", "P", 555, 1058, 4, "EXP0002", "", false,
                                       "Atenção!\rEtiqueta não encontrada!"},
                      CasoConsistencia{"InvoiceByDocumentNumber", "N", 2201, 1058, 0, "00000201003", "", true, ""},
                      CasoConsistencia{"InvoiceByOutgoingInvoiceNumber", "N", 3300, 1058, 0, "NS0001", "", true, ""},
                      CasoConsistencia{"Country5860ReadsTheLastSevenCharacters", "N", 10002201, 5860, 0, "00000201003",
                                       "", true, ""},
                      CasoConsistencia{"OtherCountryReadsTheWholeNumber", "N", 10002201, 1058, 0, "00000201003", "",
                                       false, "Atenção!\rEtiqueta não encontrada!"},
                      CasoConsistencia{"ScaleEntryIsNotChecked", "R", 800, 1058, 1, "NOWHERE", "", true, ""},
                      CasoConsistencia{"StandardWeightIsNotChecked", "R", 800, 1058, 3, "NOWHERE", "", true, ""},
                      CasoConsistencia{"ManualWithoutTypedBoxIsNotChecked", "R", 800, 1058, 2, "NOWHERE", "", true, ""},
                      CasoConsistencia{"ManualTypedBoxIsChecked", "R", 800, 1058, 2, "NOWHERE", "NOWHERE", false,
                                       "Atenção!\rEtiqueta não encontrada!"}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Form 2 is the manual entry: a box that is found brings its announced product, weight and pieces
// with it, and the fields are locked so that they stay as announced.
TEST_F(WriterTest, AManualBoxThatPassesFillsAndLocksProductWeightAndPieces)
{
    auto ok = ValidaCaixaConsistencia(contexto, 2, "00000201003", "00000201003");
    EXPECT_TRUE(ok.ok);
    EXPECT_TRUE(ok.preencheCampos);
    EXPECT_TRUE(ok.travaCampos);
    // The product's code, not the SEQUENCIAL_PRODUTO used in the announced rows.
    EXPECT_EQ(ok.codigoProduto, "1002");
    EXPECT_DOUBLE_EQ(ok.peso, 24.95);
    EXPECT_DOUBLE_EQ(ok.quantidade, 6);

    // A refused box leaves the fields open for typing, clears the box number and sends the focus
    // to the product.
    auto nao = ValidaCaixaConsistencia(contexto, 2, "X", "X");
    EXPECT_FALSE(nao.ok);
    EXPECT_FALSE(nao.travaCampos);
    EXPECT_EQ(nao.foco, FocoCheck::Produto);
    EXPECT_TRUE(nao.limpaNumeroCaixa);
}

// The result is a number, and 0 stands for a text that cannot be read as one, so a caller cannot
// tell such a text from a document numbered 0.
TEST(RetornaNumeroDocumento, LastSevenCharactersForCountry5860Only)
{
    ReceptionContext c;
    c.codigoPaisEmpresa = db::Value(5860);
    // Ten characters: the cut drops "ABC" and leaves 1234567.
    EXPECT_EQ(RetornaNumeroDocumento(c, "ABC1234567"), 1234567);
    // Shorter than seven characters, so the whole text is taken.
    EXPECT_EQ(RetornaNumeroDocumento(c, "12"), 12);
    // The last seven are "ABCDEFG", which is no number.
    EXPECT_EQ(RetornaNumeroDocumento(c, "NF-ABCDEFG"), 0);
    c.codigoPaisEmpresa = db::Value(1058);
    // No cut for this country: the leading zeros fall away in the conversion and all of 10002201
    // remains.
    EXPECT_EQ(RetornaNumeroDocumento(c, "0010002201"), 10002201);
    // The letter is not skipped; one character that is no digit turns the whole text into 0.
    EXPECT_EQ(RetornaNumeroDocumento(c, "X12"), 0);
}

// The number already stored on the items decides. The test moves from no items, to one item with
// another invoice number, to the same item under a different entry form.
TEST_F(WriterTest, AReaderReceptionKeepsTheInvoiceNumberOfItsFirstItems)
{
    EXPECT_TRUE(ValidaNumeroNotaTransferencia(contexto).ok); // no items yet
    // Invoice 2200 on this item is the number the refusal has to name.
    session->execute(
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO, "
        "NUMERO_CAIXA, PESO, NUMERO_NOTA_ENTRADA) VALUES (1, 800, 101, 'A1', 1, 2200)");
    auto r = ValidaNumeroNotaTransferencia(contexto);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.erro);
    EXPECT_EQ(r.mensagem, "Atenção! Itens foram recepcionados com o número de documento 2200 ! Somente será permitido "
                          "recepcionar com este número de documento!");
    EXPECT_TRUE(r.limpaCodigoBarras);
    EXPECT_EQ(r.foco, FocoCheck::CodigoBarras);
    // The conflicting item stays in place, so only the entry form can explain why the last check
    // passes.
    session->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET FORMA_ENTRADA = 'B' WHERE ID_RECEPCAO_PRODUTO = 800");
    abreRecepcao(800);
    EXPECT_TRUE(ValidaNumeroNotaTransferencia(contexto).ok); // only reader receptions
}

// For a reception of type A the check itself writes the announced row and then looks the box up,
// so calling it changes the database. Repeating the call must not add a second row.
TEST_F(WriterTest, AStorageReturnBoxIsAnnouncedBeforeTheCheckAndAFailureIsShown)
{
    session->execute(
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'A', TIPO_DOCUMENTO = 'N', NUMERO_NOTA_ENTRADA = 4444 "
        "WHERE ID_RECEPCAO_PRODUTO = 800");
    abreRecepcao(800);
    // A stock box of the company: announced for invoice 4444, then found.
    auto r = ValidaCaixaConsistencia(contexto, 0, "00000101");
    EXPECT_TRUE(r.ok) << r.mensagem;
    EXPECT_EQ(
        conta(
            "SELECT COUNT(*) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = '00000101' AND NUMERO_DOCUMENTO = 4444"),
        1);
    EXPECT_TRUE(ValidaCaixaConsistencia(contexto, 0, "00000101").ok); // announced once
    // Counted without the invoice number, so a second row under another document would show up
    // too.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = '00000101'"), 1);
    // A box the company does not hold: the routine's error is shown, the box refused.
    auto falha = ValidaCaixaConsistencia(contexto, 0, "99999999");
    // Only a part of the message is compared, because the routine's error may reach the operator
    // with other text around it.
    EXPECT_FALSE(falha.ok);
    EXPECT_TRUE(falha.erro);
    EXPECT_NE(falha.mensagem.find("Caixa 99999999 não localizada no estoque da empresa."), std::string::npos);
}

// The check goes from the product to its material and from there to the invoice item of that
// material, whose warehouse must equal the reception's, here 10.
TEST_F(WriterTest, TheInvoiceWarehouseIsThatOfTheItemOfTheProductsMaterial)
{
    session->execute(
        "INSERT INTO KOVRA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO) VALUES (70, 1, 2201, '1', 2002, TO_DATE('15/12/2026', 'DD/MM/YYYY'))");
    // The same invoice number of the same supplier on another company must not count.
    session->execute(
        "INSERT INTO KOVRA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO) VALUES (71, 2, 2201, '1', 2002, TO_DATE('15/12/2026', 'DD/MM/YYYY'))");
    // Inserted first and with warehouse 11, so a check that simply took the invoice's first item
    // would wrongly refuse product 1001.
    session->execute(
        "INSERT INTO KOVRA_MAT.ITEM_ENTRADA (ID_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) "
        "VALUES (1, 70, 5002, 11)");
    session->execute(
        "INSERT INTO KOVRA_MAT.ITEM_ENTRADA (ID_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) "
        "VALUES (2, 70, 5001, 10)");
    // Material 5003 appears only on the other company's invoice, and with the warehouse that would
    // match. If the company were ignored, product 1003 would pass below.
    session->execute(
        "INSERT INTO KOVRA_MAT.ITEM_ENTRADA (ID_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) "
        "VALUES (3, 71, 5003, 10)");

    EXPECT_TRUE(ValidaAlmoxarifadoNotaEntrada(contexto, "1001").ok); // the second item, same warehouse

    // The material of product 1002 is on the invoice with warehouse 11 against the reception's 10.
    // The name passed in is the one the message prints beside the 10.
    auto diverge = ValidaAlmoxarifadoNotaEntrada(contexto, "1002", "ALMOXARIFADO PRODUTOS");
    EXPECT_FALSE(diverge.ok);
    EXPECT_TRUE(diverge.erro);
    EXPECT_EQ(diverge.mensagem,
              "O Almoxarifado: 10 - ALMOXARIFADO PRODUTOS está Divergente do Almoxarifado 11 - ALMOXARIFADO "
              "EMBALAGENS Informado nos Itens da Nota: 2201 Série: 1 Emitida Dia: 15/12/2026 Por Favor, "
              "Verifique o Almoxarifado!");
    EXPECT_EQ(diverge.foco, FocoCheck::Almoxarifado);
    EXPECT_TRUE(diverge.limpaAlmoxarifado);

    // Refused without a text: an empty message does not mean that the check passed, so callers
    // have to look at ok.
    auto semItem = ValidaAlmoxarifadoNotaEntrada(contexto, "1003");
    EXPECT_FALSE(semItem.ok);
    EXPECT_TRUE(semItem.mensagem.empty());
}

// One sequence number with its width and prefix, and the box number they should give.
struct CasoNumero {
    const char* nome;
    double sequencia;
    int largura;
    const char* prefixo;
    const char* esperado; // "" when refused
};

class BoxNumbers : public ::testing::TestWithParam<CasoNumero> {};

// FormataNumeroCaixa returns no value when it refuses, which value_or turns into the empty text of
// the table.
TEST_P(BoxNumbers, SequencePaddedToTheWidthThenThePrefix)
{
    const auto& c = GetParam();
    auto n = FormataNumeroCaixa(c.sequencia, c.largura, c.prefixo);
    EXPECT_EQ(n.value_or(""), c.esperado);
}

// The width counts the sequence alone: 1234 becomes 00001234, and prefix 001 is then added at the
// end, giving 11 characters. 12345678 fills the eight places exactly; the nine digits of 123456789
// are refused and not cut, since a cut number could repeat that of another box.
INSTANTIATE_TEST_SUITE_P(Formats, BoxNumbers,
                         ::testing::Values(CasoNumero{"Padded", 1234, 8, "", "00001234"},
                                           CasoNumero{"PrefixAfterThePaddedSequence", 1234, 8, "001", "00001234001"},
                                           CasoNumero{"ExactlyTheWidth", 12345678, 8, "002", "12345678002"},
                                           CasoNumero{"TooLongIsRefused", 123456789, 8, "", ""},
                                           CasoNumero{"NegativeIsRefused", -1, 8, "", ""},
                                           CasoNumero{"FractionIsRefused", 12.5, 8, "", ""}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

} // namespace
} // namespace kovra::reception::test

namespace kovra::reception::test {
namespace {

// Puts the boxes of shipping list 800 on pallet 123 and records which of them the pallet reading
// hands to the add-item routine, and in what order.
class PalletCodes : public WriterTest {
public:
    void SetUp() override
    {
        WriterTest::SetUp();
        session->execute(
            "UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_PALLET = 123 WHERE SEQUENCIAL_ROMANEIO = 800");
        // Announced row 2 is box 00000201002. Marked as received, it must be left out of the
        // reading, so three of the four boxes remain.
        session->execute(
            "UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_ITEM_RECEPCAO_PRODUTO = 9 WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 2");
    }
    // The add-item routine: refuses the box named `recusa`.
    bool le(const std::string& codigo, const std::string& recusa = {})
    {
        // The box is recorded before the answer is given, so a refused box also appears in lidas.
        // The result of le is that of LeCaixasPallet.
        return LeCaixasPallet(contexto, codigo, [&](const std::string& caixa) {
            lidas.push_back(caixa);
            return caixa != recusa;
        });
    }
    std::vector<std::string> lidas;
};

// The code is the letter P followed by the pallet's id. The comparison of the vectors also fixes
// the order, by ascending box number.
TEST_F(PalletCodes, APalletCodeReadsItsBoxesNotYetReceived)
{
    EXPECT_TRUE(le("P123"));
    EXPECT_EQ(lidas, (std::vector<std::string>{"00000201001", "00000201003", "00000201004"}));
}

// Box 00000201003 is offered and refused, so 00000201004 is never offered and the whole reading
// counts as failed.
TEST_F(PalletCodes, APalletReadStopsAtTheFirstRefusal)
{
    EXPECT_FALSE(le("P123", "00000201003"));
    EXPECT_EQ(lidas, (std::vector<std::string>{"00000201001", "00000201003"}));
}

// P124 is a pallet without boxes and PXYZ has no number after the P. Both give false without
// calling the routine, so false alone does not tell that a box was refused.
TEST_F(PalletCodes, APalletWithNothingToReadIsFalse)
{
    EXPECT_FALSE(le("P124"));
    EXPECT_TRUE(lidas.empty());
    EXPECT_FALSE(le("PXYZ"));
    EXPECT_TRUE(lidas.empty());
}

// A code that is not expanded goes to the routine unchanged, exactly once, and the routine's
// answer is returned. In a reception of type D even P123 is treated this way, although the pallet
// still has boxes to read. lidas is not emptied between the two calls, hence both codes at the
// end.
TEST_F(PalletCodes, OtherCodesAndOtherReceptionTypesReadOnce)
{
    EXPECT_TRUE(le("00000201001"));
    session->execute("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_RECEPCAO = 'D' WHERE ID_RECEPCAO_PRODUTO = 800");
    abreRecepcao(800);
    EXPECT_TRUE(le("P123"));
    EXPECT_EQ(lidas, (std::vector<std::string>{"00000201001", "P123"}));
}

} // namespace
} // namespace kovra::reception::test
