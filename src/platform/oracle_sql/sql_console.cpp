/*
 * Turns a stream of text into executed statements and tab-separated output. Each line is a
 * statement by itself unless it opens a block, whose lines gather until a lone '/' or the end of
 * the input. Either way the text goes to one lambda that executes it, prints its rows through the
 * field formatter, and turns an exception into an error line and a count, so that reading goes on.
 */
#include "platform/oracle_sql/sql_console.h"

#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/script.h"

#include <cstdio>
#include <istream>
#include <ostream>

namespace kovra::sqlite {

namespace {

using oracle::trimmed;

// Tabs and line breaks inside a field would break the row: written as \t, \n and \r.
std::string escaped(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

} // namespace

// The type tests come first because the last line takes the value for text: std::get throws on
// another kind. Only text is escaped, and NULL and an empty string both give an empty field.
std::string consoleField(const db::Value& v)
{
    if (v.isNull())
        return {};
    if (v.isInteger())
        return std::to_string(std::get<std::int64_t>(v.storage()));
    if (v.isFloat()) {
        char buf[64];
        // Fifteen significant digits hide binary rounding: 0.1 gives "0,1", not
        // "0,10000000000000001".
        std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v.storage()));
        std::string s(buf);
        for (auto& c : s)
            if (c == '.')
                c = ',';
        return s;
    }
    if (v.isDateTime())
        return oracle::brazilianDateTime(std::get<db::DateTime>(v.storage()).days);
    if (v.isBlob())
        return "(BLOB " + std::to_string(std::get<db::Blob>(v.storage()).bytes.size()) + " bytes)";
    return escaped(std::get<std::string>(v.storage()));
}

int runSqlConsole(db::Connection& conn, std::istream& in, std::ostream& out, std::ostream& err)
{
    int failures = 0;
    std::string line, pending;
    int lineNo = 0, startLine = 0;
    bool inBlock = false;
    auto run = [&](const std::string& sql, int at) {
        try {
            auto rs = conn.execute(sql);
            // A statement without a result set prints nothing, not even a blank header line.
            if (rs.columns.empty())
                return;
            for (std::size_t i = 0; i < rs.columns.size(); ++i)
                out << (i ? "\t" : "") << escaped(rs.columns[i].name);
            out << "\n";
            for (const auto& row : rs.rows) {
                for (std::size_t i = 0; i < row.size(); ++i)
                    out << (i ? "\t" : "") << consoleField(row[i]);
                out << "\n";
            }
            out.flush();
        } catch (const std::exception& e) {
            ++failures;
            err << "line " << at << ": " << e.what() << "\n";
            err.flush();
        }
    };
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number in an error is the line's place in the stream.
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string t = trimmed(line);
        if (inBlock) {
            if (t == "/") {
                run(trimmed(pending), startLine);
                pending.clear();
                inBlock = false;
            } else {
                // The line as read, not its trimmed copy, keeps indentation and literals that span
                // lines.
                pending += line + "\n";
            }
            continue;
        }
        if (t.empty() || t == "/" || t.rfind("--", 0) == 0)
            continue;
        if (startsBlock(t)) {
            inBlock = true;
            startLine = lineNo;
            pending = line + "\n";
            continue;
        }
        std::string sql = t;
        // Repeated terminators go too: "COMMIT;;" runs as "COMMIT", and a lone ";" runs nothing.
        while (!sql.empty() && sql.back() == ';')
            sql = trimmed(sql.substr(0, sql.size() - 1));
        if (!sql.empty())
            run(sql, lineNo);
    }
    if (inBlock && !trimmed(pending).empty())
        run(trimmed(pending), startLine);
    return failures;
}

} // namespace kovra::sqlite
