#include "platform/postgres/pg_dialect.h"

#include "platform/db/errors.h"
#include "platform/sqlite/rewrite_tree.h"

#include <map>

namespace kovra::postgres {

namespace {

using sqlite::Token;
using sqlite::TokenKind;
using namespace sqlite::rewrite;

constexpr std::size_t kMaxNesting = 255;

List buildTree(const std::vector<Token>& tokens)
{
    std::vector<List> stack(1);
    std::vector<Token> opens;
    for (const auto& t : tokens) {
        if (t.kind == TokenKind::Symbol && t.text == "(") {
            if (opens.size() >= kMaxNesting)
                throw DatabaseError("ORA-00900: invalid SQL statement: parentheses nested more than " +
                                    std::to_string(kMaxNesting) + " levels deep");
            opens.push_back(t);
            stack.emplace_back();
        } else if (t.kind == TokenKind::Symbol && t.text == ")") {
            if (opens.empty())
                throw DatabaseError("ORA-00907: missing right parenthesis (a ')' without its '(')");
            Node g;
            g.group = true;
            g.tok = opens.back();
            g.close = t;
            g.kids = std::move(stack.back());
            opens.pop_back();
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().emplace_back(t);
        }
    }
    if (!opens.empty())
        throw DatabaseError("ORA-00907: missing right parenthesis");
    return std::move(stack.front());
}

Node verbatim(const std::string& text) { return Node{Token{TokenKind::Word, text, 0}}; }

struct Rewriter {
    PgStatement& out;
    std::map<std::string, std::size_t> binds; // upper-case name -> $n

    std::string param(const std::string& name)
    {
        auto [it, added] = binds.emplace(name, out.params.size() + 1);
        if (added)
            out.params.push_back(name);
        return "$" + std::to_string(it->second);
    }

    // The sequence name written before ".NEXTVAL" at l[i]: its first node's index, or -1.
    static long sequenceStart(const List& l, long i)
    {
        long dot = prevSig(l, i);
        if (dot < 0 || !isSym(l[static_cast<std::size_t>(dot)], "."))
            return -1;
        long name = prevSig(l, dot);
        if (name < 0 || !isName(l[static_cast<std::size_t>(name)]))
            return -1;
        long dot2 = prevSig(l, name);
        if (dot2 >= 0 && isSym(l[static_cast<std::size_t>(dot2)], ".")) {
            long schema = prevSig(l, dot2);
            if (schema >= 0 && isName(l[static_cast<std::size_t>(schema)]))
                return schema;
        }
        return name;
    }

    // LISTAGG(x, sep) WITHIN GROUP (ORDER BY ...) as the server's string_agg(x, sep ORDER BY ...).
    bool listagg(List& l, long i)
    {
        const long args = nextSig(l, i);
        const long within = args < 0 ? -1 : nextSig(l, args);
        const long group = within < 0 ? -1 : nextSig(l, within);
        const long order = group < 0 ? -1 : nextSig(l, group);
        if (order < 0 || !l[static_cast<std::size_t>(args)].group ||
            !isWord(l[static_cast<std::size_t>(within)], "WITHIN") ||
            !isWord(l[static_cast<std::size_t>(group)], "GROUP") || !l[static_cast<std::size_t>(order)].group)
            return false;
        Node call = l[static_cast<std::size_t>(args)];
        Node orderBy = l[static_cast<std::size_t>(order)];
        process(call.kids);
        process(orderBy.kids);
        List value, separator;
        bool second = false;
        for (auto& k : call.kids) {
            if (!second && isSym(k, ",")) {
                second = true;
                continue;
            }
            (second ? separator : value).push_back(k);
        }
        List kids;
        kids.push_back(word("CAST"));
        kids.push_back(makeGroup([&] {
            List v = value;
            v.push_back(space());
            v.push_back(word("AS text"));
            return v;
        }()));
        kids.push_back(symbol(","));
        kids.push_back(space());
        if (separator.empty()) {
            kids.push_back(verbatim("''"));
        } else {
            List sep = separator;
            sep.push_back(space());
            sep.push_back(word("AS text"));
            kids.push_back(word("COALESCE"));
            kids.push_back(makeGroup({word("CAST"), makeGroup(sep), symbol(","), verbatim(" ''")}));
        }
        kids.push_back(space());
        kids.insert(kids.end(), orderBy.kids.begin(), orderBy.kids.end());
        l[static_cast<std::size_t>(i)] = word("string_agg");
        l.erase(l.begin() + args, l.begin() + order + 1);
        l.insert(l.begin() + args, makeGroup(std::move(kids)));
        return true;
    }

    // The arguments of a call, split at its top-level commas.
    static std::vector<List> arguments(const List& kids)
    {
        std::vector<List> out(1);
        for (const auto& k : kids) {
            if (isSym(k, ","))
                out.emplace_back();
            else
                out.back().push_back(k);
        }
        return out;
    }

    // DECODE(e, s1, r1, ..., default) as CASE: a NULL search value matches a NULL, as in Oracle.
    bool decode(List& l, long i)
    {
        const long g = nextSig(l, i);
        if (g < 0 || !l[static_cast<std::size_t>(g)].group)
            return false;
        Node call = l[static_cast<std::size_t>(g)];
        process(call.kids);
        auto args = arguments(call.kids);
        if (args.size() < 3)
            return false;
        List cases;
        cases.push_back(word("CASE"));
        std::size_t k = 1;
        for (; k + 1 < args.size(); k += 2) {
            cases.push_back(space());
            cases.push_back(word("WHEN"));
            cases.push_back(space());
            cases.push_back(makeGroup(args[0]));
            cases.push_back(word(" IS NOT DISTINCT FROM "));
            cases.push_back(makeGroup(args[k]));
            cases.push_back(word(" THEN "));
            cases.push_back(makeGroup(args[k + 1]));
        }
        if (k < args.size()) {
            cases.push_back(word(" ELSE "));
            cases.push_back(makeGroup(args[k]));
        }
        cases.push_back(word(" END"));
        l.erase(l.begin() + i, l.begin() + g + 1);
        l.insert(l.begin() + i, makeGroup(std::move(cases)));
        return true;
    }

    // LEAST / GREATEST are NULL when any argument is, as in Oracle (the server's skip NULLs).
    bool leastOrGreatest(List& l, long i)
    {
        const long g = nextSig(l, i);
        if (g < 0 || !l[static_cast<std::size_t>(g)].group)
            return false;
        Node call = l[static_cast<std::size_t>(g)];
        process(call.kids);
        auto args = arguments(call.kids);
        List cases;
        cases.push_back(word("CASE WHEN "));
        for (std::size_t k = 0; k < args.size(); ++k) {
            if (k)
                cases.push_back(word(" OR "));
            cases.push_back(makeGroup(args[k]));
            cases.push_back(word(" IS NULL"));
        }
        cases.push_back(word(" THEN NULL ELSE "));
        cases.push_back(word(upperWord(l[static_cast<std::size_t>(i)])));
        cases.push_back(call);
        cases.push_back(word(" END"));
        l.erase(l.begin() + i, l.begin() + g + 1);
        l.insert(l.begin() + i, makeGroup(std::move(cases)));
        return true;
    }

    // A subquery in FROM gets a name when it has none: the server requires one, Oracle does not.
    void nameSubqueries(List& l)
    {
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            const Node& n = l[static_cast<std::size_t>(i)];
            if (!n.group)
                continue;
            auto first = sigIndexes(n.kids);
            if (first.empty() || !isWord(n.kids[static_cast<std::size_t>(first[0])], "SELECT"))
                continue;
            const long prev = prevSig(l, i);
            if (prev < 0 || !(isWord(l[static_cast<std::size_t>(prev)], "FROM") ||
                              isWord(l[static_cast<std::size_t>(prev)], "JOIN") ||
                              (isSym(l[static_cast<std::size_t>(prev)], ",") && inFrom(l, prev))))
                continue;
            const long next = nextSig(l, i);
            const bool named = next >= 0 && isName(l[static_cast<std::size_t>(next)]) &&
                               !clauseWords().count(upperWord(l[static_cast<std::size_t>(next)]));
            const bool as = next >= 0 && isWord(l[static_cast<std::size_t>(next)], "AS");
            if (!named && !as) {
                l.insert(l.begin() + i + 1, word(" KOVRA_SQ" + std::to_string(++subqueries)));
                ++i;
            }
        }
    }
    // Whether position i of a level lies in a FROM list (a FROM before it, no other clause between).
    static bool inFrom(const List& l, long i)
    {
        for (long k = i - 1; k >= 0; --k) {
            const Node& n = l[static_cast<std::size_t>(k)];
            if (isWord(n, "FROM"))
                return true;
            if (isWord(n, "SELECT") || isWord(n, "WHERE") || isWord(n, "SET") || isWord(n, "VALUES"))
                return false;
        }
        return false;
    }
    int subqueries = 0;

    // SCHEMA.PKG_NAME.ROUTINE (a package's procedure or function) is the server's function
    // SCHEMA.PKG_NAME__ROUTINE: the server has no packages. A function named without arguments
    // is called with "()".
    static bool packageRoutine(List& l, long i)
    {
        long at[5] = {i, -1, -1, -1, -1};
        for (int k = 1; k < 5; ++k) {
            at[k] = nextSig(l, at[k - 1]);
            if (at[k] < 0)
                return false;
        }
        auto node = [&](int k) -> Node& { return l[static_cast<std::size_t>(at[k])]; };
        if (!isName(node(0)) || !isSym(node(1), ".") || !isName(node(2)) || !isSym(node(3), ".") || !isName(node(4)) ||
            upperWord(node(2)).rfind("PKG_", 0) != 0 || upperWord(node(0)).rfind("KOVRA", 0) != 0)
            return false;
        const long after = nextSig(l, at[4]);
        if (after >= 0 && isSym(l[static_cast<std::size_t>(after)], "."))
            return false;
        const bool call = after >= 0 && l[static_cast<std::size_t>(after)].group;
        std::string name = upperWord(node(0)) + "." + upperWord(node(2)) + "__" + upperWord(node(4));
        if (!call)
            name += "()";
        l.erase(l.begin() + i, l.begin() + at[4] + 1);
        l.insert(l.begin() + i, verbatim(name));
        return true;
    }

    // TABLE(fn(args)) in a FROM list: the server reads a set-returning function there as a table.
    bool tableFunction(List& l, long& i)
    {
        const long prev = prevSig(l, i);
        const long g = nextSig(l, i);
        if (prev < 0 || g < 0 || !l[static_cast<std::size_t>(g)].group)
            return false;
        const Node& p = l[static_cast<std::size_t>(prev)];
        if (!isWord(p, "FROM") && !isWord(p, "JOIN") && !(isSym(p, ",") && inFrom(l, prev)))
            return false;
        List kids = l[static_cast<std::size_t>(g)].kids;
        process(kids);
        l.erase(l.begin() + i, l.begin() + g + 1);
        l.insert(l.begin() + i, kids.begin(), kids.end());
        i += static_cast<long>(kids.size()) - 1; // the function's nodes are done
        return true;
    }

    void process(List& l)
    {
        nameSubqueries(l);
        for (long i = 0; i < static_cast<long>(l.size()); ++i) {
            Node& n = l[static_cast<std::size_t>(i)];
            if (n.group) {
                process(n.kids);
                continue;
            }
            const long prev = prevSig(l, i);
            const bool afterDot = prev >= 0 && isSym(l[static_cast<std::size_t>(prev)], ".");
            switch (n.tok.kind) {
            case TokenKind::String:
                if (n.tok.text == "''")
                    n = verbatim("NULL");
                break;
            case TokenKind::QuotedIdent:
                out.quoted.insert(n.tok.text.substr(1, n.tok.text.size() - 2));
                break;
            case TokenKind::Bind:
                n = verbatim(param(upperWord(Node{Token{TokenKind::Word, n.tok.text.substr(1), 0}})));
                break;
            case TokenKind::Symbol:
                if (n.tok.text == "^=")
                    n.tok.text = "<>";
                break;
            case TokenKind::Word: {
                const std::string w = upperWord(n);
                if (!afterDot && packageRoutine(l, i))
                    break;
                if (!afterDot && w == "TABLE" && tableFunction(l, i))
                    continue;
                if (afterDot && (w == "NEXTVAL" || w == "CURRVAL")) {
                    const long start = sequenceStart(l, i);
                    if (start < 0)
                        break;
                    std::string name;
                    for (long k = start; k < i - 0; ++k) {
                        const Node& p = l[static_cast<std::size_t>(k)];
                        if (significant(p) && !isSym(p, "."))
                            name += (name.empty() ? "" : ".") + p.tok.text;
                    }
                    // The name goes to the server as a text value (a regclass it resolves).
                    std::string call = (w == "NEXTVAL" ? "nextval(" : "currval(") + stringLit(name).tok.text + ")";
                    l.erase(l.begin() + start, l.begin() + i + 1);
                    l.insert(l.begin() + start, verbatim(call));
                    i = start;
                } else if (afterDot) {
                    break;
                } else if (w == "LISTAGG" && listagg(l, i)) {
                    continue;
                } else if (w == "DECODE" && decode(l, i)) {
                    continue;
                } else if ((w == "LEAST" || w == "GREATEST") && leastOrGreatest(l, i)) {
                    continue;
                } else if (w == "NVL" && nextSig(l, i) >= 0 && l[static_cast<std::size_t>(nextSig(l, i))].group) {
                    n.tok.text = "COALESCE";
                } else if (w == "SYSDATE") {
                    n = verbatim("CAST(" + param(kSysdateParam) + " AS oracle.date)");
                } else if (w == "NUMBER") {
                    n.tok.text = "NUMERIC";
                } else if (w == "BLOB" && prev >= 0 && isName(l[static_cast<std::size_t>(prev)])) {
                    n.tok.text = "BYTEA"; // a column's type (the name before it)
                } else if ((w == "CLOB" || w == "NCLOB") && prev >= 0 && isName(l[static_cast<std::size_t>(prev)])) {
                    n.tok.text = "TEXT";
                } else if (w == "VARCHAR2" || w == "NVARCHAR2") {
                    // The server's varchar: a text beside a number then compares as a number.
                    n.tok.text = "VARCHAR";
                } else if (w == "MINUS") {
                    n.tok.text = "EXCEPT";
                } else if (w == "ROWNUM") {
                    n = verbatim("ROW_NUMBER() OVER ()");
                } else if (w == "USER") {
                    const long next = nextSig(l, i);
                    if (next < 0 || !isSym(l[static_cast<std::size_t>(next)], "."))
                        // The plant's user of the session once it logged on (the setting
                        // kovra.usuario), else the server's login.
                        n = verbatim("COALESCE(NULLIF(current_setting('kovra.usuario', true), ''), "
                                     "UPPER(CURRENT_USER::text))");
                } else if (w == "DELETE" && prev < 0) {
                    const long next = nextSig(l, i);
                    if (next >= 0 && !isWord(l[static_cast<std::size_t>(next)], "FROM")) {
                        l.insert(l.begin() + i + 1, {space(), word("FROM")});
                        i += 2;
                    }
                }
                break;
            }
            default:
                break;
            }
        }
    }
};

PgStatement::Kind kindOf(const List& l)
{
    auto s = sigIndexes(l);
    if (s.empty())
        return PgStatement::Kind::Other;
    const Node& first = l[static_cast<std::size_t>(s[0])];
    if (isWord(first, "SELECT") || isWord(first, "WITH") || (first.group && s.size() >= 1))
        return PgStatement::Kind::Query;
    if (isWord(first, "COMMIT"))
        return PgStatement::Kind::Commit;
    if (isWord(first, "ROLLBACK")) {
        if (s.size() > 1 && isWord(l[static_cast<std::size_t>(s[1])], "TO"))
            return PgStatement::Kind::Other;
        if (s.size() > 2 && isWord(l[static_cast<std::size_t>(s[2])], "TO"))
            return PgStatement::Kind::Other;
        return PgStatement::Kind::Rollback;
    }
    if (isWord(first, "BEGIN") &&
        (s.size() == 1 || (s.size() <= 3 && (isWord(l[static_cast<std::size_t>(s[1])], "TRANSACTION") ||
                                             isWord(l[static_cast<std::size_t>(s[1])], "WORK") ||
                                             isWord(l[static_cast<std::size_t>(s[1])], "IMMEDIATE") ||
                                             isSym(l[static_cast<std::size_t>(s[1])], ";")))))
        return PgStatement::Kind::Begin; // a transaction, as the embedded engine reads it
    if (isWord(first, "BEGIN") || isWord(first, "DECLARE"))
        return PgStatement::Kind::Block;
    return PgStatement::Kind::Other;
}

void refuseOutsideSubset(const List& l)
{
    for (const auto& n : l) {
        if (n.group) {
            refuseOutsideSubset(n.kids);
            continue;
        }
        if (isWord(n, "CONNECT"))
            throw DatabaseError("ORA-00900: CONNECT BY is not supported on this engine");
        if (isWord(n, "MERGE"))
            throw DatabaseError("ORA-00900: MERGE is not supported on this engine");
    }
}

// CREATE TABLE / VIEW / SEQUENCE of an unqualified name: the table goes to the public schema, as
// the session's search path begins with the dialect's own schema.
void createInPublic(List& l)
{
    auto s = sigIndexes(l);
    if (s.empty() || !isWord(l[static_cast<std::size_t>(s[0])], "CREATE"))
        return;
    for (std::size_t k = 1; k + 1 < s.size(); ++k) {
        const Node& n = l[static_cast<std::size_t>(s[k])];
        if (isWord(n, "TEMPORARY") || isWord(n, "TEMP"))
            return;
        if (isWord(n, "TABLE") || isWord(n, "VIEW") || isWord(n, "SEQUENCE")) {
            std::size_t name = k + 1;
            // IF NOT EXISTS
            if (name + 3 < s.size() && isWord(l[static_cast<std::size_t>(s[name])], "IF"))
                name += 3;
            if (name >= s.size() || !isName(l[static_cast<std::size_t>(s[name])]))
                return;
            const bool qualified = name + 1 < s.size() && isSym(l[static_cast<std::size_t>(s[name + 1])], ".");
            if (!qualified)
                l.insert(l.begin() + s[name], word("public."));
            return;
        }
        if (isWord(n, "INDEX")) {
            // CREATE INDEX SCHEMA.NAME ON ...: the server puts an index in its table's schema and
            // takes its name unqualified.
            if (k + 3 < s.size() && isName(l[static_cast<std::size_t>(s[k + 1])]) &&
                isSym(l[static_cast<std::size_t>(s[k + 2])], ".") && isName(l[static_cast<std::size_t>(s[k + 3])]))
                l.erase(l.begin() + s[k + 1], l.begin() + s[k + 3]);
            return;
        }
        if (!n.group && n.tok.kind == TokenKind::Word && !isWord(n, "OR") && !isWord(n, "REPLACE") &&
            !isWord(n, "GLOBAL") && !isWord(n, "UNIQUE") && !isWord(n, "FORCE") && !isWord(n, "NOFORCE"))
            return; // CREATE INDEX, TRIGGER, FUNCTION ...: the server places them itself
    }
}

// Drops a final ';' (and what blanks follow it): the server takes one statement per call.
void dropFinalSemicolon(List& l)
{
    for (long i = static_cast<long>(l.size()) - 1; i >= 0; --i) {
        const Node& n = l[static_cast<std::size_t>(i)];
        if (!significant(n))
            continue;
        if (isSym(n, ";"))
            l.erase(l.begin() + i);
        return;
    }
}

} // namespace

PgStatement translateForServer(const std::string& oracleSql)
{
    PgStatement st;
    List tree = buildTree(sqlite::tokenize(oracleSql));
    st.kind = kindOf(tree);
    if (st.kind == PgStatement::Kind::Block)
        return st; // blocks are split and run by the connection
    dropFinalSemicolon(tree);
    refuseOutsideSubset(tree);
    createInPublic(tree);
    outerJoins(tree);
    rownumLimits(tree);
    Rewriter r{st, {}};
    r.process(tree);
    st.sql.reserve(oracleSql.size() + 32);
    render(tree, st.sql);
    return st;
}

const std::vector<std::string>& pgSessionSchemaSql()
{
    static const std::vector<std::string> sql = {
        "CREATE EXTENSION IF NOT EXISTS orafce",
        "CREATE SCHEMA IF NOT EXISTS kovra",
        "CREATE SCHEMA IF NOT EXISTS kovra_ven",
        "CREATE SCHEMA IF NOT EXISTS kovra_pcp",
        "CREATE SCHEMA IF NOT EXISTS kovra_mat",
        "CREATE SCHEMA IF NOT EXISTS kovra_fis",
        "CREATE SCHEMA IF NOT EXISTS kovra_fin",
        "CREATE SCHEMA IF NOT EXISTS kovra_pec",
        "CREATE SCHEMA IF NOT EXISTS kovra_fro",
        "CREATE SCHEMA IF NOT EXISTS kovra_rh",
        "CREATE SCHEMA IF NOT EXISTS kovra_pdv",
        "CREATE SCHEMA IF NOT EXISTS kovra_dialect",
        // A quotient as Oracle's NUMBER gives it: a decimal, to 15 significant digits.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement written over three lines
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_div(numeric, numeric) RETURNS numeric LANGUAGE sql "
        "IMMUTABLE STRICT AS $$ SELECT CASE WHEN q = 0 THEN 0::numeric "
        "ELSE trim_scale(round(q, 14 - floor(log(abs(q)))::int)) END FROM (SELECT $1 / $2 AS q) s $$",
        // A text where a number is wanted: converted as Oracle converts it, ORA-01722 otherwise.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_num(text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE "
        "STRICT AS $$ BEGIN RETURN btrim($1)::numeric; EXCEPTION WHEN invalid_text_representation THEN "
        "RAISE EXCEPTION 'ORA-01722: invalid number' USING ERRCODE = '22P02'; END $$",
        // A number as Oracle writes it: no zero before the decimal point, no trailing zeros.
        "CREATE OR REPLACE FUNCTION kovra_dialect.to_char(numeric) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT regexp_replace(trim_scale($1)::text, '^(-?)0[.]', '\\1.') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.as_text(anynonarray) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT CASE WHEN pg_typeof($1) IN ('numeric'::regtype, 'integer'::regtype, 'bigint'::regtype, "
        "'smallint'::regtype) THEN kovra_dialect.to_char($1::text::numeric) ELSE $1::text END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.replace(text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT NULLIF(pg_catalog.replace($1, COALESCE($2, ''), ''), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.replace(text, text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT CASE WHEN $2 IS NULL THEN $1 ELSE NULLIF(pg_catalog.replace($1, $2, COALESCE($3, '')), '') END $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.length(numeric) RETURNS integer LANGUAGE sql IMMUTABLE STRICT "
        "AS $$ SELECT pg_catalog.length(kovra_dialect.to_char($1)) $$",
        // || with Oracle's NULL rule: a NULL operand is '', and '' is NULL.
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_concat(text, text) RETURNS text LANGUAGE sql IMMUTABLE "
        "AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE($1, ''), COALESCE($2, '')), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_concat(text, anynonarray) RETURNS text LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE($1, ''), COALESCE(kovra_dialect.as_text($2), '')), '') $$",
        "CREATE OR REPLACE FUNCTION kovra_dialect.ora_concat(anynonarray, text) RETURNS text LANGUAGE sql "
        "IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.textcat(COALESCE(kovra_dialect.as_text($1), ''), COALESCE($2, '')), '') $$",
        // The operators over those functions, made once per database.
        R"(DO $$
DECLARE
  t text;
  op text;
  fn text;
BEGIN
  FOREACH t IN ARRAY ARRAY['integer,integer', 'bigint,bigint', 'integer,bigint', 'bigint,integer',
                           'smallint,smallint', 'smallint,integer', 'integer,smallint'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '/'
                     AND o.oprleft = split_part(t, ',', 1)::regtype AND o.oprright = split_part(t, ',', 2)::regtype) THEN
      fn := 'ora_div_' || replace(t, ',', '_');
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(%s) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.ora_div($1::numeric, $2::numeric) $f$', fn, t);
      EXECUTE format('CREATE OPERATOR kovra_dialect./ (LEFTARG = %s, RIGHTARG = %s, FUNCTION = kovra_dialect.%I)',
                     split_part(t, ',', 1), split_part(t, ',', 2), fn);
    END IF;
  END LOOP;
  FOREACH t IN ARRAY ARRAY['text,text', 'text,anynonarray', 'anynonarray,text'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '||'
                     AND o.oprleft = split_part(t, ',', 1)::regtype AND o.oprright = split_part(t, ',', 2)::regtype) THEN
      EXECUTE format('CREATE OPERATOR kovra_dialect.|| (LEFTARG = %s, RIGHTARG = %s, FUNCTION = kovra_dialect.ora_concat)',
                     split_part(t, ',', 1), split_part(t, ',', 2));
    END IF;
  END LOOP;
  -- A product of integers as Oracle's NUMBER keeps it: exact past 32 and 64 bits.
  FOREACH t IN ARRAY ARRAY['integer,integer', 'bigint,bigint', 'integer,bigint', 'bigint,integer'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = '*'
                     AND o.oprleft = split_part(t, ',', 1)::regtype AND o.oprright = split_part(t, ',', 2)::regtype) THEN
      fn := 'ora_mul_' || replace(t, ',', '_');
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(%s) RETURNS numeric LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT $1::numeric * $2::numeric $f$', fn, t);
      EXECUTE format('CREATE OPERATOR kovra_dialect.* (LEFTARG = %s, RIGHTARG = %s, FUNCTION = kovra_dialect.%I)',
                     split_part(t, ',', 1), split_part(t, ',', 2), fn);
    END IF;
  END LOOP;
  FOREACH op IN ARRAY ARRAY['=', '<>', '<', '<=', '>', '>='] LOOP
    fn := 'ora_cmp_' || CASE op WHEN '=' THEN 'eq' WHEN '<>' THEN 'ne' WHEN '<' THEN 'lt' WHEN '<=' THEN 'le'
                                WHEN '>' THEN 'gt' ELSE 'ge' END;
    IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                   WHERE n.nspname = 'kovra_dialect' AND o.oprname = op AND o.oprleft = 'text'::regtype) THEN
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(text, numeric) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT kovra_dialect.ora_num($1) %s $2 $f$', fn || '_tn', op);
      EXECUTE format('CREATE FUNCTION kovra_dialect.%I(numeric, text) RETURNS boolean LANGUAGE sql IMMUTABLE STRICT '
                     'AS $f$ SELECT $1 %s kovra_dialect.ora_num($2) $f$', fn || '_nt', op);
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = text, RIGHTARG = numeric, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_tn');
      EXECUTE format('CREATE OPERATOR kovra_dialect.%s (LEFTARG = numeric, RIGHTARG = text, FUNCTION = kovra_dialect.%I)',
                     op, fn || '_nt');
    END IF;
  END LOOP;
END $$)",
        // The version of these objects: a database made by an older one is brought up to date.
        "CREATE OR REPLACE FUNCTION kovra_dialect.version_3() RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT 2 $$",
    };
    return sql;
}

} // namespace kovra::postgres
