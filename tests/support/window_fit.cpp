// The checks of window_fit.h. The room a caption needs is measured as Qt's styles lay it out: the
// text's extent in the widget's font (QFontMetrics) plus the frame and margins the style keeps
// around it, compared with the widget's size after layout.
#include "window_fit.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <optional>

namespace kovra::test {
namespace {

// Turns a caption as set into the caption as drawn: a single "&" goes, "&&" becomes one "&".
// "&Sair" gives "Sair" and "R&&D" gives "R&D". The measuring code runs captions through it because
// textExtent() would count the marker as a character.
QString withoutMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            // The bounds test comes first so that an "&" at the very end is not compared with a
            // character past it; that "&" is simply dropped.
            if (i + 1 < text.size() && text[i + 1] == u'&')
                out += u'&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Whether a text shows a mnemonic marker as it stands ("&Campo"): a single "&" before a character.
bool hasRawMnemonic(const QString& text)
{
    // Stops one character before the end, since an "&" with nothing after it marks no key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // Both halves of "&&" are stepped over together; otherwise the second "&" of "R&&D" would
        // be taken for a marker on the "D".
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // "A & B" is ordinary text: an "&" before a space does not count.
        if (!text[i + 1].isSpace())
            return true;
    }
    return false;
}

// The room a line edit gives its text, as QLineEdit lays it out.
int editRoom(const QLineEdit& e)
{
    // The option is filled by hand because QLineEdit::initStyleOption() is protected. With a
    // contents rectangle 96 px wide and text margins of 3 on each side, the text gets 96 - 3 - 3 -
    // 4 = 86 px.
    QStyleOptionFrame opt;
    opt.initFrom(&e);
    opt.rect = e.rect();
    // An edit without a frame must pass 0 here, or the style would take a border off that is not
    // drawn.
    opt.lineWidth = e.hasFrame() ? e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &e) : 0;
    const QRect r = e.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &e);
    const QMargins m = e.textMargins();
    return r.width() - m.left() - m.right() - 4; // QLineEdit's horizontal margin of 2 on each side
}

// A widget without an object name goes by its class name, so that a finding still points at
// something.
QString nameOf(const QWidget& w)
{
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

// The object names from the window down to the widget ("TF_X/ToolBar/B_Sair").
QString pathOf(const QWidget& w, const QWidget& window)
{
    // The climb stops below the window, whose own name is therefore not part of the path; a
    // finding carries it separately. The window itself leaves the list empty and is given by its
    // name alone.
    QStringList parts;
    for (const QWidget* p = &w; p && p != &window; p = p->parentWidget())
        parts.prepend(nameOf(*p));
    return parts.isEmpty() ? nameOf(window) : parts.join(u'/');
}

// The text as the user reads it. Rich text is reduced to its plain characters so that tags are not
// measured. QLabel treats "&" as a mnemonic only when it has a buddy, so without one the "&" stays
// in the text, which is what lets checkLabel() find it.
QString labelText(const QLabel& label)
{
    const QString text = label.text();
    const bool rich =
        label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich)
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return label.buddy() ? withoutMnemonic(text) : text;
}

// A label that shows a name from its start, cut at its end when long, whole in its hint.
bool isHintedName(const QLabel& l, const QString& text)
{
    // The hint must equal the text from labelText() exactly. captionOf() and checkLabel() both
    // rely on this test to forgive a text wider than its label, so loosening it would let cut
    // names pass in both.
    return !l.wordWrap() && (l.alignment() & Qt::AlignLeft) && l.toolTip() == text;
}

// Qt::ToolButtonFollowStyle only says "ask the style"; it is resolved here so that callers can
// compare against a concrete layout.
Qt::ToolButtonStyle effectiveStyle(const QToolButton& b)
{
    if (b.toolButtonStyle() != Qt::ToolButtonFollowStyle)
        return b.toolButtonStyle();
    return Qt::ToolButtonStyle(b.style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, &b));
}

// Whether a tool button draws its caption at all (an icon-only button with a picture does not).
bool drawsCaption(const QAbstractButton& b)
{
    // An icon-only button that has no icon falls back to drawing its text, so it counts as showing
    // a caption.
    if (const auto* tb = qobject_cast<const QToolButton*>(&b))
        return effectiveStyle(*tb) != Qt::ToolButtonIconOnly || tb->icon().isNull();
    return true;
}

// Line breaks in the text count, so a caption of two lines yields the height of both and the width
// of the longer one. An "&" is measured like any other character, hence mnemonics are taken out
// beforehand.
QSize textExtent(const QFontMetrics& fm, const QString& text) { return fm.size(Qt::TextExpandTabs, text); }

// The caption a widget shows and the rectangle (in its parent's coordinates) where it is drawn;
// nothing for widgets without a caption.
struct Caption {
    QString text;
    QRect rect;
};

// Rectangles are given in the parent's coordinates so that walk() can compare siblings directly
// and checkNotCut() can start its climb from the parent. A button answers with its whole area, a
// label or group box with the place of its text.
std::optional<Caption> captionOf(const QWidget& w)
{
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) {
        const QString text = withoutMnemonic(b->text());
        if (text.isEmpty() || !drawsCaption(*b))
            return std::nullopt;
        return Caption{text, b->geometry()};
    }
    if (const auto* l = qobject_cast<const QLabel*>(&w)) {
        const QString text = labelText(*l);
        if (text.trimmed().isEmpty())
            return std::nullopt;
        // Where a wrapped text breaks is not worked out here, so the label's whole area stands for
        // it; checkLabel() looks at the height it needs.
        if (l->wordWrap())
            return Caption{text, l->geometry()};
        const QRect inner = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        // The aligned rectangle keeps the text's full size even when the label is smaller. A
        // left-aligned text of 80 px in a 50 px label at x = 10 spans 10 to 90 in the parent, so
        // the part sticking out can be seen to hit a neighbour or an edge.
        QRect drawn =
            QStyle::alignedRect(l->layoutDirection(), l->alignment(), textExtent(l->fontMetrics(), text), inner);
        if (isHintedName(*l, text))
            drawn &= inner; // a name cut at its end is drawn inside its label
        return Caption{text, drawn.translated(l->pos())};
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(&w)) {
        const QString text = withoutMnemonic(g->title());
        if (text.isEmpty())
            return std::nullopt;
        // The style places the title from this option, so it has to match the box's real state:
        // alignment, flatness and check box all move the label. The title goes in with its
        // mnemonic, as the box holds it.
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = Qt::Alignment(g->alignment());
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (g->isFlat())
            opt.features |= QStyleOptionFrame::Flat;
        // For a checkable box the check box and the title are joined into one rectangle, since
        // both must be visible and clear of the neighbours.
        QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        if (g->isCheckable())
            label |= g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
        return Caption{text, label.translated(g->pos())};
    }
    return std::nullopt;
}

// Gathers the findings of one window in a single pass over its visible widgets. Each check appends
// through add() and goes on, so one run reports several problems instead of stopping at the first.
// It keeps a reference to the window, which must outlive it.
class Checker {
public:
    explicit Checker(const QWidget& window) : window_(window), windowName_(nameOf(window)) {}

    // Meant to be called once per Checker: the list of findings is moved out at the end.
    std::vector<FitFinding> run()
    {
        // The outer frame is compared, title bar and borders included, because that is what takes
        // up the screen. A window of exactly the screen's size passes.
        const QRect frame = window_.frameGeometry();
        if (frame.width() > kStationScreenWidth || frame.height() > kStationScreenHeight)
            add(window_, window_.windowTitle(),
                QStringLiteral("window of %1x%2 px does not fit a station's screen of %3x%4")
                    .arg(frame.width())
                    .arg(frame.height())
                    .arg(kStationScreenWidth)
                    .arg(kStationScreenHeight));
        walk(window_);
        return std::move(findings_);
    }

private:
    void add(const QWidget& w, const QString& text, const QString& problem)
    {
        findings_.push_back({windowName_, pathOf(w, window_), text, problem});
    }

    // Goes depth first: each visible child gets the check for its type, then the check of its
    // caption's position, then its own children are walked. Only after that are the captions of
    // this parent's direct children compared with each other, as only their rectangles share a
    // coordinate system.
    void walk(const QWidget& parent)
    {
        std::vector<std::pair<const QWidget*, Caption>> captions;
        for (QObject* o : parent.children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Child windows such as dialogs have a layout of their own and are left out. A hidden
            // widget is skipped with everything below it.
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            checkWidget(*w);
            if (auto c = captionOf(*w)) {
                checkNotCut(*w, *c);
                captions.emplace_back(w, *c);
            }
            walk(*w);
        }
        // Starting j after i takes each pair once, so an overlap is reported a single time, under
        // the earlier child and naming the later one. Rectangles that merely touch do not
        // intersect.
        for (size_t i = 0; i < captions.size(); ++i)
            for (size_t j = i + 1; j < captions.size(); ++j)
                if (captions[i].second.rect.intersects(captions[j].second.rect))
                    add(*captions[i].first, captions[i].second.text,
                        QStringLiteral("overlaps %1 (\"%2\")")
                            .arg(pathOf(*captions[j].first, window_), captions[j].second.text));
    }

    // Picks the check by widget type. A type not listed gets none here, but walk() still visits
    // its children and checks the place of its caption, if it has one.
    void checkWidget(const QWidget& w)
    {
        if (const auto* tb = qobject_cast<const QToolButton*>(&w))
            checkToolButton(*tb);
        else if (const auto* pb = qobject_cast<const QPushButton*>(&w))
            checkButtonContents(*pb, QStyle::SE_PushButtonContents);
        else if (const auto* cb = qobject_cast<const QCheckBox*>(&w))
            checkButtonContents(*cb, QStyle::SE_CheckBoxContents);
        else if (const auto* rb = qobject_cast<const QRadioButton*>(&w))
            checkButtonContents(*rb, QStyle::SE_RadioButtonContents);
        else if (const auto* l = qobject_cast<const QLabel*>(&w))
            checkLabel(*l);
        else if (const auto* g = qobject_cast<const QGroupBox*>(&w))
            checkGroupBox(*g);
        else if (const auto* bar = qobject_cast<const QTabBar*>(&w))
            checkTabBar(*bar);
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(&w))
            checkGrid(*view);
        else if (const auto* toolBar = qobject_cast<const QToolBar*>(&w))
            checkToolBar(*toolBar);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(&w))
            checkEdit(*edit);
        else if (const auto* combo = qobject_cast<const QComboBox*>(&w))
            checkCombo(*combo);
    }

    // An edit shows its text whole; one too narrow for a name it only shows shows the name from
    // its start, cut at its end, and whole in its hint.
    void checkEdit(const QLineEdit& e)
    {
        if (qobject_cast<const QComboBox*>(e.parentWidget()))
            return; // the combo box's own edit: checked with the combo box
        // The text as displayed, so a password edit is measured by its mask characters rather than
        // by its content.
        const QString text = e.displayText();
        if (text.isEmpty())
            return;
        const int need = e.fontMetrics().horizontalAdvance(text);
        const int room = editRoom(e);
        if (need <= room)
            return;
        // Shortening is accepted only in a read-only edit; where the user types, text that does
        // not fit is reported outright.
        if (!e.isReadOnly()) {
            add(e, text, QStringLiteral("edit needs %1 px for its text, has %2").arg(need).arg(room));
            return;
        }
        // QLineEdit scrolls to keep its cursor in view, and setText() leaves the cursor at the
        // end, so a long name would show its tail. A cursor at 0 keeps the start visible. This and
        // the hint are tested separately, so both findings can appear for one edit.
        if (e.cursorPosition() != 0)
            add(e, text, QStringLiteral("name is cut at its start (%1 px for %2)").arg(need).arg(room));
        if (e.toolTip() != e.text())
            add(e, text, QStringLiteral("name is cut and its hint does not hold it whole"));
    }

    // Looks at the current item only; the other entries of the list are not measured. The room is
    // the style's edit field, which leaves out the drop-down arrow.
    void checkCombo(const QComboBox& c)
    {
        const QString text = c.currentText();
        if (text.isEmpty())
            return;
        QStyleOptionComboBox opt;
        opt.initFrom(&c);
        opt.editable = c.isEditable();
        opt.currentText = text;
        const QRect field = c.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, &c);
        const int need = c.fontMetrics().horizontalAdvance(text);
        if (need > field.width())
            add(c, text, QStringLiteral("combo box needs %1 px for its item, has %2").arg(need).arg(field.width()));
    }

    // The caption's drawn rectangle must lie inside every ancestor up to the window (or up to the
    // viewport of a scroll area, which shows the rest when scrolled).
    void checkNotCut(const QWidget& w, const Caption& c)
    {
        // The rectangle is carried outwards one level at a time, moved by each ancestor's
        // position. A caption spanning x 5 to 104 fits a panel 120 px wide; with the panel at x =
        // 30 it becomes 35 to 134 and is cut off in a window 130 px wide. The first ancestor that
        // fails is reported and ends the climb, so a caption gives at most one such finding.
        const QWidget* parent = w.parentWidget();
        QRect r = c.rect; // in parent's coordinates
        for (const QWidget* a = parent; a; a = a->parentWidget()) {
            if (!a->rect().contains(r)) {
                add(w, c.text, QStringLiteral("is cut off by the edge of %1").arg(pathOf(*a, window_)));
                return;
            }
            if (a == &window_ || a->isWindow())
                return;
            if (const auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget());
                area && area->viewport() == a)
                return;
            r.translate(a->pos());
        }
    }

    void checkToolButton(const QToolButton& b)
    {
        const QString text = withoutMnemonic(b.text());
        const Qt::ToolButtonStyle style = effectiveStyle(b);
        const bool hasIcon = !b.icon().isNull();
        if (text.isEmpty())
            return;
        // The text-beside and text-under layouts set space aside for an icon even when there is
        // none, which pushes the caption off its place. The measuring below still runs for such a
        // button.
        if (!hasIcon && (style == Qt::ToolButtonTextUnderIcon || style == Qt::ToolButtonTextBesideIcon))
            add(b, text, QStringLiteral("keeps room for a picture it does not have (lay it out text only)"));
        if (hasIcon && style == Qt::ToolButtonIconOnly)
            add(b, text, QStringLiteral("shows its picture but not its caption"));
        // No caption is drawn in this case, so there is nothing to measure.
        if (hasIcon && style == Qt::ToolButtonIconOnly)
            return;
        // The label sits inside the button's frame; a picture beside or above it takes its room.
        const int frame = b.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &b);
        const QSize t = textExtent(b.fontMetrics(), text);
        // With a 16x16 icon and a text of 50x14, a caption beside the icon needs 50 + 16 + 4 = 70
        // by 16 px, and one under it needs 50 by 14 + 16 + 3 = 33 px.
        int needW = t.width(), needH = t.height();
        if (hasIcon && style == Qt::ToolButtonTextBesideIcon) {
            needW += b.iconSize().width() + 4;
            needH = std::max(needH, b.iconSize().height());
        } else if (hasIcon && style == Qt::ToolButtonTextUnderIcon) {
            needW = std::max(needW, b.iconSize().width());
            needH += b.iconSize().height() + 3;
        }
        // A button with a separate menu part draws its arrow next to the label, so the arrow's
        // width is added to what is needed.
        if (b.popupMode() == QToolButton::MenuButtonPopup)
            needW += b.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &b);
        const QSize room = b.size() - QSize(2 * frame, 2 * frame);
        reportRoom(b, text, QSize(needW, needH), room);
    }

    // Shared by push buttons, check boxes and radio buttons. `contents` names the style's
    // sub-element for the type, so the frame or the indicator is already taken out of the room the
    // style returns.
    void checkButtonContents(const QAbstractButton& b, QStyle::SubElement contents)
    {
        const QString text = withoutMnemonic(b.text());
        if (text.isEmpty())
            return;
        QStyleOptionButton opt;
        opt.initFrom(&b);
        opt.text = b.text();
        opt.icon = b.icon();
        opt.iconSize = b.iconSize();
        // Only push buttons have these states. They are passed on because a style may reserve
        // different room for a flat, default or menu button.
        if (const auto* pb = qobject_cast<const QPushButton*>(&b)) {
            if (pb->isFlat())
                opt.features |= QStyleOptionButton::Flat;
            if (pb->isDefault())
                opt.features |= QStyleOptionButton::DefaultButton;
            if (pb->menu())
                opt.features |= QStyleOptionButton::HasMenu;
        }
        const QRect room = b.style()->subElementRect(contents, &opt, &b);
        QSize need = textExtent(b.fontMetrics(), text);
        if (!b.icon().isNull())
            need = QSize(need.width() + b.iconSize().width() + 4, std::max(need.height(), b.iconSize().height()));
        if (opt.features & QStyleOptionButton::HasMenu)
            need.rwidth() += b.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, &b);
        reportRoom(b, text, need, room.size());
    }

    void checkLabel(const QLabel& l)
    {
        const QString text = labelText(l);
        if (text.trimmed().isEmpty())
            return;
        // With a buddy the "&" is a working mnemonic and not shown; without one it appears in the
        // text as it stands.
        if (!l.buddy() && hasRawMnemonic(text))
            add(l, text, QStringLiteral("shows a raw mnemonic \"&\""));
        // A negative indent means QLabel chooses it: half the width of an "x" when the label has a
        // frame, otherwise none. Contents of 100 px with a margin of 2 and an indent of 4 leave
        // 100 - (2 * 2 + 4) = 92 px for the text.
        int indent = l.indent();
        if (indent < 0)
            indent = l.frameWidth() > 0 ? l.fontMetrics().horizontalAdvance(u'x') / 2 : 0;
        const QSize room = l.contentsRect().size() - QSize(2 * l.margin() + indent, 2 * l.margin());
        // A wrapped text adapts to the width it gets, so only the height it then needs can be too
        // much.
        if (l.wordWrap()) {
            const int needH = l.heightForWidth(l.width());
            if (needH > l.height())
                add(l, text,
                    QStringLiteral("needs %1 px of height for its wrapped lines, has %2").arg(needH).arg(l.height()));
            return;
        }
        QSize need = textExtent(l.fontMetrics(), text);
        // A name whose hint holds it whole may be cut in width, so its need is capped at the room;
        // its height is still checked.
        if (isHintedName(l, text))
            need.setWidth(std::min(need.width(), room.width()));
        reportRoom(l, text, need, room);
    }

    // captionOf() answers in the parent's coordinates, so the box's position is taken off again
    // before comparing with its own rectangle. The reported width includes the check box of a
    // checkable group.
    void checkGroupBox(const QGroupBox& g)
    {
        const auto c = captionOf(g);
        if (c && !g.rect().contains(c->rect.translated(-g.pos())))
            add(g, c->text,
                QStringLiteral("title is wider than its box (%1 px for %2)").arg(c->rect.width()).arg(g.width()));
    }

    void checkTabBar(const QTabBar& bar)
    {
        // The padding the style puts around a tab's text. With 24 px of it, a text of 60, an icon
        // of 16 and a close button of 16, a tab needs 60 + 24 + 16 + 4 + 16 = 120 px.
        const int hspace = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
        for (int i = 0; i < bar.count(); ++i) {
            if (!bar.isTabVisible(i))
                continue;
            const QString text = withoutMnemonic(bar.tabText(i));
            const QRect r = bar.tabRect(i);
            // A tab that is not fully inside the bar cannot be read whatever its width, so it gets
            // this one finding and is not measured.
            if (!bar.rect().contains(r)) {
                add(bar, text, QStringLiteral("tab lies outside its tab bar (scrolled away or cut off)"));
                continue;
            }
            int need = bar.fontMetrics().horizontalAdvance(text) + hspace;
            if (!bar.tabIcon(i).isNull())
                need += bar.iconSize().width() + 4;
            // Close buttons and other widgets set on either side of the tab take room from its
            // text.
            for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
                if (const QWidget* extra = bar.tabButton(i, side))
                    need += extra->width();
            if (need > r.width())
                add(bar, text, QStringLiteral("tab needs %1 px, has %2").arg(need).arg(r.width()));
        }
    }

    // Checks the column titles, not the cells. Views that are neither tables nor trees have no
    // header to look at and are passed over.
    void checkGrid(const QAbstractItemView& view)
    {
        const QHeaderView* header = nullptr;
        if (const auto* table = qobject_cast<const QTableView*>(&view))
            header = table->horizontalHeader();
        else if (const auto* tree = qobject_cast<const QTreeView*>(&view))
            header = tree->header();
        if (!header || !header->isVisible() || !view.model())
            return;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int logical = 0; logical < header->count(); ++logical) {
            // A column of zero width is as invisible to the user as a hidden one.
            if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
                continue;
            const QString title = view.model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
            if (isRawColumnName(title))
                add(view, title, QStringLiteral("grid column titled with a raw column name"));
            if (hasRawMnemonic(title))
                add(view, title, QStringLiteral("grid column title shows a raw mnemonic \"&\""));
            if (title.isEmpty())
                continue;
            // A model may give a column title a font of its own, for example bold, which needs
            // more room than the header's font.
            const QVariant fontData = view.model()->headerData(logical, Qt::Horizontal, Qt::FontRole);
            const QFont font = fontData.canConvert<QFont>() ? fontData.value<QFont>() : header->font();
            const QSize t = textExtent(QFontMetrics(font), title);
            int needW = t.width() + 2 * margin;
            // The sort arrow is reckoned as wide as the text is high, plus margins. A title of
            // 40x14 with a margin of 4 needs 40 + 8 = 48 px, and 48 + 14 + 12 = 74 px in the
            // sorted column.
            if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
                needW += t.height() + 3 * margin;
            if (needW > header->sectionSize(logical))
                add(view, title,
                    QStringLiteral("column title needs %1 px, the column has %2")
                        .arg(needW)
                        .arg(header->sectionSize(logical)));
            if (t.height() > header->height())
                add(view, title,
                    QStringLiteral("column title needs %1 px of height, the header has %2")
                        .arg(t.height())
                        .arg(header->height()));
        }
    }

    void checkToolBar(const QToolBar& bar)
    {
        // Qt gives a tool bar this extension button, found by its internal object name, and shows
        // it when the items do not fit. The buttons pushed out are invisible, so walk() skips them
        // and this check is what reports them. Looking at direct children only keeps out the
        // button of a tool bar nested inside.
        const auto* extension =
            bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
        if (!extension || !extension->isVisible())
            return;
        // Actions without a text cannot be named here, but the finding is added even if the list
        // stays empty.
        QStringList hidden;
        for (QAction* a : bar.actions())
            if (QWidget* w = bar.widgetForAction(a); w && !w->isVisible() && !a->text().isEmpty())
                hidden << withoutMnemonic(a->text());
        add(bar, hidden.join(QStringLiteral(", ")), QStringLiteral("tool bar is too narrow to show all its buttons"));
    }

    // Width and height are judged apart, so a caption too large both ways gives two findings. A
    // need equal to the room fits.
    void reportRoom(const QWidget& w, const QString& text, QSize need, QSize room)
    {
        if (need.width() > room.width())
            add(w, text, QStringLiteral("caption needs %1 px, has %2").arg(need.width()).arg(room.width()));
        if (need.height() > room.height())
            add(w, text, QStringLiteral("caption needs %1 px of height, has %2").arg(need.height()).arg(room.height()));
    }

    const QWidget& window_;
    QString windowName_;
    std::vector<FitFinding> findings_;
};

// Collects the texts checkCaptionsShown() searches, skipping the same widgets as Checker::walk().
// Tab texts and grid titles are added separately because captionOf() does not cover them. A button
// showing only its icon adds nothing, so its caption counts as not shown.
void collectShown(const QWidget& parent, QStringList& shown)
{
    for (QObject* o : parent.children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible())
            continue;
        if (auto c = captionOf(*w))
            shown << c->text;
        if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    shown << withoutMnemonic(bar->tabText(i));
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
            shown << visibleGridTitles(*view);
        collectShown(*w, shown);
    }
}

} // namespace

// True for capitals, digits and underscores with at least one underscore and one letter:
// "COD_ITEM" is raw, while "CODIGO", "Cod_Item" and "12_3" are not. The separate test for a letter
// is what rules out the last.
bool isRawColumnName(const QString& title)
{
    static const QRegularExpression raw(QStringLiteral("^[A-Z0-9_]*_[A-Z0-9_]*$"));
    return title.contains(QRegularExpression(QStringLiteral("[A-Z]"))) && raw.match(title).hasMatch();
}

// Titles come in the order they stand on screen, which differs from the model's once columns are
// moved. Empty titles are kept in the list.
QStringList visibleGridTitles(const QAbstractItemView& grid)
{
    const QHeaderView* header = nullptr;
    if (const auto* table = qobject_cast<const QTableView*>(&grid))
        header = table->horizontalHeader();
    else if (const auto* tree = qobject_cast<const QTreeView*>(&grid))
        header = tree->header();
    QStringList titles;
    // Asks whether the header itself is hidden, not whether it is on screen, so a grid in a window
    // not yet shown can still be read.
    if (!header || header->isHidden() || !grid.model())
        return titles;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
            continue;
        titles << grid.model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles;
}

// A window not shown has no visible children to walk and perhaps no final layout, so it yields
// this single finding instead of an empty list that would read as a pass.
std::vector<FitFinding> checkWindowFit(const QWidget& window)
{
    if (!window.isVisible())
        return {{nameOf(window), nameOf(window), window.windowTitle(), QStringLiteral("window is not shown")}};
    return Checker(window).run();
}

// Measures the given values, not what the edits hold at the moment. `longest` pairs an edit's
// object name with the longest value it must take.
std::vector<FitFinding> checkEditRoom(const QWidget& window, const std::vector<std::pair<QString, QString>>& longest)
{
    std::vector<FitFinding> findings;
    for (const auto& [name, value] : longest) {
        const auto* e = window.findChild<QLineEdit*>(name);
        // A missing edit is reported just like a hidden one, so renaming an edit cannot silently
        // drop its check. isVisibleTo() asks whether the edit would show along with the window,
        // which itself need not be on screen.
        if (!e || !e->isVisibleTo(&window)) {
            findings.push_back({nameOf(window), name, value, QStringLiteral("edit is not shown")});
            continue;
        }
        const int need = e->fontMetrics().horizontalAdvance(value);
        const int room = editRoom(*e);
        if (need > room)
            findings.push_back({nameOf(window), pathOf(*e, window), value,
                                QStringLiteral("edit needs %1 px for its longest value, has %2").arg(need).arg(room)});
    }
    return findings;
}

// The window's title counts as a shown text. If the window is not visible the title is all there
// is, and every other expected caption is reported.
std::vector<FitFinding> checkCaptionsShown(const QWidget& window, const QStringList& expected)
{
    QStringList shown{window.windowTitle()};
    if (window.isVisible())
        collectShown(window, shown);
    // Runs of spaces and line breaks become single spaces on both sides, so a caption broken over
    // two lines matches the same words written on one. After that the whole text must match, upper
    // and lower case included.
    for (QString& s : shown)
        s = s.simplified();
    std::vector<FitFinding> findings;
    for (const QString& e : expected)
        if (!shown.contains(withoutMnemonic(e).simplified()))
            findings.push_back({nameOf(window), QString(), e, QStringLiteral("is not shown")});
    return findings;
}

// One line per finding, such as: TF_X: ToolBar/B_Sair "Sair" caption needs 60 px, has 48
std::ostream& operator<<(std::ostream& out, const FitFinding& f)
{
    return out << f.window.toStdString() << ": " << f.widget.toStdString() << " \"" << f.text.toStdString() << "\" "
               << f.problem.toStdString();
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FitFinding; failed assertions then print the readable line.
void PrintTo(const FitFinding& finding, std::ostream* out) { *out << finding; }

} // namespace kovra::test
