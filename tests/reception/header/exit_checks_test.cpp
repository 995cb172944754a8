// The exit checks of the header fields: each field's main path (descriptions filled) and its refusal
// with the operator's message as it stands, what stays in the record, and whether the focus must stay.
#include "lookup_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace kovra;
using namespace kovra::reception;

namespace {

using Campos = std::map<std::string, std::string>;

// One row of the exit table: the fields in antes go into the record, saida runs one exit, and its
// result, the messages seen and the fields in depois are compared. A field missing from depois is
// not checked, so a row that must prove something stayed put has to list it.
struct CasoSaida {
    const char* nome;
    // Written to "Tipo Recepção" before the antes fields. It matters to the outcome: destination
    // "0" is refused for "E" and accepted for "M".
    const char* tipo;
    // A map, so the fields are written in key order, not in the order the row spells them. The
    // text "<null>" stands for an empty field, here and in depois.
    Campos antes; // record fields typed (numbers as numbers)
    int camara;   // the station's cold-room addressing
    // Takes both objects so that one signature serves the exits of either class; each lambda below
    // uses just one of them.
    std::function<bool(ReceptionHeaderLookups&, ReceptionExtras&)> saida;
    bool aceita;
    // The complete list in order of appearance: an extra message fails the row as much as a
    // missing one. An empty caption means the caption is not compared.
    std::vector<test::Visto> mensagens;
    Campos depois;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in its
// reports; without it the struct would be dumped as raw bytes.
void PrintTo(const CasoSaida& c, std::ostream* os) { *os << c.nome; }

// Has to stay above kSaidas: objects in one source file are initialized in order of definition,
// and the table copies this string while it is being built.
const std::string kAdv = ".:: Advertência ::.";
auto entidade = [](ReceptionHeaderLookups& c, ReceptionExtras&) { return c.DBEdit1Exit(); };
auto nota = [](ReceptionHeaderLookups& c, ReceptionExtras&) { return c.DBEdit3Exit(); };
auto almox = [](ReceptionHeaderLookups& c, ReceptionExtras&) { return c.dbAlmoxarifadoExit(); };
auto transp = [](ReceptionHeaderLookups& c, ReceptionExtras&) { return c.DBEdit5Exit(); };
auto destino = [](ReceptionHeaderLookups& c, ReceptionExtras&) { return c.dbDestinoExit(); };
// This exit returns nothing, so the wrapper supplies true and its rows must have aceita set to
// true. An unknown number shows up only as a warning, with the typed value left in the record.
auto romaneio = [](ReceptionHeaderLookups& c, ReceptionExtras&) {
    c.dbRomaneioExit();
    return true;
};
auto ov = [](ReceptionHeaderLookups& c, ReceptionExtras&) {
    c.dbOvExportacaoExit();
    return true;
};
auto pedLocal = [](ReceptionHeaderLookups& c, ReceptionExtras&) {
    c.dbPedLocalExit();
    return true;
};
auto pecuarista = [](ReceptionHeaderLookups&, ReceptionExtras& e) { return e.dbPecuaristaExit(); };
// Also an exit without a result: an order that is not found gives a warning and never holds the
// focus.
auto pedidoVenda = [](ReceptionHeaderLookups&, ReceptionExtras& e) {
    e.edtPedidoVendaExit();
    return true;
};
auto procedencia = [](ReceptionHeaderLookups&, ReceptionExtras& e) { return e.dbProcedenciaExit(); };

// Several rows come in pairs that differ in one input, which pins the rule between them.
// Destination "02" is accepted with camara 1 and invalid with 0; invoice 88102 is refused and
// emptied for entity 4001, while for entity 3001 the series "9" survives. Refusals also differ in
// what they leave: an inactive entity stays in the record with its name filled, an unknown
// warehouse is emptied.
const CasoSaida kSaidas[] = {
    {"EntityFound",
     "E",
     {{"Código Entidade", "4001"}},
     0,
     entidade,
     true,
     {},
     {{"Nome Entidade", "CARNES DO PLANALTO S.A."}}},
    {"EntityInactiveIsNamedThenRefused",
     "E",
     {{"Código Entidade", "3101"}},
     0,
     entidade,
     false,
     {{"erro", "", "Atenção! Essa Entidade encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "}},
     {{"Nome Entidade", "MERCADO CENTRAL LTDA"}, {"Código Entidade", "3101"}}},
    {"EntityUnknownEmptiesTheName",
     "E",
     {{"Código Entidade", "9999"}},
     0,
     entidade,
     true,
     {},
     {{"Nome Entidade", "<null>"}}},
    {"StorageReturnEntityWithoutWarehouseSaysSo",
     "A",
     {{"Código Entidade", "4001"}},
     0,
     entidade,
     true,
     {{"erro", "", "ATENÇÃO! É necessário vincular a Entidade a um Armazém. Por favor verifique."}},
     {}},
    {"OpenInvoiceFillsTheSeries",
     "C",
     {{"Código Entidade", "4001"}, {"Número Nota Entrada", "88101"}},
     0,
     nota,
     true,
     {},
     {{"Série", "2"}}},
    {"ClosedInvoiceWithPhysicalReceptionIsRefusedAndEmptied",
     "C",
     {{"Código Entidade", "4001"}, {"Número Nota Entrada", "88102"}, {"Série", "9"}},
     0,
     nota,
     false,
     {{"aviso", "", "Documento Inválido! Nota Entrada informada já está Fechada! Verifique!"}},
     {{"Número Nota Entrada", "<null>"}, {"Série", "<null>"}}},
    {"InvoiceOfAnotherEntityChangesNothing",
     "C",
     {{"Código Entidade", "3001"}, {"Número Nota Entrada", "88102"}, {"Série", "9"}},
     0,
     nota,
     true,
     {},
     {{"Série", "9"}}},
    {"WarehouseFound",
     "E",
     {{"Código Almoxarifado", "11"}},
     0,
     almox,
     true,
     {},
     {{"Descrição Almoxarifado", "ALMOXARIFADO EMBALAGENS"}}},
    {"WarehouseUnknownIsRefusedAndEmptied",
     "E",
     {{"Código Almoxarifado", "77"}},
     0,
     almox,
     false,
     {{"erro", "", "Atenção! Almoxarifado não cadastrado ou inativo no sistema! "}},
     {{"Código Almoxarifado", "<null>"}, {"Descrição Almoxarifado", "<null>"}}},
    {"WarehouseEmptiedClearsItsName",
     "E",
     {{"Código Almoxarifado", "<null>"}},
     0,
     almox,
     true,
     {},
     {{"Descrição Almoxarifado", "<null>"}}},
    {"CarrierFound",
     "E",
     {{"SEQUENCIAL_TRANSPORTADORA", "1"}},
     0,
     transp,
     true,
     {},
     {{"RAZAO_SOCIAL_TRANSPORTADORA", "TRANSPORTES RAPIDO FRIO LTDA"}}},
    {"CarrierInactiveIsRefused",
     "E",
     {{"SEQUENCIAL_TRANSPORTADORA", "1101"}},
     0,
     transp,
     false,
     {{"erro", "",
       "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "}},
     {{"RAZAO_SOCIAL_TRANSPORTADORA", "TRANSPORTADORA PARADA LTDA"}}},
    {"DestinationWithChamberOnAnAddressingStation",
     "E",
     {{"CODIGO_DESTINO", "02"}},
     1,
     destino,
     true,
     {},
     {{"ID_DESTINO_RECEPCAO_PRODUTO", "2"}, {"DESCRICAO_DESTINO_RECEPCAO", "ESTOQUE CONGELADOS"}}},
    {"DestinationWithChamberOnAPlainStationIsInvalid",
     "E",
     {{"CODIGO_DESTINO", "02"}},
     0,
     destino,
     false,
     {{"erro", "", "Destino Inválido !"}},
     {{"CODIGO_DESTINO", "<null>"},
      {"ID_DESTINO_RECEPCAO_PRODUTO", "<null>"},
      {"DESCRICAO_DESTINO_RECEPCAO", "<null>"}}},
    {"DestinationUnknownIsInvalid",
     "E",
     {{"CODIGO_DESTINO", "77"}},
     1,
     destino,
     false,
     {{"erro", "", "Destino Inválido !"}},
     {{"ID_DESTINO_RECEPCAO_PRODUTO", "<null>"}}},
    {"DestinationZeroOnAProductReceptionIsRefused",
     "E",
     {{"CODIGO_DESTINO", "0"}},
     1,
     destino,
     false,
     {{"aviso", "", "Obrigatório informar um destino para recepcionar Matéria-Prima!"}},
     {{"ID_DESTINO_RECEPCAO_PRODUTO", "<null>"}, {"DESCRICAO_DESTINO_RECEPCAO", "<null>"}}},
    {"DestinationZeroOnAMaterialReceptionIsAccepted",
     "M",
     {{"CODIGO_DESTINO", "0"}},
     1,
     destino,
     true,
     {},
     {{"ID_DESTINO_RECEPCAO_PRODUTO", "<null>"}, {"DESCRICAO_DESTINO_RECEPCAO", "<null>"}}},
    {"RomaneioKnown", "E", {{"NUMERO_ROMANEIO", "1101"}}, 0, romaneio, true, {}, {}},
    {"RomaneioUnknownOnlyWarns",
     "E",
     {{"NUMERO_ROMANEIO", "424242"}},
     0,
     romaneio,
     true,
     {{"aviso", kAdv, "O documento(Romaneio 424242) informado não existe!"}},
     {{"NUMERO_ROMANEIO", "424242"}}},
    {"ExportSalesOrderKnown", "X", {{"ID_ORDEM_VENDA", "1101"}}, 0, ov, true, {}, {}},
    {"ExportSalesOrderUnknownOnlyWarns",
     "X",
     {{"ID_ORDEM_VENDA", "999"}},
     0,
     ov,
     true,
     {{"aviso", kAdv, "Ordem Venda de Exportação não encontrada!"}},
     {{"ID_ORDEM_VENDA", "999"}}},
    {"LocalExportOrderKnown", "X", {{"SEQUENCIAL_PEDIDO_EXPORT_LOCAL", "1101"}}, 0, pedLocal, true, {}, {}},
    {"LocalExportOrderUnknownOnlyWarns",
     "X",
     {{"SEQUENCIAL_PEDIDO_EXPORT_LOCAL", "999"}},
     0,
     pedLocal,
     true,
     {{"aviso", kAdv, "Pedido Exportação Local não encontrado!"}},
     {}},
    {"CattleOwnerFound",
     "C",
     {{"CODIGO_PECUARISTA", "8101"}},
     0,
     pecuarista,
     true,
     {},
     {{"Nome Pecuarista", "JOAO PEREIRA DA SILVA"}, {"ID_PECUARISTA", "1101"}}},
    {"CattleOwnerInactiveIsNamedThenRefused",
     "C",
     {{"CODIGO_PECUARISTA", "8102"}},
     0,
     pecuarista,
     false,
     {{"erro", "", "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "}},
     {{"Nome Pecuarista", "ANTONIO SOUZA LIMA"}, {"ID_PECUARISTA", "1102"}}},
    {"CattleOwnerUnknownChangesNothing",
     "C",
     {{"CODIGO_PECUARISTA", "4001"}},
     0,
     pecuarista,
     true,
     {},
     {{"ID_PECUARISTA", "<null>"}}},
    {"SalesOrderOpenNamesTheCustomer",
     "A",
     {{"SEQUENCIAL_PEDIDO_VENDA", "1101"}},
     0,
     pedidoVenda,
     true,
     {},
     {{"DESCRICAO_PEDIDO_VENDA", "SUPERMERCADOS BOA COMPRA LTDA"}}},
    {"SalesOrderAlreadyShippedIsNotFound",
     "A",
     {{"SEQUENCIAL_PEDIDO_VENDA", "1102"}},
     0,
     pedidoVenda,
     true,
     {{"aviso", kAdv, "Pedido Venda não encontrado!"}},
     {}},
    {"ProvenanceActive",
     "E",
     {{"ID_DESTINO_ABATE", "1101"}},
     0,
     procedencia,
     true,
     {},
     {{"PROCEDENCIA", "SIF 1234 - FRIGORIFICO VALE VERDE"}}},
    {"ProvenanceInactiveIsRefusedAndEmptied",
     "E",
     {{"ID_DESTINO_ABATE", "1102"}},
     0,
     procedencia,
     false,
     {{"erro", "", "Habilitação não cadastrada ou inativa!"}},
     {{"ID_DESTINO_ABATE", "<null>"}, {"PROCEDENCIA", "<null>"}}},
    {"ProvenanceUnknownIsRefused",
     "E",
     {{"ID_DESTINO_ABATE", "4242"}},
     0,
     procedencia,
     false,
     {{"erro", "", "Habilitação não cadastrada ou inativa!"}},
     {{"ID_DESTINO_ABATE", "<null>"}}},
    {"ProvenanceZeroClearsBoth",
     "E",
     {{"ID_DESTINO_ABATE", "0"}},
     0,
     procedencia,
     true,
     {},
     {{"ID_DESTINO_ABATE", "<null>"}, {"PROCEDENCIA", "<null>"}}},
};

// The fixture is already a GoogleTest test class, so only the parameter interface is mixed in;
// TestWithParam would bring in a second Test base.
class ExitCheck : public test::LookupFixture, public ::testing::WithParamInterface<CasoSaida> {};

TEST_P(ExitCheck, MessageRecordAndFocus)
{
    const auto& c = GetParam();
    // The type goes in first, before the row's own fields and before any exit runs, since the
    // exits choose their rule by it.
    poe("Tipo Recepção", db::Value(c.tipo));
    for (const auto& [campo, v] : c.antes)
        poe(campo, test::valorDe(v));
    ReceptionHeaderLookups cab = cabecalho();
    // Set before the exit runs, because the destination exit decides by it whether a destination
    // with a chamber is valid.
    cab.permiteEnderecarCamara = c.camara;
    ReceptionExtras extras(contexto, pesquisador());
    // Connects the two classes the way the storage return needs: the entity exit reaches the
    // warehouse lookup through this callback. The lambda holds extras by reference, so extras must
    // be alive whenever an exit runs. The returned state is dropped here; only the message
    // matters.
    cab.localizaArmazenagem = [&] { extras.localizaArmazenagem(false, feLeitor); };
    // The exit runs exactly once per row, and everything below reads what that single call left
    // behind. False means the focus must stay in the field.
    EXPECT_EQ(c.saida(cab, extras), c.aceita);
    // The this-> is required: the new local already hides the method of the same name inside its
    // own initializer.
    const auto vistos = this->vistos();
    // Stops the test on a different count, so the loop can index c.mensagens by the same i. The
    // first message seen is printed to show what came up unexpectedly.
    ASSERT_EQ(vistos.size(), c.mensagens.size()) << (vistos.empty() ? std::string{} : vistos.front().texto);
    for (std::size_t i = 0; i < vistos.size(); ++i) {
        EXPECT_EQ(vistos[i].tipo, c.mensagens[i].tipo);
        // Rows that leave the caption blank care only about the type and text; the warnings with
        // kAdv check all three.
        if (!c.mensagens[i].caption.empty()) {
            EXPECT_EQ(vistos[i].caption, c.mensagens[i].caption);
        }
        EXPECT_EQ(vistos[i].texto, c.mensagens[i].texto);
    }
    // Compared as text, so a number reads "1101" and a cleared field reads "<null>". The field
    // name is appended because a row may check several.
    for (const auto& [campo, v] : c.depois)
        EXPECT_EQ(valor(campo), v) << campo;
}

// The lambda turns nome into the test's name, so each nome must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lookups, ExitCheck, ::testing::ValuesIn(kSaidas),
                         [](const ::testing::TestParamInfo<CasoSaida>& i) { return std::string(i.param.nome); });

// Category: never refuses; a weight-range category takes the product entry away, removing it gives
// the entry back, an unknown one says so in the large message window.
struct CasoCategoria {
    const char* nome;
    const char* codigo;
    // Empty means the exit must not mention the product control at all, which is different from
    // false, where it must disable it.
    std::optional<bool> produtoHabilitado;
    // Read only when produtoHabilitado has a value; in the unknown-category row it has no effect.
    bool produtoLimpo;
    std::string descricao;
    // Empty text means that no message window may open.
    std::string janela;
};
void PrintTo(const CasoCategoria& c, std::ostream* os) { *os << c.nome; }

// The test never writes DESCRICAO_CATEGORIA itself, so the "XYZ" row expects the description
// already in the record to survive an unknown code, whereas "0" must clear it.
const CasoCategoria kCategorias[] = {
    {"WeightRangeDisablesAndEmptiesTheProduct", "FXP", false, true, "CLASSIFICACAO POR FAIXA DE PESO", ""},
    {"PlainCategoryEnablesTheProduct", "TRF", true, false, "TRANSFERENCIA ENTRE UNIDADES", ""},
    {"ZeroEnablesTheProductAndClearsTheDescription", "0", true, false, "<null>", ""},
    {"UnknownSaysSoAndLeavesTheProduct", "XYZ", std::nullopt, false, "TRANSFERENCIA ENTRE UNIDADES",
     "Categoria não localizada!"},
};

class CategoryExit : public test::LookupFixture, public ::testing::WithParamInterface<CasoCategoria> {};

TEST_P(CategoryExit, ProductEntryFollowsTheCategory)
{
    const auto& c = GetParam();
    poe("CODIGO_CATEGORIA", db::Value(c.codigo));
    ReceptionHeaderLookups cab = cabecalho();
    // The exit changes no control directly: it returns the changes as a state, while the
    // description goes into the record. The two are therefore checked separately.
    const ReceptionViewState e = cab.DBEditCategoriaExit();
    const ControlState* produto = e.find("edProduto");
    // Tests whether a value is present, not the value: the "FXP" row holds false and still enters
    // this branch.
    if (c.produtoHabilitado) {
        ASSERT_NE(produto, nullptr);
        EXPECT_EQ(produto->habilitado, c.produtoHabilitado);
        EXPECT_EQ(produto->limpa, c.produtoLimpo);
        // The colour must agree with the enabled flag: window colour for an open field,
        // button-face grey for a disabled one.
        EXPECT_EQ(produto->cor, *c.produtoHabilitado ? Cor::Janela : Cor::FaceBotao);
        EXPECT_EQ(e.find("B_Produto")->habilitado, c.produtoHabilitado);
    } else {
        EXPECT_EQ(produto, nullptr);
    }
    // Expected in each row, the unknown category included, since this exit never holds the focus
    // back.
    EXPECT_EQ(e.foco, "edtTara");
    EXPECT_EQ(valor("DESCRICAO_CATEGORIA"), c.descricao);
    if (c.janela.empty()) {
        EXPECT_TRUE(janelas.empty());
    } else {
        ASSERT_EQ(janelas.size(), 1u);
        EXPECT_EQ(janelas[0].tipo, "janela25");
        EXPECT_EQ(janelas[0].texto, c.janela);
    }
}

INSTANTIATE_TEST_SUITE_P(Lookups, CategoryExit, ::testing::ValuesIn(kCategorias),
                         [](const ::testing::TestParamInfo<CasoCategoria>& i) { return std::string(i.param.nome); });

// For cases that need several steps or another kind of result than the tables above can express.
class HeaderExits : public test::LookupFixture {};

// The chosen category is stored by its id, which is what saving the record writes.
TEST_F(HeaderExits, TheCategoryIdFollowsTheCode)
{
    poe("CODIGO_CATEGORIA", db::Value("FXP"));
    // The returned state is ignored and the lookup object is a temporary; the id survives because
    // the exit writes it to the record.
    cabecalho().DBEditCategoriaExit();
    EXPECT_EQ(valor("ID_CATEGORIA_RECEPCAO_PRODUTO"), "1101");
    // Answers from the code alone, without the record: true for "FXP", false for "TRF", and false
    // for a null code.
    EXPECT_TRUE(ClassificaPorFaixaPeso(contexto, db::Value("FXP")));
    EXPECT_FALSE(ClassificaPorFaixaPeso(contexto, db::Value("TRF")));
    EXPECT_FALSE(ClassificaPorFaixaPeso(contexto, db::Value{}));
}

TEST_F(HeaderExits, LanguageDescriptionOrNoneOrNotFound)
{
    ReceptionHeaderLookups cab = cabecalho();
    EXPECT_EQ(cab.edtIdiomaExit("2"), "INGLES");
    // Blanks count as no language and open no window; that is verified before "7" is tried, so the
    // single window counted later must come from the unknown code.
    EXPECT_EQ(cab.edtIdiomaExit("  "), "< Nenhum >");
    EXPECT_TRUE(janelas.empty());
    EXPECT_EQ(cab.edtIdiomaExit("7"), "");
    ASSERT_EQ(janelas.size(), 1u);
    EXPECT_EQ(janelas[0].tipo, "janela25");
    EXPECT_EQ(janelas[0].texto, "Idioma informado não encontrado!");
}

// Outside edit and insert the entity's name is not looked up again, but an inactive entity is still
// reported.
TEST_F(HeaderExits, BrowsedRecordKeepsItsNamesButStillChecks)
{
    // Takes the record out of editing before any exit runs; the exits must then work without
    // writing to it.
    registro->cancel();
    ReceptionHeaderLookups cab = cabecalho();
    EXPECT_TRUE(cab.DBEdit1Exit());
    EXPECT_EQ(valor("Nome Entidade"), "FRIGORIFICO VALE VERDE LTDA - FILIAL SERRA");
    EXPECT_TRUE(cab.dbAlmoxarifadoExit());
    EXPECT_TRUE(dialogos->shown.empty());
    // Neither exit may have put the record back into editing just to fill in a name.
    EXPECT_EQ(registro->state(), db::DataSetState::Browse);
}

} // namespace
