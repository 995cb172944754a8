/*
 * Checks that CodigoPesagemInterna either builds the code of a weighing or returns a
 * CodigoRecusado with the message. The code joins, in this order, the box number, the EAN in
 * thirteen digits, the weight in grams in seven, a fixed 3, the date as yymmdd, a fixed 01 and,
 * when asked for, the marker A. The table drives the comparison of whole codes and messages, and a
 * last test fixes the total lengths.
 */
#include "platform/db/datetime.h"
#include "reception/weighing/weighing_code.h"

#include <gtest/gtest.h>

#include <string>

using namespace kovra;
using namespace kovra::reception;

namespace {

struct CasoCodigo {
    const char* nome;
    PesagemInterna p;
    std::string esperado; // the code, or "!" + the refusal
};

// GoogleTest picks this up to print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const CasoCodigo& c, std::ostream* os) { *os << c.nome; }

PesagemInterna pesagem(std::string caixa, bool prefixo, std::string ean, double kg, bool marcador = true)
{
    PesagemInterna p;
    p.numeroCaixa = std::move(caixa);
    p.prefixoEmpresa = prefixo;
    p.ean = std::move(ean);
    p.pesoKg = kg;
    // The date appears in the codes as 240717; the time of day must leave no trace.
    p.dataRecepcao = db::makeDateTime(2024, 7, 17, 14, 30);
    p.marcador = marcador;
    return p;
}

const std::string kEan = "7891234567895";

// The box number is padded with zeros to eight digits, or to eleven with the company code, and a
// short EAN to thirteen. Weights become whole grams: 1.5 kg is 0001500, and 9999.999 kg is
// 9999999, the last that fits, so 10000 kg is refused.
const CasoCodigo kCodigos[] = {
    {"GeneratedBoxWithCompanyCode", pesagem("00001234007", true, kEan, 1.5),
     "00001234007" + kEan + "0001500" + "3" + "240717" + "01" + "A"},
    {"GeneratedBoxWithoutCompanyCode", pesagem("00001234", false, kEan, 1.5),
     "00001234" + kEan + "0001500" + "3240717" + "01A"},
    {"TypedBoxPaddedToElevenWithCompanyCode", pesagem("123", true, kEan, 12.345),
     "00000000123" + kEan +
         "00123453240717"
         "01A"},
    {"StockReturnWithoutMarker", pesagem("123", false, kEan, 1.5, false),
     "00000123" + kEan +
         "00015003240717"
         "01"},
    {"EightDigitEanLeftPadded", pesagem("123", false, "78912345", 1.5, false),
     "00000123"
     "0000078912345"
     "00015003240717"
     "01"},
    {"HookPieceToTheNearestGram", pesagem("1", false, kEan, 33.333),
     "00000001" + kEan +
         "00333333240717"
         "01A"},
    {"LargestWeightThatFits", pesagem("1", false, kEan, 9999.999),
     "00000001" + kEan +
         "99999993240717"
         "01A"},
    {"TenTonnesRefused", pesagem("1", false, kEan, 10000), "!Peso (10000,000 kg) inválido para o código da pesagem!"},
    {"NegativeWeightRefused", pesagem("1", false, kEan, -0.5), "!Peso (-0,500 kg) inválido para o código da pesagem!"},
    {"SequenceOverEightDigitsRefused", pesagem("100000000", false, kEan, 1), "!Número da caixa (100000000) inválido!"},
    {"TypedBoxTooLongWithPrefixRefused", pesagem("123456789012", true, kEan, 1),
     "!Número da caixa (123456789012) inválido!"},
    {"TypedBoxNotDigitsRefused", pesagem("12A4", false, kEan, 1), "!Número da caixa (12A4) inválido!"},
    {"EmptyBoxRefused", pesagem("  ", false, kEan, 1), "!Número da caixa () inválido!"},
    {"EanOfFourteenDigitsRefused", pesagem("1", false, "17891234567895", 1), "!Código EAN (17891234567895) inválido!"},
    {"EmptyEanRefused", pesagem("1", false, "", 1), "!Código EAN () inválido!"},
};

class CodigoPesagemInternaTest : public ::testing::TestWithParam<CasoCodigo> {};

TEST_P(CodigoPesagemInternaTest, BuildsTheCodeOrRefuses)
{
    const auto& c = GetParam();
    const auto r = CodigoPesagemInterna(c.p);
    if (c.esperado.starts_with("!")) {
        ASSERT_TRUE(std::holds_alternative<CodigoRecusado>(r));
        EXPECT_EQ(std::get<CodigoRecusado>(r).mensagem, c.esperado.substr(1));
    } else {
        // The streamed text is evaluated only when the assertion fails, and then the variant does
        // hold the refusal.
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << std::get<CodigoRecusado>(r).mensagem;
        EXPECT_EQ(std::get<std::string>(r), c.esperado);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, CodigoPesagemInternaTest, ::testing::ValuesIn(kCodigos),
                         [](const ::testing::TestParamInfo<CasoCodigo>& caso) { return std::string(caso.param.nome); });

TEST(CodigoPesagemInterna, LengthsAreThoseTheLayoutsRead)
{
    // 8 + 13 + 7 + 1 + 6 + 2 makes 37. The company code adds three digits and the marker one
    // character, hence 40, 38 and 41.
    EXPECT_EQ(std::get<std::string>(CodigoPesagemInterna(pesagem("123", false, kEan, 1.5, false))).size(), 37u);
    EXPECT_EQ(std::get<std::string>(CodigoPesagemInterna(pesagem("123", true, kEan, 1.5, false))).size(), 40u);
    EXPECT_EQ(std::get<std::string>(CodigoPesagemInterna(pesagem("123", false, kEan, 1.5))).size(), 38u);
    EXPECT_EQ(std::get<std::string>(CodigoPesagemInterna(pesagem("123", true, kEan, 1.5))).size(), 41u);
}

} // namespace
