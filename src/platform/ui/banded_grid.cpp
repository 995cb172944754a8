/*
 * Shows a query's rows in a tree view, optionally grouped by a field and with a check column,
 * under a strip of captions that follows the header. A change of setup or of the query's rows
 * leads to refresh, which rebuilds the model's row lists and the grid order; cell texts are read
 * from the query as the view asks. refresh and setChecked raise building_, so that the query's
 * notifications don't start another refresh midway. Row numbers here count from 0, while the
 * query's moveTo counts from 1.
 */
#include "platform/ui/banded_grid.h"

#include "platform/db/field.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace kovra::ui {

namespace {
constexpr int kRowRole = Qt::UserRole + 1; // query row of a data line, -1 on a group line
}

// The grid's lines as the view asks for them: one line per group (when grouped) with the group's
// rows below it, or the rows alone. Only the grouping is kept; every cell, check and colour is read
// from the query when it is shown, so a large query costs no more than the lines on screen.
class BandedModel : public QAbstractItemModel {
public:
    explicit BandedModel(TDBBandedGrid& grid) : QAbstractItemModel(&grid), grid_(grid) {}

    struct Grupo {
        QString chave;
        std::vector<int> linhas; // query rows, in query order
    };

    // refresh puts its changes between this call and termina. The view then drops its old indexes
    // and reads the model anew.
    void comeca() { beginResetModel(); }
    void termina() { endResetModel(); }

    // Everything the lines need, read once per refresh.
    QStringList titulos;
    // An entry is -1 when the query lacks the field; cellText then gives an empty text, so the
    // column keeps its place but stays blank.
    std::vector<int> colunas; // query column of each grid column (after the check column)
    int colunaCheck = -1;     // query column of the check field; -1 without one
    bool temCheck = false;
    bool agrupado = false;
    std::vector<Grupo> grupos;                // grouped
    std::vector<int> linhas;                  // not grouped: the query rows
    // The reverse of grupos and linhas, so that indiceDaLinha finds a row's line without a search.
    std::vector<std::pair<int, int>> posicao; // query row -> (group or -1, line)

    int offset() const { return temCheck ? 1 : 0; }

    // The query row of a line; -1 for a group line.
    int linhaDaConsulta(const QModelIndex& i) const
    {
        if (!agrupado)
            return linhas[static_cast<std::size_t>(i.row())];
        // internalId tells the levels apart: 0 for a top line, group + 1 for a row below a group.
        // An index with id 3 and row 1 is thus grupos[2].linhas[1].
        if (i.internalId() == 0)
            return -1;
        return grupos[static_cast<std::size_t>(i.internalId() - 1)].linhas[static_cast<std::size_t>(i.row())];
    }

    QModelIndex indiceDaLinha(int linha, int coluna) const
    {
        if (linha < 0 || static_cast<std::size_t>(linha) >= posicao.size())
            return {};
        const auto [grupo, pos] = posicao[static_cast<std::size_t>(linha)];
        if (pos < 0)
            return {};
        // Must build the same ids as index(). Adding one keeps the rows of group 0 apart from the
        // top lines.
        return grupo < 0 ? createIndex(pos, coluna, quintptr(0))
                         : createIndex(pos, coluna, static_cast<quintptr>(grupo) + 1);
    }

    // Announces the line from first to last column, since rowTextColor may depend on the value
    // that changed.
    void linhaMudou(int linha)
    {
        const QModelIndex a = indiceDaLinha(linha, 0);
        if (a.isValid())
            emit dataChanged(a, indiceDaLinha(linha, columnCount({}) - 1));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // hasIndex tests against rowCount and columnCount, so a position out of range gets an
        // invalid index and can't lead data() past the end of a list.
        if (!hasIndex(row, column, parent))
            return {};
        if (!parent.isValid())
            return createIndex(row, column, quintptr(0));
        return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        // The parent is the group's own line, always at column 0, where rowCount hangs the
        // children.
        return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // Without this, the other cells of a group line would report the group's rows as well.
        if (parent.column() > 0)
            return 0;
        if (!parent.isValid())
            return static_cast<int>(agrupado ? grupos.size() : linhas.size());
        if (agrupado && parent.internalId() == 0)
            return static_cast<int>(grupos[static_cast<std::size_t>(parent.row())].linhas.size());
        return 0;
    }

    int columnCount(const QModelIndex&) const override { return static_cast<int>(titulos.size()); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titulos.size())
            return titulos[section];
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        if (!i.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // A group line stands for no query row, so it gets no check box.
        if (temCheck && i.column() == 0 && linhaDaConsulta(i) >= 0)
            f |= Qt::ItemIsUserCheckable;
        return f;
    }

    QVariant data(const QModelIndex& i, int role) const override
    {
        // The view may ask when the query is closed or gone, and there are no values to read then.
        if (!i.isValid() || !grid_.query_ || !grid_.query_->active())
            return {};
        const int linha = linhaDaConsulta(i);
        // Answered before the group test below, so that a group line reports -1.
        if (role == kRowRole)
            return linha;
        if (linha < 0) // a group line: its key in the first column
            return role == Qt::DisplayRole && i.column() == 0
                       ? QVariant(grupos[static_cast<std::size_t>(i.row())].chave)
                       : QVariant();
        // Stands before the check column's branch so that it answers for that column too. An empty
        // result leaves the view's own colour.
        if (role == Qt::ForegroundRole) {
            const auto cor = grid_.rowTextColor ? grid_.rowTextColor(*grid_.query_, linha) : std::nullopt;
            return cor ? QVariant(*cor) : QVariant();
        }
        if (temCheck && i.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(int(grid_.isChecked(linha) ? Qt::Checked : Qt::Unchecked))
                                              : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        // With a check column, view column 3 is colunas[2].
        const int c = i.column() - offset();
        return c >= 0 && static_cast<std::size_t>(c) < colunas.size()
                   ? grid_.cellText(linha, colunas[static_cast<std::size_t>(c)])
                   : QVariant();
    }

    bool setData(const QModelIndex& i, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole || !temCheck || i.column() != 0)
            return false;
        const int linha = linhaDaConsulta(i);
        if (linha < 0)
            return false;
        // setChecked writes to the query and announces the line through linhaMudou, so no
        // dataChanged is sent here.
        grid_.setChecked(linha, static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
        return true;
    }

private:
    TDBBandedGrid& grid_;
};

TDBBandedGrid::TDBBandedGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bandStrip_ = new QWidget(this);
    bandStrip_->setFixedHeight(22);
    view_ = new QTreeView(this);
    model_ = new BandedModel(*this);
    view_->setModel(model_);
    // Keeps cell editors from opening. Check boxes still work, because the delegate handles their
    // clicks apart from the edit triggers.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the view take one row's height for all instead of measuring each, which matters with a
    // large query.
    view_->setUniformRowHeights(true);
    layout->addWidget(bandStrip_);
    layout->addWidget(view_);
    // The captions are placed by pixel, so they have to be laid out again when the header's
    // sections change.
    connect(view_->header(), &QHeaderView::sectionResized, this, [this] { layoutBands(); });
    connect(view_->header(), &QHeaderView::geometriesChanged, this, [this] { layoutBands(); });
}

TDBBandedGrid::~TDBBandedGrid()
{
    // The listener holds this, so it must not stay registered on a query that outlives the grid.
    if (query_ && listener_)
        query_->removeListener(listener_);
}

void TDBBandedGrid::setQuery(db::Query* query)
{
    // Leaves the earlier query first; its later changes would otherwise refresh a grid that shows
    // another one.
    if (query_ && listener_)
        query_->removeListener(listener_);
    query_ = query;
    listener_ = 0;
    if (query_)
        listener_ = query_->addListener([this](db::Query::Change c, int) {
            // Passes over changes that come while the grid itself is at work; setChecked updates
            // its one line afterwards instead of rebuilding them all.
            if (building_)
                return;
            if (c == db::Query::Change::Destroyed) {
                // The query is going away, so it is forgotten without removeListener, and refresh
                // then empties the lines.
                query_ = nullptr;
                listener_ = 0;
                refresh();
            } else if (c == db::Query::Change::Opened || c == db::Query::Change::Closed ||
                       c == db::Query::Change::Reset || c == db::Query::Change::RowInserted ||
                       c == db::Query::Change::RowRemoved) {
                refresh();
            }
        });
    // Runs for a null query too, which leaves the column titles without rows.
    refresh();
}

void TDBBandedGrid::setGroupField(std::string field)
{
    groupField_ = std::move(field);
    refresh();
}

void TDBBandedGrid::setBands(std::vector<std::string> captions)
{
    bands_ = std::move(captions);
    for (auto* l : bandLabels_)
        l->deleteLater();
    bandLabels_.clear();
    for (const auto& c : bands_) {
        auto* l = new QLabel(QString::fromStdString(c), bandStrip_);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::StyledPanel);
        bandLabels_.push_back(l);
    }
    // Labels added to a strip already on screen stay hidden until this places and shows them.
    layoutBands();
}

void TDBBandedGrid::setColumns(std::vector<BandedColumn> columns)
{
    columns_ = std::move(columns);
    refresh();
}

void TDBBandedGrid::setCheckField(std::string field)
{
    checkField_ = std::move(field);
    refresh();
}

// Compares names without regard to case and takes the first match, or gives -1. refresh keeps the
// results in the model, so painting a cell needs no search.
int TDBBandedGrid::queryColumn(const std::string& field) const
{
    if (!query_)
        return -1;
    const auto& fields = query_->fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (db::Field* f = fields[i].get();
            f &&
            QString::fromStdString(f->fieldName()).compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// query_ must be set, as data() and refresh ensure before calling. The field formats the value, so
// the text follows its display rules.
QString TDBBandedGrid::cellText(int row, int column) const
{
    if (column < 0)
        return {};
    const auto& f = query_->fields()[static_cast<std::size_t>(column)];
    return QString::fromStdString(f->displayTextFor(query_->valueAt(row, column)));
}

// Rebuilds the lists from nothing. The model reset also folds open groups, so expandAll has to be
// called again to show their rows.
void TDBBandedGrid::refresh()
{
    building_ = true;
    auto& m = *model_;
    m.comeca();
    m.titulos.clear();
    m.colunas.clear();
    m.grupos.clear();
    m.linhas.clear();
    m.posicao.clear();
    order_.clear();
    m.temCheck = !checkField_.empty();
    if (m.temCheck)
        m.titulos << QString();
    // Filled whether or not a query is open, so an empty grid still has its header.
    for (const auto& c : columns_)
        m.titulos << QString::fromStdString(c.caption);
    const bool aberta = query_ && query_->active();
    m.colunaCheck = aberta && m.temCheck ? queryColumn(checkField_) : -1;
    const int groupColumn = aberta && !groupField_.empty() ? queryColumn(groupField_) : -1;
    // A group field the query lacks gives -1, and the grid falls back to the plain list.
    m.agrupado = groupColumn >= 0;
    if (aberta) {
        for (const auto& c : columns_)
            m.colunas.push_back(queryColumn(c.field));
        const int rows = query_->recordCount();
        m.posicao.assign(static_cast<std::size_t>(rows), {-1, -1});
        if (!m.agrupado) {
            for (int r = 0; r < rows; ++r) {
                m.posicao[static_cast<std::size_t>(r)] = {-1, r};
                m.linhas.push_back(r);
            }
            order_ = m.linhas;
        } else {
            // Groups in the order their first row comes.
            std::map<QString, int> indice;
            // Keys A, B, A in rows 0, 1, 2 give the groups A {0, 2} and B {1}; posicao[2] is {0,
            // 1} and order_ becomes 0, 2, 1.
            for (int r = 0; r < rows; ++r) {
                // The key is the displayed text, so different values that show alike fall into one
                // group.
                QString chave = cellText(r, groupColumn);
                auto it = indice.find(chave);
                if (it == indice.end()) {
                    // The map copies the key, because the next line moves it into the group.
                    it = indice.emplace(chave, static_cast<int>(m.grupos.size())).first;
                    m.grupos.push_back({std::move(chave), {}});
                }
                auto& linhas = m.grupos[static_cast<std::size_t>(it->second)].linhas;
                m.posicao[static_cast<std::size_t>(r)] = {it->second, static_cast<int>(linhas.size())};
                linhas.push_back(r);
            }
            for (const auto& g : m.grupos)
                order_.insert(order_.end(), g.linhas.begin(), g.linhas.end());
        }
    }
    m.termina();
    // Comes after the reset, which clears earlier spans. The group's key can then run across the
    // line instead of being cut at the first column.
    for (std::size_t g = 0; g < m.grupos.size(); ++g)
        view_->setFirstColumnSpanned(static_cast<int>(g), QModelIndex(), true);
    const int offset = m.offset();
    // A hidden column stays in the model, so column numbers don't depend on what is visible.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        view_->setColumnHidden(static_cast<int>(i) + offset, !columns_[i].visible);
    building_ = false;
    layoutBands();
}

void TDBBandedGrid::expandAll() { view_->expandAll(); }

std::vector<int> TDBBandedGrid::rowsInGridOrder() const { return order_; }

void TDBBandedGrid::setChecked(int row, bool on)
{
    if (!query_ || checkField_.empty() || row < 0 || row >= query_->recordCount())
        return;
    // The edit works on the query's current record, so the query moves to the row and afterwards
    // back to this position.
    const int keep = query_->recNo();
    building_ = true;
    query_->moveTo(row + 1);
    query_->edit();
    // Stored as 1 or 0, matching isChecked, which takes exactly 1 as checked.
    query_->fieldByName(checkField_).setValue(db::Value(on ? 1 : 0));
    query_->post();
    if (keep > 0)
        query_->moveTo(keep);
    building_ = false;
    model_->linhaMudou(row); // the line's check box follows
}

bool TDBBandedGrid::isChecked(int row) const
{
    if (!query_ || !query_->active() || row < 0 || row >= query_->recordCount())
        return false;
    // Uses the column found by the last refresh and searches by name when there is none.
    const int c =
        model_->colunaCheck >= 0 ? model_->colunaCheck : (checkField_.empty() ? -1 : queryColumn(checkField_));
    // A value without a number counts as 0, hence as unchecked.
    return c >= 0 && query_->valueAt(row, c).number().value_or(0) == 1;
}

void TDBBandedGrid::checkAll(bool on)
{
    // Holds painting back until the rows are written, rather than repainting for each one.
    view_->setUpdatesEnabled(false);
    // order_ can be walked safely here: building_ is up during each edit, so this grid's listener
    // doesn't rebuild the list. Rows in folded groups are included.
    for (int r : order_)
        setChecked(r, on);
    view_->setUpdatesEnabled(true);
}

void TDBBandedGrid::invertChecks()
{
    view_->setUpdatesEnabled(false);
    for (int r : order_)
        setChecked(r, !isChecked(r));
    view_->setUpdatesEnabled(true);
}

void TDBBandedGrid::layoutBands()
{
    if (bandLabels_.empty())
        return;
    auto* header = view_->header();
    const int offset = checkField_.empty() ? 0 : 1;
    // A band without a visible column keeps -1, and its caption is hidden below.
    std::vector<int> left(bandLabels_.size(), -1), right(bandLabels_.size(), -1);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int b = columns_[i].band;
        const int section = static_cast<int>(i) + offset;
        // A column whose band has no caption, such as band -1, takes no part.
        if (b < 0 || static_cast<std::size_t>(b) >= bandLabels_.size() || header->isSectionHidden(section))
            continue;
        const int x = header->sectionViewportPosition(section);
        const int w = header->sectionSize(section);
        auto& l = left[static_cast<std::size_t>(b)];
        auto& r = right[static_cast<std::size_t>(b)];
        // Columns at 100 to 180 and 180 to 250 give their band a left of 100 and a right of 250, a
        // caption 150 wide.
        l = l < 0 ? x : std::min(l, x);
        r = std::max(r, x + w);
    }
    // The check column is not in columns_, so the first band is stretched over it, unless that
    // band is itself hidden.
    if (offset && !left.empty() && left[0] >= 0)
        left[0] = std::min(left[0], header->sectionViewportPosition(0));
    for (std::size_t b = 0; b < bandLabels_.size(); ++b) {
        auto* l = bandLabels_[b];
        if (left[b] < 0) {
            l->hide();
            continue;
        }
        // Header positions count from inside the view's frame, which the strip lacks, so the
        // frame's width is added.
        l->setGeometry(left[b] + view_->frameWidth(), 0, right[b] - left[b], bandStrip_->height());
        l->show();
    }
}

} // namespace kovra::ui
