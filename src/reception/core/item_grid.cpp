/*
 * Sets up a grid over an item query and paints a row of sums beneath it. ConfiguraGradeItens works
 * in two stages: a handler on the query's afterOpen decides which fields are visible and how they
 * are titled and formatted, then handlers on the grid's model place and measure the header
 * sections. RodapeItens keeps no totals: signals from the header, scroll bar and model only ask
 * for a repaint, and each paint reads the positions from the header and adds up the rows again.
 * Both parts find a column through colunaDe, so a field that is not shown is skipped.
 */
#include "reception/core/item_grid.h"

#include "platform/db/format.h"
#include "platform/db/query_model.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <utility>

namespace kovra::reception {

namespace {

// A query need not have all of these fields; names it lacks are skipped when the formats are
// applied.
const char* const kCamposPeso[] = {"PESO", "PESO_ITEM", "PESO_MATERIAL", "PESO_TOTAL"};
const char* const kCamposQuantidade[] = {"QUANTIDADE_PC",       "QUANTIDADE_CAIXA",       "QUANTIDADE",
                                         "QUANTIDADE_PC_TOTAL", "QUANTIDADE_CAIXA_TOTAL", "QUANTIDADE_TOTAL"};

// The grid column (logical section) of a field, -1 when it is not shown.
int colunaDe(const ui::TDBGrid& grade, const std::string& campo)
{
    db::QueryModel* m = grade.queryModel();
    db::Query* q = m ? m->query() : nullptr;
    if (!q || !q->active())
        return -1;
    const db::Field* f = q->findField(campo);
    return f ? m->columnOf(f->index()) : -1;
}

} // namespace

// Call it once per grid, with the query's model already attached: each call wraps afterOpen again
// and adds another set of connections, and without a model later changes neither order nor measure
// the columns.
void ConfiguraGradeItens(ui::TDBGrid& grade, db::Query& q, const std::vector<ColunaItens>& colunas,
                         const char* campoDescricao)
{
    grade.setReadOnly(true);
    auto anterior = std::move(q.afterOpen);
    // The earlier handler runs first, so the visibility, titles and formats set here win over its
    // own. The copied list still holds bare char pointers, so the names and titles must live as
    // long as the query; string literals do.
    q.afterOpen = [anterior, colunas](db::Query& dados) {
        if (anterior)
            anterior(dados);
        // Everything is hidden first, so a field the list does not name, such as a key, stays out
        // of the grid.
        for (const auto& f : dados.fields())
            f->visible = false;
        for (const auto& c : colunas) {
            if (db::Field* f = dados.findField(c.campo)) {
                f->displayLabel = c.titulo;
                f->visible = true;
            }
        }
        for (const char* nome : kCamposPeso)
            if (db::Field* f = dados.findField(nome))
                f->displayFormat = "0.000";
        for (const char* nome : kCamposQuantidade)
            if (db::Field* f = dados.findField(nome))
                f->displayFormat = "0";
    };
    QHeaderView* cab = grade.horizontalHeader();
    // Otherwise the last column would also stretch and share the free width with the description.
    cab->setStretchLastSection(false);
    // A null name becomes an empty string that matches no listed field, and then no column
    // stretches.
    const std::string descricao = campoDescricao ? campoDescricao : "";
    // The titles in the window's order, every time the query's columns are read again. Each
    // column but the description's is as wide as its title and values, measured when they change
    // (the grid measures them itself when its query is read again); the description takes the
    // rest. Sections sized by the header to their contents would measure every cell again at each
    // layout pass of the window, several times per opening and per box.
    auto ordena = [&grade, colunas, descricao] {
        QHeaderView* h = grade.horizontalHeader();
        int destino = 0;
        for (const auto& c : colunas) {
            const int logica = colunaDe(grade, c.campo);
            // A missing field does not advance destino, so the others close up: with A, B, C
            // listed and B absent, A goes to place 0 and C to place 1.
            if (logica < 0)
                continue;
            const int visual = h->visualIndex(logica);
            // moveSection takes visual places, not logical ones. The places before destino are
            // already settled, so each move comes from further right and leaves them alone.
            if (visual != destino)
                h->moveSection(visual, destino);
            h->setSectionResizeMode(logica, c.campo == descricao ? QHeaderView::Stretch : QHeaderView::Fixed);
            ++destino;
        }
    };
    auto mede = [&grade, colunas, descricao] {
        for (const auto& c : colunas)
            if (c.campo != descricao)
                if (const int logica = colunaDe(grade, c.campo); logica >= 0)
                    grade.resizeColumnToContents(logica);
    };
    if (db::QueryModel* m = grade.queryModel()) {
        QObject::connect(m, &QAbstractItemModel::modelReset, &grade, ordena);
        QObject::connect(m, &QAbstractItemModel::dataChanged, &grade, mede);
        QObject::connect(m, &QAbstractItemModel::rowsInserted, &grade, mede);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, &grade, mede);
        QObject::connect(m, &QAbstractItemModel::layoutChanged, &grade, mede);
    }
    // Covers a query that is already open; with a closed one colunaDe returns -1 and both calls
    // change nothing.
    ordena();
    mede();
}

// The grid is held by reference and must outlive the footer's use of it. Its model must be
// attached by now, or changes in the rows will not repaint the sums.
RodapeItens::RodapeItens(ui::TDBGrid& grade, std::vector<SomaItens> somas, QWidget* parent)
    : QWidget(parent), grade_(grade), somas_(std::move(somas))
{
    setObjectName(grade.objectName() + "Rodape");
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Comes after setFont, because sizeHint measures the bold font.
    setMinimumHeight(RodapeItens::sizeHint().height()); // never squeezed under its text by its layout
    auto repinta = [this] { update(); };
    QHeaderView* cab = grade.horizontalHeader();
    connect(cab, &QHeaderView::sectionResized, this, repinta);
    connect(cab, &QHeaderView::sectionMoved, this, repinta);
    connect(cab, &QHeaderView::geometriesChanged, this, repinta);
    connect(grade.horizontalScrollBar(), &QScrollBar::valueChanged, this, repinta);
    if (auto* m = grade.queryModel()) {
        connect(m, &QAbstractItemModel::modelReset, this, repinta);
        connect(m, &QAbstractItemModel::dataChanged, this, repinta);
        connect(m, &QAbstractItemModel::rowsInserted, this, repinta);
        connect(m, &QAbstractItemModel::rowsRemoved, this, repinta);
    }
}

// Scans all records on each call, and paintEvent calls it for each visible sum, so the cost grows
// with rows times sums.
QString RodapeItens::texto(const std::string& campo) const
{
    db::QueryModel* m = grade_.queryModel();
    db::Query* q = m ? m->query() : nullptr;
    if (!q || !q->active() || q->isEmpty())
        return {};
    for (const auto& s : somas_) {
        if (campo != s.campo)
            continue;
        const db::Field* f = q->findField(s.campo);
        if (!f)
            return {};
        double soma = 0;
        // A value with no number counts as 0: 1.5, Null and 2.25 add up to 3.75.
        for (int i = 0; i < q->recordCount(); ++i)
            soma += q->valueAt(i, f->index()).number().value_or(0);
        return QString::fromStdString(db::formatFloatMask(soma, s.formato));
    }
    return {};
}

QSize RodapeItens::sizeHint() const { return {100, QFontMetrics(font()).height() + 6}; }

void RodapeItens::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::WindowText));
    const QHeaderView* cab = grade_.horizontalHeader();
    for (const auto& s : somas_) {
        const int coluna = colunaDe(grade_, s.campo);
        if (coluna < 0 || cab->isSectionHidden(coluna))
            continue;
        // The section position is relative to the grid's viewport and already includes scrolling;
        // going through global coordinates brings it into this widget. With the viewport 20 pixels
        // right of the footer's edge, a section at 100 lands at x = 120.
        const int x =
            mapFromGlobal(grade_.viewport()->mapToGlobal(QPoint(cab->sectionViewportPosition(coluna), 0))).x();
        // Leaves 2 pixels on the left and 4 on the right: a column 80 wide at 120 gets text from
        // 122 to 196.
        const QRect r(x + 2, 1, cab->sectionSize(coluna) - 6, height() - 2);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, texto(s.campo));
    }
}

} // namespace kovra::reception
