/*
 * Feeds made-up scale frames through the three stages of a weighing. CortaLeituraFixa cuts a frame
 * into stability mark and weight, WeighingMachine sets the weight against the panel's tare, focus
 * and minimum and answers what to show, enable and confirm, and ScaleFramePipeline holds frames
 * back before passing them to the machine. The machine keeps state between frames: automatic
 * weighing confirms only when armed, by an empty scale or arma(), and a confirmation disarms it.
 * The pipeline runs on a manual scheduler, so the tests move the time themselves.
 */
#include "reception/weighing/scale_pipeline.h"
#include "reception/weighing/weighing_machine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::reception;
using namespace std::chrono_literals;

namespace {

const char STX = '\x02';
const char ETX = '\x03';

// Settings for a scale read by its model name. The decimals are implied: with 3, the digits 012345
// mean 12.345.
TParametrizacaoPeriferico modelo(const std::string& nome, int decimais)
{
    TParametrizacaoPeriferico p;
    p.Balanca = nome;
    p.CaracterInicio = STX;
    p.CaracterFim = ETX;
    p.NumeroDecimais = decimais;
    return p;
}

struct CasoCorte {
    const char* nome;
    TParametrizacaoPeriferico p;
    std::string quadro;
    // nullopt means there was no frame at all. That differs from a frame whose weight cannot be
    // read, which gives a reading of 0.
    std::optional<LeituraFixa> esperado;
};

void PrintTo(const CasoCorte& c, std::ostream* os) { *os << c.nome; }

// Positions count from 1. In "S 01.2345X" the stability mark is the S at 1, and the seven
// characters from 3 are "01.2345"; their digits alone, with three implied decimals, give 12.345.
TParametrizacaoPeriferico digitron()
{
    auto p = modelo("DIGITRON", 3);
    p.PosicoesInicioEstab = 1;
    p.PosicoesInicioPeso = 3;
    p.TamanhoString = 7;
    return p;
}

// A point or comma in a LIDER frame is a decimal sign, and the implied decimals apply on top of
// it: "123,5" with one decimal gives 12.35. Model names match in either case, as "toledo" shows,
// and an unknown model reads 0 instead of failing.
const CasoCorte kCortes[] = {
    // Start at 1, status at 2 to 4, the weight from 5: stability is the character at 3.
    {"ToledoStatusAtThreeWeightFromFive", modelo("TOLEDO", 3), std::string{STX} + "AEB012345  ",
     LeituraFixa{"E", 12.345}},
    {"ToledoStartFurtherIn", modelo("toledo", 2), std::string("xx") + STX + "ABC001250", LeituraFixa{"B", 12.5}},
    {"ToledoWeightNotANumberReadsZero", modelo("TOLEDO", 3), std::string{STX} + "AEB01x345", LeituraFixa{"E", 0}},
    {"ToledoWithoutStartIsNoFrame", modelo("TOLEDO", 3), "AEB012345", std::nullopt},
    {"ToledoStartAtTheEndIsNoFrame", modelo("TOLEDO", 3), std::string("012345") + STX, std::nullopt},
    {"LiderPointReadAsDecimalComma", modelo("LIDER", 0), std::string{STX} + "12.345K" + ETX, LeituraFixa{"K", 12.345}},
    {"LiderCommaAndImpliedDecimals", modelo("LIDER", 1), std::string{STX} + "123,5S" + ETX, LeituraFixa{"S", 12.35}},
    {"LiderLastCompletePair", modelo("LIDER", 0), std::string{STX} + "1.000S" + ETX + STX + "2.500S" + ETX,
     LeituraFixa{"S", 2.5}},
    {"LiderNoCompletePairReadsZero", modelo("LIDER", 0), std::string{STX} + "12.345K", LeituraFixa{"", 0}},
    {"LiderTwoPointsReadZero", modelo("LIDER", 0), std::string{STX} + "1.2.3K" + ETX, LeituraFixa{"K", 0}},
    {"DigitronDigitsOnlyLastCharacterDropped", digitron(), "S 01.2345X", LeituraFixa{"S", 12.345}},
    {"DigitronWithoutStartStillRead", digitron(), "M 0000500X", LeituraFixa{"M", 0.5}},
    {"DigitronNoDigitsReadsZero", digitron(), "S ------ ", LeituraFixa{"S", 0}},
    {"UnknownModelReadsZero", modelo("OUTRA", 3), std::string{STX} + "AEB012345", LeituraFixa{"", 0}},
};

class CortaLeituraFixaTest : public ::testing::TestWithParam<CasoCorte> {};

TEST_P(CortaLeituraFixaTest, CutsTheModelsFrame)
{
    const auto& c = GetParam();
    // The number format of the machine never decides: a locale that reads "." as a thousands
    // separator is in force while the frame is cut (where the machine has one).
    const char* anterior = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because the next setlocale call may overwrite the text the pointer refers to.
    const std::string guardado = anterior ? anterior : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    auto r = CortaLeituraFixa(c.p, c.quadro);
    // Restored before the assertions: a failed ASSERT leaves the test at once and would pass the
    // German format on to the tests after it.
    std::setlocale(LC_NUMERIC, guardado.c_str());
    ASSERT_EQ(r.has_value(), c.esperado.has_value());
    if (r) {
        EXPECT_EQ(r->estabilidade, c.esperado->estabilidade);
        EXPECT_NEAR(r->peso, c.esperado->peso, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, CortaLeituraFixaTest, ::testing::ValuesIn(kCortes),
                         [](const ::testing::TestParamInfo<CasoCorte>& caso) { return std::string(caso.param.nome); });

TEST(RetornaValor, LastCompletePairOrNothing)
{
    // The last closed pair wins, and an opening mark without its end is passed over:
    // "[001.5]x[002" still gives 001.5. Marks in the wrong order give an empty string.
    EXPECT_EQ(RetornaValor('[', ']', "[001.5]x[002.0]"), "002.0");
    EXPECT_EQ(RetornaValor('[', ']', "]001["), "");
    EXPECT_EQ(RetornaValor('[', ']', "[001.5]x[002"), "001.5");
    EXPECT_EQ(RetornaValor('[', ']', ""), "");
}

// A TOLEDO frame of the given weight in grams, settled ("E" at 3 when CaracterEstab is "E").
std::string toledo(int gramas, char estab = 'E')
{
    // Six digits and the terminator fit in the eight bytes.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06d", gramas);
    return std::string{STX} + "A" + estab + "B" + buf;
}

// A product weighing on the scale's form with the weight field focused. The tare is 0.5, so the
// net in the tests is the gross less half a kilo.
PainelPesagem painelProduto()
{
    PainelPesagem p;
    p.produto = 1001;
    p.tara = 0.5;
    p.foco = CampoPeso::Produto;
    p.formaEntrada = 1;
    p.pesoMinimo = 3;
    return p;
}

TEST(WeighingMachineFixed, RepeatedReadingsEnableOnTheFourthEqualFrameAndConfirmOnce)
{
    auto p = modelo("TOLEDO", 3);
    p.UtilizaEstabilizacaoBalanca = 0; // no stability character: repeated readings decide
    // The first frame of a weight only sets the value to compare with; three equal ones must
    // follow, so the button comes on at the fourth.
    p.QuantidadeVerificacaoPeso = 3;
    WeighingMachine m(p);
    auto painel = painelProduto();

    auto zero = m.leitura(toledo(0, ' '), painel); // the empty scale arms the weighing
    EXPECT_TRUE(m.NovaPesagem());
    ASSERT_TRUE(zero.pesoProduto);
    // An empty scale shows the tare as a negative net.
    EXPECT_DOUBLE_EQ(*zero.pesoProduto, -0.5);

    for (int i = 1; i <= 3; ++i) {
        auto r = m.leitura(toledo(12345, ' '), painel);
        ASSERT_TRUE(r.pesoProduto) << i;
        EXPECT_NEAR(*r.pesoProduto, 11.845, 1e-9);
        EXPECT_FALSE(r.botaoProduto) << "reading " << i;
    }
    auto quarta = m.leitura(toledo(12345, ' '), painel);
    EXPECT_TRUE(quarta.ledProduto);
    EXPECT_TRUE(quarta.botaoProduto);
    EXPECT_FALSE(quarta.confirmar); // automatic weighing is off

    // The weighing is still armed, because the fourth frame enabled the button without confirming.
    // Switching automatic on lets the next equal frame confirm.
    painel.automatico = true;
    auto quinta = m.leitura(toledo(12345, ' '), painel);
    EXPECT_TRUE(quinta.confirmar);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(m.leitura(toledo(12345, ' '), painel).confirmar) << "the box must leave the scale first";
    // 2 kg is under the minimum of 3, which arms the machine without the scale being quite empty.
    // The six frames of 9 kg that follow then give exactly one confirmation.
    m.leitura(toledo(2000, ' '), painel); // at or under the minimum: armed again
    int confirmacoes = 0;
    for (int i = 0; i < 6; ++i)
        confirmacoes += m.leitura(toledo(9000, ' '), painel).confirmar ? 1 : 0;
    EXPECT_EQ(confirmacoes, 1);
}

TEST(WeighingMachineFixed, StabilityCharacterCountsOnlySettledFrames)
{
    auto p = modelo("TOLEDO", 3);
    // Frames without this mark do not count towards the repetitions, so the moving 5 kg frame
    // leaves the count where it was.
    p.CaracterEstab = "E";
    p.QuantidadeVerificacaoPeso = 1;
    WeighingMachine m(p);
    auto painel = painelProduto();
    m.leitura(toledo(0), painel);
    EXPECT_FALSE(m.leitura(toledo(5000, 'M'), painel).botaoProduto);
    EXPECT_FALSE(m.leitura(toledo(5000, 'E'), painel).botaoProduto); // first settled: counted from 0
    EXPECT_TRUE(m.leitura(toledo(5000, 'E'), painel).botaoProduto);
}

TEST(WeighingMachineFixed, WithoutFocusTheFrameOnlyShowsTheInitialValue)
{
    WeighingMachine m(modelo("TOLEDO", 3));
    auto painel = painelProduto();
    painel.foco = CampoPeso::Nenhum;
    auto r = m.leitura(toledo(12345), painel);
    ASSERT_TRUE(r.pesoProduto);
    // The frame carries 12.345 kg, but without focus the field keeps showing 0 less the tare. The
    // frame does not touch the buttons or arm the machine either.
    EXPECT_DOUBLE_EQ(*r.pesoProduto, -0.5);
    EXPECT_FALSE(r.alteraBotoes);
    EXPECT_FALSE(m.NovaPesagem());
}

// Entry form 0 drops the frame entirely, unless a transfer is waiting for its weight; then the
// same frame is processed.
TEST(WeighingMachine, FramesAreIgnoredOutsideEntryFormBUnlessATransferWeightWaits)
{
    WeighingMachine m(modelo("TOLEDO", 3));
    auto painel = painelProduto();
    painel.formaEntrada = 0;
    EXPECT_TRUE(m.leitura(toledo(12345), painel).ignorado);
    painel.transferenciaPendente = true;
    EXPECT_FALSE(m.leitura(toledo(12345), painel).ignorado);
}

// Settings for the generic reader, which finds its parts by position: the stability mark at 2 and
// seven weight digits from 4, with three implied decimals. quadroGenerico builds frames to match.
TParametrizacaoPeriferico generica()
{
    TParametrizacaoPeriferico p;
    p.TipoRotinaBalanca = "G";
    p.PosicoesInicioEstab = 2;
    p.CaracterEstab = "S";
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 7;
    p.NumeroDecimais = 3;
    p.UtilizaEstabilizacaoBalanca = 1;
    return p;
}

std::string quadroGenerico(int gramas, bool estavel = true)
{
    // Seven digits and the terminator fill the buffer exactly, so the weight must stay within
    // 9999999 grams.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%07d", gramas);
    return std::string(" ") + (estavel ? "S" : "M") + " " + buf;
}

TEST(WeighingMachineGeneric, ABoxJustOverTheMinimumIsConfirmedOnceNotAtEveryFrame)
{
    WeighingMachine m(generica());
    auto painel = painelProduto();
    painel.tara = 2; // a heavy tare: 3,5 kg gross is 1,5 kg net, under the 3 kg minimum
    painel.automatico = true;
    m.leitura(quadroGenerico(0), painel);
    ASSERT_TRUE(m.NovaPesagem());
    int confirmacoes = 0;
    for (int i = 0; i < 5; ++i) {
        auto r = m.leitura(quadroGenerico(3500), painel);
        ASSERT_TRUE(r.lblPeso);
        EXPECT_NEAR(*r.lblPeso, 1.5, 1e-9);
        confirmacoes += r.confirmar ? 1 : 0;
    }
    // The box is confirmed although its net of 1,5 kg is under the minimum. If that net also armed
    // the machine again, each of the five frames would confirm the same box.
    EXPECT_EQ(confirmacoes, 1);
}

TEST(WeighingMachineGeneric, UnstableFramesShowRedAndSwitchEverythingOff)
{
    WeighingMachine m(generica());
    auto painel = painelProduto();
    // Arms the machine directly, in place of a frame from the empty scale.
    m.arma();
    // A moving weight is still shown, 12 less 0.5, but alteraBotoes is set with the button and the
    // LED off, so what an earlier frame enabled is withdrawn. The next stable frame brings it back
    // at once.
    auto r = m.leitura(quadroGenerico(12000, false), painel);
    EXPECT_EQ(r.cor, CorPeso::Vermelha);
    EXPECT_TRUE(r.alteraBotoes);
    EXPECT_FALSE(r.botaoProduto);
    EXPECT_FALSE(r.ledProduto);
    ASSERT_TRUE(r.pesoProduto);
    EXPECT_NEAR(*r.pesoProduto, 11.5, 1e-9);
    auto estavel = m.leitura(quadroGenerico(12000), painel);
    EXPECT_EQ(estavel.cor, CorPeso::Verde);
    EXPECT_TRUE(estavel.botaoProduto);
    EXPECT_TRUE(estavel.focaPeso);
}

// With the material panel in front, the net uses the material's tare: 5 less 1 is 4. The result
// goes to the material's field and button instead of the product's.
TEST(WeighingMachineGeneric, MaterialWeighingTakesTheMaterialTare)
{
    WeighingMachine m(generica());
    PainelPesagem painel;
    painel.material = 77;
    painel.taraMaterial = 1;
    painel.tipoMaterial = true;
    painel.painelProduto = false;
    painel.foco = CampoPeso::Material;
    painel.pesoMinimo = 0.5;
    painel.automatico = true;
    m.arma();
    auto r = m.leitura(quadroGenerico(5000), painel);
    ASSERT_TRUE(r.pesoMaterial);
    EXPECT_NEAR(*r.pesoMaterial, 4, 1e-9);
    EXPECT_TRUE(r.botaoMaterial);
    EXPECT_TRUE(r.confirmar);
}

TEST(WeighingMachineGeneric, FramesDuringAConfirmationOnlyShowTheWeight)
{
    WeighingMachine m(generica());
    auto painel = painelProduto();
    painel.automatico = true;
    // While a confirmation is open, a frame must neither confirm again nor move the focus. The
    // machine stays armed meanwhile, so the first frame afterwards confirms.
    painel.confirmando = true;
    m.arma();
    auto r = m.leitura(quadroGenerico(12000), painel);
    EXPECT_FALSE(r.confirmar);
    EXPECT_FALSE(r.alteraBotoes);
    EXPECT_FALSE(r.focaPeso);
    ASSERT_TRUE(r.lblPeso);
    EXPECT_NEAR(*r.lblPeso, 11.5, 1e-9);
    EXPECT_TRUE(m.NovaPesagem()) << "the weighing is still to be confirmed after the dialog";
    painel.confirmando = false;
    EXPECT_TRUE(m.leitura(quadroGenerico(12000), painel).confirmar);
}

TEST(WeighingMachineGeneric, RequestProtocolCompletesOnlyARequestedWeighing)
{
    auto p = generica();
    // Under this protocol a pending request decides the confirmation: the test neither arms the
    // machine nor switches automatic on, and the same frame confirms once pedidoPendente is set.
    p.protocoloBalancaPrix = 1;
    WeighingMachine m(p);
    auto painel = painelProduto();
    EXPECT_FALSE(m.leitura(quadroGenerico(12000), painel).confirmar) << "nobody asked the scale";
    painel.pedidoPendente = true;
    EXPECT_TRUE(m.leitura(quadroGenerico(12000), painel).confirmar);
}

PainelPesagem painelRetorno()
{
    PainelPesagem p;
    p.produto = 1001;
    p.tara = 0.5;
    p.foco = CampoPeso::Produto;
    p.formaEntrada = 1;
    p.pesoMinimo = 3;
    return p;
}

TEST(WeighingMachineStockReturn, FramesCountOnlyWithTheWeightFieldFocused)
{
    // This profile has its own conditions: without focus an empty scale shows the negative tare
    // but does not arm, and with the panel hidden the frame is ignored.
    WeighingMachine m(generica(), WeighingMachine::Perfil::RetornoEstoque);
    auto painel = painelRetorno();
    painel.foco = CampoPeso::Nenhum;
    auto r = m.leitura(quadroGenerico(0), painel);
    ASSERT_TRUE(r.pesoProduto);
    EXPECT_DOUBLE_EQ(*r.pesoProduto, -0.5);
    EXPECT_FALSE(m.NovaPesagem());
    painel.painelVisivel = false;
    EXPECT_TRUE(m.leitura(quadroGenerico(0), painel).ignorado);
}

TEST(WeighingMachineStockReturn, ArmedByASettledEmptyScaleOrAnUnsettledZero)
{
    for (bool estavel : {true, false}) {
        // A new machine for each pass, so that arming by the settled zero cannot carry over to the
        // moving one.
        WeighingMachine m(generica(), WeighingMachine::Perfil::RetornoEstoque);
        auto painel = painelRetorno();
        painel.automatico = true;
        m.leitura(quadroGenerico(0, estavel), painel);
        EXPECT_TRUE(m.NovaPesagem()) << (estavel ? "settled" : "moving");
        auto r = m.leitura(quadroGenerico(10500), painel);
        ASSERT_TRUE(r.pesoProduto);
        EXPECT_NEAR(*r.pesoProduto, 10, 1e-9);
        EXPECT_TRUE(r.confirmar);
        EXPECT_FALSE(m.leitura(quadroGenerico(10500), painel).confirmar);
    }
}

// A pipeline with all it needs, for one test. The scheduler, the machine, the panel and the list
// are declared before the pipeline because members are built in this order and destroyed in
// reverse, so the pipeline never outlives what it refers to. Its callbacks hold this, so the
// object must not be copied or moved.
struct Linha {
    ManualScheduler scheduler;
    WeighingMachine maquina;
    PainelPesagem painel = painelProduto();
    std::vector<double> lidos;
    ScaleFramePipeline pipeline;

    explicit Linha(const TParametrizacaoPeriferico& p, std::size_t limite = 8)
        : maquina(p), pipeline(
                          maquina, scheduler, [this] { return painel; },
                          [this](const ResultadoLeitura& r) {
                              // Collects the net weights in the order they are read; a result
                              // without a weight label leaves no entry.
                              if (r.lblPeso)
                                  lidos.push_back(*r.lblPeso);
                          },
                          limite)
    {}
};

TEST(ScaleFramePipeline, WaitingTimeIsADelayLineInOrderNeverABlockedThread)
{
    auto p = generica();
    p.TempoEspera = 100;
    Linha l(p);
    l.pipeline.quadro(quadroGenerico(1500));
    l.pipeline.quadro(quadroGenerico(2500));
    l.pipeline.quadro(quadroGenerico(3500));
    EXPECT_TRUE(l.lidos.empty());
    // All three frames arrive at time 0. Nothing is read at 99 ms, one frame at 100, and the other
    // two within the next 200, so they come out one by one and not together.
    l.scheduler.advance(99ms);
    EXPECT_TRUE(l.lidos.empty());
    l.scheduler.advance(1ms);
    ASSERT_EQ(l.lidos.size(), 1u);
    l.scheduler.advance(200ms);
    ASSERT_EQ(l.lidos.size(), 3u);
    EXPECT_NEAR(l.lidos[0], 1, 1e-9);
    EXPECT_NEAR(l.lidos[1], 2, 1e-9);
    EXPECT_NEAR(l.lidos[2], 3, 1e-9);
}

TEST(ScaleFramePipeline, AFastScaleKeepsOnlyTheNewestFramesWaiting)
{
    auto p = generica();
    p.TempoEspera = 50;
    Linha l(p, 4);
    // Frame i weighs i kg net, since the extra 500 g is the tare. With room for four, the oldest
    // give way, and 17 to 20 remain.
    for (int i = 1; i <= 20; ++i)
        l.pipeline.quadro(quadroGenerico(1000 * i + 500));
    EXPECT_EQ(l.pipeline.pendentes(), 4u);
    l.scheduler.advance(1000ms);
    ASSERT_EQ(l.lidos.size(), 4u);
    EXPECT_NEAR(l.lidos.back(), 20, 1e-9);
    EXPECT_NEAR(l.lidos.front(), 17, 1e-9);
}

TEST(ScaleFramePipeline, ReconnectingDropsWaitingAndHalfFrames)
{
    auto p = generica();
    p.TempoEspera = 50;
    // A frame is the ten characters after the start mark, which is the length quadroGenerico
    // makes.
    p.TamanhoBuffer = 10;
    p.CaracterInicio = STX;
    Linha l(p);
    // One whole frame, which waits, and the first five characters of the next.
    l.pipeline.dados(std::string{STX} + quadroGenerico(4500) + STX + " S 00");
    EXPECT_EQ(l.pipeline.pendentes(), 1u);
    l.pipeline.Reinicia();
    EXPECT_EQ(l.pipeline.pendentes(), 0u);
    // Had the half frame been kept, " S 00" and "12345" would make ten characters and pass for a
    // weight of 12,345 kg.
    l.pipeline.dados("12345"); // the tail of the old frame must not complete a new one
    l.scheduler.advance(500ms);
    EXPECT_TRUE(l.lidos.empty());
    l.pipeline.dados(std::string{STX} + quadroGenerico(7500));
    l.scheduler.advance(50ms);
    ASSERT_EQ(l.lidos.size(), 1u);
    EXPECT_NEAR(l.lidos[0], 7, 1e-9);
}

TEST(ScaleFramePipeline, NamedModelsAreReadAtOnce)
{
    auto p = modelo("TOLEDO", 3);
    p.TempoEspera = 500; // only the generic reader waits
    Linha l(p);
    l.painel.formaEntrada = 1;
    int lidos = 0;
    // A second pipeline on the same machine, which counts the frames that give a product weight.
    // The scheduler is never advanced, so the count of 1 shows that the 500 ms wait was skipped.
    ScaleFramePipeline direto(
        l.maquina, l.scheduler, [&] { return l.painel; },
        [&](const ResultadoLeitura& r) { lidos += r.pesoProduto ? 1 : 0; });
    direto.quadro(toledo(12345));
    EXPECT_EQ(lidos, 1);
}

} // namespace
