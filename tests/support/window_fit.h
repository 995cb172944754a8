#pragma once
// What an operator sees of a shown window's texts: every visible caption (buttons, tool buttons,
// labels, group box titles, tab texts, grid column titles) drawn whole in its widget's font, no two
// visible sibling captions on top of one another, no grid titled with a raw column name, no tool
// button keeping room for a picture it does not have. The checks read the widgets as they are laid
// out, so the window must be shown (offscreen is enough) and its events processed.
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace kovra::test {

struct FitFinding {
    QString window;  // the window's object name (or its class when it has none)
    QString widget;  // the widget's path of object names below the window
    QString text;    // the caption concerned
    QString problem; // what is wrong, in plain words
};

// The screen of a reception station.
inline constexpr int kStationScreenWidth = 1280;
inline constexpr int kStationScreenHeight = 1024;

// Every finding of `window` (which must be shown); empty when all its captions are whole. Besides
// the captions: the window lies within a station's screen; every edit shows its text whole (an edit
// that only shows a name shows it from its start, cut at its end, whole in its hint), a combo box
// its current item; no caption shows a raw mnemonic "&" (a label without a buddy, a grid title).
std::vector<FitFinding> checkWindowFit(const QWidget& window);

// The edits of `window` named in `longest` that are narrower than the longest value their field
// takes (a product code, a weight in its mask, a date), each as a finding.
std::vector<FitFinding> checkEditRoom(const QWidget& window, const std::vector<std::pair<QString, QString>>& longest);

// The captions and grid titles of `expected` that `window` does not show, each as a finding: a
// caption is shown when a visible button, label, group box, tab or grid column carries it (mnemonic
// ampersands ignored).
std::vector<FitFinding> checkCaptionsShown(const QWidget& window, const QStringList& expected);

// A grid column title that is a raw column name: all upper case with an underscore ("ID_PALLET").
bool isRawColumnName(const QString& title);

// The column titles a grid shows (hidden columns left out), in the order it shows them.
QStringList visibleGridTitles(const QAbstractItemView& grid);

std::ostream& operator<<(std::ostream& out, const FitFinding& finding);
// Readable in googletest's messages (EXPECT_THAT(findings, IsEmpty()) prints each one).
void PrintTo(const FitFinding& finding, std::ostream* out);

} // namespace kovra::test
