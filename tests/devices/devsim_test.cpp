// The simulator checked against frames written out by hand from the station layouts, not
// against the parser.
#include "device_test_support.h"
#include "devsim/player.h"
#include "devsim/scale_sim.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::devsim;

namespace {

using kovra::testing::escalaDemo;

std::string bytes(const QByteArray& b) { return b.toStdString(); }

TEST(ScaleSimTest, SerialFramesKeepStartAndEndAndCountThem)
{
    const ScaleSim sim(escalaDemo(), Transport::Serial);
    // 12.345 with 3 decimals becomes 12345, zero-filled to 16 digits. Positions count the start
    // byte as 1, which puts "S" at 2 and the weight at 4.
    EXPECT_EQ(bytes(sim.frame(12.345L)), "\x02S 0000000000012345\x03");
    EXPECT_EQ(bytes(sim.frame(12.345L, false)), "\x02U 0000000000012345\x03");
    // The minus sign takes one of the 16 places, leaving 15 digits for 500.
    EXPECT_EQ(bytes(sim.negativeFrame(0.5L)), "\x02S -000000000000500\x03");
    // "#JUNK?" is repeated and cut at the field's 16 bytes: 6 + 6 + 4.
    EXPECT_EQ(bytes(sim.junkFrame()), "\x02S #JUNK?#JUNK?#JUN\x03");
    // The last digit is dropped but the end byte stays, so the frame is one byte short.
    EXPECT_EQ(bytes(sim.shortFrame(12.345L)), "\x02S 000000000001234\x03");
}

TEST(ScaleSimTest, TcpFramesCarryTheStartByteAheadOfTheSocketFrame)
{
    const ScaleSim sim(escalaDemo(), Transport::Tcp);
    // Here positions count from the byte after STX: a blank at 1, "S" at 2, the weight from 4 to
    // 19. Six blanks fill up the 25 bytes, and no end byte is sent.
    EXPECT_EQ(bytes(sim.frame(12.345L)), "\x02 S 0000000000012345      ");
    TParametrizacaoPeriferico p = escalaDemo();
    p.TamanhoBuffer = 19;
    // A 19-byte buffer ends exactly on the last weight digit (4 + 16 - 1), so nothing is padded.
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Tcp).frame(0)), "\x02 S 0000000000000000");
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Tcp).shortFrame(0)), "\x02 S 000000000000000");
}

// The parser's own example: a 7-byte field at 1 with 3 decimals reads 001234 as 1,234.
TEST(ScaleSimTest, FieldAtTheStartWithoutStabilityByte)
{
    TParametrizacaoPeriferico p;
    p.PosicoesInicioPeso = 1;
    p.TamanhoString = 7;
    p.NumeroDecimais = 3;
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Serial).frame(1.234L)), "0001234");
    p.TamanhoBuffer = 10;
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Serial).frame(1.234L)), "0001234   ");
}

TEST(ScaleSimTest, BracketFrames)
{
    TParametrizacaoPeriferico p;
    p.PosicoesInicioPeso = 1;
    p.TamanhoString = 1;
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Serial).bracketFrame("12.5")), "[12.5]");
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Serial).bracketFrame("12.5", false)), "[U12.5]");
    p.CaracterInicio = 2;
    p.TamanhoBuffer = 10;
    // The buffer size leaves out the start byte: 6 bytes of text plus 4 blanks make 10.
    EXPECT_EQ(bytes(ScaleSim(p, Transport::Tcp).bracketFrame("12.5")), "\x02[12.5]    ");
}

TEST(ScaleSimTest, WeightListInMotionFirstThenSettled)
{
    const ScaleSim sim(escalaDemo(), Transport::Serial);
    // Gives three frames of 12.345 and one of 0.5. Only the first frame of a repeated weight is in
    // motion; a weight listed once goes out settled.
    const auto f = sim.frames(parseWeights("12,345x3,0,5"));
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0].at(1), 'U');
    EXPECT_EQ(f[1].at(1), 'S');
    EXPECT_EQ(f[2].at(1), 'S');
    EXPECT_EQ(bytes(f[3]), "\x02S 0000000000000500\x03");
}

TEST(ScaleSimTest, LayoutThatDoesNotFitIsRefused)
{
    TParametrizacaoPeriferico p = escalaDemo();
    p.TamanhoString = 30; // beyond the 25-byte socket frame
    // A weight from 4 with 30 digits would end at 33.
    EXPECT_THROW(ScaleSim(p, Transport::Tcp), std::invalid_argument);
    p = escalaDemo();
    p.PosicoesInicioPeso = 1; // over the start byte of a serial frame
    EXPECT_THROW(ScaleSim(p, Transport::Serial), std::invalid_argument);
    p = escalaDemo();
    p.TamanhoString = 0;
    EXPECT_THROW(ScaleSim(p, Transport::Serial), std::invalid_argument);
    p = escalaDemo();
    p.TamanhoString = 3;
    EXPECT_THROW(ScaleSim(p, Transport::Serial).frame(12.345L), std::invalid_argument); // 12345 in 3 bytes
}

TEST(ParseWeightsTest, CommaDecimalsAndCounts)
{
    // A comma serves both as decimal mark and as separator. A count closes its weight, so the
    // comma after "x4" starts a new one.
    EXPECT_EQ(parseWeights("12,345x4,0,500x3"), (std::vector<WeightRun>{{12.345L, 4}, {0.5L, 3}}));
    // Without counts the first comma is taken as decimal: 1,2 is one weight and 3 the next.
    EXPECT_EQ(parseWeights("1,2,3"), (std::vector<WeightRun>{{1.2L, 1}, {3.0L, 1}}));
    EXPECT_EQ(parseWeights("-1,5x2"), (std::vector<WeightRun>{{-1.5L, 2}}));
    for (const char* bad : {"", "12,", "x4", "1,,2", "12;3", "1x0", "1x", "abc", "1,5x2,"})
        EXPECT_THROW(parseWeights(bad), std::invalid_argument) << bad;
}

TEST(ChunkPlanTest, PlansAndTheirWrites)
{
    const std::vector<QByteArray> frames{"abcdef", "ghij", "k"};
    EXPECT_EQ(chunk(frames, parseChunkPlan("whole")), frames);
    // Each frame is cut after its second byte. "k" is too short to cut and stays one write.
    EXPECT_EQ(chunk(frames, parseChunkPlan("split:2")), (std::vector<QByteArray>{"ab", "cdef", "gh", "ij", "k"}));
    // Two frames share one write, and an odd last frame goes alone.
    EXPECT_EQ(chunk(frames, parseChunkPlan("pairs")), (std::vector<QByteArray>{"abcdefghij", "k"}));
    EXPECT_EQ(chunk({"ab", "c"}, parseChunkPlan("bytes")), (std::vector<QByteArray>{"a", "b", "c"}));
    for (const char* bad : {"", "split", "split:0", "split:x", "halves", "bytes:2"})
        EXPECT_THROW(parseChunkPlan(bad), std::invalid_argument) << bad;
}

} // namespace
