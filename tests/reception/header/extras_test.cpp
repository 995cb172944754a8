// The header extras: the weighbridge weighing on a pinned clock, the storage warehouse of a storage
// return, the export-order reception button, the sales-order switch and the transfer-order lock.
#include "lookup_fixture.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"

#include <gtest/gtest.h>

using namespace kovra;
using namespace kovra::reception;

namespace {

// ---- Weighbridge

struct CasoPesagem {
    const char* nome;
    // Fractions are parts of a day and a negative value lies after now: -0.5 * kHora is 10:30 on
    // the same day.
    double criadaHa; // days before the pinned now (10:00)
    int cancelado;
    int empresa;
    // Whether the button's search lists the weighing. It is separate from aceita: a weighing that
    // is too old is not offered, yet typing its id does not hold the focus.
    bool oferecida;
    bool aceita;       // the exit keeps the focus only for a cancelled weighing
    // The test puts "OLD 0A00" in this field first, so "<null>" proves that the exit cleared it.
    std::string placa; // PLACA_VEICULO after the exit
    std::string id;    // ID_PESAGEM after the exit
    // Empty when the exit must stay silent.
    std::string mensagem;
};
void PrintTo(const CasoPesagem& c, std::ostream* os) { *os << c.nome; }

// Dates are counted in days, so an hour is 1/24 and a second is 1.0 / 86400.
constexpr double kHora = 1.0 / 24;
const std::string kNaoLocalizada = "ATENÇÃO! Pesagem Balanção não localizada. Por favor verifique.";

// The window starts at midnight three calendar days back, not 72 hours back. With now at 18
// December 10:00, 3 + 10 * kHora lands on 15 December 00:00 and is accepted; one second more gives
// 14 December 23:59:59 and is refused. A weighing not found keeps its id and loses the plate,
// while a cancelled one loses both.
const CasoPesagem kPesagens[] = {
    {"TodayAtNineThirtyAccepted", 0.5 * kHora, 0, 1, true, true, "PLA 1A11", "91", ""},
    {"TodaysMidnightAccepted", 10 * kHora, 0, 1, true, true, "PLA 1A11", "91", ""},
    {"MidnightThreeDaysAgoAccepted", 3 + 10 * kHora, 0, 1, true, true, "PLA 1A11", "91", ""},
    {"JustBeforeMidnightThreeDaysAgoRefused", 3 + 10 * kHora + 1.0 / 86400, 0, 1, false, true, "<null>", "91",
     kNaoLocalizada},
    {"FourDaysAgoRefused", 4, 0, 1, false, true, "<null>", "91", kNaoLocalizada},
    {"LaterThanNowRefused", -0.5 * kHora, 0, 1, false, true, "<null>", "91", kNaoLocalizada},
    {"OtherCompanyRefused", 1, 0, 2, false, true, "<null>", "91", kNaoLocalizada},
    {"CancelledClearsIdAndPlate", 1, 1, 1, false, false, "<null>", "<null>",
     "ATENÇÃO! Pesagem Balanção informada foi Cancelada."},
};

class Weighbridge : public test::LookupFixture, public ::testing::WithParamInterface<CasoPesagem> {};

TEST_P(Weighbridge, SearchAndExitOnAPinnedClock)
{
    const auto& c = GetParam();
    // The same number feeds the clock and the inserted creation date. Reading the real time for
    // either would shift the rows that sit exactly on a limit.
    const double agora = db::makeDateTime(2026, 12, 18, 10, 0).days;
    // Kept in a named variable so that the pinned time holds for both the search and the exit,
    // until the test ends.
    db::ScopedClock relogio([agora] { return agora; });
    sessao->execute(
        "INSERT INTO KOVRA_PEC.PESAGEM (ID_PESAGEM, CODIGO_EMPRESA, DATA_CRIACAO, CANCELADO, PLACA, UF_PLACA,"
        " ID_CATEGORIA_PESAGEM) VALUES (91, :E, :D, :C, 'PLA 1A11', 'MT', 1101)",
        {{"E", c.empresa}, {"D", db::DateTime{agora - c.criadaHa}}, {"C", c.cancelado}});
    // The plate is handled only with this setting on; the next test shows the exit leaving the
    // record alone without it.
    contexto.parametrosVen = SettingsRow({{"SOLICITA_PLACA_RECEPCAO", db::Value(1)}});
    poe("PLACA_VEICULO", db::Value("OLD 0A00"));
    ReceptionExtras extras(contexto, pesquisador());

    // Search and exit are checked one after the other on the same weighing, as both must apply the
    // same limits on date, company and cancellation.
    extras.btnPesagemClick();
    EXPECT_EQ(oferecidos(3).count("91"), c.oferecida ? 1u : 0u);

    // Typed by hand, so the exit also meets ids that the search would not have offered.
    poe("ID_PESAGEM", db::Value(91));
    EXPECT_EQ(extras.edtPesagemExit(), c.aceita);
    EXPECT_EQ(valor("PLACA_VEICULO"), c.placa);
    EXPECT_EQ(valor("ID_PESAGEM"), c.id);
    if (c.mensagem.empty()) {
        EXPECT_TRUE(dialogos->shown.empty());
    } else {
        ASSERT_EQ(dialogos->shown.size(), 1u);
        EXPECT_EQ(dialogos->shown[0].type, ui::MsgType::Error);
        EXPECT_EQ(dialogos->shown[0].text, c.mensagem);
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, Weighbridge, ::testing::ValuesIn(kPesagens),
                         [](const ::testing::TestParamInfo<CasoPesagem>& i) { return std::string(i.param.nome); });

class WeighbridgeChoice : public test::LookupFixture {};

// Follows one weighing through three situations: chosen in the search, removed with zero, and
// typed while the plate setting is off.
TEST_F(WeighbridgeChoice, ChoosingAWeighingFillsThePlateAndNoneClearsIt)
{
    const double agora = db::makeDateTime(2026, 12, 18, 10, 0).days;
    db::ScopedClock relogio([agora] { return agora; });
    // Created at 08:00 on the pinned day, inside the window, so the search can offer it.
    sessao->execute("INSERT INTO KOVRA_PEC.PESAGEM (ID_PESAGEM, CODIGO_EMPRESA, DATA_CRIACAO, CANCELADO, PLACA,"
                    " ID_CATEGORIA_PESAGEM) VALUES (92, 1, :D, 0, 'XYZ 9Z99', 1101)",
                    {{"D", db::DateTime{agora - 2 * kHora}}});
    contexto.parametrosVen = SettingsRow({{"SOLICITA_PLACA_RECEPCAO", db::Value(1)}});
    ReceptionExtras extras(contexto, pesquisador());
    // Must be set before the click: it is the answer the search gives.
    escolha = "92";
    // The click returns the chosen id and fills the plate itself; no exit runs in between.
    EXPECT_EQ(test::show(extras.btnPesagemClick()), "92");
    EXPECT_EQ(valor("PLACA_VEICULO"), "XYZ 9Z99");
    // Newest weighing first.
    EXPECT_NE(buscas.back().pesquisa.sql.find("ORDER BY P.ID_PESAGEM DESC"), std::string::npos);

    // Zero counts as no weighing: the plate is cleared without the not-found message.
    poe("ID_PESAGEM", db::Value(0));
    EXPECT_TRUE(extras.edtPesagemExit());
    EXPECT_EQ(valor("PLACA_VEICULO"), "<null>");

    // Without the plate setting the exit leaves everything alone.
    contexto.parametrosVen = SettingsRow{};
    // Weighing 92 exists with plate "XYZ 9Z99", so "KEEP 1" can survive only if the exit does not
    // copy the plate.
    poe("ID_PESAGEM", db::Value(92));
    poe("PLACA_VEICULO", db::Value("KEEP 1"));
    EXPECT_TRUE(extras.edtPesagemExit());
    EXPECT_EQ(valor("PLACA_VEICULO"), "KEEP 1");
    // Covers the whole test: none of the three situations may show a dialog.
    EXPECT_TRUE(dialogos->shown.empty());
}

// ---- Storage warehouse

struct CasoArmazem {
    const char* nome;
    const char* tipo;
    const char* entidade;        // "" none
    const char* formaIntegracao; // the warehouse's FORMA_INTEGRACAO ("" keep the demo's)
    // The entry form selected before the lookup; it decides whether the import panel shows and
    // whether the selection has to move.
    int formaEntrada;
    bool abortar;
    // Empty means the returned state says nothing about the control, so it stays as it is; false
    // means it must be hidden. The same holds for painelVisivel.
    std::optional<bool> arquivoVisivel;
    std::optional<bool> painelVisivel;
    // Has a value only when the selection must change: feArquivo falls back to feLeitor once the
    // file form is not on offer.
    std::optional<int> novaForma;
    bool mensagem;
    bool abortou;
};
void PrintTo(const CasoArmazem& c, std::ostream* os) { *os << c.nome; }

// The file form is offered only for a warehouse that works by file, and the import panel needs
// feArquivo selected as well. Entity 3001 with feArquivo shows both; after the integration form
// becomes "W" both are hidden and the selection drops to feLeitor. Entity 4001 has no warehouse,
// which gives the message either way but aborts only when abortar is true.
const CasoArmazem kArmazens[] = {
    {"NoEntityHidesTheFileFormAndLeavesIt", "A", "", "", feArquivo, true, false, false, feLeitor, false, false},
    {"WarehouseByFileOffersTheFileForm", "A", "3001", "", feLeitor, true, true, false, std::nullopt, false, false},
    {"WarehouseByFileOnTheFileFormShowsTheImport", "A", "3001", "", feArquivo, true, true, true, std::nullopt, false,
     false},
    {"WarehouseOtherwiseLeavesTheFileForm", "A", "3001", "W", feArquivo, true, false, false, feLeitor, false, false},
    {"NoWarehouseAbortsWhenAsked", "A", "4001", "", feArquivo, true, false, false, feLeitor, true, true},
    {"NoWarehouseGoesOnWhenNotAsked", "A", "4001", "", feLeitor, false, false, false, std::nullopt, true, false},
    {"OtherTypesAreLeftAlone", "E", "4001", "", feArquivo, true, std::nullopt, std::nullopt, std::nullopt, false,
     false},
};

class StorageWarehouse : public test::LookupFixture, public ::testing::WithParamInterface<CasoArmazem> {};

TEST_P(StorageWarehouse, FileFormAndImportPanel)
{
    const auto& c = GetParam();
    // Looks at the first character, so an empty string skips the update. The statement has no
    // WHERE and changes every warehouse, which spares the row from naming the entity's own.
    if (*c.formaIntegracao)
        sessao->execute("UPDATE KOVRA_VEN.ARMAZEM_EXPORTACAO SET FORMA_INTEGRACAO = :F", {{"F", c.formaIntegracao}});
    poe("Tipo Recepção", db::Value(c.tipo));
    // An empty text becomes a null value rather than zero, which is how the row without an entity
    // is set up.
    poe("Código Entidade", *c.entidade ? db::Value(std::stod(c.entidade)) : db::Value{});
    ReceptionExtras extras(contexto, pesquisador());
    const Armazenagem a = extras.localizaArmazenagem(c.abortar, c.formaEntrada);
    // Folds two situations into one empty result: the control is absent from the state, or it is
    // there with its visibility unset.
    auto visivel = [&](const char* nome) {
        const ControlState* s = a.estado.find(nome);
        return s ? s->visivel : std::nullopt;
    };
    EXPECT_EQ(visivel("rgFormaEntrada4"), c.arquivoVisivel);
    EXPECT_EQ(visivel("pnlImportacaoProdutosArmazenagem"), c.painelVisivel);
    EXPECT_EQ(a.estado.formaEntrada, c.novaForma);
    EXPECT_EQ(a.abortou, c.abortou);
    if (c.mensagem) {
        ASSERT_EQ(dialogos->shown.size(), 1u);
        EXPECT_EQ(dialogos->shown[0].type, ui::MsgType::Error);
        EXPECT_EQ(dialogos->shown[0].text,
                  "ATENÇÃO! É necessário vincular a Entidade a um Armazém. Por favor verifique.");
    } else {
        EXPECT_TRUE(dialogos->shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, StorageWarehouse, ::testing::ValuesIn(kArmazens),
                         [](const ::testing::TestParamInfo<CasoArmazem>& i) { return std::string(i.param.nome); });

class HeaderExtras : public test::LookupFixture {};

TEST_F(HeaderExtras, TheShowLooksTheWarehouseUpWithoutAMessage)
{
    poe("Tipo Recepção", db::Value("A"));
    poe("Código Entidade", db::Value(4001));
    ReceptionExtras extras(contexto, pesquisador());
    // The third argument silences the message only. Entity 4001 has no warehouse, as in the table
    // above, and the file form must still be hidden.
    const Armazenagem a = extras.localizaArmazenagem(false, feLeitor, false);
    EXPECT_TRUE(dialogos->shown.empty());
    EXPECT_EQ(a.estado.find("rgFormaEntrada4")->visivel, false);
}

// ---- Export-order reception button

struct CasoBotao {
    const char* nome;
    bool restam;
    bool linhas;
    // Empty means the function returns nothing and the button keeps its present look.
    std::optional<std::string> caption;
    // May be empty although a caption is given: the text changes while the enabled state is left
    // alone.
    std::optional<bool> habilitado;
};
void PrintTo(const CasoBotao& c, std::ostream* os) { *os << c.nome; }

// All four combinations of the two flags. Item lines call for the undo caption, disabled while
// boxes are left; without lines the button offers to receive only when none are left.
const CasoBotao kBotoes[] = {
    {"BoxesLeftAndItemsUndoDisabled", true, true, "Desfazer Recepção", false},
    {"BoxesLeftNoItemsNoChange", true, false, std::nullopt, std::nullopt},
    {"NoneLeftAndItemsUndo", false, true, "Desfazer Recepção", std::nullopt},
    {"NoneLeftNoItemsReceive", false, false, "Recepcionar Produtos", std::nullopt},
};

// Needs no database fixture, as the function under test works from two flags alone.
class ExportReceptionButton : public ::testing::TestWithParam<CasoBotao> {};

TEST_P(ExportReceptionButton, CaptionHintAndState)
{
    const auto& c = GetParam();
    const auto b = EstadoBotaoRecepcaoExportacao(c.restam, c.linhas);
    // Guards the dereferences below; a row without a caption then ends at the return.
    ASSERT_EQ(b.has_value(), c.caption.has_value());
    if (!b)
        return;
    EXPECT_EQ(b->caption, *c.caption);
    EXPECT_EQ(b->habilitado, c.habilitado);
    // The hint is derived from the expected caption, so the two texts cannot drift apart: the
    // receive caption describes receiving, the other one undoing.
    EXPECT_EQ(b->hint,
              *c.caption == "Recepcionar Produtos"
                  ? "Realiza a Recepção Física das etiquetas transferidas e a Expedição contra o pedido informado."
                  : "Desfaz a Expedição contra o pedido informado e a Recepção Física das etiquetas transferidas.");
}

INSTANTIATE_TEST_SUITE_P(Lookups, ExportReceptionButton, ::testing::ValuesIn(kBotoes),
                         [](const ::testing::TestParamInfo<CasoBotao>& i) { return std::string(i.param.nome); });

TEST_F(HeaderExtras, BoxesOfTheLocalExportOrderLeftToReceive)
{
    // Order 7001's two boxes (shipped against its item lots); reception 800 points at the order.
    ReceptionExtras extras(contexto, pesquisador());
    EXPECT_FALSE(extras.RestamCaixasPedidoExportacao()); // no order in the header
    // Links a new lot to item 70011; the box inserted next points at this lot, and that chain is
    // what ties it to the order.
    sessao->execute(
        "INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO) VALUES (9101, 70011)");
    sessao->execute(
        "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA,"
        " ID_ITEM_PEDIDO_LOTE) VALUES (9101, '00000909101', 101, 1, 9101)");
    // The order is set both in the header record and, just below, in the stored reception 800.
    poe("SEQUENCIAL_PEDIDO_EXPORT_LOCAL", db::Value(7001));
    sessao->execute(
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET SEQUENCIAL_PEDIDO_EXPORT_LOCAL = 7001 WHERE ID_RECEPCAO_PRODUTO = 800");
    EXPECT_TRUE(extras.RestamCaixasPedidoExportacao());
    // Receives the box: the item carries the same number, '00000909101', under reception 800, so
    // this box no longer counts as left.
    sessao->execute(
        "INSERT INTO KOVRA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, NUMERO_CAIXA,"
        " SEQUENCIAL_PRODUTO, ID_DESTINO_RECEPCAO_PRODUTO, PESO, QUANTIDADE) VALUES (9101, 800, '00000909101', 101, 1, 1, 1)");
    const bool restam = extras.RestamCaixasPedidoExportacao();
    // The demo's own boxes of order 7001 may still be waiting; this one is received.
    const auto outras = sessao->execute(
        "SELECT COUNT(*) FROM KOVRA_PCP.LOTE_ENTRADA LE, KOVRA_VEN.ITEM_PEDIDO_LOTE IPL, KOVRA_VEN.ITEM_PEDIDO IP"
        " WHERE LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE AND IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO"
        " AND IP.SEQUENCIAL_PEDIDO = 7001 AND LE.ID_LOTE_ENTRADA <> 9101");
    // The expectation follows the data: with no other box on the order the answer must be false,
    // and with one or more it must be true.
    EXPECT_EQ(restam, test::show(outras.rows[0][0]) != "0");
}

// ---- Sales-order switch and transfer orders

TEST_F(HeaderExtras, SalesOrderSwitchFollowsTheTickUnlessClosed)
{
    // The arguments are closed, ticked, and a flag that lets unticking clear the order; with that
    // flag false, unticking changes no record field.
    const auto ligado = CliquePedidoVenda(false, true, true);
    EXPECT_EQ(ligado.find("edtPedidoVenda")->somenteLeitura, false);
    EXPECT_EQ(ligado.find("edtPedidoVenda")->cor, Cor::Janela);
    EXPECT_EQ(ligado.find("btnPedidoVenda")->habilitado, true);
    EXPECT_TRUE(ligado.campos.empty());

    const auto desligado = CliquePedidoVenda(false, false, true);
    EXPECT_EQ(desligado.find("edtPedidoVenda")->somenteLeitura, true);
    EXPECT_EQ(desligado.find("edtPedidoVenda")->cor, Cor::FaceBotao);
    EXPECT_EQ(desligado.find("btnPedidoVenda")->habilitado, false);
    // A field listed with a null value is an order to clear it, while an absent field means no
    // change. The count is asserted first because at() throws on a missing key.
    ASSERT_EQ(desligado.campos.count("SEQUENCIAL_PEDIDO_VENDA"), 1u);
    EXPECT_TRUE(desligado.campos.at("SEQUENCIAL_PEDIDO_VENDA").isNull());
    EXPECT_TRUE(CliquePedidoVenda(false, false, false).campos.empty());

    // Closed wins over the tick: the entry stays read-only, and unticking leaves the stored order
    // untouched.
    const auto encerrada = CliquePedidoVenda(true, true, true);
    EXPECT_EQ(encerrada.find("edtPedidoVenda")->somenteLeitura, true);
    EXPECT_EQ(encerrada.find("btnPedidoVenda")->habilitado, false);
    EXPECT_TRUE(CliquePedidoVenda(true, false, true).campos.empty());
}

TEST_F(HeaderExtras, ReceptionsOfATransferOrderAreFlagged)
{
    ReceptionExtras extras(contexto, pesquisador());
    // Checked before the update, so the later true can only come from the transfer order written
    // in between.
    EXPECT_FALSE(extras.VerificarOrdemTransferencia(800));
    sessao->execute(
        "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET ID_ORDEM_TRANSFERENCIA = 55 WHERE ID_RECEPCAO_PRODUTO = 800");
    EXPECT_TRUE(extras.VerificarOrdemTransferencia(800));
    EXPECT_TRUE(extras.v_gerada_automatico_ordem_transferencia);
    // Uses the same object on purpose: the member keeps the latest answer, so a reception without
    // a transfer order must reset it to false.
    EXPECT_FALSE(extras.VerificarOrdemTransferencia(801));
    EXPECT_FALSE(extras.v_gerada_automatico_ordem_transferencia);
}

} // namespace
