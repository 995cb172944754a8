#include "platform/db/query_impl.h"

#include "platform/db/sql_text.h"

#include <algorithm>

namespace kovra::db {

using namespace detail;

void Query::Impl::reparse()
{
    statement.clear();
    for (const auto& l : sql) {
        statement += l;
        statement += '\n';
    }
    blank = sql.empty() || sqlIsBlank(statement);
    auto names = sqlParamNames(statement);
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

Params Query::Impl::boundParams() const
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

ResultSet Query::Impl::run()
{
    if (blank)
        throw DatabaseError("No SQL statement available");
    return q->session()->execute(text(), boundParams());
}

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

Query::~Query() { d_->notify(Change::Destroyed, -1); }

void Query::setSession(std::shared_ptr<Session> session)
{
    close();
    d_->session = std::move(session);
    if (d_->session)
        d_->alias = d_->session->alias();
}

const std::string& Query::databaseName() const { return d_->alias; }

std::shared_ptr<Session> Query::session() const { return d_->session ? d_->session : Session::byAlias(d_->alias); }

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
        d_->fieldsChanged();
    }
}

void Query::open()
{
    if (d_->active)
        return;
    d_->fire(beforeOpen);
    FetchedRows rows = d_->fetch();
    if (rows.columns.empty())
        throw DatabaseError("The statement returned no result set");
    d_->load(std::move(rows));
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
    d_->clearRows();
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
    d_->load(d_->fetch());
    if (!d_->view.empty())
        d_->cur = std::clamp(rec, 0, static_cast<int>(d_->view.size()) - 1);
    d_->bof = d_->cur <= 0;
    d_->notify(Change::Reset, d_->cur);
}

} // namespace kovra::db
