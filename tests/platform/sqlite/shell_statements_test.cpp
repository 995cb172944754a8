// Every statement of the library shell, as the library writes it, parses and runs on the engine
// against a small fixture schema, with stand-in package routines.
#include "test_support.h"

#include "platform/db/clock.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

namespace {

// Reads in binary mode, so accented text and line ends reach the engine byte for byte. A file that
// cannot be opened gives an empty string, not an exception.
std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(KOVRA_TEST_DIR) + "/fixtures/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Stand-ins for the plant database's package routines the statements call.
std::shared_ptr<RoutineRegistry> shellRoutines(std::vector<std::string>& calls)
{
    // The recording lambdas hold calls by reference, so the vector must outlive the registry and
    // whatever dialect or connection shares it. The test declares it first for that reason: locals
    // are destroyed in reverse order.
    auto r = std::make_shared<RoutineRegistry>();
    r->addProcedure("KOVRA.SET_NLS_PARAMETERS", [&calls](RoutineContext&) { calls.push_back("SET_NLS_PARAMETERS"); });
    // Setter and getter meet only through the key "PKG_KOVRA.EMPRESA"; both must spell it alike,
    // or the getter would not see the value stored here.
    r->addProcedure("KOVRA.PKG_KOVRA.SET_EMPRESA",
                    [](RoutineContext& ctx) { ctx.setPackageVariable("PKG_KOVRA.EMPRESA", ctx.arg(0)); });
    r->addFunction("KOVRA.PKG_KOVRA.GET_EMPRESA",
                   [](RoutineContext& ctx) { return ctx.packageVariable("PKG_KOVRA.EMPRESA"); });
    // A null argument becomes empty text, leaving the prefix alone. With the error text bound by
    // paramsFor, the result is "Erro no banco de dados: ORA-00001: unique constraint violated".
    r->addFunction("KOVRA.PKG_ERRO.MENSAGEM_ERRO", [](RoutineContext& ctx) {
        return db::Value("Erro no banco de dados: " + ctx.text(0).value_or(""));
    });
    // Writes through the caller's context and takes the company from GET_EMPRESA, so the row
    // carries whatever SET_EMPRESA last stored.
    r->addProcedure("KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", [](RoutineContext& ctx) {
        ctx.execute("INSERT INTO KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, ESPECIE) "
                    "VALUES (KOVRA.PKG_KOVRA.GET_EMPRESA, SYSDATE, 'NF')");
    });
    r->addProcedure("KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
                    [&calls](RoutineContext&) { calls.push_back("ZERA"); });
    r->addProcedure("KOVRA_VEN.PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO", [](RoutineContext& ctx) {
        ctx.execute("UPDATE KOVRA_VEN.LAYOUT_EXP SET DATA_UTILIZACAO = SYSDATE WHERE ID_LAYOUT_EXP = :ID",
                    {{"ID", ctx.arg(0)}});
    });
    // One body serves both names: ctx.name() goes into the first column, which is how the rows
    // read back at the end of the test tell the two procedures apart.
    for (const char* name :
         {"KOVRA_MAT.PKG_INTEGRACAO_PROTHEUS.RECEPCAO_PRODUTO", "KOVRA_MAT.PKG_INTEGRACAO_PROTHEUS.RECLASSIFICACAO"}) {
        r->addProcedure(name, [](RoutineContext& ctx) {
            ctx.execute("INSERT INTO KOVRA_MAT.INTEGRACAO_CHAMADA VALUES (:P, :C, :O, :X)",
                        {{"P", ctx.name()}, {"C", ctx.arg(0)}, {"O", ctx.arg(1)}, {"X", ctx.arg(2)}});
        });
    }
    return r;
}

// Bind values as the library passes them to each statement.
db::Params paramsFor(const std::string& sql)
{
    // Names bind without regard to case: ":Chave" of the list clearing and ":CHAVE" of the list
    // inserts are one name, ":chave" of the label-read log another statement's.
    db::Params p{
        {"empresa", 1},          {"id_layout_exp", 5.0},   {"id_entidade", 10.0},   {"NOME_RECURSO", "RECEPCAOPRODUTO"},
        {"terminal", "TERM-22"}, {"codbar", "0123456789"}, {"processo", "RECEPCAO"}};
    // The search is case-sensitive, so only a statement with the table name in lower case gets the
    // text "55"; the others get the number 0, seen later as CHAVE in CLAUSULA_IN.
    p.emplace_back("chave", sql.find("log_leitura_etiqueta") != std::string::npos ? db::Value("55") : db::Value(0));
    p.emplace_back("1",
                   sql.find("mensagem_erro") != std::string::npos ? "ORA-00001: unique constraint violated" : "123");
    // The end of the column list picks the value, and the blank before the parenthesis is part of
    // the match. "NUMERO )" binds "12", "DATA )" a date as text, anything else "ABC", so each
    // typed column receives something it can hold.
    if (sql.find("NUMERO )") != std::string::npos)
        p.emplace_back("DADOS", "12");
    else if (sql.find("DATA )") != std::string::npos)
        p.emplace_back("DADOS", "05/03/2024");
    else
        p.emplace_back("DADOS", "ABC");
    return p;
}

} // namespace

// The statements run in file order on one connection, so each sees the rows and package variables
// left by those before it. Moving one can change the results of others.
TEST(ShellStatements, EveryStatementRunsOnTheFixtureSchema)
{
    std::vector<std::string> calls;
    auto dialect = std::make_shared<OracleDialect>(shellRoutines(calls));
    // Stays in force until the test ends, which makes SYSDATE a constant: the expected
    // "date:45356.5" and the 12:00 in DATA_UTILIZACAO both come from it.
    db::ScopedClock clock([] { return 45356.5; }); // 05/03/2024 12:00
    auto c = SqliteConnection::open(":memory:", dialect);
    runScript(*c, readFixture("shell_schema.sql"));
    // What the host writes before handing over its session.
    c->execute("INSERT INTO kovra.kovra_session (name, c_value, n_value) VALUES ('*BDE*USER NAME', 'OPERADOR', 2)");
    c->execute("INSERT INTO kovra.kovra_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '1', 1)");
    // This row must survive: the first statement's expected result leaves it out, and after the
    // run it is the only session row remaining.
    c->execute("INSERT INTO kovra.kovra_session (name, c_value, n_value) VALUES ('PASSWORD', 'x', 3)");

    // Expected rows of each statement in file order ("" for none).
    const std::vector<std::string> expected = {
        "*BDE*LANGUAGE|1|1\n*BDE*USER NAME|OPERADOR|2",
        "",
        "",
        "",
        "",
        "Erro no banco de dados: ORA-00001: unique constraint violated",
        "",
        "",
        "Frigorífico Modelo Ltda",
        "<null>",
        "KOVRA",
        "123",
        "123",
        "S",
        "1",
        "1",
        "date:45356.5",
        "",
        "",
        "",
        "",
        "",
        "1",
        "1",
        "KOVRA_MAT.PKG_INTEGRACAO_PROTHEUS.RECEPCAO_PRODUTO",
        "",
        "",
        "",
    };
    auto statements = splitScript(readFixture("shell_statements.sql"));
    // Fatal because expected is indexed by statement position below. A statement added to the
    // fixture needs its entry at the same position in the list.
    ASSERT_EQ(statements.size(), expected.size());
    for (std::size_t i = 0; i < statements.size(); ++i) {
        SCOPED_TRACE(statements[i]);
        db::ResultSet rs;
        // Stops at the first statement that throws, as later ones build on its effects. The result
        // set is declared outside the macro so the next line can compare it.
        ASSERT_NO_THROW(rs = c->execute(statements[i], paramsFor(statements[i])));
        EXPECT_EQ(rows(rs), expected[i]);
    }

    // What the statements left behind.
    EXPECT_EQ(rows(c->execute("SELECT NAME FROM KOVRA.KOVRA_SESSION")), "PASSWORD");
    EXPECT_EQ(calls, (std::vector<std::string>{"SET_NLS_PARAMETERS", "ZERA"}));
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*) FROM KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO")), "0");
    // Each row fills one of the three typed columns. Two have a null NUMERO and so come first;
    // DATA then orders them, the dated row ahead of the undated one, and the row with 12 closes
    // the list.
    EXPECT_EQ(
        rows(c->execute(
            "SELECT CHAVE, NUMERO, TO_CHAR(DATA, 'DD/MM/YYYY'), CARACTER FROM KOVRA.CLAUSULA_IN ORDER BY NUMERO NULLS FIRST, DATA")),
        "0|<null>|05/03/2024|<null>\n0|<null>|<null>|ABC\n0|12|<null>|<null>");
    EXPECT_EQ(rows(c->execute("SELECT TO_CHAR(DATA_UTILIZACAO, 'DD/MM/YYYY HH24:MI') FROM KOVRA_VEN.LAYOUT_EXP")),
              "05/03/2024 12:00");
    EXPECT_EQ(rows(c->execute("SELECT PROCEDIMENTO, CHAVE, OPERACAO, COMPLEMENTO FROM KOVRA_MAT.INTEGRACAO_CHAMADA")),
              "KOVRA_MAT.PKG_INTEGRACAO_PROTHEUS.RECEPCAO_PRODUTO|123|I|<null>\n"
              "KOVRA_MAT.PKG_INTEGRACAO_PROTHEUS.RECLASSIFICACAO|123|U|O'Brien");
    // The barcode is bound as text, which keeps its leading zero, and CHAVE is the 55 that
    // paramsFor reserves for this table.
    EXPECT_EQ(rows(c->execute(
                  "SELECT ID_LOG_LEITURA_ETIQUETA, USUARIO, TO_CHAR(DATA, 'DD/MM/YYYY'), TERMINAL, CODBAR, CHAVE, "
                  "PROCESSO FROM KOVRA.LOG_LEITURA_ETIQUETA")),
              "2|KOVRA|05/03/2024|TERM-22|0123456789|55|RECEPCAO");
    EXPECT_FALSE(c->inTransaction());
}
