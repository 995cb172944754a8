#pragma once
// TNumEdit: the single-line edit for typed numbers (weights, tares, quantities, page numbers).
// It accepts only what can form a number with a fixed count of decimals, shows the value with
// thousands separators while it has no focus and a plain editable form while it has, and can keep
// the focus while the value lies outside a range. Number texts are Brazilian (decimal comma,
// thousands point) whatever the machine's locale.
#include <QLineEdit>

#include <functional>

namespace kovra::numedit {

inline constexpr QChar kDecimal = u',';
inline constexpr QChar kThousands = u'.';

// Value of a text: digits and the first decimal separator count, everything else is dropped;
// a leading "-" negates.
double parseValue(const QString& text);
// The value in fixed form with the given decimals ("1234,50"), and with thousands separators ("1.234,50").
QString formatFixed(double value, int decimals);
QString formatSeparated(double value, int decimals);

// Whether a value passes the exit check. Both bounds 0: no range; otherwise MinValue <= value <=
// MaxValue, so a MinValue alone (MaxValue 0) refuses every value and keeps the focus.
bool rangeAccepts(double value, double minValue, double maxValue);

// The key filter, on the state of the edit: text, caret, selection.
struct EditState {
    QString text;
    int cursor = 0;
    int selStart = 0;
    int selLength = 0;
};
enum class KeyOutcome { Insert, Consumed, Beep };
// Decides on one typed character. On Insert, key holds the character to type (a point or comma
// becomes the decimal separator) and state may have been changed first (decimals cut); on
// Consumed the state holds the result (sign toggled, caret moved).
KeyOutcome filterKey(EditState& state, QChar& key, int decimals);

} // namespace kovra::numedit

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    double Value() const;
    void setValue(double v);
    int Decimals() const { return decimals_; }
    void setDecimals(int d);
    double MinValue() const { return minValue_; }
    void setMinValue(double v) { minValue_ = v; }
    double MaxValue() const { return maxValue_; }
    void setMaxValue(double v) { maxValue_ = v; }
    bool ShowSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment a);

    // Called when the exit check fails (a beep when none is set).
    std::function<void(TNumEdit&)> OnOutOfRange;

    // The text shown while the control has no focus.
    QString displayText() const;

signals:
    // The control was left with a value that passed the exit check.
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void selectAllIfFocused();
    int decimals_ = 2;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool showSeparator_ = true;
    bool focusByClick_ = false; // the focus came with the mouse press being handled
};
