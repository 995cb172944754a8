// The header searches of the reception detail window against the demo plant: what each offers for
// the reception at hand, and what choosing a row writes into the record (the field's exit check
// included where the search runs it).
#include "lookup_fixture.h"

#include "platform/db/clock.h"
#include "platform/db/datetime.h"
#include "reception/windows/reception_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kovra;
using namespace kovra::reception;

namespace {

using Campos = std::map<std::string, std::string>;

// One search button as data. The test presses it twice, first closing the search and then choosing
// a row. Field values are texts: valorDe turns them into numbers or null on the way in, and show
// writes them back for the comparison.
struct CasoBusca {
    const char* nome;
    const char* tipo; // the reception's type
    Campos antes;     // record fields set before the search
    // True when a row was chosen. Both objects are passed because the buttons are spread over
    // them, and the sales order button of the extras needs the header lookups too.
    std::function<bool(ReceptionHeaderLookups&, ReceptionExtras&)> busca;
    int coluna;                       // the column that names the offered rows
    // A set, so neither the order of the rows nor repeats count.
    std::set<std::string> oferecidos; // exactly these rows
    // Compared with column campoResultado, which need not be coluna; when left empty, the first
    // offered row is taken.
    std::string escolha;              // the result column of the row chosen
    // Empty for the language search, which returns its value and is judged by that alone.
    Campos depois;                    // record fields after the choice
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const CasoBusca& c, std::ostream* os) { *os << c.nome; }

// The expected rows are those of the demo data plus the ones LookupFixture inserts, so a new
// fixture row can change several sets here. Entity 3101, carrier 1101 and cattle owner 8102 belong
// to inactive entities and are offered all the same: these searches do not filter them out.
const CasoBusca kBuscas[] = {
    {"EntityOfATransferOffersCustomersAndSuppliers",
     "E",
     {},
     [](auto& c, auto&) { return c.B_EntidadeClick(); },
     2,
     {"2002", "4001", "3001", "3002", "3101"},
     "4001",
     {{"Código Entidade", "4001"}, {"Nome Entidade", "CARNES DO PLANALTO S.A."}}},
    {"EntityOfAStorageReturnOffersOnlyThoseWithAnExportWarehouse",
     "A",
     {},
     [](auto& c, auto&) { return c.B_EntidadeClick(); },
     2,
     {"3001"},
     "3001",
     {{"Código Entidade", "3001"}, {"Nome Entidade", "SUPERMERCADOS BOA COMPRA LTDA"}}},
    {"OrderOffersTheEntitysInvoicedOrders",
     "E",
     {{"Código Entidade", "3001"}},
     [](auto& c, auto&) { return c.B_PedidoClick(); },
     1,
     {"7001", "7003"},
     "7001",
     {{"Número Pedido", "7001"}}},
    {"PurchaseOrderOffersApprovedOpenOrdersAndFillsYearAndNumber",
     "E",
     {{"Código Entidade", "4001"}},
     [](auto& c, auto&) { return c.B_OrdemCompraClick(); },
     3,
     {"145"},
     "",
     {{"Ano Ordem Compra", "2026"}, {"Número Ordem Compra", "145"}}},
    {"EntryInvoiceOffersTheSuppliersInvoicesAndFillsTheSeries",
     "C",
     {{"Código Entidade", "4001"}},
     [](auto& c, auto&) { return c.btnNotaClick(); },
     1,
     {"88101", "88102"},
     "88101",
     {{"Número Nota Entrada", "88101"}, {"Série", "2"}}},
    {"WarehouseOffersTheCompanysActiveWarehouses",
     "E",
     {},
     [](auto& c, auto&) { return c.B_AlmoxarifadoClick(); },
     2,
     {"10", "11"},
     "11",
     {{"Código Almoxarifado", "11"}, {"Descrição Almoxarifado", "ALMOXARIFADO EMBALAGENS"}}},
    {"CarrierOffersEveryCarrier",
     "E",
     {},
     [](auto& c, auto&) { return c.SpeedButton1Click(); },
     2,
     {"1", "1101"},
     "1",
     {{"SEQUENCIAL_TRANSPORTADORA", "1"}, {"RAZAO_SOCIAL_TRANSPORTADORA", "TRANSPORTES RAPIDO FRIO LTDA"}}},
    {"CategoryOffersEveryCategory",
     "E",
     {},
     [](auto& c, auto&) { return c.SpeedButton4Click(); },
     1,
     {"TRF", "CMP", "FXP"},
     "CMP",
     {{"CODIGO_CATEGORIA", "CMP"}}},
    {"RomaneioOffersTransferAndLocalRomaneios",
     "E",
     {},
     [](auto& c, auto&) { return c.btnRoaneioClick(); },
     1,
     {"800", "801", "500", "1101"},
     "1101",
     {{"NUMERO_ROMANEIO", "1101"}}},
    {"ExportSalesOrderOffersTheOrdersWithTheirDestination",
     "X",
     {},
     [](auto& c, auto&) { return c.btnOvExportacaoClick(); },
     1,
     {"1101"},
     "1101",
     {{"ID_ORDEM_VENDA", "1101"}}},
    {"LocalExportOrderOffersTheCompanysOrdersAndStoresTheirKey",
     "X",
     {},
     [](auto& c, auto&) { return c.btnPedLocalClick(); },
     1,
     {"7001", "7002", "7003", "11101", "11102"},
     "11101",
     {{"SEQUENCIAL_PEDIDO_EXPORT_LOCAL", "1101"}, {"Número Pedido", "11101"}}},
    {"SalesOrderOffersOnlyOpenUnshippedStorageOrders",
     "A",
     {},
     [](auto& c, auto& e) { return e.btnPedidoVendaClick(c); },
     1,
     {"11101"},
     "11101",
     {{"SEQUENCIAL_PEDIDO_VENDA", "1101"}, {"DESCRICAO_PEDIDO_VENDA", "SUPERMERCADOS BOA COMPRA LTDA"}}},
    {"LanguageOffersEveryLanguage",
     "E",
     {},
     [](auto& c, auto&) { return !c.b_PsqidiomaClick().isNull(); },
     2,
     {"1", "2"},
     "2",
     {}},
    {"CattleOwnerOffersEntitiesThatAreCattleOwners",
     "C",
     {},
     [](auto&, auto& e) { return e.btnPecuaristaClick(); },
     1,
     {"8101", "8102"},
     "8101",
     {{"CODIGO_PECUARISTA", "8101"}, {"Nome Pecuarista", "JOAO PEREIRA DA SILVA"}, {"ID_PECUARISTA", "1101"}}},
    {"ProvenanceOffersActiveLicences",
     "E",
     {},
     [](auto&, auto& e) { return e.btnProcedenciaClick(); },
     2,
     {"1101"},
     "1101",
     {{"ID_DESTINO_ABATE", "1101"}, {"PROCEDENCIA", "SIF 1234 - FRIGORIFICO VALE VERDE"}}},
};

class HeaderSearch : public test::LookupFixture, public ::testing::WithParamInterface<CasoBusca> {};

TEST_P(HeaderSearch, OffersItsRowsAndWritesTheChoice)
{
    const auto& c = GetParam();
    poe("Tipo Recepção", db::Value(c.tipo));
    for (const auto& [campo, v] : c.antes)
        poe(campo, test::valorDe(v));
    // Both objects work on the same contexto, so whichever owns the button writes into the one
    // record, and their searches all land in buscas.
    ReceptionHeaderLookups cab = cabecalho();
    ReceptionExtras extras(contexto, pesquisador());

    // Closed without a choice: nothing changes.
    const std::string antes = valor(c.depois.empty() ? "Código Entidade" : c.depois.begin()->first);
    // escolha is still empty, so the played search returns a null value, as when the operator
    // closes the window.
    EXPECT_FALSE(c.busca(cab, extras));
    ASSERT_EQ(buscas.size(), 1u);
    EXPECT_EQ(oferecidos(c.coluna), c.oferecidos);
    EXPECT_EQ(valor(c.depois.empty() ? "Código Entidade" : c.depois.begin()->first), antes);

    // The purchase order is chosen by its row key: the one offered row.
    escolha = c.escolha.empty() ? test::show(buscas.back().linhas.at(0).at(
                                      static_cast<std::size_t>(buscas.back().pesquisa.campoResultado - 1)))
                                : c.escolha;
    // The same search runs again and now finds escolha in its result column. What is stored can
    // differ from what is picked: the local export order picks 11101 and stores the key 1101.
    EXPECT_TRUE(c.busca(cab, extras));
    for (const auto& [campo, v] : c.depois)
        EXPECT_EQ(valor(campo), v) << campo;
    // The streamed text is evaluated only on failure, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(dialogos->shown.empty()) << dialogos->shown.front().text;
}

INSTANTIATE_TEST_SUITE_P(Lookups, HeaderSearch, ::testing::ValuesIn(kBuscas),
                         [](const ::testing::TestParamInfo<CasoBusca>& i) { return std::string(i.param.nome); });

// Fixture for the single tests that need no table row; besides orders it covers the invoice,
// destination and entity searches and the installed search.
class OrderSearches : public test::LookupFixture {};

// The host's print selection (key 0 of the IN-list table) is neither read nor replaced by the order
// and purchase-order searches.
TEST_F(OrderSearches, TheHostsKeyZeroRowsSurvive)
{
    // 7002 is an order the local export search does offer, but not one of those for entity 3001,
    // so it could surface in the result below if key 0 were read.
    sessao->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7002)");
    sessao->execute("INSERT INTO KOVRA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 4001)");
    poe("Código Entidade", db::Value(3001));
    ReceptionHeaderLookups cab = cabecalho();
    cab.B_PedidoClick();
    EXPECT_EQ(oferecidos(1), (std::set<std::string>{"7001", "7003"}));
    // Entity 2002 has no purchase order to offer, so the result must stay empty even with 4001
    // waiting under key 0.
    poe("Código Entidade", db::Value(2002));
    cab.B_OrdemCompraClick();
    EXPECT_TRUE(oferecidos(3).empty());
    const auto rs = sessao->execute("SELECT NUMERO FROM KOVRA.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO");
    // The size comes first, then both rows in NUMERO order: nothing was deleted, added or changed
    // under key 0.
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(test::show(rs.rows[0][0]), "4001");
    EXPECT_EQ(test::show(rs.rows[1][0]), "7002");
}

TEST_F(OrderSearches, TheEntityCodeIsBoundNeverWrittenIntoTheStatement)
{
    poe("Código Entidade", db::Value(4001));
    ReceptionHeaderLookups cab = cabecalho();
    cab.B_OrdemCompraClick();
    cab.B_PedidoClick();
    for (const auto& b : buscas) {
        EXPECT_EQ(b.pesquisa.sql.find("4001"), std::string::npos) << b.pesquisa.nome;
        EXPECT_EQ(b.pesquisa.sql.find("CLAUSULA_IN"), std::string::npos) << b.pesquisa.nome;
        // The entity code is the one parameter of both statements; second is its value.
        ASSERT_EQ(b.pesquisa.parametros.size(), 1u);
        EXPECT_EQ(test::show(b.pesquisa.parametros[0].second), "4001");
    }
}

TEST_F(OrderSearches, TheInvoiceSearchNeedsAnEntity)
{
    poe("Código Entidade", db::Value{});
    ReceptionHeaderLookups cab = cabecalho();
    // An invoice number the search would find for supplier 4001, so the refusal comes from the
    // missing entity and not from a missing row.
    escolha = "88101";
    EXPECT_FALSE(cab.btnNotaClick());
    EXPECT_TRUE(buscas.empty());
}

// Destinations follow the station's cold-room addressing: the demo's destinations all have a chamber.
TEST_F(OrderSearches, DestinationsFollowTheStationsColdRoomAddressing)
{
    ReceptionHeaderLookups cab = cabecalho();
    // The setting takes effect at the next click, so one object shows both cases: 0 offers no
    // destination that has a chamber, 1 offers both.
    cab.permiteEnderecarCamara = 0;
    cab.b_DestinoClick();
    EXPECT_TRUE(oferecidos(2).empty());
    cab.permiteEnderecarCamara = 1;
    escolha = "02";
    EXPECT_TRUE(cab.b_DestinoClick());
    EXPECT_EQ(oferecidos(2), (std::set<std::string>{"01", "02"}));
    EXPECT_EQ(valor("CODIGO_DESTINO"), "02");
    EXPECT_EQ(valor("DESCRICAO_DESTINO_RECEPCAO"), "ESTOQUE CONGELADOS");
    EXPECT_EQ(valor("ID_DESTINO_RECEPCAO_PRODUTO"), "2");
}

// The search columns, their headings and the window's defaults, as the operator meets them.
TEST_F(OrderSearches, HeadingsResultAndDefaultsOfTheEntitySearch)
{
    ReceptionHeaderLookups cab = cabecalho();
    cab.B_EntidadeClick();
    // buscas keeps the rows but not the column names, so the statement is run once more, here
    // without parameters.
    const auto rs = sessao->execute(buscas.back().pesquisa.sql);
    std::vector<std::string> titulos;
    for (const auto& col : rs.columns)
        titulos.push_back(col.name);
    EXPECT_EQ(titulos, (std::vector<std::string>{"CPF/CNPJ", "Código", "Razão Social", "Fantasia", "Tipo"}));
    EXPECT_EQ(buscas.back().pesquisa.campoResultado, 2);
    EXPECT_EQ(buscas.back().pesquisa.campoPadrao, 1);
    EXPECT_EQ(buscas.back().pesquisa.operadorPadrao, 3);
    // The document number without points, hyphens and slashes.
    bool achou = false;
    // The fixture stores 33.444.555/0001-66 for entity 3101, which must come out as
    // 33444555000166.
    for (const auto& linha : rs.rows)
        achou = achou || test::show(linha[0]) == "33444555000166";
    EXPECT_TRUE(achou);
}

// Lookups given no search use the one installed at start: the windows' search window at the
// station; with none installed, nothing is chosen and nothing is written.
TEST_F(OrderSearches, WithoutASearchOfTheirOwnTheInstalledOneIsUsed)
{
    struct Reinstala {
        // The installed search is global and the one set below captures this fixture, so the
        // destructor puts the standard one back however the test ends.
        ~Reinstala() { setPesquisaPadrao(PesquisaGlobal()); }
    } reinstala;
    escolha = "4001";
    setPesquisaPadrao(pesquisador());
    ReceptionHeaderLookups cab(contexto);
    EXPECT_TRUE(cab.B_EntidadeClick());
    EXPECT_EQ(buscas.size(), 1u);
    EXPECT_EQ(valor("Código Entidade"), "4001");

    setPesquisaPadrao(nullptr);
    // Cleared so that a null value afterwards proves nothing was written.
    poe("Código Entidade", db::Value());
    // The same cab now finds no search, so the installed one is looked up at the click and not
    // kept from construction.
    EXPECT_FALSE(cab.B_EntidadeClick());
    EXPECT_EQ(buscas.size(), 1u) << "no search opened";
    EXPECT_EQ(valor("Código Entidade"), "<null>");
}

} // namespace
