// Rewriting of the filter and sort blocks of statements, without a database.
#include "forms/C_PesquisaGlobal5.h"
#include "forms/ClausulasSql.h"

#include "platform/db/errors.h"

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::forms;

// Checks the functions that rewrite a statement held as a list of lines, where the marker lines
// kClausulaWhere and kClausulaOrderBy show where the filter and sort blocks begin. The search
// tests pass the result of SqlPesquisa through AplicaPesquisa and OrdenaPesquisa, and the criteria
// tests call MontaFiltro with tipos as the source of field types. Many tests feed a result back
// in, because a rewrite must replace its own earlier block and leave the other one alone. Typed
// values are expected as bound values beside the text. The last test covers a variant that works
// on one string and keeps the sort direction in an SQL comment.
TEST(SearchStatement, WrapsTheCallersSelectWithBothMarkers)
{
    EXPECT_EQ(SqlPesquisa("SELECT 1 \"Código\" FROM DUAL", ""),
              (Linhas{"SELECT * FROM (", "SELECT 1 \"Código\" FROM DUAL", ")", kClausulaWhere, kClausulaOrderBy}));
    EXPECT_EQ(SqlPesquisa("S", "  Nome ").back(), "ORDER BY \"Nome\"");
}

TEST(SearchStatement, TypedTextIsOnlyABoundValue)
{
    // The operator decides where the wildcards go and the mode decides which function wraps the
    // column. The same case change is made to the value, so both sides of the comparison agree. In
    // the first row the typed percent sign stays and another is added at each end: "d'avila 100%"
    // becomes "%D'AVILA 100%%".
    const struct {
        ModoCaixa modo;
        const char* operador;
        const char* texto;
        const char* linha;
        const char* valor;
    } cases[] = {
        {ModoCaixa::Maiusculas, "Contendo", "d'avila 100%", "WHERE Upper(\"Descrição\") LIKE :P", "%D'AVILA 100%%"},
        {ModoCaixa::Minusculas, "Iniciado", " Ação ", "WHERE Lower(\"Descrição\") LIKE :P", "ação%"},
        {ModoCaixa::Identico, "Finalizado", "x' OR '1'='1", "WHERE \"Descrição\" LIKE :P", "%x' OR '1'='1"},
        {ModoCaixa::Identico, ">=", "10", "WHERE \"Descrição\" >= :P", "10"},
        {ModoCaixa::Maiusculas, "<>", "abc", "WHERE Upper(\"Descrição\") <> :P", "ABC"},
    };
    for (const auto& c : cases) {
        std::string valor;
        auto linhas = AplicaPesquisa(SqlPesquisa("SELECT A \"Descrição\" FROM T", ""), "Descrição", c.operador, c.texto,
                                     c.modo, "P", valor);
        // The wrapped statement has five lines and the condition adds one. The size is asserted
        // because the indexes below depend on it.
        ASSERT_EQ(linhas.size(), 6u) << c.texto;
        EXPECT_EQ(linhas[3], kClausulaWhere);
        EXPECT_EQ(linhas[4], c.linha) << c.texto;
        EXPECT_EQ(linhas[5], kClausulaOrderBy);
        EXPECT_EQ(valor, c.valor) << c.texto;
    }
    // The operator is written into the statement text and cannot be bound, so one that is not
    // known has to be refused.
    EXPECT_THROW(MontaPredicado("; DROP", "x", "P"), OperatorError);
}

TEST(SearchStatement, ASecondSearchReplacesTheConditionAndKeepsTheSort)
{
    std::string v;
    // Both searches use the same parameter name, so the second condition has to replace the first;
    // v then holds the value for the condition that remains.
    auto l = AplicaPesquisa(SqlPesquisa("SELECT 1 A FROM T", ""), "A", "=", "1", ModoCaixa::Identico, "P", v);
    l = OrdenaPesquisa(l, "A");
    l = AplicaPesquisa(l, "B", "Contendo", "z", ModoCaixa::Identico, "P", v);
    EXPECT_EQ(l, (Linhas{"SELECT * FROM (", "SELECT 1 A FROM T", ")", kClausulaWhere, "WHERE \"B\" LIKE :P",
                         kClausulaOrderBy, "ORDER BY \"A\""}));
    // A title click keeps the condition and replaces only the sort.
    l = OrdenaPesquisa(l, "Na\"me");
    EXPECT_EQ(l[4], "WHERE \"B\" LIKE :P");
    // A quote inside a title is doubled, so it stays part of the quoted name and does not end it.
    EXPECT_EQ(l.back(), "ORDER BY \"Na\"\"me\"");
    // Three wrapper lines, two markers, one condition and one sort line make seven.
    EXPECT_EQ(l.size(), 7u);
}

TEST(TitleSort, WithAndWithoutMarkers)
{
    const Linhas semMarcas{"SELECT A, B", "FROM T"};
    // The filter block here takes two lines, which shows that a new sort leaves the whole block in
    // place and not just its first line.
    const Linhas comMarcas{"SELECT A, B",  "FROM T",         kClausulaWhere,  "WHERE ",
                           "  \"A\" = :X", kClausulaOrderBy, "ORDER BY \"A\""};
    // Browse window: appends the WHERE marker only when the text has none.
    EXPECT_EQ(OrdenaBrowse(semMarcas, "B"),
              (Linhas{"SELECT A, B", "FROM T", kClausulaWhere, kClausulaOrderBy, "ORDER BY \"B\""}));
    auto b = OrdenaBrowse(comMarcas, "B");
    // The sort line is exchanged for another, so the number of lines does not change.
    EXPECT_EQ(b.size(), comMarcas.size());
    EXPECT_EQ(b[4], "  \"A\" = :X");
    EXPECT_EQ(b.back(), "ORDER BY \"B\"");
    // The optional third argument is written after the name; without it the clause carries no
    // direction word.
    EXPECT_EQ(OrdenaBrowse(b, "B", "DESC").back(), "ORDER BY \"B\" DESC");
    // Record editor: a missing sort block brings the WHERE marker with it.
    EXPECT_EQ(OrdenaDetalhe(semMarcas, "A"), OrdenaBrowse(semMarcas, "A"));
    EXPECT_EQ(OrdenaDetalhe(comMarcas, "B"), OrdenaBrowse(comMarcas, "B"));
    // Repeated clicks never pile up sort blocks.
    auto r = OrdenaBrowse(OrdenaBrowse(OrdenaBrowse(semMarcas, "A"), "B"), "A");
    // Two lines of the select, two markers and one sort line: three clicks leave the same count as
    // one.
    EXPECT_EQ(r.size(), 5u);
}

namespace {
// Supplies the field types that MontaFiltro needs to convert typed text. A name not listed here
// counts as a string, so its values are bound as typed text even when they look like numbers.
db::FieldType tipos(const std::string& campo)
{
    if (campo == "DATA")
        return db::FieldType::DateTime;
    if (campo == "PESO")
        return db::FieldType::Float;
    return db::FieldType::String;
}
} // namespace

TEST(CriteriaFilter, QueryWithoutMarkersGetsTheBlockAtItsEnd)
{
    // A criterion holds the connector, field, operator, value and second value. The connector of
    // the first criterion is not written, since nothing stands before it.
    auto f = MontaFiltro({"SELECT * FROM T"}, {{"E", "NOME", "CONTENDO", "o'b%", ""}}, tipos);
    EXPECT_EQ(f.completo(), (Linhas{"SELECT * FROM T", kClausulaWhere, "WHERE ", "  \"NOME\" LIKE :CRITERIO_1"}));
    ASSERT_EQ(f.parametros.size(), 1u);
    EXPECT_EQ(f.parametros[0].second, db::Value("%o'b%%"));
    // The test form of the statement adds a condition that is false for every row, so running it
    // can check the syntax without fetching data.
    EXPECT_EQ(f.teste().back(), "AND 1 = 0");
    // Filtering again replaces the block instead of adding one.
    auto g = MontaFiltro(f.completo(), {{"E", "NOME", "IGUAL", "X", ""}, {"OU", "PESO", "MAIOR", "1,5", ""}}, tipos);
    // Parameter numbers start again at 1, because the old block and its parameters are gone. "OU"
    // becomes OR in front of the second criterion.
    EXPECT_EQ(g.completo(), (Linhas{"SELECT * FROM T", kClausulaWhere, "WHERE ", "  \"NOME\" = :CRITERIO_1",
                                    "OR  \"PESO\" > :CRITERIO_2"}));
    // PESO is a Float field, so the decimal comma in "1,5" is read and the number 1.5 is bound.
    EXPECT_EQ(g.parametros[1].second, db::Value(1.5));
    // No criteria: the block goes, the query is as before.
    auto h = MontaFiltro(g.completo(), {}, tipos);
    EXPECT_EQ(h.completo(), (Linhas{"SELECT * FROM T"}));
    // With no filter block there is nothing to join with AND, so the false condition needs its own
    // WHERE.
    EXPECT_EQ(h.teste().back(), "WHERE 1 = 0");
}

TEST(CriteriaFilter, SortBlockMovesBehindTheNewFilter)
{
    Linhas sql{"SELECT * FROM T",       kClausulaWhere,   "WHERE ",
               "  \"A\" = :CRITERIO_1", kClausulaOrderBy, "ORDER BY \"A\""};
    // NULO takes no value, so its two texts are ignored and use up no parameter number. DENTRO
    // splits its list at the commas and takes numbers 1 to 3, which leaves 4 and 5 for the two
    // ends of ENTRE.
    auto f = MontaFiltro(sql,
                         {{"E", "A", "NULO", "ignorado", "ignorado"},
                          {"E", "B", "DENTRO", " 1, 2 ,3", ""},
                          {"OU", "DATA", "ENTRE", "01/02/2024", " 3/2/2024 "}},
                         tipos);
    EXPECT_EQ(f.completo(),
              (Linhas{"SELECT * FROM T", kClausulaWhere, "WHERE ", "  \"A\" IS NULL ",
                      "AND  \"B\" IN (:CRITERIO_1, :CRITERIO_2, :CRITERIO_3)",
                      "OR  \"DATA\" BETWEEN :CRITERIO_4 AND :CRITERIO_5", kClausulaOrderBy, "ORDER BY \"A\""}));
    // The spaces around a list item are dropped, and the item stays a string because tipos gives
    // no other type for B.
    EXPECT_EQ(f.parametros[1].second, db::Value("2"));
    EXPECT_EQ(f.parametros[3].second, db::Value(db::DateTime{45323}));
    // The value is two days after the one above, so "3/2/2024" is read day first, without leading
    // zeros and with its outer spaces ignored.
    EXPECT_EQ(f.parametros[4].second, db::Value(db::DateTime{45325}));
}

TEST(CriteriaFilter, DatesMustBeDatesAndNamesNeverCollide)
{
    // These operators match part of a text, so a date field refuses them even though the value
    // itself is a valid date.
    for (const char* op : {"INICIADO", "FINALIZADO", "CONTENDO"})
        EXPECT_THROW(MontaFiltro({"S"}, {{"E", "DATA", op, "01/02/2024", ""}}, tipos), DataInvalida) << op;
    // Both ends of a range are checked: the first is valid here and 31 February is not.
    EXPECT_THROW(MontaFiltro({"S"}, {{"E", "DATA", "ENTRE", "01/02/2024", "31/02/2024"}}, tipos), DataInvalida);
    EXPECT_THROW(MontaFiltro({"S"}, {{"E", "A", "PARECIDO", "x", ""}}, tipos), OperatorError);
    EXPECT_STREQ(DataInvalida().what(), "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    // The last argument lists parameter names already in use. The match ignores case, so
    // CRITERIO_1 is taken and gets an X in front; otherwise one name would stand for two different
    // values.
    auto f = MontaFiltro({"S WHERE X = :criterio_1"}, {{"E", "A", "IGUAL", "x", ""}}, tipos, {"criterio_1"});
    EXPECT_EQ(f.parametros[0].first, "XCRITERIO_1");
}

TEST(TitleSort, OldestSearchVariantAlternatesAndKeepsTheCondition)
{
    // The text ends in a line break, and the sort clause is still expected directly after the
    // condition.
    std::string t = "select a, b from t where a > :WordSearch\n";
    t = OrdenaPorTituloTexto(t, "B");
    EXPECT_NE(t.find("where a > :WordSearch order by \"B\" ASC /* ORDER ASC */"), std::string::npos) << t;
    // The comment at the end of the clause records the direction, so a second click on the same
    // title turns ASC into DESC.
    t = OrdenaPorTituloTexto(t, "B");
    EXPECT_NE(t.find("where a > :WordSearch order by \"B\" DESC /* ORDER DESC */"), std::string::npos) << t;
    // Finding the old direction here would mean that a second clause was added and the first one
    // kept.
    EXPECT_EQ(t.find("ASC /*"), std::string::npos) << t;
    t = OrdenaPorTituloTexto(t, "B");
    EXPECT_NE(t.find("\"B\" ASC /* ORDER ASC */"), std::string::npos) << t;
    EXPECT_EQ(OrdenaPorTituloTexto("select a from t", "A"), "select a from t order by \"A\" ASC /* ORDER ASC */");
}
