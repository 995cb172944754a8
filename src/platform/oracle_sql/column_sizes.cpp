#include "platform/oracle_sql/column_sizes.h"

#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace kovra::sqlite {

std::string mappedTableName(const std::string& schema, const std::string& table)
{
    return oracle::upper(schema) + "__" + oracle::upper(table);
}

namespace {

struct ColumnSize {
    std::string column;
    bool text = false;
    char plain = 0; // 'F' a NUMBER without a size, 'D' a DATE: only a text is converted or refused
    int size = 0;
    int scale = 0;
};

bool sym(const std::vector<Token>& t, std::size_t i, const char* s)
{
    return i < t.size() && t[i].kind == TokenKind::Symbol && t[i].text == s;
}

std::optional<int> integer(const std::vector<Token>& t, std::size_t& i)
{
    bool negative = false;
    if (sym(t, i, "-")) {
        negative = true;
        ++i;
    }
    if (i >= t.size() || t[i].kind != TokenKind::Number)
        return std::nullopt;
    int v = std::stoi(t[i++].text);
    return negative ? -v : v;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The update trigger of one sized column of an engine table.
std::string columnUpdateTrigger(const std::string& table, const std::string& column)
{
    return table + "__ORA_U_" + column;
}

std::string literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::size_t characters(const std::string& s)
{
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace

std::vector<std::string> columnSizeTriggers(const std::vector<Token>& t)
{
    // CREATE [GLOBAL TEMPORARY | TEMP] TABLE [IF NOT EXISTS] [schema.]name ( column type [(size)] ..., ... )
    std::size_t i = 1;
    bool temporary = false;
    if (wordIs(t, i, "GLOBAL") && wordIs(t, i + 1, "TEMPORARY")) {
        temporary = true;
        i += 2;
    } else if (wordIs(t, i, "TEMP") || wordIs(t, i, "TEMPORARY")) {
        temporary = true;
        ++i;
    }
    if (!wordIs(t, i, "TABLE"))
        return {};
    ++i;
    if (wordIs(t, i, "IF") && wordIs(t, i + 1, "NOT") && wordIs(t, i + 2, "EXISTS"))
        i += 3;
    if (i >= t.size() || t[i].kind != TokenKind::Word)
        return {};
    std::string schema, name = oracle::upper(t[i++].text);
    if (sym(t, i, ".") && i + 1 < t.size() && t[i + 1].kind == TokenKind::Word) {
        schema = name;
        name = oracle::upper(t[i + 1].text);
        i += 2;
    }
    if (!sym(t, i, "("))
        return {};
    ++i;
    const std::string table = schema.empty() ? name : mappedTableName(schema, name);
    const std::string shown = (schema.empty() ? "" : quoted(schema) + ".") + quoted(name);

    std::vector<ColumnSize> sizes;
    static const std::vector<std::string> notColumns = {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK"};
    while (i < t.size()) {
        // One column definition, up to its ',' or the final ')'.
        std::size_t start = i;
        int depth = 0;
        while (i < t.size() && !(depth == 0 && (sym(t, i, ",") || sym(t, i, ")")))) {
            if (sym(t, i, "("))
                ++depth;
            else if (sym(t, i, ")"))
                --depth;
            ++i;
        }
        std::size_t k = start;
        if (k + 1 < i && t[k].kind == TokenKind::Word) {
            bool column = true;
            for (const auto& w : notColumns)
                column = column && !wordIs(t, k, w.c_str());
            if (column) {
                ColumnSize c;
                c.column = oracle::upper(t[k].text);
                const std::string type = oracle::upper(t[k + 1].text);
                std::size_t a = k + 2;
                if (type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "NVARCHAR2" ||
                    type == "NCHAR") {
                    if (sym(t, a, "(")) {
                        ++a;
                        if (auto n = integer(t, a)) {
                            c.text = true;
                            c.size = *n;
                            sizes.push_back(c);
                        }
                    }
                } else if ((type == "NUMBER" || type == "DATE") && !sym(t, a, "(")) {
                    c.plain = type == "DATE" ? 'D' : 'F';
                    sizes.push_back(c);
                } else if (type == "NUMBER" || type == "NUMERIC" || type == "DECIMAL") {
                    if (sym(t, a, "(")) {
                        ++a;
                        std::optional<int> p = sym(t, a, "*") ? (++a, std::optional<int>(38)) : integer(t, a);
                        std::optional<int> s = 0;
                        if (sym(t, a, ",")) {
                            ++a;
                            s = integer(t, a);
                        }
                        if (p && s) {
                            c.size = *p;
                            c.scale = *s;
                            sizes.push_back(c);
                        }
                    }
                } else if (type == "INTEGER" || type == "INT" || type == "SMALLINT") {
                    c.size = 38;
                    sizes.push_back(c);
                }
            }
        }
        if (i >= t.size() || sym(t, i, ")"))
            break;
        ++i;
    }
    if (sizes.empty())
        return {};

    auto fit = [&](const ColumnSize& c, const std::string& value) {
        const char* kind = c.plain == 'D' ? "D" : (c.plain == 'F' ? "F" : (c.text ? "T" : "N"));
        return "ORA_FIT(" + value + ", '" + kind + "', " + std::to_string(c.size) + ", " + std::to_string(c.scale) +
               ", " + literal(shown + "." + quoted(c.column)) + ")";
    };
    // Whether a value may not fit, told by the engine's own operators so that a row that fits (the
    // usual case) costs no call; ORA_FIT then decides, and refuses or rounds.
    auto mayNotFit = [&](const ColumnSize& c) {
        const std::string v = "NEW." + quoted(c.column);
        if (c.text)
            return "length(" + v + ") > " + std::to_string(c.size);
        if (c.plain)
            return "typeof(" + v + ") IN ('text', 'blob')";
        if (c.scale < 0)
            return v + " IS NOT NULL";
        char limit[64];
        std::snprintf(limit, sizeof limit, "%.17g", std::pow(10.0, c.size - c.scale) - std::pow(10.0, -c.scale));
        return "typeof(" + v + ") IN ('text', 'blob') OR abs(" + v + ") >= " + limit + " OR (typeof(" + v +
               ") = 'real' AND " + v + " <> round(" + v + ", " + std::to_string(c.scale) + "))";
    };
    // A statement runs a trigger's whole program (registers for its condition and its statements,
    // set up anew for every row) whenever it writes one of the trigger's columns. An insert writes
    // every column: one trigger for the texts and one for the numbers check the whole row. An
    // update writes a few: each column has its own update trigger, so that marking a box with a
    // document does not pay for the checks of the other fifty columns of its table.
    // The engine runs the triggers of a table newest first, and an error ends the statement: the
    // numbers' are made before the texts', and each kind in reverse column order, so that a row is
    // refused for its first text too long before its first number too large, as one check of the
    // texts in column order before the numbers would.
    std::string textWhen, numberWhen, checks, set, textColumns, numberColumns;
    const auto add = [](std::string& list, const std::string& item, const char* separator) {
        list += (list.empty() ? "" : separator) + item;
    };
    for (const auto& c : sizes) {
        const std::string col = quoted(c.column);
        add(c.text ? textWhen : numberWhen, "(" + mayNotFit(c) + ")", " OR ");
        if (c.text)
            add(checks, fit(c, "NEW." + col), ", ");
        else
            add(set, col + " = " + fit(c, col), ", ");
        add(c.text ? textColumns : numberColumns, col, ", ");
    }
    const std::string create = temporary ? "CREATE TEMP TRIGGER IF NOT EXISTS " : "CREATE TRIGGER IF NOT EXISTS ";
    std::vector<std::string> out;
    const auto onInsert = [&](const char* suffix, const std::string& columns, const std::string& when,
                              const std::string& body) {
        if (!columns.empty())
            out.push_back(create + quoted(table + "__ORA_" + suffix + "_I") + " AFTER INSERT ON " + quoted(table) +
                          " FOR EACH ROW WHEN " + when + " BEGIN " + body + "END");
    };
    const auto onUpdate = [&](bool texts) {
        for (auto c = sizes.rbegin(); c != sizes.rend(); ++c) {
            if (c->text != texts)
                continue;
            const std::string col = quoted(c->column);
            const std::string body =
                texts ? "SELECT " + fit(*c, "NEW." + col) + "; "
                      : "UPDATE " + quoted(table) + " SET " + col + " = " + fit(*c, col) + " WHERE rowid = NEW.rowid; ";
            out.push_back(create + quoted(columnUpdateTrigger(table, c->column)) + " AFTER UPDATE OF " + col + " ON " +
                          quoted(table) + " FOR EACH ROW WHEN " + mayNotFit(*c) + " BEGIN " + body + "END");
        }
    };
    onInsert("NUMBERS", numberColumns, numberWhen,
             "UPDATE " + quoted(table) + " SET " + set + " WHERE rowid = NEW.rowid; ");
    onUpdate(false);
    onInsert("SIZES", textColumns, textWhen, "SELECT " + checks + "; ");
    onUpdate(true);
    return out;
}

std::optional<AlteredTable> tableGainingColumns(const std::vector<Token>& t)
{
    // ALTER TABLE [schema.]name ADD [COLUMN] column type ...
    if (!wordIs(t, 0, "ALTER") || !wordIs(t, 1, "TABLE") || t.size() < 4 || t[2].kind != TokenKind::Word)
        return std::nullopt;
    std::size_t i = 2;
    std::string schema, name = oracle::upper(t[i++].text);
    if (sym(t, i, ".") && i + 1 < t.size() && t[i + 1].kind == TokenKind::Word) {
        schema = name;
        name = oracle::upper(t[i + 1].text);
        i += 2;
    }
    if (!wordIs(t, i, "ADD"))
        return std::nullopt;
    return AlteredTable{schema.empty() ? name : schema + "." + name,
                        schema.empty() ? name : mappedTableName(schema, name)};
}

std::vector<std::string> replacedColumnSizeTriggers(const AlteredTable& table, bool temporary,
                                                    const std::vector<std::pair<std::string, std::string>>& columns)
{
    std::string create = std::string("CREATE ") + (temporary ? "TEMP " : "") + "TABLE " + table.written + " (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        create += (i ? ", " : "") + columns[i].first + " " + columns[i].second;
    create += ")";
    std::vector<std::string> out;
    // The table's triggers as they were made: a pair per kind and one per column (a plant made
    // before the columns had their own update triggers has one update trigger per kind).
    for (const char* trigger : {"__ORA_SIZES_I", "__ORA_SIZES_U", "__ORA_NUMBERS_I", "__ORA_NUMBERS_U"})
        out.push_back("DROP TRIGGER IF EXISTS " + quoted(table.engine + trigger));
    for (const auto& column : columns)
        out.push_back("DROP TRIGGER IF EXISTS " +
                      quoted(columnUpdateTrigger(table.engine, oracle::upper(column.first))));
    for (auto& trigger : columnSizeTriggers(significantTokens(create)))
        out.push_back(std::move(trigger));
    return out;
}

db::Value fitColumn(const db::Value& value, const std::string& kind, int size, int scale, const std::string& column,
                    const oracle::Nls& session)
{
    if (value.isNull())
        return value;
    if (kind == "T") {
        auto text = oracle::toText(value);
        std::size_t n = text ? characters(*text) : 0;
        if (n > static_cast<std::size_t>(size))
            throw DatabaseError("ORA-12899: value too large for column " + column + " (actual: " + std::to_string(n) +
                                ", maximum: " + std::to_string(size) + ")");
        return value;
    }
    if (kind == "D") {
        // A text as a date in the session's form (ORA-01861 otherwise); a blob is no date.
        if (value.isBlob())
            throw DatabaseError("ORA-00932: inconsistent datatypes: expected DATE got BLOB (" + column + ")");
        return value.isText() ? db::Value(oracle::sessionDate(*oracle::toText(value), session)) : value;
    }
    if (value.isBlob()) {
        if (kind == "F")
            throw DatabaseError("ORA-00932: inconsistent datatypes: expected NUMBER got BLOB (" + column + ")");
        return value;
    }
    double v = *oracle::toNumber(value); // ORA-01722 for text that is no number
    if (kind == "F")
        return v == std::trunc(v) && std::fabs(v) < 9.0e15 ? db::Value(static_cast<std::int64_t>(v)) : db::Value(v);
    double r = oracle::roundNumber(v, scale);
    if (std::fabs(r) >= std::pow(10.0, size - scale))
        throw DatabaseError("ORA-01438: value larger than specified precision allowed for this column" +
                            (column.empty() ? std::string() : " " + column));
    if (r == v && !value.isText())
        return value;
    if (scale <= 0 && std::fabs(r) < 9.0e15)
        return db::Value(static_cast<std::int64_t>(r));
    return db::Value(r);
}

} // namespace kovra::sqlite
