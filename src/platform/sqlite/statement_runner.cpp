#include "platform/sqlite/statement_runner.h"

#include "platform/oracle_sql/column_sizes.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/script.h"
#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/rewriter.h"
#include "platform/sqlite/sequences.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace kovra::sqlite {

std::shared_ptr<const Translation> TranslationCache::translation(const std::string& sql,
                                                                 std::uint64_t registryVersion) const
{
    std::lock_guard lock(mutex_);
    if (version_ != registryVersion) {
        translations_.clear();
        version_ = registryVersion;
    }
    auto it = translations_.find(sql);
    return it == translations_.end() ? nullptr : it->second;
}

void TranslationCache::keep(const std::string& sql, std::shared_ptr<const Translation> t)
{
    std::lock_guard lock(mutex_);
    if (translations_.size() > 4096)
        translations_.clear();
    translations_.emplace(sql, std::move(t));
}

std::shared_ptr<const ParsedStatement> TranslationCache::parsed(const std::string& sql)
{
    {
        std::lock_guard lock(mutex_);
        if (auto it = parsed_.find(sql); it != parsed_.end())
            return it->second;
    }
    auto p = std::make_shared<ParsedStatement>();
    p->tokens = significantTokens(sql);
    if (!p->tokens.empty())
        p->first = oracle::upper(p->tokens[0].text);
    p->text = statementText(sql);
    std::lock_guard lock(mutex_);
    if (parsed_.size() >= 1024)
        parsed_.clear();
    parsed_.emplace(sql, p);
    return p;
}

namespace {

using oracle::trimmed;

constexpr int kMaxRecursiveLevels = 50;

std::string unquote(const std::string& lit)
{
    std::size_t start = lit[0] == '\'' ? 1 : 2;
    std::string out;
    for (std::size_t i = start; i + 1 < lit.size(); ++i) {
        out += lit[i];
        if (lit[i] == '\'')
            ++i;
    }
    return out;
}

db::ResultSet outputsResult(const db::Params& outputs)
{
    db::ResultSet rs;
    if (outputs.empty())
        return rs;
    std::vector<db::Value> row;
    for (const auto& [name, value] : outputs) {
        rs.columns.push_back({name, db::FieldType::Unknown});
        row.push_back(value);
    }
    rs.rows.push_back(std::move(row));
    return rs;
}

void setParam(db::Params& params, const std::string& name, const db::Value& v)
{
    for (auto& [n, old] : params)
        if (oracle::iequals(n, name)) {
            old = v;
            return;
        }
    params.emplace_back(name, v);
}

// The engine's message in the names the statement used (KOVRA_VEN__ITEM is KOVRA_VEN.ITEM), with
// Oracle's code for the usual cases.
std::string engineMessage(const std::string& msg)
{
    std::string out;
    for (std::size_t i = 0; i < msg.size();) {
        auto pos = msg.find("__", i);
        if (pos == std::string::npos) {
            out += msg.substr(i);
            break;
        }
        std::size_t start = pos;
        while (start > i && (std::isalnum(static_cast<unsigned char>(msg[start - 1])) || msg[start - 1] == '_'))
            --start;
        out += msg.substr(i, pos - i);
        out += oracle::isSchema(msg.substr(start, pos - start)) ? "." : "__";
        i = pos + 2;
    }
    auto prefixed = [&](const char* engine, const char* oracle) {
        if (out.rfind(engine, 0) == 0)
            out = std::string(oracle) + out.substr(std::strlen(engine));
    };
    prefixed("no such table: ", "ORA-00942: table or view does not exist: ");
    prefixed("no such column: ", "ORA-00904: invalid identifier: ");
    prefixed("no such function: ", "ORA-00904: invalid identifier: ");
    prefixed("ambiguous column name: ", "ORA-00918: column ambiguously defined: ");
    // The engine's words for the faults Oracle names, with the engine's own text kept.
    auto named = [&](const char* engine, const std::string& oracle) {
        if (out.rfind(engine, 0) == 0)
            out = oracle;
    };
    const std::string rest = out.find(": ") != std::string::npos ? out.substr(out.find(": ") + 2) : std::string();
    named("UNIQUE constraint failed", "ORA-00001: unique constraint (" + rest + ") violated");
    named("NOT NULL constraint failed", "ORA-01400: cannot insert NULL into (" + rest + ")");
    named("CHECK constraint failed", "ORA-02290: check constraint (" + rest + ") violated");
    named("FOREIGN KEY constraint failed", "ORA-02291: integrity constraint violated - parent key not found");
    if (out.find(": syntax error") != std::string::npos || out.rfind("incomplete input", 0) == 0 ||
        out.rfind("unrecognized token", 0) == 0)
        out = "ORA-00900: invalid SQL statement (" + out + ")";
    named("integer overflow", "ORA-01426: numeric overflow");
    prefixed("misuse of aggregate", "ORA-00934: group function is not allowed here: misuse of aggregate");
    prefixed("parser stack overflow",
             "ORA-00900: invalid SQL statement: expressions nested too deeply for this engine (parser stack overflow)");
    prefixed("too many arguments on function ", "ORA-00939: too many arguments for function ");
    prefixed("Expression tree is too large", "ORA-00900: invalid SQL statement: expression too large for this engine");
    prefixed("too many terms in compound SELECT",
             "ORA-00900: invalid SQL statement: more queries joined by UNION, INTERSECT or MINUS than this engine "
             "takes (too many terms in compound SELECT)");
    return out;
}

// What each column name of the database's tables is (a DATE, a number, a text, or different
// things in different tables), so that NVL(D, SYSDATE) or D + 45 of a select list reads as a date
// and a text column compared with a number compares as a number. Read again when the schema
// changes.
std::shared_ptr<const std::map<std::string, ColumnKind>> columnKinds(SqliteConnection& conn, DialectState& st)
{
    std::int64_t version = -1;
    // The schema is read by these fixed statements also for SQL run read-only (kept in data).
    struct Writable {
        SqliteConnection& conn;
        bool was;
        ~Writable() { conn.setReadOnly(was); }
    } writable{conn, conn.readOnly()};
    conn.setReadOnly(false);
    try {
        auto v = conn.executeNative("PRAGMA schema_version");
        if (!v.rows.empty() && v.rows[0][0].isInteger())
            version = std::get<std::int64_t>(v.rows[0][0].storage());
        if (st.columnKinds && version == st.columnKindsVersion)
            return st.columnKinds;
        auto names = std::make_shared<std::map<std::string, ColumnKind>>();
        auto rs =
            conn.executeNative("SELECT UPPER(p.name), UPPER(p.type) FROM sqlite_schema m, pragma_table_info(m.name) p"
                               " WHERE m.type = 'table'");
        for (const auto& row : rs.rows) {
            if (!row[0].isText())
                continue;
            const std::string type = row[1].isText() ? std::get<std::string>(row[1].storage()) : std::string();
            auto has = [&](const char* w) { return type.find(w) != std::string::npos; };
            ColumnKind kind = ColumnKind::Mixed;
            if (type == "DATE")
                kind = ColumnKind::Date;
            else if (has("CHAR") || has("TEXT") || has("CLOB"))
                kind = ColumnKind::Text;
            else if (has("NUMBER") || has("INT") || has("NUMERIC") || has("DEC") || has("FLOAT") || has("REAL") ||
                     has("DOUB"))
                kind = ColumnKind::Number;
            auto [it, added] = names->emplace(std::get<std::string>(row[0].storage()), kind);
            if (!added && it->second != kind)
                it->second = ColumnKind::Mixed;
        }
        st.columnKinds = names;
        st.columnKindsVersion = version;
        return names;
    } catch (const DatabaseError&) {
        return std::make_shared<std::map<std::string, ColumnKind>>(); // a handle that may not read the schema
    }
}

class Runner {
public:
    Runner(OracleDialect& dialect, TranslationCache& cache, SqliteConnection& conn)
        : dialect_(dialect), cache_(cache), conn_(conn), st_(dialectState(conn))
    {}

    // Runs one statement; with a sink, its rows go there and the result returned is empty.
    db::ResultSet run(const std::string& sql, const db::Params& params, db::RowSink* sink = nullptr);

private:
    // `parsed`, when given, is the entry of `sql` (its translation is kept there).
    db::ResultSet native(const std::string& sql, const db::Params& params, db::RowSink* sink = nullptr,
                         const ParsedStatement* parsed = nullptr);
    db::ResultSet block(const ParsedStatement& parsed, const std::string& sql, const db::Params& params);
    // Runs a block's statements in its frame. `writes` false: a block that only reads or sets the
    // session begins no write transaction (another station's write does not hold it up).
    // `atomic`: the block writes with at most one statement, whose own atomicity undoes it when
    // it fails, so that inside the caller's transaction it takes no savepoint.
    void framed(const std::function<void()>& body, bool writes = true, bool atomic = false);
    // Whether a simple block's statements may write to the database.
    bool blockWrites(const std::vector<std::pair<std::vector<Token>, std::string>>& statements) const;
    void beginFrame(bool deferred);
    void commitStatement();
    void rollbackStatement();
    void recreateInnerSavepoints();
    db::ResultSet createSequence(const std::vector<Token>& t);
    db::ResultSet dropSequence(const std::vector<Token>& t);
    db::Value evaluate(const std::string& expr, const db::Params& params);
    void runBlockStatement(const std::vector<Token>& t, const std::string& text, db::Params& params,
                           db::Params& outputs);

    OracleDialect& dialect_;
    TranslationCache& cache_;
    SqliteConnection& conn_;
    DialectState& st_;
};

// A dotted name from t[i] on ("KOVRA_VEN.SQ_ITEM", words in upper case, quoted names as
// written); i ends after it. Empty when t[i] is no name.
std::string dottedName(const std::vector<Token>& t, std::size_t& i)
{
    std::string name;
    while (i < t.size() && (t[i].kind == TokenKind::Word || t[i].kind == TokenKind::QuotedIdent)) {
        name += t[i].kind == TokenKind::Word ? oracle::upper(t[i].text) : t[i].text.substr(1, t[i].text.size() - 2);
        ++i;
        if (i < t.size() && t[i].kind == TokenKind::Symbol && t[i].text == ".") {
            name += '.';
            ++i;
        } else {
            break;
        }
    }
    return name;
}

std::string sequenceName(const std::vector<Token>& t, std::size_t& i)
{
    std::string name = dottedName(t, i);
    if (name.empty() || name.back() == '.')
        throw DatabaseError("ORA-02277: invalid sequence name");
    return name;
}

db::ResultSet Runner::createSequence(const std::vector<Token>& t)
{
    std::size_t i = 2;
    std::string name = sequenceName(t, i);
    SequenceDefinition def;
    std::optional<std::int64_t> start;
    auto number = [&](const char* what) {
        bool negative = false;
        if (i < t.size() && t[i].kind == TokenKind::Symbol && (t[i].text == "-" || t[i].text == "+")) {
            negative = t[i].text == "-";
            ++i;
        }
        if (i >= t.size() || t[i].kind != TokenKind::Number)
            throw DatabaseError(std::string("ORA-01722: invalid number after ") + what + " in CREATE SEQUENCE");
        auto v = static_cast<std::int64_t>(std::stoll(t[i++].text));
        return negative ? -v : v;
    };
    while (i < t.size()) {
        std::string w = oracle::upper(t[i].text);
        ++i;
        if (w == "START" && wordIs(t, i, "WITH")) {
            ++i;
            start = number("START WITH");
        } else if (w == "INCREMENT" && wordIs(t, i, "BY")) {
            ++i;
            def.increment = number("INCREMENT BY");
        } else if (w == "MINVALUE")
            def.minValue = number("MINVALUE");
        else if (w == "MAXVALUE")
            def.maxValue = number("MAXVALUE");
        else if (w == "CACHE") {
            def.cache = number("CACHE");
            if (def.cache < 2)
                throw DatabaseError("ORA-04010: the number of values to CACHE must be greater than 1");
        } else if (w == "NOCACHE")
            def.cache = 1;
        else if (w == "CYCLE")
            def.cycle = true;
        else if (w == "NOCYCLE" || w == "ORDER" || w == "NOORDER" || w == "NOMINVALUE" || w == "NOMAXVALUE" || w == ";")
            continue;
        else
            throw DatabaseError("ORA-00933: unexpected '" + w + "' in CREATE SEQUENCE");
    }
    def.start = start ? *start : (def.increment > 0 ? def.minValue.value_or(1) : def.maxValue.value_or(-1));
    if (def.increment == 0)
        throw DatabaseError("ORA-04002: INCREMENT must be a non-zero integer");
    // The database records that the sequence exists (with the caller's transaction); the store
    // holds its value.
    conn_.executeNative("CREATE TABLE IF NOT EXISTS ORA_SEQUENCES (NAME TEXT PRIMARY KEY)");
    if (!conn_.executeNative("SELECT 1 FROM ORA_SEQUENCES WHERE NAME = :N", {{"N", name}}).rows.empty())
        throw DatabaseError("ORA-00955: name is already used by an existing object: " + name);
    conn_.executeNative("INSERT INTO ORA_SEQUENCES (NAME) VALUES (:N)", {{"N", name}});
    st_.sequences->define(name, def);
    return {};
}

db::ResultSet Runner::dropSequence(const std::vector<Token>& t)
{
    std::size_t i = 2;
    std::string name = sequenceName(t, i);
    auto resolved = resolveSequence(conn_, name);
    if (!resolved)
        throw DatabaseError("ORA-02289: sequence does not exist: " + name);
    // Only the database's list of sequences changes (with the caller's transaction, so a rollback
    // brings the sequence back with its values); a CREATE of the same name defines it afresh.
    conn_.executeNative("DELETE FROM ORA_SEQUENCES WHERE NAME = :N", {{"N", *resolved}});
    st_.currval.erase(*resolved);
    return {};
}

// The result's names as Oracle gives them: upper case, unless the statement quoted them.
class OracleNames : public db::RowSink {
public:
    OracleNames(const Translation& tr, db::RowSink& out) : tr_(tr), out_(out) {}
    void columns(std::vector<db::Column> columns) override
    {
        for (auto& c : columns)
            if (!tr_.quoted.count(c.name))
                c.name = oracle::upper(c.name);
        out_.columns(std::move(columns));
    }
    db::Value* nextRow() override { return out_.nextRow(); }
    void affected(std::int64_t rows) override { out_.affected(rows); }

private:
    const Translation& tr_;
    db::RowSink& out_;
};

// A result for a sink, when there is one (then nothing is returned).
db::ResultSet give(db::ResultSet rs, db::RowSink* sink)
{
    if (!sink)
        return rs;
    db::sendRows(std::move(rs), *sink);
    return {};
}

// Whether a bind the statement compares with a text column holds a number (its other form runs).
bool numbersBound(const Translation& tr, const db::Params& params)
{
    for (const auto& name : tr.numberBinds) {
        auto p =
            std::find_if(params.begin(), params.end(), [&](const auto& x) { return oracle::iequals(x.first, name); });
        if (p != params.end() && (p->second.isInteger() || p->second.isFloat()))
            return true;
    }
    return false;
}

db::ResultSet Runner::native(const std::string& sql, const db::Params& params, db::RowSink* sink,
                             const ParsedStatement* parsed)
{
    // Translations are kept per statement text (the registry's changes make them stale): in the
    // statement's parsed entry when there is one, else in the cache. A statement with dates bound
    // is rewritten for them (a date less a bound date is a number of days, as Oracle has it), and
    // kept in the cache under its text and the names of those binds.
    const std::uint64_t version = dialect_.routines().version();
    std::set<std::string> datesBound;
    for (const auto& [name, value] : params)
        if (value.isDateTime())
            datesBound.insert(oracle::upper(name));
    std::string withDates;
    if (!datesBound.empty()) {
        withDates = sql;
        for (const auto& name : datesBound)
            withDates += '\x01' + name;
    }
    const std::string& key = datesBound.empty() ? sql : withDates;
    std::shared_ptr<const Translation> tr;
    if (parsed && datesBound.empty()) {
        std::lock_guard lock(parsed->mutex);
        if (parsed->translationVersion == version)
            tr = parsed->translation;
    } else {
        tr = cache_.translation(key, version);
    }
    if (!tr) {
        auto t = std::make_shared<Translation>();
        auto kinds = columnKinds(conn_, st_);
        auto r = rewriteQuery(sql, dialect_.routines(), [&](const std::string& name) {
            if (!name.empty() && name[0] == ':') // a bind: a date when one is bound to it
                return datesBound.count(name.substr(1)) ? ColumnKind::Date : ColumnKind::Unknown;
            auto it = kinds->find(name);
            return it != kinds->end() ? it->second : ColumnKind::Unknown;
        });
        t->sql = std::move(r.sql);
        t->dateColumns = std::move(r.dateColumns);
        t->dateBinds = std::move(r.dateBinds);
        t->dateFlagBinds = std::move(r.dateFlagBinds);
        t->dateTargetBinds = std::move(r.dateTargetBinds);
        t->textTargetBinds = std::move(r.textTargetBinds);
        t->numberTargetBinds = std::move(r.numberTargetBinds);
        t->numberBinds = std::move(r.numberBinds);
        t->numberSql = std::move(r.numberSql);
        for (const auto& tok : tokenize(sql))
            if (tok.kind == TokenKind::QuotedIdent)
                t->quoted.insert(tok.text.substr(1, tok.text.size() - 2));
        tr = t;
        if (parsed && datesBound.empty()) {
            std::lock_guard lock(parsed->mutex);
            parsed->translation = tr;
            parsed->translationVersion = version;
        } else {
            cache_.keep(key, tr);
        }
    }
    for (const auto& name : tr->dateTargetBinds) {
        auto p =
            std::find_if(params.begin(), params.end(), [&](const auto& x) { return oracle::iequals(x.first, name); });
        if (p != params.end() && (p->second.isInteger() || p->second.isFloat()))
            throw DatabaseError("ORA-00932: inconsistent datatypes: expected DATE got NUMBER (:" + name + ")", 932);
    }
    for (const auto& name : tr->numberTargetBinds) {
        auto p =
            std::find_if(params.begin(), params.end(), [&](const auto& x) { return oracle::iequals(x.first, name); });
        if (p != params.end() && p->second.isDateTime())
            throw DatabaseError("ORA-00932: inconsistent datatypes: expected NUMBER got DATE (:" + name + ")", 932);
    }
    // The binds as the statement takes them: a date bound for a text column as its text in the
    // session's date format, as Oracle writes it.
    std::optional<db::Params> rebound;
    for (const auto& name : tr->textTargetBinds)
        for (std::size_t k = 0; k < params.size(); ++k)
            if (oracle::iequals(params[k].first, name) && params[k].second.isDateTime()) {
                if (!rebound)
                    rebound = params;
                (*rebound)[k].second = db::Value(oracle::formatDate(
                    std::get<db::DateTime>(params[k].second.storage()).days, st_.nls.dateFormat, st_.nls.language));
            }
    // Whether each bind a value of which is turned into text as a date holds one.
    for (const auto& name : tr->dateFlagBinds) {
        if (!rebound)
            rebound = params;
        auto p =
            std::find_if(params.begin(), params.end(), [&](const auto& x) { return oracle::iequals(x.first, name); });
        rebound->emplace_back(std::string(kDateFlagPrefix) + name,
                              db::Value(std::int64_t{p != params.end() && p->second.isDateTime() ? 1 : 0}));
    }
    const db::Params& bound = rebound ? *rebound : params;
    st_.pending = nullptr;
    db::ResultSet rs;
    db::ResultSetSink gather(rs);
    OracleNames named(*tr, sink ? *sink : gather);
    try {
        // Select-list dates the engine cannot type (SYSDATE, TO_DATE(...)) are read as date-times.
        const std::vector<bool>* dates = &tr->dateColumns;
        std::vector<bool> withBinds;
        if (!tr->dateBinds.empty()) {
            // Columns that are dates when their bind is bound to a date.
            withBinds = tr->dateColumns;
            for (std::size_t k = 0; k < tr->dateBinds.size() && k < withBinds.size(); ++k) {
                if (tr->dateBinds[k].empty())
                    continue;
                auto p = std::find_if(params.begin(), params.end(),
                                      [&](const auto& x) { return oracle::iequals(x.first, tr->dateBinds[k]); });
                withBinds[k] = p != params.end() && p->second.isDateTime();
            }
            dates = &withBinds;
        }
        conn_.executeNative(numbersBound(*tr, bound) ? tr->numberSql : tr->sql, bound, named, dates);
    } catch (const DatabaseError& e) {
        if (st_.pending) {
            auto p = st_.pending;
            st_.pending = nullptr;
            std::rethrow_exception(p);
        }
        throw DatabaseError(engineMessage(e.what()), e.code());
    }
    return rs;
}

void Runner::recreateInnerSavepoints()
{
    for (std::size_t k = 1; k < st_.frames.size(); ++k)
        if (!st_.frames[k].savepoint.empty())
            conn_.savepoint(st_.frames[k].savepoint);
}

void Runner::commitStatement()
{
    if (st_.frames.empty()) {
        if (conn_.inTransaction())
            conn_.commit();
        return;
    }
    // Inside a block: commits only when the block itself began the transaction; within the
    // caller's transaction it is a no-op, so the caller's commit or rollback decides.
    if (!st_.frames.front().ownsTransaction)
        return;
    conn_.commit();
    beginFrame(st_.frames.front().deferred);
    recreateInnerSavepoints();
}

void Runner::rollbackStatement()
{
    if (st_.frames.empty()) {
        if (conn_.inTransaction())
            conn_.rollback();
        return;
    }
    const BlockFrame& root = st_.frames.front();
    if (!root.ownsTransaction && root.savepoint.empty())
        throw DatabaseError("ORA-14552: cannot perform a ROLLBACK inside a query");
    if (root.ownsTransaction) {
        conn_.rollback();
        beginFrame(root.deferred);
    } else {
        // Undoes the block's own work only; the caller's work stays.
        conn_.executeNative("ROLLBACK TO SAVEPOINT " + root.savepoint);
    }
    recreateInnerSavepoints();
}

void Runner::beginFrame(bool deferred)
{
    if (deferred)
        conn_.executeNative("BEGIN DEFERRED");
    else
        conn_.begin();
}

void Runner::framed(const std::function<void()>& body, bool writes, bool atomic)
{
    BlockFrame frame;
    frame.ownsTransaction = !conn_.inTransaction();
    frame.deferred = !writes;
    if (frame.ownsTransaction) {
        beginFrame(frame.deferred);
    } else if (atomic) {
        // One statement: it is undone by the engine when it fails, the caller's work stays.
    } else {
        // Named by nesting depth: a block run once per report row reuses the same two statements
        // (a new name per block would compile two new statements every time, and fill the
        // handle's statement cache until it is emptied).
        frame.savepoint = "ORA_BLOCK_" + std::to_string(st_.frames.size() + 1);
        conn_.savepoint(frame.savepoint);
    }
    st_.frames.push_back(frame);
    try {
        body();
    } catch (...) {
        st_.frames.pop_back();
        try {
            if (frame.ownsTransaction) {
                if (conn_.inTransaction())
                    conn_.rollback();
            } else if (!frame.savepoint.empty()) {
                conn_.rollbackToSavepoint(frame.savepoint);
            }
        } catch (...) {
        }
        throw;
    }
    st_.frames.pop_back();
    if (frame.ownsTransaction) {
        if (conn_.inTransaction())
            conn_.commit();
    } else if (!frame.savepoint.empty()) {
        conn_.releaseSavepoint(frame.savepoint);
    }
}

db::Value Runner::evaluate(const std::string& expr, const db::Params& params)
{
    auto t = significantTokens(expr);
    if (t.size() == 1) {
        if (t[0].kind == TokenKind::String)
            return t[0].text == "''" ? db::Value() : db::Value(unquote(t[0].text));
        if (t[0].kind == TokenKind::Number) {
            double v = oracle::parseNumber(t[0].text);
            if (t[0].text.find_first_of(".eE") == std::string::npos)
                return db::Value(static_cast<std::int64_t>(std::stoll(t[0].text)));
            return db::Value(v);
        }
        if (wordIs(t, 0, "NULL"))
            return {};
        if (t[0].kind == TokenKind::Bind) {
            std::string name = t[0].text.substr(1);
            for (const auto& [n, v] : params)
                if (oracle::iequals(n, name))
                    return v;
            throw DatabaseError("ORA-01008: not all variables bound: " + t[0].text);
        }
    }
    auto rs = run("SELECT " + expr + " FROM DUAL", params);
    return rs.rows.empty() || rs.rows[0].empty() ? db::Value() : rs.rows[0][0];
}

bool controlWord(const Token& t)
{
    if (t.kind != TokenKind::Word)
        return t.kind == TokenKind::Symbol && t.text == "<";
    static const std::set<std::string> words = {"IF",      "ELSIF",   "ELSE",     "END",       "LOOP",  "FOR",
                                                "WHILE",   "DECLARE", "BEGIN",    "EXCEPTION", "CASE",  "RETURN",
                                                "RAISE",   "GOTO",    "EXIT",     "OPEN",      "FETCH", "CLOSE",
                                                "EXECUTE", "PRAGMA",  "CONTINUE", "SELECT",    "WHEN",  "FORALL"};
    return words.count(oracle::upper(t.text)) > 0;
}

// The statements of a simple block (BEGIN stmt; ... END;), or nothing when the block has control
// flow (then it needs a registered handler).
std::optional<std::vector<std::pair<std::vector<Token>, std::string>>> simpleStatements(const std::string& text)
{
    auto all = tokenize(text);
    std::vector<std::size_t> sig;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].kind != TokenKind::Space && all[i].kind != TokenKind::Comment)
            sig.push_back(i);
    if (sig.size() < 2 || !oracle::iequals(all[sig[0]].text, "BEGIN"))
        return std::nullopt;
    std::size_t endPos = sig.size() - 1;
    if (all[sig[endPos]].text == ";")
        --endPos;
    if (!oracle::iequals(all[sig[endPos]].text, "END"))
        return std::nullopt;
    std::vector<std::pair<std::vector<Token>, std::string>> out;
    std::vector<Token> cur;
    std::string curText;
    int depth = 0;
    for (std::size_t k = sig[0] + 1; k < sig[endPos]; ++k) {
        const Token& t = all[k];
        bool isSig = t.kind != TokenKind::Space && t.kind != TokenKind::Comment;
        if (t.kind == TokenKind::Symbol && t.text == "(")
            ++depth;
        if (t.kind == TokenKind::Symbol && t.text == ")")
            --depth;
        if (depth == 0 && t.kind == TokenKind::Symbol && t.text == ";") {
            if (!cur.empty())
                out.push_back({cur, trimmed(curText)});
            cur.clear();
            curText.clear();
            continue;
        }
        if (isSig)
            cur.push_back(t);
        curText += t.text;
    }
    if (!cur.empty())
        return std::nullopt; // the last statement lacks its ';'
    for (const auto& [toks, txt] : out)
        if (controlWord(toks[0]))
            return std::nullopt;
    return out;
}

void Runner::runBlockStatement(const std::vector<Token>& t, const std::string& text, db::Params& params,
                               db::Params& outputs)
{
    const std::string first = oracle::upper(t[0].text);
    if (t.size() == 1 && first == "NULL")
        return;
    if ((first == "COMMIT" || first == "ROLLBACK") && (t.size() == 1 || (t.size() == 2 && wordIs(t, 1, "WORK")))) {
        first == "COMMIT" ? commitStatement() : rollbackStatement();
        return;
    }
    if (first == "INSERT" || first == "UPDATE" || first == "DELETE") {
        run(text, params);
        return;
    }
    // Assignment: pkg.var := expr;  :bind := expr;
    for (std::size_t k = 1; k < t.size(); ++k) {
        if (t[k].kind == TokenKind::Symbol && t[k].text == ":=") {
            std::string target;
            for (std::size_t j = 0; j < k; ++j)
                target += t[j].text;
            auto pos = text.find(":=");
            db::Value v = evaluate(text.substr(pos + 2), params);
            if (k == 1 && t[0].kind == TokenKind::Bind) {
                std::string name = oracle::upper(t[0].text.substr(1));
                setParam(outputs, name, v);
                setParam(params, name, v);
            } else if (target.find('.') != std::string::npos) {
                OracleDialect::setPackageVariable(conn_, target, v);
            } else {
                throw DatabaseError("ORA-06550: PLS-00201: identifier '" + oracle::upper(target) +
                                    "' must be declared");
            }
            return;
        }
    }
    // Procedure call: name [ ( args ) ]
    std::size_t i = 0;
    std::string name = dottedName(t, i);
    bool hasArgs = i < t.size() && t[i].kind == TokenKind::Symbol && t[i].text == "(";
    if (name.empty() || (i < t.size() && !hasArgs) ||
        (hasArgs && !(t.back().kind == TokenKind::Symbol && t.back().text == ")")))
        throw DatabaseError("ORA-06550: statement not supported in a block on this engine: " + text);
    const ProcedureFn* fn = dialect_.routines().findProcedure(name);
    if (!fn)
        throw DatabaseError("ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
    std::vector<db::Value> args;
    std::vector<std::string> binds;
    if (hasArgs) {
        // Arguments: split the text between the outer parentheses at top-level commas.
        auto open = text.find('(');
        auto close = text.rfind(')');
        std::string inner = text.substr(open + 1, close - open - 1);
        std::vector<std::string> pieces;
        std::string cur;
        int depth = 0;
        for (const auto& tok : tokenize(inner)) {
            if (tok.kind == TokenKind::Symbol && tok.text == "(")
                ++depth;
            if (tok.kind == TokenKind::Symbol && tok.text == ")")
                --depth;
            if (depth == 0 && tok.kind == TokenKind::Symbol && tok.text == ",") {
                pieces.push_back(cur);
                cur.clear();
                continue;
            }
            if (tok.kind == TokenKind::Symbol && tok.text == "=>")
                throw DatabaseError("ORA-06550: named arguments (=>) are not supported on this engine: " + name);
            cur += tok.text;
        }
        if (!trimmed(cur).empty() || !pieces.empty())
            pieces.push_back(cur);
        for (const auto& p : pieces) {
            auto at = significantTokens(p);
            if (at.empty())
                throw DatabaseError("ORA-06550: missing argument in call to " + name);
            if (at.size() == 1 && at[0].kind == TokenKind::Bind) {
                binds.push_back(oracle::upper(at[0].text.substr(1)));
                args.push_back(evaluate(p, params));
            } else {
                binds.emplace_back();
                args.push_back(evaluate(p, params));
            }
        }
    }
    RoutineContext ctx(conn_, dialect_.routines().procedureName(name), std::move(args), std::move(binds), params);
    (*fn)(ctx);
    for (const auto& [n, v] : ctx.outputs()) {
        setParam(outputs, n, v);
        setParam(params, n, v);
    }
}

bool Runner::blockWrites(const std::vector<std::pair<std::vector<Token>, std::string>>& statements) const
{
    for (const auto& [t, text] : statements) {
        if (t.empty())
            continue;
        const std::string first = oracle::upper(t[0].text);
        if (first == "NULL" || first == "COMMIT" || first == "ROLLBACK")
            continue;
        if (first == "INSERT" || first == "UPDATE" || first == "DELETE")
            return true;
        // An assignment (a package variable, a bind): the session only.
        bool assignment = false;
        for (const auto& tok : t)
            if (tok.kind == TokenKind::Symbol && tok.text == ":=")
                assignment = true;
        if (assignment)
            continue;
        std::size_t i = 0;
        const std::string name = dottedName(t, i);
        if (name.empty() || dialect_.routines().procedureWrites(name))
            return true;
    }
    return false;
}

db::ResultSet Runner::block(const ParsedStatement& parsed, const std::string& sql, const db::Params& inParams)
{
    db::Params outputs;
    // The handler registered for the block's text, looked up by the text once per registry
    // version.
    const std::uint64_t version = dialect_.routines().version();
    const RegisteredBlock* handler = nullptr;
    {
        std::lock_guard lock(parsed.mutex);
        if (parsed.blockVersion == version)
            handler = parsed.block;
    }
    const std::string text = handler ? std::string() : trimmed(sql);
    if (!handler) {
        handler = dialect_.routines().findRegisteredBlock(text);
        std::lock_guard lock(parsed.mutex);
        parsed.block = handler;
        parsed.blockVersion = version;
    }
    if (handler) {
        framed(
            [&] {
                RoutineContext ctx(conn_, "BLOCK", {}, {}, inParams);
                handler->fn(ctx);
                outputs = ctx.outputs();
            },
            true, handler->oneStatement);
        return outputsResult(outputs);
    }
    auto statements = simpleStatements(text);
    if (!statements)
        throw DatabaseError("ORA-06550: no routine is registered for this block: " +
                            RoutineRegistry::normalizeBlock(text));
    // A block of one INSERT, UPDATE or DELETE is as atomic as that statement.
    bool atomic = false;
    if (statements->size() == 1 && !statements->front().first.empty()) {
        const std::string first = oracle::upper(statements->front().first[0].text);
        atomic = first == "INSERT" || first == "UPDATE" || first == "DELETE";
    }
    db::Params params = inParams;
    framed(
        [&] {
            for (const auto& [tokens, stmt] : *statements)
                runBlockStatement(tokens, stmt, params, outputs);
        },
        blockWrites(*statements), atomic);
    return outputsResult(outputs);
}

db::ResultSet Runner::run(const std::string& sql, const db::Params& params, db::RowSink* sink)
{
    struct Depth {
        DialectState& st;
        OracleDialect& d;
        explicit Depth(DialectState& s, OracleDialect& dd) : st(s), d(dd)
        {
            // Routines and triggers run statements of their own, which may run others.
            if (st.depth >= kMaxRecursiveLevels)
                throw DatabaseError("ORA-00036: maximum number of recursive SQL levels (" +
                                    std::to_string(kMaxRecursiveLevels) + ") exceeded");
            if (st.depth++ == 0)
                st.statementTime = d.now();
        }
        ~Depth()
        {
            if (--st.depth == 0)
                st.statementTime = 0;
        }
    } depth(st_, dialect_);

    const auto parsed = cache_.parsed(sql);
    const std::vector<Token>& t = parsed->tokens;
    if (t.empty())
        throw DatabaseError("empty statement");
    const std::string& first = parsed->first;
    if (first == "BEGIN" || first == "DECLARE")
        return give(block(*parsed, sql, params), sink);
    std::size_t n = t.size();
    if (t.back().kind == TokenKind::Symbol && t.back().text == ";")
        --n;
    if ((first == "COMMIT" || first == "ROLLBACK") && (n == 1 || (n == 2 && wordIs(t, 1, "WORK")))) {
        first == "COMMIT" ? commitStatement() : rollbackStatement();
        return give({}, sink);
    }
    if (first == "SET" && wordIs(t, 1, "ROLE"))
        return give({}, sink); // roles do not exist on this engine
    if (first == "CREATE" && wordIs(t, 1, "SEQUENCE"))
        return give(createSequence(std::vector<Token>(t.begin(), t.begin() + static_cast<long>(n))), sink);
    if (first == "DROP" && wordIs(t, 1, "SEQUENCE"))
        return give(dropSequence(std::vector<Token>(t.begin(), t.begin() + static_cast<long>(n))), sink);
    const std::string* text = &parsed->text;
    std::string triggerText;
    if (first == "CREATE" && wordIs(t, 1, "OR") && wordIs(t, 2, "REPLACE") && wordIs(t, 3, "VIEW")) {
        auto pos = oracle::upper(*text).find("REPLACE");
        std::string create = "CREATE " + text->substr(text->find_first_not_of(" \t\r\n", pos + 7));
        std::string translated = rewriteStatement(create, dialect_.routines());
        auto tt = significantTokens(translated);
        if (tt.size() > 2)
            conn_.executeNative("DROP VIEW IF EXISTS " + tt[2].text);
        return native(create, params, sink);
    }
    if (t.back().kind == TokenKind::Word && oracle::iequals(t.back().text, "END") && first == "CREATE") {
        triggerText = trimmed(sql); // a trigger keeps its "END;"
        text = &triggerText;
    }
    if (auto table = first == "ALTER" ? tableGainingColumns(t) : std::nullopt) {
        // New columns may declare sizes: the table's triggers are made anew for all its columns.
        auto rs = native(*text, params);
        std::vector<std::pair<std::string, std::string>> columns;
        for (const auto& row :
             conn_.executeNative("SELECT name, type FROM pragma_table_info(:T)", {{"T", table->engine}}).rows)
            columns.emplace_back(oracle::toText(row[0]).value_or(""), oracle::toText(row[1]).value_or(""));
        const bool temporary =
            !conn_
                 .executeNative("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = :T",
                                {{"T", table->engine}})
                 .rows.empty();
        for (const auto& s : replacedColumnSizeTriggers(*table, temporary, columns))
            conn_.executeNative(s);
        return give(std::move(rs), sink);
    }
    if (first == "CREATE") {
        auto triggers = columnSizeTriggers(t);
        if (!triggers.empty()) {
            auto rs = native(*text, params);
            for (const auto& trigger : triggers)
                conn_.executeNative(trigger);
            return give(std::move(rs), sink);
        }
    }
    return native(*text, params, sink, text == &parsed->text ? parsed.get() : nullptr);
}

} // namespace

db::ResultSet runStatement(OracleDialect& dialect, TranslationCache& cache, SqliteConnection& conn,
                           const std::string& sql, const db::Params& params, db::RowSink* sink)
{
    // Numbers and texts meet by this session's decimal mark while its statement runs.
    const oracle::SessionMarks marks(dialectState(conn).nls);
    return Runner(dialect, cache, conn).run(sql, params, sink);
}

} // namespace kovra::sqlite
