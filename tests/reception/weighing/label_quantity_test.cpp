/*
 * Drives the dialog that prints several labels by calling a weighing function once for each label,
 * and replaces that function with a counter. The quantity is checked first, against a minimum of
 * one and the company's maximum; without a maximum, a large quantity needs a confirmation. The
 * loop then stops at the first weighing that returns false. The maximum is read from the database,
 * so the tests set it before they build the dialog.
 */
#include "reception/boxes/U_Recepcao_Produto_Quantidade_Etiqueta.h"

#include "demo_database.h"
#include "platform/ui/dialogs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kovra;
using namespace kovra::reception;

namespace {

class LabelQuantity : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        session(db::kDataBase);
    }
    // Sets the company's limit; 0 means there is none.
    void maximo(int m)
    {
        connection->execute(
            "UPDATE KOVRA_PCP.PARAMETROS SET QUANTIDADE_MAX_ETIQ_MULTIPLA = :M WHERE CODIGO_EMPRESA = 1", {{"M", m}});
    }
    ui::ScopedScriptedDialogs dialogos;
    int pesagens = 0;
};

TEST_F(LabelQuantity, FiveLabelsWhereTheThirdWeighingFailsStopAtThree)
{
    maximo(0);
    // The function fails exactly when the counter reaches 3, so two labels succeed and the third
    // ends the run.
    TF_Recepcao_Produto_Quantidade_Etiqueta f(1, [this] { return ++pesagens != 3; }, {});
    f.show();
    EXPECT_EQ(f.nedQtdEtq->Value(), 1) << "no maximum: the field's default";
    f.nedQtdEtq->setValue(5);
    f.SpeedButton2Click();
    EXPECT_EQ(pesagens, 3);
    EXPECT_EQ(f.Gauge1->value(), 3);
    EXPECT_EQ(f.BarEtiquetas->text().toStdString(), "Falha ao gerar as etiquetas!");
    // Starting from 10 keeps the counter away from 3. The quantity is still 5 after the failure,
    // so the second run ends at 15.
    pesagens = 10;
    f.SpeedButton2Click();
    EXPECT_EQ(pesagens, 15);
    EXPECT_EQ(f.BarEtiquetas->text().toStdString(), "Etiquetas geradas com sucesso!");
}

TEST_F(LabelQuantity, TheCompanyMaximumStartsTheFieldAndIsNeverExceeded)
{
    maximo(3);
    TF_Recepcao_Produto_Quantidade_Etiqueta f(1, [this] { return ++pesagens > 0; }, {});
    f.show();
    EXPECT_EQ(f.nedQtdEtq->Value(), 3);
    f.nedQtdEtq->setValue(4);
    // Too large a quantity is refused as a whole, not cut down to 3.
    f.SpeedButton2Click();
    EXPECT_EQ(pesagens, 0);
    ASSERT_FALSE(dialogos->texts().empty());
    EXPECT_EQ(dialogos->texts().back(), "A quantidade máxima de etiquetas múltiplas não pode exceder o valor de 3!\r"
                                        "Este parâmetro está definido na guia Etiquetas.");
}

TEST_F(LabelQuantity, AtLeastOneAndOverAHundredWithoutMaximumAsksFirst)
{
    maximo(0);
    TF_Recepcao_Produto_Quantidade_Etiqueta f(1, [this] { return ++pesagens > 0; }, {});
    f.show();
    f.nedQtdEtq->setValue(0);
    f.SpeedButton2Click();
    EXPECT_EQ(pesagens, 0);
    f.nedQtdEtq->setValue(101);
    // The answer must be queued before the click, because the question is asked and answered
    // inside it.
    dialogos->answers.push_back(ui::mrNo);
    f.SpeedButton2Click();
    EXPECT_EQ(pesagens, 0);
    EXPECT_EQ(dialogos->texts().back(), "Confirma a impressão de 101 etiquetas?");
    dialogos->answers.push_back(ui::mrYes);
    f.SpeedButton2Click();
    EXPECT_EQ(pesagens, 101);
}

TEST_F(LabelQuantity, DetailCallsTheCallersDetails)
{
    int detalhes = 0;
    TF_Recepcao_Produto_Quantidade_Etiqueta f(
        1, [] { return true; }, [&] { ++detalhes; });
    f.SpeedButton3Click();
    EXPECT_EQ(detalhes, 1);
}

// Active, the keys of its hidden items: Enter in the quantity prints that many labels, Esc cancels.
TEST_F(LabelQuantity, EnterPrintsAndEscCancelsInTheActiveDialog)
{
    maximo(0);
    // Return and the keypad's Enter are different key codes, so both need the test.
    for (const Qt::Key tecla : {Qt::Key_Return, Qt::Key_Enter}) {
        pesagens = 0;
        TF_Recepcao_Produto_Quantidade_Etiqueta f(1, [this] { return ++pesagens > 0; }, {});
        f.show();
        f.activateWindow();
        // Keyboard shortcuts reach only the active window; without this wait the keys could be
        // lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.nedQtdEtq->setFocus();
        // Selecting the text makes the typed 4 replace the default 1 instead of being added to it.
        f.nedQtdEtq->selectAll();
        QTest::keyClicks(f.nedQtdEtq, "4");
        QTest::keyClick(f.nedQtdEtq, tecla);
        EXPECT_EQ(pesagens, 4);
        EXPECT_EQ(f.BarEtiquetas->text().toStdString(), "Etiquetas geradas com sucesso!");
        // Printing leaves the dialog open, so Esc still has something to close.
        QTest::keyClick(f.nedQtdEtq, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
}

} // namespace
