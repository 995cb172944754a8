#include "platform/ui/banded_grid.h"

#include "platform/db/field.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <map>

namespace kovra::ui {

namespace {
constexpr int kRowRole = Qt::UserRole + 1; // query row of a data line, -1 on a group line
}

TDBBandedGrid::TDBBandedGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bandStrip_ = new QWidget(this);
    bandStrip_->setFixedHeight(22);
    view_ = new QTreeView(this);
    model_ = new QStandardItemModel(this);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setUniformRowHeights(true);
    layout->addWidget(bandStrip_);
    layout->addWidget(view_);
    connect(view_->header(), &QHeaderView::sectionResized, this, [this] { layoutBands(); });
    connect(view_->header(), &QHeaderView::geometriesChanged, this, [this] { layoutBands(); });
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (building_ || checkField_.empty() || item->column() != 0 || !item->isCheckable())
            return;
        const int row = item->data(kRowRole).toInt();
        if (row >= 0)
            setChecked(row, item->checkState() == Qt::Checked);
    });
}

TDBBandedGrid::~TDBBandedGrid()
{
    if (query_ && listener_)
        query_->removeListener(listener_);
}

void TDBBandedGrid::setQuery(db::Query* query)
{
    if (query_ && listener_)
        query_->removeListener(listener_);
    query_ = query;
    listener_ = 0;
    if (query_)
        listener_ = query_->addListener([this](db::Query::Change c, int) {
            if (building_)
                return;
            if (c == db::Query::Change::Destroyed) {
                query_ = nullptr;
                listener_ = 0;
                model_->removeRows(0, model_->rowCount());
            } else if (c == db::Query::Change::Opened || c == db::Query::Change::Closed || c == db::Query::Change::Reset ||
                       c == db::Query::Change::RowInserted || c == db::Query::Change::RowRemoved) {
                refresh();
            }
        });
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

int TDBBandedGrid::queryColumn(const std::string& field) const
{
    if (!query_)
        return -1;
    const auto& fields = query_->fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (db::Field* f = fields[i].get(); f && QString::fromStdString(f->fieldName()).compare(QString::fromStdString(field), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QString TDBBandedGrid::cellText(int row, int column) const
{
    if (column < 0)
        return {};
    const auto& f = query_->fields()[static_cast<std::size_t>(column)];
    return QString::fromStdString(f->displayTextFor(query_->valueAt(row, column)));
}

void TDBBandedGrid::refresh()
{
    building_ = true;
    model_->clear();
    order_.clear();
    QStringList titles;
    if (!checkField_.empty())
        titles << QString();
    for (const auto& c : columns_)
        titles << QString::fromStdString(c.caption);
    model_->setHorizontalHeaderLabels(titles);
    if (query_ && query_->active()) {
        const int checkColumn = checkField_.empty() ? -1 : queryColumn(checkField_);
        const int groupColumn = groupField_.empty() ? -1 : queryColumn(groupField_);
        std::vector<int> colunas;
        for (const auto& c : columns_)
            colunas.push_back(queryColumn(c.field));
        std::map<QString, QStandardItem*> grupos;
        std::vector<std::pair<QStandardItem*, std::vector<int>>> ordemGrupos;
        const int rows = query_->recordCount();
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> line;
            if (!checkField_.empty()) {
                auto* check = new QStandardItem;
                check->setCheckable(true);
                check->setCheckState(checkColumn >= 0 && query_->valueAt(r, checkColumn).number().value_or(0) == 1
                                         ? Qt::Checked
                                         : Qt::Unchecked);
                line << check;
            }
            for (int c : colunas)
                line << new QStandardItem(cellText(r, c));
            const auto cor = rowTextColor ? rowTextColor(*query_, r) : std::nullopt;
            for (auto* item : line) {
                item->setData(r, kRowRole);
                item->setEditable(false);
                if (cor)
                    item->setForeground(*cor);
            }
            if (groupColumn < 0) {
                model_->appendRow(line);
                order_.push_back(r);
                continue;
            }
            const QString chave = cellText(r, groupColumn);
            auto it = grupos.find(chave);
            if (it == grupos.end()) {
                auto* grupo = new QStandardItem(chave);
                grupo->setData(-1, kRowRole);
                grupo->setEditable(false);
                QList<QStandardItem*> cabecalho{grupo};
                for (int k = 1; k < titles.size(); ++k) {
                    auto* vazio = new QStandardItem;
                    vazio->setData(-1, kRowRole);
                    vazio->setEditable(false);
                    cabecalho << vazio;
                }
                model_->appendRow(cabecalho);
                view_->setFirstColumnSpanned(model_->rowCount() - 1, QModelIndex(), true);
                it = grupos.emplace(chave, grupo).first;
                ordemGrupos.push_back({grupo, {}});
            }
            it->second->appendRow(line);
            for (auto& [g, linhas] : ordemGrupos)
                if (g == it->second)
                    linhas.push_back(r);
        }
        for (const auto& [g, linhas] : ordemGrupos)
            order_.insert(order_.end(), linhas.begin(), linhas.end());
    }
    const int offset = checkField_.empty() ? 0 : 1;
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
    const int keep = query_->recNo();
    building_ = true;
    query_->moveTo(row + 1);
    query_->edit();
    query_->fieldByName(checkField_).setValue(db::Value(on ? 1 : 0));
    query_->post();
    if (keep > 0)
        query_->moveTo(keep);
    building_ = false;
    // The line's check box follows.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int i = 0; i < model_->rowCount(parent); ++i) {
            const QModelIndex idx = model_->index(i, 0, parent);
            if (idx.data(kRowRole).toInt() == row) {
                building_ = true;
                model_->setData(idx, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                building_ = false;
            }
            walk(idx);
        }
    };
    walk(QModelIndex());
}

bool TDBBandedGrid::isChecked(int row) const
{
    const int c = checkField_.empty() ? -1 : queryColumn(checkField_);
    return c >= 0 && query_->valueAt(row, c).number().value_or(0) == 1;
}

void TDBBandedGrid::checkAll(bool on)
{
    view_->setUpdatesEnabled(false);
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
    std::vector<int> left(bandLabels_.size(), -1), right(bandLabels_.size(), -1);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int b = columns_[i].band;
        const int section = static_cast<int>(i) + offset;
        if (b < 0 || static_cast<std::size_t>(b) >= bandLabels_.size() || header->isSectionHidden(section))
            continue;
        const int x = header->sectionViewportPosition(section);
        const int w = header->sectionSize(section);
        auto& l = left[static_cast<std::size_t>(b)];
        auto& r = right[static_cast<std::size_t>(b)];
        l = l < 0 ? x : std::min(l, x);
        r = std::max(r, x + w);
    }
    if (offset && !left.empty() && left[0] >= 0)
        left[0] = std::min(left[0], header->sectionViewportPosition(0));
    for (std::size_t b = 0; b < bandLabels_.size(); ++b) {
        auto* l = bandLabels_[b];
        if (left[b] < 0) {
            l->hide();
            continue;
        }
        l->setGeometry(left[b] + view_->frameWidth(), 0, right[b] - left[b], bandStrip_->height());
        l->show();
    }
}

} // namespace kovra::ui
