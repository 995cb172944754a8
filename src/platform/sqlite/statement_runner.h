#pragma once
// Runs one statement of the Oracle dialect on a handle: statements the engine runs after
// translation (translations cached per statement text), sequence DDL, COMMIT and ROLLBACK with
// the block frames' rules, and anonymous blocks. Internal to the engine.
#include "platform/db/connection.h"
#include "platform/oracle_sql/tokenizer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace kovra::sqlite {

class OracleDialect;
class SqliteConnection;

struct Translation {
    std::string sql;
    std::vector<bool> dateColumns;
    std::vector<std::string> dateBinds;         // see Rewritten::dateBinds
    std::vector<std::string> dateFlagBinds;     // see Rewritten::dateFlagBinds
    std::vector<std::string> dateTargetBinds;   // see Rewritten::dateTargetBinds
    std::vector<std::string> textTargetBinds;   // see Rewritten::textTargetBinds
    std::vector<std::string> numberTargetBinds; // see Rewritten::numberTargetBinds
    std::vector<std::string> numberBinds;       // see Rewritten::numberBinds
    std::string numberSql;                      // see Rewritten::numberSql
    std::set<std::string> quoted;               // quoted names of the statement (result names that keep their case)
};

// What the runner needs of a statement's text before it runs it: its significant tokens (to tell
// statements apart) and its text without the final ';'.
struct RegisteredBlock;

struct ParsedStatement {
    std::vector<Token> tokens;
    std::string first; // the first token, upper case
    std::string text;  // statementText of the input

    // What the text means to the dialect, found once per version of the routine registry (a
    // block run once per report row finds its handler, a statement its translation, without a
    // lookup by the whole text). Guarded by mutex: the entry is shared by the dialect's handles.
    mutable std::mutex mutex;
    mutable std::uint64_t blockVersion = 0;
    mutable const RegisteredBlock* block = nullptr;
    mutable std::uint64_t translationVersion = 0;
    mutable std::shared_ptr<const Translation> translation;
};

// Translations per statement text (stale when the routine registry changes) and the parsed form
// per statement text: a statement run over and over (a block once per report row) is tokenized
// and translated once.
class TranslationCache {
public:
    std::shared_ptr<const Translation> translation(const std::string& sql, std::uint64_t registryVersion) const;
    void keep(const std::string& sql, std::shared_ptr<const Translation> t);
    std::shared_ptr<const ParsedStatement> parsed(const std::string& sql);

private:
    mutable std::mutex mutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
    mutable std::uint64_t version_ = 0;
    std::unordered_map<std::string, std::shared_ptr<const ParsedStatement>> parsed_;
};

// Runs one statement; with a sink, the rows go there (see db::Connection::fetch) and the result
// returned is empty.
db::ResultSet runStatement(OracleDialect& dialect, TranslationCache& cache, SqliteConnection& conn,
                           const std::string& sql, const db::Params& params, db::RowSink* sink = nullptr);

} // namespace kovra::sqlite
