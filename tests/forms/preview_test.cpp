// The preview window's page box keys on a three-page report, and its zoom list.
#include "fixture.h"

#include "forms/C_Preview.h"
#include "platform/report/printer_choice.h"
#include "support/window_fit.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gmock/gmock.h>

using namespace kovra;
using namespace kovra::forms;
using kovra::test::FormsDb;
using kovra::test::Runner;

namespace {

class PreviewDb : public FormsDb {
protected:
    void SetUp() override
    {
        FormsDb::SetUp();
        for (int id = 4; id <= 130; ++id)
            session->execute("INSERT INTO KOVRA_VEN.CATEGORIA (ID, CODIGO, DESCRICAO) VALUES (:id, 'C', :d)",
                             {{"id", id}, {"d", "Linha " + std::to_string(id)}});
        q = std::make_unique<db::Query>(session);
        q->setSql({"SELECT ID, DESCRICAO FROM KOVRA_VEN.CATEGORIA ORDER BY ID"});
        q->open();
        relatorio.dataSet = q.get();
        relatorio.title = QStringLiteral("Teste");
        relatorio.pageHeader.height = 30;
        relatorio.pageHeader.add(
            report::Element{.kind = report::ElementKind::Label, .width = 300, .text = QStringLiteral("Teste")});
        relatorio.detail.height = 20;
        relatorio.detail.add(
            report::Element{.kind = report::ElementKind::DataText, .width = 300, .field = "DESCRICAO"});
        relatorio.pageFooter.height = 20;
        relatorio.pageFooter.add(report::Element{.kind = report::ElementKind::PageNumber, .width = 100});
    }
    std::unique_ptr<db::Query> q;
    report::Report relatorio;
};

void tecla(TF_Preview& p, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QTest::keyClick(p.NumEdit1, static_cast<Qt::Key>(key), mods);
}

} // namespace

TEST_F(PreviewDb, PageBoxKeysScrollAndPageAcrossPageEdges)
{
    TF_Preview p;
    bool ran = false;
    auto corpo = [&](QDialog& d) {
        ran = true;
        d.showNormal();
        d.resize(900, 600);
        QApplication::processEvents();
        EXPECT_TRUE(p.Executed()); // generated on show
        ASSERT_EQ(p.ppViewer1->pageCount(), 3);
        p.AdrockComboBox1->setCurrentIndex(7); // 100%: a page is taller than the view
        p.AdrockComboBox1Change(7);
        QApplication::processEvents();
        QScrollBar* v = p.ppViewer1->verticalScrollBar();
        ASSERT_GT(v->maximum(), 10 * v->singleStep());
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(p.NumEdit1->Value(), 1);

        tecla(p, Qt::Key_PageDown);
        EXPECT_EQ(v->value(), 10 * v->singleStep());
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        for (int i = 0; i < 100 && v->value() < v->maximum(); ++i)
            tecla(p, Qt::Key_PageDown);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        tecla(p, Qt::Key_PageDown); // at the bottom: top of the next page
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(v->value(), 0);
        EXPECT_EQ(p.NumEdit1->Value(), 2);
        tecla(p, Qt::Key_PageUp); // at the top: bottom of the previous page
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        tecla(p, Qt::Key_PageUp);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum() - 10 * v->singleStep());

        tecla(p, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        tecla(p, Qt::Key_PageDown);
        tecla(p, Qt::Key_Home); // no Ctrl: scrolls only
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(v->value(), 0);
        tecla(p, Qt::Key_End);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(v->value(), v->maximum());
        tecla(p, Qt::Key_PageDown); // the last page's bottom stays
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        tecla(p, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        tecla(p, Qt::Key_Down);
        EXPECT_EQ(v->value(), v->singleStep());

        const struct {
            double typed;
            int page;
        } typed[] = {{2, 2}, {9, 3}, {0, 1}, {3, 3}};
        for (const auto& t : typed) {
            p.NumEdit1->setValue(t.typed);
            tecla(p, Qt::Key_Return);
            EXPECT_EQ(p.ppViewer1->absolutePageNo(), t.page) << t.typed;
            EXPECT_EQ(p.NumEdit1->Value(), t.page) << t.typed;
        }
    };
    Runner runner([&](QDialog& d) {
        corpo(d);
        return 0;
    });
    p.Execute(relatorio);
    EXPECT_TRUE(ran);
}

// Leaving the page box goes to the page typed in it, as Enter does.
TEST_F(PreviewDb, LeavingThePageBoxGoesToItsPage)
{
    TF_Preview p;
    bool ran = false;
    Runner runner([&](QDialog& d) {
        ran = true;
        d.showNormal();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        if (p.ppViewer1->pageCount() != 3)
            return 0;
        p.NumEdit1->setFocus();
        EXPECT_TRUE(p.NumEdit1->hasFocus());
        p.NumEdit1->selectAll();
        QTest::keyClicks(p.NumEdit1, "3");
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1) << "typing alone does not page";
        p.AdrockComboBox1->setFocus();
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        EXPECT_EQ(p.NumEdit1->Value(), 3);
        return 0;
    });
    p.Execute(relatorio);
    EXPECT_TRUE(ran);
}

TEST_F(PreviewDb, ZoomListNormalSizeEquals100PercentAndButtonsPage)
{
    TF_Preview p;
    Runner runner([&](QDialog& d) {
        d.showNormal();
        d.resize(900, 600);
        QApplication::processEvents();
        EXPECT_EQ(p.AdrockComboBox1->currentIndex(), 0); // "Largura da Página"
        QStringList zooms;
        for (int i = 0; i < p.AdrockComboBox1->count(); ++i)
            zooms << p.AdrockComboBox1->itemText(i);
        EXPECT_EQ(zooms, (QStringList{QString::fromUtf8("Largura da Página"), QString::fromUtf8("Página Inteira"),
                                      "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"}));
        p.AdrockComboBox1Change(2);
        const double normal = p.ppViewer1->scale();
        p.AdrockComboBox1Change(7);
        EXPECT_DOUBLE_EQ(p.ppViewer1->scale(), normal);
        EXPECT_DOUBLE_EQ(normal, 1.0);
        p.AdrockComboBox1Change(3);
        EXPECT_DOUBLE_EQ(p.ppViewer1->scale(), 0.10);
        p.AdrockComboBox1Change(1);
        const report::Page& pg = p.ppViewer1->pages()[0];
        EXPECT_LE(pg.height * p.ppViewer1->scale(), p.ppViewer1->viewport()->height());
        p.SpeedButton6->click();
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 3);
        p.SpeedButton4->click();
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 2);
        p.SpeedButton3->click();
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        p.SpeedButton5->click();
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 2);
        EXPECT_EQ(p.L_Status->text(), QString::fromUtf8("Página 2 de 3"));
        return 0;
    });
    p.Execute(relatorio);
}

TEST_F(PreviewDb, PrintSendsTheShownPagesToTheChosenTarget)
{
    const QString pdf = dir.filePath("impresso.pdf");
    auto anterior = report::setPrinterChoice([&](QWidget*, const QString&) {
        return report::PrintTarget{report::PrintTarget::PdfFile, pdf};
    });
    TF_Preview p;
    Runner runner([&](QDialog&) {
        p.B_Imprime->click();
        return 0;
    });
    p.Execute(relatorio);
    report::setPrinterChoice(std::move(anterior));
    EXPECT_TRUE(QFile::exists(pdf));
}

// The tool bar as the operator sees it: every caption whole under its picture from the icon theme
// (the page arrows too), none on top of another, at the size the window opens with.
TEST_F(PreviewDb, ToolBarShowsWholeCaptionsUnderThemePictures)
{
    TF_Preview p;
    p.SalvaPdf = true; // a listing: it may be saved as PDF
    auto corpo = [&](QDialog& d) {
        d.show();
        QApplication::processEvents();
        EXPECT_THAT(kovra::test::checkWindowFit(d), ::testing::IsEmpty());
        EXPECT_THAT(kovra::test::checkCaptionsShown(d, {"Sair", "Imprime", "Salvar PDF", "|<", "<", ">", ">|"}),
                    ::testing::IsEmpty());
        for (auto* b :
             {p.B_Sair, p.B_Imprime, p.B_SalvaPdf, p.SpeedButton3, p.SpeedButton4, p.SpeedButton5, p.SpeedButton6}) {
            EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << b->objectName().toStdString();
        }
        return 0;
    };
    Runner runner(corpo);
    p.Execute(relatorio);
}
