/*
 * Exercises the window in which an operator picks the station's scale. setarParametros fills the
 * list, the click methods stand for the buttons, and the outcome is read in two places: the
 * window's own answers and the PADRAO column. A choice must leave exactly one default; a cancel
 * must leave the table as it was.
 */
#include "reception/station/U_SelecionarBalanca.h"

#include "demo_database.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::reception;
using kovra::test::show;

namespace {

class ScaleChoice : public test::DemoDatabase {
protected:
    void SetUp() override
    {
        DemoDatabase::SetUp();
        session(db::kDataBase);
    }
    // Gives the flags as one string in id order, such as "1=1,2=0", so a single comparison covers
    // both the scale that gains the default and those that lose it.
    std::string padroes()
    {
        const auto rs =
            connection->execute("SELECT ID_PARAMETRO_BALANCA_ITEM, PADRAO FROM KOVRA_PCP.PARAMETRO_BALANCA_ITEM"
                                " WHERE ID_PARAMETRO_BALANCA = 1 ORDER BY ID_PARAMETRO_BALANCA_ITEM");
        std::string r;
        for (const auto& linha : rs.rows)
            r += (r.empty() ? "" : ",") + show(linha[0]) + "=" + show(linha[1]);
        return r;
    }
};

TEST_F(ScaleChoice, TheChosenScaleBecomesTheOnlyDefaultOfTheStation)
{
    ASSERT_EQ(padroes(), "1=1,2=0");
    TF_SelecionarBalanca f;
    f.setarParametros(1, "KOVRA-DEMO", 1);
    ASSERT_EQ(f.cmbBalanca->count(), 2);
    EXPECT_EQ(f.cmbBalanca->currentText().toStdString(), "BALANCA PLATAFORMA");
    f.cmbBalanca->setCurrentIndex(1);
    f.spSelecionarClick();
    EXPECT_TRUE(f.balancaSelecionada());
    EXPECT_EQ(padroes(), "1=0,2=1");
    EXPECT_EQ(f.parametroPeriferico().id_parametro_balanca_item, db::Value(std::int64_t{2}));
    // Connections in port order: "127.0.0.1:4001" before "COM1".
    EXPECT_EQ(f.indiceBalancaSeleciona(), 0);
}

TEST_F(ScaleChoice, TwoDefaultsBothFirstAndChoosingTheDefaultAgainLeavesOne)
{
    connection->execute(
        "INSERT INTO KOVRA_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA,"
        " ID_BALANCA, DESCRICAO_BALANCA, PADRAO, PORTA, COMUNICACAO) VALUES (3, 1, 1, 'BALANCA TRES', 1,"
        " 'COM3', 'S')");
    TF_SelecionarBalanca f;
    f.setarParametros(1, "KOVRA-DEMO", 0);
    ASSERT_EQ(f.cmbBalanca->count(), 3);
    EXPECT_EQ(f.cmbBalanca->itemText(0).toStdString(), "BALANCA PLATAFORMA");
    EXPECT_EQ(f.cmbBalanca->itemText(1).toStdString(), "BALANCA TRES");
    EXPECT_EQ(f.cmbBalanca->currentIndex(), 0);
    // Choosing the entry already selected must still write, since item 3 has to lose its flag.
    f.spSelecionarClick();
    EXPECT_TRUE(f.balancaSelecionada());
    EXPECT_EQ(padroes(), "1=1,2=0,3=0");
    EXPECT_EQ(f.indiceBalancaSeleciona(), 1);
}

TEST_F(ScaleChoice, CancelChangesNothing)
{
    TF_SelecionarBalanca f;
    f.setarParametros(1, "KOVRA-DEMO", 2);
    EXPECT_EQ(f.cmbBalanca->currentText().toStdString(), "BALANCA REDE");
    f.spCancelarClick();
    EXPECT_FALSE(f.balancaSelecionada());
    EXPECT_EQ(padroes(), "1=1,2=0");
}

} // namespace
