// Every refusal of a box read, one named case each: its message, font, what stays in the read
// field, where the focus goes, and that nothing reaches the writer.
#include "reader_fixture.h"

#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace kovra::test {
namespace {

using reception::Recusa;

struct CasoRecusa {
    std::string nome;
    std::string id;
    // Opens the reception as the case needs it and returns the code read.
    std::function<std::string(ReaderFixture&)> prepara;
    std::string texto;
    int fonte;
    bool esvazia;
    std::string foco = {};
};

void ven(ReaderFixture& f, std::map<std::string, db::Value> v)
{
    f.contexto.parametrosVen = reception::SettingsRow(std::move(v));
}

// Adds an item to the 37-character layout.
void itemLayout37(ReaderFixture& f, int id, const std::string& coluna, int posicao, int digitos)
{
    f.exec("INSERT INTO KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS VALUES (:I, :C, :P, :Q, 1)",
           {{"I", id}, {"C", coluna}, {"P", posicao}, {"Q", digitos}});
}

void mapaRastreado(ReaderFixture& f)
{
    f.exec("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, "
           "SEQUENCIA_ABATE, BANDA, SEQUENCIAL_PRODUTO, DATA_ABATE) VALUES (1, 500, 7, 1, 101, DATE '2026-12-15')");
    f.sequencia = reception::SequenciaRastreada{"7", "1", db::makeDateTime(2026, 12, 15), "15/12/2026"};
}

const std::vector<CasoRecusa>& casos()
{
    static const std::vector<CasoRecusa> c = {
        {"R1_ValidityDateRequired", "R1",
         [](ReaderFixture& f) {
             ven(f, {{"OBRIGA_DATA_VALIDADE_RECEPCAO", 1}});
             f.abre("E");
             f.reader->janela.dataValidadeFocavel = true;
             return codigo37("00001234");
         },
         "Atenção! Informe a Data de Validade!", 22, false, "cxDataValidade"},
        {"R2_LotNumberRequired", "R2",
         [](ReaderFixture& f) {
             ven(f, {{"OBRIGA_NUMERO_LOTE_RECEPCAO", 1}});
             f.abre("E");
             f.reader->janela.numeroLoteVisivel = true;
             f.reader->janela.numeroLote = "   ";
             return codigo37("00001234");
         },
         "Atenção! Informe o Número do Lote!", 22, false, "EdtNumeroLote"},
        {"R3_ClosedReception", "R3",
         [](ReaderFixture& f) {
             f.abre("E", "DATA_ENCERRAMENTO = DATE '2026-12-16'");
             return codigo37("00001234");
         },
         "Recepção encerrada!\rImpossível adicionar algum item.", 20, false},
        {"R4_ExportReception", "R4",
         [](ReaderFixture& f) {
             f.abre("X");
             return codigo37("00001234");
         },
         "No tipo de recepção \"Exportação\" não é possível adicionar algum item.\rInforme o Pedido e Grave para "
         "recepcionar as etiquetas do pedido automaticamente.",
         16, false},
        {"R5_BoxNumberShorterThanItsLayout", "R5",
         [](ReaderFixture& f) {
             f.exec("UPDATE KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS SET POSICAO = 5, QTD_DIGITOS = 6 "
                    "WHERE ID_ITEM_PARAMETRO_CODIGO_BARRAS = 31");
             f.abre("E");
             return std::string("12345678");
         },
         "Número da caixa (5678) inválido!\rCódigo de Barras de 8 posições exige caixa com 6 dígitos.", 20, false},
        {"R6_LayoutUnreadable", "R6",
         [](ReaderFixture& f) {
             f.abre("E");
             f.exec("DROP TABLE KOVRA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS");
             return codigo37("00001234");
         },
         "Problemas ao pegar o número da caixa do Código de barras de 37 posições!", 22, true},
        {"R7_UnknownEan", "R7",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000199999");
         },
         "Código EAN do produto não cadastrado ou parametrizado com quantidade de dígitos diferente no cadastro de "
         "\"Parâmetros de Código de Barras\"!",
         19, true},
        {"R8_ManualMovementProduct", "R8",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100303");
         },
         "Atenção! Produto informado está parametrizado como movimentação manual, verifique o cadastro do Produto.", 19,
         true},
        {"R9_CancelledBox", "R9",
         [](ReaderFixture& f) {
             f.estoque(1, "00009001", 101, ", CANCELADO", ", 1");
             f.abre("A");
             return codigo37("00009001");
         },
         "Esta caixa está cancelada. Não será possível recepcioná-la!", 18, true},
        {"R10_ReturnAlreadyReturned", "R10",
         [](ReaderFixture& f) {
             f.estoque(1, "00009010", 101, ", EXPEDIDO", ", 1");
             f.recebida(1, 401, "00009010", 101);
             f.abre("D");
             return codigo37("00009010");
         },
         "Este produto já foi devolvido!", 28, true},
        {"R11_ReturnOfABoxNeverShipped", "R11",
         [](ReaderFixture& f) {
             f.estoque(1, "00009011", 101);
             f.abre("D");
             return codigo37("00009011");
         },
         "Tipo Recepção inválido! Este produto não foi expedido!", 18, true},
        {"R12_ReturnOfABoxNotInvoiced", "R12",
         [](ReaderFixture& f) {
             f.estoque(1, "00009012", 101, ", EXPEDIDO", ", 1");
             f.abre("D");
             return codigo37("00009012");
         },
         "Esta caixa não foi faturada para poder recepcioná-la como devolução!", 18, true},
        {"R13_TransferOfABoxAlreadyReceived", "R13",
         [](ReaderFixture& f) {
             f.recebida(1, 400, "00009013", 101);
             f.abre("E");
             return codigo37("00009013");
         },
         "Este produto já foi recebido!", 28, true},
        {"R14_PurchaseOfABoxAlreadyShipped", "R14",
         [](ReaderFixture& f) {
             f.exec("INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE) VALUES (1)");
             f.estoque(1, "00009014", 101, ", ID_ITEM_PEDIDO_LOTE", ", 1");
             f.abre("C");
             return codigo37("00009014");
         },
         "Tipo Recepção inválido! Este produto já foi expedido ou já foi recepcionado!", 18, true},
        {"R15_NoWarehouse", "R15",
         [](ReaderFixture& f) {
             f.abre("E", "CODIGO_ALMOXARIFADO = 30"); // another company's warehouse
             return codigo37("00001234", "7891000100606");
         },
         "Almoxarifado não encontrado ou inativo!", 28, true},
        {"R16_DecimalsNotANumber", "R16",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100101", "0012345", "X");
         },
         "Problema ao Obter os \"Decimais\" dos pesos !", 25, true},
        {"R17_ZeroWeight", "R17",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100101", "0000000");
         },
         "Peso do produto deve ser maior que zero!", 26, true},
        {"R17_WeightNotANumber", "R17",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100101", "00A2345");
         },
         "Peso do produto deve ser maior que zero!", 26, true},
        {"R18_TypedPiecesZero", "R18",
         [](ReaderFixture& f) {
             f.abre("E");
             f.reader->janela.formaEntrada = 2;
             f.reader->janela.pecas = "0";
             return codigo37("00001234");
         },
         "O valor informado no campo Peças deve ser maior que zero!", 26, true},
        {"R19_TypedPiecesNotANumber", "R19",
         [](ReaderFixture& f) {
             f.abre("E");
             f.reader->janela.formaEntrada = 1;
             f.reader->janela.pecasVisivel = true;
             f.reader->janela.pecas = "dois";
             return codigo37("00001234");
         },
         "Problemas com o valor informado no campo \"Peças\" !", 26, true},
        {"R19_CodePiecesNotANumber", "R19",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100101", "0012345", "3", "261201", "AB");
         },
         "Problemas com o valor informado no campo \"Peças\" !", 26, true},
        {"R20_PackagingTareNotANumber", "R20",
         [](ReaderFixture& f) {
             itemLayout37(f, 90, "TARA_EMBALAGEM", 1, 2);
             f.abre("E");
             return codigo37("AB001234");
         },
         "Problemas ao obter a \"Tara Embalagem\" !", 26, true},
        {"R21_BoxTareNotANumber", "R21",
         [](ReaderFixture& f) {
             itemLayout37(f, 90, "TARA_CAIXA", 1, 2);
             f.abre("E");
             return codigo37("AB001234");
         },
         "Problemas ao obter a \"Tara Caixa\" !", 26, true},
        {"R22_TotalTareNotANumber", "R22",
         [](ReaderFixture& f) {
             itemLayout37(f, 90, "TARA_TOTAL", 1, 2);
             f.abre("E");
             return codigo37("AB001234");
         },
         "Problemas ao obter a \"Tara Total\" !", 26, true},
        {"R23_DateWithLetters", "R23",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100101", "0012345", "3", "26AB01");
         },
         "Data inválida!", 28, true},
        {"R23_DayThatDoesNotExist", "R23",
         [](ReaderFixture& f) {
             f.abre("E");
             return codigo37("00001234", "7891000100101", "0012345", "3", "260231");
         },
         "Data inválida!", 28, true},
        {"R24_DestinationWithoutColdRoom", "R24",
         [](ReaderFixture& f) {
             f.abre("E");
             f.reader->janela.permiteEnderecarCamara = 1; // destination 02 has no cold room
             return codigo37("00001234");
         },
         "Destino da Recepção inválido!", 18, true},
        {"R25_TracedPieceNotInTheMap", "R25",
         [](ReaderFixture& f) {
             mapaRastreado(f);
             f.sequencia->banda = "2";
             f.abre("R");
             return codigo37("00001234");
         },
         "Sequencia 7 - 2 - 15/12/2026 da peça não foi encontrada no mapa de rastreabilidade!", 14, false, "edtCodBar"},
        {"R26_TracedPieceAlreadyReceived", "R26",
         [](ReaderFixture& f) {
             mapaRastreado(f);
             f.exec(
                 "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
                 "NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, SEQUENCIA_RASTREABILIDADE, BANDA, ID_RECEPCAO_ITEM_RASTREADO) "
                 "VALUES (1, 500, '00005555', 101, 10, 7, 1, 1)");
             f.abre("R");
             return codigo37("00001234");
         },
         "A peça sequencia 7-1-15/12/2026 já foi recepcionada! !", 14, false, "edtCodBar"},
        {"R27_LabelLanguageNotFound", "R27",
         [](ReaderFixture& f) {
             f.imprime = true;
             f.abre("E");
             f.reader->janela.idioma = "9";
             f.reader->janela.idiomaFocavel = true;
             return codigo37("00001234");
         },
         "Idioma da Etiqueta a ser Impressa não localizado!", 23, false, "edtIdioma"},
        {"R28_LabelLanguageNotANumber", "R28",
         [](ReaderFixture& f) {
             f.imprime = true;
             f.abre("E");
             f.reader->janela.idioma = "pt";
             return codigo37("00001234");
         },
         "Problemas ao localizar o Idioma da Etiqueta a ser Impressa!", 23, false, ""},
        {"R29_PurchaseWithoutSif", "R29",
         [](ReaderFixture& f) {
             ven(f, {{"OBRIGA_SIF_COMPRA_PRODUTOS", 1}, {"SOLICITA_SIF_COMPRA_PRODUTOS", 1}});
             f.abre("C");
             return codigo37("00001234");
         },
         "É Necessário Informar o S.I.F", 0, true, "edtSif"},
    };
    return c;
}

class RefusalTable : public ReaderFixture, public ::testing::WithParamInterface<CasoRecusa> {};

TEST_P(RefusalTable, ShowsItsMessageAndWritesNothing)
{
    const CasoRecusa& c = GetParam();
    const std::string codigo = c.prepara(*this);
    const auto o = reader->AdicionaItemCodigoBarras(codigo);
    ASSERT_TRUE(o.recusa) << "read accepted";
    EXPECT_EQ(o.recusa->id, c.id);
    EXPECT_EQ(o.recusa->texto, c.texto);
    EXPECT_EQ(o.recusa->fonte, c.fonte);
    EXPECT_EQ(o.recusa->forma, c.fonte == 0 ? Recusa::Forma::Aviso : Recusa::Forma::Janela);
    EXPECT_EQ(o.recusa->foco, c.foco);
    EXPECT_EQ(o.dadosEntrada, c.esvazia ? std::string{} : codigo);
    EXPECT_FALSE(o.recebido);
    EXPECT_EQ(o.caixasContadas, 0);
    EXPECT_TRUE(gravados.empty());
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].texto, c.texto);
}

INSTANTIATE_TEST_SUITE_P(Reader, RefusalTable, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<CasoRecusa>& i) { return i.param.nome; });

// Without the window's hook the reader shows a refusal itself through the dialog service: the large
// message at its font, or a warning box (what the windows install at start shows them).
class RefusalShown : public ReaderFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(RefusalShown, WithoutTheWindowsHookThroughTheDialogService)
{
    const CasoRecusa& c = casos().at(GetParam());
    recusaPeloServico = true;
    const std::string codigo = c.prepara(*this);
    ui::ScopedScriptedDialogs script;
    const auto o = reader->AdicionaItemCodigoBarras(codigo);
    ASSERT_TRUE(o.recusa) << "read accepted";
    if (c.fonte == 0) {
        EXPECT_EQ(script->texts(), std::vector<std::string>{c.texto});
        EXPECT_TRUE(script->largeShown.empty());
        return;
    }
    EXPECT_TRUE(script->texts().empty());
    ASSERT_EQ(script->largeShown.size(), 1u);
    EXPECT_EQ(script->largeShown[0].text, c.texto);
    EXPECT_EQ(script->largeShown[0].fontSize, c.fonte);
    EXPECT_FALSE(script->largeShown[0].errorSound);
}

// R1 is a large message, R2 a warning.
INSTANTIATE_TEST_SUITE_P(Reader, RefusalShown, ::testing::Values(0u, 1u),
                         [](const ::testing::TestParamInfo<std::size_t>& i) { return casos().at(i.param).nome; });

} // namespace
} // namespace kovra::test
