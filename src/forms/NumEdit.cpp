#include "forms/NumEdit.h"

#include "platform/ui/sound.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <cmath>

namespace kovra::numedit {

double parseValue(const QString& text)
{
    QString digits = "0";
    bool kept = false;
    bool separator = false;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            kept = true;
        } else if (c == kDecimal && !separator) {
            digits += u'.';
            separator = true;
            kept = true;
        }
    }
    if (digits.endsWith(u'.'))
        digits.chop(1);
    double v = digits.toDouble();
    if (kept && text.startsWith(u'-'))
        v = -v;
    return v;
}

QString formatFixed(double value, int decimals)
{
    QString s = QLocale::c().toString(value, 'f', decimals);
    s.replace(u'.', kDecimal);
    if (s.startsWith(u'-') && parseValue(s) == 0.0)
        s.remove(0, 1); // no "-0,00"
    return s;
}

QString formatSeparated(double value, int decimals)
{
    QString fixed = formatFixed(value, decimals);
    bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    int sep = fixed.indexOf(kDecimal);
    QString integer = sep < 0 ? fixed : fixed.left(sep);
    QString rest = sep < 0 ? QString() : fixed.mid(sep);
    for (int i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, kThousands);
    return (negative ? "-" : "") + integer + rest;
}

bool rangeAccepts(double value, double minValue, double maxValue)
{
    if (minValue == 0 && maxValue == 0)
        return true;
    // Only one bound set makes a range of its own: a MinValue above a MaxValue of 0 takes no value.
    return minValue <= value && value <= maxValue;
}

KeyOutcome filterKey(EditState& st, QChar& key, int decimals)
{
    // 1. Point and comma are the decimal separator.
    if (key == u',' || key == u'.')
        key = kDecimal;
    const bool isDigit = key >= u'0' && key <= u'9';
    const bool isBackspace = key == QChar(8);
    // 2. Allowed characters.
    if (!isDigit && key != u'-' && key != kDecimal && !isBackspace)
        return KeyOutcome::Beep;
    const int len = st.text.size();
    const bool allSelected = len > 0 && st.selStart == 0 && st.selLength == len;
    const bool nothingSelected = st.selLength == 0;
    const double value = parseValue(st.text);
    // 3. Nothing may be typed before the minus sign.
    if (value < 0 && st.cursor == 0 && nothingSelected && key != u'-')
        return KeyOutcome::Beep;
    // 4. No separator without decimals.
    if (key == kDecimal && decimals == 0)
        return KeyOutcome::Beep;
    // 5. The minus key toggles the sign.
    if (key == u'-') {
        if (allSelected)
            return KeyOutcome::Insert;
        if (value < 0) {
            st.text.remove(0, 1);
            st.cursor = std::max(0, st.cursor - 1);
        } else if (value > 0) {
            st.text.prepend(u'-');
            st.cursor += 1;
        }
        st.selStart = st.cursor;
        st.selLength = 0;
        return KeyOutcome::Consumed;
    }
    const int sep = st.text.indexOf(kDecimal); // 0-based; -1 when none
    // 6. The decimal separator.
    if (key == kDecimal) {
        if (sep >= 0 && !allSelected) {
            st.cursor = sep + 1;
            st.selStart = st.cursor;
            st.selLength = 0;
            return KeyOutcome::Consumed;
        }
        if (!allSelected && st.cursor + decimals < len)
            st.text.truncate(st.cursor + decimals);
        return KeyOutcome::Insert;
    }
    // 7. Complete decimals: before the end the last character goes first (a new digit pushes the
    // last decimal out); at the end nothing more fits, though Backspace still erases.
    QString text = st.text;
    if (sep >= 0 && st.cursor > sep && nothingSelected && len - (sep + 1) >= decimals) {
        if (st.cursor < len)
            text.chop(1);
        else if (!isBackspace)
            return KeyOutcome::Beep;
    }
    // A digit that would take the value beyond what a number can hold is refused.
    if (isDigit) {
        QString typed = text;
        const int at = std::min<int>(nothingSelected ? st.cursor : st.selStart, typed.size());
        typed.remove(at, nothingSelected ? 0 : st.selLength);
        typed.insert(at, key);
        if (!std::isfinite(parseValue(typed)))
            return KeyOutcome::Beep;
    }
    st.text = text;
    return KeyOutcome::Insert;
}

} // namespace kovra::numedit

using namespace kovra::numedit;

namespace {

// Pasted or dropped text goes through the same rule as typed digits: a text that would take the
// value beyond what a number can hold is refused whole, with a beep, and the edit keeps its text.
class NumeroFinito : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (std::isfinite(parseValue(input)))
            return Acceptable;
        kovra::ui::sound().beep();
        return Invalid;
    }
};

} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setObjectName("NumEdit");
    setValidator(new NumeroFinito(this));
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(formatFixed(0, decimals_));
}

double TNumEdit::Value() const { return parseValue(text()); }

void TNumEdit::setValue(double v)
{
    setText(formatFixed(v, decimals_));
    selectAllIfFocused();
    update();
}

void TNumEdit::setDecimals(int d)
{
    d = std::clamp(d, 0, 255);
    double v = Value();
    decimals_ = d;
    setText(formatFixed(v, decimals_));
    selectAllIfFocused();
    update();
}

void TNumEdit::setShowSeparator(bool on)
{
    showSeparator_ = on;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
    selectAllIfFocused();
}

QString TNumEdit::displayText() const
{
    return showSeparator_ ? formatSeparated(Value(), decimals_) : formatFixed(Value(), decimals_);
}

void TNumEdit::selectAllIfFocused()
{
    if (hasFocus())
        selectAll();
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    setText(formatFixed(Value(), decimals_));
    QLineEdit::focusInEvent(e);
    selectAll();
    // The window system gives the focus before the press reaches the control.
    focusByClick_ = e->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    focusByClick_ = false;
    // Another window or a pop-up taking the activation is no exit from the control.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(e);
        update();
        return;
    }
    if (rangeAccepts(Value(), minValue_, maxValue_)) {
        QLineEdit::focusOutEvent(e);
        update();
        emit exited();
        return;
    }
    QLineEdit::focusOutEvent(e);
    if (OnOutOfRange)
        OnOutOfRange(*this);
    else
        kovra::ui::sound().beep();
    // Take the focus back once the focus change that is under way has finished.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        },
        Qt::QueuedConnection);
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    const bool arriving = !hasFocus() || focusByClick_;
    focusByClick_ = false;
    QLineEdit::mousePressEvent(e);
    if (arriving && e->button() == Qt::LeftButton)
        selectAll();
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // A read-only control is left to the edit, which changes nothing (the filter below writes the
    // text itself and would not ask).
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Copy, paste and cut, keys without text (navigation), Delete and the keys the window handles
    // (Enter, Esc, Tab) go to the edit as they are; any other control key beeps like a letter.
    const bool passa = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape ||
                       e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Delete;
    if (t.isEmpty() || passa || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste) ||
        e->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const bool controle = (e->modifiers() & Qt::ControlModifier) || (t[0].unicode() < 32 && t[0] != QChar(8));
    if (t.size() != 1 || controle) {
        kovra::ui::sound().beep();
        e->accept();
        return;
    }
    EditState st;
    st.text = text();
    st.cursor = cursorPosition();
    st.selStart = hasSelectedText() ? selectionStart() : st.cursor;
    st.selLength = hasSelectedText() ? selectedText().size() : 0;
    QChar key = t[0];
    const QString before = st.text;
    switch (filterKey(st, key, decimals_)) {
    case KeyOutcome::Beep:
        kovra::ui::sound().beep();
        e->accept();
        return;
    case KeyOutcome::Consumed:
        setText(st.text);
        setCursorPosition(st.cursor);
        e->accept();
        return;
    case KeyOutcome::Insert:
        if (st.text != before) {
            setText(st.text);
            setCursorPosition(std::min<int>(st.cursor, st.text.size()));
        }
        if (key == QChar(8)) {
            backspace();
        } else {
            insert(QString(key));
        }
        e->accept();
        return;
    }
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -2, 0);
    p.setClipRect(r);
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : QColor(Qt::gray));
    p.drawText(r, int(alignment()), displayText());
}
