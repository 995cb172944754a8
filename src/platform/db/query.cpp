#include "platform/db/query.h"

#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/db/sql_text.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kovra::db {

namespace {

struct Row {
    std::int64_t id = 0;
    std::vector<Value> values;
    std::vector<Value> old; // as fetched or last applied; empty while equal to values
    UpdateStatus status = UpdateStatus::Unmodified;
    std::uint64_t seq = 0;  // order of the pending change
    bool deleted = false;
};

bool isNumber(const Value& v) { return v.isInteger() || v.isFloat(); }

double numberOf(const Value& v)
{
    return v.number().value_or(0.0);
}

const std::string& textOf(const Value& v)
{
    static const std::string empty;
    return v.isText() ? std::get<std::string>(v.storage()) : empty;
}

// Equal as stored values: an integer and a float of the same number are one value (the engine
// gives whole numbers of a decimal column back as integers).
bool sameStored(const Value& a, const Value& b)
{
    return isNumber(a) && isNumber(b) ? numberOf(a) == numberOf(b) : a == b;
}

bool sameRow(const std::vector<Value>& a, const std::vector<Value>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameStored);
}

// Equality for locate: numbers and dates by value, text exactly.
bool sameValue(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool an = isNumber(a) || a.isDateTime(), bn = isNumber(b) || b.isDateTime();
    if (an && bn)
        return numberOf(a) == numberOf(b);
    if (a.isText() && b.isText())
        return textOf(a) == textOf(b);
    if (a.isText() && bn) {
        auto f = parseFloat(textOf(a));
        return f && *f == numberOf(b);
    }
    if (b.isText() && an) {
        auto f = parseFloat(textOf(b));
        return f && *f == numberOf(a);
    }
    return a == b;
}

FieldType inferType(const std::vector<std::vector<Value>>& rows, size_t col)
{
    FieldType t = FieldType::Unknown;
    for (const auto& r : rows) {
        const Value& v = r[col];
        if (v.isNull())
            continue;
        if (v.isFloat())
            return FieldType::Float;
        if (v.isInteger())
            t = FieldType::Integer;
        else if (v.isText())
            return FieldType::String;
        else if (v.isDateTime())
            return FieldType::DateTime;
        else if (v.isBlob())
            return FieldType::Blob;
    }
    return t;
}

[[noreturn]] void notConvertible(const std::string& text, const char* what)
{
    throw DatabaseError("'" + text + "' is not a valid " + what);
}

// A value made to fit a field or parameter type (text is parsed in the Brazilian formats).
Value coerce(const Value& v, FieldType type)
{
    if (v.isNull())
        return v;
    if (v.isText() && textOf(v).empty())
        return Value();
    switch (type) {
    case FieldType::Integer:
        if (v.isText()) {
            if (auto i = parseInteger(textOf(v)))
                return Value(*i);
            if (auto f = parseFloat(textOf(v)))
                return std::floor(*f) == *f ? Value(static_cast<std::int64_t>(*f)) : Value(*f);
            notConvertible(textOf(v), "integer value");
        }
        if (v.isFloat()) {
            double f = std::get<double>(v.storage());
            if (std::floor(f) == f && std::fabs(f) < 9.2e18)
                return Value(static_cast<std::int64_t>(f));
        }
        return v;
    case FieldType::Float:
        if (v.isText()) {
            if (auto f = parseFloat(textOf(v)))
                return Value(*f);
            notConvertible(textOf(v), "floating point value");
        }
        if (v.isDateTime())
            return Value(std::get<DateTime>(v.storage()).days);
        return v;
    case FieldType::Date:
    case FieldType::DateTime: {
        DateTime d;
        if (v.isText()) {
            auto p = parseDateTime(textOf(v));
            if (!p)
                notConvertible(textOf(v), type == FieldType::Date ? "date" : "date and time");
            d = *p;
        } else if (isNumber(v)) {
            d = DateTime{numberOf(v)};
        } else if (v.isDateTime()) {
            d = std::get<DateTime>(v.storage());
        } else {
            return v;
        }
        return type == FieldType::Date ? Value(dateOnly(d)) : Value(d);
    }
    case FieldType::String:
    case FieldType::Memo:
        if (v.isText() || v.isBlob())
            return v;
        return Value(valueToString(v));
    case FieldType::Boolean:
        if (v.isText()) {
            std::string t = foldName(textOf(v));
            if (t == "TRUE" || t == "T" || t == "S" || t == "SIM" || t == "Y" || t == "YES" || t == "1")
                return Value(true);
            if (t == "FALSE" || t == "F" || t == "N" || t == "NAO" || t == "NÃO" || t == "NO" || t == "0")
                return Value(false);
            notConvertible(textOf(v), "boolean value");
        }
        if (isNumber(v))
            return Value(numberOf(v) != 0.0);
        return v;
    default:
        return v;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

struct Query::Impl {
    Query* q = nullptr;
    std::shared_ptr<Session> session;
    std::string alias;

    std::vector<std::string> sql;
    std::vector<Param> params;
    std::vector<std::pair<std::string, FieldType>> defs;
    std::vector<std::unique_ptr<Field>> fields;

    bool active = false;
    DataSetState state = DataSetState::Inactive;
    std::deque<Row> store;                 // every row since the open (stable addresses)
    std::vector<Row*> all;                 // in fetch order, pending deletes included
    std::vector<Row*> view;                // the rows the cursor walks
    int cur = -1;
    bool bof = true, eof = true;
    std::int64_t nextId = 0;
    std::uint64_t nextSeq = 0;
    std::int64_t rowsAffected = 0;

    std::vector<Value> buffer; // edit buffer
    bool modified = false;
    bool inserting = false;    // the row at cur is a placeholder of insert state
    int beforeInsertRow = -1;  // the current record before insert/append, where cancel returns

    std::shared_ptr<UpdateSql> updates;
    std::vector<std::pair<int, Listener>> listeners;
    int nextListener = 1;

    void fire(const std::function<void(Query&)>& f)
    {
        if (f)
            f(*q);
    }

    void notify(Change c, int row)
    {
        if (listeners.empty())
            return;
        auto copy = listeners;
        for (auto& [id, l] : copy)
            if (l)
                l(c, row);
    }

    void checkActive() const
    {
        if (!active)
            throw DatabaseError("Cannot perform this operation on a closed dataset");
    }

    Row* current() const { return cur >= 0 && cur < static_cast<int>(view.size()) ? view[static_cast<size_t>(cur)] : nullptr; }

    const Value& valueOf(int col) const
    {
        static const Value null;
        checkActive();
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            return buffer[static_cast<size_t>(col)];
        Row* r = current();
        return r ? r->values[static_cast<size_t>(col)] : null;
    }

    int findFieldIndex(std::string_view name) const
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (sameName(fields[i]->fieldName(), name))
                return static_cast<int>(i);
        return -1;
    }

    std::string text() const
    {
        std::string t;
        for (const auto& l : sql) {
            t += l;
            t += '\n';
        }
        return t;
    }

    void reparse()
    {
        auto names = sqlParamNames(text());
        std::vector<Param> next;
        next.reserve(names.size());
        for (auto& n : names) {
            Param p(n);
            for (const auto& old : params)
                if (sameName(old.name(), n)) {
                    p.value = old.value;
                    p.dataType = old.dataType;
                    break;
                }
            next.push_back(std::move(p));
        }
        params = std::move(next);
    }

    Params boundParams() const
    {
        Params out;
        out.reserve(params.size());
        for (const auto& p : params) {
            Value v;
            try {
                v = p.dataType == FieldType::Unknown ? p.value : coerce(p.value, p.dataType);
            } catch (const DatabaseError& e) {
                throw DatabaseError("Parameter '" + p.name() + "': " + e.what());
            }
            out.emplace_back(p.name(), std::move(v));
        }
        return out;
    }

    ResultSet run()
    {
        if (sql.empty() || sqlIsBlank(text()))
            throw DatabaseError("No SQL statement available");
        return q->session()->execute(text(), boundParams());
    }

    void buildFields(const ResultSet& rs)
    {
        std::vector<std::unique_ptr<Field>> old = std::move(fields);
        fields.clear();
        fields.reserve(rs.columns.size());
        for (size_t i = 0; i < rs.columns.size(); ++i) {
            std::string name = rs.columns[i].name;
            if (findFieldIndex(name) >= 0) {
                int n = 1;
                while (findFieldIndex(name + "_" + std::to_string(n)) >= 0)
                    ++n;
                name += "_" + std::to_string(n);
            }
            FieldType type = rs.columns[i].type;
            for (const auto& [dn, dt] : defs)
                if (sameName(dn, name)) {
                    type = dt;
                    break;
                }
            if (type == FieldType::Unknown)
                type = inferType(rs.rows, i);
            std::unique_ptr<Field> f;
            for (auto& o : old)
                if (o && sameName(o->name_, name)) {
                    f = std::move(o);
                    break;
                }
            if (f) {
                f->index_ = static_cast<int>(i);
                f->name_ = name;
                f->type_ = type;
            } else {
                f.reset(new Field(q, static_cast<int>(i), name, type));
            }
            fields.push_back(std::move(f));
        }
    }

    // Values of columns declared as dates that the engine returned as numbers or text.
    void conformRows(std::vector<std::vector<Value>>& rows, const ResultSet& rs)
    {
        std::vector<size_t> cols;
        for (size_t i = 0; i < fields.size(); ++i) {
            FieldType t = fields[i]->type_;
            if ((t == FieldType::Date || t == FieldType::DateTime) && rs.columns[i].type != FieldType::DateTime)
                cols.push_back(i);
        }
        if (cols.empty())
            return;
        for (auto& r : rows)
            for (size_t c : cols) {
                Value& v = r[c];
                if (isNumber(v))
                    v = DateTime{numberOf(v)};
                else if (v.isText())
                    if (auto d = parseDateTime(textOf(v)))
                        v = *d;
            }
    }

    void load(ResultSet&& rs)
    {
        buildFields(rs);
        conformRows(rs.rows, rs);
        all.clear();
        view.clear();
        store.clear();
        all.reserve(rs.rows.size());
        view.reserve(rs.rows.size());
        nextId = 0;
        nextSeq = 0;
        for (auto& values : rs.rows) {
            Row& row = store.emplace_back();
            row.id = nextId++;
            row.values = std::move(values);
            view.push_back(&row);
            all.push_back(&row);
        }
        buffer.clear();
        modified = false;
        inserting = false;
        cur = view.empty() ? -1 : 0;
        bof = true;
        eof = view.empty();
    }

    void checkCanModify() const
    {
        if (!q->canModify())
            throw DatabaseError("Cannot modify a read-only dataset");
    }

    void checkBrowseMode()
    {
        checkActive();
        if (state == DataSetState::Edit || state == DataSetState::Insert) {
            if (modified)
                q->post();
            else
                q->cancel();
        }
    }

    void setCursor(int row)
    {
        cur = row;
        notify(Change::Scrolled, cur);
    }

    size_t positionInAll(const Row* r) const
    {
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == r)
                return i;
        return all.size();
    }

    void eraseFromAll(const Row* r)
    {
        size_t i = positionInAll(r);
        if (i < all.size())
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
    }

    void rebuildView()
    {
        view.clear();
        for (Row* r : all)
            if (!r->deleted)
                view.push_back(r);
    }

    // Runs the statements of one kind of change for one row. Returns false when there are none.
    bool writeRow(const std::vector<std::string>& lines, const std::vector<Value>& now,
                  const std::vector<Value>* before, Session& s)
    {
        auto statements = sqlStatements(lines);
        bool first = true, ran = false;
        for (const auto& st : statements) {
            if (sqlIsBlank(st))
                continue;
            Params p;
            for (const auto& name : sqlParamNames(st)) {
                std::string upper = foldName(name);
                int idx = -1;
                const std::vector<Value>* src = &now;
                if (upper.rfind("OLD_", 0) == 0 && (idx = findFieldIndex(std::string_view(name).substr(4))) >= 0) {
                    src = before;
                } else if ((idx = findFieldIndex(name)) >= 0) {
                    src = &now;
                } else if (upper.rfind("NEW_", 0) == 0 && (idx = findFieldIndex(std::string_view(name).substr(4))) >= 0) {
                    src = &now;
                } else {
                    throw DatabaseError("No value for parameter '" + name + "' of the update statement");
                }
                Value v = src ? (*src)[static_cast<size_t>(idx)] : Value();
                p.emplace_back(name, std::move(v));
            }
            ResultSet rs = s.execute(st, p);
            ran = true;
            if (first) {
                std::string w = foldName(st.substr(0, std::min<size_t>(st.size(), 16)));
                auto lead = w.find_first_not_of(" \t\r\n");
                bool dml = lead != std::string::npos &&
                           (w.compare(lead, 6, "UPDATE") == 0 || w.compare(lead, 6, "DELETE") == 0);
                if (dml && rs.rowsAffected == 0)
                    throw DatabaseError("Update failed: the record was changed or removed by another user");
            }
            first = false;
        }
        return ran;
    }

    // Writes one change through the update object inside its own transaction or savepoint.
    void writeThrough(UpdateStatus kind, const std::vector<Value>& now, const std::vector<Value>* before)
    {
        if (!updates)
            return;
        const auto& lines = kind == UpdateStatus::Inserted  ? updates->insertSql
                            : kind == UpdateStatus::Deleted ? updates->deleteSql
                                                            : updates->modifySql;
        if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return sqlIsBlank(l); }))
            return;
        auto s = q->session();
        auto conn = s->connection();
        std::lock_guard g(conn->lock());
        Transaction t = s->startTransaction();
        writeRow(lines, now, before, *s);
        t.commit();
    }

    std::vector<Value> nulls() const { return std::vector<Value>(fields.size()); }

    // Enters insert state with a new record before the current one, or after the last one
    // (cancel returns to the record that was current).
    void startInsert(bool atEnd)
    {
        fire(q->beforeInsert);
        fire(q->beforeScroll);
        int pos = atEnd ? static_cast<int>(view.size()) : (view.empty() || cur < 0 ? 0 : cur);
        beforeInsertRow = atEnd ? cur : pos;
        Row* raw = &store.emplace_back();
        raw->id = nextId++;
        raw->values = nulls();
        size_t at = pos < static_cast<int>(view.size()) ? positionInAll(view[static_cast<size_t>(pos)]) : all.size();
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(at), raw);
        view.insert(view.begin() + pos, raw);
        cur = pos;
        bof = eof = false;
        buffer = nulls();
        inserting = true;
        state = DataSetState::Insert;
        notify(Change::RowInserted, pos);
        notify(Change::StateChanged, pos);
        try {
            fire(q->onNewRecord);
        } catch (...) {
            dropInsert();
            throw;
        }
        modified = false;
        fire(q->afterInsert);
        fire(q->afterScroll);
    }

    // Leaves insert state dropping the new record (no events).
    void dropInsert()
    {
        int pos = cur;
        Row* r = current();
        buffer.clear();
        modified = false;
        state = DataSetState::Browse;
        view.erase(view.begin() + pos);
        eraseFromAll(r);
        inserting = false;
        if (view.empty()) {
            cur = -1;
            bof = eof = true;
        } else {
            cur = std::clamp(beforeInsertRow, 0, static_cast<int>(view.size()) - 1);
        }
        notify(Change::RowRemoved, pos);
        notify(Change::StateChanged, cur);
        notify(Change::Scrolled, cur);
    }
};

// ---------------------------------------------------------------------------------------------
// Field

Field::Field(Query* owner, int index, std::string name, FieldType type)
    : owner_(owner), index_(index), name_(std::move(name)), type_(type)
{
}

const std::string& Field::fieldName() const { return name_; }
FieldType Field::dataType() const { return type_; }
int Field::index() const { return index_; }

Value Field::value() const
{
    auto& d = *owner_->d_;
    d.checkActive();
    return d.valueOf(index_);
}

bool Field::isNull() const { return owner_->d_->valueOf(index_).isNull(); }

Value Field::oldValue() const
{
    auto& d = *owner_->d_;
    d.checkActive();
    if (d.state == DataSetState::Insert)
        return {};
    Row* r = d.current();
    if (!r)
        return {};
    const auto& src = r->old.empty() ? r->values : r->old;
    return src[static_cast<size_t>(index_)];
}

Value Field::newValue() const
{
    auto& d = *owner_->d_;
    const Value& now = d.valueOf(index_);
    if (d.state == DataSetState::Insert)
        return now;
    Row* r = d.current();
    if (!r)
        return {};
    const Value& original = (r->old.empty() ? r->values : r->old)[static_cast<size_t>(index_)];
    return sameStored(now, original) ? Value() : now;
}

std::string Field::asString() const
{
    return valueToString(owner_->d_->valueOf(index_), type_ == FieldType::Date);
}

std::int64_t Field::asInteger() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return 0;
    if (v.isInteger())
        return std::get<std::int64_t>(v.storage());
    if (v.isFloat())
        return std::llround(std::get<double>(v.storage()));
    if (v.isDateTime())
        return static_cast<std::int64_t>(std::floor(std::get<DateTime>(v.storage()).days));
    if (v.isText()) {
        if (auto i = parseInteger(textOf(v)))
            return *i;
        notConvertible(textOf(v), "integer value");
    }
    throw DatabaseError("Field '" + name_ + "' cannot be read as an integer");
}

double Field::asFloat() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return 0.0;
    if (isNumber(v) || v.isDateTime())
        return numberOf(v);
    if (v.isText()) {
        if (auto f = parseFloat(textOf(v)))
            return *f;
        notConvertible(textOf(v), "floating point value");
    }
    throw DatabaseError("Field '" + name_ + "' cannot be read as a number");
}

DateTime Field::asDateTime() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return {};
    if (v.isDateTime())
        return std::get<DateTime>(v.storage());
    if (isNumber(v))
        return DateTime{numberOf(v)};
    if (v.isText()) {
        if (auto d = parseDateTime(textOf(v)))
            return *d;
        notConvertible(textOf(v), "date");
    }
    throw DatabaseError("Field '" + name_ + "' cannot be read as a date");
}

bool Field::asBoolean() const
{
    const Value& v = owner_->d_->valueOf(index_);
    if (v.isNull())
        return false;
    if (isNumber(v))
        return numberOf(v) != 0.0;
    if (v.isText()) {
        const std::string& t = textOf(v);
        char c = t.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        return c == 'T' || c == 'Y' || c == 'S' || c == '1';
    }
    return false;
}

void Field::setValue(const Value& v)
{
    auto& d = *owner_->d_;
    d.checkActive();
    if (d.state != DataSetState::Edit && d.state != DataSetState::Insert)
        throw DatabaseError("Dataset not in edit or insert mode");
    if (readOnly)
        throw DatabaseError("Field '" + name_ + "' cannot be modified");
    Value c;
    try {
        c = coerce(v, type_);
    } catch (const DatabaseError& e) {
        throw DatabaseError(std::string(e.what()) + " for field '" + name_ + "'");
    }
    d.buffer[static_cast<size_t>(index_)] = std::move(c);
    d.modified = true;
    if (onChange)
        onChange(*this);
    d.notify(Query::Change::Edited, d.cur);
}

void Field::setAsString(const std::string& s) { setValue(Value(s)); }
void Field::setAsInteger(std::int64_t v) { setValue(Value(v)); }
void Field::setAsFloat(double v) { setValue(Value(v)); }
void Field::setAsDateTime(DateTime v) { setValue(Value(v)); }
void Field::clear() { setValue(Value()); }

std::string Field::displayName() const { return displayLabel.empty() ? name_ : displayLabel; }

bool Field::isNumeric() const { return type_ == FieldType::Integer || type_ == FieldType::Float; }

std::string Field::displayText() const { return displayTextFor(owner_->d_->valueOf(index_)); }

std::string Field::displayTextFor(const Value& v) const
{
    if (v.isNull())
        return {};
    if (!displayFormat.empty()) {
        if (isNumber(v))
            return formatFloatMask(numberOf(v), displayFormat);
        if (v.isDateTime())
            return formatDateTimeMask(std::get<DateTime>(v.storage()), displayFormat);
        if (v.isText() && isNumeric())
            if (auto f = parseFloat(textOf(v)))
                return formatFloatMask(*f, displayFormat);
    }
    return valueToString(v, type_ == FieldType::Date);
}

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(std::shared_ptr<Session> session) : d_(std::make_unique<Impl>())
{
    d_->q = this;
    d_->session = std::move(session);
    if (d_->session)
        d_->alias = d_->session->alias();
}

Query::Query(const std::string& alias) : d_(std::make_unique<Impl>())
{
    d_->q = this;
    d_->alias = alias;
}

Query::~Query()
{
    d_->notify(Change::Destroyed, -1);
}

void Query::setSession(std::shared_ptr<Session> session)
{
    close();
    d_->session = std::move(session);
    if (d_->session)
        d_->alias = d_->session->alias();
}

const std::string& Query::databaseName() const { return d_->alias; }

std::shared_ptr<Session> Query::session() const
{
    return d_->session ? d_->session : Session::byAlias(d_->alias);
}

std::vector<std::string> Query::sql() const { return d_->sql; }

void Query::setSql(const std::vector<std::string>& lines)
{
    close();
    d_->sql = lines;
    d_->reparse();
}

void Query::setSqlText(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos)
            nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = nl + 1;
    }
    setSql(lines);
}

void Query::addSql(const std::string& line)
{
    auto lines = d_->sql;
    lines.push_back(line);
    setSql(lines);
}

void Query::clearSql() { setSql({}); }

std::string Query::sqlText() const { return d_->text(); }

std::vector<Param>& Query::params() { return d_->params; }

Param* Query::findParam(const std::string& name)
{
    for (auto& p : d_->params)
        if (sameName(p.name(), name))
            return &p;
    return nullptr;
}

Param& Query::paramByName(const std::string& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw DatabaseError("Parameter '" + name + "' not found");
}

void Query::defineField(const std::string& name, FieldType type)
{
    bool found = false;
    for (auto& [n, t] : d_->defs)
        if (sameName(n, name)) {
            t = type;
            found = true;
        }
    if (!found)
        d_->defs.emplace_back(name, type);
    int idx = d_->findFieldIndex(name);
    if (idx >= 0) {
        d_->fields[static_cast<size_t>(idx)]->type_ = type;
    } else if (!d_->active) {
        // Known before the first open, so that its presentation can be set up front.
        d_->fields.emplace_back(new Field(this, static_cast<int>(d_->fields.size()), name, type));
    }
}

void Query::open()
{
    if (d_->active)
        return;
    d_->fire(beforeOpen);
    ResultSet rs = d_->run();
    if (rs.columns.empty())
        throw DatabaseError("The statement returned no result set");
    d_->load(std::move(rs));
    d_->active = true;
    d_->state = DataSetState::Browse;
    d_->notify(Change::Opened, d_->cur);
    d_->fire(afterOpen);
    if (d_->active && !d_->view.empty())
        d_->fire(afterScroll);
    // After-open handlers set up presentation (labels, formats, hidden fields): views re-read it.
    if (d_->active)
        d_->notify(Change::Reset, d_->cur);
}

void Query::close()
{
    if (!d_->active)
        return;
    d_->fire(beforeClose);
    d_->active = false;
    d_->state = DataSetState::Inactive;
    d_->all.clear();
    d_->store.clear();
    d_->view.clear();
    d_->buffer.clear();
    d_->cur = -1;
    d_->bof = d_->eof = true;
    d_->modified = d_->inserting = false;
    d_->notify(Change::Closed, -1);
    d_->fire(afterClose);
}

void Query::execSql()
{
    ResultSet rs = d_->run();
    d_->rowsAffected = rs.rowsAffected;
}

bool Query::active() const { return d_->active; }
std::int64_t Query::rowsAffected() const { return d_->rowsAffected; }

void Query::refresh()
{
    d_->checkBrowseMode();
    int rec = d_->cur;
    ResultSet rs = d_->run();
    d_->load(std::move(rs));
    if (!d_->view.empty())
        d_->cur = std::clamp(rec, 0, static_cast<int>(d_->view.size()) - 1);
    d_->bof = d_->cur <= 0;
    d_->notify(Change::Reset, d_->cur);
}

void Query::first()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    d_->bof = true;
    d_->eof = d_->view.empty();
    d_->setCursor(d_->view.empty() ? -1 : 0);
    d_->fire(afterScroll);
}

void Query::next()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    if (!d_->eof) {
        if (d_->cur + 1 < static_cast<int>(d_->view.size())) {
            d_->bof = false;
            d_->setCursor(d_->cur + 1);
        } else {
            d_->eof = true;
        }
    }
    d_->fire(afterScroll);
}

void Query::prior()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    if (!d_->bof) {
        if (d_->cur > 0) {
            d_->eof = false;
            d_->setCursor(d_->cur - 1);
        } else {
            d_->bof = true;
        }
    }
    d_->fire(afterScroll);
}

void Query::last()
{
    d_->checkBrowseMode();
    d_->fire(beforeScroll);
    d_->eof = true;
    d_->bof = d_->view.empty();
    d_->setCursor(static_cast<int>(d_->view.size()) - 1);
    d_->fire(afterScroll);
}

bool Query::eof() const { return !d_->active || d_->eof; }
bool Query::bof() const { return !d_->active || d_->bof; }
bool Query::isEmpty() const { return !d_->active || d_->view.empty(); }

int Query::recordCount() const
{
    if (!d_->active)
        return 0;
    return static_cast<int>(d_->view.size()) - (d_->inserting ? 1 : 0);
}

int Query::recNo() const { return d_->active && d_->cur >= 0 ? d_->cur + 1 : 0; }
int Query::currentRow() const { return d_->active ? d_->cur : -1; }

void Query::moveTo(int recNo)
{
    d_->checkBrowseMode();
    if (d_->view.empty())
        return;
    int row = std::clamp(recNo, 1, static_cast<int>(d_->view.size())) - 1;
    d_->fire(beforeScroll);
    d_->bof = d_->eof = false;
    d_->setCursor(row);
    d_->fire(afterScroll);
}

Bookmark Query::bookmark() const
{
    Row* r = d_->current();
    return r ? r->id : -1;
}

void Query::gotoBookmark(Bookmark b)
{
    d_->checkBrowseMode();
    int found = -1;
    auto& v = d_->view;
    if (b >= 0 && b < static_cast<Bookmark>(v.size()) && v[static_cast<size_t>(b)]->id == b)
        found = static_cast<int>(b);
    else
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i]->id == b) {
                found = static_cast<int>(i);
                break;
            }
    if (found < 0)
        throw DatabaseError("Record not found");
    d_->fire(beforeScroll);
    d_->bof = d_->eof = false;
    d_->setCursor(found);
    d_->fire(afterScroll);
}

bool Query::locate(const std::string& fieldName, const Value& value)
{
    d_->checkBrowseMode();
    int col = fieldByName(fieldName).index();
    for (size_t i = 0; i < d_->view.size(); ++i)
        if (sameValue(d_->view[i]->values[static_cast<size_t>(col)], value)) {
            d_->fire(beforeScroll);
            d_->bof = d_->eof = false;
            d_->setCursor(static_cast<int>(i));
            d_->fire(afterScroll);
            return true;
        }
    return false;
}

int Query::fieldCount() const { return static_cast<int>(d_->fields.size()); }

Field& Query::field(int index)
{
    if (index < 0 || index >= static_cast<int>(d_->fields.size()))
        throw DatabaseError("Field index out of range: " + std::to_string(index));
    return *d_->fields[static_cast<size_t>(index)];
}

Field* Query::findField(const std::string& name)
{
    int i = d_->findFieldIndex(name);
    return i >= 0 ? d_->fields[static_cast<size_t>(i)].get() : nullptr;
}

Field& Query::fieldByName(const std::string& name)
{
    if (Field* f = findField(name))
        return *f;
    throw DatabaseError("Field '" + name + "' not found");
}

const std::vector<std::unique_ptr<Field>>& Query::fields() const { return d_->fields; }

DataSetState Query::state() const { return d_->state; }
bool Query::modified() const { return d_->modified; }
bool Query::canModify() const { return cachedUpdates || d_->updates != nullptr; }

void Query::edit()
{
    d_->checkActive();
    if (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert)
        return;
    if (d_->view.empty()) {
        insert();
        return;
    }
    d_->checkCanModify();
    d_->fire(beforeEdit);
    d_->buffer = d_->current()->values;
    d_->modified = false;
    d_->state = DataSetState::Edit;
    d_->notify(Change::StateChanged, d_->cur);
    d_->fire(afterEdit);
}

void Query::insert()
{
    d_->checkBrowseMode();
    d_->checkCanModify();
    d_->startInsert(false);
}

void Query::append()
{
    d_->checkBrowseMode();
    d_->checkCanModify();
    d_->startInsert(true);
}

void Query::post()
{
    d_->checkActive();
    if (d_->state != DataSetState::Edit && d_->state != DataSetState::Insert)
        return;
    d_->fire(beforePost);
    for (const auto& f : d_->fields)
        if (f->required && d_->buffer[static_cast<size_t>(f->index_)].isNull())
            throw DatabaseError("Field '" + f->displayName() + "' must have a value");
    Row* r = d_->current();
    bool inserting = d_->state == DataSetState::Insert;
    if (cachedUpdates) {
        if (inserting) {
            r->status = UpdateStatus::Inserted;
            r->seq = ++d_->nextSeq;
        } else if (r->status == UpdateStatus::Unmodified && !sameRow(r->values, d_->buffer)) {
            r->old = r->values;
            r->status = UpdateStatus::Modified;
            r->seq = ++d_->nextSeq;
        }
    } else {
        const std::vector<Value>& before = r->old.empty() ? r->values : r->old;
        d_->writeThrough(inserting ? UpdateStatus::Inserted : UpdateStatus::Modified, d_->buffer,
                         inserting ? nullptr : &before);
        r->old.clear();
    }
    r->values = d_->buffer;
    d_->buffer.clear();
    d_->inserting = false;
    d_->modified = false;
    d_->state = DataSetState::Browse;
    d_->notify(Change::Edited, d_->cur);
    d_->notify(Change::StateChanged, d_->cur);
    d_->fire(afterPost);
}

void Query::cancel()
{
    d_->checkActive();
    if (d_->state != DataSetState::Edit && d_->state != DataSetState::Insert)
        return;
    d_->fire(beforeCancel);
    bool wasInsert = d_->state == DataSetState::Insert;
    if (wasInsert) {
        d_->dropInsert();
    } else {
        d_->buffer.clear();
        d_->modified = false;
        d_->state = DataSetState::Browse;
        d_->notify(Change::Edited, d_->cur);
        d_->notify(Change::StateChanged, d_->cur);
    }
    d_->fire(afterCancel);
    if (wasInsert)
        d_->fire(afterScroll);
}

void Query::deleteRecord()
{
    d_->checkActive();
    if (d_->state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d_->view.empty())
        throw DatabaseError("Cannot perform this operation on an empty dataset");
    d_->checkCanModify();
    d_->fire(beforeDelete);
    d_->fire(beforeScroll);
    Row* r = d_->current();
    int pos = d_->cur;
    if (cachedUpdates) {
        if (r->status == UpdateStatus::Inserted) {
            d_->view.erase(d_->view.begin() + pos);
            d_->eraseFromAll(r);
            r = nullptr;
        } else {
            r->deleted = true;
            r->status = UpdateStatus::Deleted;
            r->seq = ++d_->nextSeq;
            d_->view.erase(d_->view.begin() + pos);
        }
    } else {
        const std::vector<Value>& before = r->old.empty() ? r->values : r->old;
        d_->writeThrough(UpdateStatus::Deleted, before, &before);
        d_->view.erase(d_->view.begin() + pos);
        d_->eraseFromAll(r);
    }
    d_->buffer.clear();
    d_->modified = false;
    bool wasEdit = d_->state == DataSetState::Edit;
    d_->state = DataSetState::Browse;
    if (d_->view.empty()) {
        d_->cur = -1;
        d_->bof = d_->eof = true;
    } else {
        d_->cur = std::min(pos, static_cast<int>(d_->view.size()) - 1);
        d_->bof = d_->eof = false;
    }
    d_->notify(Change::RowRemoved, pos);
    if (wasEdit)
        d_->notify(Change::StateChanged, d_->cur);
    d_->fire(afterDelete);
    d_->fire(afterScroll);
}

void Query::setUpdateObject(std::shared_ptr<UpdateSql> updates) { d_->updates = std::move(updates); }
std::shared_ptr<UpdateSql> Query::updateObject() const { return d_->updates; }

bool Query::updatesPending() const
{
    if (!d_->active)
        return false;
    for (const auto& r : d_->all)
        if (r->status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Query::updateStatus() const
{
    Row* r = d_->current();
    if (!r || !d_->active)
        return UpdateStatus::Unmodified;
    return r->status;
}

void Query::applyUpdates()
{
    d_->checkActive();
    if (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert)
        post();
    std::vector<Row*> pending;
    for (Row* r : d_->all)
        if (r->status != UpdateStatus::Unmodified)
            pending.push_back(r);
    if (pending.empty())
        return;
    if (!d_->updates)
        throw DatabaseError("Cannot apply cached updates: the query has no update object");
    std::stable_sort(pending.begin(), pending.end(), [](const Row* a, const Row* b) { return a->seq < b->seq; });

    auto s = session();
    auto conn = s->connection();
    std::lock_guard g(conn->lock());
    // All or nothing: a failure leaves the caller's transaction as it was before the apply.
    Transaction t = s->startTransaction();
    for (Row* r : pending) {
        const std::vector<Value>& before = r->old.empty() ? r->values : r->old;
        switch (r->status) {
        case UpdateStatus::Inserted:
            d_->writeRow(d_->updates->insertSql, r->values, nullptr, *s);
            break;
        case UpdateStatus::Modified:
            d_->writeRow(d_->updates->modifySql, r->values, &before, *s);
            break;
        case UpdateStatus::Deleted:
            d_->writeRow(d_->updates->deleteSql, before, &before, *s);
            break;
        default:
            break;
        }
    }
    t.commit();
}

void Query::commitUpdates()
{
    if (!d_->active)
        return;
    auto& all = d_->all;
    all.erase(std::remove_if(all.begin(), all.end(), [](const Row* r) { return r->deleted; }), all.end());
    for (Row* r : all) {
        if (d_->inserting && r == d_->current())
            continue;
        r->old.clear();
        r->status = UpdateStatus::Unmodified;
        r->seq = 0;
    }
}

void Query::cancelUpdates()
{
    if (!d_->active)
        return;
    if (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert)
        cancel();
    auto& all = d_->all;
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const Row* r) { return r->status == UpdateStatus::Inserted; }),
              all.end());
    for (auto& r : all) {
        if (!r->old.empty())
            r->values = std::move(r->old);
        r->old.clear();
        r->deleted = false;
        r->status = UpdateStatus::Unmodified;
        r->seq = 0;
    }
    int rec = d_->cur;
    d_->rebuildView();
    if (d_->view.empty()) {
        d_->cur = -1;
        d_->bof = d_->eof = true;
    } else {
        d_->cur = std::clamp(rec, 0, static_cast<int>(d_->view.size()) - 1);
        d_->bof = d_->eof = false;
    }
    d_->notify(Change::Reset, d_->cur);
}

int Query::addListener(Listener l)
{
    int id = d_->nextListener++;
    d_->listeners.emplace_back(id, std::move(l));
    return id;
}

void Query::removeListener(int id)
{
    auto& ls = d_->listeners;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [id](const auto& p) { return p.first == id; }), ls.end());
}

Value Query::valueAt(int row, int column) const
{
    d_->checkActive();
    if (row < 0 || row >= static_cast<int>(d_->view.size()) || column < 0 || column >= static_cast<int>(d_->fields.size()))
        throw DatabaseError("Row or column out of range");
    if (row == d_->cur && (d_->state == DataSetState::Edit || d_->state == DataSetState::Insert))
        return d_->buffer[static_cast<size_t>(column)];
    return d_->view[static_cast<size_t>(row)]->values[static_cast<size_t>(column)];
}

} // namespace kovra::db
