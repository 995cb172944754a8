// A returned box read on the demo's stock return 901 (cancelled NFe 1503): which box histories are
// refused with which message, which are written, and the writer's cases (a box, a coupon box, a
// hook of three, a failure at the second box, a pallet that becomes full).
#include "stock_return_fixture.h"

#include "platform/db/errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kovra;
using namespace kovra::reception;

namespace {

// A box whose stock rows were received by company 2: the stock lookup leaves them out, so the box
// is read from its label (EAN, weight, date), though it still is on the document.
void deOutraEmpresa(test::StockReturnFixture& f, const std::string& caixa)
{
    // The rows are built in the order they refer to each other: the reception of company 2, its
    // item, then the box's stock rows pointed at that item. This 950 is a reception; the 950 in
    // LOTE_ENTRADA used by other cases is a stock row.
    f.exec("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, FORMA_ENTRADA) "
           "VALUES (950, 2, 'E', 'L')");
    f.exec("INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, "
           "SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (9500, 950, :C, 101, 20, 1)",
           {{"C", caixa}});
    // Moves all stock rows of the box. One left behind could still be found by the lookup, and the
    // label would then not be used.
    f.exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET ID_ITEM_RECEPCAO_PRODUTO = 9500 WHERE NUMERO_CAIXA = :C", {{"C", caixa}});
}

// One line of the table: what to change in the demo data, the code read and the answer expected.
// For a box that is written, id is empty, and texto and fonte are not compared.
struct CasoCaixa {
    const char* nome;
    // Null when the demo data needs no change for the case.
    std::function<void(test::StockReturnFixture&)> prepara;
    // The label without its line ending, which the test appends.
    std::string codigo;
    const char* id;    // refusal id ("" when the box is written)
    const char* texto; // its message
    int fonte;
};

class ReturnBoxPathTable : public test::StockReturnFixture, public ::testing::WithParamInterface<CasoCaixa> {};

// The order matters: prepara changes the database before the return is opened, and the items are
// counted after both, so rows inserted by prepara are not mistaken for rows the reading wrote.
TEST_P(ReturnBoxPathTable, RefusesOrWrites)
{
    const CasoCaixa& c = GetParam();
    if (c.prepara)
        c.prepara(*this);
    abre(901);
    const double antes = itens();
    // Sent with a closing CR LF here, while other tests pass the bare code; the reading accepts
    // both.
    const LeituraCaixa r = leitor->LeituraPorta(c.codigo + "\r\n");
    if (std::string(c.id).empty()) {
        // The streamed text is evaluated only when the assertion fails, which is exactly when
        // recusa holds a value.
        ASSERT_FALSE(r.recusa) << r.recusa->texto << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
        EXPECT_TRUE(r.recebido);
        EXPECT_EQ(itens(), antes + 1);
        return;
    }
    ASSERT_TRUE(r.recusa);
    EXPECT_EQ(r.recusa->id, c.id);
    EXPECT_EQ(r.recusa->texto, c.texto);
    EXPECT_EQ(r.recusa->fonte, c.fonte);
    // The refusal must also reach the operator, and only once, with the same text the caller gets.
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].texto, c.texto);
    EXPECT_EQ(itens(), antes) << "a refused box writes nothing";
}

// Compared character by character, including the carriage return after the title.
const char* const kJaLida = "Atenção!\rEsta Caixa ja foi recepcionada!";
const char* const kNaoExpedida =
    "Atenção!\rCaixa não encontrada no sistema ou não foi expedido para o documento informado!";

// Two routes run through the table. Box 00000106 is found in stock, and the case alters its
// history; box 00000107, handed to deOutraEmpresa, is read from its label, and the case spoils the
// EAN, the date or the weight. The last argument turns nome into the test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    StockReturn, ReturnBoxPathTable,
    ::testing::Values(
        CasoCaixa{"ShippedBoxIsWritten", nullptr, test::StockReturnFixture::etiqueta("00000106"), "", "", 0},
        // Already read comes first: this box was also cancelled since.
        CasoCaixa{
            "AlreadyReadIsRefusedBeforeAnyOtherCheck",
            [](test::StockReturnFixture& f) {
                // Two refusals apply at once: this item makes the box already read, and the update
                // below makes it cancelled. Getting JA_LIDA and not CANCELADA shows which check
                // comes first.
                f.exec(
                    "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                    "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (9001, 901, '00000106', 101, 20.6, 10)");
                f.exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = 950");
            },
            test::StockReturnFixture::etiqueta("00000106"), "JA_LIDA", kJaLida, 28},
        // The box in the reception twice (two products): still one answer, no error.
        CasoCaixa{
            "AlreadyReadTwiceIsStillOneAnswer",
            [](test::StockReturnFixture& f) {
                f.exec(
                    "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                    "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (9001, 901, '00000106', 101, 20.6, 10)");
                // Same box, second product: the check must ask whether a row exists and not count
                // on finding a single one.
                f.exec(
                    "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                    "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (9002, 901, '00000106', 102, 20.6, 10)");
            },
            test::StockReturnFixture::etiqueta("00000106"), "JA_LIDA", kJaLida, 28},
        CasoCaixa{"BoxOfAnotherInvoiceIsNotOnTheDocument", nullptr, test::StockReturnFixture::etiqueta("00000101"),
                  "NAO_EXPEDIDA", kNaoExpedida, 14},
        CasoCaixa{"CouponBoxIsNotOnTheInvoicesOrder", nullptr, test::StockReturnFixture::etiqueta("00000110"),
                  "NAO_EXPEDIDA", kNaoExpedida, 14},
        CasoCaixa{"NewestStockRowCancelled",
                  [](test::StockReturnFixture& f) {
                      // The box stays on the invoice, so the refusal comes from the state of its
                      // stock row and not from the document, which would give NAO_EXPEDIDA.
                      f.exec("UPDATE KOVRA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = 950");
                  },
                  test::StockReturnFixture::etiqueta("00000106"), "CANCELADA",
                  "Esta caixa está cancelada. Não será possível recepcioná-la!", 18},
        // Another stock return of the same box already took it back.
        CasoCaixa{
            "AlreadyReturnedOnAnotherStockReturn",
            [](test::StockReturnFixture& f) {
                // The item has to hang on a reception other than 901; on 901 itself the answer
                // would be JA_LIDA.
                f.exec(
                    "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO, FORMA_ENTRADA) "
                    "VALUES (903, 1, 'N', 'L')");
                f.exec(
                    "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                    "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, QUANTIDADE) VALUES (9031, 903, '00000106', 101, 20.6, 10)");
            },
            test::StockReturnFixture::etiqueta("00000106"), "RETORNOU", "Este produto já Retornou ao Estoque!", 28},
        // A newer stock row of the box that never left (reprocessed after the shipment).
        CasoCaixa{
            "NewestStockRowNotShipped",
            [](test::StockReturnFixture& f) {
                // Id 960 comes after the demo's 950, so this row is the newest and its EXPEDIDO =
                // 0 decides, although the older row was shipped. Mind the ids: NAO_EXPEDIDO is
                // about the stock row, NAO_EXPEDIDA about a box that is not on the document.
                f.exec(
                    "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, "
                    "PESO, QUANTIDADE, EXPEDIDO, CANCELADO) VALUES (960, '00000106', 101, 1, 20.6, 10, 0, 0)");
            },
            test::StockReturnFixture::etiqueta("00000106"), "NAO_EXPEDIDO",
            "Tipo Recepção inválido! Este produto não foi expedido!", 18},
        CasoCaixa{
            "LengthWithoutLayout", nullptr, test::StockReturnFixture::etiqueta("00000106").substr(0, 36), "LAYOUT",
            "É necessário parametrizar o Código de Barras no Parâmetros de Código de Barra!\n\rCódigo de Barras lido com 36 posições.",
            14},
        CasoCaixa{
            "ClosedReceptionRefusesEveryBox",
            [](test::StockReturnFixture& f) {
                // The box is the one the first case writes, so only the closing date can cause the
                // refusal.
                f.exec(
                    "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET DATA_ENCERRAMENTO = DATE '2026-12-17' WHERE ID_RECEPCAO_PRODUTO = 901");
            },
            test::StockReturnFixture::etiqueta("00000106"), "ENCERRADA",
            "Recepção encerrada!\rImpossível adicionar algum item.", 20},
        // Read from its label: an EAN of zeros names no product (a LIKE on '%' would take any).
        CasoCaixa{
            "LabelReadBoxWithAnEmptyEan", [](test::StockReturnFixture& f) { deOutraEmpresa(f, "00000107"); },
            test::StockReturnFixture::etiqueta("00000107", "0000000000000"), "EAN",
            "Código EAN do produto não cadastrado ou parametrizado com quantidade de dígitos diferente no cadastro de "
            "\"Parâmetros de Código de Barras\"!",
            19},
        CasoCaixa{"LabelReadBoxWithLettersInItsDate",
                  [](test::StockReturnFixture& f) { deOutraEmpresa(f, "00000107"); },
                  test::StockReturnFixture::etiqueta("00000107", "7891000001011", "0020600", "26AB14"), "DATA",
                  "Data inválida!", 28},
        CasoCaixa{"LabelReadBoxWithWeightZero", [](test::StockReturnFixture& f) { deOutraEmpresa(f, "00000107"); },
                  test::StockReturnFixture::etiqueta("00000107", "7891000001011", "0000000"), "PESO_ZERO",
                  "Peso do produto deve ser maior que zero!", 26},
        CasoCaixa{
            "DestinationWithoutAColdRoomAtAColdRoomStation",
            [](test::StockReturnFixture& f) {
                // Again the box of the first case: taking the cold room away from destination 1 is
                // enough to refuse it.
                f.exec(
                    "UPDATE KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO SET ID_CAMARA = NULL WHERE ID_DESTINO_RECEPCAO_PRODUTO = 1");
            },
            test::StockReturnFixture::etiqueta("00000106"), "DESTINO", "Destino da Recepção inválido!", 18}),
    [](const ::testing::TestParamInfo<CasoCaixa>& i) { return std::string(i.param.nome); });

using StockReturnBoxes = test::StockReturnFixture;

// The label carries the weight digits 0099999 while the stock row has 20.6, so the stored weight
// tells which of the two was used. A label is requested too, which makes the language part of the
// stored row and lets the test follow the label through the transaction.
TEST_F(StockReturnBoxes, AShippedBoxIsWrittenWithItsStockDataInTheReturnsColumns)
{
    leitor->janela.imprimeEtiqueta = true;
    const LeituraCaixa r = leitor->LeituraPorta(etiqueta("00000106", "7891000001011", "0099999") + "\r\n");
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "") << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
    ASSERT_EQ(r.idsItens.size(), 1u);
    auto rs = connection->execute(
        "SELECT NUMERO_CAIXA, PESO, QUANTIDADE, FORMA_ENTRADA, ID_DESTINO_RECEPCAO_PRODUTO, CODIGO_ALMOXARIFADO, "
        "TO_CHAR(DATA_PRODUCAO, 'DD/MM/YYYY'), NUMERO_NOTA_ENTRADA, NOME_TERMINAL, ID_IDIOMA, ID_GANCHEIRA, ID_PALLET "
        "FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_ITEM_RECEPCAO_PRODUTO = :ID",
        {{"ID", r.idsItens[0]}});
    ASSERT_EQ(rs.rows.size(), 1u);
    const auto& l = rs.rows[0];
    EXPECT_EQ(test::show(l[0]), "00000106");
    EXPECT_EQ(test::show(l[1]), "20.6") << "the weight the box left with, not the label's";
    EXPECT_EQ(test::show(l[2]), "10");
    EXPECT_EQ(test::show(l[3]), "L");
    EXPECT_EQ(test::show(l[4]), "1");
    EXPECT_EQ(test::show(l[5]), "10");
    EXPECT_EQ(test::show(l[6]), "14/12/2026");
    EXPECT_TRUE(l[7].isNull()) << "the stock return writes no entry invoice";
    EXPECT_TRUE(l[8].isNull()) << "nor the terminal";
    EXPECT_EQ(test::show(l[9]), "1");
    EXPECT_TRUE(l[10].isNull());
    EXPECT_TRUE(l[11].isNull());
    ASSERT_EQ(labels->pedidos.size(), 1u);
    // Two moments are recorded: pedidoNaTransacao when the label is asked for, emTransacao when it
    // is sent. Sending only after the commit means that a box rolled back leaves no printed label
    // behind.
    EXPECT_EQ(labels->pedidoNaTransacao, std::vector<bool>{true}) << "asked inside the box's transaction";
    EXPECT_FALSE(labels->emTransacao[0]) << "the label is sent after the commit";
    // A box entered alone has no hook, and the request may say so with null or with 0.
    EXPECT_TRUE(labels->pedidos[0].idGancheira.isNull() || labels->pedidos[0].idGancheira.number().value_or(0) == 0);
    EXPECT_FALSE(sessao->inTransaction());
}

// Return 902 is for the invoice carrying the coupon, so the coupon's box is on its document,
// whereas the table above refuses a coupon box on 901. It holds the other way round too: box
// 00000106, accepted on 901, is refused here.
TEST_F(StockReturnBoxes, ACouponBoxComesBackOnTheInvoiceCarryingTheCoupon)
{
    abre(902);
    const LeituraCaixa r = leitor->LeituraPorta(etiqueta("00000111", "7891000001028") + "\r\n");
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "");
    // Joins product and weight into one value, so a single query checks both.
    EXPECT_EQ(test::show(scalar("SELECT SEQUENCIAL_PRODUTO || '/' || PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                "WHERE ID_RECEPCAO_PRODUTO = 902")),
              "102/24.1");
    // A box of the invoice's order is not on the coupon invoice.
    const LeituraCaixa outra = leitor->LeituraPorta(etiqueta("00000106") + "\r\n");
    ASSERT_TRUE(outra.recusa);
    EXPECT_EQ(outra.recusa->id, "NAO_EXPEDIDA");
}

// The box has to be read from its label, because one found in stock takes its weight from the
// stock row. Without the decimals item the digits 0002060 mean 2060 / 100 = 20.6; with three
// decimals they would mean 2.06.
TEST_F(StockReturnBoxes, WithoutADecimalsItemTheLabelsWeightHasTwoDecimals)
{
    deOutraEmpresa(*this, "00000107");
    exec("DELETE FROM KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS WHERE ID_PARAMETRO_CODIGO_BARRAS = 1 "
         "AND COLUNA_RELACIONADA = 'NUMERO_DECIMAIS'");
    const LeituraCaixa r = leitor->LeituraPorta(etiqueta("00000107", "7891000001011", "0002060") + "\r\n");
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "");
    EXPECT_EQ(test::show(scalar("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901")),
              "20.6");
}

// Warehouse 30 belongs to another company than the return. The reading does not refuse at once: it
// falls back on the product's warehouse, 10, and puts it in the item and in the return's field. It
// refuses only when the product's own warehouse cannot be used either.
TEST_F(StockReturnBoxes, AWarehouseOfAnotherCompanyIsReplacedByTheProductsOwn)
{
    exec(
        "INSERT INTO KOVRA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME, ATIVO) VALUES (30, 2, 'OUTRA', 1)");
    exec("UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET CODIGO_ALMOXARIFADO = 30 WHERE ID_RECEPCAO_PRODUTO = 901");
    // Opened again so that the return carries the warehouse just written to the table.
    abre(901);
    // The reading replaces the warehouse field of the return, so the record is put in edit
    // beforehand.
    registro->edit();
    const LeituraCaixa r = leitor->LeituraPorta(etiqueta("00000106") + "\r\n");
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "");
    EXPECT_EQ(test::show(scalar(
                  "SELECT CODIGO_ALMOXARIFADO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901")),
              "10");
    EXPECT_EQ(test::show(contexto.campo("Código Almoxarifado")), "10");

    // No warehouse of the product in the company either: refused.
    exec("UPDATE KOVRA_VEN.PRODUTO SET CODIGO_ALMOXARIFADO = 30 WHERE SEQUENCIAL_PRODUTO = 101");
    // The first reading left 10 in the field; 30 is put back so that the fallback is needed again.
    registro->fieldByName("Código Almoxarifado").setValue(db::Value(30));
    // Another box on purpose: 00000106 is in the reception by now and would be refused as already
    // read.
    const LeituraCaixa outra = leitor->LeituraPorta(etiqueta("00000107") + "\r\n");
    ASSERT_TRUE(outra.recusa);
    EXPECT_EQ(outra.recusa->texto, "Almoxarifado não encontrado ou inativo!");
    EXPECT_EQ(outra.recusa->fonte, 28);
}

// The same 40 characters are read twice. When the company prefix equals the factory digits, the
// box number is 00000112 followed by 001; without a prefix it is 00000112 alone.
TEST_F(StockReturnBoxes, WithTheCompanyPrefixTheFactoryDigitsBelongToTheBoxNumber)
{
    // A 40-character layout: box 8 + factory 3, EAN, grams, decimals, date, pieces.
    exec(
        "INSERT INTO KOVRA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, CAMPO_CHAVE, DESCRICAO, CODIGO_EMPRESA) "
        "VALUES (40, 40, 'INTERNO EMPRESA', 1)");
    // Name, first position counted from 1, and length. The fields follow each other without a gap:
    // 1 to 8, 9 to 11, 12 to 24, 25 to 31, 32, 33 to 38, 39 to 40.
    const char* itens[][3] = {{"NUMERO_CAIXA", "1", "8"},  {"CODIGO_FABRICA", "9", "3"},   {"EAN13", "12", "13"},
                              {"PESO_LIQUIDO", "25", "7"}, {"NUMERO_DECIMAIS", "32", "1"}, {"DATA_PRODUCAO", "33", "6"},
                              {"QUANTIDADE", "39", "2"}};
    int id = 400;
    for (const auto& it : itens)
        exec(
            "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, ID_PARAMETRO_CODIGO_BARRAS, "
            "COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES (:ID, 40, :C, :P, :Q)",
            {{"ID", id++}, {"C", std::string(it[0])}, {"P", std::atoi(it[1])}, {"Q", std::atoi(it[2])}});
    // Puts the box on the order under its 11-digit number. The stock row below carries the same
    // number, refers to this row by its id 39 and is marked as shipped.
    exec(
        "INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA, "
        "QUANTIDADE, PESO, FATURADO) VALUES (39, 70031, 101, '00000112001', 10, 20.6, 1)");
    exec(
        "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PESO, QUANTIDADE, "
        "ID_ITEM_PEDIDO_LOTE, EXPEDIDO, CANCELADO) VALUES (961, '00000112001', 101, 1, 20.6, 10, 39, 1, 0)");
    // Built in the layout's order: the weight 0020600 with 3 decimals is 20.6, and 261214 is 14
    // December 2026, year first.
    const std::string codigo = "00000112" + std::string("001") + "7891000001011" + "0020600" + "3" + "261214" + "10";
    ASSERT_EQ(codigo.size(), 40u);

    contexto.prefixoEmpresaEtiqueta = "001";
    const LeituraCaixa r = leitor->LeituraPorta(codigo);
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "");
    EXPECT_EQ(r.numerosCaixa, (std::vector<std::string>{"00000112001"}));

    // Without the prefix the box number is its 8 digits: not a box of the document.
    contexto.prefixoEmpresaEtiqueta.clear();
    mostradas.clear();
    // The first reading stored 00000112001, so the same label is not refused as already read: the
    // number looked for now is a different one.
    const LeituraCaixa sem = leitor->LeituraPorta(codigo);
    ASSERT_TRUE(sem.recusa);
    EXPECT_EQ(sem.recusa->id, "NAO_EXPEDIDA");
}

// Three readings of one box: no language, an unknown language, and no label to print. The first
// two write nothing, so the third can still accept the same box.
TEST_F(StockReturnBoxes, TheLabelLanguageIsRequiredOnlyWhenALabelIsPrinted)
{
    leitor->janela.imprimeEtiqueta = true;
    leitor->janela.idioma = "";
    // With the language field able to take the focus, the refusal names it in foco.
    leitor->janela.idiomaFocavel = true;
    const LeituraCaixa sem = leitor->LeituraPorta(etiqueta("00000106"));
    ASSERT_TRUE(sem.recusa);
    EXPECT_EQ(sem.recusa->texto, "Problemas ao localizar o Idioma da Etiqueta a ser Impressa!");
    EXPECT_EQ(sem.recusa->foco, "edtIdioma");
    leitor->janela.idioma = "9";
    const LeituraCaixa outro = leitor->LeituraPorta(etiqueta("00000106"));
    ASSERT_TRUE(outro.recusa);
    EXPECT_EQ(outro.recusa->texto, "Idioma da Etiqueta a ser Impressa não localizado!");
    EXPECT_EQ(outro.recusa->fonte, 23);
    EXPECT_EQ(itens(), 0);

    // The unknown language 9 stays set. Without a label to print it is neither checked nor stored,
    // so ID_IDIOMA stays null.
    leitor->janela.imprimeEtiqueta = false;
    const LeituraCaixa r = leitor->LeituraPorta(etiqueta("00000106"));
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "");
    EXPECT_TRUE(
        scalar("SELECT ID_IDIOMA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901").isNull());
    EXPECT_TRUE(labels->pedidos.empty());
}

// Entry form B: a hook of three boxes weighed together.

class ReturnHookWeighing : public test::StockReturnFixture {
protected:
    // Puts the window in the state it has after a weighing. liquido is the net weight of the whole
    // hook and porCaixa the share of one box; the count of 3 is given both to spinGancheira and to
    // the weighing, and the two must agree. formaEntrada 1 is what the item stores as "B".
    void pesagemGancheira(double liquido, double porCaixa)
    {
        leitor->janela.formaEntrada = 1;
        leitor->janela.gancheira = true;
        leitor->janela.spinGancheira = 3;
        leitor->janela.imprimeEtiqueta = true;
        leitor->janela.utilizaGancheira = true;
        leitor->janela.pesagem = PesagemRetornoCaixa{liquido, porCaixa, 3};
    }
    // The weighing code of box 00000108, product 1051.
    static std::string codigo108()
    {
        // Box, EAN, weight, decimals, date and pieces make 8 + 13 + 7 + 1 + 6 + 2 = 37 digits. The
        // weight 0003333 with 3 decimals is 3.333.
        return "00000108"
               "7891000005118"
               "0003333"
               "3"
               "261217"
               "01";
    }
};

// Three times 3.333 is only 9.999, so the last box gets 10 - 2 x 3.333 = 3.334. The first box
// keeps the number of the code, the other two receive new ones, and all three point to the same
// hook row.
TEST_F(ReturnHookWeighing, AHookOfThreeWritesThreeBoxesAddingUpAndOneHookLabelAfterTheCommit)
{
    pesagemGancheira(10.0, 3.333);
    // Enters through ProcessaCodigoBarras and not LeituraPorta, as the code comes from a weighing
    // and not from the reader's port.
    const LeituraCaixa r = leitor->ProcessaCodigoBarras(codigo108());
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "") << (mensagensWriter.empty() ? "" : mensagensWriter[0]);
    ASSERT_EQ(r.numerosCaixa.size(), 3u);
    EXPECT_EQ(r.numerosCaixa[0], "00000108");
    EXPECT_EQ(r.numerosCaixa[1], "00001000") << "further boxes from the box sequence, padded to the layout's 8 digits";
    EXPECT_EQ(r.numerosCaixa[2], "00001001");
    auto rs = connection->execute(
        "SELECT PESO, ID_GANCHEIRA, QUANTIDADE_GANCHEIRA, FORMA_ENTRADA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
        "WHERE ID_RECEPCAO_PRODUTO = 901 ORDER BY ID_ITEM_RECEPCAO_PRODUTO");
    ASSERT_EQ(rs.rows.size(), 3u);
    EXPECT_EQ(test::show(rs.rows[0][0]), "3.333");
    EXPECT_EQ(test::show(rs.rows[1][0]), "3.333");
    EXPECT_EQ(test::show(rs.rows[2][0]), "3.334") << "the last box takes the remainder: the hook adds up to 10 kg";
    for (const auto& l : rs.rows) {
        EXPECT_FALSE(l[1].isNull());
        EXPECT_EQ(test::show(l[1]), test::show(rs.rows[0][1]));
        EXPECT_EQ(test::show(l[2]), "3");
        EXPECT_EQ(test::show(l[3]), "B");
    }
    EXPECT_EQ(
        numero(
            "SELECT COUNT(*) FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA <> 57") /* the demo reversal's hook set aside */
        ,
        1);
    ASSERT_EQ(labels->pedidos.size(), 1u) << "only the hook label";
    // A hook id other than 0 tells the hook's label from that of a box.
    EXPECT_NE(labels->pedidos[0].idGancheira.number().value_or(0), 0);
    EXPECT_FALSE(labels->emTransacao[0]);
}

// With rounding on, the last box does not take the remainder: each of the three is written with
// 3.3, and the rows add up to 9.9, not to the 10 weighed.
TEST_F(ReturnHookWeighing, RoundedToOneDecimalEveryBoxCarriesTheRoundedWeight)
{
    // Changed before abre, so the return is opened with the rounding already in force.
    exec("UPDATE KOVRA_VEN.PARAMETROS SET ARREDONDA_PESO_GANCHEIRA = 1 WHERE CODIGO_EMPRESA = 1");
    abre(901);
    // Rounding is exercised together with this option; the test does not show what either does
    // alone.
    leitor->janela.permiteEnderecarCamara = true;
    pesagemGancheira(10.0, 3.3);
    const LeituraCaixa r = leitor->ProcessaCodigoBarras(codigo108());
    ASSERT_TRUE(r.recebido) << (r.recusa ? r.recusa->texto : "");
    auto rs = connection->execute("SELECT PESO FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 901");
    ASSERT_EQ(rs.rows.size(), 3u);
    for (const auto& l : rs.rows)
        EXPECT_EQ(test::show(l[0]), "3.3");
}

// A hook is written whole or not at all. When the second of three boxes fails, the first box and
// the hook row must go as well, no label may be requested, and the operator is told.
TEST_F(ReturnHookWeighing, AFailureAtTheSecondBoxWritesAndPrintsNothing)
{
    pesagemGancheira(10.0, 3.333);
    int vez = 0;
    // The first call passes and the second throws, as a full tablespace would. By then the first
    // box has been dealt with, so there is something to roll back.
    writer->depoisDaVerificacao = [&](const std::string&) {
        if (++vez == 2)
            throw DatabaseError("ORA-01653: unable to extend table");
    };
    const LeituraCaixa r = leitor->ProcessaCodigoBarras(codigo108());
    // The database error does not escape to the caller: the reading returns normally, marked as
    // not received.
    EXPECT_FALSE(r.recebido);
    EXPECT_EQ(itens(), 0) << "the half-written hook is rolled back";
    EXPECT_EQ(
        numero(
            "SELECT COUNT(*) FROM KOVRA_PCP.GANCHEIRA WHERE ID_GANCHEIRA <> 57") /* the demo reversal's hook set aside */
        ,
        0);
    EXPECT_TRUE(labels->pedidos.empty()) << "no hook label for boxes that were not written";
    EXPECT_FALSE(sessao->inTransaction());
    ASSERT_FALSE(dialogos->shown.empty());
    // rfind from position 0 matches only at the start, which leaves room for further text after
    // the carriage return.
    EXPECT_EQ(dialogos->shown.back().text.rfind("Problemas ao Gravar o Item da Recepção!\r", 0), 0u);
}

} // namespace
