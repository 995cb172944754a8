// The save rules one by one: a reception the rules accept, one change that a rule answers, and what
// the operator is shown first (or what the rule completes).
#include "closing_fixture.h"

#include "reception/closing/reception_post_rules.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"

using namespace kovra;
using namespace kovra::test;
namespace r = kovra::reception;

namespace {

// One case of the table. An empty textos means the save goes through and the record returns to
// Browse; otherwise the shown texts must equal the list exactly and the record stays in Edit.
struct Regra {
    const char* nome = "";
    std::function<void(ClosingFixture&)> plant = {}; // the plant as the case needs it (committed elsewhere)
    // Called without a test for emptiness, unlike plant and confere, so a case that changes
    // nothing passes an empty lambda; an empty std::function here would throw
    // std::bad_function_call.
    std::function<void(db::Query&)> muda = {};       // the operator's change to the record
    std::vector<std::string> textos = {};            // shown, in order (empty: the save passes)
    std::function<void(ClosingFixture&, db::Query&)> confere = {}; // what else must hold afterwards
};
void PrintTo(const Regra& c, std::ostream* os) { *os << c.nome; }

class SaveRules : public ClosingFixture, public testing::WithParamInterface<Regra> {
protected:
    void SetUp() override
    {
        ClosingFixture::SetUp();
        // Weighbridge checks run on a pinned clock: 17/12/2026 10:00.
        relogio = std::make_unique<db::ScopedClock>([] { return db::makeDateTime(2026, 12, 17, 10, 0, 0).days; });
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse: the pinned clock goes before the base fixture is torn
        // down, so the base's tear-down runs on the same clock as its set-up.
        relogio.reset();
        ClosingFixture::TearDown();
    }
    std::unique_ptr<db::ScopedClock> relogio;
};

TEST_P(SaveRules, FirstRefusalOrCompletedFields)
{
    const Regra& c = GetParam();
    if (c.plant)
        c.plant(*this);
    // The list is shown after plant has run, so the record it loads already carries the case's
    // rows and parameters.
    mostraLista();
    // The context of the reception, as every opening and closing prepares it.
    lista->PreparaAbertura(1);
    db::Query& rec = *lista->MainTable;
    rec.edit();
    c.muda(rec);
    // Dialogs are scripted from here on and grandes is emptied, so the texts compared below come
    // from the save and not from loading the list or preparing the reception.
    ui::ScopedScriptedDialogs script;
    grandes.clear();
    // A refusal ends the save with SilentAbort after its text was shown, so it is swallowed and
    // judged by the texts and the record's state. Another exception would escape and fail the
    // test.
    try {
        forms::GravaRegistro(rec, [](std::uint8_t) {});
    } catch (const SilentAbort&) {
    }
    // The scripted dialogs come first and the texts in grandes after them, whatever order they
    // were shown in, so a case mixing both has to list them that way.
    std::vector<std::string> textos = script->texts();
    textos.insert(textos.end(), grandes.begin(), grandes.end());
    EXPECT_EQ(textos, c.textos);
    EXPECT_EQ(rec.state(), c.textos.empty() ? db::DataSetState::Browse : db::DataSetState::Edit);
    // Runs before the cancel below, because a refused save leaves its changes only in the edited
    // record: the cleared PLACA_VEICULO could no longer be checked after cancel().
    if (c.confere)
        c.confere(*this, rec);
    if (rec.state() != db::DataSetState::Browse)
        rec.cancel();
}

// Passing {} builds an empty db::Value, which is how the cases clear a field.
void define(db::Query& q, const char* campo, const db::Value& v) { q.fieldByName(campo).setValue(v); }
void sql(ClosingFixture& f, const std::string& s) { f.other->execute(s); }

// An entry invoice 5555 series 1 of supplier 2002 under physical reception, entered on `entrada`.
void notaEntrada(ClosingFixture& f, const char* situacao, double entrada)
{
    // The category goes in first because the invoice row names it as 95; its flag 1 is what puts
    // the invoice under physical reception.
    sql(f,
        "INSERT INTO KOVRA_MAT.CATEGORIA_NOTA_ENTRADA (ID_CATEGORIA_NOTA_ENTRADA, POSSUI_RECEPCAO_FISICA) VALUES (95, 1)");
    f.other->execute(
        "INSERT INTO KOVRA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SITUACAO, CODIGO_EMPRESA, NOTA_ENTRADA,"
        " SERIE, CODIGO_FORNECEDOR, DATA_ENTRADA, ID_CATEGORIA_NOTA_ENTRADA)"
        " VALUES (95555, :S, 1, 5555, '1', 2002, :D, 95)",
        {{"S", situacao}, {"D", db::DateTime{entrada}}});
}
// Points the record at the invoice planted by notaEntrada. The supplier is not set here: the
// record already has 2002, the invoice's CODIGO_FORNECEDOR.
void comNota(db::Query& q)
{
    define(q, "TIPO_DOCUMENTO", "N");
    define(q, "Número Nota Entrada", 5555);
    define(q, "Série", "1");
}

// A truck weighed in at the weighbridge of company 1.
void pesagem(ClosingFixture& f, double criada)
{
    sql(f, "UPDATE KOVRA_VEN.PARAMETROS SET SOLICITA_PLACA_RECEPCAO = 1 WHERE CODIGO_EMPRESA = 1");
    f.other->execute("INSERT INTO KOVRA_PEC.PESAGEM (ID_PESAGEM, CODIGO_EMPRESA, DATA_CRIACAO, PESO_BRUTO, TARA, PLACA)"
                     " VALUES (9401, 1, :D, 20000, 0, 'QWE 1A23')",
                     {{"D", db::DateTime{criada}}});
}

// A moment in December 2026, the month of the pinned clock. With the clock at 17/12 10:00 the
// weighings bound the accepted period: 14/12 00:00 passes although it is 82 hours back, and 13/12
// 23:59 is refused, so the limit counts calendar days and not spans of 24 hours.
double quando(int dia, int hora, int minuto) { return db::makeDateTime(2026, 12, dia, hora, minuto, 0).days; }

const std::vector<Regra> kRegras{
    {"ReturnThroughTheIncidentReport",
     [](ClosingFixture& f) { sql(f, "UPDATE KOVRA.CONFIG_KOVRA SET DEVOLUCAO_SAIDA_BOLETIM = 1"); },
     [](db::Query& q) { define(q, "Tipo Recepção", "D"); },
     {r::kMsgDevolucaoBoletim}},
    {"TracedTypeChosenOnAChange", {}, [](db::Query& q) { define(q, "Tipo Recepção", "R"); }, {r::kMsgRastreados}},
    {"PurchaseOrderRequiredByTheCompany",
     [](ClosingFixture& f) {
         // With the rule on and nothing changed by the operator, the refusal comes from the stored
         // reception, which has no purchase order number.
         sql(f, "UPDATE KOVRA_VEN.PARAMETROS SET OBRIGATORIO_ORDEM_COMPRA = 1 WHERE CODIGO_EMPRESA = 1");
     },
     [](db::Query&) {},
     {r::kMsgOrdemCompraObrigatoria}},
    {"PurchaseOrderRequiredAndGiven",
     [](ClosingFixture& f) {
         sql(f, "UPDATE KOVRA_VEN.PARAMETROS SET OBRIGATORIO_ORDEM_COMPRA = 1 WHERE CODIGO_EMPRESA = 1");
     },
     [](db::Query& q) { define(q, "Número Ordem Compra", 15); },
     {},
     [](ClosingFixture&, db::Query& q) { EXPECT_EQ(q.fieldByName("Ordem Compra").asString(), "-15"); }},
    {"WarehouseOfStoredItems",
     {},
     [](db::Query& q) { define(q, "Código Almoxarifado", {}); },
     {r::kMsgAlmoxarifadoObrigatorio}},
    {"LocalExportOrderNotFound",
     {},
     [](db::Query& q) {
         define(q, "Tipo Recepção", "X");
         define(q, "TIPO_DOCUMENTO", "R");
         define(q, "SEQUENCIAL_PEDIDO_EXPORT_LOCAL", 999999);
     },
     {r::kMsgPedidoExportacaoLocal}},
    {"LocalExportOrderStandsForTheDocument",
     {},
     [](db::Query& q) {
         // Shipping list 4242 is refused in ShippingListUnknown under the same TIPO_DOCUMENTO, yet
         // here it passes because order 7001 is found and stands for the document.
         define(q, "Tipo Recepção", "X");
         define(q, "TIPO_DOCUMENTO", "R");
         define(q, "NUMERO_ROMANEIO", 4242); // no such list: not asked
         define(q, "SEQUENCIAL_PEDIDO_EXPORT_LOCAL", 7001);
     },
     {}},
    {"ShippingListNumberMissing",
     {},
     [](db::Query& q) {
         define(q, "TIPO_DOCUMENTO", "R");
         // An empty number gets the general message, while an unknown one, as in the next case,
         // gets a text naming the document: "Romaneio 4242".
         define(q, "NUMERO_ROMANEIO", {});
     },
     {r::kMsgDocumentoObrigatorio}},
    {"ShippingListUnknown",
     {},
     [](db::Query& q) {
         define(q, "TIPO_DOCUMENTO", "R");
         define(q, "NUMERO_ROMANEIO", 4242);
     },
     {"O documento(Romaneio 4242) informado não existe! \rÉ obrigatório informar o documento!"}},
    {"InvoiceNumberMissing",
     {},
     [](db::Query& q) {
         // comNota fills both number and series, so the number is emptied after it; in the other
         // order it would be set again to 5555.
         comNota(q);
         define(q, "Número Nota Entrada", {});
     },
     {r::kMsgDocumentoObrigatorio}},
    {"InvoiceAlreadyClosed",
     [](ClosingFixture& f) { notaEntrada(f, "F", quando(15, 0, 0)); },
     comNota,
     {r::kMsgNotaFechada}},
    {"InvoiceEnteredOnAnotherDay",
     [](ClosingFixture& f) { notaEntrada(f, "A", quando(14, 0, 0)); },
     comNota,
     {"Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! Nota Entrada no. "
      "5555 com data de entrada: 14/12/2026! A data de entrada da nota e a data da recepção física precisam ser as "
      "mesmas!"}},
    {"InvoiceEnteredTheSameDayAtAnHourPasses",
     [](ClosingFixture& f) {
         // An invoice of 15/12 at 14:35 is accepted while one of 14/12 is refused above: the dates
         // are compared by day, without the hour.
         notaEntrada(f, "A", quando(15, 14, 35));
         sql(f, "UPDATE KOVRA_VEN.PARAMETROS SET VALIDA_DOC_REC_TRANSF_PRODUTO = 0 WHERE CODIGO_EMPRESA = 1");
     },
     comNota,
     {}},
    {"CancelledInvoiceLotStillInAProductionOrder",
     [](ClosingFixture& f) {
         // The rows form a chain: invoice 6100 of customer 3001 leads to order 7001, order item
         // 70011 to lot record 96101, and that to entry lot 96102, whose LIBERADO is 0 and whose
         // ID_TABELA_PCP 321 is the number shown in the refusal.
         sql(f, "INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO, "
                "CODIGO_CLIENTE, CODIGO_EMPRESA) VALUES (96100, 6100, '1', 7001, 3001, 1)");
         sql(f,
             "INSERT INTO KOVRA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, QUANTIDADE, PESO) "
             "VALUES (96101, 70011, 1, 20)");
         sql(f, "INSERT INTO KOVRA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, ID_ITEM_PEDIDO_LOTE, LIBERADO, "
                "ID_TABELA_PCP, CODIGO_EMPRESA) VALUES (96102, '00096100001', 96101, 0, 321, 1)");
     },
     [](db::Query& q) {
         define(q, "Tipo Recepção", "N");
         define(q, "TIPO_DOCUMENTO", "N");
         define(q, "Número Nota Entrada", 6100);
         define(q, "Série", "1");
         define(q, "Código Entidade", 3001);
     },
     {"Operação não permitida! É necessário primeiro encerrar a OP 321 Por favor, verifique!"}},
    {"WeighbridgeWeighingMissingClearsThePlate",
     [](ClosingFixture& f) { pesagem(f, quando(17, 9, 30)); },
     [](db::Query& q) { define(q, "PLACA_VEICULO", "ABC 1D23"); },
     {r::kMsgPesagemObrigatoria},
     [](ClosingFixture&, db::Query& q) { EXPECT_TRUE(q.fieldByName("PLACA_VEICULO").isNull()); }},
    {"WeighbridgeWeighingOfTodayIsAccepted",
     [](ClosingFixture& f) { pesagem(f, quando(17, 9, 30)); },
     [](db::Query& q) { define(q, "ID_PESAGEM", 9401); },
     {},
     [](ClosingFixture& f, db::Query&) { EXPECT_EQ(f.armazenado("PLACA_VEICULO"), "QWE 1A23"); }},
    {"WeighbridgeWeighingOfThreeDaysAgoAtMidnightIsAccepted",
     [](ClosingFixture& f) { pesagem(f, quando(14, 0, 0)); },
     [](db::Query& q) { define(q, "ID_PESAGEM", 9401); },
     {}},
    {"WeighbridgeWeighingOfFourDaysAgoIsRefused",
     [](ClosingFixture& f) { pesagem(f, quando(13, 23, 59)); },
     [](db::Query& q) { define(q, "ID_PESAGEM", 9401); },
     {r::kMsgPesagemNaoLocalizada}},
    {"CarrierRequired",
     [](ClosingFixture& f) {
         sql(f, "UPDATE KOVRA_VEN.PARAMETROS SET OBRIG_INF_TRANSP_RECEPCAO = 1 WHERE CODIGO_EMPRESA = 1");
     },
     [](db::Query&) {},
     {r::kMsgTransportadoraObrigatoria}},
    {"CarrierUnknown",
     [](ClosingFixture& f) {
         sql(f, "UPDATE KOVRA_VEN.PARAMETROS SET OBRIG_INF_TRANSP_RECEPCAO = 1 WHERE CODIGO_EMPRESA = 1");
     },
     [](db::Query& q) { define(q, "SEQUENCIAL_TRANSPORTADORA", 99); },
     {r::kMsgTransportadoraInvalida}},
    {"TransferDocumentChangedWithoutAnnouncedBoxes",
     [](ClosingFixture& f) {
         // List 4243 exists, so the document itself is found; what it lacks is a row in
         // CONSISTENCIA_ITEM_RECEPCAO, and that is what the refusal is about.
         sql(f,
             "INSERT INTO KOVRA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, NUMERO_ROMANEIO, CODIGO_EMPRESA) VALUES (4243, 4243, 2)");
     },
     [](db::Query& q) {
         define(q, "TIPO_DOCUMENTO", "R");
         define(q, "NUMERO_ROMANEIO", 4243);
     },
     {r::kMsgSemConsistenciaTransferencia}},
    {"TransferReadToItsLastBoxStillSaves",
     [](ClosingFixture& f) {
         // Every announced box of list 800 received: none is left "not received".
         sql(f, "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET TIPO_DOCUMENTO = 'R', NUMERO_ROMANEIO = 800, "
                "NUMERO_NOTA_ENTRADA = 2201, SERIE = '1' WHERE ID_RECEPCAO_PRODUTO = 9300");
         sql(f, "UPDATE KOVRA_VEN.CONSISTENCIA_ITEM_RECEPCAO SET ID_ITEM_RECEPCAO_PRODUTO = 93001 "
                "WHERE SEQUENCIAL_ROMANEIO = 800");
     },
     [](db::Query& q) {
         define(q, "OBSERVACAO", "conferida");
         // The window writes the document back as it shows it (the same values, other types) and
         // clears the invoice fields a shipping-list reception does not use.
         define(q, "Código Entidade", 2002.0);
         // The stored number is 800 and the record now holds 800.0. The two must count as the same
         // document, or the save would be refused as a change without announced boxes, since list
         // 800 has none left to receive.
         define(q, "NUMERO_ROMANEIO", 800.0);
         define(q, "Número Nota Entrada", {});
         define(q, "Série", {});
     },
     {}},
    {"InactiveEntity",
     [](ClosingFixture& f) { sql(f, "UPDATE KOVRA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 1"); },
     [](db::Query&) {},
     {r::kMsgEntidadeInativa}},
    {"InactiveCarrier",
     [](ClosingFixture& f) { sql(f, "UPDATE KOVRA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 3"); },
     [](db::Query& q) { define(q, "SEQUENCIAL_TRANSPORTADORA", 1); },
     {r::kMsgTransportadoraInativa}},
    {"InactiveCattleOwner",
     [](ClosingFixture& f) { sql(f, "UPDATE KOVRA_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 2"); },
     [](db::Query& q) { define(q, "CODIGO_PECUARISTA", 4001); },
     {r::kMsgPecuaristaInativo}},
    {"WarehouseAskedByTheWindowLayout",
     [](ClosingFixture& f) { sql(f, "DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9300"); },
     [](db::Query& q) { define(q, "Código Almoxarifado", {}); },
     {r::kMsgInformeAlmoxarifado}},
    {"MaterialEntryHasNoWarehouseField",
     [](ClosingFixture& f) { sql(f, "DELETE FROM KOVRA_VEN.ITEM_RECEPCAO_PRODUTO WHERE ID_RECEPCAO_PRODUTO = 9300"); },
     [](db::Query& q) {
         define(q, "Tipo Recepção", "M");
         define(q, "Código Almoxarifado", {});
     },
     {}},
    {"EntryInvoiceWithoutEntryConsistency",
     [](ClosingFixture& f) {
         sql(f, "UPDATE KOVRA.CONFIG_KOVRA SET VERSAO_CONTROLE_ESTOQUE = 2");
         // The transfer's own announced boxes exist (list 800), so only the invoice is looked for.
         sql(f, "UPDATE KOVRA_VEN.RECEPCAO_PRODUTO SET NUMERO_ROMANEIO = 800 WHERE ID_RECEPCAO_PRODUTO = 9300");
     },
     [](db::Query& q) { define(q, "Número Nota Entrada", 8888); },
     {r::kMsgConsistenciaEntrada}},
};

INSTANTIATE_TEST_SUITE_P(Rules, SaveRules, testing::ValuesIn(kRegras),
                         [](const testing::TestParamInfo<Regra>& i) { return std::string(i.param.nome); });

} // namespace
