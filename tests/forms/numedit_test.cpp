#include "forms/NumEdit.h"
#include "platform/ui/sound.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kovra::numedit;

TEST(NumEditText, ReadsOnlyDigitsTheFirstSeparatorAndALeadingMinus)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"1.234,56", 1234.56}, {"-0,5", -0.5}, {"12-3", 123},     {"", 0},   {"-", 0}, {"abc", 0},
        {"1,2,3", 1.23},       {" 7 ", 7},     {"-1.000", -1000}, {"0,", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumEditText, FormatsFixedAndWithThousandsSeparators)
{
    EXPECT_EQ(formatFixed(1234567.891, 2), "1234567,89");
    EXPECT_EQ(formatSeparated(1234567.891, 2), "1.234.567,89");
    EXPECT_EQ(formatSeparated(-1234.5, 3), "-1.234,500");
    EXPECT_EQ(formatSeparated(999, 0), "999");
    EXPECT_EQ(formatSeparated(1000, 0), "1.000");
    EXPECT_EQ(formatFixed(-0.001, 2), "0,00");
    EXPECT_EQ(formatFixed(12, 0), "12");
}

TEST(NumEditRange, BoundsAndTheMinimumOnlyCase)
{
    const struct {
        double value, min, max;
        bool accepted;
    } cases[] = {
        {0, 0, 0, true},    {-5, 0, 0, true}, // no range
        {0, 1, 100, false}, {101, 1, 100, false}, {1, 1, 100, true},  {100, 1, 100, true},
        {5, 1, 0, false},   {1, 1, 0, false},     {0.5, 1, 0, false}, // a minimum alone takes none
        {-3, 0, 10, false}, {10, 0, 10, true},                        // only a maximum: from 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(rangeAccepts(c.value, c.min, c.max), c.accepted) << c.value << " in " << c.min << ".." << c.max;
}

namespace {
struct KeyCase {
    const char* text;
    int cursor;
    int selStart;
    int selLength;
    char key;
    int decimals;
    KeyOutcome outcome;
    const char* textAfter; // the edit's text once the key is applied
    int cursorAfter;
};

// Applies the filter the way the control does.
std::pair<KeyOutcome, EditState> apply(const KeyCase& c)
{
    EditState st{QString::fromUtf8(c.text), c.cursor, c.selStart, c.selLength};
    QChar key = QChar(c.key);
    KeyOutcome o = filterKey(st, key, c.decimals);
    if (o == KeyOutcome::Insert) {
        if (st.selLength > 0) {
            st.text.remove(st.selStart, st.selLength);
            st.cursor = st.selStart;
        }
        if (key == QChar(8)) {
            if (st.cursor > 0) {
                st.text.remove(st.cursor - 1, 1);
                --st.cursor;
            }
        } else {
            st.cursor = std::min<int>(st.cursor, st.text.size());
            st.text.insert(st.cursor, key);
            ++st.cursor;
        }
    }
    return {o, st};
}
} // namespace

TEST(NumEditKeys, FilterFollowsTheDecimalsAndSignRules)
{
    const KeyCase cases[] = {
        // separator refused without decimals
        {"12", 2, 2, 0, ',', 0, KeyOutcome::Beep, "12", 2},
        // complete decimals, caret at the end: a digit beeps
        {"12,34", 5, 5, 0, '5', 2, KeyOutcome::Beep, "12,34", 5},
        // caret between 3 and 4: the new digit pushes the last decimal out
        {"12,34", 4, 4, 0, '5', 2, KeyOutcome::Insert, "12,35", 5},
        // backspace at the end still works
        {"12,34", 5, 5, 0, '\b', 2, KeyOutcome::Insert, "12,3", 4},
        // backspace before the end: the last character goes first, then the one before the caret
        {"12,34", 4, 4, 0, '\b', 2, KeyOutcome::Insert, "12,", 3},
        // a second separator only moves the caret behind the first
        {"12,34", 1, 1, 0, ',', 2, KeyOutcome::Consumed, "12,34", 3},
        // a point is the decimal separator
        {"12", 2, 2, 0, '.', 2, KeyOutcome::Insert, "12,", 3},
        // separator typed early cuts what would exceed the decimals
        {"12345", 1, 1, 0, ',', 2, KeyOutcome::Insert, "1,23", 2},
        // the minus key toggles the sign, keeping the caret on its digit
        {"12,00", 2, 2, 0, '-', 2, KeyOutcome::Consumed, "-12,00", 3},
        {"-12,00", 3, 3, 0, '-', 2, KeyOutcome::Consumed, "12,00", 2},
        {"0,00", 1, 1, 0, '-', 2, KeyOutcome::Consumed, "0,00", 1},
        // with all selected, minus replaces the text
        {"12,00", 0, 0, 5, '-', 2, KeyOutcome::Insert, "-", 1},
        // nothing before the minus sign
        {"-12", 0, 0, 0, '5', 2, KeyOutcome::Beep, "-12", 0},
        // letters beep
        {"12", 2, 2, 0, 'a', 2, KeyOutcome::Beep, "12", 2},
        // a digit in the integer part of a number with complete decimals
        {"12,34", 1, 1, 0, '9', 2, KeyOutcome::Insert, "192,34", 2},
    };
    for (const auto& c : cases) {
        auto [outcome, st] = apply(c);
        EXPECT_EQ(int(outcome), int(c.outcome)) << c.text << " key " << c.key;
        EXPECT_EQ(st.text, QString::fromUtf8(c.textAfter)) << c.text << " key " << c.key;
        EXPECT_EQ(st.cursor, c.cursorAfter) << c.text << " key " << c.key;
    }
}

class NumEditWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(window.get());
        edit = new TNumEdit(window.get());
        other = new QLineEdit(window.get());
        l->addWidget(edit);
        l->addWidget(other);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    std::unique_ptr<QWidget> window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(NumEditWidget, ShowsSeparatorsOnlyWithoutFocus)
{
    edit->setDecimals(2);
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->displayText(), "1.234.567,89");
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "1234567,89");
    EXPECT_EQ(edit->selectedText(), "1234567,89");
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->displayText(), "1234567,89");
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), "1234568");
}

TEST_F(NumEditWidget, TypingFollowsTheFilter)
{
    edit->setDecimals(2);
    edit->setValue(0);
    edit->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(edit, "1234.5x6");
    EXPECT_EQ(edit->text(), "1234,56");
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(edit->Value(), -1234.56);
}

TEST_F(NumEditWidget, OutOfRangeKeepsTheFocusAndSoDoesAMinimumAlone)
{
    int outOfRange = 0;
    int exits = 0;
    edit->OnOutOfRange = [&](TNumEdit&) { ++outOfRange; };
    QObject::connect(edit, &TNumEdit::exited, [&] { ++exits; });
    edit->setMinValue(1);
    edit->setMaxValue(100);
    edit->setValue(101);
    edit->setFocus();
    QApplication::processEvents();
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());

    // A value in the range lets the focus go.
    edit->setValue(50);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(other->hasFocus());

    // A minimum alone (say 1, MaxValue 0) is a range from 1 to 0: no value leaves it, the minimum
    // itself and a value far above it included.
    edit->setMaxValue(0);
    for (double v : {1.0, 5.0, 5000.0}) {
        edit->setFocus();
        QApplication::processEvents();
        edit->setValue(v);
        other->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(edit->hasFocus()) << v;
    }
    EXPECT_EQ(outOfRange, 4);
    EXPECT_EQ(exits, 1);
}

// A read-only control keeps its value whatever is typed into it: digits, the separator, the
// minus toggle and Backspace change nothing.
TEST_F(NumEditWidget, ReadOnlyIgnoresEveryTypedKey)
{
    edit->setDecimals(2);
    edit->setValue(12);
    edit->setReadOnly(true);
    edit->setFocus();
    QApplication::processEvents();
    edit->setCursorPosition(2);
    const struct {
        const char* name;
        Qt::Key key;
        char text;
    } keys[] = {{"digit", Qt::Key_5, '5'},
                {"separator", Qt::Key_Comma, ','},
                {"minus", Qt::Key_Minus, '-'},
                {"backspace", Qt::Key_Backspace, '\b'}};
    for (const auto& k : keys) {
        QTest::keyClick(edit, k.key, Qt::NoModifier);
        QTest::keyClick(edit, k.text);
        EXPECT_EQ(edit->text(), "12,00") << k.name;
        EXPECT_DOUBLE_EQ(edit->Value(), 12.0) << k.name;
    }
}

// A click on a control without the focus selects its whole text; a click on the focused control
// only moves the caret.
TEST_F(NumEditWidget, ClickSelectsAllOnlyWhenTheFocusArrives)
{
    edit->setDecimals(2);
    edit->setValue(1234.5);
    other->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(edit->hasFocus());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(4, edit->height() / 2));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), "1234,50");
    EXPECT_EQ(edit->selectedText(), "1234,50");

    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 4, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), "");
}

namespace {
// Records the beeps while it lives, then puts the previous sound service back.
struct SomGravado {
    SomGravado()
    {
        auto s = std::make_unique<kovra::ui::RecordingSound>();
        som = s.get();
        anterior = kovra::ui::setSoundService(std::move(s));
    }
    ~SomGravado() { kovra::ui::setSoundService(std::move(anterior)); }
    kovra::ui::RecordingSound* som;
    std::unique_ptr<kovra::ui::SoundService> anterior;
};
} // namespace

// Control keys other than copy, paste and cut beep and change nothing, as letters do; keys the
// window handles (Enter, Esc, Tab) and Delete are not the filter's.
TEST_F(NumEditWidget, ControlKeysOtherThanCopyPasteAndCutBeep)
{
    SomGravado gravado;
    auto* som = gravado.som;
    edit->setDecimals(2);
    edit->setValue(12);
    edit->setFocus();
    QApplication::processEvents();
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "3"); // an undo step for Ctrl+Z to take back
    ASSERT_EQ(edit->text(), "123,00");
    const struct {
        const char* nome;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* texto;
    } teclas[] = {{"Ctrl+Z as the window system sends it", Qt::Key_Z, Qt::ControlModifier, "\x1a"},
                  {"Ctrl+Z without its control character", Qt::Key_Z, Qt::ControlModifier, "z"},
                  {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01"},
                  {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, "\x7f"}};
    for (const auto& t : teclas) {
        const int antes = som->beeps;
        QKeyEvent e(QEvent::KeyPress, t.key, t.mods, QString::fromLatin1(t.texto));
        QApplication::sendEvent(edit, &e);
        EXPECT_EQ(som->beeps, antes + 1) << t.nome;
        EXPECT_EQ(edit->text(), "123,00") << t.nome;
    }
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(edit->hasSelectedText());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "123,00");
    const int antes = som->beeps;
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(som->beeps, antes);
}

// Digits that would take the value beyond what a number can hold are refused: 400 typed digits
// leave the longest number that still has a value, never "inf".
TEST_F(NumEditWidget, DigitsBeyondANumbersRangeAreRefused)
{
    SomGravado gravado;
    auto* som = gravado.som;
    edit->setDecimals(0);
    edit->setValue(0);
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClicks(edit, QString(400, u'9'));
    EXPECT_TRUE(std::isfinite(edit->Value()));
    EXPECT_EQ(edit->text().size(), 308);
    EXPECT_EQ(som->beeps, 400 - 308);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->displayText().contains(u'i'));
}

// Pasting goes by the same rule: 400 pasted nines are refused whole, with a beep, and the edit
// keeps its value; a paste that still has a value goes in.
TEST_F(NumEditWidget, APasteBeyondANumbersRangeIsRefusedWhole)
{
    SomGravado gravado;
    auto* som = gravado.som;
    edit->setDecimals(0);
    edit->setValue(12);
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QApplication::clipboard()->setText(QString(400, u'9'));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(edit->Value(), 12.0);
    EXPECT_GE(som->beeps, 1);
    edit->selectAll();
    edit->paste(); // the context menu's way
    EXPECT_EQ(edit->text(), "12");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(edit->displayText().contains(u'i'));

    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QApplication::clipboard()->setText("345");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Value(), 345.0);
}
