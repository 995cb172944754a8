// The schema: every table and column the reception, label and shell code names exists; the
// database file opens in a plain SQLite handle; creation refuses an existing file.
#include "fixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace kovra::plantdb::test {
namespace {

// "KOVRA_VEN.PRODUTO" is the table KOVRA_VEN__PRODUTO of the one database file.
std::string engineName(const std::string& oracleName)
{
    // The name must hold a dot. Without one, find gives npos, npos + 1 wraps to 0, and "X" would
    // come out as "X__X".
    auto dot = oracleName.find('.');
    return oracleName.substr(0, dot) + "__" + oracleName.substr(dot + 1);
}

// Each line of the list is a table name followed by its columns, split at blanks. Gaps are
// gathered in one string and checked at the end, so a single run reports them all instead of
// stopping at the first.
TEST_F(PlantDb, EveryListedTableAndColumnExists)
{
    std::ifstream in(std::string(KOVRA_PLANTDB_SOURCE_DIR) + "/expected-columns.txt");
    // Fatal, because a stream that did not open would skip the loop and leave nothing to report as
    // missing.
    ASSERT_TRUE(in) << "expected-columns.txt not found";
    std::string line, missing;
    int tables = 0, columns = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string table;
        words >> table;
        ++tables;
        auto info = conn->executeNative("PRAGMA table_info(" + engineName(table) + ")");
        if (info.rows.empty()) {
            missing += "\n  table " + table;
            // The columns of a missing table are neither counted nor reported one by one; the
            // table's own line says enough.
            continue;
        }
        std::set<std::string> have;
        // In a table_info row, field 1 is the column's name and field 2 its declared type.
        for (const auto& row : info.rows)
            have.insert(show(row[1]));
        std::string col;
        while (words >> col) {
            ++columns;
            if (!have.count(col))
                missing += "\n  column " + table + "." + col;
        }
    }
    // These floors keep the test from passing on an empty or cut-off list, where nothing would be
    // missing because nothing was asked.
    EXPECT_GT(tables, 100);
    EXPECT_GT(columns, 600);
    EXPECT_TRUE(missing.empty()) << "missing from the plant database:" << missing;
}

TEST_F(PlantDb, DateColumnsAreDeclaredDate)
{
    auto info = conn->executeNative("PRAGMA table_info(KOVRA_VEN__RECEPCAO_PRODUTO)");
    std::map<std::string, std::string> types;
    for (const auto& row : info.rows)
        types[show(row[1])] = show(row[2]);
    // operator[] gives an empty string for a column that does not exist, so a missing column fails
    // here as well as a wrongly typed one.
    EXPECT_EQ(types["DATA_RECEPCAO"], "DATE");
    EXPECT_EQ(types["DATA_ENCERRAMENTO"], "DATE");
    EXPECT_EQ(types["HORA_INICIO"], "DATE");
}

TEST_F(PlantDb, BoxNumbersKeepTheirLeadingZeros)
{
    // The comparison is on text: a column with numeric affinity would turn '00000101' into 101 and
    // lose the zeros.
    EXPECT_EQ(show(one("SELECT NUMERO_CAIXA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 1")), "00000101");
    EXPECT_EQ(
        show(one(
            "SELECT NUMERO_CAIXA FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE ID_CONSISTENCIA_ITEM_RECEPCAO = 1")),
        "00000201001");
}

TEST_F(PlantDb, TheFileOpensInAPlainSqliteHandle)
{
    // The fixture lets go of its connection first, so what follows reads the file through SQLite
    // alone.
    conn.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Nothing translates dotted names on this handle, so the statement uses the double-underscore
    // table name itself.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT RAZAO_SOCIAL FROM KOVRA_FIS__EMPRESA WHERE CODIGO_EMPRESA = 1", -1, &st,
                                 nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement and is valid only until the next step or finalize, so it
    // is compared before the clean-up. The accented letter also checks that the name is stored as
    // UTF-8.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "Frigorífico Vale Verde Ltda");
    // The statement goes before the handle: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is still open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(PlantDb, CreatingOverAnExistingDatabaseIsRefusedAndChangesNothing)
{
    auto before = count("SELECT COUNT(1) FROM KOVRA_VEN.PRODUTO");
    conn.reset();
    EXPECT_THROW(createDatabase(path, true), DatabaseError);
    // The fixture's connection is opened again on the same path, so the second count reads what
    // the refused creation left in the file.
    conn = openPlantConnection(path);
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.PRODUTO"), before);
}

TEST(PlantDbCreate, AFailedCreationLeavesNoFile)
{
    QTemporaryDir dir;
    auto path = dir.filePath("broken.db").toStdString();
    QTemporaryDir data;
    // A copy of the scripts with a broken demo file.
    std::string src = KOVRA_PLANTDB_SOURCE_DIR;
    std::filesystem::copy(src, data.path().toStdString(), std::filesystem::copy_options::recursive);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before createDatabase reads the scripts.
    std::ofstream(data.filePath("demo/99_broken.sql").toStdString())
        << "INSERT INTO KOVRA_VEN.NAO_EXISTE (X) VALUES (1);\n";
    // This points createDatabase at the copied scripts. The variable holds for the whole process,
    // so it is removed right after the call; EXPECT_THROW does not leave the test when it fails,
    // so the removal still runs.
    qputenv("KOVRA_PLANTDB_DIR", data.path().toUtf8());
    EXPECT_THROW(createDatabase(path, true), DatabaseError);
    qunsetenv("KOVRA_PLANTDB_DIR");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PlantDb, DemoPlantHasWhatTheWindowsNeed)
{
    // One company with its settings row; products with EAN-13 codes and tares.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA.CONFIG_KOVRA"), 1);
    EXPECT_GE(count("SELECT COUNT(1) FROM KOVRA_VEN.PRODUTO_EAN WHERE LENGTH(CODIGO_EAN) = 13"), 4);
    // EAN-13 and EAN-8 codes with their check digits (weights 1,3,... and 3,1,... from the left).
    for (const auto& row : q("SELECT CODIGO_EAN FROM KOVRA_VEN.PRODUTO_EAN").rows) {
        std::string ean = show(row[0]);
        // Fatal, because the sum below needs a last digit to compare with: an empty code would
        // make size() - 1 wrap around.
        ASSERT_TRUE(ean.size() == 13 || ean.size() == 8) << ean;
        const std::size_t n = ean.size() - 1;
        int sum = 0;
        // The weight depends on the distance to the check digit, so one formula serves both
        // lengths: the digit beside it has n - i = 1 and weighs 3. The first digit weighs 1 in an
        // EAN-13 (n = 12, even) and 3 in an EAN-8 (n = 7, odd).
        for (std::size_t i = 0; i < n; ++i)
            sum += (ean[i] - '0') * (((n - i) % 2) ? 3 : 1);
        // A sum of 89 gives 10 - 9 = 1. A sum of 90 gives 10 - 0 = 10, which the outer % 10 turns
        // into 0.
        EXPECT_EQ((10 - sum % 10) % 10, ean[n] - '0') << ean;
    }
    EXPECT_GT(number(one("SELECT KOVRA_VEN.PESO_BRUTO_PRODUTO(101, 0, 10, 1) FROM DUAL")), 0.0);
    // Barcode layouts for several code lengths, ZPL and fixed-width label layouts.
    EXPECT_GE(count("SELECT COUNT(DISTINCT CAMPO_CHAVE) FROM KOVRA_PCP.PARAMETRO_CODIGO_BARRAS"), 2);
    // The caret is a plain character in LIKE; ^XA is the command that opens a ZPL label.
    EXPECT_GE(count("SELECT COUNT(1) FROM KOVRA_VEN.LAYOUT_EXP WHERE NOVO_LAYOUT = 1 AND LAYOUT_ETIQUETA LIKE '^XA%'"),
              1);
    // A null NOVO_LAYOUT counts as 0 here, and the layout must have at least one register with
    // FIXO = 1.
    EXPECT_GE(
        count("SELECT COUNT(1) FROM KOVRA_VEN.LAYOUT_EXP L WHERE NVL(NOVO_LAYOUT, 0) = 0 AND EXISTS "
              "(SELECT 1 FROM KOVRA_VEN.LAYOUT_EXP_REGISTRO R WHERE R.ID_LAYOUT_EXP = L.ID_LAYOUT_EXP AND R.FIXO = 1)"),
        1);
    // A station with scale, reader and printer, merged as the peripheral settings read them.
    auto st = q("SELECT NVL(PBI.PORTA, P.PORTA) PORTA, P.PORTA_LEITOR, P.PORTA_IMPRESSORA_1, NVL(B.ROTINA, 'G') ROTINA "
                "FROM KOVRA_PCP.PARAMETRO_BALANCA P "
                "LEFT JOIN KOVRA_PCP.PARAMETRO_BALANCA_ITEM PBI ON P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA "
                "LEFT JOIN KOVRA_PCP.BALANCA B ON PBI.ID_BALANCA = B.ID_BALANCA "
                "WHERE P.ESTACAO = 'KOVRA-DEMO' AND P.CODIGO_EMPRESA = 1 AND NVL(PBI.PADRAO, 1) = 1");
    // Exactly one row: a second item with PADRAO 1 or null would join as another row and make the
    // station's settings ambiguous. A station without items would still give its row, with the
    // port taken from the station itself.
    ASSERT_EQ(st.rows.size(), 1u);
    EXPECT_EQ(show(st.rows[0][0]), "COM1");
    EXPECT_EQ(show(st.rows[0][1]), "COM2");
    EXPECT_EQ(show(st.rows[0][2]), "LPT1");
    // Announced boxes of one transfer, a supplier.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE SEQUENCIAL_ROMANEIO = 800 "
                    "AND CODIGO_EMPRESA_DESTINO = 1 AND ID_ITEM_RECEPCAO_PRODUTO IS NULL"),
              4);
    EXPECT_GE(count("SELECT COUNT(1) FROM KOVRA_MAT.FORNECEDOR"), 1);
}

// The shipment as the full-layout certificate reads it: class query, items and the lot marking.
TEST_F(PlantDb, DemoShipmentFeedsTheCertificateQueries)
{
    auto cls = q("SELECT DISTINCT NVL(PROD.COMESTIVEL,0) COMESTIVEL "
                 "  FROM KOVRA_MAT.NOTA_SAIDA NOTA "
                 "     , KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM "
                 "     , KOVRA_VEN.PRODUTO PROD"
                 " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA"
                 "   AND ITEM.SEQUENCIAL_PRODUTO    = PROD.SEQUENCIAL_PRODUTO "
                 "   AND NOTA.SEQUENCIAL_PEDIDO     = :SEQUENCIAL_PEDIDO",
                 {{"SEQUENCIAL_PEDIDO", 7001}});
    // DISTINCT folds the order's items together, so one row means that all its products share the
    // same COMESTIVEL value, null counting as 0.
    ASSERT_EQ(cls.rows.size(), 1u);
    EXPECT_EQ(number(cls.rows[0][0]), 1.0);

    // The item query takes its order numbers from the rows with CHAVE = 0, so they must be in
    // place before it runs.
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7001)");
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7002)");
    q("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7004)");
    auto items = q(
        "SELECT NVL(C.DESCRICAO, NVL(PROD.DESCRICAO_CERTIFICADO, PROD.DESCRICAO_FATURAMENTO)) DESCRICAO, "
        "ITEM.PESO, ITEM.QUANTIDADE, PROD.NATUREZA_VOLUME, CLIENTE.RAZAO_SOCIAL CONSIGNATARIO, "
        "CLIENTE.CIDADE || ' - ' || CLIENTE.UF DESTINO, ROMANEIO.NUMERO_LACRE, "
        "SUBSTR(KOVRA_FRO.DESCRICAO_EQUIPAMENTO(ROMANEIO.CODIGO_VEICULO),1,100)||' PLACA: '||ROMANEIO.PLACA_VEICULO MEIO_TRANSPORTE "
        "FROM KOVRA_MAT.NOTA_SAIDA NOTA "
        "JOIN KOVRA_VEN.ITEM_SAIDA_PRODUTO ITEM ON ITEM.SEQUENCIAL_NOTA_SAIDA = NOTA.SEQUENCIAL_NOTA_SAIDA "
        "JOIN KOVRA_VEN.PRODUTO PROD ON PROD.SEQUENCIAL_PRODUTO = ITEM.SEQUENCIAL_PRODUTO "
        "JOIN KOVRA_FIN.CLIENTE CLIENTE ON CLIENTE.CODIGO_CLIENTE = NOTA.CODIGO_CLIENTE "
        "JOIN KOVRA_VEN.ROMANEIO ROMANEIO ON ROMANEIO.SEQUENCIAL_ROMANEIO = NOTA.SEQUENCIAL_ROMANEIO "
        "LEFT JOIN KOVRA_VEN.COMPOSICAO_CERTIFICADO C ON C.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO "
        "WHERE NOTA.SITUACAO IN ('G', 'I') "
        "AND NOTA.SEQUENCIAL_PEDIDO IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0) "
        "ORDER BY NOTA.NOTA_SAIDA, PROD.CODIGO_PRODUTO");
    // The checks below go by position, which the ordering by note and then product code keeps
    // stable. The inner joins drop a note without its client or ROMANEIO row, while a product
    // without a COMPOSICAO_CERTIFICADO row stays and takes its description from the product.
    ASSERT_EQ(items.rows.size(), 4u);
    EXPECT_EQ(show(items.rows[0][4]), "SUPERMERCADOS BOA COMPRA LTDA");
    EXPECT_EQ(show(items.rows[0][5]), "GOIANIA - GO");
    EXPECT_EQ(show(items.rows[3][0]), "GORDURA BOVINA INDUSTRIAL (SEBO)");
    EXPECT_EQ(show(items.rows[0][7]), "CAMINHAO BAU FRIGORIFICO VOLVO FH PLACA: ABC1D23");

    // Lot marking of order 7002's acem: only the box of the ordering company's SIF is marked.
    auto marked = q(
        "UPDATE KOVRA_PCP.LOTE_ENTRADA SET TIPO_DOCUMENTO = 'C', NUMERO_DOCUMENTO = 55 "
        "WHERE ID_LOTE_ENTRADA IN (SELECT LE.ID_LOTE_ENTRADA FROM KOVRA_FIS.EMPRESA E, KOVRA_VEN.PEDIDO P, "
        "KOVRA_VEN.ITEM_PEDIDO IP, KOVRA_VEN.ITEM_PEDIDO_LOTE IPL, KOVRA_PCP.LOTE_ENTRADA LE "
        "WHERE E.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND P.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO "
        "AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO AND IPL.ID_ITEM_PEDIDO_LOTE = LE.ID_ITEM_PEDIDO_LOTE "
        "AND TO_CHAR(E.SIF) = LE.CODIGO_SIF AND P.SEQUENCIAL_PEDIDO = 7002 AND IP.SEQUENCIAL_PRODUTO = 103)");
    EXPECT_EQ(marked.rowsAffected, 1);
    // Asking for the null and expecting 1 shows both that box 5 exists and that the update passed
    // it by; expecting no marked row would also hold if the box were gone.
    EXPECT_EQ(count("SELECT COUNT(1) FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_LOTE_ENTRADA = 5 AND TIPO_DOCUMENTO IS NULL"),
              1);
}

} // namespace
} // namespace kovra::plantdb::test

namespace kovra::plantdb::test {
namespace {

TEST(PlantDbCreate, AnInMemoryDatabaseHasSchemaDemoAndSequences)
{
    // An in-memory database lives only as long as its connection, so everything here runs on the
    // one createDatabase returns.
    auto conn = createDatabase(":memory:", true);
    EXPECT_EQ(number(conn->execute("SELECT COUNT(1) FROM KOVRA_VEN.PRODUTO").rows[0][0]), 6.0);
    // Reading NEXTVAL uses the number up: this takes 1000, so the lot made by the trigger below
    // gets 1001. Another read in between would shift that figure.
    EXPECT_EQ(number(conn->execute("SELECT KOVRA_PCP.SQ_LOTE_ENTRADA.NEXTVAL FROM DUAL").rows[0][0]), 1000.0);
    // The triggers came along.
    conn->execute("INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA) VALUES (1, 1)");
    // The test writes no lot itself; inserting the item is what makes the LOTE_ENTRADA row that
    // the next query finds by the item's id.
    conn->execute(
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, NUMERO_CAIXA, "
        "SEQUENCIAL_PRODUTO, PESO) VALUES (1, 1, '00000001', 101, 10)");
    EXPECT_EQ(
        number(conn->execute("SELECT ID_LOTE_ENTRADA FROM KOVRA_PCP.LOTE_ENTRADA WHERE ID_ITEM_RECEPCAO_PRODUTO = 1")
                   .rows[0][0]),
        1001.0);
}

TEST(PlantDbCreate, SchemaWithoutDemoIsEmpty)
{
    // Declared before the connection, so it is destroyed after it and the database is closed
    // before its directory is removed.
    QTemporaryDir dir;
    auto conn = createDatabase(dir.filePath("empty.db").toStdString(), false);
    EXPECT_EQ(number(conn->execute("SELECT COUNT(1) FROM KOVRA_VEN.PRODUTO").rows[0][0]), 0.0);
    EXPECT_EQ(number(conn->execute("SELECT COUNT(1) FROM KOVRA.CONFIG_KOVRA").rows[0][0]), 0.0);
    // Without the demo rows this sequence starts at 1.
    EXPECT_EQ(number(conn->execute("SELECT KOVRA_VEN.SQ_RECEPCAO_PRODUTO.NEXTVAL FROM DUAL").rows[0][0]), 1.0);
}

} // namespace
} // namespace kovra::plantdb::test
