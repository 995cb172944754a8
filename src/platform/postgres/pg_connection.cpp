#include "platform/postgres/pg_connection.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/oracle_sql/routines.h"
#include "platform/oracle_sql/tokenizer.h"
#include "platform/postgres/pg_dialect.h"
#include "platform/text/text.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace kovra::postgres {

namespace {

// Type numbers of the server's built-in types (pg_type.oid; fixed across versions).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

std::string field(const PGresult* r, int code)
{
    const char* v = PQresultErrorField(r, code);
    return v ? v : "";
}

std::string upperName(const std::string& s) { return text::upperAscii(s); }

// The server's refusal as the ORA- error Oracle gives for it.
[[noreturn]] void throwServerError(const PGresult* r, pg_conn* conn)
{
    if (!r) {
        std::string msg = PQerrorMessage(conn);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        throw DatabaseError("ORA-03113: end-of-file on communication channel (" + msg + ")", 3113);
    }
    const std::string state = field(r, PG_DIAG_SQLSTATE);
    const std::string primary = field(r, PG_DIAG_MESSAGE_PRIMARY);
    const std::string schema = upperName(field(r, PG_DIAG_SCHEMA_NAME));
    const std::string table = upperName(field(r, PG_DIAG_TABLE_NAME));
    const std::string column = upperName(field(r, PG_DIAG_COLUMN_NAME));
    const std::string constraint = upperName(field(r, PG_DIAG_CONSTRAINT_NAME));
    auto fail = [&](int code, const std::string& text) -> void {
        char head[16];
        std::snprintf(head, sizeof head, "ORA-%05d: ", code);
        throw DatabaseError(head + text, code);
    };
    auto qualified = [&](const std::string& name) { return schema.empty() ? name : schema + "." + name; };
    // A routine's own error ("ORA-20001: ...", RAISE_APPLICATION_ERROR) keeps its text and code.
    if (primary.rfind("ORA-", 0) == 0) {
        const int code = std::atoi(primary.c_str() + 4);
        throw DatabaseError(primary, code);
    }
    if (state == "23505")
        fail(1, "unique constraint (" + qualified(constraint) + ") violated");
    if (state == "23502")
        fail(1400, "cannot insert NULL into (" + qualified(table) + "." + column + ")");
    if (state == "23503") {
        if (primary.rfind("update or delete", 0) == 0)
            fail(2292, "integrity constraint (" + qualified(constraint) + ") violated - child record found");
        fail(2291, "integrity constraint (" + qualified(constraint) + ") violated - parent key not found");
    }
    if (state == "23514")
        fail(2290, "check constraint (" + qualified(constraint) + ") violated");
    if (state == "55P03") {
        // A wait past the session's lock timeout: the embedded engine's refusal of a wait past its
        // busy timeout, word for word. A NOWAIT lock keeps Oracle's own text.
        if (primary.find("lock timeout") != std::string::npos)
            throw DatabaseError(kDatabaseBusy, 54);
        fail(54, "resource busy and acquire with NOWAIT specified or timeout expired");
    }
    if (state == "57014" && primary.find("statement timeout") != std::string::npos)
        fail(1013, "O servidor cancelou o comando: ele passou do tempo limite de execução; nada dele foi gravado.");
    if (state == "40P01")
        fail(60, "deadlock detected while waiting for resource");
    if (state == "22P02") {
        if (primary.find("timestamp") != std::string::npos || primary.find("date") != std::string::npos)
            fail(1858, "a non-numeric character was found where a numeric was expected");
        fail(1722, "invalid number");
    }
    if (state == "22012")
        fail(1476, "divisor is equal to zero");
    if (state == "22001" || primary.find("too long for type") != std::string::npos)
        fail(12899, "value too large for column (" + primary + ")");
    if (state == "22003")
        fail(1438, "value larger than specified precision allowed for this column");
    if (state == "22008")
        fail(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (state == "22007")
        fail(1861, "literal does not match format string");
    if (state == "42P01")
        fail(942, "table or view does not exist (" + primary + ")");
    if (state == "42703" || state == "42883")
        fail(904, "invalid identifier (" + primary + ")");
    if (state == "42P07" || state == "42710")
        fail(955, "name is already used by an existing object (" + primary + ")");
    if (state == "42804") // a value of another type given to a column ("... is of type date but ...")
        fail(932, "inconsistent datatypes (" + primary + ")");
    if (state == "42501")
        fail(1031, "insufficient privileges");
    if (state == "25006")
        fail(1456, "may not perform insert/delete/update operation inside a READ ONLY transaction");
    if (state == "P0002")
        fail(1403, "no data found");
    if (state == "P0003")
        fail(1422, "exact fetch returns more than requested number of rows");
    if (state == "21000")
        fail(1427, "single-row subquery returns more than one row");
    if (state == "42803")
        fail(979, "not a GROUP BY expression (" + primary + ")");
    if (state == "42P10" && primary.find("DISTINCT") != std::string::npos)
        fail(1791, "not a SELECTed expression");
    if (state == "42702")
        fail(918, "column ambiguously defined (" + primary + ")");
    if (state == "22025" && primary.find("invalid escape string") != std::string::npos)
        fail(1425, "escape character must be character string of length 1");
    if (state == "22025")
        fail(1424, "missing or illegal character following the escape character");
    if (state == "2201B") { // a pattern that is no regular expression
        if (primary.find("parenthes") != std::string::npos)
            fail(12725, "unmatched parentheses in regular expression (" + primary + ")");
        if (primary.find("bracket") != std::string::npos)
            fail(12726, "unmatched bracket in regular expression (" + primary + ")");
        if (primary.find("back reference") != std::string::npos || primary.find("backref") != std::string::npos)
            fail(12727, "invalid back reference in regular expression (" + primary + ")");
        fail(12728, "invalid range in regular expression (" + primary + ")");
    }
    if (state == "2201E" || state == "2201F") // LN(0), LOG of a negative number, SQRT(-1), POWER(0, -1)
        fail(1428, "argument is out of range (" + primary + ")");
    if (state == "55000" && primary.find("currval") != std::string::npos)
        fail(8002, "sequence CURRVAL is not yet defined in this session");
    if (state.rfind("42", 0) == 0)
        fail(900, "invalid SQL statement (" + primary + ")");
    fail(604, "error occurred at recursive SQL level 1 (" + primary + ")");
    std::abort(); // not reached
}

Result check(PGresult* r, pg_conn* conn)
{
    Result res(r, &PQclear);
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throwServerError(r, conn);
    return res;
}

// A date-time of the server ("2026-12-12 10:11:12[.5]") as a day number, read by hand: a walk of
// many rows reads one per row.
db::DateTime parseTimestamp(const char* s, int len)
{
    auto digits = [&](int at, int count, int& out) {
        out = 0;
        for (int k = at; k < at + count; ++k) {
            if (k >= len || s[k] < '0' || s[k] > '9')
                return false;
            out = out * 10 + (s[k] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!digits(0, 4, y) || len < 10 || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d)) {
        // A year past 9999 (or before year 1) has more digits or a sign: outside Oracle's calendar.
        throw DatabaseError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0", 1841);
    }
    if (len > 10 && s[len - 1] == 'C' && s[len - 2] == 'B') // "... BC"
        throw DatabaseError("ORA-01841: (full) year must be between -4713 and +9999, and not be 0", 1841);
    double fraction = 0;
    if (len >= 19 && (!digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, sec)))
        throw DatabaseError(
            "ORA-01858: unreadable date-time from the server: " + std::string(s, static_cast<std::size_t>(len)), 1858);
    if (len > 20 && s[19] == '.')
        fraction = std::strtod(s + 19, nullptr);
    return db::DateTime{db::encodeDate(y, mo, d) + (h * 3600.0 + mi * 60.0 + sec + fraction) / 86400.0};
}

// A date-time as the server reads it, to the second (Oracle's DATE).
std::string timestampText(double days)
{
    const auto p = db::decodeDateTime(db::DateTime{std::round(days * 86400.0) / 86400.0});
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return buf;
}

// A numeric value: an integer when it is a whole number within 64 bits, else a double.
db::Value numericValue(const char* s, int len)
{
    const char* end = s + len;
    // The usual value, a decimal of up to 15 digits ("-12.125"), read by hand: its digits are
    // exact in a double and so is the power of ten, so one division gives the double nearest to
    // the decimal, the very value strtod gives. A walk of many rows reads one per row.
    {
        const char* p = s;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        std::int64_t mantissa = 0;
        int digits = 0, decimals = 0, trailingZeros = 0;
        bool point = false, plain = p < end;
        for (; p < end; ++p) {
            const char c = *p;
            if (c >= '0' && c <= '9') {
                mantissa = mantissa * 10 + (c - '0');
                if (mantissa != 0)
                    ++digits;
                if (point) {
                    ++decimals;
                    trailingZeros = c == '0' ? trailingZeros + 1 : 0;
                }
                if (digits > 15) {
                    plain = false;
                    break;
                }
            } else if (c == '.' && !point) {
                point = true;
            } else {
                plain = false;
                break;
            }
        }
        if (plain) {
            static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
            if (decimals == trailingZeros) { // a whole number
                for (int k = 0; k < decimals; ++k)
                    mantissa /= 10;
                return db::Value(negative ? -mantissa : mantissa);
            }
            if (decimals <= 22) {
                const double v = static_cast<double>(mantissa) / kPowers[decimals];
                return db::Value(negative ? -v : v);
            }
        }
    }
    const char* dot = std::find(s, end, '.');
    bool whole = true;
    for (const char* p = dot == end ? end : dot + 1; p < end; ++p)
        if (*p != '0') {
            whole = false;
            break;
        }
    if (whole && std::find(s, end, 'e') == end && std::find(s, end, 'N') == end) {
        std::int64_t v = 0;
        auto [ptr, ec] = std::from_chars(s, dot, v);
        if (ec == std::errc() && ptr == dot)
            return db::Value(v);
    }
    return db::Value(std::strtod(s, nullptr));
}

enum class Kind { Text, Integer, Numeric, Float, DateTime, Bool, Bytes };

Kind kindOf(Oid type, Oid oracleDate)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Kind::Integer;
    case kNumeric:
        return Kind::Numeric;
    case kFloat4:
    case kFloat8:
        return Kind::Float;
    case kDate:
    case kTimestamp:
    case kTimestampTz:
        return Kind::DateTime;
    case kBool:
        return Kind::Bool;
    case kBytea:
        return Kind::Bytes;
    default:
        return type == oracleDate ? Kind::DateTime : Kind::Text;
    }
}

db::FieldType fieldType(Kind k, int typmod)
{
    switch (k) {
    case Kind::Integer:
        return db::FieldType::Integer;
    case Kind::Numeric:
        // numeric(p,s): typmod is ((p << 16) | s) + 4; a plain numeric is a float, as NUMBER.
        if (typmod < 4)
            return db::FieldType::Float;
        return ((typmod - 4) & 0xffff) > 0 ? db::FieldType::Float : db::FieldType::Integer;
    case Kind::Float:
        return db::FieldType::Float;
    case Kind::DateTime:
        return db::FieldType::DateTime;
    case Kind::Bool:
        return db::FieldType::Boolean;
    case Kind::Bytes:
        return db::FieldType::Blob;
    case Kind::Text:
        return db::FieldType::String;
    }
    return db::FieldType::Unknown;
}

// The server's text of one statement, with its first words: statements that the connection
// handles itself (transaction control) are told apart before translation.
std::vector<std::string> firstWords(const std::string& sql, std::size_t count)
{
    std::vector<std::string> words;
    for (const auto& t : sqlite::significantTokens(sql)) {
        if (words.size() == count)
            break;
        if (t.kind != sqlite::TokenKind::Word)
            break;
        words.push_back(text::upperAscii(t.text));
    }
    return words;
}

// Whether a statement may change a table's columns (the translations read them).
bool changesSchema(const std::string& sql)
{
    const auto w = firstWords(sql, 1);
    return !w.empty() && (w[0] == "CREATE" || w[0] == "ALTER" || w[0] == "DROP" || w[0] == "RENAME");
}

// A block's statement that calls a procedure: "NAME[.NAME...][(args)]" and nothing else. Returns
// the query that runs it on the server (procedures are the server's functions), or "".
std::string procedureCall(const std::string& statement)
{
    const auto tokens = sqlite::significantTokens(statement);
    std::size_t k = 0;
    if (tokens.empty() || tokens[0].kind != sqlite::TokenKind::Word)
        return {};
    for (k = 1; k + 1 < tokens.size() && tokens[k].kind == sqlite::TokenKind::Symbol && tokens[k].text == "." &&
                tokens[k + 1].kind == sqlite::TokenKind::Word;
         k += 2) {
    }
    if (k == tokens.size())
        return "SELECT " + statement + "()";
    if (tokens[k].kind != sqlite::TokenKind::Symbol || tokens[k].text != "(" ||
        tokens.back().kind != sqlite::TokenKind::Symbol || tokens.back().text != ")")
        return {};
    int depth = 0;
    for (std::size_t j = k; j < tokens.size(); ++j) {
        if (tokens[j].kind != sqlite::TokenKind::Symbol)
            continue;
        depth += tokens[j].text == "(" ? 1 : tokens[j].text == ")" ? -1 : 0;
        if (depth == 0 && j + 1 != tokens.size())
            return {}; // "F(a) + G(b)": not one call
    }
    return "SELECT " + statement;
}

struct CallDepth {
    int& depth;
    explicit CallDepth(int& d) : depth(d) { ++depth; }
    ~CallDepth() { --depth; }
};

const char* const kDml[] = {"INSERT", "UPDATE", "DELETE", "SELECT"};

const char* const kBegin = "BEGIN ISOLATION LEVEL READ COMMITTED";

Oid oracleDateOid = 0; // the same in every database made from one orafce version: read once per process

std::atomic<std::uint64_t> roundTrips{0}, preparedCount{0};

bool succeeded(const PGresult* r)
{
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// Commands sent to the server together and answered together (libpq's pipeline mode): one wait
// for the whole list. After a command fails the server skips the rest (their results say so).
class Exchange {
public:
    explicit Exchange(pg_conn* conn) : conn_(conn)
    {
        if (PQenterPipelineMode(conn_) != 1)
            throwServerError(nullptr, conn_);
    }
    ~Exchange()
    {
        if (PQpipelineStatus(conn_) == PQ_PIPELINE_OFF)
            return;
        // Sending failed half way: what was sent is answered and dropped, so that the session
        // leaves pipeline mode (unless the connection is gone).
        if (!synced_)
            PQpipelineSync(conn_);
        for (std::size_t k = 0; k < 4 * count_ + 8 && PQstatus(conn_) != CONNECTION_BAD; ++k) {
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                if (PQexitPipelineMode(conn_) == 1)
                    break;
                continue;
            }
            PQclear(r);
        }
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    std::size_t command(const char* sql)
    {
        sent(PQsendQueryParams(conn_, sql, 0, nullptr, nullptr, nullptr, nullptr, 0));
        return count_++;
    }
    std::size_t prepare(const std::string& name, const std::string& sql, const std::vector<Oid>& types)
    {
        sent(PQsendPrepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data()));
        return count_++;
    }
    std::size_t execute(const std::string& name, int n, const char* const* values, const int* lengths,
                        const int* formats)
    {
        sent(PQsendQueryPrepared(conn_, name.c_str(), n, values, lengths, formats, 0));
        return count_++;
    }
    std::size_t execute(const std::string& sql, int n, const Oid* types, const char* const* values, const int* lengths,
                        const int* formats)
    {
        sent(PQsendQueryParams(conn_, sql.c_str(), n, types, values, lengths, formats, 0));
        return count_++;
    }

    // Sends the list and waits for every answer: one result per command, in order (a command the
    // server skipped answers PGRES_PIPELINE_ABORTED; a lost connection leaves nulls).
    std::vector<Result> run()
    {
        if (PQpipelineSync(conn_) != 1)
            throwServerError(nullptr, conn_);
        synced_ = true;
        ++roundTrips;
        std::vector<Result> results;
        results.reserve(count_);
        for (std::size_t k = 0; k < count_; ++k) {
            Result last(nullptr, &PQclear);
            while (PGresult* r = PQgetResult(conn_))
                last.reset(r);
            results.push_back(std::move(last));
            if (PQstatus(conn_) == CONNECTION_BAD)
                break;
        }
        while (results.size() < count_)
            results.emplace_back(nullptr, &PQclear);
        if (PQstatus(conn_) != CONNECTION_BAD) {
            // The synchronization point ends the exchange.
            while (PGresult* r = PQgetResult(conn_)) {
                const bool end = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
                if (end)
                    break;
            }
            PQexitPipelineMode(conn_);
        }
        return results;
    }

private:
    void sent(int ok)
    {
        if (ok != 1)
            throwServerError(nullptr, conn_);
    }
    pg_conn* conn_;
    std::size_t count_ = 0;
    bool synced_ = false;
};

// Whether a statement of the server's text is a query or DML, the statements worth keeping
// prepared (set-up and DDL run once and go unnamed, as sent).
bool preparable(const std::string& sql)
{
    std::size_t k = 0;
    while (k < sql.size()) {
        if (std::isspace(static_cast<unsigned char>(sql[k]))) {
            ++k;
        } else if (sql.compare(k, 2, "--") == 0) {
            k = sql.find('\n', k);
        } else if (sql.compare(k, 2, "/*") == 0) {
            k = sql.find("*/", k);
            k = k == std::string::npos ? k : k + 2;
        } else {
            break;
        }
    }
    if (k >= sql.size())
        return false;
    std::size_t end = k;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end])))
        ++end;
    const std::string word = text::upperAscii(sql.substr(k, end - k));
    return word == "SELECT" || word == "WITH" || word == "INSERT" || word == "UPDATE" || word == "DELETE" ||
           word == "VALUES";
}

// More statements than a session keeps prepared: they are dropped together and prepared again as
// they come back.
constexpr std::size_t kMaxPrepared = 1000;

// A refusal that already tells the caller the connection dropped (it passes the outer calls as it
// is).
class ConnectionLost : public DatabaseError {
public:
    ConnectionLost(const char* text, int code) : DatabaseError(text, code) {}
};

// The statement timeout of the sessions, in milliseconds (0: none).
long statementTimeoutMs()
{
    static const long ms = [] {
        const char* v = std::getenv("KOVRA_SERVER_STATEMENT_TIMEOUT");
        char* end = nullptr;
        const long s = v && *v ? std::strtol(v, &end, 10) : kDefaultStatementTimeoutS;
        if (v && *v && (*end != '\0' || s < 0 || s > 86400)) {
            std::fprintf(stderr,
                         "KOVRA_SERVER_STATEMENT_TIMEOUT=%s is not a number of seconds (0 to 86400): "
                         "%d s taken\n",
                         v, kDefaultStatementTimeoutS);
            return kDefaultStatementTimeoutS * 1000L;
        }
        return s * 1000L;
    }();
    return ms;
}

// A connection to the server. Over TCP it carries keepalives (a peer gone without a word is
// noticed in about 11 s, sent data unanswered for 10 s ends the connection) and a connection
// attempt waits at most 5 s; the string's own settings of these win (it is read last).
pg_conn* connectTo(const std::string& conninfo)
{
    const char* const keys[] = {"keepalives",
                                "keepalives_idle",
                                "keepalives_interval",
                                "keepalives_count",
                                "tcp_user_timeout",
                                "connect_timeout",
                                "dbname",
                                nullptr};
    const char* const values[] = {"1", "5", "2", "3", "10000", "5", conninfo.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

// What SQL kept in data may call when it runs read-only, besides the plant's own functions (a name
// qualified by one of the plant's schemas, KOVRA...): Oracle's functions the plant's SQL uses, and
// the words of the language that a parenthesis follows. Anything else (pg_read_file,
// pg_terminate_backend, pg_notify, lo_import, set_config, pg_sleep, dblink, the orafce packages
// with effects outside the transaction) is refused before it reaches the server.
bool callableReadOnly(const std::string& upper)
{
    static const std::unordered_set<std::string> allowed = {
        // the language
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "AS", "ON", "JOIN", "USING", "OVER", "PARTITION",
        "BY", "GROUP", "WITHIN", "KEEP", "HAVING", "WHEN", "THEN", "ELSE", "CASE", "ANY", "ALL", "SOME", "UNION",
        "INTERSECT", "MINUS", "EXCEPT", "DISTINCT", "TABLE", "LIKE", "BETWEEN", "IS", "ESCAPE", "ORDER", "WITH",
        "PRIOR", "VALUES", "FIRST", "LAST", "RETURN", "END",
        // types of CAST
        "NUMBER", "NUMERIC", "DECIMAL", "INTEGER", "INT", "FLOAT", "VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR", "NCHAR",
        "RAW", "TIMESTAMP", "INTERVAL",
        // Oracle's functions
        "NVL", "NVL2", "DECODE", "COALESCE", "NULLIF", "CAST", "TRUNC", "ROUND", "TO_CHAR", "TO_DATE", "TO_NUMBER",
        "TO_TIMESTAMP", "LPAD", "RPAD", "SUBSTR", "SUBSTRB", "INSTR", "INSTRB", "TRIM", "LTRIM", "RTRIM", "REPLACE",
        "TRANSLATE", "LENGTH", "LENGTHB", "UPPER", "LOWER", "INITCAP", "CONCAT", "CHR", "ASCII", "GREATEST", "LEAST",
        "MOD", "ABS", "CEIL", "FLOOR", "SIGN", "POWER", "SQRT", "EXP", "LN", "LOG", "BITAND", "REMAINDER", "NANVL",
        "EXTRACT", "ADD_MONTHS", "LAST_DAY", "MONTHS_BETWEEN", "NEXT_DAY", "REGEXP_REPLACE", "REGEXP_SUBSTR",
        "REGEXP_INSTR", "REGEXP_LIKE", "REGEXP_COUNT", "COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "STDDEV",
        "VARIANCE", "MEDIAN", "ROW_NUMBER", "RANK", "DENSE_RANK", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE",
        "RATIO_TO_REPORT", "NTILE"};
    return allowed.count(upper) != 0;
}

} // namespace

bool PgConnection::isConnectionString(const std::string& name)
{
    if (name.rfind("postgresql://", 0) == 0 || name.rfind("postgres://", 0) == 0)
        return true;
    // key=value pairs: libpq's keywords are words; a path has other characters before its "=".
    const auto eq = name.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string key = text::trim(name.substr(0, eq));
    return !key.empty() &&
           std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

bool PgConnection::carriesPassword(const std::string& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        if (error)
            PQfreemem(error);
        throw DatabaseError("the connection string is not one libpq reads (key=value pairs or a postgresql:// URI)");
    }
    bool found = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val)
            found = true;
    PQconninfoFree(options);
    return found;
}

bool PgConnection::hasProcedure(const std::string& writtenName)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const auto dot = writtenName.find('.', at);
        parts.push_back(text::lowerAscii(text::trim(writtenName.substr(at, dot - at))));
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    for (const auto& p : parts)
        if (p.empty())
            return false;
    std::string schema, function;
    if (parts.size() == 3) {
        // As the dialect calls a package's routine: only the plant's schemas' packages.
        if (parts[0].rfind("kovra", 0) != 0 || parts[1].rfind("pkg_", 0) != 0)
            return false;
        schema = parts[0];
        function = parts[1] + "__" + parts[2];
    } else if (parts.size() == 2) {
        schema = parts[0];
        function = parts[1];
    } else if (parts.size() == 1) {
        function = parts[0];
    } else {
        return false;
    }
    static const std::string catalogue = "SELECT COUNT(*) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                                         "ON n.oid = p.pronamespace WHERE p.proname = :F AND ";
    const auto rs = schema.empty() ? execute(catalogue + "n.nspname = ANY (current_schemas(false))", {{"F", function}})
                                   : execute(catalogue + "n.nspname = :S", {{"F", function}, {"S", schema}});
    return !rs.rows.empty() && rs.rows[0][0].number().value_or(0) > 0;
}

void PgConnection::setUser(const std::string& user)
{
    execute("SELECT set_config('kovra.usuario', :U, false) FROM DUAL", {{"U", text::upperAscii(text::trim(user))}});
}

// The blocks the server runs as its functions, shared by a session and its siblings. Found by the
// block's normalized text; the texts as sent are remembered too (a block run once per report row
// is normalized once).
struct PgConnection::BlockCall {
    std::string call;
    bool returnsOutputs = false;
};

struct PgConnection::BlockCalls {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const BlockCall>> byKey;
    std::unordered_map<std::string, std::shared_ptr<const BlockCall>> byText;
    std::unordered_set<std::string> sessionRoutines; // upper-case names
};

// Around a public call: the first one of a thread's call opens a dropped connection again; a
// dropped connection under it becomes the caller's refusal.
struct PgConnection::ConnectionGuard {
    PgConnection& c;
    bool open;
    explicit ConnectionGuard(PgConnection& conn) : c(conn), open(conn.inTransaction())
    {
        if (c.guardDepth_ == 0 && !c.restoring_) {
            c.ensureConnected();
            c.settleInDoubt();
        }
        ++c.guardDepth_;
    }
    ~ConnectionGuard() { --c.guardDepth_; }
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    // Runs body; a statement that failed because the connection dropped is refused as such.
    template <class Body>
    void run(Body&& body)
    {
        try {
            body();
        } catch (const ConnectionLost&) {
            if (c.guardDepth_ == 1 && !open)
                c.lost_ = false; // no transaction of the caller's to end
            throw;
        } catch (const DatabaseError&) {
            if (PQstatus(c.conn_) == CONNECTION_BAD)
                c.dropped(open);
            throw;
        }
    }
};

PgConnection::PgConnection(std::string conninfo)
    : conninfo_(std::move(conninfo)), blocks_(std::make_shared<BlockCalls>())
{}

PgConnection::~PgConnection()
{
    if (conn_)
        PQfinish(conn_);
}

std::shared_ptr<PgConnection> PgConnection::open(const std::string& conninfo, Setup setup)
{
    std::shared_ptr<PgConnection> c(new PgConnection(conninfo));
    c->setup_ = setup;
    c->connect();
    return c;
}

void PgConnection::connect()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = connectTo(conninfo_);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        // libpq's message names the server and the user, never the password.
        throw DatabaseError("ORA-12541: cannot connect to the database server: " + msg, kCannotConnect);
    }
    setUpSession();
}

void PgConnection::setUpSession()
{
    PgConnection* const c = this;
    c->simple("SET client_min_messages = warning; SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, DMY'; "
              "SET default_transaction_isolation = 'read committed'; SET extra_float_digits = 1; SET lc_numeric = 'C'; "
              "SET orafce.nls_date_format = 'DD/MM/YYYY'"); // one exchange
    // Bounded waits (see the header).
    c->simple(("SET lock_timeout = " + std::to_string(kLockTimeoutMs) +
               "; SET statement_timeout = " + std::to_string(statementTimeoutMs()))
                  .c_str());
    if (setup_ == Setup::None)
        return;
    // The dialect's schema, made once per database (the first session to get the lock makes it).
    {
        Result r = check(PQexec(c->conn_, "SELECT to_regprocedure('kovra_dialect.version_16()') "
                                          "IS NOT NULL"),
                         c->conn_);
        if (std::strcmp(PQgetvalue(r.get(), 0, 0), "t") != 0) {
            c->simple("BEGIN");
            try {
                c->simple("SELECT pg_advisory_xact_lock(4215001)");
                for (const auto& s : pgSessionSchemaSql())
                    c->simple(s.c_str());
                c->simple("COMMIT");
            } catch (...) {
                PQclear(PQexec(c->conn_, "ROLLBACK"));
                throw;
            }
        }
    }
    c->simple((std::string("SET search_path = ") + kSearchPath).c_str());

    if (oracleDateOid == 0) {
        Result r = check(PQexec(c->conn_, "SELECT 'oracle.date'::regtype::oid"), c->conn_);
        oracleDateOid = static_cast<Oid>(std::strtoul(PQgetvalue(r.get(), 0, 0), nullptr, 10));
    }
}

bool PgConnection::serverTransaction() const
{
    const auto t = PQtransactionStatus(conn_);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

// Whether the server ended the connection while it was idle (a restart's farewell, the socket's
// end): it says so before anything is sent on it.
bool PgConnection::peerClosed()
{
    if (PQstatus(conn_) != CONNECTION_OK)
        return true;
    const int fd = PQsocket(conn_);
    if (fd < 0)
        return true;
    for (int round = 0; round < 3; ++round) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (PQconsumeInput(conn_) == 0 || PQstatus(conn_) != CONNECTION_OK)
            return true;
        while (PGnotify* n = PQnotifies(conn_))
            PQfreemem(n);
    }
    return PQstatus(conn_) != CONNECTION_OK;
}

void PgConnection::ensureConnected()
{
    if (lost_)
        throw ConnectionLost(kConnectionLostText, kConnectionLost);
    if (serverTransaction() || !peerClosed())
        return;
    reconnect();
}

void PgConnection::reconnect()
{
    // Nothing of the old session is on the server any more: its statements are prepared again as
    // they come, its settings are set again, the tables' columns read again.
    prepared_.clear();
    schemaChanged_ = true;
    const bool begun = beginPending_;
    beginPending_ = false;
    try {
        connect();
    } catch (const DatabaseError& e) {
        // The server is away (or refuses connections while it starts): every statement is refused
        // at once until it is back.
        std::fprintf(stderr, "the database server cannot be reached: %s\n", e.what());
        beginPending_ = begun;
        throw ConnectionLost(kNotConnectedText, kNotConnected);
    }
    std::fprintf(stderr, "the connection to the database server was opened again\n");
    restoreSession();
    beginPending_ = begun;
}

void PgConnection::restoreSession()
{
    auto log = std::move(sessionLog_);
    sessionLog_.clear();
    restoring_ = true;
    for (const auto& [sql, params] : log) {
        try {
            db::ResultSet ignored;
            db::ResultSetSink sink(ignored);
            run(sql, params, sink);
        } catch (const DatabaseError& e) {
            if (PQstatus(conn_) == CONNECTION_BAD) {
                restoring_ = false;
                sessionLog_ = std::move(log); // all of it again at the next opening
                throw ConnectionLost(kNotConnectedText, kNotConnected);
            }
            std::fprintf(stderr, "a setting of the session was not restored: %s\n", e.what());
        }
    }
    restoring_ = false;
}

void PgConnection::dropped(bool open)
{
    beginPending_ = false;
    implicitSavepoint_.clear();
    prepared_.clear();
    // The server undid the transaction: its work for after the commit goes with it, and every
    // statement of it is refused until its caller ends it.
    transactionEnded(false);
    if (open)
        lost_ = true;
    throw ConnectionLost(kConnectionLostText, kConnectionLost);
}

void PgConnection::addSessionRoutine(const std::string& name)
{
    {
        std::lock_guard guard(blocks_->mutex);
        blocks_->sessionRoutines.insert(text::upperAscii(name));
    }
    std::lock_guard guard(lock());
    cache_.clear();
}

void PgConnection::remember(const std::string& sql, const db::Params& params)
{
    // Kept when it takes effect: at once outside a transaction, else when it commits (a rollback
    // undoes the setting on the server too).
    afterCommit([this, sql, params] {
        std::erase_if(sessionLog_, [&](const auto& e) { return e.first == sql && e.second == params; });
        sessionLog_.emplace_back(sql, params);
        if (sessionLog_.size() > 64)
            sessionLog_.erase(sessionLog_.begin());
    });
}

void PgConnection::checkReadOnly(const std::string& sql)
{
    if (readOnlyChecked_.count(sql))
        return;
    const auto t = sqlite::significantTokens(sql);
    auto refuse = [](const std::string& what) {
        throw DatabaseError(
            "ORA-01031: insufficient privileges (" + what + ": SQL guardado nos dados roda somente leitura)", 1031);
    };
    if (t.empty() || !(sqlite::wordIs(t, 0, "SELECT") || sqlite::wordIs(t, 0, "WITH")))
        refuse("só uma consulta pode rodar");
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind != sqlite::TokenKind::Symbol || t[i].text != "(")
            continue;
        // An outer join's mark, "COL(+)", calls nothing.
        if (i + 2 < t.size() && t[i + 1].text == "+" && t[i + 2].text == ")")
            continue;
        const auto& name = t[i - 1];
        if (name.kind == sqlite::TokenKind::QuotedIdent)
            refuse("a função " + name.text + " não é permitida");
        if (name.kind != sqlite::TokenKind::Word)
            continue;
        // The whole name: SCHEMA.PACKAGE.FUNCTION.
        std::size_t first = i - 1;
        while (first >= 2 && t[first - 1].kind == sqlite::TokenKind::Symbol && t[first - 1].text == "." &&
               (t[first - 2].kind == sqlite::TokenKind::Word || t[first - 2].kind == sqlite::TokenKind::QuotedIdent))
            first -= 2;
        std::string full;
        for (std::size_t k = first; k < i; ++k)
            full += t[k].text;
        full = text::upperAscii(full);
        if (first == i - 1) {
            if (!callableReadOnly(full))
                refuse("a função " + full + " não é permitida");
            continue;
        }
        std::string schema = t[first].text;
        if (t[first].kind == sqlite::TokenKind::QuotedIdent)
            schema = schema.substr(1, schema.size() - 2);
        if (text::upperAscii(schema).rfind("KOVRA", 0) != 0)
            refuse("a função " + full + " não é permitida");
    }
    if (readOnlyChecked_.size() > 500)
        readOnlyChecked_.clear();
    readOnlyChecked_.emplace(sql, true);
}

void PgConnection::simple(const char* sql)
{
    ++roundTrips;
    if (beginPending_) {
        // The transaction begins with the first command sent in it, in the same exchange.
        beginPending_ = false;
        check(PQexec(conn_, (std::string(kBegin) + "; " + sql).c_str()), conn_);
        return;
    }
    check(PQexec(conn_, sql), conn_);
}

PgConnection::Counters PgConnection::counters() { return {roundTrips.load(), preparedCount.load()}; }

void PgConnection::executeNative(const std::string& sql)
{
    std::lock_guard guard(lock());
    ConnectionGuard g(*this);
    if (changesSchema(sql))
        schemaChanged_ = true;
    g.run([&] { simple(sql.c_str()); });
}

namespace {
// Whether a statement only calls routines that set the session: a block of their calls (NULL and
// COMMIT aside), or "SELECT routine(...) [FROM DUAL]".
bool onlySetsSession(const std::string& sql, const std::unordered_set<std::string>& routines)
{
    if (routines.empty())
        return false;
    std::vector<sqlite::Token> t;
    try {
        t = sqlite::significantTokens(sql);
    } catch (const DatabaseError&) {
        return false;
    }
    // One call from k on: NAME[.NAME...][(...)], balanced; returns the token after it, or 0.
    auto call = [&](std::size_t k) -> std::size_t {
        if (k >= t.size() || t[k].kind != sqlite::TokenKind::Word)
            return 0;
        std::string name = t[k].text;
        ++k;
        while (k + 1 < t.size() && t[k].text == "." && t[k + 1].kind == sqlite::TokenKind::Word) {
            name += "." + t[k + 1].text;
            k += 2;
        }
        if (!routines.count(text::upperAscii(name)))
            return 0;
        if (k < t.size() && t[k].text == "(") {
            int depth = 0;
            for (; k < t.size(); ++k) {
                depth += t[k].text == "(" ? 1 : t[k].text == ")" ? -1 : 0;
                if (depth == 0)
                    return k + 1;
            }
            return 0;
        }
        return k;
    };
    if (sqlite::wordIs(t, 0, "SELECT")) {
        std::size_t k = call(1);
        if (k == 0)
            return false;
        if (k < t.size() && sqlite::wordIs(t, k, "FROM") && sqlite::wordIs(t, k + 1, "DUAL"))
            k += 2;
        return k == t.size();
    }
    if (!sqlite::wordIs(t, 0, "BEGIN"))
        return false;
    bool any = false;
    for (std::size_t k = 1; k < t.size();) {
        if (sqlite::wordIs(t, k, "END"))
            return any && (k + 1 == t.size() || (k + 2 == t.size() && t[k + 1].text == ";"));
        if (t[k].text == ";") {
            ++k;
            continue;
        }
        if (sqlite::wordIs(t, k, "NULL") || sqlite::wordIs(t, k, "COMMIT")) {
            ++k;
            continue;
        }
        const std::size_t next = call(k);
        if (next == 0)
            return false;
        any = true;
        k = next;
    }
    return false;
}
} // namespace

char PgConnection::columnCategory(const std::string& name)
{
    if (!columnCategories_) {
        // Every table's columns, this session's temporary ones too.
        Result r(PQexec(conn_, "SELECT upper(a.attname), min(t.typcategory) FROM pg_catalog.pg_attribute a "
                               "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                               "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                               "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                               "WHERE c.relkind IN ('r', 'p', 'v', 'f') AND a.attnum > 0 AND NOT a.attisdropped "
                               "AND n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') "
                               "GROUP BY 1 HAVING min(t.typcategory) = max(t.typcategory)"),
                 &PQclear);
        ++roundTrips;
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            return 0; // a transaction the server refuses to go on with: its statement fails anyway
        auto categories = std::make_shared<std::unordered_map<std::string, char>>();
        for (int k = 0, n = PQntuples(r.get()); k < n; ++k)
            categories->emplace(PQgetvalue(r.get(), k, 0), PQgetvalue(r.get(), k, 1)[0]);
        columnCategories_ = std::move(categories);
    }
    const auto it = columnCategories_->find(name);
    return it == columnCategories_->end() ? 0 : it->second;
}

const PgConnection::Cached& PgConnection::cached(const std::string& sql)
{
    if (schemaChanged_) {
        schemaChanged_ = false;
        columnCategories_.reset();
        cache_.clear();
    }
    auto it = cache_.find(sql);
    if (it != cache_.end())
        return it->second;
    Cached entry;
    entry.statement = std::make_shared<const PgStatement>(
        translateForServer(sql, [this](const std::string& name) { return columnCategory(name); }));
    {
        std::lock_guard guard(blocks_->mutex);
        entry.setsSession = onlySetsSession(sql, blocks_->sessionRoutines);
    }
    if (cache_.size() > 2000)
        cache_.clear();
    return cache_.emplace(sql, std::move(entry)).first->second;
}

std::shared_ptr<const PgStatement> PgConnection::translation(const std::string& sql) { return cached(sql).statement; }

db::ResultSet PgConnection::execute(const std::string& sql, const db::Params& params)
{
    db::ResultSet rs;
    db::ResultSetSink sink(rs);
    fetch(sql, params, sink);
    return rs;
}

void PgConnection::fetch(const std::string& sql, const db::Params& params, db::RowSink& sink)
{
    std::lock_guard guard(lock());
    ConnectionGuard g(*this);
    g.run([&] {
        if (readOnly_)
            checkReadOnly(sql);
        run(sql, params, sink);
    });
}

void PgConnection::run(const std::string& sql, const db::Params& params, db::RowSink& sink)
{
    // Transaction control goes through the connection's own calls, so that the work waiting for
    // a commit and the savepoints it counts stay right.
    const auto w = firstWords(sql, 4);
    if (!w.empty()) {
        // SAVEPOINT X, RELEASE [SAVEPOINT] X, ROLLBACK [WORK] TO [SAVEPOINT] X: the name is the last word.
        if (w[0] == "SAVEPOINT" && w.size() == 2) {
            savepoint(w[1]);
            return sink.columns({});
        }
        if (w[0] == "RELEASE" && w.size() >= 2 && w.back() != "SAVEPOINT") {
            releaseSavepoint(w.back());
            return sink.columns({});
        }
        if (w[0] == "ROLLBACK" && std::find(w.begin(), w.end(), "TO") != w.end() && w.back() != "SAVEPOINT" &&
            w.back() != "TO") {
            // As SQL has it: the savepoint stays open (the call rollbackToSavepoint also ends it).
            checkName(w.back());
            simple(("ROLLBACK TO SAVEPOINT " + w.back()).c_str());
            noteRollbackToSavepoint(w.back());
            return sink.columns({});
        }
        if (w[0] == "SET" && w.size() >= 2 && w[1] == "ROLE")
            return sink.columns({}); // roles are the server's logins here
    }
    const Cached& entry = cached(sql);
    const auto st = entry.statement;
    if (changesSchema(sql))
        schemaChanged_ = true; // the next statement's translation reads the tables again
    if (entry.setsSession && !readOnly_) {
        const bool block = st->kind == PgStatement::Kind::Block;
        if (block)
            runBlock(sql, params, sink);
        else
            runTranslated(*st, params, sink);
        remember(sql, params);
        return;
    }
    switch (st->kind) {
    case PgStatement::Kind::Begin:
        if (!inTransaction())
            begin();
        return sink.columns({});
    case PgStatement::Kind::Commit:
        if (blockDepth_ == 0 || implicitSavepoint_.empty())
            commit();
        return sink.columns({});
    case PgStatement::Kind::Rollback:
        rollback();
        return sink.columns({});
    case PgStatement::Kind::Block:
        return runBlock(sql, params, sink);
    default:
        break;
    }
    runTranslated(*st, params, sink); // inside a transaction undone alone when it fails, as Oracle does
}

PGresult* PgConnection::runPrepared(const PgStatement& st, std::vector<Oid>& types, const char* const* values,
                                    const int* lengths, const int* formats)
{
    const int n = static_cast<int>(types.size());
    const bool named = preparable(st.sql);
    if (!named) {
        if (PQtransactionStatus(conn_) != PQTRANS_INTRANS && !beginPending_) {
            ++roundTrips;
            return PQexecParams(conn_, st.sql.c_str(), n, types.data(), values, lengths, formats, 0);
        }
    } else if (prepared_.size() >= kMaxPrepared && PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        simple("DEALLOCATE ALL");
        prepared_.clear();
    }
    const std::string key =
        std::string(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid)) + '\x01' + st.sql;
    bool again = false; // prepared again once: the server lost the statement or its result changed
    for (;;) {
        // Inside a transaction a statement is undone alone when it fails, as Oracle does: a
        // savepoint of its own, sent with it.
        const bool atomic = PQtransactionStatus(conn_) == PQTRANS_INTRANS || beginPending_;
        auto found = named ? prepared_.find(key) : prepared_.end();
        const bool fresh = named && found == prepared_.end();
        const Prepared statement = !named  ? Prepared{}
                                   : fresh ? Prepared{"kovra_s" + std::to_string(++nextPrepared_), types}
                                           : found->second;
        Exchange x(conn_);
        if (beginPending_) {
            beginPending_ = false;
            x.command(kBegin);
        }
        if (atomic)
            x.command("SAVEPOINT kovra_statement");
        const std::size_t prepare = fresh ? x.prepare(statement.name, st.sql, statement.types) : 0;
        const std::size_t execute = named ? x.execute(statement.name, n, values, lengths, formats)
                                          : x.execute(st.sql, n, types.data(), values, lengths, formats);
        if (atomic)
            x.command("RELEASE SAVEPOINT kovra_statement");
        auto results = x.run();
        if (fresh && succeeded(results[prepare].get())) {
            prepared_.emplace(key, statement);
            ++preparedCount;
        }
        if (std::all_of(results.begin(), results.end(), [](const Result& r) { return succeeded(r.get()); }))
            return results[execute].release();
        // The first refusal is the statement's (the server skipped what came after it); a lost
        // connection left no answer.
        auto failed = std::find_if(results.begin(), results.end(), [](const Result& r) {
            return !succeeded(r.get()) && !(r && PQresultStatus(r.get()) == PGRES_PIPELINE_ABORTED);
        });
        Result error = failed == results.end() ? Result(nullptr, &PQclear) : std::move(*failed);
        const std::string state = error ? field(error.get(), PG_DIAG_SQLSTATE) : std::string();
        if (atomic && PQstatus(conn_) != CONNECTION_BAD) {
            Exchange undo(conn_);
            undo.command("ROLLBACK TO SAVEPOINT kovra_statement");
            undo.command("RELEASE SAVEPOINT kovra_statement");
            undo.run();
        }
        const bool untyped = std::find(types.begin(), types.end(), 0u) != types.end();
        if (state == "42P18" && untyped && (fresh || !named)) {
            // A NULL or a text the statement gives no type to (":X IS NULL"): bound as text, as
            // Oracle reads an untyped bind. Kept under the binds' own types.
            if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
                throw DatabaseError("ORA-00604: the statement could not be retried inside a failed transaction", 604);
            for (auto& t : types)
                if (t == 0)
                    t = kText;
            continue;
        }
        // A statement prepared before that the server no longer holds (DISCARD, DEALLOCATE), or
        // whose result columns changed with its table ("cached plan must not change result type"):
        // forgotten, prepared again, run once more.
        if (named && !fresh && !again && (state == "26000" || state == "0A000") &&
            PQtransactionStatus(conn_) != PQTRANS_INERROR) {
            again = true;
            prepared_.erase(key);
            if (state == "0A000") {
                ++roundTrips;
                PQclear(PQexec(conn_, ("DEALLOCATE " + statement.name).c_str()));
            }
            continue;
        }
        throwServerError(error.get(), conn_);
    }
}

void PgConnection::runTranslated(const PgStatement& st, const db::Params& params, db::RowSink& sink)
{
    const std::size_t n = st.params.size();
    std::vector<std::string> texts(n);
    std::vector<const char*> values(n, nullptr);
    std::vector<int> lengths(n, 0), formats(n, 0);
    std::vector<Oid> types(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = st.params[i];
        if (name == kSysdateParam) {
            texts[i] = timestampText(db::clockNow());
            types[i] = kTimestamp;
            values[i] = texts[i].c_str();
            continue;
        }
        auto found =
            std::find_if(params.begin(), params.end(), [&](const auto& p) { return text::iequals(p.first, name); });
        if (found == params.end())
            throw DatabaseError("ORA-01008: not all variables bound (:" + name + ")", 1008);
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    texts[i] = std::to_string(x);
                    types[i] = kInt8;
                    values[i] = texts[i].c_str();
                } else if constexpr (std::is_same_v<T, double>) {
                    char buf[32];
                    auto res = std::to_chars(buf, buf + sizeof buf, x);
                    texts[i].assign(buf, res.ptr);
                    types[i] = std::isfinite(x) ? kNumeric : kFloat8;
                    values[i] = texts[i].c_str();
                } else if constexpr (std::is_same_v<T, std::string>) {
                    if (!x.empty()) // '' is NULL
                        values[i] = x.c_str();
                } else if constexpr (std::is_same_v<T, db::DateTime>) {
                    texts[i] = timestampText(x.days);
                    types[i] = kTimestamp;
                    values[i] = texts[i].c_str();
                } else if constexpr (std::is_same_v<T, db::Blob>) {
                    values[i] = x.bytes.data();
                    lengths[i] = static_cast<int>(x.bytes.size());
                    formats[i] = 1;
                    types[i] = kBytea;
                }
            },
            found->second.storage());
    }
    Result r = check(runPrepared(st, types, values.data(), lengths.data(), formats.data()), conn_);
    const int ncols = PQnfields(r.get());
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
        sink.columns({});
        const char* affected = PQcmdTuples(r.get());
        sink.affected(affected && *affected ? std::atoll(affected) : 0);
        return;
    }
    std::vector<db::Column> columns;
    std::vector<Kind> kinds;
    columns.reserve(static_cast<std::size_t>(ncols));
    for (int c = 0; c < ncols; ++c) {
        std::string name = PQfname(r.get(), c);
        // Names the server folded to lower case are Oracle's upper-case names; quoted ones keep theirs,
        // and one longer than the server's names is given its whole text again.
        if (auto whole = st.longNames.find(name); whole != st.longNames.end())
            name = whole->second;
        else if (!st.quoted.count(name))
            name = text::upperAscii(name);
        const Kind k = kindOf(PQftype(r.get(), c), oracleDateOid);
        kinds.push_back(k);
        columns.push_back({std::move(name), fieldType(k, PQfmod(r.get(), c))});
    }
    sink.columns(std::move(columns));
    const int nrows = PQntuples(r.get());
    for (int row = 0; row < nrows; ++row) {
        db::Value* out = sink.nextRow();
        for (int c = 0; c < ncols; ++c) {
            if (PQgetisnull(r.get(), row, c))
                continue;
            const char* v = PQgetvalue(r.get(), row, c);
            const int len = PQgetlength(r.get(), row, c);
            switch (kinds[static_cast<std::size_t>(c)]) {
            case Kind::Integer: {
                std::int64_t x = 0;
                std::from_chars(v, v + len, x);
                out[c] = db::Value(x);
                break;
            }
            case Kind::Numeric:
                out[c] = numericValue(v, len);
                break;
            case Kind::Float:
                out[c] = db::Value(std::strtod(v, nullptr));
                break;
            case Kind::DateTime:
                out[c] = parseTimestamp(v, len);
                break;
            case Kind::Bool:
                out[c] = db::Value(std::int64_t{v[0] == 't' ? 1 : 0});
                break;
            case Kind::Bytes: {
                std::size_t size = 0;
                unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &size);
                out[c] = db::Blob{std::string(reinterpret_cast<const char*>(bytes), size)};
                PQfreemem(bytes);
                break;
            }
            case Kind::Text:
                if (len > 0) // Oracle keeps no empty text: '' is NULL
                    out[c] = db::Value(std::string(v, static_cast<std::size_t>(len)));
                break;
            }
        }
    }
    sink.affected(0);
}

void PgConnection::addBlock(const std::string& blockText, const std::string& call, bool returnsOutputs)
{
    auto entry = std::make_shared<BlockCall>();
    entry->call = call;
    entry->returnsOutputs = returnsOutputs;
    const std::string key = sqlite::RoutineRegistry::normalizeBlock(blockText);
    std::lock_guard guard(blocks_->mutex);
    blocks_->byKey[key] = std::move(entry);
    blocks_->byText.clear();
}

std::shared_ptr<const PgConnection::BlockCall> PgConnection::blockCall(const std::string& blockText)
{
    {
        std::lock_guard guard(blocks_->mutex);
        if (blocks_->byKey.empty())
            return nullptr;
        if (auto it = blocks_->byText.find(blockText); it != blocks_->byText.end())
            return it->second;
    }
    const std::string key = sqlite::RoutineRegistry::normalizeBlock(blockText);
    std::lock_guard guard(blocks_->mutex);
    auto it = blocks_->byKey.find(key);
    std::shared_ptr<const BlockCall> found = it == blocks_->byKey.end() ? nullptr : it->second;
    if (blocks_->byText.size() >= 256)
        blocks_->byText.clear();
    blocks_->byText.emplace(blockText, found);
    return found;
}

void PgConnection::runBlockCall(const BlockCall& call, const db::Params& params, db::RowSink& sink)
{
    // Outside a transaction the block's COMMIT, its last statement, is the commit of its own.
    db::ResultSet result;
    atomically([&](bool) {
        db::ResultSetSink into(result);
        runTranslated(*translation(call.call), params, into);
    });
    if (!call.returnsOutputs)
        result = {};
    result.rowsAffected = 0;
    db::sendRows(std::move(result), sink);
}

// A procedure the server does not have is refused as Oracle refuses a block that calls one.
void PgConnection::runProcedure(const std::string& statement, const db::Params& params, db::RowSink& sink)
{
    const std::string call = procedureCall(statement);
    try {
        runTranslated(*translation(call), params, sink);
    } catch (const DatabaseError& e) {
        std::string name = statement.substr(0, statement.find('('));
        name.erase(0, name.find_first_not_of(" \t\r\n"));
        name.erase(name.find_last_not_of(" \t\r\n") + 1);
        std::string function = text::lower(name);
        if (const auto dots = std::count(function.begin(), function.end(), '.'); dots == 2)
            function.replace(function.rfind('.'), 1, "__"); // SCHEMA.PKG.ROUTINE is the server's SCHEMA.PKG__ROUTINE
        if (e.code() == 904 && std::string(e.what()).find("function " + function + "(") != std::string::npos)
            throw DatabaseError("ORA-06550: PLS-00201: identifier '" + text::upper(name) + "' must be declared", 6550);
        throw;
    }
}

void PgConnection::runBlock(const std::string& sql, const db::Params& params, db::RowSink& sink)
{
    if (const auto call = blockCall(sql))
        return runBlockCall(*call, params, sink);
    // BEGIN stmt; stmt; ... END; split at the semicolons outside literals and parentheses.
    const auto tokens = sqlite::tokenize(sql);
    std::vector<std::string> statements;
    std::string current;
    int depth = 0;
    bool started = false, ended = false;
    for (const auto& t : tokens) {
        if (!started) {
            if (t.kind == sqlite::TokenKind::Word) {
                if (!text::iequals(t.text, "BEGIN"))
                    throw DatabaseError("ORA-06550: only blocks of DML, NULL, COMMIT and ROLLBACK run on this "
                                        "engine (a block with declarations was given)",
                                        6550);
                started = true;
            }
            continue;
        }
        if (ended) {
            if (t.kind != sqlite::TokenKind::Space && t.kind != sqlite::TokenKind::Comment &&
                !(t.kind == sqlite::TokenKind::Symbol && t.text == ";"))
                throw DatabaseError("ORA-06550: text after the block's END", 6550);
            continue;
        }
        if (t.kind == sqlite::TokenKind::Symbol && t.text == "(")
            ++depth;
        if (t.kind == sqlite::TokenKind::Symbol && t.text == ")")
            --depth;
        if (depth == 0 && t.kind == sqlite::TokenKind::Symbol && t.text == ";") {
            statements.push_back(current);
            current.clear();
            continue;
        }
        if (depth == 0 && t.kind == sqlite::TokenKind::Word && text::iequals(t.text, "END") &&
            firstWords(current, 1).empty()) {
            ended = true;
            continue;
        }
        current += t.text;
    }
    if (!ended)
        throw DatabaseError("ORA-06550: the block has no END", 6550);
    for (const auto& s : statements) {
        const auto w = firstWords(s, 1);
        if (w.empty())
            continue;
        static const char* const allowed[] = {"NULL", "COMMIT", "ROLLBACK", "INSERT", "UPDATE", "DELETE", "SELECT"};
        if (std::none_of(std::begin(allowed), std::end(allowed), [&](const char* a) { return w[0] == a; }) &&
            procedureCall(s).empty())
            throw DatabaseError("ORA-06550: a block statement this engine does not run: " + w[0], 6550);
    }
    atomically([&](bool own) {
        db::ResultSet ignored;
        db::ResultSetSink into(ignored);
        for (const auto& s : statements) {
            const auto w = firstWords(s, 1);
            if (w.empty() || w[0] == "NULL")
                continue;
            if (w[0] == "COMMIT") {
                if (own) {
                    commit();
                    begin();
                }
                continue;
            }
            if (w[0] == "ROLLBACK") {
                if (own) {
                    rollback();
                    begin();
                } else {
                    simple("ROLLBACK TO SAVEPOINT kovra_block");
                }
                continue;
            }
            if (std::none_of(std::begin(kDml), std::end(kDml), [&](const char* a) { return w[0] == a; })) {
                runProcedure(s, params, into); // a procedure: the server's function
                continue;
            }
            runTranslated(*translation(s), params, into);
        }
    });
    sink.columns({});
}

void PgConnection::atomically(const std::function<void(bool own)>& body)
{
    CallDepth d(blockDepth_);
    const bool own = !inTransaction();
    if (own)
        begin();
    else
        simple("SAVEPOINT kovra_block");
    try {
        body(own);
    } catch (...) {
        if (own)
            rollback();
        else {
            PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT kovra_block"));
            PQclear(PQexec(conn_, "RELEASE SAVEPOINT kovra_block"));
        }
        throw;
    }
    if (own)
        commit();
    else
        simple("RELEASE SAVEPOINT kovra_block");
}

bool PgConnection::inTransaction()
{
    std::lock_guard guard(lock());
    return lost_ || beginPending_ || serverTransaction();
}

void PgConnection::begin()
{
    std::lock_guard guard(lock());
    // Sent with the transaction's first command (nothing happens on the server in between).
    if (!inTransaction())
        beginPending_ = true;
}

void PgConnection::commit()
{
    std::lock_guard guard(lock());
    if (lost_) { // the server dropped it: nothing of it is there to commit
        lost_ = false;
        throw ConnectionLost(kConnectionLostText, kConnectionLost);
    }
    if (beginPending_) { // nothing was sent in it
        beginPending_ = false;
        implicitSavepoint_.clear();
        transactionEnded(true);
        return;
    }
    if (!serverTransaction())
        return;
    ConnectionGuard g(*this);
    g.run([&] { commitChecked(); });
}

// The commit, with the transaction's number asked in the same exchange: when the answer to the
// commit is lost, the number tells on the server whether it was done.
void PgConnection::commitChecked()
{
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) { // the server rolls it back
        simple("COMMIT");
        implicitSavepoint_.clear();
        transactionEnded(true);
        return;
    }
    ++roundTrips;
    std::string xid;
    bool numbered = false;
    Result last(nullptr, &PQclear);
    if (PQsendQuery(conn_, "SELECT pg_current_xact_id_if_assigned(); COMMIT") == 1) {
        while (PGresult* r = PQgetResult(conn_)) {
            if (!numbered && PQresultStatus(r) == PGRES_TUPLES_OK) {
                numbered = true;
                if (PQntuples(r) == 1 && !PQgetisnull(r, 0, 0))
                    xid = PQgetvalue(r, 0, 0);
                PQclear(r);
                continue;
            }
            last.reset(r);
        }
    }
    implicitSavepoint_.clear();
    if (last && PQresultStatus(last.get()) == PGRES_COMMAND_OK) {
        transactionEnded(true);
        return;
    }
    if (PQstatus(conn_) != CONNECTION_BAD) {
        // The server refused the commit and ended the transaction.
        transactionEnded(false);
        throwServerError(last.get(), conn_);
    }
    prepared_.clear();
    beginPending_ = false;
    if (numbered && xid.empty()) { // it wrote nothing: there was nothing to lose
        transactionEnded(true);
        return;
    }
    const std::string outcome = numbered ? outcomeOf(xid) : std::string();
    if (outcome == "committed") {
        std::fprintf(stderr, "the commit's answer was lost; the server has it committed\n");
        transactionEnded(true);
        return;
    }
    if (outcome == "aborted") {
        transactionEnded(false);
        throw ConnectionLost(kConnectionLostText, kConnectionLost);
    }
    if (numbered) {
        // Not told in time: its work after commit waits for the server to tell (settleInDoubt), so
        // that what the commit promised (a box's label) is not lost when it was done after all.
        auto work = transactionInDoubt();
        if (!work.empty())
            inDoubt_.push_back({xid, std::move(work)});
    } else {
        transactionEnded(false);
    }
    throw ConnectionLost(kCommitUnknownText, kCommitUnknown);
}

void PgConnection::settleInDoubt()
{
    if (inDoubt_.empty() || inTransaction() || PQstatus(conn_) != CONNECTION_OK)
        return;
    auto held = std::move(inDoubt_);
    inDoubt_.clear();
    for (auto& d : held) {
        const std::string status = xactStatus(d.xid);
        if (status == "in progress") { // not told yet (or the server did not answer): asked again later
            inDoubt_.push_back(std::move(d));
        } else if (status == "committed") {
            std::fprintf(stderr, "a commit left in doubt was done; its work after commit runs now\n");
            runAfterCommit(d.work);
        } else {
            std::fprintf(stderr, "a commit left in doubt was not done; its work after commit is dropped\n");
        }
    }
}

std::string PgConnection::xactStatus(const std::string& xid)
{
    const char* values[] = {xid.c_str()};
    ++roundTrips;
    Result r(PQexecParams(conn_, "SELECT pg_xact_status($1::xid8)", 1, nullptr, values, nullptr, nullptr, 0), &PQclear);
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != 1)
        return "in progress";
    return PQgetisnull(r.get(), 0, 0) ? "" : PQgetvalue(r.get(), 0, 0);
}

std::string PgConnection::outcomeOf(const std::string& xid)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockTimeoutMs);
    for (;;) {
        try {
            if (PQstatus(conn_) != CONNECTION_OK)
                reconnect();
            std::string status = xactStatus(xid);
            if (status != "in progress") // the old session may still be ending it
                return status;
        } catch (const DatabaseError&) {
            // Not back yet.
        }
        if (std::chrono::steady_clock::now() > until)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void PgConnection::rollback()
{
    std::lock_guard guard(lock());
    if (lost_ || (PQstatus(conn_) == CONNECTION_BAD && !beginPending_)) {
        // The server dropped the transaction already.
        lost_ = false;
        beginPending_ = false;
        implicitSavepoint_.clear();
        transactionEnded(false);
        return;
    }
    if (beginPending_) {
        beginPending_ = false;
        implicitSavepoint_.clear();
        transactionEnded(false);
        return;
    }
    if (!serverTransaction())
        return;
    try {
        simple("ROLLBACK");
    } catch (const DatabaseError&) {
        if (PQstatus(conn_) != CONNECTION_BAD)
            throw;
        // Dropped under the rollback: the server undid the transaction all the same.
    }
    implicitSavepoint_.clear();
    transactionEnded(false);
}

void PgConnection::checkName(const std::string& name) const
{
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
        throw DatabaseError("invalid savepoint name '" + name + "'");
}

void PgConnection::savepoint(const std::string& name)
{
    checkName(name);
    std::lock_guard guard(lock());
    ConnectionGuard g(*this);
    g.run([&] {
        // As on the embedded engine, a savepoint outside a transaction begins one, and releasing it
        // commits.
        if (!inTransaction()) {
            begin();
            implicitSavepoint_ = name;
        }
        simple(("SAVEPOINT " + name).c_str());
        noteSavepoint(name);
    });
}

void PgConnection::releaseSavepoint(const std::string& name)
{
    checkName(name);
    std::lock_guard guard(lock());
    if (lost_) {
        if (!implicitSavepoint_.empty() && text::iequals(implicitSavepoint_, name))
            lost_ = false; // the transaction it began ends here, not done
        throw ConnectionLost(kConnectionLostText, kConnectionLost);
    }
    const bool implicit = !implicitSavepoint_.empty() && text::iequals(implicitSavepoint_, name);
    ConnectionGuard g(*this);
    try {
        g.run([&] {
            simple(("RELEASE SAVEPOINT " + name).c_str());
            noteReleaseSavepoint(name);
            if (implicit)
                commit();
        });
    } catch (const ConnectionLost&) {
        if (implicit) { // the transaction it began ended, not done
            lost_ = false;
            implicitSavepoint_.clear();
        }
        throw;
    }
}

void PgConnection::rollbackToSavepoint(const std::string& name)
{
    checkName(name);
    std::lock_guard guard(lock());
    const bool implicit = !implicitSavepoint_.empty() && text::iequals(implicitSavepoint_, name);
    if (lost_ || PQstatus(conn_) == CONNECTION_BAD) {
        // Nothing of the dropped transaction is left on the server: the transaction the savepoint
        // began ends here, a caller's stays refused until the caller ends it.
        transactionEnded(false);
        lost_ = !implicit;
        if (implicit)
            implicitSavepoint_.clear();
        return;
    }
    ConnectionGuard g(*this);
    try {
        g.run([&] {
            // One exchange: the server stops at the first command that fails.
            if (implicit) {
                // The transaction the savepoint began ends with it (SQLite's ROLLBACK TO + RELEASE):
                // nothing is left of it to commit.
                simple(("ROLLBACK TO SAVEPOINT " + name + "; COMMIT").c_str());
                noteRollbackToSavepoint(name);
                noteReleaseSavepoint(name);
                implicitSavepoint_.clear();
                transactionEnded(true);
                return;
            }
            simple(("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name).c_str());
            noteRollbackToSavepoint(name);
            noteReleaseSavepoint(name);
        });
    } catch (const ConnectionLost&) {
        if (!implicit)
            throw;
        // Dropped under it: the transaction the savepoint began is undone all the same.
        lost_ = false;
        implicitSavepoint_.clear();
    }
}

void PgConnection::runReadOnly(const std::function<void()>& work)
{
    static const std::string name = "KOVRA_SOMENTE_LEITURA";
    std::lock_guard guard(lock());
    ConnectionGuard g(*this);
    g.run([&] {
        savepoint(name);
        const bool before = readOnly_;
        readOnly_ = true;
        try {
            simple("SET LOCAL transaction_read_only = on");
            work();
        } catch (...) {
            readOnly_ = before;
            try {
                rollbackToSavepoint(name);
            } catch (const std::exception&) {
                // The connection is gone: the work's own error says more than this one.
            }
            throw;
        }
        readOnly_ = before;
        // Undone to the savepoint: the read-only setting goes with it (nothing was written).
        rollbackToSavepoint(name);
    });
}

std::shared_ptr<db::Connection> PgConnection::openSibling()
{
    auto sibling = open(conninfo_);
    sibling->blocks_ = blocks_; // the blocks this plant's sessions run
    // The plant's user of this session (USER) is the sibling's too, as on the embedded engine: a
    // label job writes what it prints in the name of the station's user.
    const auto rs = execute("SELECT current_setting('kovra.usuario', true) FROM DUAL");
    if (!rs.rows.empty() && !rs.rows[0].empty() && !rs.rows[0][0].isNull())
        sibling->execute("SELECT set_config('kovra.usuario', :U, false) FROM DUAL", {{"U", rs.rows[0][0]}});
    return sibling;
}

} // namespace kovra::postgres
