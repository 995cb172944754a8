#pragma once
// The server engine: one PostgreSQL session (libpq) behind the data layer's connection interface,
// speaking the Oracle dialect (pg_dialect.h). Opened from a libpq connection string, either the URI
// form "postgresql://user@host/db" or the key=value form "host=/run/db dbname=kovra"; the password
// comes from PGPASSWORD, the .pgpass file (PGPASSFILE) or the string itself, and is never written
// to a message (the errors name the server, never the string).
//
// The session runs at READ COMMITTED, as Oracle does. Every statement is atomic: one that fails
// inside a transaction is undone alone (a savepoint around it), the transaction goes on, as on
// Oracle. Server errors come back as the ORA- codes the code checks (unique key ORA-00001, a row
// locked with NOWAIT ORA-00054, a text that is no number ORA-01722, ...); a server routine that
// raises "ORA-2xxxx: ..." keeps its text.
//
// Anonymous blocks "BEGIN ... END;" of DML, NULL, COMMIT and ROLLBACK run statement by statement,
// atomically (COMMIT inside a caller's transaction is a no-op, as on the embedded engine). A block
// with declarations or control flow runs only when it is known (addBlock): the server runs it as
// one of its functions, called by a statement of the program's own, never by text of the block.
//
// Queries and DML are prepared once per connection (per server text and bind types) and executed
// by name after; a statement's savepoint, its preparation and its execution go to the server in one
// exchange (libpq's pipeline), and a transaction's BEGIN goes with its first command. A prepared
// statement the server no longer knows or whose result changed with its table is prepared again
// and run once more (undone to its savepoint first).
//
// Bounded waits: a lock wait past kLockTimeoutMs (the embedded engine's busy timeout) is refused
// with the embedded engine's own words (ORA-00054 "Banco de dados ocupado..."), a statement past
// the statement timeout is cancelled (ORA-01013), and TCP connections carry keepalives, so that a
// dead peer is noticed within seconds instead of never.
//
// A dropped connection (a server restart, a network fault) is opened again before the next
// statement outside a transaction: the session's set-up, the statements that only set the session
// (addSessionRoutine: the user, the company, the NLS settings, package variables) and, lazily, the
// prepared statements. What was in flight is told as not done (ORA-03113, kConnectionLost) and
// never run again: a transaction the server dropped stays refused, statement by statement, until
// its caller rolls it back, so nothing of it is written piecemeal after the reconnection. A commit
// whose answer was lost is checked on the server by its transaction's number: committed, it is
// the commit's success; otherwise the commit fails (kCommitUnknown when it cannot be told, and its
// work after commit waits for the next call that finds the server answering, which asks again and
// runs it only if the transaction was done). While
// the server cannot be reached every statement is refused at once with ORA-03114 (kNotConnected).
#include "platform/db/connection.h"
#include "platform/db/errors.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace kovra::postgres {

struct PgStatement;

// How long a statement waits for a lock another session holds before it is refused.
inline constexpr int kLockTimeoutMs = 10000;
// How long one statement may run before the server cancels it (KOVRA_SERVER_STATEMENT_TIMEOUT, in
// seconds, overrides it; 0 lets statements run without a bound).
inline constexpr int kDefaultStatementTimeoutS = 60;

// The refusals of a dropped connection, in the system's words (codes kConnectionLost,
// kNotConnected and kCommitUnknown of errors.h).
inline constexpr const char* kConnectionLostText =
    "ORA-03113: A ligação com o servidor de banco de dados caiu; a operação em andamento não foi gravada. "
    "Repita a operação.";
inline constexpr const char* kNotConnectedText =
    "ORA-03114: Sem ligação com o servidor de banco de dados; nada foi gravado. Tente novamente quando o "
    "servidor voltar.";
inline constexpr const char* kCommitUnknownText =
    "ORA-03135: A ligação com o servidor de banco de dados caiu durante a confirmação da gravação e não foi "
    "possível saber se ela foi concluída. Confira antes de repetir a operação.";

class KOVRA_DB_API PgConnection : public db::Connection {
public:
    // Connects and prepares the session (search path, isolation, the dialect's schema when the
    // database does not hold it yet). Throws DatabaseError.
    // Setup::None leaves the session as the server opens it (administration: databases, roles).
    enum class Setup { Dialect, None };
    static std::shared_ptr<PgConnection> open(const std::string& conninfo, Setup setup = Setup::Dialect);
    // Whether a database name is a server connection string rather than a file, as libpq reads
    // it: a "postgresql://" or "postgres://" URI, or key=value pairs (the text before the first
    // "=" one word, blanks around it allowed). Anything else is a file's path.
    static bool isConnectionString(const std::string& name);
    // Whether libpq takes a password from the connection string itself (a "password" key, a
    // URI's "user:password@" or its password parameter), read by libpq's own parser.
    // DatabaseError when libpq cannot read the string; the message never quotes it (libpq's own
    // may quote a piece of it).
    static bool carriesPassword(const std::string& conninfo);
    // The plant's function a procedure's written name calls (SCHEMA.PKG.ROUTINE is the server's
    // SCHEMA.PKG__ROUTINE), in the server's own catalogue.
    bool hasProcedure(const std::string& writtenName) override;
    // The session's plant user (the dialect's USER).
    void setUser(const std::string& user) override;
    ~PgConnection() override;

    db::ResultSet execute(const std::string& sql, const db::Params& params = {}) override;
    void fetch(const std::string& sql, const db::Params& params, db::RowSink& sink) override;
    // Runs text in the server's own SQL, no parameters (set-up, tests).
    void executeNative(const std::string& sql);

    bool inTransaction() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void savepoint(const std::string& name) override;
    void releaseSavepoint(const std::string& name) override;
    void rollbackToSavepoint(const std::string& name) override;
    std::shared_ptr<db::Connection> openSibling() override;
    // In a savepoint of its own with the transaction read-only (the server refuses every write,
    // a function's included), undone at the end: the transaction is read-write again after it.
    void runReadOnly(const std::function<void()>& work) override;

    // A block the server runs as one of its functions. The block is found by its normalized text
    // (comments and blanks dropped, words in upper case: as the embedded engine finds its
    // blocks); `call` is the statement that runs it (fixed program text in the Oracle dialect,
    // using the block's binds), as one atomic step: inside the caller's transaction a savepoint of
    // its own, outside one a transaction of its own, committed at the end (where the block's own
    // COMMIT stands). With `returnsOutputs` the call's one row holds the OUT binds the block
    // writes, one column each, named as the bind; otherwise the block returns nothing, as on the
    // embedded engine. Known to every session opened from this one (openSibling).
    void addBlock(const std::string& blockText, const std::string& call, bool returnsOutputs = false);

    // A routine that only sets the session (the company, NLS settings, a package variable; the name
    // as the SQL calls it, "KOVRA.PKG_KOVRA.SET_EMPRESA", or a server function such as
    // "SET_CONFIG"). A statement that only calls such routines, a block of them or
    // "SELECT routine(...) FROM DUAL", is kept with its binds once it has taken effect (committed)
    // and run again, in order, on a connection opened again after the server dropped it. Known to
    // every session opened from this one; register before the statements run.
    void addSessionRoutine(const std::string& name);

    // The server's handle; another one after a reconnection.
    pg_conn* handle() const { return conn_; }

    // What this process asked of its servers over every connection: the exchanges that waited for
    // the server's answer, and the statements prepared (for the benchmarks and the tests).
    struct Counters {
        std::uint64_t roundTrips = 0;
        std::uint64_t prepared = 0;
    };
    static Counters counters();

private:
    struct BlockCalls;
    struct BlockCall;
    std::shared_ptr<const BlockCall> blockCall(const std::string& blockText);
    void runBlockCall(const BlockCall& call, const db::Params& params, db::RowSink& sink);
    explicit PgConnection(std::string conninfo);
    struct Cached {
        std::shared_ptr<const PgStatement> statement;
        bool setsSession = false; // only calls routines that set the session
    };
    struct ConnectionGuard;
    // Connects conn_ and prepares the session as setup_ asks.
    void connect();
    void setUpSession();
    // Before a statement outside a transaction: a connection the server dropped is opened again.
    void ensureConnected();
    bool peerClosed();
    void reconnect();
    void restoreSession();
    // The connection dropped under a statement: what the caller learns (open: a transaction was open).
    [[noreturn]] void dropped(bool open);
    // Whether the server holds a transaction of this session (not counting a BEGIN not sent yet).
    bool serverTransaction() const;
    void commitChecked();
    // After a commit whose answer was lost: the transaction's outcome ("committed", "aborted", or ""
    // when it cannot be told within the bound), the connection opened again.
    std::string outcomeOf(const std::string& xid);
    // The server's word on a transaction now: "committed", "aborted", "" (too old to tell), or
    // "in progress" (also when it did not answer).
    std::string xactStatus(const std::string& xid);
    // Outside a transaction, on a live connection: the commits left in doubt are asked of the
    // server again; a committed one's work after commit runs, an aborted or forgotten one's is
    // dropped, one the server still cannot tell waits for the next call.
    void settleInDoubt();
    void remember(const std::string& sql, const db::Params& params);
    void checkReadOnly(const std::string& sql);
    const Cached& cached(const std::string& sql);
    // The type category ('S' text, 'N' number) of the columns of this name in the database's
    // tables (name in upper case), 0 when they differ or none has it.
    char columnCategory(const std::string& name);
    void run(const std::string& sql, const db::Params& params, db::RowSink& sink);
    void runBlock(const std::string& sql, const db::Params& params, db::RowSink& sink);
    void runProcedure(const std::string& statement, const db::Params& params, db::RowSink& sink);
    // Runs body atomically, as every block runs: inside the caller's transaction under a savepoint,
    // outside one in a transaction of its own (body is told which), undone when body throws.
    void atomically(const std::function<void(bool own)>& body);
    void runTranslated(const PgStatement& st, const db::Params& params, db::RowSink& sink);
    std::shared_ptr<const PgStatement> translation(const std::string& sql);
    void simple(const char* sql); // a statement without result or parameters
    // The statement's result (throws the server's refusal), undone alone when it fails inside a
    // transaction; types are the binds' (0: the server's choice).
    pg_result* runPrepared(const PgStatement& st, std::vector<unsigned>& types, const char* const* values,
                           const int* lengths, const int* formats);
    void checkName(const std::string& name) const;

    std::string conninfo_;
    Setup setup_ = Setup::Dialect;
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, Cached> cache_;
    // The type category of the columns by name, read from the catalogue when a translation first
    // asks (null until then); read again, and the translations made again, after this session
    // changes a table (schemaChanged_).
    std::shared_ptr<const std::unordered_map<std::string, char>> columnCategories_;
    bool schemaChanged_ = false;
    // The statements prepared on this session: "types\x01text" to the server's name and types.
    struct Prepared {
        std::string name;
        std::vector<unsigned> types;
    };
    std::unordered_map<std::string, Prepared> prepared_;
    unsigned nextPrepared_ = 0;
    bool beginPending_ = false;     // begun, sent with the next command
    std::string implicitSavepoint_; // a savepoint that began the transaction (SQLite's rule)
    int blockDepth_ = 0;
    std::shared_ptr<BlockCalls> blocks_; // shared with the siblings
    bool lost_ = false;                  // the server dropped a transaction its caller has not ended yet
    struct InDoubt {
        std::string xid;
        AfterCommitWork work;
    };
    std::vector<InDoubt> inDoubt_; // commits whose outcome the server could not tell in time
    int guardDepth_ = 0;           // public calls under way (a statement may run others)
    bool readOnly_ = false;        // inside runReadOnly
    bool restoring_ = false;
    // The statements that set the session, in the order they last took effect.
    std::vector<std::pair<std::string, db::Params>> sessionLog_;
    std::unordered_map<std::string, bool> readOnlyChecked_; // texts found fit to run read-only (true)
};

} // namespace kovra::postgres
