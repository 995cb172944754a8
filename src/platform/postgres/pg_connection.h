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
#include "platform/db/connection.h"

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
    void run(const std::string& sql, const db::Params& params, db::RowSink& sink);
    void runBlock(const std::string& sql, const db::Params& params, db::RowSink& sink);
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
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<const PgStatement>> cache_;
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
};

} // namespace kovra::postgres
