// The listing of a browse window: column placement and alignment, the page turning to landscape,
// the logo, and the listing read back from its PDF.
#include "fixture.h"

#include "forms/C_EntryGrid5.h"
#include "forms/C_Listagem5.h"
#include "forms/C_Preview.h"
#include "pdf_tools.h"
#include "platform/report/render.h"
#include "platform/ui/dbcontrols.h"

#include <QApplication>
#include <QHeaderView>

using namespace kovra;
using namespace kovra::forms;
using kovra::test::FormsDb;
using kovra::test::Runner;

namespace {

using Tipo = db::FieldType;
using Grade = TipoGradeListagem;

// Checks how a grid becomes a printed listing, first as plain calculation and then through real
// windows and PDF files. The table-driven cases feed column widths and field types straight to the
// placement and alignment functions. The database tests build a grid over a query, let the listing
// form take its columns, lay out the report and read text and page size back from the PDF. The
// last test goes the whole way from a browse window's print button to a PDF saved from the
// preview.
struct CasoColocacao {
    const char* nome;
    std::vector<ColunaListagem> colunas;
    Grade grade;
    // Compared one for one with the kept columns, so a dropped column has no entry here or in
    // campos.
    std::vector<double> lefts; // of the columns kept, in order
    std::vector<std::string> campos;
    bool paisagem;
};

// Case names in test listings, not the bytes of the case.
void PrintTo(const CasoColocacao& c, std::ostream* os) { *os << c.nome; }

// The name fills both of the first two members; type and visibility default to a visible string
// column, so a case spells out only what it is about.
ColunaListagem col(const char* campo, int largura, Tipo tipo = Tipo::String, bool visivel = true)
{
    return ColunaListagem{campo, campo, largura, tipo, visivel};
}

class Colocacao : public ::testing::TestWithParam<CasoColocacao> {};

TEST_P(Colocacao, PlacesKeepsAndTurnsThePage)
{
    const CasoColocacao& c = GetParam();
    const ColocacaoListagem r = ColocaColunas(c.colunas, c.grade);
    std::vector<double> lefts;
    std::vector<std::string> campos;
    for (const ColunaColocada& k : r.colunas) {
        lefts.push_back(k.left);
        campos.push_back(k.coluna.campo);
        // Holds for each kept column: its right edge may touch the detail width but not pass it.
        EXPECT_LE(k.left + k.width, r.larguraDetalhe);
    }
    EXPECT_EQ(lefts, c.lefts);
    EXPECT_EQ(campos, c.campos);
    EXPECT_EQ(r.paisagem, c.paisagem);
    // The detail is 718 wide in portrait and 1046 in landscape. The footer shift is the
    // difference, 1046 - 718 = 328.
    EXPECT_EQ(r.larguraDetalhe, c.paisagem ? 1046.0 : 718.0);
    EXPECT_EQ(r.deslocamentoRodape, c.paisagem ? 328.0 : 0.0);
}

// Columns start at 1 and leave a gap of 10: widths 100 and 200 give lefts 1, 111 and 321. A width
// of 717 ends at 1 + 717 = 718 and still fits portrait. In DropThenLaterFit, D would end at 931 +
// 300 = 1231, past 1046, and is dropped; E takes the same left and ends at 1031; F would start at
// 1041, end at 1061 and is dropped too. A dropped column uses no space, but it can still turn the
// page, as the 1100-wide one does.
INSTANTIATE_TEST_SUITE_P(
    Listagem, Colocacao,
    ::testing::Values(
        CasoColocacao{"PortraitFit",
                      {col("A", 100), col("B", 200), col("C", 387)},
                      Grade::DataGrid,
                      {1, 111, 321},
                      {"A", "B", "C"},
                      false},
        CasoColocacao{"PortraitExactEdge", {col("A", 717)}, Grade::DataGrid, {1}, {"A"}, false},
        CasoColocacao{"LandscapeTurn",
                      {col("A", 300), col("B", 300), col("C", 300)},
                      Grade::DataGrid,
                      {1, 311, 621},
                      {"A", "B", "C"},
                      true},
        CasoColocacao{"DropThenLaterFit",
                      {col("A", 300), col("B", 300), col("C", 300), col("D", 300), col("E", 100), col("F", 20)},
                      Grade::DataGrid,
                      {1, 311, 621, 931},
                      {"A", "B", "C", "E"},
                      true},
        CasoColocacao{
            "FirstTooWideIsDroppedAndNextStartsAt1", {col("A", 1100), col("B", 50)}, Grade::DataGrid, {1}, {"B"}, true},
        CasoColocacao{"NoColumns", {}, Grade::DataGrid, {}, {}, false},
        CasoColocacao{"HiddenColumnOfDataGridIsPrinted",
                      {col("A", 100), col("H", 50, Tipo::String, false), col("B", 100)},
                      Grade::DataGrid,
                      {1, 111, 171},
                      {"A", "H", "B"},
                      false},
        CasoColocacao{"HiddenColumnOfTableViewIsPrinted",
                      {col("A", 100), col("H", 50, Tipo::String, false)},
                      Grade::TableView,
                      {1, 111},
                      {"A", "H"},
                      false},
        CasoColocacao{"HiddenColumnOfBandedViewIsLeftOut",
                      {col("A", 100), col("H", 50, Tipo::String, false), col("B", 100)},
                      Grade::BandedView,
                      {1, 111},
                      {"A", "B"},
                      false}),
    [](const ::testing::TestParamInfo<CasoColocacao>& i) { return std::string(i.param.nome); });

struct CasoAlinhamento {
    const char* nome;
    Tipo tipo;
    Grade grade;
    Qt::Alignment esperado;
};

void PrintTo(const CasoAlinhamento& c, std::ostream* os) { *os << c.nome; }

class Alinhamento : public ::testing::TestWithParam<CasoAlinhamento> {};

// In a DataGrid the numeric types go right and string, date and memo go left. In the two view
// kinds string and date go right as well, while a boolean stays left.
TEST_P(Alinhamento, ByFieldTypeAndGridKind)
{
    EXPECT_EQ(AlinhamentoListagem(GetParam().tipo, GetParam().grade), GetParam().esperado);
}

// The last argument turns each case's nome into the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Listagem, Alinhamento,
    ::testing::Values(CasoAlinhamento{"IntegerDataGrid", Tipo::Integer, Grade::DataGrid, Qt::AlignRight},
                      CasoAlinhamento{"FloatDataGrid", Tipo::Float, Grade::DataGrid, Qt::AlignRight},
                      CasoAlinhamento{"StringDataGrid", Tipo::String, Grade::DataGrid, Qt::AlignLeft},
                      CasoAlinhamento{"DateTimeDataGrid", Tipo::DateTime, Grade::DataGrid, Qt::AlignLeft},
                      CasoAlinhamento{"MemoDataGrid", Tipo::Memo, Grade::DataGrid, Qt::AlignLeft},
                      CasoAlinhamento{"StringTableView", Tipo::String, Grade::TableView, Qt::AlignRight},
                      CasoAlinhamento{"DateTimeBandedView", Tipo::DateTime, Grade::BandedView, Qt::AlignRight},
                      CasoAlinhamento{"FloatBandedView", Tipo::Float, Grade::BandedView, Qt::AlignRight},
                      CasoAlinhamento{"BooleanTableView", Tipo::Boolean, Grade::TableView, Qt::AlignLeft}),
    [](const ::testing::TestParamInfo<CasoAlinhamento>& i) { return std::string(i.param.nome); });

} // namespace

// A grid over the test table with the given screen widths.
struct GradeTeste {
    // The query is only referenced and must outlive this object. The data source is declared
    // before the grid, so it is destroyed after it.
    explicit GradeTeste(db::Query& q, const std::vector<int>& larguras) : ds(nullptr, &q)
    {
        // The data source comes first because the grid's columns come from it; the width loop is
        // bounded by the column count. Surplus widths are ignored.
        grid.setDataSource(&ds);
        grid.resize(1600, 400);
        for (size_t i = 0; i < larguras.size() && static_cast<int>(i) < grid.model()->columnCount(); ++i)
            grid.setColumnWidth(static_cast<int>(i), larguras[i]);
    }
    ui::DataSource ds;
    ui::TDBGrid grid;
};

TEST_F(FormsDb, ListingFromAGridReadsBackFromItsPdf)
{
    auto q = mainQuery();
    q->open();
    GradeTeste g(*q, {80, 120, 300, 200, 250});
    g.grid.setColumnHidden(1, true); // hidden: still listed, with its width
    TF_Listagem5 l;
    // An empty image stands in for the logo, so the result does not depend on loading one.
    l.Logotipo = [] { return std::make_unique<QImage>(); };
    l.CriaRelatorio(g.grid);
    l.QRLabel1().text = QStringLiteral("Listagem Categorias");
    // A fixed clock makes the printed issue time predictable: day 45000 with half a day added
    // prints as 15/03/2023 12:00:00.
    l.Report.now = [] { return 45000.5; };
    // An assertion that stops the test, since the lines below index into the columns. All five fit
    // in landscape: the last starts at 741 and ends at 741 + 250 = 991, below 1046.
    ASSERT_EQ(l.Colocacao.colunas.size(), 5u);
    // Qt reports a size of 0 for a hidden section, so 120 shows that the listing uses the width
    // the column had before it was hidden.
    EXPECT_EQ(l.Colocacao.colunas[1].width, 120);
    EXPECT_EQ(l.Colocacao.colunas[1].coluna.campo, "CODIGO");
    EXPECT_TRUE(l.Colocacao.paisagem);                             // 1 + 80 + 120 + 300 + 200 + 40 passes 718
    EXPECT_EQ(l.Colocacao.colunas[0].alinhamento, Qt::AlignRight); // ID
    EXPECT_EQ(l.Colocacao.colunas[2].alinhamento, Qt::AlignLeft);  // DESCRICAO
    // Footer items keep their portrait position plus the shift: 393 + 328 = 721 here, and 678 +
    // 328 = 1006 for the next one.
    EXPECT_EQ(l.QRBand4().find("QRLabel5")->left, 393 + 328);
    EXPECT_EQ(l.QRBand4().find("QRSysData2")->left, 718 - 40 + 328);

    const QString pdf = dir.filePath("listagem.pdf");
    ASSERT_TRUE(report::writePdf(l.Report.layout(), pdf, l.QRLabel1().text));
    // The size is in points, with a tolerance of one point for rounding in the PDF.
    const QSizeF size = kovra::testing::pdfPageSize(pdf);
    EXPECT_NEAR(size.width(), 841.89, 1.0); // A4 landscape
    EXPECT_NEAR(size.height(), 595.28, 1.0);
    EXPECT_EQ(kovra::testing::pdfPages(pdf), 1);
    const QString text = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(text.contains("Listagem Categorias"));
    EXPECT_TRUE(text.contains("KOVRA - Sistemas Corporativos"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Emissão:")));
    EXPECT_TRUE(text.contains("15/03/2023 12:00:00"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("Página:")));
    EXPECT_TRUE(text.contains("Costela 100%"));
    EXPECT_TRUE(text.contains("D'AVILA")); // the hidden column
    // Either heading is accepted, the accented title or the bare field name.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Descrição")) || text.contains("DESCRICAO"));
}

TEST_F(FormsDb, NarrowGridGivesAPortraitListing)
{
    auto q = mainQuery();
    q->open();
    // The last column starts at 471 and ends at 571, within 718, so the page stays upright and the
    // footer label keeps its left of 393.
    GradeTeste g(*q, {60, 80, 200, 90, 100});
    TF_Listagem5 l;
    l.Logotipo = [] { return std::make_unique<QImage>(); };
    l.CriaRelatorio(g.grid);
    EXPECT_FALSE(l.Colocacao.paisagem);
    EXPECT_EQ(l.Report.page.orientation, report::Orientation::Portrait);
    EXPECT_EQ(l.QRBand4().find("QRLabel5")->left, 393);
    const QString pdf = dir.filePath("retrato.pdf");
    ASSERT_TRUE(report::writePdf(l.Report.layout(), pdf, "x"));
    EXPECT_NEAR(kovra::testing::pdfPageSize(pdf).width(), 595.28, 1.0);
}

// With no dataset there are no columns to place: both bands stay empty, yet the layout still
// yields one page.
TEST_F(FormsDb, GridWithoutDatasetGivesAnEmptyListing)
{
    ui::TDBGrid grid;
    TF_Listagem5 l;
    l.CriaRelatorio(grid);
    EXPECT_TRUE(l.DetailBand1().elements.empty());
    EXPECT_TRUE(l.ColumnHeaderBand1().elements.empty());
    EXPECT_EQ(l.Report.layout().size(), 1u);
}

TEST_F(FormsDb, LogoIsLoadedOnceAndAFailureKeepsTheDesignPicture)
{
    TF_Listagem5 l;
    int calls = 0;
    // The loader counts its calls before it throws, so a failed attempt is counted too.
    l.Logotipo = [&]() -> std::unique_ptr<QImage> {
        ++calls;
        throw DatabaseError("no company");
    };
    // The picture is taken before any layout, to compare with what remains after the failure.
    const QImage design = l.QRImage1().image;
    // Two layouts but one call: the failure is not retried, and the exception does not escape from
    // layout().
    l.Report.layout();
    l.Report.layout();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(l.QRImage1().image, design);

    TF_Listagem5 comLogo;
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The loader is set after construction, so the image must be fetched during layout(). QImage
    // compares by content, so a copy is enough.
    comLogo.Logotipo = [&] { return std::make_unique<QImage>(logo); };
    comLogo.Report.layout();
    EXPECT_EQ(comLogo.QRImage1().image, logo);
}

namespace {
class BrowseListagem : public TF_EntryGrid5 {
public:
    BrowseListagem()
    {
        // The listing's title is built from this caption: "Categorias" is expected as "Listagem
        // Categorias" in the PDF.
        setWindowTitle(QStringLiteral("Categorias"));
        MainTable->setSql({"SELECT ID, CODIGO, DESCRICAO FROM KOVRA_VEN.CATEGORIA ORDER BY ID"});
        Grid = new ui::TDBGrid(ClientArea);
        Grid->setDataSource(DS_MainTable.get());
        ClientLayout->addWidget(Grid);
    }
};
} // namespace

TEST_F(FormsDb, BrowsePrintShowsTheListingWholePageAndSavesItAsPdf)
{
    BrowseListagem w;
    w.show();
    QApplication::processEvents();
    // Printing needs the button enabled, which is checked after the window is shown and its
    // pending events have run.
    ASSERT_TRUE(w.B_Print->isEnabled());
    QString pdf = dir.filePath("browse.pdf");
    bool shown = false;
    // Takes over when the preview is about to run modally, so everything about the preview is
    // checked inside this callback.
    Runner runner([&](QDialog& d) {
        auto* p = qobject_cast<TF_Preview*>(&d);
        // An ASSERT cannot be used in a lambda that returns a value, hence the expectation
        // followed by an explicit return.
        EXPECT_NE(p, nullptr);
        if (!p)
            return 0;
        shown = true;
        EXPECT_TRUE(p->Executed());
        EXPECT_EQ(p->AdrockComboBox1->currentText(), QString::fromUtf8("Página Inteira"));
        EXPECT_EQ(p->ppViewer1->zoomMode(), PageViewer::ZoomMode::WholePage);
        EXPECT_FALSE(p->B_SalvaPdf->isHidden());
        // Replaces the file chooser with a fixed path, so that the save button writes the PDF
        // without asking.
        p->EscolheArquivoPdf = [&](QWidget*) { return pdf; };
        p->B_SalvaPdf->click();
        return 0;
    });
    w.B_Print->click();
    // Without this check the test could miss that no preview was opened, as the expectations in
    // the callback would simply not run.
    EXPECT_TRUE(shown);
    const QString text = kovra::testing::pdfText(pdf);
    EXPECT_TRUE(text.contains("Listagem Categorias")) << text.toStdString();
    // A product name from the table's rows shows that the saved file holds data and not just the
    // title.
    EXPECT_TRUE(text.contains("Fraldinha"));
}
