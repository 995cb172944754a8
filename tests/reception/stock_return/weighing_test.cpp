// The stock-return weighing: the confirmed weight and its code (range, hook and bone-in rounding,
// box and EAN fields), and the scale frames under the stock-return rules of the weighing machine.
#include "reception/stock_return/stock_return_weighing.h"

#include "devsim/scale_sim.h"
#include "platform/db/datetime.h"

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

// Checks how a confirmed weight becomes a code or a refusal, how rounding treats ties, and how the
// weighing machine reacts to scale frames. The first tests start from one valid confirmation,
// change what a case needs and pass it to `MontaPesagemRetorno`, whose result holds either the
// weighing or the refusal. The frame tests share one machine and one simulator per test. The
// machine remembers between readings whether it is armed for a new weighing, so the order of the
// readings matters.
ConfirmacaoRetorno base(double peso)
{
    ConfirmacaoRetorno c;
    c.pesoCampo = peso;
    // Shorter than the eight-digit box field, so the code shows the zero padding: "123" becomes
    // "00000123".
    c.numeroCaixa = "123";
    c.ean = "7891000001011";
    c.dataRecepcao = db::makeDateTime(2024, 7, 17);
    return c;
}

struct CasoPesagem {
    const char* nome;
    ConfirmacaoRetorno entrada;
    const char* codigo; // "" when refused
    // The net of the whole weighing, while `porCaixa` is the share of one box and is what the code
    // carries: 10 kg on a hook of three gives 10.0 and 3.333, coded 0003333.
    double liquido;
    double porCaixa;
    const char* recusa; // the message of a refusal
    int fonte;
};

class ReturnWeighingTable : public ::testing::TestWithParam<CasoPesagem> {};

TEST_P(ReturnWeighingTable, CodeAndWeights)
{
    const CasoPesagem& c = GetParam();
    const auto r = MontaPesagemRetorno(c.entrada);
    // An empty expected code marks a refusal, where only the message and `fonte` are compared; the
    // weights of such a row are ignored.
    if (std::string(c.codigo).empty()) {
        ASSERT_TRUE(std::holds_alternative<Recusa>(r));
        EXPECT_EQ(std::get<Recusa>(r).texto, c.recusa);
        EXPECT_EQ(std::get<Recusa>(r).fonte, c.fonte);
        return;
    }
    // Guards the std::get below, which throws on the wrong alternative. The refusal's text is read
    // only if this assertion fails.
    ASSERT_TRUE(std::holds_alternative<PesagemConfirmada>(r)) << std::get<Recusa>(r).texto;
    const auto& p = std::get<PesagemConfirmada>(r);
    EXPECT_EQ(p.codigo, c.codigo);
    // Allows a few units in the last place, so an unrounded 3.33333 would not pass for 3.333.
    EXPECT_DOUBLE_EQ(p.pesagem.liquido, c.liquido);
    EXPECT_DOUBLE_EQ(p.pesagem.porCaixa, c.porCaixa);
}

// Gives the valid confirmation for `peso` after `f` has changed it.
ConfirmacaoRetorno com(double peso, const std::function<void(ConfirmacaoRetorno&)>& f)
{
    auto c = base(peso);
    f(c);
    return c;
}

// Both limits are excluded and tested on the unrounded net: 1.0 and 300.0 are refused, 1.0001 and
// 299.9999 are kept, although their codes read 0001000 and 0300000.
const char* const kFaixa = "Peso líquido fora da faixa permitida (acima de 1 e abaixo de 300 kg)!";

INSTANTIATE_TEST_SUITE_P(
    StockReturn, ReturnWeighingTable,
    ::testing::Values(
        CasoPesagem{"Box123OneAndAHalfKilos", base(1.5), "0000012378910000010110001500324071701", 1.5, 1.5, "", 0},
        CasoPesagem{"WithTheCompanyPrefixTheBoxHasElevenDigits", com(1.5, [](auto& c) { c.prefixoEmpresa = true; }),
                    "0000000012378910000010110001500324071701", 1.5, 1.5, "", 0},
        CasoPesagem{"EightDigitEanIsPaddedToThirteen", com(1.5, [](auto& c) { c.ean = "78905214"; }),
                    "0000012300000789052140001500324071701", 1.5, 1.5, "", 0},
        CasoPesagem{"NetOfOneKiloIsRefused", base(1.0), "", 0, 0, kFaixa, 26},
        CasoPesagem{"NetJustOverOneKiloIsKept", base(1.0001), "0000012378910000010110001000324071701", 1.0001, 1.0001,
                    "", 0},
        CasoPesagem{"NetJustUnderThreeHundredIsKept", base(299.9999), "0000012378910000010110300000324071701", 299.9999,
                    299.9999, "", 0},
        CasoPesagem{"NetOfThreeHundredIsRefused", base(300.0), "", 0, 0, kFaixa, 26},
        CasoPesagem{"TenKilosOnAHookOfThreeThreeDecimals",
                    com(10.0,
                        [](auto& c) {
                            c.gancheira = true;
                            // 10 / 3 rounds to 3.333, leaving 3.334 for the last box.
                            c.caixasGancheira = 3;
                        }),
                    "0000012378910000010110003333324071701", 10.0, 3.333, "", 0},
        CasoPesagem{"TenKilosOnAHookOfThreeOneDecimal",
                    com(10.0,
                        [](auto& c) {
                            c.gancheira = true;
                            c.caixasGancheira = 3;
                            // With one decimal the share is 3.3, coded 0003300, and the last box
                            // is left with 3.4.
                            c.arredondaUmaCasa = true;
                        }),
                    "0000012378910000010110003300324071701", 10.0, 3.3, "", 0},
        // The last box of a hook takes what the others leave: none may weigh zero or less.
        CasoPesagem{"FourNineFiveOnAHookOfHundredLeavesTheLastBoxAtZero",
                    com(4.95,
                        [](auto& c) {
                            c.gancheira = true;
                            // 4.95 / 100 is 0.0495, a tie that rounds to 0.050. Ninety-nine such
                            // boxes use up the 4.95 and the last gets nothing.
                            c.caixasGancheira = 100;
                        }),
                    "", 0, 0, "Peso do produto deve ser maior que zero!", 26},
        CasoPesagem{"TenKilosOnAHookOfSixThousandLeavesTheLastBoxNegative",
                    com(10.0,
                        [](auto& c) {
                            c.gancheira = true;
                            // 10 / 6000 rounds to 0.002; 5999 boxes then take 11.998 and leave
                            // -1.998.
                            c.caixasGancheira = 6000;
                        }),
                    "", 0, 0, "Peso do produto deve ser maior que zero!", 26},
        CasoPesagem{"OneDecimalHookWhoseBoxesRoundToZero",
                    com(4.95,
                        [](auto& c) {
                            c.gancheira = true;
                            c.caixasGancheira = 100;
                            // At one decimal 0.0495 becomes 0.0, so the ordinary boxes already
                            // weigh nothing.
                            c.arredondaUmaCasa = true;
                        }),
                    "", 0, 0, "Peso do produto deve ser maior que zero!", 26},
        CasoPesagem{"FourNineFiveOnAHookOfNinetyNineKeepsFiftyGramsEach",
                    com(4.95,
                        [](auto& c) {
                            c.gancheira = true;
                            // One box fewer than the refused hundred: 4.95 / 99 is 0.05, and 98
                            // boxes take 4.90, leaving 0.05 for the last.
                            c.caixasGancheira = 99;
                        }),
                    "0000012378910000010110000050324071701", 4.95, 0.05, "", 0},
        CasoPesagem{"BoneInBoxRoundedToOneDecimal",
                    com(2.35,
                        [](auto& c) {
                            c.comOsso = true;
                            // Rounds the box to 2.4, coded 0002400, while the net stays 2.35.
                            c.arredondaUmaCasa = true;
                        }),
                    "0000012378910000010110002400324071701", 2.35, 2.4, "", 0},
        CasoPesagem{"BoxNumberWithLetters", com(1.5, [](auto& c) { c.numeroCaixa = "12A"; }), "", 0, 0,
                    "Número da caixa (12A) inválido!", 20},
        CasoPesagem{"BoxNumberWiderThanEightDigits", com(1.5, [](auto& c) { c.numeroCaixa = "123456789"; }), "", 0, 0,
                    "Número da caixa (123456789) inválido!", 20}),
    [](const ::testing::TestParamInfo<CasoPesagem>& i) { return std::string(i.param.nome); });

TEST(StockReturnWeighingCode, IsThirtySevenLongFortyWithThePrefix)
{
    const auto sem = std::get<PesagemConfirmada>(MontaPesagemRetorno(base(1.5)));
    // The parts are the box in eight digits, the EAN in thirteen, the weight in grams in seven, a
    // "3", the reception date as two digits each for year, month and day, and "01".
    EXPECT_EQ(sem.codigo, std::string("00000123") + "7891000001011" + "0001500" + "3" + "240717" + "01");
    EXPECT_EQ(sem.codigo.size(), 37u);
    auto c = base(1.5);
    c.prefixoEmpresa = true;
    // The three extra digits come from the box field, which grows from eight to eleven.
    EXPECT_EQ(std::get<PesagemConfirmada>(MontaPesagemRetorno(c)).codigo.size(), 40u);
}

TEST(StockReturnRounding, HalfToEvenOnTheDecimalValue)
{
    // A tie goes to the even digit: 2.25 falls to 2.2 and 2.35 rises to 2.4. Values such as
    // 1.00005 have no exact binary form, so the tie must be judged on the decimal digits.
    EXPECT_DOUBLE_EQ(ArredondaPar(2.25, 1), 2.2);
    EXPECT_DOUBLE_EQ(ArredondaPar(2.35, 1), 2.4);
    EXPECT_DOUBLE_EQ(ArredondaPar(10.0 / 3, 3), 3.333);
    EXPECT_DOUBLE_EQ(ArredondaPar(1.00005, 4), 1.0);
    EXPECT_DOUBLE_EQ(ArredondaPar(1.00015, 4), 1.0002);
}

// The machine with the stock-return parameters, fed the frames of a simulated generic scale.
class StockReturnFrames : public ::testing::Test {
protected:
    // The machine and the simulator get the same parameters, so frames are written in the layout
    // the machine reads. `parametros` is static and can run before the members exist.
    StockReturnFrames()
        : maquina(parametros(), WeighingMachine::Perfil::RetornoEstoque), sim(parametros(), devsim::Transport::Serial)
    {}
    static TParametrizacaoPeriferico parametros()
    {
        TParametrizacaoPeriferico p;
        p.TipoRotinaBalanca = "G";
        p.CaracterInicio = 2;
        p.CaracterFim = 3;
        p.CaracterEstab = "S";
        p.PosicoesInicioEstab = 2;
        p.PosicoesInicioPeso = 4;
        p.TamanhoString = 16;
        p.NumeroDecimais = 3;
        p.UtilizaEstabilizacaoBalanca = 1;
        p.QuantidadeVerificacaoPeso = 0;
        return p;
    }
    // The window's state as the machine sees it for one reading; `foco` says whether the product's
    // weight field has the focus.
    PainelPesagem painel(bool foco, bool automatico = false)
    {
        PainelPesagem p;
        p.produto = 1052;
        // Taken off the scale's weight: 10.0 on the scale shows as 9.6.
        p.tara = 0.4;
        p.foco = foco ? CampoPeso::Produto : CampoPeso::Nenhum;
        p.formaEntrada = 1;
        p.automatico = automatico;
        p.pesoMinimo = 1.575; // 15 % of the product's 10,5 kg gross
        return p;
    }
    // Sends one frame through the machine, by default stable and with manual weighing. The
    // explicit length keeps every byte of the frame, and what the machine remembers carries over
    // to the next call.
    ResultadoLeitura le(long double kg, bool foco, bool automatico = false, bool estavel = true)
    {
        const QByteArray f = sim.frame(kg, estavel);
        return maquina.leitura(std::string(f.constData(), static_cast<std::size_t>(f.size())),
                               painel(foco, automatico));
    }
    WeighingMachine maquina;
    devsim::ScaleSim sim;
};

TEST_F(StockReturnFrames, WithoutTheWeightFieldsFocusFramesOnlyShowMinusTheTare)
{
    const auto r = le(9.6L, false);
    ASSERT_TRUE(r.pesoProduto);
    // The 9.6 on the scale is not taken over: the field shows zero less the tare of 0.4.
    EXPECT_DOUBLE_EQ(*r.pesoProduto, -0.4);
    EXPECT_FALSE(r.botaoProduto);
    EXPECT_FALSE(r.confirmar);
    EXPECT_FALSE(maquina.NovaPesagem());
}

TEST_F(StockReturnFrames, AWeightAtTheMinimumArmsButIsNoBox)
{
    // Automatic weighing is on and the frame is stable, so the weight alone holds the confirmation
    // back. This reading arms the machine for the next one.
    const auto noMinimo = le(1.575L, true, true);
    EXPECT_TRUE(maquina.NovaPesagem());
    EXPECT_FALSE(noMinimo.confirmar) << "a weight at the minimum is no box on the scale";
    const auto caixa = le(10.0L, true, true);
    ASSERT_TRUE(caixa.pesoProduto);
    EXPECT_NEAR(*caixa.pesoProduto, 9.6, 1e-9);
    EXPECT_TRUE(caixa.ledProduto);
    EXPECT_TRUE(caixa.confirmar) << "automatic weighing confirms above the minimum";
    // The confirmation above used up the arming, so the same weight still on the scale does not
    // confirm again.
    EXPECT_FALSE(le(10.0L, true, true).confirmar) << "once per arming";
}

TEST_F(StockReturnFrames, AnUnstableZeroArmsAndAManualWeighingEnablesTheButton)
{
    // Called just for its effect on the machine: a zero arms it even when the frame is not stable.
    le(0.0L, true, false, false);
    EXPECT_TRUE(maquina.NovaPesagem());
    const auto r = le(10.0L, true);
    EXPECT_TRUE(r.botaoProduto);
    // With automatic weighing off the operator confirms, so the reading enables the button and
    // stops there.
    EXPECT_FALSE(r.confirmar);
}

} // namespace
