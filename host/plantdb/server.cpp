// Creating the plant database on a PostgreSQL server.
#include "plantdb/server.h"

#include "devices/labels/label_blocks.h"
#include "platform/db/errors.h"
#include "platform/db/format.h"
#include "platform/engines/connector.h"
#include "platform/oracle_sql/script.h"
#include "platform/oracle_sql/tokenizer.h"
#include "platform/postgres/pg_dialect.h"
#include "platform/text/text.h"

#include <QRandomGenerator>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace kovra::plantdb {

namespace fs = std::filesystem;

namespace {

// One statement of a trigger's body (or its WHEN condition) in the server's SQL: the Oracle
// dialect's rewrite (sequences, NVL, ...), and SQLite's "a IS NOT b" as "IS DISTINCT FROM".
std::string serverSql(const std::string& oracle)
{
    // Both SQLite's IS NOT and IS DISTINCT FROM count two nulls as equal, so a comparison of old
    // and new values keeps its meaning: "NEW.A IS NOT OLD.A" becomes "NEW.A IS DISTINCT FROM
    // OLD.A". The lookahead leaves "NEW.A IS NOT NULL" as it is.
    static const std::regex isNot(R"(\bIS\s+NOT\s+(?!NULL\b))", std::regex::icase);
    const auto st = postgres::translateForServer(std::regex_replace(oracle, isNot, "IS DISTINCT FROM "));
    // The text is pasted into a function body, where nothing could supply a parameter's value, so
    // the statement is refused while the plant is being created and not when the trigger first
    // fires.
    if (!st.params.empty())
        throw DatabaseError("a trigger statement may not use binds or SYSDATE: " + oracle.substr(0, 80));
    return st.sql;
}

// The statements of a body, split at the semicolons outside literals and parentheses.
std::vector<std::string> bodyStatements(const std::string& body)
{
    std::vector<std::string> out;
    std::string current;
    int depth = 0;
    for (const auto& t : sqlite::tokenize(body)) {
        // A dropped comment cannot hide the start of a statement from the RAISE pattern of
        // serverTriggerText, and a piece that held only a comment becomes blank and is skipped
        // below.
        if (t.kind == sqlite::TokenKind::Comment)
            continue;
        if (t.kind == sqlite::TokenKind::Symbol && t.text == "(")
            ++depth;
        if (t.kind == sqlite::TokenKind::Symbol && t.text == ")")
            --depth;
        // The semicolon itself is not copied, as serverTriggerText ends each statement with its
        // own: "DELETE FROM A; DELETE FROM B;" gives two pieces without one.
        if (depth == 0 && t.kind == sqlite::TokenKind::Symbol && t.text == ";") {
            if (current.find_first_not_of(" \t\r\n") != std::string::npos)
                out.push_back(current);
            current.clear();
            continue;
        }
        current += t.text;
    }
    // The last statement counts even when no semicolon follows it.
    if (current.find_first_not_of(" \t\r\n") != std::string::npos)
        out.push_back(current);
    return out;
}

// The alphabet leaves out l, o, 0 and 1, which are easily misread when a password is copied by
// hand. Its 32 characters give 5 bits each, so 14 of them make 70 bits.
std::string randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string s;
    // The array's size includes the closing NUL; less one it is 32, and bounded() excludes its
    // limit, so the index runs from 0 to 31.
    for (int i = 0; i < 14; ++i)
        s += alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof(alphabet) - 1))];
    return s;
}

} // namespace

bool isServerDatabase(const std::string& name) { return engines::namesServer(name); }

// Takes the trigger apart with one pattern, translates its body statement by statement and builds
// two statements around the result. The function comes first in the returned list because the
// CREATE TRIGGER after it names it, so the caller must run them in that order. Text that does not
// fit the pattern raises DatabaseError.
std::vector<std::string> serverTriggerText(const std::string& trigger)
{
    // CREATE TRIGGER S.NAME {BEFORE|AFTER} event ON S.TABLE FOR EACH ROW [WHEN cond] BEGIN body END;
    static const std::regex head(
        R"(^\s*CREATE\s+TRIGGER\s+(\w+)\.(\w+)\s+(BEFORE|AFTER)\s+([\s\S]*?)\s+ON\s+)"
        R"((\w+\.\w+)\s+FOR\s+EACH\s+ROW\s+(?:WHEN\s+([\s\S]*?)\s+)?BEGIN\b([\s\S]*)\bEND\s*;?\s*$)",
        std::regex::icase);
    static const std::regex comment(R"(--[^\n]*)");
    // Matches only a statement that is wholly one RAISE(ABORT, 'text'). The literal is captured
    // with its quotes and doubled quotes, so it can go into the PL/pgSQL as it stands; given
    // through USING MESSAGE, a percent sign in it is not read as a placeholder.
    static const std::regex raise(R"(^\s*SELECT\s+RAISE\s*\(\s*ABORT\s*,\s*('(?:[^']|'')*')\s*\)\s*$)",
                                  std::regex::icase);
    const std::string text = std::regex_replace(trigger, comment, "");
    std::smatch m;
    if (!std::regex_match(text, m, head))
        throw DatabaseError("a trigger the server cannot take: " + trigger.substr(0, trigger.find('\n')));
    const std::string schema = text::upperAscii(m[1].str());
    const std::string name = text::upperAscii(m[2].str());
    // The pattern accepts either case, but the choice of the RETURN below compares with "BEFORE",
    // so the timing must be in capitals.
    const std::string timing = text::upperAscii(m[3].str());
    std::string body;
    for (const auto& s : bodyStatements(m[7].str())) {
        std::smatch r;
        if (std::regex_match(s, r, raise))
            body += "    RAISE EXCEPTION USING MESSAGE = " + r[1].str() + ";\n";
        else
            body += "    " + serverSql(s) + ";\n";
    }
    // The condition becomes an IF around the body and not a WHEN of the trigger. The RETURN is
    // added after END IF, so a row that does not meet the condition still reaches it; a trigger
    // function that ends without a RETURN is an error.
    if (m[6].matched) {
        // The condition as the server reads it: what follows the first WHERE of a query around it.
        const std::string query = serverSql("SELECT 1 FROM DUAL WHERE " + m[6].str());
        // The 7 is the length of " WHERE ": for the condition "NEW.A IS NOT OLD.A" the part kept
        // is "NEW.A IS DISTINCT FROM OLD.A".
        body = "  IF " + query.substr(query.find(" WHERE ") + 7) + " THEN\n" + body + "  END IF;\n";
    }
    // The row a BEFORE trigger returns is the one the server goes on with, and a null would
    // silently skip the operation. A DELETE has no NEW row, so OLD is returned there. The result
    // of an AFTER row trigger is ignored.
    const std::string result =
        timing == "BEFORE" ? "  IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;\n  RETURN NEW;\n" : "  RETURN NULL;\n";
    // The named dollar quotes let the body hold single quotes without doubling them. The trigger's
    // own name carries no schema, since PostgreSQL keeps a trigger in the schema of its table.
    return {
        "CREATE FUNCTION " + schema + "." + name + "() RETURNS trigger LANGUAGE plpgsql AS $kovra_trigger$\nBEGIN\n" +
            body + result + "END\n$kovra_trigger$",
        "CREATE TRIGGER " + name + " " + timing + " " + m[4].str() + " ON " + m[5].str() +
            " FOR EACH ROW EXECUTE FUNCTION " + schema + "." + name + "()",
    };
}

// The order matters: the triggers need the tables they are put on, and the demo rows come last,
// when tables, routines and triggers are all in place. Nothing is committed here.
void installServerSchema(postgres::PgConnection& conn, bool demo)
{
    const fs::path dir = dataDir();
    for (const auto& p : sqlFilesOf(dir / "schema"))
        sqlite::runScriptFile(conn, p.string());
    // The server's own part: session tables, package state, routines (PL/pgSQL, as written).
    for (const auto& p : sqlFilesOf(dir / "postgres")) {
        // The error is raised again with the file's path in front and its code kept, so that a
        // caller can still tell errors apart by code.
        try {
            conn.executeNative(readSqlFile(p));
        } catch (const DatabaseError& e) {
            throw DatabaseError(p.string() + ": " + e.what(), e.code());
        }
    }
    const fs::path triggers = dir / "triggers.sql";
    for (const auto& stmt : sqlite::splitScript(readSqlFile(triggers))) {
        // One file holds the triggers, so the path alone would not tell which one failed; the
        // first line of its statement is added.
        try {
            for (const auto& s : serverTriggerText(stmt))
                conn.executeNative(s);
        } catch (const DatabaseError& e) {
            throw DatabaseError(triggers.string() + ": " + e.what() + " [" + stmt.substr(0, stmt.find('\n')) + "]",
                                e.code());
        }
    }
    if (demo)
        for (const auto& p : sqlFilesOf(dir / "demo"))
            sqlite::runScriptFile(conn, p.string());
}

ServerCreateResult createServerDatabase(const std::string& conninfo, const CreateOptions& options)
{
    ServerCreateResult result;
    result.connection = openServerPlant(conninfo);
    auto& conn = *result.connection;
    conn.begin();
    try {
        // One plant per database; two init-db at once wait for each other here.
        conn.executeNative("SELECT pg_advisory_xact_lock(4215010)");
        // This runs once the lock is held, so a creation that had to wait sees what the other one
        // committed and stops here. The lock ends with the transaction. The names are in lower
        // case because PostgreSQL folds unquoted names that way.
        if (!conn.execute("SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
                          "c.relnamespace WHERE n.nspname = 'kovra' AND c.relname = 'usuario'")
                 .rows.empty())
            throw DatabaseError("the server database already holds a plant database; nothing was changed");
        installServerSchema(conn, options.demo);
        if (options.demo && options.createUsers) {
            // The table keeps only hashes, so the result is the one place that hands the passwords
            // back. Without a demoPassword each user gets a different random one.
            for (const char* user : {"KOVRA", "SUPERVISOR"}) {
                std::string pw = options.demoPassword.empty() ? randomPassword() : options.demoPassword;
                createUser(conn, user, pw);
                result.users.emplace_back(user, pw);
            }
        }
        conn.commit();
    } catch (...) {
        // Schema changes are transactional in PostgreSQL, so this also takes back the tables and
        // functions made so far.
        conn.rollback();
        throw;
    }
    return result;
}

void setServerUser(postgres::PgConnection& conn, const std::string& user) { conn.setUser(user); }

bool serverLogon(postgres::PgConnection& conn, const std::string& user, const std::string& password)
{
    // A failed check leaves the session's user as it was. A successful one may also write, as
    // authenticate replaces a hash of fewer iterations.
    if (!authenticate(conn, user, password))
        return false;
    setServerUser(conn, user);
    return true;
}

void registerServerBlocks(postgres::PgConnection& conn)
{
    // What a session sets of itself, set again on a connection the server dropped and that is
    // opened again: the user (setServerUser), the company, the NLS settings, package variables.
    for (const char* routine :
         {"SET_CONFIG", "KOVRA.DEFINIR_VARIAVEL_PACOTE", "KOVRA.PKG_KOVRA.SET_EMPRESA", "KOVRA.SET_NLS_PARAMETERS"})
        conn.addSessionRoutine(routine);
    // A block is registered under its full text, taken from the devices function and not copied
    // here. The binds are passed by position, so their order must follow the parameters of the
    // server's function.
    conn.addBlock(devices::BlocoDesfazLoteEntrada(),
                  "SELECT KOVRA_PCP.BLOCO_DESFAZ_LOTE_ENTRADA(:MOTIVO, :ID) FROM DUAL");
    conn.addBlock(devices::BlocoOcupaPrateleira(),
                  "SELECT KOVRA_PCP.BLOCO_OCUPA_PRATELEIRA(:TIPO_PRATELEIRA, :SEQUENCIAL_PRODUTO, :NUMERO_CAIXA, "
                  ":ID_LOTE_ENTRADA) ID_ITEM_PRATELEIRA FROM DUAL",
                  true);
    conn.addBlock(
        devices::BlocoGravaLoteAbate(),
        "SELECT KOVRA_PCP.BLOCO_GRAVA_LOTE_ABATE(:QUANTIDADE_PECA, :ID, :ID_LOTE_ENTRADA, :ID_LOTE_ABATE) FROM DUAL");
}

std::shared_ptr<postgres::PgConnection> openServerPlant(const std::string& conninfo)
{
    auto conn = postgres::PgConnection::open(conninfo);
    registerServerBlocks(*conn);
    return conn;
}

void setServerPackageVariable(postgres::PgConnection& conn, const std::string& name, const db::Value& value)
{
    // Kept as text (a setting of the session); numbers are written as the engine writes them.
    const db::Value text = value.isNull() || value.isText() ? value : db::Value(db::valueToString(value));
    conn.execute("SELECT kovra.definir_variavel_pacote(:N, :V) FROM DUAL", {{"N", name}, {"V", text}});
}

void addPlantBlock(db::Connection& conn, const std::string& blockText, const sqlite::BlockFn& embedded,
                   const std::string& serverCall)
{
    // The pointer form of dynamic_cast gives null for another type, so each engine is tried in
    // turn and a connection of neither kind raises an error.
    if (auto* server = dynamic_cast<postgres::PgConnection*>(&conn)) {
        server->addBlock(blockText, serverCall);
        return;
    }
    auto* file = dynamic_cast<sqlite::SqliteConnection*>(&conn);
    if (!file)
        throw DatabaseError("not a plant database connection");
    auto& registry = routinesOf(*file);
    // The first registration stays: calling this again with the same text changes nothing on an
    // embedded plant.
    if (!registry.findBlock(blockText))
        registry.addBlock(blockText, embedded, true);
}

void addPlantTableFunction(db::Connection& conn, const std::string& name, const std::vector<std::string>& columns,
                           const std::vector<std::string>& arguments, const sqlite::TableFunctionFn& embedded)
{
    // Nothing is registered on a server connection, and the embedded function is not used there.
    if (dynamic_cast<postgres::PgConnection*>(&conn))
        return;
    auto* file = dynamic_cast<sqlite::SqliteConnection*>(&conn);
    if (!file)
        throw DatabaseError("not a plant database connection");
    auto& registry = routinesOf(*file);
    if (!registry.findTableFunction(name))
        registry.addTableFunction(name, columns, arguments, embedded);
}

void setPackageVariable(db::Connection& conn, const std::string& name, const db::Value& value)
{
    if (auto* server = dynamic_cast<postgres::PgConnection*>(&conn)) {
        setServerPackageVariable(*server, name, value);
        return;
    }
    auto* embedded = dynamic_cast<sqlite::SqliteConnection*>(&conn);
    if (!embedded)
        throw DatabaseError("not a plant database connection");
    sqlite::OracleDialect::setPackageVariable(*embedded, name, value);
}

} // namespace kovra::plantdb
