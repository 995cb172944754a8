// The bank-slip field map: its five lists as built at load, and their release.
#include "services/boletos/field_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bol = kovra::services::boletos;
using bol::TJSONTipoCampo;

namespace {

// A row points at the global holder rather than at the list, so the same row can be read before
// loading, while loaded and after release, and sees the holder's state at that moment.
struct Listas {
    const char* name;
    const std::unique_ptr<const bol::ListaCampos>* list;
    std::size_t size;
};

// The rows stand in the order of the figures that resumo() joins with slashes, so a list that
// grows needs its new size both here and in the expected "58/1/11/10/15".
std::vector<Listas> allLists()
{
    return {{"CamposBoleto", &bol::CamposBoleto, 58},
            {"CamposImpressao", &bol::CamposImpressao, 1},
            {"CamposCedente", &bol::CamposCedente, 11},
            {"CamposConta", &bol::CamposConta, 10},
            {"CamposConvenio", &bol::CamposConvenio, 15}};
}

// A type gets a key only when an entry of that type occurs, since operator[] starts a missing
// count at 0. Comparing the whole map therefore also shows that no other type is in the list.
std::map<TJSONTipoCampo, int> typeCounts(const bol::ListaCampos& list)
{
    std::map<TJSONTipoCampo, int> out;
    for (const auto& e : list)
        ++out[e.dados.TipoDoCampoJSON()];
    return out;
}

class FieldMap : public ::testing::Test {
protected:
    // Each fixture test pairs one load with one release. The lifetime test at the end uses plain
    // TEST instead, because it must start with nothing loaded.
    void SetUp() override { bol::inicializa(); }
    void TearDown() override { bol::finaliza(); }
};

} // namespace

TEST_F(FieldMap, ListSizesAndTypes)
{
    for (const auto& l : allLists()) {
        // ASSERT leaves the test here on an empty holder, as the next line dereferences it.
        // TearDown still runs.
        ASSERT_TRUE(*l.list) << l.name;
        EXPECT_EQ((*l.list)->size(), l.size) << l.name;
    }
    EXPECT_EQ(bol::resumo(), "58/1/11/10/15");
    using T = TJSONTipoCampo;
    // The numeric values are pinned as well as the names, so inserting or reordering enumerators
    // shows up here.
    EXPECT_EQ(static_cast<int>(T::tpString), 0);
    EXPECT_EQ(static_cast<int>(T::tpDate), 4);
    EXPECT_EQ(static_cast<int>(T::tpMoney), 6);
    // The counts of each map add up to the list's size: 57 + 1 = 58 here, and 10 + 3 + 2 = 15 for
    // CamposConvenio.
    EXPECT_EQ(typeCounts(*bol::CamposBoleto), (std::map<T, int>{{T::tpString, 57}, {T::tpMoney, 1}}));
    EXPECT_EQ(typeCounts(*bol::CamposImpressao), (std::map<T, int>{{T::tpInteger, 1}}));
    EXPECT_EQ(typeCounts(*bol::CamposCedente), (std::map<T, int>{{T::tpString, 11}}));
    EXPECT_EQ(typeCounts(*bol::CamposConta), (std::map<T, int>{{T::tpString, 8}, {T::tpBoolean, 2}}));
    EXPECT_EQ(typeCounts(*bol::CamposConvenio),
              (std::map<T, int>{{T::tpString, 10}, {T::tpBoolean, 3}, {T::tpInteger, 2}}));
}

TEST_F(FieldMap, EntriesAsListed)
{
    const auto& boleto = *bol::CamposBoleto;
    // In the slip and print lists the key is the dataset column.
    for (const auto* list : {bol::CamposBoleto.get(), bol::CamposImpressao.get()})
        for (const auto& e : *list)
            EXPECT_EQ(e.chave, e.dados.NomeColunaDataSet());
    struct Row {
        std::size_t number; // as listed, from 1
        const char* key;
        const char* api;
        TJSONTipoCampo type;
    };
    const Row rows[] = {
        {1, "LOCAL_PAGAMENTO", "TituloLocalPagamento", TJSONTipoCampo::tpString},
        {12, "COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", TJSONTipoCampo::tpString},
        {14, "SacadoEnderecoPais", "SacadoEnderecoPais", TJSONTipoCampo::tpString},
        {19, "DATA_EMISSAO", "TituloDataEmissao", TJSONTipoCampo::tpString},
        {23, "VALOR", "TituloValor", TJSONTipoCampo::tpMoney},
        {26, "", "TituloCodDesconto", TJSONTipoCampo::tpString},
        {51, "", "TituloCodEmissaoBloqueto", TJSONTipoCampo::tpString},
        {58, "", "TituloTipoCobranca", TJSONTipoCampo::tpString},
    };
    for (const auto& r : rows) {
        // The number counts from 1 and the index from 0, so row 58 reads index 57. at() throws on
        // a list that is too short instead of reading past its end.
        const auto& e = boleto.at(r.number - 1);
        EXPECT_EQ(e.chave, r.key) << r.number;
        EXPECT_EQ(e.dados.NomeColunaAPI(), r.api) << r.number;
        EXPECT_EQ(e.dados.TipoDoCampoJSON(), r.type) << r.number;
    }
    const auto& impressao = bol::CamposImpressao->at(0);
    EXPECT_EQ(impressao.chave, "TIPO_IMPRESSAO_PLUGBOLETO");
    EXPECT_EQ(impressao.dados.NomeColunaAPI(), "TipoImpressao");
    // The other three lists are keyed by the API field and leave column and API name empty.
    for (const auto* list : {bol::CamposCedente.get(), bol::CamposConta.get(), bol::CamposConvenio.get()})
        for (const auto& e : *list) {
            EXPECT_FALSE(e.chave.empty());
            EXPECT_EQ(e.dados.NomeColunaDataSet(), "") << e.chave;
            EXPECT_EQ(e.dados.NomeColunaAPI(), "") << e.chave;
        }
    // These are plain indices, unlike the numbers in the rows above: at(8) is the ninth entry.
    EXPECT_EQ(bol::CamposConvenio->at(8).chave, "Conta");
    EXPECT_EQ(bol::CamposConvenio->at(8).dados.TipoDoCampoJSON(), TJSONTipoCampo::tpInteger);
    EXPECT_EQ(bol::CamposConvenio->at(9).chave, "ConvenioDensidaDeRemessa");
}

TEST_F(FieldMap, TwentySixEmptyKeysTheFirstAtTwentySix)
{
    std::vector<std::size_t> empty;
    for (std::size_t i = 0; i < bol::CamposBoleto->size(); ++i)
        if ((*bol::CamposBoleto)[i].chave.empty())
            empty.push_back(i + 1);
    // Seven positions here and the nineteen from 40 to 58 make the 26 checked below.
    std::vector<std::size_t> expected = {26, 29, 30, 31, 32, 33, 34};
    for (std::size_t n = 40; n <= 58; ++n)
        expected.push_back(n);
    EXPECT_EQ(empty, expected);
    EXPECT_EQ(empty.size(), 26u);
    // The search gives the index of the first match, counted from 0: entry 26 is index 25, though
    // 25 later entries have the same empty key. An unknown key gives nullopt, which can't be
    // confused with index 0.
    EXPECT_EQ(bol::indiceDaChave(*bol::CamposBoleto, ""), std::optional<std::size_t>(25));
    EXPECT_EQ(bol::indiceDaChave(*bol::CamposBoleto, "NAO_EXISTE"), std::nullopt);
}

TEST(FieldMapLifetime, InitialisedOnceFreedByTheLastFinalisation)
{
    if (bol::CamposBoleto) // ctest runs each test in a process of its own, where this holds
        GTEST_SKIP() << "an earlier test of this process loaded the map";
    for (const auto& l : allLists())
        EXPECT_FALSE(*l.list) << l.name << " before initialisation";
    bol::inicializa();
    // Kept only to compare addresses: an unchanged address after the second load shows that the
    // list was not built again. Two loads need two releases, and once the second has run this
    // pointer dangles and must not be dereferenced.
    const bol::ListaCampos* first = bol::CamposBoleto.get();
    bol::inicializa(); // counts only
    EXPECT_EQ(bol::CamposBoleto.get(), first);
    bol::finaliza(); // not yet the last
    EXPECT_EQ(bol::CamposBoleto.get(), first);
    bol::finaliza();
    for (const auto& l : allLists())
        EXPECT_FALSE(*l.list) << l.name << " after finalisation";
    bol::finaliza(); // nothing left to free
    std::unique_ptr<const bol::ListaCampos> none;
    // An empty holder is accepted and stays empty.
    bol::LiberaLista(none);
    EXPECT_FALSE(none);
}
