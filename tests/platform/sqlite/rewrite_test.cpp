// Each rewrite rule of the Oracle dialect: Oracle text in, rows out; literals, quoted names and
// comments pass untouched.
#include "platform/db/clock.h"
#include "test_support.h"

#include <gmock/gmock.h>

using namespace kovra;
using namespace kovra::sqlite;
using namespace kovra::sqlite::test;

namespace {

// 2024-03-05 14:30:00 as a day number.
constexpr double kNow = 45356.0 + 14.5 / 24.0;

// Each call builds a new in-memory database, so no test sees another's rows. Items 1, 2 and 3 hold
// alfa/10, NULL/5 and beta/NULL: one NULL in each of NOME and QTD, on different rows, which the
// cases on ordering, concatenation and division depend on. Changing a seed row changes many
// expected strings. With no registry given, the dialect gets a null one.
std::shared_ptr<SqliteConnection> fixture(std::shared_ptr<RoutineRegistry> registry = nullptr)
{
    auto dialect = std::make_shared<OracleDialect>(std::move(registry));
    auto c = SqliteConnection::open(":memory:", dialect);
    // The inserts leave DATA out, so its SYSDATE default fills it from the clock in force at this
    // moment; the clock must be fixed before the script runs. The semicolon in 'Cliente; um'
    // belongs to the literal and must not end the statement; the comma join case reads that name
    // back whole.
    runScript(*c, R"(
CREATE TABLE KOVRA_VEN.ITEM (
    ID NUMBER(10) NOT NULL,
    NOME VARCHAR2(40),
    QTD NUMBER(10),
    DATA DATE DEFAULT SYSDATE,
    CONSTRAINT PK_ITEM PRIMARY KEY (ID)
);
CREATE TABLE KOVRA.CLIENTE (ID NUMBER(10), ITEM_ID NUMBER(10), NOME VARCHAR2(40));
INSERT INTO KOVRA_VEN.ITEM (ID, NOME, QTD) VALUES (1, 'alfa', 10);
INSERT INTO KOVRA_VEN.ITEM (ID, NOME, QTD) VALUES (2, NULL, 5);
INSERT INTO KOVRA_VEN.ITEM (ID, NOME, QTD) VALUES (3, 'beta', NULL);
INSERT INTO kovra.cliente (id, item_id, nome) VALUES (7, 1, 'Cliente; um');
INSERT INTO kovra.cliente (id, item_id, nome) VALUES (8, 3, 'Cliente dois');
)");
    return c;
}

struct RuleCase {
    // Serves as the failure message and, after its punctuation is replaced, as the test's name, so
    // two rules may not differ in punctuation alone.
    const char* rule;
    // Run in order on one connection, so earlier entries can create sequences or change rows that
    // the last one reads.
    std::vector<const char*> statements; // the last one gives the rows
    // Columns are joined by '|' and rows by a newline, with NULL written as <null>; "2|<null>|0"
    // is one row of three columns.
    const char* expected;                // rows as test::rows() writes them
};

// The expected strings rest on the seed rows. In the UPDATE case, item 3 gets QTD 8 because client
// 8 is the one whose ITEM_ID is 3. The sequence starting at 10 with step 5 gives 10 to the first
// SELECT, whose result is dropped, then 15, and CURRVAL in the same row repeats it: "15|15". A
// sequence with no START WITH begins at 1, hence 1 + 100 = 101. Sorting by NOME gives 1, 3, 2,
// since the NULL of item 2 comes last, and descending order reverses that to 2, 3, 1.
const RuleCase kRules[] = {
    {"schema table", {"SELECT COUNT(*) FROM KOVRA_VEN.ITEM"}, "3"},
    {"schema table in lower case", {"select nome from kovra_ven.item where id = 1"}, "alfa"},
    {"schema table named by its own name", {"SELECT ITEM.NOME FROM KOVRA_VEN.ITEM WHERE ITEM.ID = 3"}, "beta"},
    {"schema.table.column", {"SELECT KOVRA_VEN.ITEM.NOME FROM KOVRA_VEN.ITEM WHERE KOVRA_VEN.ITEM.ID = 1"}, "alfa"},
    {"columns of the table an UPDATE changes, named by schema and table or by the table",
     {"UPDATE KOVRA_VEN.ITEM SET QTD = 11 WHERE KOVRA_VEN.ITEM.ID = 1",
      "UPDATE KOVRA_VEN.ITEM SET NOME = 'gama' WHERE ITEM.ID = 2",
      "UPDATE KOVRA_VEN.ITEM SET QTD = (SELECT C.ID FROM KOVRA.CLIENTE C WHERE C.ITEM_ID = KOVRA_VEN.ITEM.ID) "
      "WHERE ITEM.ID = 3",
      "SELECT ID, NOME, QTD FROM KOVRA_VEN.ITEM ORDER BY ID"},
     "1|alfa|11\n2|gama|5\n3|beta|8"},
    {"UPDATE and DELETE of a schema table with an alias",
     {"UPDATE KOVRA_VEN.ITEM I SET I.QTD = I.QTD + 1, I.NOME = 'x' || I.ID WHERE I.ID = 1",
      "UPDATE KOVRA_VEN.ITEM X SET X.QTD = 0 WHERE X.ID = 2", "DELETE KOVRA_VEN.ITEM I WHERE I.QTD IS NULL",
      "SELECT ID, NOME, QTD FROM KOVRA_VEN.ITEM ORDER BY ID"},
     "1|x1|11\n2|<null>|0"},
    {"columns of the table a DELETE removes from",
     {"DELETE KOVRA_VEN.ITEM WHERE KOVRA_VEN.ITEM.ID = 1", "DELETE FROM KOVRA_VEN.ITEM WHERE ITEM.QTD IS NULL",
      "SELECT ID FROM KOVRA_VEN.ITEM ORDER BY ID"},
     "2"},
    {"schema tables with aliases, comma join",
     {"SELECT C.NOME, I.NOME FROM KOVRA.CLIENTE C, KOVRA_VEN.ITEM I WHERE C.ITEM_ID = I.ID ORDER BY C.ID"},
     "Cliente; um|alfa\nCliente dois|beta"},
    {"schema tables, ANSI join",
     {"SELECT I.ID, C.ID FROM KOVRA_VEN.ITEM I LEFT JOIN KOVRA.CLIENTE C ON C.ITEM_ID = I.ID ORDER BY I.ID"},
     "1|7\n2|<null>\n3|8"},
    {"sequence NEXTVAL and CURRVAL",
     {"CREATE SEQUENCE KOVRA_VEN.SQ_ITEM START WITH 10 INCREMENT BY 5", "SELECT KOVRA_VEN.SQ_ITEM.NEXTVAL FROM DUAL",
      "SELECT kovra_ven.sq_item.nextval, kovra_ven.sq_item.CURRVAL FROM dual"},
     "15|15"},
    {"sequence in an insert",
     {"CREATE SEQUENCE KOVRA_VEN.SQ_ITEM",
      "INSERT INTO KOVRA_VEN.ITEM (ID, NOME) VALUES (KOVRA_VEN.SQ_ITEM.NEXTVAL + 100, 'novo')",
      "SELECT ID FROM KOVRA_VEN.ITEM WHERE NOME = 'novo'"},
     "101"},
    {"bare SYSDATE", {"SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI') FROM DUAL"}, "05/03/2024 14:30"},
    {"SYSDATE in date arithmetic", {"SELECT TO_CHAR(TRUNC(SYSDATE) - 1, 'DD/MM/YYYY') FROM DUAL"}, "04/03/2024"},
    {"column DEFAULT SYSDATE",
     {"SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI') FROM KOVRA_VEN.ITEM WHERE ID = 1"},
     "05/03/2024 14:30"},
    {"bare USER", {"select user \"USER\" from dual"}, "KOVRA"},
    {"USER inside TRIM", {"SELECT TRIM(USER) FROM DUAL"}, "KOVRA"},
    {"DUAL", {"SELECT DUMMY, COUNT(*) FROM DUAL"}, "X|1"},
    {"DELETE without FROM", {"DELETE KOVRA_VEN.ITEM WHERE ID = 3", "SELECT COUNT(*) FROM KOVRA_VEN.ITEM"}, "2"},
    {"DELETE without FROM nor WHERE", {"DELETE KOVRA.CLIENTE", "SELECT COUNT(*) FROM KOVRA.CLIENTE"}, "0"},
    {"|| with NULL as ''", {"SELECT 'a' || NULL || 'b', NULL || NULL FROM DUAL"}, "ab|<null>"},
    {"|| over columns and functions",
     {"SELECT NOME || '/' || QTD || '/' || NVL(NOME, 'x') FROM KOVRA_VEN.ITEM WHERE ID = 2"},
     "/5/x"},
    {"|| with CASE and parentheses",
     {"SELECT CASE WHEN ID = 1 THEN 'um' END || (ID + 1) || -ID FROM KOVRA_VEN.ITEM WHERE ID = 1"},
     "um2-1"},
    {"'' is NULL in comparisons", {"SELECT COUNT(*) FROM KOVRA_VEN.ITEM WHERE NOME = ''"}, "0"},
    {"'' is NULL in inserts",
     {"INSERT INTO KOVRA_VEN.ITEM (ID, NOME) VALUES (4, '')", "SELECT COUNT(*) FROM KOVRA_VEN.ITEM WHERE NOME IS NULL"},
     "2"},
    {"'' is NULL in functions", {"SELECT NVL('', 'vazio') FROM DUAL"}, "vazio"},
    {"real division", {"SELECT 7 / 2, QTD / 4, 10 / 5 * 3 FROM KOVRA_VEN.ITEM WHERE ID = 2"}, "3.5|1.25|6"},
    {"division binds tighter than ||",
     {"SELECT 'x' || 7 / 2 || 'y', (1 + 2) / 4 / 2, -6 / 4, 2 * 3 / 4 FROM DUAL"},
     "x3.5y|0.375|-1.5|1.5"},
    {"division with NULL", {"SELECT NULL / 0, QTD / 2 FROM KOVRA_VEN.ITEM WHERE ID = 3"}, "<null>|<null>"},
    {"NULLs last ascending", {"SELECT ID FROM KOVRA_VEN.ITEM ORDER BY NOME"}, "1\n3\n2"},
    {"NULLs first descending", {"SELECT ID FROM KOVRA_VEN.ITEM ORDER BY NOME DESC"}, "2\n3\n1"},
    {"NULL ordering per item", {"SELECT ID FROM KOVRA_VEN.ITEM ORDER BY QTD ASC, ID"}, "2\n1\n3"},
    {"explicit NULLS FIRST kept", {"SELECT ID FROM KOVRA_VEN.ITEM ORDER BY NOME NULLS FIRST"}, "2\n1\n3"},
    {"NULL ordering in a subquery",
     {"SELECT ID FROM (SELECT ID, NOME FROM KOVRA_VEN.ITEM ORDER BY NOME DESC) WHERE ID > 1"},
     "2\n3"},
    {"ROWNUM in a select list",
     {"SELECT ROWNUM SEQUENCIA, X.ID FROM (SELECT ID FROM KOVRA_VEN.ITEM ORDER BY ID DESC) X"},
     "1|3\n2|2\n3|1"},
    {"SET ROLE is accepted", {"SET ROLE KOVRA_USER IDENTIFIED BY SENHA", "SELECT 1 FROM DUAL"}, "1"},
    {"MINUS", {"SELECT ID FROM KOVRA_VEN.ITEM MINUS SELECT ITEM_ID FROM KOVRA.CLIENTE"}, "2"},
    {"^= as not equal", {"SELECT COUNT(*) FROM KOVRA_VEN.ITEM WHERE ID ^= 1"}, "2"},
    {"TRIM ... FROM",
     {"SELECT TRIM(LEADING '0' FROM '0070'), TRIM(TRAILING '0' FROM '0070'), TRIM('x' FROM 'xax') FROM DUAL"},
     "70|007|a"},
    {"DATE literal", {"SELECT TO_CHAR(DATE '2024-12-25', 'DD/MM/YYYY') FROM DUAL"}, "25/12/2024"},
    {"IN subquery on the session list",
     {"INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, '3')",
      "SELECT NOME FROM KOVRA_VEN.ITEM WHERE ID IN (SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0)"},
     "beta"},
    {"literals untouched",
     {"SELECT 'kovra_ven.item || x / 2 '' sysdate user' FROM DUAL"},
     "kovra_ven.item || x / 2 ' sysdate user"},
    {"comments untouched", {"SELECT /* kovra_ven.item '' || */ 'a' -- sysdate || x\n FROM DUAL"}, "a"},
    {"quoted names untouched", {"SELECT NOME \"sysdate || x\" FROM KOVRA_VEN.ITEM WHERE ID = 1"}, "alfa"},
};

// SYSDATE reads the process's clock: fixed at kNow for every test here.
class RewriteRule : public ::testing::TestWithParam<RuleCase> {
    // As a member it exists before the test body calls fixture(), so the seeded DATA values and
    // later reads of SYSDATE agree. googletest makes a new fixture object for each test, and with
    // it a new clock.
    db::ScopedClock clock_{[] { return kNow; }};
};

// Gives the TEST_F tests below the same fixed time as the table-driven ones; a separate class is
// needed because googletest does not let TEST_F and TEST_P share a test suite.
class Rewrite : public ::testing::Test {
    db::ScopedClock clock_{[] { return kNow; }};
};

TEST_P(RewriteRule, OracleTextGivesTheRows)
{
    const auto& rc = GetParam();
    // A database per case keeps the INSERT, DELETE and CREATE SEQUENCE of one rule from changing
    // the counts another expects.
    auto c = fixture();
    db::ResultSet rs;
    // Each result overwrites the one before, leaving the last statement's rows to compare. An
    // exception from a setup statement fails the case as well.
    for (const char* sql : rc.statements)
        rs = c->execute(sql);
    EXPECT_EQ(rows(rs), rc.expected) << rc.rule;
}

// googletest accepts only letters, digits and underscores in these names, and they must be unique.
// Other characters become underscores one for one: "^= as not equal" turns into "___as_not_equal".
INSTANTIATE_TEST_SUITE_P(Rules, RewriteRule, ::testing::ValuesIn(kRules), [](const auto& tc) {
    std::string n;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII text.
    for (const char* p = tc.param.rule; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

} // namespace

// Checks the translated text itself, with no database, because a comment altered by the rewrite
// would not show in the rows.
TEST_F(Rewrite, LiteralsCommentsAndQuotedNamesPassVerbatim)
{
    OracleDialect d;
    // The doubled quote is an escaped quote within the literal. A scanner that stopped there would
    // treat "sysdate" and "kovra_ven.t" as code and rewrite them.
    const std::string literal = "'a || b / c '' sysdate kovra_ven.t'";
    const std::string comment1 = "/* select kovra_ven.t || '' */";
    const std::string comment2 = "-- delete kovra.x where ''";
    const std::string quoted = "\"kovra_ven.t || x\"";
    // The line comment has to come last, since it runs to the end of the text and would swallow
    // anything placed after it.
    std::string out =
        d.translate("select " + literal + " " + quoted + " from dual where 1 = 1 " + comment1 + " " + comment2);
    EXPECT_THAT(out, ::testing::HasSubstr(literal));
    EXPECT_THAT(out, ::testing::HasSubstr(comment1));
    EXPECT_THAT(out, ::testing::HasSubstr(comment2));
    EXPECT_THAT(out, ::testing::HasSubstr(quoted));
}

TEST_F(Rewrite, ResultNamesAreUpperCaseUnlessQuoted)
{
    auto c = fixture();
    // Covers four ways to name a column: no alias, AS, a quoted alias and a bare alias. Only the
    // quoted one keeps its case.
    auto rs = c->execute("select id, nome as apelido, nome \"Nome\", qtd Quantidade from kovra_ven.item where id = 1");
    // ASSERT rather than EXPECT, so that a short column list ends the test before the indexing
    // below goes out of range.
    ASSERT_EQ(rs.columns.size(), 4u);
    EXPECT_EQ(rs.columns[0].name, "ID");
    EXPECT_EQ(rs.columns[1].name, "APELIDO");
    EXPECT_EQ(rs.columns[2].name, "Nome");
    EXPECT_EQ(rs.columns[3].name, "QUANTIDADE");
    rs = c->execute("SELECT ROWNUM, ID FROM KOVRA_VEN.ITEM WHERE ID = 1");
    EXPECT_EQ(rs.columns[0].name, "ROWNUM");
    rs = c->execute("select * from kovra_ven.item where id = 1");
    ASSERT_EQ(rs.columns.size(), 4u);
    EXPECT_EQ(rs.columns[3].name, "DATA");
    // The declared type DATE must survive the star expansion, both on the column and on the value
    // in the row.
    EXPECT_EQ(rs.columns[3].type, db::FieldType::DateTime);
    EXPECT_TRUE(rs.rows[0][3].isDateTime());
}

TEST_F(Rewrite, SelectListDatesComeBackAsDateTimes)
{
    auto c = fixture();
    auto rs = c->execute("SELECT SYSDATE \"Data\", TRUNC(SYSDATE) - 1 ONTEM, TO_DATE('01/02/2024', 'DD/MM/YYYY') D, "
                         "SYSDATE - DATA DIAS, 1 + 1 N FROM KOVRA_VEN.ITEM WHERE ID = 1");
    ASSERT_EQ(rs.columns.size(), 5u);
    EXPECT_EQ(rs.columns[0].name, "Data");
    EXPECT_EQ(rs.columns[0].type, db::FieldType::DateTime);
    EXPECT_EQ(rs.columns[1].type, db::FieldType::DateTime);
    EXPECT_EQ(rs.columns[2].type, db::FieldType::DateTime);
    EXPECT_EQ(rs.columns[3].type, db::FieldType::Unknown); // a difference of dates is a number of days
    // With the clock at day 45356 and a fraction, TRUNC(SYSDATE) - 1 is 45355, and 1 February
    // 2024, 33 days before 5 March, is 45323. SYSDATE - DATA is exactly 0 because the default
    // filled DATA from the same fixed clock. The last two values carry no "date:" prefix, being
    // plain numbers.
    EXPECT_EQ(rows(rs), "date:" + show(db::Value(kNow)) + "|date:45355|date:45323|0|2");
}

TEST_F(Rewrite, RowidAndChartorowid)
{
    auto c = fixture();
    // The row id leaves as text and is bound back as :R, the round trip a caller makes when it
    // reads a row and later changes it.
    auto rowid = scalar(*c, "SELECT ROWIDTOCHAR(ROWID) FROM KOVRA_VEN.ITEM WHERE ID = 3");
    ASSERT_TRUE(rowid.isText());
    EXPECT_EQ(show(scalar(*c, "SELECT NOME FROM KOVRA_VEN.ITEM WHERE ROWID = CHARTOROWID(:R)", {{"R", rowid}})),
              "beta");
    auto rs = c->execute("SELECT ROWID, I.* FROM KOVRA_VEN.ITEM I WHERE ID = 1");
    EXPECT_EQ(rs.columns[0].name, "ROWID");
    // Here the text is compared with ROWID directly, without CHARTOROWID, and must still find item
    // 3.
    c->execute("UPDATE KOVRA_VEN.ITEM SET NOME = 'gama' WHERE ROWID = :R", {{"R", rowid}});
    EXPECT_EQ(show(scalar(*c, "SELECT NOME FROM KOVRA_VEN.ITEM WHERE ID = 3")), "gama");
}

TEST_F(Rewrite, ConstructsOutsideTheSubsetAreNamedErrors)
{
    auto c = fixture();
    // The second field is the fragment the error message must contain, so that the message points
    // to the construct at fault. Some cases sit next to accepted forms: a ROWNUM condition by
    // itself can limit a query, but joined by OR to another condition it is refused. The last case
    // fails on its data: QTD - QTD is 10 - 10, and dividing by that zero is an error, whereas NULL
    // / 0 gives NULL.
    struct Case {
        const char* sql;
        const char* named;
    } cases[] = {
        {"SELECT I.ID FROM KOVRA_VEN.ITEM I, KOVRA.CLIENTE C WHERE I.ID = C.ITEM_ID(+) OR I.ID = 1", "(+)"},
        {"SELECT I.ID FROM KOVRA_VEN.ITEM I LEFT JOIN KOVRA.CLIENTE C ON I.ID = C.ITEM_ID(+)", "(+)"},
        {"SELECT ID FROM KOVRA_VEN.ITEM START WITH ID = 1 CONNECT BY PRIOR ID = QTD", "CONNECT BY"},
        {"SELECT I.ID FROM KOVRA_VEN.ITEM I LEFT JOIN KOVRA_VEN.ITEM J ON J.ID = I.ID WHERE ROWNUM = 1 ORDER BY I.ID",
         "ROWNUM"},
        {"SELECT ID FROM KOVRA_VEN.ITEM WHERE ROWNUM = 1 OR ID = 2", "ROWNUM"},
        {"SELECT ID FROM KOVRA_VEN.ITEM FOR UPDATE", "FOR UPDATE"},
        {"MERGE INTO KOVRA_VEN.ITEM I USING DUAL ON (1 = 1) WHEN MATCHED THEN UPDATE SET QTD = 1", "MERGE"},
        {"SELECT KOVRA.PKG_NAO_EXISTE.FUNCAO(1) FROM DUAL", "KOVRA.PKG_NAO_EXISTE.FUNCAO"},
        {"SELECT KOVRA_VEN.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", "KOVRA_VEN.SQ_NAO_EXISTE"},
        {"SELECT QTD / (QTD - QTD) FROM KOVRA_VEN.ITEM WHERE ID = 1", "ORA-01476"},
    };
    // One connection serves all the cases, so a refused statement must leave it usable for the
    // next.
    for (const auto& tc : cases) {
        try {
            c->execute(tc.sql);
            // Records the failure without leaving the loop, so one accepted statement does not
            // hide the results of the rest.
            ADD_FAILURE() << "no error for " << tc.sql;
        } catch (const DatabaseError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(tc.named)) << tc.sql;
        }
    }
}

TEST_F(Rewrite, PackageFunctionsWithAndWithoutParentheses)
{
    auto registry = std::make_shared<RoutineRegistry>();
    registry->addFunction("KOVRA.PKG_KOVRA.GET_EMPRESA", [](RoutineContext&) { return db::Value(7); });
    // The first argument is dereferenced directly and so must hold a number, as it does in each
    // call below; an absent second one counts as 0.
    registry->addFunction("KOVRA.PKG_KOVRA.SOMA",
                          [](RoutineContext& ctx) { return db::Value(*ctx.integer(0) + ctx.integer(1).value_or(0)); });
    registry->addFunction("KOVRA.GET_EMPRESA_PADRAO", [](RoutineContext&) { return db::Value(1); });
    // The registry is filled before the connection opens, so the dialect knows every function from
    // its first statement.
    auto c = fixture(registry);
    EXPECT_EQ(rows(c->execute("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual")), "7");
    // Call sites may drop the schema and use any letter case: 7 from GET_EMPRESA plus 1 + 2 from
    // SOMA makes 10.
    EXPECT_EQ(rows(c->execute("SELECT PKG_KOVRA.GET_EMPRESA() + kovra.pkg_kovra.soma(1, 2) FROM DUAL")), "10");
    EXPECT_EQ(rows(c->execute("SELECT pkg_kovra.Soma(ID, QTD) FROM KOVRA_VEN.ITEM WHERE ID = 1")), "11");
    EXPECT_EQ(rows(c->execute("SELECT KOVRA.GET_EMPRESA_PADRAO, get_empresa_padrao() FROM DUAL")), "1|1");
    // A bare word is a column, as Oracle resolves it, even when a function has that name.
    c->execute("CREATE TABLE KOVRA.E (GET_EMPRESA_PADRAO NUMBER)");
    // The stored 5 differs from the 1 the function returns, so the result shows which of the two
    // the name reached.
    c->execute("INSERT INTO KOVRA.E VALUES (5)");
    EXPECT_EQ(rows(c->execute("SELECT GET_EMPRESA_PADRAO FROM KOVRA.E")), "5");
    // Without parentheses the call must still end before the minus sign: 7 - 6 = 1, which matches
    // item 1 alone.
    EXPECT_EQ(rows(c->execute("SELECT COUNT(*) FROM KOVRA_VEN.ITEM WHERE ID = KOVRA.PKG_KOVRA.GET_EMPRESA - 6")), "1");
}

TEST_F(Rewrite, OracleDdlBecomesTables)
{
    auto c = fixture();
    c->execute("CREATE TABLE KOVRA_PCP.PALLET (ID_PALLET NUMBER(10) NOT NULL, PESO NUMBER(12,3) DEFAULT 0, "
               "SITUACAO VARCHAR2(1) DEFAULT 'I', DATA_ABERTURA DATE DEFAULT TRUNC(SYSDATE), "
               "CONSTRAINT PK_PALLET PRIMARY KEY (ID_PALLET))");
    c->execute("CREATE INDEX KOVRA_PCP.IX_PALLET_SITUACAO ON KOVRA_PCP.PALLET (SITUACAO)");
    c->execute("CREATE OR REPLACE VIEW KOVRA_PCP.V_PALLET AS SELECT ID_PALLET, SITUACAO FROM KOVRA_PCP.PALLET");
    // Replaces the view just made under the same name; PESO in the later SELECT * proves that the
    // second definition took effect.
    c->execute("CREATE OR REPLACE VIEW KOVRA_PCP.V_PALLET AS SELECT ID_PALLET, SITUACAO, PESO FROM KOVRA_PCP.PALLET");
    // Gives only the key, leaving the other three columns to their defaults. TRUNC(SYSDATE) drops
    // the time, hence 00:00 below and not 14:30.
    c->execute("INSERT INTO KOVRA_PCP.PALLET (ID_PALLET) VALUES (1)");
    EXPECT_EQ(
        rows(c->execute("SELECT SITUACAO, PESO, TO_CHAR(DATA_ABERTURA, 'DD/MM/YYYY HH24:MI') FROM KOVRA_PCP.PALLET")),
        "I|0|05/03/2024 00:00");
    EXPECT_EQ(rows(c->execute("SELECT * FROM KOVRA_PCP.V_PALLET")), "1|I|0");
    // Oracle's global temporary tables are the connection's own.
    c->execute("CREATE GLOBAL TEMPORARY TABLE KOVRA.TMP_LISTA (ID NUMBER) ON COMMIT PRESERVE ROWS");
    c->execute("INSERT INTO KOVRA.TMP_LISTA VALUES (1)");
    // The native query uses the stored name, schema and table joined by two underscores. The temp
    // prefix makes it fail if the table was created in the main database.
    EXPECT_EQ(rows(c->executeNative("SELECT COUNT(*) FROM temp.KOVRA__TMP_LISTA")), "1");
    // One table of the one database file per schema-qualified name.
    EXPECT_EQ(rows(c->executeNative("SELECT COUNT(*) FROM KOVRA_PCP__PALLET")), "1");
}

TEST_F(Rewrite, RownumLimitTakesABoundCountAndNamesLoseTheirComments)
{
    auto c = fixture();
    // The statement ends in a line comment with no newline, so any text the rewrite appended
    // straight after it would be lost inside the comment.
    const std::string sql =
        "SELECT ID FROM (SELECT ID FROM KOVRA_VEN.ITEM ORDER BY ID) WHERE ROWNUM <= :N -- first ones";
    // A bound of 2 gives two rows, and 9 gives just the three that exist. Both 0 and -1 must give
    // none; the negative one matters because SQLite reads a negative LIMIT as no limit.
    for (auto [n, expected] : {std::pair{2, "1\n2"}, std::pair{0, ""}, std::pair{-1, ""}, std::pair{9, "1\n2\n3"}})
        EXPECT_EQ(rows(c->execute(sql, {{"N", n}})), expected) << n;
    // The first column has no alias, so its name comes from the expression, and the comment beside
    // it must not become part of that name. The check looks for NEXT in capitals because unquoted
    // names are upper-cased.
    auto rs = c->execute("SELECT QTD + 1 /* next */ , NOME -- name\n FROM KOVRA_VEN.ITEM WHERE ID = 1");
    ASSERT_EQ(rs.columns.size(), 2u);
    EXPECT_THAT(rs.columns[0].name, ::testing::Not(::testing::HasSubstr("NEXT")));
    EXPECT_EQ(rs.columns[1].name, "NOME");
}
