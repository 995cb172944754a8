/*
 * Drives TBalanca and its two helpers, ConverteDecimal and AplicaParametrizacao, from tables of
 * input and expected results. A parser row configures a new TBalanca, passes its frames one by one
 * to processarString and compares weight, stability and acceptance after each, so the state left
 * by one frame is part of the test of the next. A socket row feeds raw chunks to
 * geraStringLeitura, which gathers bytes until a whole frame can be cut. The remaining tests cover
 * refusal reasons, Reinicia, random input, strict decimal reading and the copying of stored
 * settings into the scale object.
 */
#include "devices/scale/U_RotinaBalanca.h"

#include "common/RotinasPeriferico.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace kovra;

namespace {

// What the owner reads after one frame.
struct Leitura {
    // Compared with exact equality, so the expected values need the L suffix: a plain 12.345 is
    // rounded to double first and differs wherever long double is wider.
    long double peso;
    bool estavel;
    // True also for a weight still in motion. It is false only for a refused frame, and then peso
    // must be the weight from before that frame.
    bool processada;
};

// One row of the parser table. All its frames go to the same object in order, so a row can
// describe a run, a broken run or a refusal after a settled weight.
struct CasoParser {
    const char* nome;
    // A std::function because the rows mix plain functions, such as posicional, with lambdas that
    // carry captured adjustments.
    std::function<void(TBalanca&)> configura;
    std::vector<std::string> quadros;
    std::vector<Leitura> esperado; // one per frame
};

// Stability byte at 2 ("S" settled), a 7-byte weight field at 4, 3 implied decimals.
void posicional(TBalanca& b)
{
    // Positions count from 1. In " S 0012345" byte 2 is the S and bytes 4 to 10 are 0012345, which
    // three implied decimals turn into 12.345.
    b.PosicaoCaracterEstabilizacao = 2;
    b.CaracterPesoEstavel = "S";
    b.PosicaoInicioPeso = 4;
    b.TamanhoPeso = 7;
    b.CasasDecimaisPeso = 3;
    b.UtilizaEstabilizacaoBalanca = 1;
}

// Stability from three repetitions after the first reading.
void repeticao(TBalanca& b)
{
    posicional(b);
    // Switches the stability byte off. The S in a frame then has no say, and the first reading of
    // k12 is expected unsettled in spite of it.
    b.UtilizaEstabilizacaoBalanca = 0;
    // Counts repetitions, not readings: the first frame only sets the weight to compare with, so
    // the fourth equal frame is the one that settles.
    b.QuantidadeVerificacoesPeso = 3;
}

void colchetes(TBalanca& b)
{
    // Selects frames that enclose the weight in brackets and write it with a point, as in
    // "[12.5]". A U after the opening bracket marks a reading that is not settled. No position,
    // size or decimals are set because the brackets delimit the value.
    b.ProtocoloCapturaPeso = 2;
    b.UtilizaEstabilizacaoBalanca = 1;
}

// Derives a configuration from a base one. The adjustment runs after the base, so it can override
// what the base has set.
template <class F>
std::function<void(TBalanca&)> com(void (*base)(TBalanca&), F ajuste)
{
    // Captures by value, since the returned function is stored in a table that outlives this call;
    // a reference to ajuste would dangle.
    return [base, ajuste](TBalanca& b) {
        base(b);
        ajuste(b);
    };
}

// These strings must stay above the table that copies them. Objects of one source file are
// constructed in the order of their definitions, so the table would otherwise read strings not yet
// constructed.
const std::string k12 = " S 0012345";  // 12,345 settled
const std::string k12m = " M 0012345"; // 12,345 in motion

// A refused frame expects the previous weight with both flags false. Most refusal rows therefore
// begin with a good k12: keeping 12.345 can then be told apart from falling back to 0, which is
// what rows without an earlier reading expect.
const CasoParser kCasosParser[] = {
    {"StabilityByteDecides",
     posicional,
     {k12, k12m, " S 0000500"},
     {{12.345L, true, true}, {12.345L, false, true}, {0.5L, true, true}}},
    {"PartExampleFieldWithComma",
     [](TBalanca& b) {
         // The field starts at the first byte and has its own comma, which replaces the three
         // implied decimals: "001,234" is 1.234, not 0.001234. The second frame fills the same
         // seven bytes but is refused for its sign, so 1.234 stays.
         b.PosicaoInicioPeso = 1;
         b.TamanhoPeso = 7;
         b.CasasDecimaisPeso = 3;
     },
     {"001,234", "-01,234"},
     {{1.234L, false, true}, {1.234L, false, false}}},
    {"MinusSignRefused", posicional, {k12, " S -012345"}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"LetterRefused", posicional, {k12, " S 00123A5"}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"TwoCommasRefused", posicional, {k12, " S 1,2,345"}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"ExponentRefused", posicional, {k12, " S 0001e3 "}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"InfRefused", posicional, {k12, " S inf    "}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"NulRefused",
     posicional,
     {k12, std::string(" S 00\0"
                       "2345",
                       10)},
     {{12.345L, true, true}, {12.345L, false, false}}},
    {"PointOfAnotherLocaleRefused", posicional, {k12, " S 1.2.345"}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"BlanksAroundAccepted", posicional, {" S   12345", " S 12345  "}, {{12.345L, true, true}, {12.345L, true, true}}},
    {"InnerBlankRefused", posicional, {k12, " S 12 345 "}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"EmptyFrameRefused", posicional, {k12, ""}, {{12.345L, true, true}, {12.345L, false, false}}},
    {"LongFrameReadsItsField", posicional, {k12 + std::string(290, 'x')}, {{12.345L, true, true}}},
    {"LongFrameCutToBufferLength",
     com(posicional, [](TBalanca& b) { b.TamanhoBuffer = 10; }),
     {k12 + std::string(290, 'x'), k12.substr(0, 9)},
     {{12.345L, true, true}, {12.345L, false, false}}},
    // A leading CR shifts the stability byte (counted as received) but not the weight field.
    {"LeadingCrShiftsOnlyTheStabilityByte",
     posicional,
     {"\r" + k12, "\rS  0012345"},
     {{12.345L, false, true}, {12.345L, true, true}}},
    {"FourthEqualReadingSettles",
     repeticao,
     {k12, k12, k12, k12, k12},
     {{12.345L, false, true},
      {12.345L, false, true},
      {12.345L, false, true},
      {12.345L, true, true},
      {12.345L, true, true}}},
    {"DifferentWeightRestartsTheCount",
     repeticao,
     {k12, k12, " S 0012346", k12, k12, k12, k12},
     {{12.345L, false, true},
      {12.345L, false, true},
      {12.346L, false, true},
      {12.345L, false, true},
      {12.345L, false, true},
      {12.345L, false, true},
      {12.345L, true, true}}},
    // Refused frames are no repetitions of the last weight: three of them settle nothing.
    {"GarbageIsNoRepeat",
     repeticao,
     {k12, " S ???????", " S ???????", " S ???????", k12},
     {{12.345L, false, true},
      {12.345L, false, false},
      {12.345L, false, false},
      {12.345L, false, false},
      {12.345L, false, true}}},
    {"GarbageBreaksARun",
     repeticao,
     {k12, k12, k12, " S 00x2345", k12, k12},
     {{12.345L, false, true},
      {12.345L, false, true},
      {12.345L, false, true},
      {12.345L, false, false},
      {12.345L, false, true},
      {12.345L, false, true}}},
    // A settled weight followed by garbage is no longer settled.
    {"RefusalUnsettles",
     posicional,
     {k12, " S 00x2345", k12},
     {{12.345L, true, true}, {12.345L, false, false}, {12.345L, true, true}}},
    {"NoCheckNoStabilityNeverSettles",
     com(posicional, [](TBalanca& b) { b.UtilizaEstabilizacaoBalanca = 0; }),
     {k12, k12, k12},
     {{12.345L, false, true}, {12.345L, false, true}, {12.345L, false, true}}},
    {"Prt1SettlesEveryReading",
     com(posicional,
         [](TBalanca& b) {
             // With the stability check off, this flag alone must settle the weight. The single
             // frame is marked M, in motion, and is also a first reading, so neither the byte nor
             // repetition could have settled it.
             b.UtilizaEstabilizacaoBalanca = 0;
             b.UtilizaProtocoloPrt1 = true;
         }),
     {k12m},
     {{12.345L, true, true}}},
    {"ShortFrameKeepsWeight",
     com(posicional, [](TBalanca& b) { b.TamanhoBuffer = 10; }),
     {k12, k12.substr(0, 9)},
     {{12.345L, true, true}, {12.345L, false, false}}},
    {"NegativePositionRefused",
     com(posicional, [](TBalanca& b) { b.PosicaoInicioPeso = -1; }),
     {k12},
     {{0, false, false}}},
    {"NegativeSizeRefused", com(posicional, [](TBalanca& b) { b.TamanhoPeso = -3; }), {k12}, {{0, false, false}}},
    {"NegativeDecimalsRefused",
     com(posicional, [](TBalanca& b) { b.CasasDecimaisPeso = -1; }),
     {k12},
     {{0, false, false}}},
    {"OversizedDecimalsRefused",
     com(posicional, [](TBalanca& b) { b.CasasDecimaisPeso = 4000; }),
     {k12},
     {{0, false, false}}},
    {"NegativeBufferRefused", com(posicional, [](TBalanca& b) { b.TamanhoBuffer = -5; }), {k12}, {{0, false, false}}},
    {"NegativeCheckCountRefused",
     com(repeticao, [](TBalanca& b) { b.QuantidadeVerificacoesPeso = -2; }),
     {k12},
     {{0, false, false}}},
    {"PositionZeroReadsFromTheStart",
     com(posicional,
         [](TBalanca& b) {
             // Position 0 reads like position 1: three bytes from the start of "123 S" give 123,
             // or 0.123 with three decimals. Byte 2 is then a digit and not S, so the reading is
             // not settled.
             b.PosicaoInicioPeso = 0;
             b.TamanhoPeso = 3;
         }),
     {"123 S"},
     {{0.123L, false, true}}},
    {"PositionBeyondTheFrameRefused",
     com(posicional, [](TBalanca& b) { b.PosicaoInicioPeso = 300; }),
     {k12},
     {{0, false, false}}},
    // Bracket protocol: a value stands on its third frame in a row.
    {"BracketThirdFrameStands",
     colchetes,
     {"[12.5]", "[12.5]", "[12.5]", "[12.5]"},
     {{0, false, false}, {0, false, false}, {12.5L, true, true}, {12.5L, true, true}}},
    // The first two frames of a new value report the old weight, unsettled.
    {"BracketNewValueUnsettledUntilConfirmed",
     colchetes,
     {"[12.5]", "[12.5]", "[12.5]", "[13.0]", "[13.0]", "[13.0]"},
     {{0, false, false},
      {0, false, false},
      {12.5L, true, true},
      {12.5L, false, false},
      {12.5L, false, false},
      {13.0L, true, true}}},
    {"BracketUReadNotSettled",
     colchetes,
     {"[U12.5]", "[U12.5]", "[U12.5]"},
     {{0, false, false}, {0, false, false}, {12.5L, false, true}}},
    {"BracketNegativeSettled",
     colchetes,
     {"[-3.5]", "[-3.5]", "[-3.5]"},
     {{0, false, false}, {0, false, false}, {-3.5L, true, true}}},
    {"BracketShapesRefused",
     colchetes,
     {"[12.5]", "[12.5]", "[12.5]", "[1.2.5]", "[12U5]", "[[12.5]", "[1e3]", "[inf]", "[-]", "[nan]"},
     {{0, false, false},
      {0, false, false},
      {12.5L, true, true},
      {12.5L, false, false},
      {12.5L, false, false},
      {12.5L, false, false},
      {12.5L, false, false},
      {12.5L, false, false},
      {12.5L, false, false},
      {12.5L, false, false}}},
    // A weight of thousands of digits is refused, the last weight kept.
    {"BracketFiveThousandDigitsRefused",
     colchetes,
     {"[12.5]", "[12.5]", "[12.5]", "[" + std::string(5000, '9') + "]", "[" + std::string(4996, '0') + "12.5]"},
     {{0, false, false}, {0, false, false}, {12.5L, true, true}, {12.5L, false, false}, {12.5L, false, false}}},
    {"PositionalFiveThousandDigitsRefused",
     com(posicional,
         [](TBalanca& b) {
             // The frame has 3 + 5000 bytes, so the whole field from byte 4 lies within it. No
             // weight was read before, hence the expected 0.
             b.PosicaoInicioPeso = 4;
             b.TamanhoPeso = 5000;
             b.TamanhoBuffer = 0;
         }),
     {" S " + std::string(5000, '1')},
     {{0, false, false}}},
    {"BracketRefusalBreaksTheRun",
     colchetes,
     {"[7.0]", "[7.0]", "[x]", "[7.0]", "[7.0]"},
     {{0, false, false}, {0, false, false}, {0, false, false}, {0, false, false}, {7.0L, true, true}}},
    {"BracketWithCrLf",
     colchetes,
     {"[2.25]\r\n", "\r\n[2.25]", "[2.25]\r\n"},
     {{0, false, false}, {0, false, false}, {2.25L, true, true}}},
    // Weighing-sequence mode: a new sequence number starts from a settled zero.
    {"SequenceModeStartsFromSettledZero",
     [](TBalanca& b) {
         // The sequence number is at byte 1 and the weight in the seven bytes after the blank. The
         // first "1" frame yields a settled 0 and its weight is not reported; the second yields
         // 12.345. The change to "2" yields 0 again before 0.5 is reported, and the unreadable
         // last frame keeps 0.5 but unsettles it.
         b.FormaEnvioPeso = 1;
         b.PosicaoInicioIndicadorPesagem = 1;
         b.TamanhoPeso = 7;
         b.CasasDecimaisPeso = 3;
         b.UtilizaEstabilizacaoBalanca = 1;
     },
     {"1 0012345", "1 0012345", "2 0000500", "2 0000500", "2 ???????"},
     {{0, true, true}, {12.345L, true, true}, {0, true, true}, {0.5L, true, true}, {0.5L, false, false}}},
};

class ParserTable : public ::testing::TestWithParam<CasoParser> {};

// Uses one TBalanca for the whole row, because repetition counts, the bracket run and the kept
// weight depend on the earlier frames. Each row starts from a new object, so rows do not influence
// each other.
TEST_P(ParserTable, WeightSettledAndTakenAfterEveryFrame)
{
    const CasoParser& c = GetParam();
    // Must stop the test on a mismatch: the loop indexes esperado with the position in quadros and
    // would read past its end.
    ASSERT_EQ(c.quadros.size(), c.esperado.size());
    TBalanca b;
    c.configura(b);
    for (std::size_t i = 0; i < c.quadros.size(); ++i) {
        b.processarString(c.quadros[i]);
        const Leitura& e = c.esperado[i];
        EXPECT_EQ(b.Peso(), e.peso) << "frame " << i << " \"" << c.quadros[i] << "\"";
        EXPECT_EQ(b.PesoEstavel(), e.estavel) << "frame " << i << " \"" << c.quadros[i] << "\"";
        EXPECT_EQ(b.StringProcessada, e.processada) << "frame " << i << " \"" << c.quadros[i] << "\"";
        // A frame taken as a reading carries no reason of refusal.
        if (e.processada) {
            EXPECT_TRUE(b.MotivoRecusa().empty()) << "frame " << i;
        }
    }
}

// Uses nome as the suffix of the test name, so a failure names its row. GoogleTest needs these
// names to be unique within the table and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Frames, ParserTable, ::testing::ValuesIn(kCasosParser),
                         [](const ::testing::TestParamInfo<CasoParser>& i) { return std::string(i.param.nome); });

// A refusal leaves a reason that lasts until the next frame is taken, which clears it. A bad field
// and a bad configuration give different texts.
TEST(TBalancaTest, RefusalsSayWhy)
{
    TBalanca b;
    posicional(b);
    b.processarString(" S 00x2345");
    EXPECT_EQ(b.MotivoRecusa(), "Campo de peso inválido.");
    b.processarString(k12);
    EXPECT_EQ(b.MotivoRecusa(), "");
    // The same frame was taken just before, so only this setting can cause the refusal. It also
    // shows that a setting changed between two frames applies to the next one.
    b.CasasDecimaisPeso = -1;
    b.processarString(k12);
    EXPECT_EQ(b.MotivoRecusa(), "Configuração da balança inválida.");
}

// The repetition run belongs to the scale object and not to a product: three equal frames before a
// change of product and one after it still settle the weight.
TEST(TBalancaTest, CountersCarryOverFromProductToProduct)
{
    TBalanca b;
    repeticao(b);
    for (int i = 0; i < 3; ++i)
        b.processarString(k12);
    // A new product changes nothing in the parser: the fourth equal frame settles.
    b.processarString(k12);
    EXPECT_TRUE(b.PesoEstavel());
    // Four equal frames give 3, as the first one has nothing to be compared with.
    EXPECT_EQ(b.QuantidadeVezesPesoVerificado, 3);
}

// Socket data: chunks in, frames out (each read drained with empty chunks), "|" marks a
// reconnection (Reinicia).
struct CasoSocket {
    const char* nome;
    // Length of a frame without its start byte; 0 means the default of 25. With 10, the start byte
    // followed by ten digits gives a frame of exactly those ten digits.
    int tamanhoBuffer;
    // Each piece is handed over as one read. Its borders have no meaning for the frames, so a
    // frame may span several pieces and a piece may hold several frames.
    std::vector<std::string> pedacos;
    // The frames of all pieces in a single list. Bytes of an unfinished frame at the end do not
    // appear: "98765" after a start byte is too short for length 10 and yields nothing.
    std::vector<std::string> quadros;
};

// Kept apart from the frame text because a hex escape takes in every hex digit that follows: in
// one literal, the digits of F1 would become part of the escape.
const std::string STX = "\x02";
const std::string F1 = "1234567890123456789012345"; // 25 bytes
const std::string F2 = "abcdefghijklmnopqrstuvwxy";

const CasoSocket kCasosSocket[] = {
    {"WholeFrame", 0, {STX + F1}, {F1}},
    {"SplitFrame", 0, {STX + F1.substr(0, 10), F1.substr(10)}, {F1}},
    {"ByteByByte",
     0,
     [] {
         // Splits start byte and frame into 26 strings of one byte each; emplace_back(1, c) means
         // one copy of c. Only the last of them can complete the frame.
         std::vector<std::string> v;
         for (char c : STX + F1)
             v.emplace_back(1, c);
         return v;
     }(),
     {F1}},
    {"TwoFramesPerRead", 0, {STX + F1 + STX + F2}, {F1, F2}},
    {"JunkFirst", 0, {"xy" + STX + F1.substr(0, 24), F1.substr(24)}, {F1}},
    {"JunkBetweenFrames", 0, {STX + F1 + "garbage" + STX + F2}, {F1, F2}},
    {"Over200BytesOfJunk", 0, {std::string(300, 'j'), STX + F1}, {F1}},
    {"Over200BytesInOneRead", 0, {std::string(300, 'j') + STX + F1}, {F1}},
    {"LongFramesComplete", 250, {STX + std::string(250, '7')}, {std::string(250, '7')}},
    {"LongFrameInPieces", 250, {STX + std::string(120, '7'), std::string(130, '7')}, {std::string(250, '7')}},
    {"OwnFrameLength", 10, {STX + "0123456789" + STX + "98765"}, {"0123456789"}},
    // A half frame of a lost connection is dropped, not glued to the next connection's bytes.
    {"ReconnectMidFrame", 0, {STX + F1.substr(0, 12), "|", STX + F2}, {F2}},
};

class SocketTable : public ::testing::TestWithParam<CasoSocket> {};

// Sends the pieces of a row through one receive buffer and collects each frame cut from it,
// checking after each piece that the leftover stays within its limit.
TEST_P(SocketTable, FramesCutFromChunks)
{
    const CasoSocket& c = GetParam();
    TBalanca b;
    // The code of the start byte, the same value as STX. The cut frames are expected without it.
    b.CaracterInicioString = 2;
    b.TamanhoBuffer = static_cast<std::int16_t>(c.tamanhoBuffer);
    std::vector<std::string> quadros;
    for (const std::string& p : c.pedacos) {
        // The marker is compared with the whole piece and skipped as data; only Reinicia acts on
        // the buffer here.
        if (p == "|") {
            b.Reinicia();
            continue;
        }
        // A call returns at most one frame. The first call hands over the piece and the next ones
        // pass no new bytes, until an empty string says that no whole frame is left. Without them
        // the second frame of a double read would still be waiting when the row ends.
        for (std::string q = b.geraStringLeitura(p); !q.empty(); q = b.geraStringLeitura({}))
            quadros.push_back(q);
        // LimiteBuffer is asked with the effective frame length, so the 0 of a row has to be
        // replaced by 25 here.
        EXPECT_LE(b.Pendente().size(), TBalanca::LimiteBuffer(c.tamanhoBuffer == 0 ? 25 : c.tamanhoBuffer));
    }
    EXPECT_EQ(quadros, c.quadros);
}

INSTANTIATE_TEST_SUITE_P(Chunks, SocketTable, ::testing::ValuesIn(kCasosSocket),
                         [](const ::testing::TestParamInfo<CasoSocket>& i) { return std::string(i.param.nome); });

// Junk before the start byte is dropped at once, while the start byte and the 24 bytes after it
// wait for the 25th.
TEST(TBalancaTest, StartByteAndPartFrameWaitInTheBuffer)
{
    TBalanca b;
    b.CaracterInicioString = 2;
    EXPECT_EQ(b.geraStringLeitura("ab" + STX + F1.substr(0, 24)), "");
    // The start byte is still in the buffer although the returned frame omits it: it marks where
    // the frame begins when the next bytes arrive.
    EXPECT_EQ(b.Pendente(), STX + F1.substr(0, 24));
    EXPECT_EQ(b.geraStringLeitura(F1.substr(24)), F1);
    EXPECT_EQ(b.Pendente(), "");
}

// Thirty chunks of ten bytes make 300 bytes without a start byte, and none of the calls may return
// a frame.
TEST(TBalancaTest, DataWithoutStartByteKeepsOnlyTheLast200Bytes)
{
    TBalanca b;
    b.CaracterInicioString = 2;
    std::string tudo;
    for (int i = 0; i < 30; ++i) {
        // The letter changes with each chunk, so a cut at the wrong place or the wrong end shows
        // up. The 200 bytes to be kept run from the k chunk to z and then from a to d.
        const std::string pedaco(10, static_cast<char>('a' + i % 26));
        tudo += pedaco;
        EXPECT_EQ(b.geraStringLeitura(pedaco), "");
    }
    EXPECT_EQ(b.Pendente(), tudo.substr(tudo.size() - 200));
}

// Reinicia drops the unfinished frame and the settled state but keeps the last weight, so a caller
// that reconnects has to look at PesoEstavel and not at Peso alone.
TEST(TBalancaTest, ReiniciaEmptiesTheBufferAndUnsettles)
{
    TBalanca b;
    posicional(b);
    b.CaracterInicioString = 2;
    b.processarString(k12);
    // Stops here if the weight is not settled, since the later check for an unsettled one would
    // then prove nothing.
    ASSERT_TRUE(b.PesoEstavel());
    b.geraStringLeitura(STX + "half");
    b.Reinicia();
    EXPECT_EQ(b.Pendente(), "");
    EXPECT_FALSE(b.PesoEstavel());
    EXPECT_EQ(b.Peso(), 12.345L);
}

// Random settings, frames and chunks: no crash, every frame not taken leaves the weight as it was
// and unsettled, and the receive buffer stays bounded.
TEST(TBalancaTest, SeededFuzz)
{
    // The fixed seed gives the same run each time, so the frame number in a failure message can be
    // reached again. The distribution's algorithm is up to the standard library, so another
    // library may produce other frames.
    std::mt19937 rng(20261217);
    // Both limits are included in the range.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Holds the characters that matter to the parser: digits, blank, comma, point, signs,
    // brackets, U and S, letters for exponents and for inf and nan, line ends and the start byte.
    std::string alfabeto = "0123456789 ,.-+[]UeinfaSx\r\n\x02";
    // Added separately because construction from a literal ends at the first NUL.
    alfabeto.push_back('\0');
    // One object serves the whole run, so weight, counters and pending bytes carry over from one
    // group of settings to the next.
    TBalanca b;
    for (int i = 0; i < 20000; ++i) {
        // New settings every 500 frames make 40 groups. The ranges reach just below zero so that
        // refused configurations take part as well.
        if (i % 500 == 0) {
            b.PosicaoCaracterEstabilizacao = static_cast<std::int16_t>(pick(-2, 12));
            b.CaracterPesoEstavel = "S";
            b.PosicaoInicioPeso = static_cast<std::int16_t>(pick(-2, 12));
            b.TamanhoPeso = static_cast<std::int16_t>(pick(-2, 12));
            b.CasasDecimaisPeso = static_cast<std::int16_t>(pick(-1, 20));
            b.UtilizaEstabilizacaoBalanca = static_cast<std::int16_t>(pick(-1, 2));
            b.QuantidadeVerificacoesPeso = static_cast<std::int16_t>(pick(-1, 4));
            // Gives 0 or 2, the two protocols used in the parser table.
            b.ProtocoloCapturaPeso = static_cast<std::int16_t>(pick(0, 1) * 2);
            b.FormaEnvioPeso = static_cast<std::int16_t>(pick(0, 3) == 0 ? 1 : 0);
            b.PosicaoInicioIndicadorPesagem = static_cast<std::int16_t>(pick(-1, 5));
            b.TamanhoBuffer = static_cast<std::int16_t>(pick(0, 3) == 0 ? pick(-5, 260) : 0);
            b.UtilizaProtocoloPrt1 = pick(0, 5) == 0;
            b.CaracterInicioString = 2;
        }
        std::string quadro;
        // One frame in four may be up to 300 bytes long, beyond each buffer length drawn above;
        // the others stay near the length of a real frame.
        const int tamanho = pick(0, 3) == 0 ? pick(0, 300) : pick(0, 16);
        for (int k = 0; k < tamanho; ++k)
            quadro.push_back(alfabeto[static_cast<std::size_t>(pick(0, static_cast<int>(alfabeto.size()) - 1))]);

        const long double antes = b.Peso();
        b.processarString(quadro);
        // Only a refused frame is checked, as a frame that was taken may rightly have changed the
        // weight.
        if (!b.StringProcessada) {
            ASSERT_EQ(b.Peso(), antes) << "frame " << i;
            ASSERT_FALSE(b.PesoEstavel()) << "frame " << i;
        }
        const int n = b.TamanhoBuffer == 0 ? 25 : b.TamanhoBuffer;
        // Feeds the same bytes as socket data and measures the frames without parsing them. With a
        // negative TamanhoBuffer the cast gives a huge number that no frame can match, so the
        // check then also demands that no frame comes out.
        for (std::string q = b.geraStringLeitura(quadro); !q.empty(); q = b.geraStringLeitura({}))
            ASSERT_EQ(q.size(), static_cast<std::size_t>(n));
        ASSERT_LE(b.Pendente().size(), TBalanca::LimiteBuffer(n)) << "frame " << i;
    }
}

struct CasoDecimal {
    const char* texto;
    bool aceito;
    // Not looked at when the text is refused; the 0 in those rows only fills the field.
    long double valor;
};

// ConverteDecimal reports success by its result and writes the value only then. The comma is the
// only decimal sign, so "12.5" is refused rather than read as 12.5 or 125, and outer blanks are
// allowed but inner ones are not.
TEST(ConverteDecimalTest, CommaOnlyAndStrict)
{
    const CasoDecimal casos[] = {
        {"12,345", true, 12.345L},
        {" 12,5 ", true, 12.5L},
        {"-3,25", true, -3.25L},
        {"+7", true, 7.0L},
        {"0012345", true, 12345.0L},
        {",5", true, 0.5L},
        {"12.5", false, 0},
        {"1e3", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"1,2,3", false, 0},
        {"1 2", false, 0},
        {"--1", false, 0},
    };
    for (const CasoDecimal& c : casos) {
        // No accepted text in the table is worth -99, so the value shows whether a refused text
        // has written to the output.
        long double v = -99;
        EXPECT_EQ(ConverteDecimal(c.texto, v), c.aceito) << c.texto;
        if (c.aceito) {
            EXPECT_EQ(v, c.valor) << c.texto;
        } else {
            EXPECT_EQ(v, -99) << c.texto << " changed the value";
        }
    }
    long double v = 0;
    // The third argument gives the implied decimals: 0012345 becomes 12.345 with 3, while the
    // table above reads the same text as 12345 without it.
    ASSERT_TRUE(ConverteDecimal("0012345", v, 3));
    EXPECT_EQ(v, 12.345L);
    // Eighteen digits are a number; more (5,000 of them, with or without a comma) are no weight.
    ASSERT_TRUE(ConverteDecimal("123456789012345678", v));
    EXPECT_EQ(v, 123456789012345678.0L);
    // Nineteen digits is the first length over the limit. The last text is worth only 1, but its
    // 4,999 leading zeros count as digits too.
    for (const std::string& longo :
         {std::string(19, '1'), std::string(5000, '7'), "1," + std::string(4999, '3'), std::string(4999, '0') + "1"}) {
        v = -99;
        EXPECT_FALSE(ConverteDecimal(longo, v)) << longo.size() << " characters";
        EXPECT_EQ(v, -99);
    }
}

// The last argument of AplicaParametrizacao chooses the window: false for stock return, true for
// reception, which also takes over the start byte, the buffer length and the Prt1 flag. Source and
// target names differ, for example TamanhoString fills TamanhoPeso.
TEST(AplicaParametrizacaoTest, BothWindowsAndReceptionOnlySettings)
{
    TParametrizacaoPeriferico p;
    p.PosicoesInicioEstab = 2;
    p.CaracterEstab = "S";
    p.PosicoesInicioPeso = 4;
    p.TamanhoString = 16;
    p.NumeroDecimais = 3;
    p.UtilizaEstabilizacaoBalanca = 0;
    p.QuantidadeVerificacaoPeso = 3;
    p.protocoloBalancaPrix = 1;
    p.CaracterInicio = 2;
    p.TamanhoBuffer = 40;

    TBalanca devolucao;
    AplicaParametrizacao(devolucao, p, false);
    EXPECT_EQ(devolucao.PosicaoCaracterEstabilizacao, 2);
    EXPECT_EQ(devolucao.CaracterPesoEstavel, "S");
    EXPECT_EQ(devolucao.PosicaoInicioPeso, 4);
    EXPECT_EQ(devolucao.TamanhoPeso, 16);
    EXPECT_EQ(devolucao.CasasDecimaisPeso, 3);
    EXPECT_EQ(devolucao.UtilizaEstabilizacaoBalanca, 0);
    EXPECT_EQ(devolucao.QuantidadeVerificacoesPeso, 3);
    // The stock-return window leaves these at their defaults.
    EXPECT_FALSE(devolucao.UtilizaProtocoloPrt1);
    EXPECT_EQ(devolucao.CaracterInicioString, 0);
    EXPECT_EQ(devolucao.TamanhoBuffer, 0);
    // Neither window sets the protocol or the sequence mode.
    EXPECT_EQ(devolucao.ProtocoloCapturaPeso, 0);
    EXPECT_EQ(devolucao.FormaEnvioPeso, 0);

    // A new object, so the values below can come only from this call.
    TBalanca recepcao;
    AplicaParametrizacao(recepcao, p, true);
    EXPECT_TRUE(recepcao.UtilizaProtocoloPrt1);
    EXPECT_EQ(recepcao.CaracterInicioString, 2);
    EXPECT_EQ(recepcao.TamanhoBuffer, 40);

    // A setting the parser cannot hold never wraps into a plausible one.
    p.TamanhoString = 70000;
    // Cut to 16 bits, 65536 + 25 would become 25, the default frame length, and 70000 would become
    // 4464. Both must turn into -1 instead, a value the parser refuses.
    p.TamanhoBuffer = 65536 + 25;
    AplicaParametrizacao(recepcao, p, true);
    EXPECT_EQ(recepcao.TamanhoPeso, -1);
    EXPECT_EQ(recepcao.TamanhoBuffer, -1);
    // Shows the effect of the -1: a well-formed frame is refused with the configuration reason
    // instead of being read with a wrong length.
    recepcao.processarString(" S 0012345");
    EXPECT_FALSE(recepcao.StringProcessada);
    EXPECT_EQ(recepcao.MotivoRecusa(), "Configuração da balança inválida.");

    // The stability character goes to the device as a Windows-1252 byte.
    p.CaracterEstab = "É";
    AplicaParametrizacao(recepcao, p, false);
    // One byte where UTF-8 has two. The stability position names a single byte of the frame, so a
    // two-byte text could not match it.
    EXPECT_EQ(recepcao.CaracterPesoEstavel, "\xC9");
}

} // namespace
