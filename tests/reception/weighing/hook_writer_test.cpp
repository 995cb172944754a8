/*
 * Runs the database hook writer and the two warehouse checks against the demo database, with
 * reception 9101 as the current record. The writer takes the storage address from the destination
 * of that record and the production line from the company, then adds the row and returns its id.
 * Without an address it throws before writing. The warehouse checks only read: they give back an
 * optional message, which is empty when the warehouse is active.
 */
#include "reception/weighing/hook_writer.h"

#include "demo_database.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/db/errors.h"
#include "platform/sqlite/oracle_dialect.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

class HookWriterTest : public test::DemoDatabase {
protected:
    // The context holds a plain pointer to the opened query, so the query must stay open and alive
    // as long as a writer uses the context.
    void SetUp() override
    {
        DemoDatabase::SetUp();
        s = session(db::kDataBase);
        connection->execute(
            "INSERT INTO KOVRA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, TIPO_RECEPCAO,"
            " ID_DESTINO_RECEPCAO_PRODUTO) VALUES (9101, 1, 'C', 2)");
        registro = std::make_unique<db::Query>(s);
        registro->setSqlText("SELECT * FROM KOVRA_VEN.RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9101");
        registro->open();
        contexto.session = s;
        contexto.record = registro.get();
        contexto.codigoEmpresa = 1;
    }
    // The query goes first, while the database it reads from still exists.
    void TearDown() override
    {
        registro.reset();
        DemoDatabase::TearDown();
    }
    std::shared_ptr<db::Session> s;
    std::unique_ptr<db::Query> registro;
    ReceptionContext contexto;
};

TEST_F(HookWriterTest, HookRowOfTheDestinationsAddressTheCompanysLineTodayAndTheUser)
{
    sqlite::OracleDialect::setUser(*connection, "oper_a");
    // The clock is fixed at 9:30, yet DATA_CRIACAO is expected at midnight of that day: the row
    // keeps the date without the time.
    db::ScopedClock relogio([] { return db::makeDateTime(2026, 12, 18, 9, 30).days; });
    DbHookWriter w(contexto);
    const double id = w.InsereGancheira(1, 100, 3);
    ASSERT_GT(id, 0);
    const auto linha = connection->execute("SELECT SEQUENCIAL_PRODUTO, ID_ENDERECO_ALMOXARIFADO, ID_LINHA_PRODUCAO,"
                                           " DATA_CRIACAO, USUARIO_CRIACAO, DATA_DESMONTAGEM FROM KOVRA_PCP.GANCHEIRA"
                                           " WHERE ID_GANCHEIRA = :I",
                                           {{"I", id}});
    ASSERT_EQ(linha.rows.size(), 1u);
    EXPECT_EQ(show(linha.rows[0][0]), "1");
    EXPECT_EQ(show(linha.rows[0][1]), "2");
    EXPECT_EQ(show(linha.rows[0][2]), "2") << "the company's line of process T";
    EXPECT_EQ(linha.rows[0][3], db::Value(db::makeDateTime(2026, 12, 18)));
    // The user was set in lower case and is stored in upper case, as the database reports user
    // names.
    EXPECT_EQ(show(linha.rows[0][4]), "OPER_A");
    EXPECT_TRUE(linha.rows[0][5].isNull());
    EXPECT_GT(w.InsereGancheira(1, 50, 2), id) << "each hook its own id";
}

// The count before and after shows that the refusal comes ahead of the insert. FAIL inside the try
// block catches the case where nothing is thrown.
TEST_F(HookWriterTest, ADestinationWithoutStorageAddressIsRefusedAndNothingWritten)
{
    connection->execute("UPDATE KOVRA_VEN.DESTINO_RECEPCAO_PRODUTO SET ID_ENDERECO_ALMOXARIFADO = NULL"
                        " WHERE ID_DESTINO_RECEPCAO_PRODUTO = 2");
    DbHookWriter w(contexto);
    const auto antes = show(scalar("SELECT COUNT(1) FROM KOVRA_PCP.GANCHEIRA"));
    try {
        w.InsereGancheira(1, 100, 3);
        FAIL() << "no address, no hook";
    } catch (const OperatorError& e) {
        EXPECT_STREQ(e.what(), "Endereço Almoxarifado não localizado para o Destino Informado!");
    }
    EXPECT_EQ(show(scalar("SELECT COUNT(1) FROM KOVRA_PCP.GANCHEIRA")), antes);
}

TEST_F(HookWriterTest, WarehouseActivityOfProductAndMaterial)
{
    // The check takes the product code as a number, so the lowest code of material 5001 is
    // converted. If there is no such product the result is 0 and the next assertion stops the
    // test.
    const double produto =
        scalar("SELECT MIN(TO_NUMBER(CODIGO_PRODUTO)) FROM KOVRA_VEN.PRODUTO WHERE CODIGO_MATERIAL = 5001")
            .number()
            .value_or(0);
    ASSERT_GT(produto, 0);
    EXPECT_FALSE(AlmoxarifadoInativoProduto(*s, 10, "10", produto, "P"));
    // A missing stock row counts as inactive, just like a row with ATIVO 0. The texts passed in
    // serve only for the message.
    EXPECT_EQ(
        AlmoxarifadoInativoProduto(*s, 11, "11 - OUTRO", produto, "1001 - PICANHA").value_or(""),
        "O almoxarifado 11 - OUTRO não está ativo para o Produto 1001 - PICANHA! Verifique os dados no cadastro de "
        "Produto !")
        << "no stock row there";
    connection->execute("UPDATE KOVRA_MAT.ESTOQUE SET ATIVO = 0 WHERE CODIGO_MATERIAL = 5001");
    EXPECT_TRUE(AlmoxarifadoInativoProduto(*s, 10, "10", produto, "P"));

    // Only material 5001 was switched off above, so 5002 still passes.
    EXPECT_FALSE(AlmoxarifadoInativoMaterial(*s, 0, "0", 5002, "5002")) << "warehouse 0: the material's own";
    EXPECT_EQ(
        AlmoxarifadoInativoMaterial(*s, 0, "0", 5001, "5001 - PICANHA BOVINA").value_or(""),
        "O almoxarifado 0 não está ativo para o Material 5001 - PICANHA BOVINA! Verifique os dados no cadastro de "
        "Materiais !");
}

} // namespace
