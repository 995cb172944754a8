/*
 * Stands in for stored routines on the embedded engine: a registry maps routine names and whole
 * block texts to callables, and a context hands a running callable its arguments, binds and
 * session. Registration turns a name into a canonical key and stores the entry under an exclusive
 * lock; lookups turn the written name into the same key under a shared lock. Values a routine sets
 * go into a list of their own in the context, which is read before the incoming parameters.
 * Package variables and NLS settings live in the connection's dialect state, so they outlast the
 * context.
 */
#include "platform/sqlite/routines.h"

#include "platform/sqlite/dialect_state.h"
#include "platform/sqlite/oracle_dialect.h"
#include "platform/sqlite/oracle_text.h"
#include "platform/sqlite/sqlite_connection.h"
#include "platform/sqlite/tokenizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <shared_mutex>

namespace kovra::sqlite {

namespace {

// One static null, so that arg() can return a reference even for an argument that was not passed.
const db::Value& nullValue()
{
    static const db::Value v;
    return v;
}

// Registered names are kept upper case; lookup keys are the full name and every shorter suffix
// that drops a leading schema.
struct Entry {
    std::string name;
    FunctionFn function;
    ProcedureFn procedure;
    // Read by procedureWrites() alone; it means nothing for functions and table functions.
    bool writes = true; // a procedure that may write to the database
    std::shared_ptr<const TableFunction> table;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// RoutineContext

RoutineContext::RoutineContext(SqliteConnection& conn, std::string name, std::vector<db::Value> args,
                               std::vector<std::string> argBinds, db::Params params)
    : conn_(conn), name_(std::move(name)), args_(std::move(args)), argBinds_(std::move(argBinds)),
      params_(std::move(params))
{
    // Makes both lists equally long: an argument without a bind name gets an empty one, which
    // isBind() reads as "not a bind".
    argBinds_.resize(args_.size());
}

// Runs on the connection the routine was called on, so the routine's statements see and join that
// connection's open transaction.
db::ResultSet RoutineContext::execute(const std::string& sql, const db::Params& params) const
{
    return conn_.execute(sql, params);
}

void RoutineContext::commit() const { conn_.execute("COMMIT"); }

// An index past the end reads as null, so a routine can test an omitted trailing argument like one
// passed as null.
const db::Value& RoutineContext::arg(std::size_t i) const { return i < args_.size() ? args_[i] : nullValue(); }

std::optional<std::string> RoutineContext::text(std::size_t i) const { return oracle::toText(arg(i)); }
std::optional<double> RoutineContext::number(std::size_t i) const { return oracle::toNumber(arg(i)); }
std::optional<std::int64_t> RoutineContext::integer(std::size_t i) const
{
    // A null argument stays empty here instead of turning into 0.
    auto n = number(i);
    if (!n)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(*n)); // half away from zero
}

bool RoutineContext::isBind(std::size_t i) const { return i < argBinds_.size() && !argBinds_[i].empty(); }

// The index counts from 0 while the message counts from 1: setOut(0, v) on a literal complains
// about argument 1. The value goes through setParam(), so param() with the bind's name returns it
// from then on.
void RoutineContext::setOut(std::size_t i, const db::Value& v)
{
    if (!isBind(i))
        throw DatabaseError("ORA-06550: argument " + std::to_string(i + 1) + " of " + name_ +
                            " is an OUT parameter and must be a bind variable");
    setParam(argBinds_[i], v);
}

// Values set during the call win over the values passed in, so a routine that assigns a bind reads
// back its own assignment. Case is ignored; a name found in neither list is an error, not a null.
db::Value RoutineContext::param(const std::string& name) const
{
    for (const auto& [n, v] : out_)
        if (oracle::iequals(n, name))
            return v;
    for (const auto& [n, v] : params_)
        if (oracle::iequals(n, name))
            return v;
    throw DatabaseError("ORA-01008: not all variables bound: " + name);
}

// Keys are stored in upper case without the colon, so ":total" and "TOTAL" are one entry. Setting
// a name again overwrites its value in place, which keeps a single entry per name and the order of
// first assignment.
void RoutineContext::setParam(const std::string& name, const db::Value& v)
{
    std::string key = oracle::upper(name);
    if (!key.empty() && key[0] == ':')
        key.erase(0, 1);
    for (auto& [n, old] : out_)
        if (n == key) {
            old = v;
            return;
        }
    out_.emplace_back(key, v);
}

db::Value RoutineContext::packageVariable(const std::string& name) const
{
    return OracleDialect::packageVariable(conn_, name);
}

void RoutineContext::setPackageVariable(const std::string& name, const db::Value& v) const
{
    OracleDialect::setPackageVariable(conn_, name, v);
}

void RoutineContext::setNls(const std::string& parameter, const std::string& value) const
{
    auto& nls = dialectState(conn_).nls;
    // The change is made on a copy and stored at the end, so a value refused halfway leaves the
    // session's settings as they were.
    oracle::Nls next = nls;
    const std::string p = text::upperAscii(oracle::trimmed(parameter));
    if (p == "NLS_NUMERIC_CHARACTERS")
        oracle::numericCharacters(value, next);
    else if (p == "NLS_DATE_LANGUAGE")
        next.language = oracle::dateLanguage(value);
    else if (p == "NLS_DATE_FORMAT") {
        next.dateFormat = oracle::trimmed(value);
        if (next.dateFormat.empty())
            throw DatabaseError("ORA-01821: date format not recognized");
        // Called only for the exception it throws; the formatted text is dropped.
        oracle::formatDate(45000.5, next.dateFormat); // ORA-01821 for a mask that is none
    } else
        throw DatabaseError("ORA-12705: Cannot access NLS data files or invalid environment specified: " + parameter);
    nls = next;
}

// The text shows the code without its sign and padded to five digits, while the exception carries
// it as given: -20001 becomes "ORA-20001: ..." with code -20001. The 16 bytes hold "ORA-", up to
// ten digits and the terminator.
void RoutineContext::raiseApplicationError(int code, const std::string& message) const
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "ORA-%05d", code < 0 ? -code : code);
    throw DatabaseError(std::string(buf) + ": " + message, code);
}

// ---------------------------------------------------------------------------------------------
// RoutineRegistry

struct RoutineRegistry::Impl {
    // Shared by lookups, exclusive for registrations. Impl::find() takes no lock itself, so its
    // callers must hold this one.
    mutable std::shared_mutex mutex;
    std::map<std::string, std::shared_ptr<Entry>> functions;        // full upper-case name
    std::map<std::string, std::shared_ptr<Entry>> procedures;       // full upper-case name
    std::map<std::string, std::shared_ptr<RegisteredBlock>> blocks; // normalized text
    std::map<std::string, std::shared_ptr<Entry>> tables;           // table functions, full upper-case name
    // Routines replaced by a later registration stay alive: a caller may hold a pointer to one.
    std::vector<std::shared_ptr<void>> retired;
    // Raised by each registration while the lock is held, and read without it. A caller that
    // remembers the number can tell that routines were added or replaced since.
    std::atomic<std::uint64_t> version{1};
    // Normalized key per block text as written: a block run once per report row is normalized once.
    std::mutex keysMutex;
    // Filled by lookups, which hold the routine mutex only as readers; hence the separate mutex.
    // It is emptied once it reaches 256 texts, so statements built with changing literals cannot
    // make it grow without end.
    std::map<std::string, std::string> keys;

    // Drops white space and double quotes and folds case: pkg . "Do_It" becomes PKG.DO_IT. A
    // quoted name therefore matches without regard to case.
    static std::string canonical(const std::string& written)
    {
        std::string out;
        for (char c : written)
            if (!std::isspace(static_cast<unsigned char>(c)) && c != '"')
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return out;
    }

    // The routine a written name means: the exact full name, or the one whose name without its
    // schema equals it. Null when none; an error when two match.
    static std::shared_ptr<Entry> find(const std::map<std::string, std::shared_ptr<Entry>>& map,
                                       const std::string& written, const char* kind)
    {
        std::string key = canonical(written);
        // An exact match wins at once, so it is never reported as ambiguous even if a
        // schema-qualified name would match too.
        if (auto it = map.find(key); it != map.end())
            return it->second;
        std::shared_ptr<Entry> found;
        for (const auto& [name, e] : map) {
            // Only the first part is dropped, and only when it is a known schema. With S a schema,
            // S.PKG.F is found as PKG.F but not as F; a registered PKG.F is not found as F either.
            auto dot = name.find('.');
            if (dot == std::string::npos || !oracle::isSchema(name.substr(0, dot)))
                continue;
            if (name.compare(dot + 1, std::string::npos, key) == 0) {
                // The scan goes on after the first match, because two schemas may own the same
                // name and choosing one by map order would be arbitrary.
                if (found)
                    throw DatabaseError(std::string("ambiguous ") + kind + " name " + written + " (" + found->name +
                                        ", " + e->name + ")");
                found = e;
            }
        }
        return found;
    }
};

RoutineRegistry::RoutineRegistry() : d_(std::make_unique<Impl>()) {}
RoutineRegistry::~RoutineRegistry() = default;

void RoutineRegistry::addFunction(const std::string& qualifiedName, FunctionFn fn)
{
    auto e = std::make_shared<Entry>();
    e->name = Impl::canonical(qualifiedName);
    e->function = std::move(fn);
    std::unique_lock lock(d_->mutex);
    // The replaced entry is kept, since findFunction() gives out plain pointers into it that
    // callers may still use.
    if (auto it = d_->functions.find(e->name); it != d_->functions.end())
        d_->retired.push_back(it->second);
    d_->functions[e->name] = e;
    ++d_->version;
}

void RoutineRegistry::addProcedure(const std::string& qualifiedName, ProcedureFn fn, bool writes)
{
    auto e = std::make_shared<Entry>();
    e->name = Impl::canonical(qualifiedName);
    e->procedure = std::move(fn);
    e->writes = writes;
    std::unique_lock lock(d_->mutex);
    if (auto it = d_->procedures.find(e->name); it != d_->procedures.end())
        d_->retired.push_back(it->second);
    d_->procedures[e->name] = e;
    ++d_->version;
}

void RoutineRegistry::addBlock(const std::string& blockText, BlockFn fn, bool oneStatement)
{
    // Tokenizing is done before the lock is taken, so lookups are not held up by it.
    std::string key = normalizeBlock(blockText);
    std::unique_lock lock(d_->mutex);
    if (auto it = d_->blocks.find(key); it != d_->blocks.end())
        d_->retired.push_back(it->second);
    d_->blocks[key] = std::make_shared<RegisteredBlock>(RegisteredBlock{std::move(fn), oneStatement});
    ++d_->version;
}

void RoutineRegistry::addTableFunction(const std::string& qualifiedName, const std::vector<std::string>& columns,
                                       const std::vector<std::string>& arguments, TableFunctionFn fn)
{
    // Filled in while still mutable and then stored as a pointer to const; after that readers
    // share it without copying.
    auto t = std::make_shared<TableFunction>();
    t->name = Impl::canonical(qualifiedName);
    for (const auto& c : columns)
        t->columns.push_back(Impl::canonical(c));
    for (const auto& a : arguments)
        t->arguments.push_back(Impl::canonical(a));
    t->fn = std::move(fn);
    auto e = std::make_shared<Entry>();
    e->name = t->name;
    e->table = std::move(t);
    std::unique_lock lock(d_->mutex);
    if (auto it = d_->tables.find(e->name); it != d_->tables.end())
        d_->retired.push_back(it->second);
    d_->tables[e->name] = e;
    ++d_->version;
}

// The shared pointer keeps the table function alive by itself, even if a later registration
// replaces it.
std::shared_ptr<const TableFunction> RoutineRegistry::findTableFunction(const std::string& writtenName) const
{
    std::shared_lock lock(d_->mutex);
    auto e = Impl::find(d_->tables, writtenName, "table function");
    return e ? e->table : nullptr;
}

std::vector<std::shared_ptr<const TableFunction>> RoutineRegistry::tableFunctions() const
{
    std::shared_lock lock(d_->mutex);
    std::vector<std::shared_ptr<const TableFunction>> out;
    for (const auto& [name, e] : d_->tables)
        out.push_back(e->table);
    return out;
}

// The pointer outlives the lock: the map or the retired list goes on owning the entry, so it stays
// valid as long as the registry does. Null when no name matches; an ambiguous name throws.
const FunctionFn* RoutineRegistry::findFunction(const std::string& writtenName) const
{
    std::shared_lock lock(d_->mutex);
    auto e = Impl::find(d_->functions, writtenName, "function");
    return e ? &e->function : nullptr;
}

const ProcedureFn* RoutineRegistry::findProcedure(const std::string& writtenName) const
{
    std::shared_lock lock(d_->mutex);
    auto e = Impl::find(d_->procedures, writtenName, "procedure");
    return e ? &e->procedure : nullptr;
}

bool RoutineRegistry::procedureWrites(const std::string& writtenName) const
{
    std::shared_lock lock(d_->mutex);
    try {
        auto e = Impl::find(d_->procedures, writtenName, "procedure");
        // An unknown procedure counts as writing, the cautious answer for a caller that would
        // treat read-only calls differently.
        return !e || e->writes;
    } catch (const std::exception&) {
        return true; // an ambiguous name: its call reports it; until then it may write
    }
}

const BlockFn* RoutineRegistry::findBlock(const std::string& blockText) const
{
    const RegisteredBlock* b = findRegisteredBlock(blockText);
    return b ? &b->fn : nullptr;
}

// The two mutexes are taken one after the other, never nested, so they cannot deadlock. Two
// threads may normalize the same new text at once; both get the same key, and emplace keeps the
// first.
const RegisteredBlock* RoutineRegistry::findRegisteredBlock(const std::string& blockText) const
{
    std::string key;
    {
        std::lock_guard lock(d_->keysMutex);
        if (auto it = d_->keys.find(blockText); it != d_->keys.end())
            key = it->second;
    }
    // An empty key means the text has not been remembered yet.
    if (key.empty()) {
        key = normalizeBlock(blockText);
        std::lock_guard lock(d_->keysMutex);
        if (d_->keys.size() >= 256)
            d_->keys.clear();
        d_->keys.emplace(blockText, key);
    }
    std::shared_lock lock(d_->mutex);
    auto it = d_->blocks.find(key);
    return it == d_->blocks.end() ? nullptr : it->second.get();
}

// Gives the registered spelling, schema included, for a name written without it; empty when there
// is no match.
std::string RoutineRegistry::functionName(const std::string& writtenName) const
{
    std::shared_lock lock(d_->mutex);
    auto e = Impl::find(d_->functions, writtenName, "function");
    return e ? e->name : std::string();
}

std::string RoutineRegistry::procedureName(const std::string& writtenName) const
{
    std::shared_lock lock(d_->mutex);
    auto e = Impl::find(d_->procedures, writtenName, "procedure");
    return e ? e->name : std::string();
}

std::vector<std::string> RoutineRegistry::functionNames() const
{
    std::shared_lock lock(d_->mutex);
    std::vector<std::string> out;
    for (const auto& [name, e] : d_->functions)
        out.push_back(name);
    return out;
}

std::uint64_t RoutineRegistry::version() const { return d_->version.load(); }

// Two blocks are equal when their tokens are, whatever their layout, comments and letter case.
// Only words and binds are folded; other tokens keep their spelling, so a difference inside a
// literal makes a different block.
std::string RoutineRegistry::normalizeBlock(const std::string& text)
{
    std::string out;
    for (const auto& t : tokenize(text)) {
        if (t.kind == TokenKind::Space || t.kind == TokenKind::Comment)
            continue;
        // One space between tokens keeps neighbours from running together, so "A B" and "AB" stay
        // different keys.
        if (!out.empty())
            out += ' ';
        if (t.kind == TokenKind::Word || t.kind == TokenKind::Bind)
            out += oracle::upper(t.text);
        else
            out += t.text;
    }
    return out;
}

} // namespace kovra::sqlite
