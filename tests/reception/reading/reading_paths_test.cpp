// The ways a code reaches the box reader: typed and internal codes of 37 to 41 characters with
// their layout checks, reader packets, the manual box, supplier labels, and the messages of a code
// whose length has no layout.
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace kovra::test {
namespace {

using reception::Recusa;

class ReadingPaths : public ReaderFixture {
protected:
    // The code of the 40-character layout: box 8, company 3, EAN 13, weight 7, decimals 1, date, pieces.
    static std::string codigo40(const std::string& caixa, const std::string& empresa = "001")
    {
        return caixa + empresa + "7891000100101" + "0012345" + "2" + "261201" + "03";
    }
    void moveItem(int id, int posicao, int digitos)
    {
        exec("UPDATE KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS SET POSICAO = :P, QTD_DIGITOS = :Q "
             "WHERE ID_ITEM_PARAMETRO_CODIGO_BARRAS = :I",
             {{"P", posicao}, {"Q", digitos}, {"I", id}});
    }
};

TEST_F(ReadingPaths, AMarkedInternalCodeIsCutTo37AndReceived)
{
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo37("00001234") + "A");
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].numeroCaixa, "00001234");
    EXPECT_EQ(gravados[0].peso, 12.345);
    EXPECT_EQ(o.dadosEntrada, "");
}

TEST_F(ReadingPaths, AMarkedCodeWhoseLayoutMovesAFixedFieldIsReportedOnce)
{
    moveItem(3, 23, 7); // PESO_LIQUIDO at 23
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo37("00001234") + "A");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "PARAMETRO");
    EXPECT_EQ(o.recusa->texto, "Parâmetro de Código de Barras de 37 posições inválido!\r"
                               "O campo PESO_LIQUIDO dever ter posição inicial 22 com 7 dígitos.");
    EXPECT_EQ(o.recusa->fonte, 19);
    EXPECT_EQ(mostradas.size(), 1u);
    EXPECT_TRUE(gravados.empty());
    EXPECT_TRUE(consistencias.empty()); // stopped before any box check
}

struct LayoutRule {
    const char* nome;
    int item; // the item moved (or deleted with posicao < 0)
    int posicao, digitos;
    const char* linha;
};

class InternalCodeRules : public ReadingPaths, public ::testing::WithParamInterface<LayoutRule> {};

TEST_P(InternalCodeRules, NameTheBrokenPlace)
{
    const auto& c = GetParam();
    if (c.posicao < 0)
        exec("DELETE FROM KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS WHERE ID_ITEM_PARAMETRO_CODIGO_BARRAS = :I",
             {{"I", c.item}});
    else
        moveItem(c.item, c.posicao, c.digitos);
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo37("00001234") + "A");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->texto, std::string("Parâmetro de Código de Barras de 37 posições inválido!\r") + c.linha);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, InternalCodeRules,
    ::testing::Values(LayoutRule{"BoxNumberMissing", 1, -1, 0, "É necessário parametrizar a coluna NUMERO_CAIXA."},
                      LayoutRule{"BoxNumberElsewhere", 1, 2, 8,
                                 "O campo NUMERO_CAIXA dever ter posição inicial 1 com 8 dígitos."},
                      LayoutRule{"EanMissing", 2, -1, 0, "É necessário parametrizar a coluna EAN13."},
                      LayoutRule{"EanShort", 2, 9, 12, "O campo EAN13 dever ter posição inicial 9 com 13 dígitos."},
                      LayoutRule{"WeightMissing", 3, -1, 0, "É necessário parametrizar a coluna PESO_LIQUIDO."},
                      LayoutRule{"DecimalsMissing", 4, -1, 0, "É necessário parametrizar a coluna NUMERO_DECIMAIS."},
                      LayoutRule{"DecimalsTwoDigits", 4, 29, 2,
                                 "O campo NUMERO_DECIMAIS dever ter posição inicial 29 com 1 dígito."}),
    [](const ::testing::TestParamInfo<LayoutRule>& i) { return std::string(i.param.nome); });

TEST_F(ReadingPaths, AMarkedCodeWithoutLayoutForItsLengthSaysSo)
{
    exec("DELETE FROM KOVRA_PCP.PARAMETRO_CODIGO_BARRAS WHERE CAMPO_CHAVE = 37");
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo37("00001234") + "A");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->texto,
              "Parâmetro de Código de Barras de 37 posições inválido!\r"
              "É necessário parametrizar o Código de Barras de 37 posições no Parâmetros de Código de Barra!\n\r"
              "Código de Barras lido com 37 posições.\n\r"
              "Verifique se o produto possui Código de Barras com 13 posições.");
}

// The station keeps the layouts it read: an edit reaches the reader once its copy is
// kValidadeLayout old, and a length that had no layout is looked up again at the next read.
TEST_F(ReadingPaths, AnEditedLayoutIsSeenOnceTheStationsCopyIsOld)
{
    double agora = db::encodeDate(2026, 12, 17) + 0.5;
    db::ScopedClock relogio([&agora] { return agora; });
    const double segundo = 1.0 / 86400.0;
    abre("E");
    int caixa = 1000;
    auto le = [&]() -> std::optional<double> {
        const auto o = reader->ProcessaCodigoBarras(
            codigo37("0000" + std::to_string(++caixa), "7891000100101", "0012345", "3", "261201", "13") + "A");
        if (o.recusa || gravados.empty())
            return std::nullopt;
        return gravados.back().pecas;
    };
    EXPECT_EQ(le(), 13);
    moveItem(6, 37, 1); // QUANTIDADE: the last digit only
    agora += 9 * segundo;
    EXPECT_EQ(le(), 13) << "the station's copy, read 9 s ago";
    agora += 1 * segundo;
    EXPECT_EQ(le(), 3) << "read again after 10 s";

    exec("DELETE FROM KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS WHERE ID_PARAMETRO_CODIGO_BARRAS = 1");
    agora += 10 * segundo;
    EXPECT_EQ(le(), std::nullopt) << "no layout of 37";
    for (const char* sql :
         {"INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (1, 'NUMERO_CAIXA', 1, 8, 1)",
          "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (2, 'EAN13', 9, 13, 1)",
          "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (3, 'PESO_LIQUIDO', 22, 7, 1)",
          "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (4, 'NUMERO_DECIMAIS', 29, 1, 1)",
          "INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (6, 'QUANTIDADE', 36, 2, 1)"})
        exec(sql);
    EXPECT_EQ(le(), 13) << "the new layout at once, at the same second";
}

TEST_F(ReadingPaths, A41CharacterCodeOfACompanyThatPrintsItsCodeNeedsAnEightDigitBoxNumber)
{
    contexto.prefixoEmpresaEtiqueta = "001";
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo40("00001234") + "A");
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].numeroCaixa, "00001234001"); // box digits and company digits
    EXPECT_EQ(gravados[0].larguraNumeroCaixa, 8);      // the writer's width is still 8
    EXPECT_EQ(gravados[0].peso, 123.45);               // two decimals from the code
    EXPECT_EQ(gravados[0].pecas, 3);
}

TEST_F(ReadingPaths, WithoutTheCompanyItemTheBoxNumberMustHaveElevenDigits)
{
    exec("DELETE FROM KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS WHERE ID_ITEM_PARAMETRO_CODIGO_BARRAS = 12");
    contexto.prefixoEmpresaEtiqueta = "001";
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo40("00001234") + "A");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->texto, "Parâmetro de Código de Barras de 40 posições inválido!\r"
                               "O campo NUMERO_CAIXA dever ter posição inicial 1 com 11 dígitos.");
}

TEST_F(ReadingPaths, ACompanyThatDoesNotPrintItsCodeHasTheBoxNumberAnywhere)
{
    moveItem(11, 4, 8);
    abre("E");
    const auto o = reader->ProcessaCodigoBarras(codigo40("99900001") + "A");
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].numeroCaixa, "00001001");
}

TEST_F(ReadingPaths, ALayoutWithoutDecimalsReadsThreeAndTakesTheTotalTareFromTheCode)
{
    abre("E");
    // box, EAN, weight 0012345, date, pieces, total tare 150 (0.150 kg)
    const auto o = reader->ProcessaCodigoBarras("00001234"
                                                "7891000100101"
                                                "0012345"
                                                "261130"
                                                "05"
                                                "150");
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    ASSERT_EQ(gravados.size(), 1u);
    EXPECT_EQ(gravados[0].peso, 12.345);
    EXPECT_EQ(gravados[0].taraTotal, 0.150);
    EXPECT_EQ(gravados[0].pecas, 5);
    EXPECT_EQ(show(gravados[0].dataProducao), show(db::Value(db::makeDateTime(2026, 11, 30))));
}

TEST_F(ReadingPaths, ATwoDigitYearFallsInTheHundredYearsFromFiftyYearsAgo)
{
    abre("E");
    ASSERT_FALSE(reader->ProcessaCodigoBarras(codigo37("00001234", "7891000100101", "0012345", "3", "760305")).recusa);
    ASSERT_FALSE(reader->ProcessaCodigoBarras(codigo37("00001235", "7891000100101", "0012345", "3", "750305")).recusa);
    ASSERT_EQ(gravados.size(), 2u);
    EXPECT_EQ(show(gravados[0].dataProducao), show(db::Value(db::makeDateTime(1976, 3, 5))));
    EXPECT_EQ(show(gravados[1].dataProducao), show(db::Value(db::makeDateTime(2075, 3, 5))));
}

TEST_F(ReadingPaths, ACodeWhoseLengthHasNoLayoutIsDropped)
{
    abre("E");
    const auto o = reader->ProcessaCodigoBarras("123456789012345678901234567890123456");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "LAYOUT");
    EXPECT_EQ(o.recusa->texto, "É Necessário Cadastrar o Parâmetro de Código de Barras de 36 posições!\r");
    EXPECT_EQ(o.recusa->fonte, 19);
    EXPECT_EQ(o.dadosEntrada, "");
    EXPECT_TRUE(gravados.empty());
}

TEST_F(ReadingPaths, TheMarkerIsLookedForAtTheLastPositionOnly)
{
    abre("E");
    // 41 characters with an "A" at position 38 and none at the end: no marked code, no cut.
    std::string codigo = codigo40("00001234") + "7";
    codigo[37] = 'A';
    const auto o = reader->ProcessaCodigoBarras(codigo);
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->id, "LAYOUT");
    EXPECT_EQ(o.recusa->texto, "É Necessário Cadastrar o Parâmetro de Código de Barras de 41 posições!\r");
}

TEST_F(ReadingPaths, AnyOtherCodeLosesAFinalMarker)
{
    abre("E");
    const auto o = reader->ProcessaCodigoBarras("1234567890123456789A");
    ASSERT_TRUE(o.recusa);
    EXPECT_EQ(o.recusa->texto, "É Necessário Cadastrar o Parâmetro de Código de Barras de 19 posições!\r");
}

TEST_F(ReadingPaths, TypedBlanksAreRemovedButAReaderPacketKeepsThem)
{
    const std::string comBrancos = "00001234 7891000100101 0012345 3 261201 02";
    abre("E");
    const auto digitado = reader->CodigoDigitado("  " + comBrancos + " ");
    ASSERT_FALSE(digitado.recusa) << digitado.recusa->texto;
    EXPECT_EQ(gravados.size(), 1u);

    const auto pacote = reader->LeituraPorta(comBrancos + "\r\n");
    ASSERT_TRUE(pacote.recusa);
    EXPECT_EQ(pacote.recusa->texto, "É necessário parametrizar o Código de Barras no Parâmetros de Código de Barra!\n\r"
                                    "Código de Barras lido com 42 posições.");
    EXPECT_EQ(pacote.recusa->fonte, 14);
    EXPECT_EQ(gravados.size(), 1u);
}

TEST_F(ReadingPaths, AReaderPacketIsReadWhole)
{
    abre("E");
    const auto o = reader->LeituraPorta(codigo37("00001234") + "\r\n");
    ASSERT_FALSE(o.recusa) << o.recusa->texto;
    EXPECT_TRUE(o.recebido);
    EXPECT_EQ(o.idsItens, std::vector<double>{1});
    EXPECT_EQ(o.dadosEntrada, "");
}

TEST_F(ReadingPaths, WithSupplierLabelsEveryReadGoesToTheSupplierRoutine)
{
    contexto.parametrosVen = reception::SettingsRow({{"UTILIZA_LEITURA_ETQ_FORNECEDOR", 1}});
    abre("E");
    const auto typed = reader->CodigoDigitado(codigo37("00001234"));
    const auto packet = reader->LeituraPorta("ABC 123\r\n");
    EXPECT_TRUE(typed.etiquetaFornecedor);
    EXPECT_TRUE(packet.etiquetaFornecedor);
    EXPECT_EQ(fornecedor, (std::vector<std::string>{codigo37("00001234"), "ABC 123"}));
    EXPECT_TRUE(gravados.empty());
}

TEST_F(ReadingPaths, TypedReadsAreLoggedWhenTheCompanyLogsLabelReads)
{
    contexto.parametrosVen = reception::SettingsRow({{"ATIVA_CONTROLE_LOG_ETIQUETA", 1}});
    abre("E");
    reader->CodigoDigitado(codigo37("00001234"));
    reader->LeituraPorta(codigo37("00001235") + "\r\n"); // reader packets are not logged
    EXPECT_EQ(show(scalar("SELECT COUNT(*) FROM KOVRA.LOG_LEITURA_ETIQUETA")), "1");
}

} // namespace
} // namespace kovra::test
