// Pipelined functions read as tables: "FROM TABLE(SCHEMA.PKG.FN(args)) T".
#include "test_support.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/routines.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

namespace {

// PPL_NUMEROS(p_ate): N = 1..p_ate with its text; PPL_ITENS(p_pedido): the order's items as the
// caller's session sees them; PPL_FALHA(): raises.
std::shared_ptr<RoutineRegistry> registro()
{
    auto r = std::make_shared<RoutineRegistry>();
    r->addTableFunction("KOVRA_VEN.PKG_TESTE.PPL_NUMEROS", {"N", "TEXTO"}, {"P_ATE"}, [](RoutineContext& ctx) {
        TableRows rows;
        // A null argument counts as 0, and the loop then yields no rows.
        const auto ate = ctx.integer(0).value_or(0);
        for (std::int64_t n = 1; n <= ate; ++n)
            rows.push_back({db::Value(n), db::Value("n" + std::to_string(n))});
        return rows;
    });
    r->addTableFunction(
        "KOVRA_VEN.PKG_TESTE.PPL_ITENS", {"ID", "PESO"}, {"P_PEDIDO", "P_MINIMO"}, [](RoutineContext& ctx) {
            // Querying through ctx is what lets the function see the caller's uncommitted rows.
            // The select list must keep the order of the declared columns, ID then PESO, because
            // the rows are returned as they come.
            auto rs = ctx.execute("SELECT ID, PESO FROM KOVRA_VEN.ITEM WHERE PEDIDO = :P AND PESO >= :M ORDER BY ID",
                                  {{"P", ctx.arg(0)}, {"M", ctx.arg(1)}});
            return rs.rows;
        });
    // The return type is spelled out because the body only raises: without a return statement the
    // lambda would be deduced as void.
    r->addTableFunction("KOVRA_VEN.PKG_TESTE.PPL_FALHA", {"X"}, {}, [](RoutineContext& ctx) -> TableRows {
        ctx.raiseApplicationError(20064, "Nota não encontrada.");
    });
    return r;
}

// Order 10 has items of weight 5 and 15, order 11 one of 25; the expected rows below are worked
// out from these.
std::shared_ptr<SqliteConnection> conexao()
{
    auto c = openOracle(":memory:", registro());
    c->execute("CREATE TABLE KOVRA_VEN.ITEM (ID NUMBER, PEDIDO NUMBER, PESO NUMBER(15,3))");
    c->execute("INSERT INTO KOVRA_VEN.ITEM VALUES (1, 10, 5)");
    c->execute("INSERT INTO KOVRA_VEN.ITEM VALUES (2, 10, 15)");
    c->execute("INSERT INTO KOVRA_VEN.ITEM VALUES (3, 11, 25)");
    return c;
}

TEST(TableFunction, SelectedJoinedFilteredAndOrdered)
{
    auto c = conexao();
    EXPECT_EQ(rows(c->execute("SELECT * FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NUMEROS(3))")), "1|n1\n2|n2\n3|n3");
    // The name is in lower case and the argument is a bind. The function gives 1 to 5, the join
    // keeps the IDs 1 to 3, the filter drops 1, and the descending order puts 3 before 2.
    EXPECT_EQ(rows(c->execute("SELECT T.TEXTO, I.PESO FROM TABLE(kovra_ven.pkg_teste.ppl_numeros(:ATE)) T,"
                              " KOVRA_VEN.ITEM I WHERE I.ID = T.N AND T.N > 1 ORDER BY T.N DESC",
                              {{"ATE", 5}})),
              "n3|25\nn2|15");
    // Here the schema is left out and the argument is an expression, 2 * 5, giving ten rows.
    EXPECT_EQ(show(scalar(*c, "SELECT COUNT(1) FROM TABLE(PKG_TESTE.PPL_NUMEROS(2 * 5)) T")), "10");
    // Two calls with different arguments in one statement: 1, 2 and 1, 2, 3 merge into three rows,
    // since UNION removes duplicates.
    EXPECT_EQ(rows(c->execute("SELECT X.N FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NUMEROS(2)) X"
                              " UNION SELECT Y.N FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NUMEROS(3)) Y ORDER BY 1")),
              "1\n2\n3");
}

TEST(TableFunction, RowsAreComputedOnTheCallersSessionUncommittedRowsIncluded)
{
    auto c = conexao();
    c->begin();
    c->execute("INSERT INTO KOVRA_VEN.ITEM VALUES (4, 10, 30)");
    // The minimum of 10 drops item 1 (weight 5) and keeps item 2 and the uncommitted item 4.
    EXPECT_EQ(rows(c->execute("SELECT ID, PESO FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_ITENS(10, 10)) I")), "2|15\n4|30");
    c->rollback();
    // After the rollback item 4 is gone, while the minimum of 0 lets item 1 back in.
    EXPECT_EQ(rows(c->execute("SELECT ID FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_ITENS(10, 0)) I")), "1\n2");
}

TEST(TableFunction, UnknownNameWrongArityAndARoutinesErrorAreRefused)
{
    auto c = conexao();
    // Returns the error's text, or "(no error)" when the statement succeeds, so a missing refusal
    // fails the searches below.
    const auto erro = [&](const std::string& sql) {
        try {
            c->execute(sql);
        } catch (const DatabaseError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_NE(erro("SELECT * FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NADA(1))").find("PPL_NADA"), std::string::npos);
    EXPECT_NE(erro("SELECT * FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NUMEROS(1, 2))").find("PPL_NUMEROS"),
              std::string::npos);
    // PPL_NUMEROS declares one parameter, so a call with none is refused as well as the call with
    // two above.
    EXPECT_NE(erro("SELECT * FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NUMEROS())").find("PLS-306"), std::string::npos);
    EXPECT_NE(erro("SELECT * FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_FALHA())").find("ORA-20064: Nota não encontrada."),
              std::string::npos);
    EXPECT_EQ(show(scalar(*c, "SELECT COUNT(1) FROM TABLE(KOVRA_VEN.PKG_TESTE.PPL_NUMEROS(4)) T")), "4")
        << "the connection goes on after the refusals";
}

// The connection and the test share one registry object, so a function added after opening is
// still found when the statement runs.
TEST(TableFunction, RegisteredAfterTheConnectionOpened)
{
    auto registry = registro();
    auto c = openOracle(":memory:", registry);
    registry->addTableFunction("KOVRA.PKG_TESTE.PPL_TARDE", {"V"}, {},
                               [](RoutineContext&) { return TableRows{{db::Value("ok")}}; });
    EXPECT_EQ(rows(c->execute("SELECT V FROM TABLE(KOVRA.PKG_TESTE.PPL_TARDE()) T")), "ok");
}

} // namespace
