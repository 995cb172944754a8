// The transfer whose weight is confirmed at the scale, through the window the list's factory makes:
// the reader's box is staged, the weighing panel shows it, and the scale's settled weight writes it
// once.
#include "buttons_fixture.h"

#include "forms/NumEdit.h"

#include <QLineEdit>

namespace kovra::test {
namespace {

constexpr const char* kCaixa = "00000201001789100000101100214503261210012087"; // box 00000201001 of reception 800

class StagedTransfer : public FactoryWindow {
protected:
    void SetUp() override
    {
        FactoryWindow::SetUp();
        exec("UPDATE KOVRA_VEN.PARAMETROS SET CONFIRMAR_PESO_TRANSFERENCIA = 1 WHERE CODIGO_EMPRESA = 1");
        exec(
            "UPDATE KOVRA_VEN.PRODUTO SET TIPO_CLASSIFICACAO = 'CCO' WHERE SEQUENCIAL_PRODUTO IN "
            "(SELECT SEQUENCIAL_PRODUTO FROM KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO WHERE NUMERO_CAIXA = '00000201001')");
    }
    template <class W>
    W* controle(const char* nome)
    {
        return janela->findChild<W*>(nome);
    }
};

TEST_F(StagedTransfer, TheReadersBoxWaitsForTheScaleAndItsSettledWeightWritesItOnce)
{
    auto& j = abre(800);
    ASSERT_TRUE(j.controle().balanca.ComPortBalanca.connected());
    contaQuadros(j.controle().balanca);
    ASSERT_TRUE(j.GroupBoxPesagem->isVisibleTo(&j)) << "a transfer confirmed at the scale shows the weighing";
    j.cbPesoAutomatico->setChecked(true);
    const double antes = itens(800);

    // The reader's box: staged, not written; the panel shows it locked, the weight focused.
    leitorPty.write(std::string(kCaixa) + "\r\n");
    auto* caixa = controle<QLineEdit>("edtNumeroCaixa");
    ASSERT_TRUE(QTest::qWaitFor([&] { return caixa->text() == "00000201001"; }, 5000))
        << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    EXPECT_EQ(itens(800), antes);
    auto* produto = controle<TNumEdit>("edProduto");
    auto* peso = controle<TNumEdit>("edPeso");
    EXPECT_EQ(produto->Value(), 1001);
    EXPECT_FALSE(produto->isEnabled());
    EXPECT_FALSE(caixa->isEnabled());
    EXPECT_TRUE(peso->isReadOnly());
    EXPECT_TRUE(peso->hasFocus());
    EXPECT_EQ(peso->property("cor").toInt(), static_cast<int>(reception::Cor::Info)) << "the weight stands out";
    EXPECT_EQ(produto->property("cor").toInt(), static_cast<int>(reception::Cor::Menu));
    const double tara = controle<TNumEdit>("edtTara")->Value();

    pesa(0);
    pesa(20650);
    ASSERT_EQ(itens(800), antes + 1) << (dialogos->texts().empty() ? "" : dialogos->texts().back());
    const auto item = connection->execute("SELECT PESO, NUMERO_CAIXA FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO "
                                          "WHERE ID_RECEPCAO_PRODUTO = 800 ORDER BY ID_ITEM_RECEPCAO_PRODUTO DESC");
    EXPECT_NEAR(*item.rows[0][0].number(), 20.65 - tara, 1e-9);
    EXPECT_EQ(show(item.rows[0][1]), "00000201001");
    EXPECT_TRUE(caixa->text().isEmpty()) << "the panel is cleared for the next box";

    // Nothing waits any more: the scale alone writes nothing.
    pesa(0);
    pesa(19800);
    pesa(19800);
    EXPECT_EQ(itens(800), antes + 1);
}

} // namespace
} // namespace kovra::test
