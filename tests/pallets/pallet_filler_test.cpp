#include "pallet_fixture.h"

#include "pallets/pallet_filler.h"

#include <QApplication>

#include <chrono>

namespace kovra::pallets::test {
namespace {

using namespace std::chrono_literals;
using kovra::test::Engine;

// The palletizing as the item writer meets it: no panel, the decisions read from the database.
class FillerTest : public PalletTest, public ::testing::WithParamInterface<Engine> {
public:
    Engine engine() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Engines, FillerTest, ::testing::ValuesIn(kovra::test::kEngines), kovra::test::engineParamName);

TEST_P(FillerTest, OpensFillsAndClosesAPalletWithoutAWindow)
{
    const auto janelas = QApplication::topLevelWidgets().size();
    PalletFiller filler;
    filler.runner = runner.get();
    filler.Prepara(1);
    const double id = filler.RetornaPallet(101, 10, 900, 0);
    EXPECT_EQ(filler.situacao(id), "I");
    EXPECT_FALSE(filler.PalletCompleto(id));
    EXPECT_EQ(filler.RetornaPallet(101, 10, 900, 0), id);

    // Full at the product's 48 boxes, as stored (no list refreshed in between).
    for (int i = 0; i < 47; ++i)
        caixa(id);
    EXPECT_FALSE(filler.PalletCompleto(id));
    caixa(id);
    EXPECT_TRUE(filler.PalletCompleto(id));
    // A pallet that does not exist is neither full nor in any situation.
    EXPECT_FALSE(filler.PalletCompleto(4242));
    EXPECT_EQ(filler.situacao(4242), "");

    {
        // Closed inside the caller's transaction, its label sent only once that commits.
        db::Transaction dono = session->startTransaction();
        filler.FechaPallet(id, 1, "LPT1");
        EXPECT_EQ(filler.situacao(id), "C");
        EXPECT_TRUE(runner->aguardaOcioso(5s));
        EXPECT_TRUE(output->envios().empty());
        dono.commit();
    }
    ASSERT_TRUE(runner->aguardaOcioso(20s));
    const auto envios = output->envios();
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].porta, "LPT1");
    EXPECT_NE(envios[0].bytes.find("PALLET " + std::to_string(static_cast<int>(id))), std::string::npos);
    // The next box opens a new pallet; no window was made on the way.
    EXPECT_NE(filler.RetornaPallet(101, 10, 900, 0), id);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), janelas);
}

} // namespace
} // namespace kovra::pallets::test
