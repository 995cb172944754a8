/*
 * Prepares the database rows, the reader and the writer that carry one supplier label through to
 * an item row. SetUp lets the base fixture build the plant, adds the supplier, its material codes,
 * the invoice and the layout, then opens the reception and wires the reader to the writer. A label
 * read by leitor reaches escritor through a callback, and messages for the operator land in
 * mostrados instead of on a screen. Tests then change rows, window settings or hooks to reach the
 * case they need.
 */
#pragma once
// A purchase (reception 910, entity 3001 "BOA COMPRA" as supplier, invoice 9501 of material 5001
// into warehouse 10) on the demo plant, with a 44-character label layout of the supplier:
//   product (material code) 1-6, net weight 7-12 (2 decimals), production date 13-18 (YYMMDD),
//   quantity 19-21, gross weight 22-27 (2 decimals), validity and tare computed; a label is
//   received once.
#include "reception/writing/writer_fixture.h"

#include "reception/reading/supplier_label_reader.h"

#include <string>
#include <tuple>
#include <vector>

namespace kovra::reception::test {

// 123456 | 012345 | 261210 | 012 | 012495 | LOTE0000000000001 (44 characters).
inline const std::string kEtiqueta44 = "123456012345261210012012495LOTE0000000000001";

// Material 5001 answers to the supplier's code 123456, and 5002 to both CF-02 and 1234, so a test
// picks the product through the code it puts in the label. The codes hang on entity 4, while the
// layout and the invoice hang on supplier 3001.
class SupplierTest : public WriterTest {
public:
    void SetUp() override
    {
        // The base goes first because the statements below build on rows they do not insert, such
        // as product 101.
        WriterTest::SetUp();
        // Supplier 3001 may already exist, so its insert is conditional and the UPDATE sets the
        // SIF either way. The gross weight of 21 given to product 101 is what a layout with a
        // computed gross weight is expected to return.
        for (
            const char* sql : {
                "INSERT INTO KOVRA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, NOME, SIF) SELECT 3001, 4, 'BOA COMPRA', 4321 FROM DUAL "
                "WHERE NOT EXISTS (SELECT 1 FROM KOVRA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 3001)",
                "UPDATE KOVRA_MAT.FORNECEDOR SET SIF = 4321 WHERE CODIGO_FORNECEDOR = 3001",
                "INSERT INTO KOVRA_MAT.MATERIAL_FORNECEDOR (ID_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, ID_ENTIDADE, "
                "CODIGO_MATERIAL_FORNECEDOR) VALUES (9101, 5001, 4, '123456')",
                "INSERT INTO KOVRA_MAT.MATERIAL_FORNECEDOR (ID_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, ID_ENTIDADE, "
                "CODIGO_MATERIAL_FORNECEDOR) VALUES (9102, 5002, 4, 'CF-02')",
                "INSERT INTO KOVRA_MAT.MATERIAL_FORNECEDOR (ID_MATERIAL_FORNECEDOR, CODIGO_MATERIAL, ID_ENTIDADE, "
                "CODIGO_MATERIAL_FORNECEDOR) VALUES (9103, 5002, 4, '1234')",
                "UPDATE KOVRA_VEN.PRODUTO SET PESO_BRUTO = 21 WHERE SEQUENCIAL_PRODUTO = 101",
                "INSERT INTO KOVRA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, "
                "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL) VALUES (9501, 'A', 1, 9501, '1', 3001, "
                "TO_DATE('14/12/2026', 'DD/MM/YYYY'), TO_DATE('15/12/2026', 'DD/MM/YYYY'), 5000)",
                "INSERT INTO KOVRA_MAT.ITEM_ENTRADA (ID_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                "CODIGO_ALMOXARIFADO, QUANTIDADE, PESO) VALUES (95011, 9501, 5001, 10, 10, 250)",
                "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, SITUACAO, CODIGO_EMPRESA, DATA_RECEPCAO, "
                "CODIGO_ALMOXARIFADO, ID_DESTINO_RECEPCAO_PRODUTO, TIPO_RECEPCAO, FORMA_ENTRADA, TIPO_DOCUMENTO, ID_ENTIDADE, "
                "NUMERO_NOTA_ENTRADA, SERIE, USUARIO_INICIO) VALUES (910, 'A', 1, TO_DATE('16/12/2026', 'DD/MM/YYYY'), 10, 1, "
                "'C', 'L', 'N', 4, 9501, '1', 'KOVRA')",
                "INSERT INTO KOVRA_MAT.CODBAR_FORNECEDOR (ID_CODBAR_FORNECEDOR, TAMANHO_CODBAR, CODIGO_FORNECEDOR, "
                "PERMITE_LEITURA_ETQ_REPETIDA) VALUES (91, 44, 3001, 0)",
            })
            session->execute(sql);
        // Positions count from 1: the net weight at 7 with length 6 covers 012345, and format 2
        // makes it 123.45. Computed fields have position and length 0, as the label does not hold
        // them, and a last argument of 1.
        campo(1, "CODIGO_PRODUTO", 1, 6, "C");
        campo(2, "PESO_LIQUIDO", 7, 6, "C", "2");
        campo(3, "DATA_PRODUCAO", 13, 6, "C", "YYMMDD");
        campo(4, "DATA_VALIDADE", 0, 0, "C", "", "", 1);
        campo(5, "QUANTIDADE", 19, 3, "C");
        campo(6, "PESO_BRUTO", 22, 6, "C", "2");
        campo(7, "TARA_TOTAL", 0, 0, "C", "", "", 1);
        abreRecepcao(910);
        // The callback looks at escritor when it runs, not when it is created, so the reader can
        // be built before the writer. No label may be read until the next statement has filled
        // escritor, or the callback would dereference a null pointer.
        leitor = std::make_unique<SupplierLabelReader>(
            contexto, [this](const ItemRecepcao& i) { return escritor->GravaItemRecepcao(i); });
        escritor = std::make_unique<ItemWriter>(writer(ItemWriterProfile::etiquetaFornecedor()));
        leitor->janela.idioma = "1";
        leitor->janela.portaImpressora = "LPT1";
        leitor->janela.permiteEnderecarCamara = 1;
        leitor->ganchos.DefineImpressaoEtiqueta = [](double) { return true; };
        leitor->ganchos.mostra = [this](const std::string& t, int fonte, bool erro) {
            mostrados.emplace_back(t, fonte, erro);
        };
    }
    void TearDown() override
    {
        // The reader's callback uses the writer, so the reader goes first, and both are gone
        // before the base fixture is torn down.
        leitor.reset();
        escritor.reset();
        WriterTest::TearDown();
    }

    // A field row of the supplier's 44-character layout.
    void campo(int id, const std::string& nome, int posicao, int tamanho, const std::string& tipo,
               const std::string& formato = "", const std::string& casoNulo = "", int calcula = 0, int layout = 91)
    {
        // The row id is 9100 + id + layout * 100, so id 1 of layout 91 becomes 18201; ids stay
        // unique while id is below 100. An empty formato or casoNulo is stored as null.
        session->execute(
            "INSERT INTO KOVRA_MAT.CODBAR_FORNECEDOR_CAMPO (ID_CODBAR_FORNECEDOR_CAMPO, ID_CODBAR_FORNECEDOR, "
            "CAMPO, POSICAO, TAMANHO, TIPO, FORMATO, CASO_NULO, CALCULA_CAMPO, CODIGO_FORNECEDOR) "
            "VALUES (:ID, :L, :C, :P, :T, :TI, :F, :N, :CA, 3001)",
            {{"ID", 9100 + id + layout * 100},
             {"L", layout},
             {"C", nome},
             {"P", posicao},
             {"T", tamanho},
             {"TI", tipo},
             {"F", formato.empty() ? db::Value() : db::Value(formato)},
             {"N", casoNulo.empty() ? db::Value() : db::Value(casoNulo)},
             {"CA", calcula}});
    }
    // Counts rows in the table, so a test sees what was written and not what the reader reported.
    double itens(double recepcao = 910)
    {
        return conta("SELECT COUNT(*) FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = :R",
                     {{"R", recepcao}});
    }

    std::unique_ptr<ItemWriter> escritor;
    std::unique_ptr<SupplierLabelReader> leitor;
    // Message, fonte and error flag in the order shown. Readings add to it, so a test that checks
    // a later message by index clears it first.
    std::vector<std::tuple<std::string, int, bool>> mostrados;
};

} // namespace kovra::reception::test
