// The stock-return window's layout as a function of its inputs, and its document lookup on the
// demo plant: the situation filter and its messages under both settings, invoices and coupons,
// the entity as issuing company or as client, and one number in two series.
#include "reception/stock_return/stock_return_lookups.h"
#include "reception/stock_return/stock_return_view_state.h"

#include "support/demo_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kovra;
using namespace kovra::reception;

namespace {

// Checks the pure layout function and the database lookups from tables of named cases. A layout
// case carries its input and its own check function, so the shared test body only computes the
// view state and hands it over, with no database involved. A document case carries the rows to
// insert first, the arguments of the lookup and the keys it should return in order; it runs on the
// demo database through a session. The last tests compare filter and message texts and look up
// single names, warehouses, destinations and languages.
struct CasoTela {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* nome;
    EntradaTelaRetorno entrada;
    std::function<void(const StockReturnViewState&)> confere;
};

class ReturnViewStateTable : public ::testing::TestWithParam<CasoTela> {};

// The expectations sit in the case's `confere`, which must not be empty: calling an empty
// std::function throws.
TEST_P(ReturnViewStateTable, Layout) { GetParam().confere(CalculaTelaRetorno(GetParam().entrada)); }

// Builds an input with the slaughter date, validity date and lot number in use, then lets `f`
// change it. A row therefore states just its difference from that base.
EntradaTelaRetorno entrada(const std::function<void(EntradaTelaRetorno&)>& f)
{
    EntradaTelaRetorno e;
    e.utilizaDataAbate = e.utilizaDataValidade = e.utilizaNumeroLote = true;
    // Runs after the defaults, so a row can switch one of the three flags off again.
    f(e);
    return e;
}

// A check covers the fields its case is about; a field missing from a row is not pinned by that
// row.
INSTANTIATE_TEST_SUITE_P(
    StockReturn, ReturnViewStateTable,
    ::testing::Values(CasoTela{"KeyboardReaderShowsTheBarcodeBar", entrada([](auto& e) { e.tipoLeitor = "L"; }),
                               [](const StockReturnViewState& v) {
                                   EXPECT_TRUE(v.barraCodigoVisivel);
                                   EXPECT_FALSE(v.grupoPesagemVisivel);
                                   EXPECT_FALSE(v.modeloBalancaVisivel);
                                   EXPECT_TRUE(v.desmarcaControles);
                                   // The input leaves `gancheira` alone, so both hook controls
                                   // stay off; the scale row below sets it and expects both on.
                                   EXPECT_FALSE(v.gancheiraHabilitada);
                                   EXPECT_FALSE(v.spinGancheiraHabilitado);
                                   EXPECT_FALSE(v.pesoAutomaticoHabilitado);
                                   EXPECT_FALSE(v.leitorSerialAberto);
                               }},
                      CasoTela{"SerialReaderHidesTheBarAndOpensItsPort", entrada([](auto& e) { e.tipoLeitor = "S"; }),
                               [](const StockReturnViewState& v) {
                                   EXPECT_FALSE(v.barraCodigoVisivel);
                                   // The bar and the serial port change places with the reader
                                   // type: "L" shows the bar with the port closed, "S" hides it
                                   // and opens the port.
                                   EXPECT_TRUE(v.leitorSerialAberto);
                               }},
                      CasoTela{"ScaleShowsTheWeighingGroupAndTheScaleList", entrada([](auto& e) {
                                   e.formaEntrada = "B";
                                   e.tipoLeitor = "L";
                                   e.gancheira = true;
                               }),
                               [](const StockReturnViewState& v) {
                                   // The reader is still "L", which shows the bar in the first
                                   // row; the scale entry form "B" takes precedence and hides it.
                                   EXPECT_FALSE(v.barraCodigoVisivel);
                                   EXPECT_TRUE(v.grupoPesagemVisivel);
                                   EXPECT_TRUE(v.modeloBalancaVisivel);
                                   EXPECT_TRUE(v.gancheiraHabilitada);
                                   EXPECT_TRUE(v.spinGancheiraHabilitado);
                                   // Full height, because the base input keeps both dates and the
                                   // lot in use.
                                   EXPECT_EQ(v.alturaGrupo, kAlturaGrupoPesagem);
                               }},
                      CasoTela{"TareOfTheBoxHidesTheTareAndMovesPiecesUp", entrada([](auto& e) {
                                   e.formaEntrada = "B";
                                   e.taraRecepcao = "B";
                               }),
                               [](const StockReturnViewState& v) {
                                   EXPECT_FALSE(v.taraVisivel);
                                   // The pieces field moves to {0, 0} and the slaughter date to
                                   // {1, 0}. The extra parentheses keep the braced pair a single
                                   // macro argument, since the preprocessor would split it at the
                                   // comma.
                                   EXPECT_EQ(v.pecas, (PosicaoCampo{0, 0}));
                                   EXPECT_EQ(v.dataAbate, (PosicaoCampo{1, 0}));
                               }},
                      CasoTela{"NoValidityTheSlaughterDateTakesItsPlaceAndTheLotMovesUp", entrada([](auto& e) {
                                   e.formaEntrada = "B";
                                   e.utilizaDataValidade = false;
                               }),
                               [](const StockReturnViewState& v) {
                                   EXPECT_FALSE(v.dataValidadeVisivel);
                                   // One hidden field rearranges the others without shrinking the
                                   // group: the slaughter date goes to {2, 1}, the lot to {2, 0},
                                   // and the height stays at the full value.
                                   EXPECT_EQ(v.dataAbate, (PosicaoCampo{2, 1}));
                                   EXPECT_EQ(v.numeroLote, (PosicaoCampo{2, 0}));
                                   EXPECT_EQ(v.alturaGrupo, kAlturaGrupoPesagem);
                               }},
                      CasoTela{"NoDatesNorLotShrinksTheGroupTo105", entrada([](auto& e) {
                                   e.formaEntrada = "B";
                                   e.utilizaDataAbate = e.utilizaDataValidade = e.utilizaNumeroLote = false;
                               }),
                               [](const StockReturnViewState& v) {
                                   // With the dates and the lot all unused the height drops to 105
                                   // and the labels move up; the row above, with just the validity
                                   // date off, keeps the full height.
                                   EXPECT_EQ(v.alturaGrupo, 105);
                                   EXPECT_TRUE(v.rotulosGrupoSobem);
                               }},
                      CasoTela{"AReceptionWithItemsLocksItsHeader", entrada([](auto& e) { e.temItens = true; }),
                               [](const StockReturnViewState& v) { EXPECT_TRUE(v.cabecalhoSomenteLeitura); }},
                      CasoTela{"OneScaleOnlyDisablesTheScaleList", entrada([](auto& e) { e.quantidadeBalancas = 1; }),
                               [](const StockReturnViewState& v) { EXPECT_FALSE(v.listaBalancaHabilitada); }},
                      CasoTela{"TwoScalesEnableIt", entrada([](auto& e) { e.quantidadeBalancas = 2; }),
                               [](const StockReturnViewState& v) { EXPECT_TRUE(v.listaBalancaHabilitada); }},
                      CasoTela{"PalletizingShowsThePalletAndPrinterPanels",
                               entrada([](auto& e) { e.paletizar = true; }),
                               [](const StockReturnViewState& v) {
                                   // `paletizar` alone brings up both panels, with no other input
                                   // changed.
                                   EXPECT_TRUE(v.painelPaletizarVisivel);
                                   EXPECT_TRUE(v.painelPortaVisivel);
                               }}),
    [](const ::testing::TestParamInfo<CasoTela>& i) { return std::string(i.param.nome); });

TEST(StockReturnDocumentFilter, SituationBySetting)
{
    // The comparison is exact, so the spaces at both ends of the clause count too.
    EXPECT_EQ(FiltroSituacaoNota(false), " WHERE n.situacao in ('C') ");
    EXPECT_EQ(FiltroSituacaoNota(true), " WHERE n.situacao in ('I', 'R') ");
    // The same flag picks the filter and the message, and the two must agree: 'C' goes with
    // "Cancelado", 'I' and 'R' with "Autorizado ou Denegado".
    EXPECT_EQ(MensagemDocumentoNaoLocalizado("1503", false),
              "Documento Fiscal 1503, não localizado. O Documento deverá estar Cancelado.");
    EXPECT_EQ(MensagemDocumentoNaoLocalizado("1503", true),
              "Documento Fiscal 1503, não localizado. O Documento deverá estar Autorizado ou Denegado.");
}

// Documents of the demo (customer 3001 is entity 3001; entity 2002 carries company 2's CNPJ).
struct CasoDocumento {
    const char* nome;
    // Run in order before the lookup; empty when the demo's own rows are enough.
    std::vector<std::string> prepara;
    // Chooses the accepted situations: false for cancelled documents, true for authorised or
    // denied ones.
    bool exige;
    double entidade;
    double numero;
    std::vector<double> encontrados; // SEQUENCIAL_NOTA_SAIDA, in the order found
};

// Takes the parameter through WithParamInterface because the demo fixture is already the test
// class; TestWithParam would bring in a second one.
class ReturnDocumentLookupTable : public test::DemoDatabase, public ::testing::WithParamInterface<CasoDocumento> {};

TEST_P(ReturnDocumentLookupTable, FindsTheEntitysDocuments)
{
    const auto& c = GetParam();
    auto s = session(db::kDataBase);
    // Rows go in through `connection` and are read back through the session `s`, so they must be
    // in place before the lookup starts.
    for (const auto& sql : c.prepara)
        connection->execute(sql, {});
    std::vector<double> achados;
    for (const auto& d : LocalizaDocumentos(*s, c.exige, db::Value(c.entidade), db::Value(c.numero)))
        achados.push_back(d.sequencialNotaSaida);
    // Comparing whole vectors checks the keys, their number and their order: {9503, 9105} would
    // fail where {9105, 9503} is expected.
    EXPECT_EQ(achados, c.encontrados);
    // The search lists the same documents and answers with the document's key.
    auto rs =
        s->execute(SqlPesquisaDocumento(c.exige, true), {{"CODIGO_ENTIDADE", c.entidade}, {"NOTA_SAIDA", c.numero}});
    // The search gets the same flag and the same two values, bound by name, and must return as
    // many rows as the lookup found.
    EXPECT_EQ(rs.rows.size(), c.encontrados.size());
}

// A case appends one parenthesised row to this prefix, with its values in exactly this column
// order.
const std::string kNota =
    "INSERT INTO KOVRA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, CODIGO_EMPRESA, CODIGO_CLIENTE, ID_CUPOM, "
    "SITUACAO, DATA_SAIDA, ESPECIE) VALUES ";

// Invoice 1503 is found as 9503 with the flag off and not at all with it on. Looking for 1601 must
// not bring back 1602, inserted beside it. Invoice 1604 has no client and belongs to company 2, so
// entity 2002 reaches it through the shared CNPJ. Adding 9105, a later 1503 in series 2, puts it
// ahead of 9503.
INSTANTIATE_TEST_SUITE_P(
    StockReturn, ReturnDocumentLookupTable,
    ::testing::Values(CasoDocumento{"CancelledInvoiceOfTheClient", {}, false, 3001, 1503, {9503}},
                      CasoDocumento{"CancelledInvoiceCarryingACoupon", {}, false, 3001, 1504, {9504}},
                      CasoDocumento{"AnInvoiceNotCancelledIsNotFound", {}, false, 3001, 1501, {}},
                      CasoDocumento{"AuthorisedOrDeniedWhenTheCompanyReceivesBeforeCancelling",
                                    {kNota + "(9101, 1601, '1', 1, 3001, NULL, 'I', DATE '2026-12-10', 'NFe')",
                                     kNota + "(9102, 1602, '1', 1, 3001, NULL, 'R', DATE '2026-12-10', 'NFe')"},
                                    true,
                                    3001,
                                    1601,
                                    {9101}},
                      CasoDocumento{"ACancelledOneIsNotFoundThen", {}, true, 3001, 1503, {}},
                      CasoDocumento{"NeitherAnNFeNorACoupon",
                                    {kNota + "(9103, 1603, '1', 1, 3001, NULL, 'C', DATE '2026-12-10', 'NFCe')"},
                                    false,
                                    3001,
                                    1603,
                                    {}},
                      CasoDocumento{"AnotherEntitysInvoice", {}, false, 3002, 1503, {}},
                      CasoDocumento{"TheEntityAsIssuingCompanyBySameCnpj",
                                    {kNota + "(9104, 1604, '2', 2, NULL, NULL, 'C', DATE '2026-12-10', 'NFe')"},
                                    false,
                                    2002,
                                    1604,
                                    {9104}},
                      CasoDocumento{"OneNumberInTwoSeriesNewestFirst",
                                    {kNota + "(9105, 1503, '2', 1, 3001, NULL, 'C', DATE '2026-12-17', 'NFe')"},
                                    false,
                                    3001,
                                    1503,
                                    {9105, 9503}}),
    [](const ::testing::TestParamInfo<CasoDocumento>& i) { return std::string(i.param.nome); });

using StockReturnLookups = test::DemoDatabase;

TEST_F(StockReturnLookups, EntityWarehouseDestinationAndLanguageChecks)
{
    auto s = session(db::kDataBase);
    EXPECT_EQ(test::show(NomeEntidade(*s, db::Value(3001))), "SUPERMERCADOS BOA COMPRA LTDA");
    // An unknown entity gives a null value, not an error.
    EXPECT_TRUE(NomeEntidade(*s, db::Value(9999)).isNull());
    EXPECT_EQ(test::show(NomeAlmoxarifado(*s, 1, db::Value(10))), "CAMARA PRODUTO ACABADO");
    // Warehouse 10 exists for company 1, so the company has to be part of the lookup for this to
    // come back null.
    EXPECT_TRUE(NomeAlmoxarifado(*s, 2, db::Value(10)).isNull()) << "a warehouse of another company";
    auto destino = LocalizaDestino(*s, true, "01");
    // Stops the test here when nothing is found, because the next line dereferences the result.
    ASSERT_TRUE(destino);
    EXPECT_EQ(destino->idDestino, 1);
    EXPECT_FALSE(LocalizaDestino(*s, false, "01")) << "a station without cold rooms takes destinations without one";
    EXPECT_EQ(test::show(DescricaoIdioma(*s, "2")), "INGLES");
    // A code that is not a number also ends in null rather than a database error.
    EXPECT_TRUE(DescricaoIdioma(*s, "x").isNull());
    // Text that looks like SQL is only a value.
    EXPECT_FALSE(LocalizaDestino(*s, true, "01' OR '1'='1"));
}

} // namespace
