/*
 * Checks whether a truck's plate has a recent gross weighing without a tare, what counts as a
 * whole plate, and the dialog that joins the two. The database tests pin the clock first, so that
 * ages counted in days stay exact. The dialog test types the plate in two parts, to show that OK
 * and Enter wait for the last character.
 */
#include "reception/list/U_Recepcao_Produto_Placa.h"

#include "demo_database.h"
#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "platform/ui/widgets.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::reception;

namespace {

struct CasoPlaca {
    const char* nome;
    // Subtracted from the pinned time to give DATA_CRIACAO; a negative value puts the weighing in
    // the future.
    double diasAtras; // the weighing's age when the operator asks
    double bruto;
    double tara;
    std::string placaGravada;
    bool esperado;
};

void PrintTo(const CasoPlaca& c, std::ostream* os) { *os << c.nome; }

// Date values count days, so a second is 1/86400 of one.
constexpr double kSegundo = 1.0 / 86400.0;

// Each refused row breaks one condition: age, tare, gross weight, plate or a time after now. The
// limit is inclusive: exactly 3 days passes, 3 days and 1 second does not.
const CasoPlaca kPlacas[] = {
    {"TwoDaysAgo", 2, 21000, 0, "ABC 1D23", true},
    {"ExactlyThreeDays", 3, 21000, 0, "ABC 1D23", true},
    {"ThreeDaysAndOneSecond", 3 + kSegundo, 21000, 0, "ABC 1D23", false},
    {"FourDays", 4, 21000, 0, "ABC 1D23", false},
    {"AlreadyTared", 1, 21000, 8000, "ABC 1D23", false},
    {"NoGrossWeight", 1, 0, 0, "ABC 1D23", false},
    {"AnotherPlate", 1, 21000, 0, "ABD 1D23", false},
    {"LaterThanNow", -kSegundo * 60, 21000, 0, "ABC 1D23", false},
};

class PlateCheck : public test::DemoDatabase, public ::testing::WithParamInterface<CasoPlaca> {};

TEST_P(PlateCheck, GrossWeighingOfTheLastThreeDays)
{
    const auto& c = GetParam();
    const double agora = db::makeDateTime(2026, 12, 18, 10, 0).days;
    db::ScopedClock relogio([agora] { return agora; });
    // Other weighings in the plant could match the plate and hide a wrong answer, so the row
    // inserted next must be the only one.
    connection->execute("DELETE FROM KOVRA_PEC.PESAGEM");
    connection->execute(
        "INSERT INTO KOVRA_PEC.PESAGEM (ID_PESAGEM, DATA_CRIACAO, PESO_BRUTO, TARA, PLACA)"
        " VALUES (1, :D, :B, :T, :P)",
        {{"D", db::DateTime{agora - c.diasAtras}}, {"B", c.bruto}, {"T", c.tara}, {"P", c.placaGravada}});
    auto s = session(db::kDataBase);
    EXPECT_EQ(PesagemRecentePlaca(*s, "ABC 1D23"), c.esperado);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Weighings, PlateCheck, ::testing::ValuesIn(kPlacas),
                         [](const ::testing::TestParamInfo<CasoPlaca>& caso) { return std::string(caso.param.nome); });

TEST(PlacaCompleta, OnlyAWholePlateIsOne)
{
    EXPECT_TRUE(PlacaCompleta("ABC 1D23"));
    EXPECT_TRUE(PlacaCompleta("ABC 1234"));
    EXPECT_FALSE(PlacaCompleta("ABC 1D2_"));
    EXPECT_FALSE(PlacaCompleta("ABC 1D2 "));
    EXPECT_FALSE(PlacaCompleta("AB% 1D23"));
    EXPECT_FALSE(PlacaCompleta("ABC1D23"));
    EXPECT_FALSE(PlacaCompleta(""));
}

class PlateDialog : public test::DemoDatabase {};

TEST_F(PlateDialog, OkOnlyForAWholePlateThenCheckedAndCancelSaysSo)
{
    const double agora = db::makeDateTime(2026, 12, 18, 10, 0).days;
    db::ScopedClock relogio([agora] { return agora; });
    connection->execute("INSERT INTO KOVRA_PEC.PESAGEM (ID_PESAGEM, DATA_CRIACAO, PESO_BRUTO, TARA, PLACA)"
                        " VALUES (91, :D, 20000, 0, 'ABC 1D23')",
                        {{"D", db::DateTime{agora - 1}}});
    TF_Recepcao_Produto_Placa f(session(db::kDataBase));
    f.show();
    f.activateWindow(); // the window's Enter rule runs only while it is active
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.MaskEdit1->setFocus();
    f.MaskEdit1->setCursorPosition(0);
    // Typed in lower case and without the space: the field raises the letters and supplies the
    // gap, giving ABC 1D23 once the 3 follows.
    QTest::keyClicks(f.MaskEdit1, "abc1d2");
    EXPECT_FALSE(f.SpeedButton2->isEnabled()) << f.MaskEdit1->text().toStdString();
    QTest::keyClick(f.MaskEdit1, Qt::Key_Return);
    EXPECT_FALSE(f.pesagem_ok);
    QTest::keyClicks(f.MaskEdit1, "3");
    EXPECT_EQ(f.MaskEdit1->text().toStdString(), "ABC 1D23");
    ASSERT_TRUE(f.SpeedButton2->isEnabled());
    QTest::keyClick(f.MaskEdit1, Qt::Key_Return);
    EXPECT_TRUE(f.pesagem_ok);
    EXPECT_FALSE(f.cancelou);
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // Called on the same dialog after a success: cancelling must also take back pesagem_ok, true
    // since the Enter above.
    f.SpeedButton1Click();
    EXPECT_FALSE(f.pesagem_ok);
    EXPECT_TRUE(f.cancelou);
}

} // namespace
