/*
 * Sets up a SQLite handle to behave as an Oracle session and sends statements to the translator.
 * attach prepares the handle by filling its DialectState, registering the SQL functions and
 * creating the session tables. After that, execute and fetch both pass through run, which hands
 * the statement and the dialect's translation cache to runStatement. The user and the package
 * variables live in the DialectState held in the connection's slot, so one dialect object can
 * serve several connections without mixing their sessions.
 */
#include "platform/sqlite/oracle_dialect.h"

#include "platform/db/clock.h"
#include "platform/db/errors.h"
#include "platform/oracle_sql/oracle_text.h"
#include "platform/oracle_sql/script.h"
#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/oracle_number.h"
#include "platform/sqlite/rewriter.h"
#include "platform/sqlite/sequences.h"
#include "platform/sqlite/statement_runner.h"
#include "platform/sqlite/table_functions.h"

namespace kovra::sqlite {

// Creates the state on first use, so callers need not check for it. The cast back from the slot is
// unchecked: nothing else may store an object of another type there.
DialectState& dialectState(SqliteConnection& conn)
{
    auto& slot = conn.dialectState();
    if (!slot)
        slot = std::make_shared<DialectState>();
    return *static_cast<DialectState*>(slot.get());
}

std::optional<std::string> resolveSequence(SqliteConnection& conn, const std::string& written)
{
    db::ResultSet rs;
    try {
        // A name written without a dot also matches the part after the first dot of a stored name:
        // S finds A.S. A name written with a dot has to match in full.
        rs = conn.executeNative("SELECT NAME FROM ORA_SEQUENCES WHERE NAME = :N OR (INSTR(:N, '.') = 0 AND "
                                "SUBSTR(NAME, INSTR(NAME, '.') + 1) = :N AND INSTR(NAME, '.') > 0)",
                                {{"N", written}});
    } catch (const DatabaseError&) {
        return std::nullopt; // no sequence was ever created in this database
    }
    if (rs.rows.empty())
        return std::nullopt;
    // An exact match wins before ambiguity is considered. With A.S and B.S stored, S is refused as
    // ambiguous, but if a plain S is stored too, that one is taken.
    for (const auto& r : rs.rows)
        if (std::get<std::string>(r[0].storage()) == written)
            return written;
    if (rs.rows.size() > 1)
        throw DatabaseError("ORA-00918: sequence name " + written + " is ambiguous");
    return std::get<std::string>(rs.rows[0][0].storage());
}

namespace {

using oracle::trimmed;

// Reading and writing a package variable both build their key here, so the two spellings meet:
// "kovra.pkg . var" and "PKG.VAR" both become PKG.VAR.
std::string varKey(const std::string& name)
{
    std::string key;
    for (char c : name)
        if (!std::isspace(static_cast<unsigned char>(c)))
            key += c;
    key = oracle::upper(key);
    auto dot = key.find('.');
    // The prefix is cut only when a second dot follows, so in a two-part name a package called
    // like a schema keeps its name.
    if (dot != std::string::npos && key.find('.', dot + 1) != std::string::npos && oracle::isSchema(key.substr(0, dot)))
        key.erase(0, dot + 1);
    return key;
}

// The session-only tables every handle gets (Oracle's global temporary tables) and DUAL.
const char* const kSessionTables[] = {
    "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY",
    "CREATE TEMP TABLE IF NOT EXISTS KOVRA__CLAUSULA_IN (CHAVE NUMBER NOT NULL, NUMERO NUMBER, DATA DATE, "
    "CARACTER VARCHAR2(4000))",
    // List members are often written as text in the session's formats: stored as the column's type.
    "CREATE TEMP TRIGGER IF NOT EXISTS KOVRA__CLAUSULA_IN_TIPOS AFTER INSERT ON KOVRA__CLAUSULA_IN "
    "WHEN typeof(NEW.DATA) = 'text' OR typeof(NEW.NUMERO) = 'text' BEGIN "
    "UPDATE KOVRA__CLAUSULA_IN SET DATA = TO_DATE(DATA), NUMERO = TO_NUMBER(NUMERO) WHERE rowid = NEW.rowid; END",
    "CREATE TEMP TABLE IF NOT EXISTS KOVRA__KOVRA_SESSION (NAME VARCHAR2(200) NOT NULL, C_VALUE VARCHAR2(4000), "
    "N_VALUE NUMBER)",
    // The items an operator enters on the stand-alone certificate window.
    "CREATE TEMP TABLE IF NOT EXISTS KOVRA_VEN__TEMP_CERTIFICADO_AVULSA (ID_TEMP_CERTIFICADO_AVULSA NUMBER, "
    "SEQUENCIAL_PRODUTO NUMBER, DESCRICAO VARCHAR2(200), PESO NUMBER, VOLUME NUMBER, NATUREZA VARCHAR2(200))",
};

} // namespace

// A null registry is replaced here, which is why the methods below dereference registry_ without a
// check.
OracleDialect::OracleDialect(std::shared_ptr<RoutineRegistry> registry)
    : registry_(registry ? std::move(registry) : std::make_shared<RoutineRegistry>()),
      cache_(std::make_unique<TranslationCache>())
{}

// Defined here because the header merely declares TranslationCache, and unique_ptr needs the
// complete type to delete it.
OracleDialect::~OracleDialect() = default;

void OracleDialect::attach(SqliteConnection& conn)
{
    auto& st = dialectState(conn);
    // A plain pointer without ownership: the dialect has to outlive its use through this state.
    st.dialect = this;
    st.sequences = SequenceStore::forDatabase(conn.path(), conn.handle());
    registerOracleFunctions(conn);
    registerOracleArithmetic(conn);
    registerTableFunctions(conn, *registry_);
    // IF NOT EXISTS in these statements lets a handle be attached again while keeping its tables
    // and their rows.
    for (const char* sql : kSessionTables)
        conn.executeNative(sql);
}

void OracleDialect::sibling(SqliteConnection& from, SqliteConnection& to)
{
    // Package variables are not copied; the sibling keeps its own.
    dialectState(to).user = dialectState(from).user;
}

std::string OracleDialect::translate(const std::string& sql) const
{
    return rewriteStatement(statementText(sql), *registry_);
}

db::Value OracleDialect::packageVariable(SqliteConnection& conn, const std::string& name)
{
    // Looks up with find, so reading an unset variable gives a default Value and adds no entry.
    auto& vars = dialectState(conn).packageVars;
    auto it = vars.find(varKey(name));
    return it == vars.end() ? db::Value() : it->second;
}

void OracleDialect::setPackageVariable(SqliteConnection& conn, const std::string& name, const db::Value& v)
{
    dialectState(conn).packageVars[varKey(name)] = v;
}

void OracleDialect::setUser(SqliteConnection& conn, const std::string& user)
{
    dialectState(conn).user = oracle::upper(trimmed(user));
}

std::string OracleDialect::user(SqliteConnection& conn) { return dialectState(conn).user; }

double OracleDialect::now() const { return db::clockNow(); }

db::ResultSet OracleDialect::run(SqliteConnection& conn, const std::string& sql, const db::Params& params,
                                 db::RowSink* sink)
{
    auto& st = dialectState(conn);
    // Covers a state created by dialectState before attach ran; a dialect already set is kept.
    if (!st.dialect)
        st.dialect = this;
    registerTableFunctions(conn, *registry_); // table functions registered after the handle opened
    return runStatement(*this, *cache_, conn, sql, params, sink);
}

db::ResultSet OracleDialect::execute(SqliteConnection& conn, const std::string& sql, const db::Params& params)
{
    return run(conn, sql, params, nullptr);
}

void OracleDialect::fetch(SqliteConnection& conn, const std::string& sql, const db::Params& params, db::RowSink& sink)
{
    // The returned result set is dropped, since the rows are meant for the sink.
    run(conn, sql, params, &sink);
}

std::shared_ptr<SqliteConnection> openOracle(const std::string& path, std::shared_ptr<RoutineRegistry> registry)
{
    return SqliteConnection::open(path, std::make_shared<OracleDialect>(std::move(registry)));
}

bool SqliteConnection::hasProcedure(const std::string& writtenName)
{
    auto* oracle = dynamic_cast<OracleDialect*>(&dialect());
    return oracle && oracle->routines().findProcedure(writtenName) != nullptr;
}

void SqliteConnection::setUser(const std::string& user)
{
    // Refuses other dialects with an error, where hasProcedure just answers false, because the
    // caller would otherwise believe the user was set.
    if (!dynamic_cast<OracleDialect*>(&dialect()))
        throw DatabaseError("this connection has no session user to set");
    OracleDialect::setUser(*this, user);
}

} // namespace kovra::sqlite
