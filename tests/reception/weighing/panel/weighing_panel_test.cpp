// The product side of the weighing panel as typed, without the window: the box number's check and
// search, the product search, the weight and pieces edits and the weight's keys.
#include "reception/weighing/reception_manual_entry.h"
#include "reception/weighing/reception_weighing_panel.h"

#include "panel_fixture.h"
#include "platform/db/field.h"
#include "platform/db/format.h"

#include <gtest/gtest.h>

#include <set>

namespace kovra::test {
namespace {

using namespace reception;

// ---- the typed box number

struct CasoCaixa {
    // Becomes the test's name through the lambda at the end of the suite, so it has to be unique
    // and made of letters and digits.
    const char* nome;
    // The number as typed. A refusal has to quote it unchanged.
    const char* numero;
    // Whether the company code goes with the box number. It widens the field from eight digits to
    // eleven, so 123456789 is refused without it and accepted with it.
    bool prefixo;
    bool aceito;
};

class BoxNumberFormat : public ::testing::TestWithParam<CasoCaixa> {};

TEST_P(BoxNumberFormat, OnlyDigitsThatFitTheBoxFieldOfTheWeighingCode)
{
    const CasoCaixa& c = GetParam();
    // An empty string means the number is accepted; otherwise this is the text of the refusal.
    const std::string recusa = RecusaNumeroCaixa(c.numero, c.prefixo);
    EXPECT_EQ(recusa.empty(), c.aceito) << recusa;
    if (!c.aceito) {
        // The refusal has to quote the number in parentheses, as in (12A4), so the text tells
        // which number was turned down.
        EXPECT_NE(recusa.find(std::string("(") + c.numero + ")"), std::string::npos) << recusa;
    }
}

// The limit counts significant digits: 00000201001 has eleven characters, but only the six of
// 201001 count, so it fits the field of eight. A letter, an inner blank, a sign or a decimal comma
// is refused even when the length would fit.
INSTANTIATE_TEST_SUITE_P(Cases, BoxNumberFormat,
                         ::testing::Values(CasoCaixa{"EightDigits", "12345678", false, true},
                                           CasoCaixa{"NineDigitsWithoutCompanyCode", "123456789", false, false},
                                           CasoCaixa{"NineDigitsWithCompanyCode", "123456789", true, true},
                                           CasoCaixa{"ElevenDigitsWithCompanyCode", "12345678901", true, true},
                                           CasoCaixa{"TwelveDigitsWithCompanyCode", "123456789012", true, false},
                                           CasoCaixa{"LeadingZerosDoNotCount", "00000201001", false, true},
                                           CasoCaixa{"Letter", "12A4", false, false},
                                           CasoCaixa{"InnerBlank", "12 4", false, false},
                                           CasoCaixa{"Sign", "-12", false, false},
                                           CasoCaixa{"DecimalComma", "12,5", false, false}),
                         [](const auto& caso) { return std::string(caso.param.nome); });

// ---- the weight edits

struct CasoMudanca {
    const char* nome;
    double peso;
    // The entry form as a number: in the cases below 0 is the reader, 1 the scale, 2 manual entry
    // and 3 the standard weight.
    int forma;
    // With the request protocol on, a weight of 0 on the scale's form shows the waiting text
    // instead of "0,000"; a real weight is shown as usual.
    bool protocolo;
    // The limit is strict: 1,4 against 1,5 asks for a new weighing, 1,5 against 1,5 does not. With
    // a minimum of 0, a weight of 0 is not below it.
    double minimo;
    // What happens to the confirm button: true switches it on, false switches it off, and nullopt
    // leaves it as it stands, which is the answer for the reader and the scale.
    std::optional<bool> confirma;
    // The caption has three decimals and a comma whatever the input, so 19.5 becomes "19,500", and
    // a negative net keeps its sign.
    const char* lblPeso;
    bool abaixoMinimo;
};

class WeightChange : public ::testing::TestWithParam<CasoMudanca> {};

TEST_P(WeightChange, ButtonCaptionAndNewWeighing)
{
    const CasoMudanca& c = GetParam();
    const MudancaPeso m = MudaPeso(c.peso, c.forma, c.protocolo, c.minimo);
    EXPECT_EQ(m.confirma, c.confirma);
    EXPECT_EQ(m.lblPeso, c.lblPeso);
    EXPECT_EQ(m.abaixoMinimo, c.abaixoMinimo);
}

// The button and the new weighing are decided apart: a typed 1,4 under a minimum of 1,5 keeps the
// button on and still asks for a new weighing, while a typed 0 switches the button off as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeightChange,
    ::testing::Values(
        CasoMudanca{"ManualWeightSwitchesTheButtonOn", 19.5, 2, false, 3.15, true, "19,500", false},
        CasoMudanca{"ManualZeroSwitchesItOffAndAsksANewWeighing", 0, 2, false, 3.15, false, "0,000", true},
        CasoMudanca{"StandardWeightFollowsTheWeightToo", 12, 3, false, 0, true, "12,000", false},
        CasoMudanca{"ScaleLeavesTheButtonToTheScale", 20.65, 1, false, 3.15, std::nullopt, "20,650", false},
        CasoMudanca{"ReaderLeavesTheButtonAlone", 5, 0, false, 0, std::nullopt, "5,000", false},
        CasoMudanca{"RequestProtocolWaitsForTheScale", 0, 1, true, 0, std::nullopt, "Aguardando Pesagem...", false},
        CasoMudanca{"RequestProtocolShowsAWeight", 7.25, 1, true, 0, std::nullopt, "7,250", false},
        CasoMudanca{"BelowTheMinimumAsksANewWeighing", 1.4, 2, false, 1.5, true, "1,400", true},
        CasoMudanca{"AtTheMinimumDoesNot", 1.5, 2, false, 1.5, true, "1,500", false},
        CasoMudanca{"ANetBelowZeroAsksANewWeighing", -0.87, 1, false, 3.15, std::nullopt, "-0,870", true}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// TeclaNoPeso decides from the key, the weight and the entry form. Enter confirms when the form is
// 3 and the weight is above 0; with weight 0, or with form 2, it does nothing. Another key never
// confirms but sets the mark to 1, even on form 3, where the weight so far was the standard one.
TEST(WeightKeys, EnterConfirmsOnlyAStandardWeightAndEveryOtherKeyMarksATypedWeight)
{
    struct {
        bool enter;
        double peso;
        int forma;
        bool confirma;
        int novo;
    } casos[] = {
        {true, 12, 3, true, 0},   {true, 0, 3, false, 0},  {true, 12, 2, false, 0},
        {false, 12, 3, false, 1}, {false, 0, 1, false, 1},
    };
    for (const auto& c : casos) {
        const TeclaPeso t = TeclaNoPeso(c.enter, c.peso, c.forma);
        // The rows have no names, so the three inputs are printed to tell which one failed.
        EXPECT_EQ(t.confirma, c.confirma) << c.enter << " " << c.peso << " " << c.forma;
        EXPECT_EQ(t.novoProdMaterial, c.novo) << c.enter << " " << c.peso << " " << c.forma;
    }
}

// ---- on the plant

class PanelEngine : public PanelFixture {
protected:
    // Sets one field of the open reception record, so that the next search or check sees the new
    // value; nothing is posted here. A missing field fails the test, but the assertion leaves only
    // this helper, and the caller runs on.
    void poe(const std::string& campo, const db::Value& v)
    {
        db::Field* f = registro->findField(campo);
        ASSERT_NE(f, nullptr) << campo;
        // A record already being edited stays so. That lets a test change several fields in a row,
        // since only the first call has to open the edit.
        if (registro->state() == db::DataSetState::Browse)
            registro->edit();
        f->setValue(v);
    }
    // Runs a search the way the window would and returns the values it would hand back. Being a
    // set, the result says nothing about row order or repeated rows. It serves the product search
    // too, where the values are product codes.
    std::set<std::string> caixasOferecidas(const PesquisaCabecalho& p)
    {
        std::set<std::string> s;
        // campoResultado counts columns from 1 and the row from 0, hence the minus one: result
        // field 1 reads column 0.
        for (const auto& linha : sessao->execute(p.sql, p.parametros).rows)
            s.insert(db::valueToString(linha.at(static_cast<std::size_t>(p.campoResultado - 1))));
        return s;
    }
};

TEST_F(PanelEngine, BoxSearchOffersTheDocumentsBoxesNotYetReceived)
{
    abreRegistro();
    const PesquisaCaixa nota = PesquisaNumeroCaixa(contexto);
    // The search is optional and is dereferenced right below, so a missing one has to end the test
    // here.
    ASSERT_TRUE(nota.pesquisa);
    EXPECT_EQ(nota.pesquisa->campoResultado, 1);
    EXPECT_EQ(nota.pesquisa->campoPadrao, 2);
    EXPECT_EQ(nota.pesquisa->operadorPadrao, 3);
    EXPECT_EQ(caixasOferecidas(*nota.pesquisa), (std::set<std::string>{"1234"}));
    // Another series of the same number is another invoice.
    poe("Série", db::Value("2"));
    EXPECT_TRUE(caixasOferecidas(*PesquisaNumeroCaixa(contexto).pesquisa).empty());

    // The shipping list 800 announces four boxes; one received leaves three.
    poe("TIPO_DOCUMENTO", db::Value("R"));
    poe("NUMERO_ROMANEIO", db::Value(800));
    EXPECT_EQ(caixasOferecidas(*PesquisaNumeroCaixa(contexto).pesquisa),
              (std::set<std::string>{"00000201001", "00000201002", "00000201003", "00000201004"}));
    // A box counts as received once its announced row points to a received item. Filling that
    // column for 00000201002 is enough to take it out of the next search, which is built and run
    // again.
    connection->execute("UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_ITEM_RECEPCAO_PRODUTO = 1 "
                        "WHERE NUMERO_CAIXA = '00000201002'",
                        {});
    EXPECT_EQ(caixasOferecidas(*PesquisaNumeroCaixa(contexto).pesquisa),
              (std::set<std::string>{"00000201001", "00000201003", "00000201004"}));
}

TEST_F(PanelEngine, BoxSearchWithoutItsDocumentAsksForItOrHasNone)
{
    abreRegistro();
    // For each document type without its number: the message to show and the field to focus. R and
    // P ask for their document first; O has no box search and stays silent.
    struct {
        const char* tipo;
        const char* mensagem;
        const char* foco;
    } casos[] = {
        {"R", "Informe o Romaneio antes!", "dbRomaneio"},
        {"P", "Informe o Pedido Exportação antes!", "dbPedExportacao"},
        {"O", "", ""},
    };
    for (const auto& c : casos) {
        poe("TIPO_DOCUMENTO", db::Value(c.tipo));
        const PesquisaCaixa p = PesquisaNumeroCaixa(contexto);
        EXPECT_FALSE(p.pesquisa) << c.tipo;
        EXPECT_EQ(p.mensagem, c.mensagem);
        // The value is 22 when there is a message and 0 when there is none. *c.mensagem reads the
        // first character, which is the terminator in an empty text.
        EXPECT_EQ(p.fonte, *c.mensagem ? 22 : 0);
        EXPECT_EQ(p.foco, c.foco);
    }
}

TEST_F(PanelEngine, ProductSearchOfATracedReceptionOffersOnlyItsMap)
{
    abreRegistro();
    // Taken before the reception type changes, as the baseline: more than two products are
    // offered, so the single one at the end comes from the traced map.
    const PesquisaCabecalho todos = PesquisaProduto(contexto);
    EXPECT_EQ(todos.campoResultado, 2);
    EXPECT_EQ(todos.campoPadrao, 1);
    EXPECT_EQ(todos.operadorPadrao, 1);
    EXPECT_GT(caixasOferecidas(todos).size(), 2u);

    // Two map rows for reception 810 name the same product, sequence number 101, whose code is
    // 1001. The set folds repeats, so a single code is expected however many rows the search
    // returns.
    connection->execute("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, "
                        "ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (9101, 810, 101)",
                        {});
    connection->execute("INSERT INTO KOVRA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, "
                        "ID_RECEPCAO_PRODUTO, SEQUENCIAL_PRODUTO) VALUES (9102, 810, 101)",
                        {});
    // The map rows alone are not enough: the search is narrowed for reception type R.
    poe("Tipo Recepção", db::Value("R"));
    EXPECT_EQ(caixasOferecidas(PesquisaProduto(contexto)), (std::set<std::string>{"1001"}));
}

// The order of the steps is what counts here: the format check comes first, then the log, then the
// comparison with the document. The log count after each call shows how far the number got: 1
// after the accepted box, 2 after the unknown one, and still 2 after a malformed and a blank one.
TEST_F(PanelEngine, ATypedBoxIsLoggedThenCheckedAndManualTakesTheDocumentsProductWeightAndPieces)
{
    abreRegistro();
    // Switches the reading log on; the counts below depend on it.
    contexto.parametrosVen = SettingsRow({{"ATIVA_CONTROLE_LOG_ETIQUETA", db::Value(1)}});

    // The blanks around the number are dropped before the comparison, so " 1234 " finds the
    // invoice's box 1234.
    const SaidaNumeroCaixa aceito = ConfereNumeroCaixa(contexto, " 1234 ", feManual);
    ASSERT_EQ(aceito.acao, SaidaNumeroCaixa::Acao::Conferido);
    EXPECT_TRUE(aceito.conferencia.ok);
    // On the manual form an announced box also supplies product, weight and pieces, and those
    // fields are then locked against typing.
    EXPECT_TRUE(aceito.conferencia.preencheCampos);
    EXPECT_TRUE(aceito.conferencia.travaCampos);
    EXPECT_EQ(aceito.conferencia.codigoProduto, "1001");
    EXPECT_DOUBLE_EQ(aceito.conferencia.peso, 19.5);
    EXPECT_DOUBLE_EQ(aceito.conferencia.quantidade, 1);
    EXPECT_EQ(registrosLog(), 1);

    // A box the invoice does not announce: logged, then refused.
    const SaidaNumeroCaixa ausente = ConfereNumeroCaixa(contexto, "4321", feManual);
    EXPECT_FALSE(ausente.conferencia.ok);
    EXPECT_EQ(ausente.conferencia.mensagem, "Atenção!\rEtiqueta não encontrada!");
    EXPECT_TRUE(ausente.conferencia.limpaNumeroCaixa);
    EXPECT_EQ(registrosLog(), 2);
    // Newest row first, so rows[0] is the refused 4321 and not the accepted 1234.
    auto log = connection->execute("SELECT CODBAR, CHAVE, TERMINAL, PROCESSO FROM KOVRA.LOG_LEITURA_ETIQUETA "
                                   "ORDER BY ID_LOG_LEITURA_ETIQUETA DESC");
    EXPECT_EQ(db::valueToString(log.rows[0][0]), "4321");
    // The log's key is the id of the open reception, 810.
    EXPECT_EQ(db::valueToString(log.rows[0][1]), "810");
    EXPECT_EQ(db::valueToString(log.rows[0][2]), "KOVRA-DEMO");
    EXPECT_EQ(db::valueToString(log.rows[0][3]), "RECEPCAO");

    // Not a box number: refused before anything, not even the log.
    const SaidaNumeroCaixa malFormado = ConfereNumeroCaixa(contexto, "12A4", feManual);
    EXPECT_EQ(malFormado.acao, SaidaNumeroCaixa::Acao::Recusado);
    EXPECT_FALSE(malFormado.mensagem.empty());
    EXPECT_EQ(registrosLog(), 2);

    // Blank: nothing to check.
    EXPECT_EQ(ConfereNumeroCaixa(contexto, "   ", feManual).acao, SaidaNumeroCaixa::Acao::Vazio);
    EXPECT_EQ(registrosLog(), 2);

    // The scale's entry form takes any number the document may not announce.
    const SaidaNumeroCaixa balanca = ConfereNumeroCaixa(contexto, "4321", feBalanca);
    EXPECT_TRUE(balanca.conferencia.ok);
    EXPECT_FALSE(balanca.conferencia.preencheCampos);
}

// The weight is closed when two conditions meet: the employee's setting is 1 and the entry form is
// manual. A setting of 0 and a settings row without that column both leave it open.
TEST_F(PanelEngine, OnlyAManualUserWhoMustGiveTheBoxNumberHasTheWeightClosed)
{
    abreRegistro();
    contexto.funcionario = SettingsRow({{"OBRIGA_NUMERO_CAIXA_RECEPCAO", db::Value(1)}});
    EXPECT_TRUE(PesoPorNumeroCaixa(contexto, feManual));
    EXPECT_FALSE(PesoPorNumeroCaixa(contexto, feBalanca));
    EXPECT_FALSE(PesoPorNumeroCaixa(contexto, fePesoPadrao));
    contexto.funcionario = SettingsRow({{"OBRIGA_NUMERO_CAIXA_RECEPCAO", db::Value(0)}});
    EXPECT_FALSE(PesoPorNumeroCaixa(contexto, feManual));
    contexto.funcionario = SettingsRow();
    EXPECT_FALSE(PesoPorNumeroCaixa(contexto, feManual));
}

TEST_F(PanelEngine, LeavingAWeightOfAStandardWeightProductOnAPurchaseOnlyShowsTheMessage)
{
    abreRegistro(); // 810 is a purchase
    // The product's minimum is 15 % of 21, that is 3,15 kg. An unknown product has a minimum of 0
    // instead of an error.
    EXPECT_DOUBLE_EQ(PesoMinimoProduto(contexto, 1001), 21 * 0.15);
    EXPECT_DOUBLE_EQ(PesoMinimoProduto(contexto, 987654), 0);

    // The last argument is automatic weighing. With it off, a typed weight above 0 on the manual
    // form both counts as typed and completes the weighing; the three calls after this one change
    // one input each and no longer complete it.
    const SaidaPeso comum = SaiPeso(contexto, 19.5, 1001, feManual, false);
    EXPECT_TRUE(comum.mensagem.empty());
    EXPECT_TRUE(comum.conclui);
    EXPECT_TRUE(comum.digitado);
    EXPECT_FALSE(SaiPeso(contexto, 19.5, 1001, feManual, true).conclui) << "automatic weighing confirms itself";
    EXPECT_FALSE(SaiPeso(contexto, 0, 1001, feManual, false).conclui);
    EXPECT_FALSE(SaiPeso(contexto, 19.5, 1001, fePesoPadrao, false).conclui);

    // From here on the product allows a standard weight. The same context gives another answer
    // afterwards, so SaiPeso must look the product up at each call and not keep an earlier result.
    connection->execute("UPDATE KOVRA_VEN.PRODUTO SET PERMITE_PESO_PADRAO = 1, TIPO_PESO_PADRAO = 'A' "
                        "WHERE CODIGO_PRODUTO = '1001'",
                        {});
    // The same input as in the first call is now refused: the message appears, and the weight
    // neither completes the weighing nor counts as typed.
    const SaidaPeso padrao = SaiPeso(contexto, 19.5, 1001, feManual, false);
    EXPECT_EQ(padrao.mensagem, kMensagemPesoPadraoAutomatico);
    EXPECT_FALSE(padrao.conclui);
    EXPECT_FALSE(padrao.digitado);
    // By its standard weight it may; a weight of 0 is no weighing.
    EXPECT_TRUE(SaiPeso(contexto, 19.5, 1001, fePesoPadrao, false).mensagem.empty());
    EXPECT_TRUE(SaiPeso(contexto, 0, 1001, feManual, false).mensagem.empty());
    // Only a purchase refuses it.
    poe("Tipo Recepção", db::Value("E"));
    EXPECT_TRUE(SaiPeso(contexto, 19.5, 1001, feManual, false).mensagem.empty());
}

} // namespace
} // namespace kovra::test
