// The caption check of the widget tests (support/window_fit.h) over small windows that each show one
// fault an operator sees: a cut caption, two captions on one another, a grid titled with a column
// name, room kept for a missing picture.
#include "support/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace kovra::test;
using ::testing::IsEmpty;

namespace {

// Makes an empty top-level window for a test to fill. The caller owns it, and the widgets made
// with it as parent are deleted with it. Its object name matters, because a finding repeats it to
// tell which window is at fault.
std::unique_ptr<QWidget> window(const char* name)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Layouts give widgets their final places only once the window is shown and the pending events
// have run. Measuring earlier would judge provisional sizes.
void showAndLayOut(QWidget& w)
{
    w.show();
    QApplication::processEvents();
}

// Builds a table with two rows and the given titles. setModel() does not take ownership, so the
// model gets the parent too and is freed with the window. The fault cases look for the view under
// the name "Grid".
QTableView* grid(QWidget* parent, const QStringList& titles)
{
    auto* model = new QStandardItemModel(2, int(titles.size()), parent);
    model->setHorizontalHeaderLabels(titles);
    auto* view = new QTableView(parent);
    view->setObjectName(QStringLiteral("Grid"));
    view->setModel(model);
    return view;
}

// Text only by default, so a button without an icon keeps no room for one; the cases about
// pictures change the style afterwards.
QToolButton* toolButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// A window laid out as a window should be: nothing to report.
std::unique_ptr<QWidget> wellLaidOut()
{
    auto w = window("TF_Bom");
    auto* layout = new QVBoxLayout(w.get());
    auto* bar = new QToolBar(w.get());
    // Without this style the actions, which have no icon, could leave room for a picture and spoil
    // the window that must pass.
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(QStringLiteral("<F1> Sair"));
    bar->addAction(QStringLiteral("<F8> Configurar"));
    layout->addWidget(bar);
    auto* box = new QGroupBox(QStringLiteral("Endereçamento"), w.get());
    auto* inner = new QHBoxLayout(box);
    inner->addWidget(new QLabel(QStringLiteral("Câmara:"), box));
    inner->addWidget(new QPushButton(QStringLiteral("&Confirmar"), box));
    layout->addWidget(box);
    auto* tabs = new QTabWidget(w.get());
    // The page needs no parent here: addTab() hands it to the tab widget.
    tabs->addTab(new QWidget, QStringLiteral("Pallets"));
    tabs->addTab(new QWidget, QStringLiteral("Etiquetas"));
    layout->addWidget(tabs);
    // ID_PALLET is a raw column name on purpose. It is hidden below, which checks that only
    // visible titles are judged.
    auto* view = grid(w.get(), {QStringLiteral("ID_PALLET"), QStringLiteral("Pallet"), QStringLiteral("Câmara")});
    view->hideColumn(0); // a key column the operator does not see
    // Widens the columns to their titles as well as their cells; the cells are empty, so the
    // titles decide.
    view->resizeColumnsToContents();
    layout->addWidget(view);
    w->resize(640, 480);
    return w;
}

// One window with a fault and the finding expected for it. The build is a function because the
// table is filled before main() runs, when no QApplication exists and no widget may be made.
struct FaultCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> build;
    const char* widget;  // the path the finding names
    const char* text;    // (a part of) the caption it names
    const char* problem; // a part of its problem
};

// Must stand in the namespace of FaultCase, where the test library finds it by the argument's
// type. Without it a failure would print the raw bytes of the case.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class WindowFitFault : public ::testing::TestWithParam<FaultCase> {};

TEST(WindowFit, WellLaidOutWindowHasNoFinding)
{
    // Guards against false alarms: a rule made too strict for the fault cases below shows up here.
    auto w = wellLaidOut();
    showAndLayOut(*w);
    EXPECT_THAT(checkWindowFit(*w), IsEmpty());
}

// A name that only shows, from its start and whole in its hint, is no finding however long.
TEST(WindowFit, ANameCutAtItsEndAndWholeInItsHintPasses)
{
    auto w = window("TF_Nome");
    auto* e = new QLineEdit(w.get());
    // Read-only is what makes this a name that merely shows. An edit the operator can type in is
    // expected to be wide enough for its text, as in the edPeso case.
    e->setReadOnly(true);
    e->setGeometry(0, 0, 80, 24);
    e->setText(QStringLiteral("FRIGORIFICO VALE VERDE LTDA - FILIAL SERRA"));
    // setText() leaves the caret at the end, which scrolls a long text so that its start is
    // hidden. Moving the caret back after it brings the first letters into view; the
    // NameCutAtItsStart case is the same edit without this step.
    e->setCursorPosition(0);
    e->setToolTip(e->text());
    auto* l = new QLabel(QStringLiteral("CORTES RESFRIADOS"), w.get());
    // At 40 pixels the label is too narrow for its text; the hint holding the whole text is what
    // lets it pass.
    l->setGeometry(0, 30, 40, 24);
    l->setToolTip(l->text());
    auto* m = new QLabel(QStringLiteral("&Campo"), w.get());
    // QLabel treats "&" as a mnemonic only when it has a buddy; otherwise it draws the sign
    // itself, which is the fault of the L_Campo case.
    m->setBuddy(e);
    m->setGeometry(0, 60, 120, 24);
    showAndLayOut(*w);
    EXPECT_THAT(checkWindowFit(*w), IsEmpty());
}

TEST(WindowFit, WindowNotShownIsAFinding)
{
    auto w = wellLaidOut();
    // showAndLayOut() is left out on purpose. One finding is expected, not a list of widgets with
    // unsettled sizes.
    const auto findings = checkWindowFit(*w);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].problem, QStringLiteral("window is not shown"));
}

TEST_P(WindowFitFault, IsFoundAndNamed)
{
    const FaultCase& c = GetParam();
    auto w = c.build();
    showAndLayOut(*w);
    const auto findings = checkWindowFit(*w);
    ASSERT_FALSE(findings.empty()) << "no finding";
    bool found = false;
    // The path, caption and problem must all match in the same finding, and the path must be
    // equal, not just contained. Further findings are allowed, since one fault may lead to others.
    for (const FitFinding& f : findings)
        found = found || (f.widget == QString::fromUtf8(c.widget) && f.text.contains(QString::fromUtf8(c.text)) &&
                          f.problem.contains(QString::fromUtf8(c.problem)));
    EXPECT_TRUE(found) << ::testing::PrintToString(findings);
    // Holds for the extra findings too: each names the top-level window, even when the widget lies
    // deeper.
    for (const FitFinding& f : findings)
        EXPECT_EQ(f.window, QString::fromLatin1(w->objectName().toLatin1()));
}

// Each entry builds its own window around one fault. The sizes are far from what the captions
// need, so that the outcome does not hang on a pixel more or less in the font.
const FaultCase faultCases[] = {
    {"WindowWiderThanAStationsScreen",
     [] {
         // The fault is the window's own, so the path expected is the window's name rather than a
         // child's.
         auto w = window("TF_Larga");
         w->resize(1349, 700);
         return w;
     },
     "TF_Larga", "", "does not fit a station's screen"},
    {"EditNarrowerThanItsText",
     [] {
         auto w = window("TF_Peso");
         auto* e = new QLineEdit(QStringLiteral("20,500"), w.get());
         e->setObjectName(QStringLiteral("edPeso"));
         // With no layout in the window, this geometry stays as set when the window is shown. The
         // same holds for the other cases that place their widgets by hand.
         e->setGeometry(0, 0, 25, 24);
         return w;
     },
     "edPeso", "20,500", "edit needs"},
    {"NameCutAtItsStart",
     [] {
         auto w = window("TF_Nome");
         auto* e = new QLineEdit(w.get());
         e->setObjectName(QStringLiteral("DBTextEntidade"));
         e->setReadOnly(true);
         e->setGeometry(0, 0, 80, 24);
         e->setText(QStringLiteral("FRIGORIFICO VALE VERDE LTDA - FILIAL SERRA")); // the caret at its end
         return w;
     },
     "DBTextEntidade", "FRIGORIFICO", "cut at its start"},
    {"ComboNarrowerThanItsItem",
     [] {
         auto w = window("TF_Combo");
         auto* c = new QComboBox(w.get());
         c->setObjectName(QStringLiteral("rgTipo"));
         // The first item added to an empty combo box becomes the current one, so this is the text
         // that has to fit.
         c->addItem(QStringLiteral("Transferência Produto"));
         c->setGeometry(0, 0, 60, 24);
         return w;
     },
     "rgTipo", "Transferência", "combo box needs"},
    {"LabelShowingARawMnemonic",
     [] {
         auto w = window("TF_Filtro");
         // No buddy is set, so the "&" is drawn as part of the caption.
         auto* l = new QLabel(QStringLiteral("&Campo"), w.get());
         l->setObjectName(QStringLiteral("L_Campo"));
         l->setGeometry(0, 0, 120, 24);
         return w;
     },
     "L_Campo", "&Campo", "raw mnemonic"},
    {"ToolButtonNarrowerThanItsCaption",
     [] {
         auto w = window("TF_Estreito");
         toolButton(w.get(), "B_Sair", "<F1> Sair")->setGeometry(0, 0, 30, 30);
         // The window is much larger than the button, so the button's own width is the fault and
         // not the window's edge.
         w->resize(200, 100);
         return w;
     },
     "B_Sair", "<F1> Sair", "caption needs"},
    {"ToolButtonsOnOneAnother",
     [] {
         auto w = window("TF_Sobrepostos");
         toolButton(w.get(), "B_Sair", "<F1> Sair")->setGeometry(0, 0, 120, 30);
         // The first button covers x 0 to 119 and this one starts at 60, so 60 pixels are shared.
         // The finding is expected on the first button and names this one in its problem.
         toolButton(w.get(), "B_Configurar", "<F8> Configurar")->setGeometry(60, 0, 140, 30);
         w->resize(300, 100);
         return w;
     },
     "B_Sair", "<F1> Sair", "overlaps B_Configurar (\"<F8> Configurar\")"},
    {"ToolButtonKeepingRoomForAMissingPicture",
     [] {
         auto w = window("TF_SemFigura");
         auto* b = toolButton(w.get(), "B_Imprime", "Imprime");
         // The style asks for a picture above the caption, but no icon is set. The button is large
         // enough for its caption, which leaves the empty place as the fault.
         b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
         b->setGeometry(0, 0, 120, 60);
         w->resize(200, 100);
         return w;
     },
     "B_Imprime", "Imprime", "room for a picture"},
    {"CaptionUnderAPictureCutAtTheBottom",
     [] {
         auto w = window("TF_MeiaLetra");
         auto* b = toolButton(w.get(), "B_Imprime", "Imprime");
         QPixmap picture(32, 32);
         picture.fill(Qt::darkGreen);
         b->setIcon(QIcon(picture));
         b->setIconSize(QSize(32, 32));
         b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
         // Of the 40 pixels of height the picture takes 32, which leaves 8 for the caption; the
         // width is ample.
         b->setGeometry(0, 0, 120, 40);
         w->resize(200, 100);
         return w;
     },
     "B_Imprime", "Imprime", "px of height"},
    {"LabelLowerThanItsFont",
     [] {
         auto w = window("TF_Rotulo");
         auto* l = new QLabel(QStringLiteral("Endereço Almoxarifado"), w.get());
         l->setObjectName(QStringLiteral("L_Endereco"));
         // Wide enough for the text but only 6 pixels high, so the letters are cut from top to
         // bottom.
         l->setGeometry(0, 0, 300, 6);
         w->resize(400, 100);
         return w;
     },
     "L_Endereco", "Endereço Almoxarifado", "px of height"},
    {"LabelCutByItsPanel",
     [] {
         auto w = window("TF_Painel");
         auto* panel = new QWidget(w.get());
         panel->setObjectName(QStringLiteral("P_Topo"));
         panel->setGeometry(0, 0, 100, 40);
         auto* l = new QLabel(QStringLiteral("Situação"), panel);
         l->setObjectName(QStringLiteral("L_Situacao"));
         // The label itself is wide enough, but it starts at 70 in a panel of 100, so only 30 of
         // its 200 pixels can be seen. The path expected joins panel and label with a slash.
         l->setGeometry(70, 0, 200, 30);
         w->resize(400, 100);
         return w;
     },
     "P_Topo/L_Situacao", "Situação", "cut off by the edge of P_Topo"},
    {"GroupBoxTitleWiderThanTheBox",
     [] {
         auto w = window("TF_Grupo");
         auto* g = new QGroupBox(QStringLiteral("Endereçamento do pallet na câmara"), w.get());
         g->setObjectName(QStringLiteral("GB_Endereco"));
         // The title is drawn in the frame, so the 60 pixels of the box limit it although the
         // window has room to spare.
         g->setGeometry(0, 0, 60, 60);
         w->resize(400, 100);
         return w;
     },
     "GB_Endereco", "Endereçamento do pallet na câmara", "wider than its box"},
    {"GridTitledWithAColumnName",
     [] {
         auto w = window("TF_Grade");
         auto* layout = new QVBoxLayout(w.get());
         // The same kind of title passes in wellLaidOut(), where its column is hidden; here it is
         // visible.
         layout->addWidget(grid(w.get(), {QStringLiteral("Pallet"), QStringLiteral("ID_CAMARA")}));
         w->resize(500, 300);
         return w;
     },
     "Grid", "ID_CAMARA", "raw column name"},
    {"GridColumnNarrowerThanItsTitle",
     [] {
         auto w = window("TF_Coluna");
         auto* layout = new QVBoxLayout(w.get());
         auto* view = grid(w.get(), {QStringLiteral("Qtde Etiquetas"), QStringLiteral("Origem")});
         // Works only after grid() has set the model, since the header has no column to resize
         // before that.
         view->setColumnWidth(0, 30);
         layout->addWidget(view);
         w->resize(500, 300);
         return w;
     },
     "Grid", "Qtde Etiquetas", "column title needs"},
    {"ToolBarTooNarrowForItsButtons",
     [] {
         auto w = window("TF_Barra");
         auto* bar = new QToolBar(w.get());
         bar->setObjectName(QStringLiteral("ToolBar"));
         bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
         // A tool bar moves the actions that do not fit behind its extension button. The last
         // caption is therefore the one looked for, and the finding belongs to the bar, not to a
         // button.
         for (const char* caption : {"<F1> Sair", "<F8> Configurar", "CodBar Manual", "Imprime"})
             bar->addAction(QString::fromLatin1(caption));
         bar->setGeometry(0, 0, 120, 40);
         w->resize(400, 100);
         return w;
     },
     "ToolBar", "Imprime", "too narrow"},
    {"TabOutOfItsBar",
     [] {
         auto w = window("TF_Abas");
         auto* tabs = new QTabWidget(w.get());
         tabs->setObjectName(QStringLiteral("PC_Abas"));
         for (const char* caption : {"Pallets do contrato", "Etiquetas impressas", "Câmaras"})
             tabs->addTab(new QWidget, QString::fromUtf8(caption));
         // The three tabs need more than 150 pixels, so the last one ends up beyond the visible
         // bar. The second part of the path expected is the object name Qt gives the bar inside a
         // tab widget.
         tabs->setGeometry(0, 0, 150, 100);
         w->resize(400, 200);
         return w;
     },
     "PC_Abas/qt_tabwidget_tabbar", "Câmaras", "outside its tab bar"},
};

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WindowFitFault, ::testing::ValuesIn(faultCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WindowFit, CaptionsShownListsWhatTheWindowDoesNotShow)
{
    auto w = wellLaidOut();
    // wellLaidOut() sets no title, so the test adds the one it asks for below.
    w->setWindowTitle(QStringLiteral("Endereçamento de Pallets"));
    showAndLayOut(*w);
    // Shown: the window's title, tool bar actions, the group box, a label, a button (its mnemonic
    // ignored), the current tab's text and the others', the grid's visible titles.
    EXPECT_THAT(
        checkCaptionsShown(*w, {QStringLiteral("Endereçamento de Pallets"), QStringLiteral("<F1> Sair"),
                                QStringLiteral("Endereçamento"), QStringLiteral("Câmara:"), QStringLiteral("Confirmar"),
                                QStringLiteral("Etiquetas"), QStringLiteral("Pallet"), QStringLiteral("Câmara")}),
        IsEmpty());
    // The hidden key column and a caption the window lacks are reported.
    const auto missing = checkCaptionsShown(*w, {QStringLiteral("ID_PALLET"), QStringLiteral("CodBar Manual")});
    // The captions not shown come back in the order they were asked for, which the two indexes
    // below rely on.
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].text, QStringLiteral("ID_PALLET"));
    EXPECT_EQ(missing[1].text, QStringLiteral("CodBar Manual"));
    EXPECT_EQ(missing[1].problem, QStringLiteral("is not shown"));
}

TEST(WindowFit, VisibleGridTitlesFollowTheShownOrder)
{
    auto w = window("TF_Ordem");
    auto* view = grid(w.get(), {QStringLiteral("ID_PALLET"), QStringLiteral("Pallet"), QStringLiteral("Tipo")});
    view->hideColumn(0);
    // moveSection() takes visual positions, and a hidden column keeps its own. Moving 2 to 1 turns
    // ID_PALLET, Pallet, Tipo into ID_PALLET, Tipo, Pallet; without the hidden first column, Tipo
    // and Pallet remain. The window need not be shown for this.
    view->horizontalHeader()->moveSection(2, 1);
    EXPECT_EQ(visibleGridTitles(*view), (QStringList{QStringLiteral("Tipo"), QStringLiteral("Pallet")}));
}

TEST(WindowFit, RawColumnNames)
{
    // A raw name has capitals joined by an underscore, digits allowed. CNPJ has no underscore,
    // Qtde_Etiquetas has small letters, and a lone underscore has no letter at all, so these
    // remain ordinary titles.
    const std::pair<const char*, bool> cases[] = {
        {"ID_PALLET", true}, {"QTDE_ETIQUETAS", true},  {"TIPO_2", true}, {"Pallet", false},
        {"CNPJ", false},     {"Qtde_Etiquetas", false}, {"_", false},     {"", false},
    };
    for (const auto& [title, raw] : cases)
        EXPECT_EQ(isRawColumnName(QString::fromLatin1(title)), raw) << title;
}

} // namespace
