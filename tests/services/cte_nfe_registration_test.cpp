// The transport-document (cte) and invoice (nfe) clients' registrations: counts, order, the port
// types' entries and the lookups by wire name.
#include "registration_support.h"
#include "services/cte/cte_client.h"
#include "services/mdfe/mdfe_client.h"
#include "services/nfe/nfe_client.h"
#include "services/registration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kovra;
using namespace kovra::soap::testing;
namespace cte = kovra::services::cte;
namespace nfe = kovra::services::nfe;
namespace mdfe = kovra::services::mdfe;

namespace {

// The slash at the end belongs to the prefix: rows append the rest directly, as in dc +
// "Dominio.Enumeradores", with no separator of their own.
const std::string dc = "http://schemas.datacontract.org/2004/07/";
// Expected namespace of arrays whose items are simple values, such as ArrayOfstring and
// ArrayOfint, and of the parameters that carry such arrays.
const std::string arraysNs = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
// Expected namespace of StreamBody and of the parameters that carry a byte stream. NfePortType
// also uses it to tell which of its rows must not be nillable.
const std::string messageNs = "http://schemas.microsoft.com/Message";

using RegisterInto = void (*)(soap::Registries&);

// Ties a client's registration function to its module name. The name has to equal the module
// string that the function stores in its registrations, because countKind, ofModule and
// Registered::types filter by it; with any other spelling they would match nothing and the counts
// would come out as zero.
struct Client {
    std::string name;
    // A plain function pointer, so that the same test body can run against whichever client the
    // parameter names.
    RegisterInto registerInto;
};
const Client cteClient{"cte", &cte::registerInto};
const Client nfeClient{"nfe", &nfe::registerInto};
const Client mdfeClient{"mdfe", &mdfe::registerInto};

// GoogleTest appends this to the name of each instantiated test, so client names must be unique
// within a suite and made of characters that are valid in a test name.
std::string clientName(const ::testing::TestParamInfo<Client>& info) { return info.param.name; }

// One client registered into registries of the test's own.
struct Registered {
    // Filled by the constructor alone and separate from the process-wide soap::registries(), so
    // what one test registers cannot change the counts or the order that another one sees.
    soap::Registries reg;
    std::string module;
    explicit Registered(const Client& c) : module(c.name) { c.registerInto(reg); }
    // Filters by module as well as kind and keeps registration order. The pointers lead into reg's
    // own entries, so use them only while this Registered object is alive.
    std::vector<const soap::TypeEntry*> types(soap::TypeKind kind) const
    {
        std::vector<const soap::TypeEntry*> out;
        for (const auto& e : reg.types().entries())
            if (e.module == module && e.kind() == kind)
                out.push_back(&e);
        return out;
    }
};

// Separates what describes types from the port type's lines (interface, SOAP action, invoke
// options, methods and parameters). An item name counts as a type registration because its entry
// index refers to the class that owns the field.
bool isTypeRegistration(const soap::Registration& r)
{
    return r.kind == soap::RegistrationKind::Class || r.kind == soap::RegistrationKind::Enumeration ||
           r.kind == soap::RegistrationKind::Array || r.kind == soap::RegistrationKind::ItemName;
}

// The cast is unchecked, so the entry must be of kind Class. Callers get there through
// types(TypeKind::Class), a test of the registration's kind, or an item name, which belongs to a
// class.
const soap::ClassInfo& classOf(const soap::TypeEntry& e) { return *static_cast<const soap::ClassInfo*>(e.type); }

// ---- Counts

struct Figures {
    // The rows below fill this struct by position, so a member added or moved here shifts the
    // meaning of the numbers in them. Members and properties are counts inside enumerations and
    // classes; they have no registrations of their own and stay out of the total.
    Client client;
    std::size_t portTypeLines, operations, parameters, results, classes, arrays, enumerations, members, itemNames,
        properties;
};

class ClientCounts : public ::testing::TestWithParam<Figures> {};

// Counts the same registries in two ways: first the registrations by kind, then the fields,
// enumeration members and parameters reached through the entries themselves. A type registered
// with the wrong contents therefore fails even when the number of registrations is right.
TEST_P(ClientCounts, OfEveryKindOfRegistration)
{
    const Figures& f = GetParam();
    Registered c(f.client);
    const auto& m = f.client.name;
    using K = soap::RegistrationKind;
    // Just the sum of the three kinds is compared with the figure, so a failure here does not tell
    // which of them is missing or doubled.
    EXPECT_EQ(countKind(c.reg, m, K::Interface) + countKind(c.reg, m, K::SoapAction) +
                  countKind(c.reg, m, K::InvokeOptions),
              f.portTypeLines);
    EXPECT_EQ(countKind(c.reg, m, K::Method), f.operations);
    // Parameters and results share one registration kind, so their sum is checked here: 48 + 34 =
    // 82 for nfe and 68 + 42 = 110 for cte. The split between them is checked at the end through
    // isResult.
    EXPECT_EQ(countKind(c.reg, m, K::Param), f.parameters + f.results);
    EXPECT_EQ(countKind(c.reg, m, K::Class), f.classes);
    EXPECT_EQ(countKind(c.reg, m, K::Array), f.arrays);
    EXPECT_EQ(countKind(c.reg, m, K::Enumeration), f.enumerations);
    EXPECT_EQ(countKind(c.reg, m, K::ItemName), f.itemNames);
    // The total catches a registration of a kind not counted above. For nfe it is 3 + 34 + 48 + 34
    // + 174 + 30 + 50 + 32 = 405, and for cte 3 + 42 + 68 + 42 + 238 + 49 + 62 + 53 = 557. The
    // process-wide test expects the same two numbers as listing lines.
    EXPECT_EQ(ofModule(c.reg, m).size(), f.portTypeLines + f.operations + f.parameters + f.results + f.classes +
                                             f.arrays + f.enumerations + f.itemNames);

    // Half of the classes are contract classes, half their element classes; the properties are the
    // contract classes' fields.
    std::size_t contracts = 0, elements = 0, properties = 0;
    for (const auto* e : c.types(soap::TypeKind::Class)) {
        const auto& cls = classOf(*e);
        // A base marks an element class; a contract class has none. The rest of the tests rely on
        // the same distinction.
        if (cls.base) {
            ++elements;
            // An element class has as many properties as its contract class, which means it adds
            // no field. For that reason the sum below takes in contract classes alone; adding both
            // would count the fields again.
            EXPECT_EQ(cls.propertyCount, cls.base->propertyCount) << e->internalName;
        } else {
            ++contracts;
            properties += cls.propertyCount;
        }
    }
    // With nfe's 174 classes this asks for 87 contract classes and 87 element classes. The two
    // checks together also fail if a class is registered without its counterpart, even when the
    // total happens to be right.
    EXPECT_EQ(contracts, f.classes / 2);
    EXPECT_EQ(elements, f.classes / 2);
    EXPECT_EQ(properties, f.properties);

    // Members are summed over the enumeration entries, so a value lost from one enumeration shows
    // up here although the number of enumerations stays the same, as with nfe's 326 members in 50
    // enumerations.
    std::size_t members = 0;
    for (const auto* e : c.types(soap::TypeKind::Enumeration))
        members += static_cast<const soap::EnumInfo*>(e->type)->memberCount;
    EXPECT_EQ(members, f.members);

    std::size_t params = 0, results = 0;
    // No module filter is needed, since these registries hold a single client.
    for (const auto& port : c.reg.interfaces().entries())
        for (const auto& op : port.methods)
            for (const auto& p : op.params)
                (p.isResult ? results : params)++;
    // In both rows the number of results equals the number of operations, 42 for cte and 34 for
    // nfe.
    EXPECT_EQ(params, f.parameters);
    EXPECT_EQ(results, f.results);
}

// Numbers follow the member order of Figures: port type lines, operations, parameters, results,
// classes, arrays, enumerations, members, item names, properties. Adding a type to a client means
// changing several of them together, and also the line total in the process-wide test; for nfe the
// exact sequence changes as well.
INSTANTIATE_TEST_SUITE_P(Clients, ClientCounts,
                         ::testing::Values(Figures{cteClient, 3, 42, 68, 42, 238, 49, 62, 411, 53, 1058},
                                           Figures{nfeClient, 3, 34, 48, 34, 174, 30, 50, 326, 32, 904}),
                         [](const auto& tc) { return tc.param.client.name; });

// ---- Order rules that hold for every client

class TypeRegistrationRules : public ::testing::TestWithParam<Client> {};

// Walks the client's registrations once, remembering the one just before, and then checks the item
// names from the other side, starting at the fields. The first pass finds item names in a wrong
// place; the second finds array fields that have none.
TEST_P(TypeRegistrationRules, OnceEachContractFirstItemNamesRightAfterInFieldOrder)
{
    Registered c(GetParam());
    // Internal names of the arrays, enumerations and classes met so far. It serves both to find
    // duplicates and to check that a contract class came before its element class.
    std::set<std::string> registered;
    const soap::Registration* previous = nullptr;
    for (const auto* r : ofModule(c.reg, c.module)) {
        // Port type lines are not checked here but still become the previous registration. An item
        // name that followed one of them would then fail the comparison of entries or, if the
        // indexes happened to agree, the check for kind Class.
        if (!isTypeRegistration(*r)) {
            previous = r;
            continue;
        }
        // A type registration holds the index of its entry, not a pointer to it. An item name has
        // the index of the class that owns the field.
        const auto& e = c.reg.types().entries()[r->entry];
        const std::string name = shortName(c.reg, *r);
        if (r->kind == soap::RegistrationKind::ItemName) {
            // Right after the contract class, or after an item name of an earlier field of it.
            ASSERT_NE(previous, nullptr) << name;
            // Stops the test on a mismatch because the code below reads both item names from the
            // one entry e. In the nfe sequence, Produto2.Filiais follows class Produto2 and
            // Produto2.Organizacao follows Produto2.Filiais, so the index is the same along the
            // whole run.
            ASSERT_EQ(previous->entry, r->entry) << name << " follows " << shortName(c.reg, *previous);
            const auto props = classOf(e).props();
            // Gives a field's position in the class's property list, so that two item names can be
            // compared by field order instead of by spelling. Names are compared as text because
            // one side is a std::string.
            auto fieldIndex = [&](const std::string& prop) {
                return std::find_if(props.begin(), props.end(), [&](const auto& p) { return prop == p.name; }) -
                       props.begin();
            };
            // Here sub is the position within the entry's own itemNames, which leads from a
            // registration back to the field it names. The comparison is strict, so registering
            // the same field's item name twice in a row fails too.
            if (previous->kind == soap::RegistrationKind::ItemName) {
                EXPECT_LT(fieldIndex(e.itemNames[previous->sub].property), fieldIndex(e.itemNames[r->sub].property))
                    << name;
            } else {
                EXPECT_EQ(previous->kind, soap::RegistrationKind::Class) << name;
            }
        } else {
            // insert reports false for a name that is already in the set. Item names are left out
            // of this check because several of them may share one entry, as the four of Produto2
            // do.
            EXPECT_TRUE(registered.insert(e.internalName).second) << name << " twice";
            // The contract class has to come earlier but need not be the direct neighbour. In nfe,
            // NotaFiscal has NotaFiscal3 as its base, and the item name NotaFiscal3.Produtos
            // stands between the two. WireLookup shows why the order matters: classFor is expected
            // to give the first class registered under a wire name.
            if (r->kind == soap::RegistrationKind::Class && classOf(e).base) {
                EXPECT_TRUE(registered.count(classOf(e).base->name)) << name << " before its contract class";
            }
        }
        // Set for type registrations of every kind, so a run of several item names is checked link
        // by link.
        previous = r;
    }
    // Every array field of every contract class has its item name, the wire name of its items.
    for (const auto* e : c.types(soap::TypeKind::Class)) {
        const auto& cls = classOf(*e);
        // Item names are registered against the contract class, so its element class is skipped.
        if (cls.base)
            continue;
        for (const auto& p : cls.props()) {
            if (p.kind != soap::ValueKind::Array)
                continue;
            // The lookup gives null when the field has no item name. That has to stop the test,
            // because the value is dereferenced below.
            const std::string* item = e->itemName(p.name);
            ASSERT_NE(item, nullptr) << cls.name << "." << p.name;
            // The cast to ArrayInfo holds because the field's kind was found to be Array just
            // above.
            const auto* element = static_cast<const soap::ArrayInfo*>(p.type)->element;
            // A null result is allowed here: an element type without an entry in these registries
            // goes by its own name. A registered one goes by its wire name, which may differ from
            // the internal one; nfe's NotaFiscal2, for example, has the wire name NotaFiscal.
            const auto* elementEntry = c.reg.types().find(*element);
            EXPECT_EQ(*item, elementEntry ? elementEntry->wireName : std::string(element->name))
                << cls.name << "." << p.name;
        }
    }
}

// The cargo manifest client takes part in these rules without exact figures in ClientCounts; the
// one number given for it is its line total in the process-wide test.
INSTANTIATE_TEST_SUITE_P(Clients, TypeRegistrationRules, ::testing::Values(mdfeClient, cteClient, nfeClient),
                         clientName);

} // namespace

// Pins the complete order of nfe's type registrations as text, each row being the kind followed by
// the internal name, or by class and field for an item name. The general rules above accept many
// orders; this accepts one. A new type needs its row at the right place and a higher count for its
// batch below.
TEST(NfeRegistration, ExactTypeRegistrationSequence)
{
    // Arrays, enumerations, classes and item names in the order of the service's three batches.
    const std::vector<std::string> expected = {
        // batch 1: 107 registrations
        "array ArrayOfNotaFiscal",
        "array ArrayOfNotaFiscalChave",
        "array ArrayOfCanhoto",
        "array ArrayOfVolume",
        "array ArrayOfCanhotoAvulso",
        "array ArrayOfTokenNF",
        "array ArrayOfProtocolos",
        "array ArrayOfNotaFiscal2",
        "array ArrayOfComponenteAdicional",
        "array ArrayOfDadosNotaFiscal",
        "enumeration TipoTomador",
        "enumeration TipoPropostaFeeder",
        "enumeration UnidadeMedida",
        "enumeration TipoPessoa",
        "enumeration StatusNfe",
        "enumeration TipoComponenteFrete",
        "enumeration RetornoSolicitacaoCancelamento",
        "enumeration TipoDocumentoAverbacao",
        "enumeration TipoPagamento",
        "enumeration FormaAverbacaoCTE",
        "enumeration TipoProprietarioVeiculo",
        "enumeration TipoCompraValePedagio",
        "array ArrayOfDadosBancarios",
        "array ArrayOfTipoOperacao",
        "array ArrayOfModeloVeicular",
        "enumeration DirecaoViagemMultimodal",
        "enumeration TipoCobrancaMultimodal",
        "enumeration TipoPropostaMultimodal",
        "enumeration ModalPropostaMultimodal",
        "enumeration TipoContaBanco",
        "enumeration TipoModeloVeicularCarga",
        "enumeration RegimeTributario",
        "enumeration TipoEmissaoCTeDocumentos",
        "enumeration ParametroRateioFormula",
        "enumeration TipoServicoMultimodal",
        "enumeration IndicadorIE",
        "enumeration TipoPropriedadeContainer",
        "class Certificado2",
        "class Certificado",
        "array StreamBody",
        "class PaginacaoOfProtocolosVQbIXuKl2",
        "itemname PaginacaoOfProtocolosVQbIXuKl2.Itens",
        "class PaginacaoOfProtocolosVQbIXuKl",
        "class PaginacaoOfNotaFiscal6G1AQy_Sx2",
        "itemname PaginacaoOfNotaFiscal6G1AQy_Sx2.Itens",
        "class PaginacaoOfNotaFiscal6G1AQy_Sx",
        "class PaginacaoOfCanhoto6G1AQy_Sx2",
        "itemname PaginacaoOfCanhoto6G1AQy_Sx2.Itens",
        "class PaginacaoOfCanhoto6G1AQy_Sx",
        "class PaginacaoOfCanhotoAvulso6G1AQy_Sx2",
        "itemname PaginacaoOfCanhotoAvulso6G1AQy_Sx2.Itens",
        "class PaginacaoOfCanhotoAvulso6G1AQy_Sx",
        "class PaginacaoOfDadosNotaFiscalgj5B5PAD2",
        "itemname PaginacaoOfDadosNotaFiscalgj5B5PAD2.Itens",
        "class PaginacaoOfDadosNotaFiscalgj5B5PAD",
        "class DadosBancarios2",
        "class DadosBancarios",
        "class Banco2",
        "class Banco",
        "class GrupoPessoa2",
        "itemname GrupoPessoa2.ModelosVeiculares",
        "itemname GrupoPessoa2.TiposOperacaoes",
        "class GrupoPessoa",
        "class MesoRegiao2",
        "class MesoRegiao",
        "class Empresa3",
        "class Empresa",
        "class EnderecoDadosComplementares2",
        "class EnderecoDadosComplementares",
        "class Endereco2",
        "class Endereco",
        "array ArrayOfstring",
        "class Localidade2",
        "class Localidade",
        "class Regiao2",
        "class Regiao",
        "class Pais2",
        "class Pais",
        "class TipoComunicacaoRastreador2",
        "class TipoComunicacaoRastreador",
        "class DadosNotaFiscal2",
        "class DadosNotaFiscal",
        "class RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2",
        "class RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU",
        "class RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2",
        "class RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU",
        "class RetornoOfint2",
        "class RetornoOfint",
        "class RetornoOfstring2",
        "class RetornoOfstring",
        "class RetornoOfboolean2",
        "class RetornoOfboolean",
        "class Componente2",
        "class Componente",
        "class Protocolos4",
        "class Protocolos",
        "class RetornoOfCanhotoNotaFiscal6G1AQy_Sx2",
        "class RetornoOfCanhotoNotaFiscal6G1AQy_Sx",
        "class RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2",
        "class RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX",
        "class RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2",
        "class RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU",
        "class RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2",
        "class RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU",
        "class RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2",
        "class RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU",
        "class CanhotoNotaFiscal2",
        // batch 2: 106 registrations
        "class CanhotoNotaFiscal",
        "class NotaFiscalContabilizacao2",
        "class NotaFiscalContabilizacao",
        "enumeration TipoCanhoto",
        "enumeration ClassificacaoNFe",
        "enumeration SituacaoDigitalizacaoCanhoto",
        "class ComponenteAdicional2",
        "class ComponenteAdicional",
        "class FreteValor2",
        "itemname FreteValor2.ComponentesAdicionais",
        "class FreteValor",
        "class ValePedagio2",
        "class ValePedagio",
        "class ISS2",
        "class ISS",
        "class Lote2",
        "class Lote",
        "class Volume2",
        "class Volume",
        "class Equipamento2",
        "class Equipamento",
        "class ICMS2",
        "class ICMS",
        "enumeration SituacaoCanhoto",
        "class CanhotoAvulso2",
        "class CanhotoAvulso",
        "class Canhoto2",
        "class Canhoto",
        "enumeration TipoPropriedadeVeiculo",
        "enumeration TipoRodado",
        "enumeration TipoCarroceria",
        "enumeration TipoParentesco",
        "enumeration TipoMotorista",
        "enumeration TipoServicoCarga",
        "enumeration TipoEmbarcacao",
        "enumeration TipoInclusaoPedagioBaseCalculoICMS",
        "class Empresa4",
        "class Empresa2",
        "enumeration ModoCompraValePedagioTarget",
        "enumeration TipoNotaFiscalIntegrada",
        "class TokenNF2",
        "class TokenNF",
        "class NotaFiscalChave2",
        "class NotaFiscalChave",
        "enumeration EstadoCivil",
        "enumeration TipoFilial",
        "enumeration SituacaoFilial",
        "enumeration ModalidadePagamentoFrete",
        "enumeration TipoFavorecidoCIOT",
        "enumeration TipoPagamentoCIOT",
        "class Pessoa2",
        "class Pessoa",
        "enumeration TipoVeiculo",
        "class Marca2",
        "class Marca",
        "enumeration Escolaridade",
        "enumeration TipoOperacaoNotaFiscal",
        "enumeration UsoMaterial",
        "enumeration SituacaoNFeSefaz",
        "class Organizacao2",
        "class Organizacao",
        "class Filiais2",
        "class Filiais",
        "array ArrayOfOrganizacao",
        "array ArrayOfProduto",
        "class NotaFiscal3",
        "itemname NotaFiscal3.Produtos",
        "class NotaFiscal",
        "class PlanoDeConta2",
        "class PlanoDeConta",
        "class CentroResultado2",
        "class CentroResultado",
        "array ArrayOfFiliais",
        "class EnderecoProduto2",
        "class EnderecoProduto",
        "class Filial2",
        "class Filial",
        "array ArrayOfEquipamento",
        "class SegmentoVeiculo2",
        "class SegmentoVeiculo",
        "class TecnologiaRastreador2",
        "class TecnologiaRastreador",
        "array ArrayOfVeiculo",
        "class Modelo2",
        "class Modelo",
        "class Proprietario2",
        "class Proprietario",
        "class MarcaProduto2",
        "class MarcaProduto",
        "array ArrayOfProdutoDivisaoCapacidade",
        "class LinhaSeparacao2",
        "class LinhaSeparacao",
        "class FinalidadeProduto2",
        "class FinalidadeProduto",
        "class ProdutoDivisaoCapacidade2",
        "class ProdutoDivisaoCapacidade",
        "array ArrayOfLote",
        "class Produto2",
        "itemname Produto2.Filiais",
        "itemname Produto2.Organizacao",
        "itemname Produto2.ProdutoDivisoesCapacidade",
        "itemname Produto2.ProdutoLotes",
        "class Produto",
        "class TipoEmbalagem2",
        "class TipoEmbalagem",
        "array ArrayOfMotoristaContato",
        // batch 3: 73 registrations
        "class MotoristaContato2",
        "class Anexo2",
        "array ArrayOfMotorista",
        "array ArrayOfCargaPedidoProduto",
        "class CargaPedidoProduto2",
        "class CargaPedidoProduto",
        "class Porto2",
        "class Averbacao2",
        "class CentroCusto2",
        "array ArrayOfAnexo",
        "class Veiculo2",
        "itemname Veiculo2.Anexos",
        "itemname Veiculo2.Equipamentos",
        "itemname Veiculo2.Motoristas",
        "itemname Veiculo2.Reboques",
        "class Veiculo",
        "class TipoContainer2",
        "class Container2",
        "enumeration OrgaoEmissorRG",
        "class Motorista2",
        "itemname Motorista2.ListaContatos",
        "itemname Motorista2.ListaDadosBancarios",
        "array ArrayOfContainer",
        "class NotaFiscal4",
        "itemname NotaFiscal4.Containeres",
        "itemname NotaFiscal4.Produtos",
        "itemname NotaFiscal4.Volumes",
        "class NotaFiscal2",
        "class TipoOperacao2",
        "itemname TipoOperacao2.CNPJsDaOperacao",
        "itemname TipoOperacao2.CNPJsDestinatariosNaoAutorizados",
        "class TipoCargaEmbarcador2",
        "itemname TipoCargaEmbarcador2.CNPJsDoTipoCargaNoEmbarcador",
        "class UnidadeDeMedida2",
        "array ArrayOfDivisaoCapacidadeModeloVeicular",
        "class ModeloVeicular2",
        "itemname ModeloVeicular2.DivisaoCapacidade",
        "class DivisaoCapacidadeModeloVeicular2",
        "class TipoCargaEmbarcador",
        "class Anexo",
        "class TipoOperacao",
        "class DivisaoCapacidadeModeloVeicular",
        "class UnidadeDeMedida",
        "class CentroCusto",
        "class Porto",
        "class Averbacao",
        "class Motorista",
        "class MotoristaContato",
        "class ModeloVeicular",
        "class Transbordo2",
        "class Transbordo",
        "class Navio2",
        "class Navio",
        "array ArrayOfTransbordo",
        "class Pedido2",
        "itemname Pedido2.CNPJsDestinatariosNaoAutorizados",
        "itemname Pedido2.NotasFiscais",
        "itemname Pedido2.Produtos",
        "itemname Pedido2.ProdutosPedido",
        "itemname Pedido2.Transbordo",
        "class Pedido",
        "class PropostaComercial2",
        "class PropostaComercial",
        "class TerminalPorto2",
        "class TerminalPorto",
        "class Container",
        "class TipoContainer",
        "class Schedule2",
        "class Schedule",
        "array ArrayOfSchedule",
        "class Viagem2",
        "itemname Viagem2.Schedules",
        "class Viagem",
    };
    // Checks the table itself before it is used, so a row lost while editing is not taken for a
    // fault of the client. The sum is 286, the same as nfe's 174 classes, 30 arrays, 50
    // enumerations and 32 item names.
    ASSERT_EQ(expected.size(), 107u + 106u + 73u);
    Registered c(nfeClient);
    std::vector<std::string> actual;
    // Port type lines are dropped, so the position of a row counts type registrations alone and
    // does not move when an operation is added.
    for (const auto* r : ofModule(c.reg, "nfe"))
        if (isTypeRegistration(*r))
            actual.push_back(shortName(c.reg, *r));
    // Must stop the test on a difference, since the loop below indexes both lists with the same i
    // and would otherwise read past the end of the shorter one.
    ASSERT_EQ(actual.size(), expected.size());
    // Continues after a mismatch. One type registered too early therefore reports every row it has
    // shifted, and the first reported index is the one to look at.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "registration " << i;
}

// Covers types whose internal name differs from the one used on the wire. Two types may share a
// wire name if their namespaces differ, so each row checks the name and the namespace together.
TEST(CteRegistration, TypesRegisteredUnderAnotherWireName)
{
    struct Row {
        // A reference, because the rows hold array, enumeration and class descriptions through
        // their common base; storing that base by value would cut off the derived part.
        const soap::TypeInfo& type;
        std::string wire, ns;
    };
    const Row rows[] = {
        {cte::typeinfo::ArrayOfCTe2, "ArrayOfCTe", dc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
        {cte::typeinfo::ArrayOfMotorista2, "ArrayOfMotorista", dc + "Dominio.ObjetosDeValor"},
        {cte::typeinfo::ArrayOfObservacao2, "ArrayOfObservacao", dc + "Dominio.ObjetosDeValor.CTe"},
        {cte::typeinfo::UnidadeMedida2, "UnidadeMedida", dc + "Dominio.Enumeradores"},
        {cte::typeinfo::CTe2, "CTe", dc + "Dominio.ObjetosDeValor.WebService.CTe"},
        {cte::typeinfo::CTeComplementar2, "CTeComplementar", dc + "Dominio.ObjetosDeValor.Embarcador.CTe"},
        {cte::typeinfo::Observacao2, "Observacao", dc + "Dominio.ObjetosDeValor.CTe"},
        {cte::typeinfo::Motorista2, "Motorista", dc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
        {cte::typeinfo::CentroResultado2, "CentroResultado", dc + "Dominio.ObjetosDeValor.Embarcador.Financeiro"},
    };
    Registered c(cteClient);
    // Counts renamed types other than classes over the whole client, so a further rename that has
    // no row here is noticed as well. The four are the first four rows: ArrayOfCTe2,
    // ArrayOfMotorista2, ArrayOfObservacao2 and UnidadeMedida2.
    std::size_t renamed = 0;
    for (const auto& e : c.reg.types().entries())
        if (e.module == "cte" && !e.externalName.empty() && e.kind() != soap::TypeKind::Class)
            ++renamed;
    EXPECT_EQ(renamed, 4u); // three arrays and one enumeration; the contract classes are renamed by rule
    for (const auto& row : rows) {
        const auto* e = c.reg.types().find(row.type);
        ASSERT_NE(e, nullptr) << row.type.name;
        // For a renamed type the external name and the wire name agree. For a type without an
        // external name the first is empty, as checked for Motorista below.
        EXPECT_EQ(e->externalName, row.wire) << row.type.name;
        EXPECT_EQ(e->wireName, row.wire) << row.type.name;
        EXPECT_EQ(e->ns, row.ns) << row.type.name;
    }
    // Element classes named after their wire type register no external name.
    EXPECT_EQ(c.reg.types().find(cte::typeinfo::Motorista)->externalName, "");
    // Motorista and Motorista2 have the same wire name and are told apart by this namespace alone:
    // the plain one here, the one for Embarcador.Carga in the row above.
    EXPECT_EQ(c.reg.types().find(cte::typeinfo::Motorista)->ns, dc + "Dominio.ObjetosDeValor");
    // The arrays of simple values and the byte stream live in the WCF namespaces.
    EXPECT_EQ(c.reg.types().find(cte::typeinfo::ArrayOfstring)->ns, arraysNs);
    EXPECT_EQ(c.reg.types().find(cte::typeinfo::ArrayOfint)->ns, arraysNs);
    EXPECT_EQ(c.reg.types().find(cte::typeinfo::StreamBody)->ns, messageNs);
    EXPECT_EQ(c.reg.types().find(cte::typeinfo::StreamBody)->externalName, "");
}

// ---- Port types

struct PortFigures {
    Client client;
    std::string port, guid;
    // Compared as a list, so the names must stand in the order in which the port type declares its
    // operations. The same holds for notNillable.
    std::vector<std::string> intOnly;     // operations whose only entry is the result's
    std::vector<std::string> notNillable; // "Operation.parameter"
    // The key has the form "Operation.parameter". Being a map, it is compared in key order, so the
    // order of the rows in the instantiation does not matter.
    std::map<std::string, std::pair<std::string, std::string>> arrayEntries; // parameter: namespace, item name
};

class PortTypeEntries : public ::testing::TestWithParam<PortFigures> {};

// Goes through the port type once and sorts what it finds into three collections, then compares
// these as a whole. An unexpected entry therefore fails just as a missing one does, without a row
// for each of the ordinary parameters.
TEST_P(PortTypeEntries, OperationsResultsAndParameters)
{
    const PortFigures& f = GetParam();
    Registered c(f.client);
    // Looked up by GUID first, and then by name, to show that both keys lead to the same entry and
    // not merely to equal ones.
    const auto* port = c.reg.interfaces().findByGuid(f.guid);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port, c.reg.interfaces().findByName(f.port));
    EXPECT_EQ(port->ns, "http://tempuri.org/");
    EXPECT_EQ(port->encoding, "utf-8");
    // The operation name remains a placeholder in the stored pattern, so one string serves the
    // whole port type. It is compared unexpanded.
    EXPECT_EQ(port->soapActionPattern, "http://tempuri.org/" + f.port + "/%operationName%");
    // An exact comparison: a further option set beside the document one would fail.
    EXPECT_EQ(port->invokeOptions, soap::ioDocument);

    std::vector<std::string> intOnly, notNillable;
    std::map<std::string, std::pair<std::string, std::string>> arrays;
    for (const auto& m : port->methods) {
        soap::testing::expectServiceOperation(*port, m);
        // Even an operation without parameters has the entry of its result, so an empty list means
        // that registration went wrong.
        ASSERT_FALSE(m.params.empty()) << m.name;
        // One entry means the result's alone. Parameters of type xs:int have no entry, so an
        // operation that takes nothing else looks the same as one that takes nothing at all.
        if (m.params.size() == 1)
            intOnly.push_back(m.name);
        for (const auto& p : m.params) {
            // Tests the one bit and ignores the others. Results pass through here too, so a result
            // that was not nillable would appear in the list as "Operation.OperationResult" and
            // fail the comparison.
            if (!(p.flags & soap::pfNillable))
                notNillable.push_back(m.name + "." + p.name);
            // An item name is what marks an array parameter here. The namespace stored with it is
            // the parameter's own: the arrays namespace for strings, the contract's for class
            // items.
            if (!p.arrayItemName.empty())
                arrays[m.name + "." + p.name] = {p.ns, p.arrayItemName};
            // Parameters go by their own names on the wire; none of them may have a second one.
            EXPECT_TRUE(p.externalName.empty()) << m.name << "." << p.name;
        }
    }
    EXPECT_EQ(intOnly, f.intOnly);
    EXPECT_EQ(notNillable, f.notNillable);
    EXPECT_EQ(arrays, f.arrayEntries);
}

// The operations that take only xs:int parameters, the parameters that are not nillable (the
// document-kind enumeration and the byte streams) and the array parameters, each client's own.
INSTANTIATE_TEST_SUITE_P(
    Clients, PortTypeEntries,
    ::testing::Values(
        PortFigures{
            cteClient,
            "ICTe",
            "{34419398-8DEB-8BCA-3692-08ABF2F5E622}",
            {"ConfirmarIntegracaoCTeComplementar", "ConfirmarRecebimentoCancelamentoCTeComplementar",
             "BuscarProtocoloCTesCanceladosAguardandoConfirmacaoConsulta", "ConfirmarConsultaCTeCancelado",
             "BuscarFaturasCTePorProtocolo", "BuscarCTesFaturadosPendenteDeIntegracao",
             "ConfirmarIntegracaoCTeFaturado", "ReemitirCTesRejeitados"},
            {"BuscarAverbacaoCTes.tipoDocumentoRetorno", "BuscarCTes.tipoDocumentoRetorno",
             "BuscarCTesTk.tipoDocumentoRetorno", "BuscarCTesPorCarga.tipoDocumentoRetorno",
             "BuscarCTesPorOcorrencia.tipoDocumentoRetorno", "BuscarCTesPorBoleto.tipoDocumentoRetorno",
             "BuscarCTesPorPeriodo.tipoDocumentoRetorno", "BuscarCTesPorPeriodoTk.tipoDocumentoRetorno",
             "BuscarCTesComplementaresAguardandoIntegracao.tipoDocumentoRetorno",
             "BuscarCTePorProtocolo.tipoDocumentoRetorno", "BuscarOutrosDocsPorPeriodo.tipoDocumentoRetorno",
             "BuscarFaturaCTes.tipoDocumentoRetorno", "EnviarArquivoXMLCTe.arquivo"},
            {{"VerificarSituacaoCTe.chavesCTe", {arraysNs, "string"}},
             {"IntegrarDadosCTesAnteriores.Ctes", {dc + "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe"}},
             {"IntegrarCTesAnteriores.TokensXMLCtes", {dc + "Dominio.ObjetosDeValor.Embarcador.CTe", "TokenCte"}}}},
        PortFigures{
            nfeClient,
            "INFe",
            "{962A44B6-80C1-3A54-84D7-09A893F36BCC}",
            {"InformarCancelamentoNotaFiscal", "SolicitarNotasFiscais", "BuscarCanhotosAvulsos",
             "BuscarNotasFiscaisComRecebimentoConfirmadoNoDestinatario",
             "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatario",
             "BuscarCanhotosNotasFiscaisDigitalizados", "ConfirmarIntegracaoDigitalizacaoCanhotoNotasFiscais",
             "BuscarCanhoto"},
            {"EnviarStreamImagemCanhoto.imagem", "EnviarArquivoXMLNFe.arquivo", "EnviarStreamImagemOcorrencia.imagem",
             "EnviarXMLNotaFiscal.arquivo"},
            {{"IntegrarNotasFiscais.TokensXMLNotasFiscais", {dc + "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"}},
             {"IntegrarNotasFiscaisComAverbacaoeValePedagio.TokensXMLNotasFiscais",
              {dc + "Dominio.ObjetosDeValor.Embarcador.NFe", "TokenNF"}},
             {"InformarNotasFiscaisPorNumeroControle.notasFiscais",
              {dc + "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal"}},
             {"InformarDadosContabeisNotaFiscal.notasFiscais",
              {dc + "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal"}},
             {"IntegrarDadosNotasFiscais.notasFiscais", {dc + "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal"}},
             {"EnvioNFeColeta.listaLacres", {arraysNs, "string"}},
             {"EnvioNFeColeta.listaChaves", {arraysNs, "string"}},
             {"BuscarNotasPorNumeroCarga.numerosCarga", {arraysNs, "string"}},
             {"VincularNotaFiscal.listaNotasFiscaisChaves",
              {dc + "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscalChave"}}}}),
    [](const auto& tc) { return tc.param.client.name; });

// Gives the names of an operation's entries in declared order, the result last. An unknown
// operation records a failure and gives an empty list, so the caller's comparison fails as well
// but the test carries on. ASSERT cannot be used here because it needs a function that returns
// void.
std::vector<std::string> entryNames(const soap::InterfaceEntry& port, const std::string& op)
{
    std::vector<std::string> out;
    const auto* m = port.method(op);
    EXPECT_NE(m, nullptr) << op;
    if (m)
        for (const auto& p : m->params)
            out.push_back(p.name);
    return out;
}

TEST(CtePortType, EntriesInDeclaredOrderAndTheirNamespaces)
{
    Registered c(cteClient);
    // The port type has to be there, as the result is dereferenced at once; PortTypeEntries is the
    // test that checks the lookup itself.
    const auto& port = *c.reg.interfaces().findByName("ICTe");
    // Stops on a wrong count, so that front and back below are not read from an empty list.
    ASSERT_EQ(port.methods.size(), 42u);
    EXPECT_EQ(port.methods.front().name, "BuscarAverbacaoCTes");
    EXPECT_EQ(port.methods.back().name, "EnviarCTe");
    // token mid-list in one search, last in the other.
    EXPECT_EQ(entryNames(port, "BuscarCTesTk"),
              (std::vector<std::string>{"protocolo", "tipoDocumentoRetorno", "token", "BuscarCTesTkResult"}));
    // The token comes last among the parameters here, while BuscarCTesTk has it third as well but
    // directly after the document kind. The position has to be checked for each operation and
    // cannot be derived from the parameter's name.
    EXPECT_EQ(entryNames(port, "BuscarCTesPorPeriodoTk"),
              (std::vector<std::string>{"dataInicial", "dataFinal", "tipoDocumentoRetorno", "codigoTipoOperacao",
                                        "situacao", "token", "BuscarCTesPorPeriodoTkResult"}));
    // xs:int and xs:decimal parameters have no entry; the spellings stay as the service has them.
    EXPECT_EQ(entryNames(port, "AnularCTe"),
              (std::vector<std::string>{"dataEventoDesacordo", "cnpjTomador", "observacaoCTeAnulacao",
                                        "observacaoCTeSustituicao", "AnularCTeResult"}));
    EXPECT_EQ(entryNames(port, "QuitarTituloCTe"),
              (std::vector<std::string>{"dataPagamento", "observacao", "QuitarTituloCTeResult"}));
    EXPECT_EQ(entryNames(port, "EnviarCTe"), (std::vector<std::string>{"cte", "EnviarCTeResult"}));

    // Each row is two pairs of the same type: operation and parameter first, then the expected
    // namespace in the second half of the other pair. A plain string such as the token has an
    // empty namespace.
    const std::pair<const char*, std::string> contractNamespaces[][2] = {
        {{"BuscarCTes", "protocolo"}, {"", dc + "Dominio.ObjetosDeValor.WebService.Carga"}},
        {{"GerarCCe", "camposCCe"}, {"", dc + "Dominio.ObjetosDeValor.WebService.CTe"}},
        {{"EnviarCTe", "cte"}, {"", dc + "Dominio.ObjetosDeValor.Embarcador.CTe"}},
        {{"EnviarDadosAverbacao", "dadosAverbacao"}, {"", dc + "Dominio.ObjetosDeValor.Embarcador.CTe"}},
        {{"RetornarIntegracaoPagamento", "retornoIntegracaoPagamento"},
         {"", dc + "Dominio.ObjetosDeValor.Embarcador.Escrituracao"}},
        {{"BuscarCTes", "tipoDocumentoRetorno"}, {"", dc + "Dominio.ObjetosDeValor.Embarcador.Enumeradores"}},
        {{"EnviarArquivoXMLCTe", "arquivo"}, {"", messageNs}},
        {{"BuscarCTesTk", "token"}, {"", ""}},
    };
    // The operation is dereferenced without a check, so a row must name one that exists; a missing
    // parameter is reported by the ASSERT with the row's names.
    for (const auto& row : contractNamespaces) {
        const auto* p = port.method(row[0].first)->param(row[0].second);
        ASSERT_NE(p, nullptr) << row[0].first << "." << row[0].second;
        EXPECT_EQ(p->ns, row[1].second) << row[0].first << "." << row[0].second;
    }
}

TEST(NfePortType, EntriesInDeclaredOrderAndTheirNamespaces)
{
    Registered c(nfeClient);
    const auto& port = *c.reg.interfaces().findByName("INFe");
    // Also guards the index 15 used below, which is the sixteenth operation.
    ASSERT_EQ(port.methods.size(), 34u);
    // The 74-character response element of operation 16, never shortened.
    const auto& sixteenth = port.methods[15];
    EXPECT_EQ(sixteenth.returnName, "ConfirmarRecebimentoNotaFiscalComRecebimentoConfirmadoNoDestinatarioResult");
    // The operation's own name has 68 characters, and "Result" adds 6, which gives 74.
    EXPECT_EQ(sixteenth.returnName.size(), 74u);
    // Finding the operation by this exact text keeps the small "e" between the two words; a tidied
    // spelling would no longer match the service.
    EXPECT_NE(port.method("IntegrarNotasFiscaisComAverbacaoeValePedagio"), nullptr);
    EXPECT_NE(port.method("EnvioNFeColeta"), nullptr);
    // The decimal tare has no entry, the delivery date-time is nillable in no namespace.
    EXPECT_EQ(entryNames(port, "EnvioNFeColeta"),
              (std::vector<std::string>{"numeroOS", "numeroContainer", "listaLacres", "listaChaves",
                                        "EnvioNFeColetaResult"}));
    const auto* entrega = port.method("EnviarImagemCanhoto")->param("dataEntregaNotaCliente");
    ASSERT_NE(entrega, nullptr);
    // An exact comparison, so nillable must be the only flag. Together with the empty namespace
    // this tells the entry apart from those of the contract types in the table below.
    EXPECT_EQ(entrega->flags, soap::pfNillable);
    EXPECT_EQ(entrega->ns, "");
    EXPECT_EQ(entryNames(port, "EnviarImagemCanhoto"),
              (std::vector<std::string>{"latitude", "longitude", "tokenImagem", "dataEntregaNotaCliente", "chaveNFe",
                                        "cnpjCpfEmissor", "EnviarImagemCanhotoResult"}));
    EXPECT_EQ(entryNames(port, "BuscarNotasFiscaisVinculadas"),
              (std::vector<std::string>{"chaveCTe", "BuscarNotasFiscaisVinculadasResult"}));
    // Operation and parameter form the key and the namespace is the value. Capitals matter in the
    // parameter names: this service has both "protocolo" and "Averbacao" within one operation.
    const std::pair<std::pair<const char*, const char*>, std::string> namespaces[] = {
        {{"IntegrarNotasFiscaisComAverbacaoeValePedagio", "protocolo"}, dc + "Dominio.ObjetosDeValor.WebService.Carga"},
        {{"IntegrarNotasFiscaisComAverbacaoeValePedagio", "Averbacao"}, dc + "Dominio.ObjetosDeValor.Embarcador.Carga"},
        {{"IntegrarNotasFiscaisComAverbacaoeValePedagio", "ValePedagio"}, dc + "Dominio.ObjetosDeValor.MDFe"},
        {{"IntegrarNotaFiscalPorPedido", "Pedido"}, dc + "Dominio.ObjetosDeValor.WebService.Carga"},
        {{"IntegrarNotaFiscalPorPedido", "TokenXMLNotaFiscal"}, dc + "Dominio.ObjetosDeValor.Embarcador.NFe"},
        {{"RemoverNotaFiscal", "notaFiscal"}, dc + "Dominio.ObjetosDeValor.WebService.Carga"},
        {{"EnviarDigitalizacaoCanhoto", "canhotoIntegracao"}, dc + "Dominio.ObjetosDeValor.Embarcador.NFe"},
        {{"EnviarStreamImagemCanhoto", "imagem"}, messageNs},
    };
    for (const auto& [where, ns] : namespaces) {
        const auto* p = port.method(where.first)->param(where.second);
        ASSERT_NE(p, nullptr) << where.first << "." << where.second;
        EXPECT_EQ(p->ns, ns) << where.first << "." << where.second;
        // The namespace decides which flags are expected: byte streams, in the message namespace,
        // have none, and the contract parameters have nillable and nothing else.
        EXPECT_EQ(p->flags, ns == messageNs ? soap::pfNone : soap::pfNillable) << where.first << "." << where.second;
    }
}

// ---- Lookups by namespace and wire name

struct Lookup {
    // Becomes the name of the test, so it must be unique among the rows and use letters, digits
    // and underscores.
    std::string name;
    Client client;
    std::string ns, wire;
    // An empty list means that nothing may be found, as for CTe in the plain namespace.
    std::vector<std::string> types; // internal names, in registration order
};

class WireLookup : public ::testing::TestWithParam<Lookup> {};

// Checks two lookups on the same key: find, which gives every type of that namespace and wire
// name, and classFor, which picks the single class to create when reading.
TEST_P(WireLookup, GivesTheTypesOfThatNamespaceContractClassFirst)
{
    const Lookup& l = GetParam();
    Registered c(l.client);
    std::vector<std::string> found;
    // The order of the results is part of the check. For Motorista in Embarcador.Carga it must be
    // Motorista4 and then Motorista2, the contract class before its element class.
    for (const auto* e : c.reg.types().find(l.ns, l.wire))
        found.push_back(e->internalName);
    EXPECT_EQ(found, l.types);
    // Reading such an element creates the contract class, registered before its element class.
    const auto* created = c.reg.types().classFor(l.ns, l.wire);
    const auto first = c.reg.types().find(l.ns, l.wire);
    // A class is expected from classFor only if the first match is one. UnidadeMedida in
    // Dominio.Enumeradores finds an enumeration, and CTe in the plain namespace finds nothing;
    // both must give null.
    if (!first.empty() && first.front()->kind() == soap::TypeKind::Class) {
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->name, l.types.front());
        // The check that matters for reading: with the element class registered first, the lookup
        // would give a class that has a base. For Empresa in nfe's plain namespace the right
        // answer is Empresa4, not Empresa2.
        EXPECT_EQ(created->base, nullptr);
    } else {
        EXPECT_EQ(created, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clients, WireLookup,
    ::testing::Values(
        Lookup{"cte_ArrayOfCTe_shipper",
               cteClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.CTe",
               "ArrayOfCTe",
               {"ArrayOfCTe2"}},
        Lookup{"cte_ArrayOfCTe_webservice",
               cteClient,
               dc + "Dominio.ObjetosDeValor.WebService.CTe",
               "ArrayOfCTe",
               {"ArrayOfCTe"}},
        Lookup{"cte_ArrayOfMotorista_plain",
               cteClient,
               dc + "Dominio.ObjetosDeValor",
               "ArrayOfMotorista",
               {"ArrayOfMotorista2"}},
        Lookup{"cte_ArrayOfMotorista_load",
               cteClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.Carga",
               "ArrayOfMotorista",
               {"ArrayOfMotorista"}},
        Lookup{"cte_Motorista_load",
               cteClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.Carga",
               "Motorista",
               {"Motorista4", "Motorista2"}},
        Lookup{
            "cte_Motorista_plain", cteClient, dc + "Dominio.ObjetosDeValor", "Motorista", {"Motorista3", "Motorista"}},
        Lookup{"cte_UnidadeMedida_enumeration",
               cteClient,
               dc + "Dominio.Enumeradores",
               "UnidadeMedida",
               {"UnidadeMedida2"}},
        Lookup{"cte_UnidadeMedida_contract",
               cteClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.CTe",
               "UnidadeMedida",
               {"UnidadeMedida3", "UnidadeMedida"}},
        Lookup{"cte_CentroResultado_accounting",
               cteClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil",
               "CentroResultado",
               {"CentroResultado3", "CentroResultado"}},
        Lookup{"cte_CentroResultado_finance",
               cteClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.Financeiro",
               "CentroResultado",
               {"CentroResultado4", "CentroResultado2"}},
        Lookup{"cte_CTe_webservice", cteClient, dc + "Dominio.ObjetosDeValor.WebService.CTe", "CTe", {"CTe4", "CTe2"}},
        Lookup{"cte_CTe_shipper", cteClient, dc + "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", {"CTe3", "CTe"}},
        Lookup{"cte_Observacao_other",
               cteClient,
               dc + "Dominio.ObjetosDeValor.CTe",
               "Observacao",
               {"Observacao4", "Observacao2"}},
        Lookup{"cte_CTe_elsewhere", cteClient, dc + "Dominio.ObjetosDeValor", "CTe", {}},
        Lookup{"nfe_Empresa_persons",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.Pessoas",
               "Empresa",
               {"Empresa3", "Empresa"}},
        Lookup{"nfe_Empresa_plain", nfeClient, dc + "Dominio.ObjetosDeValor", "Empresa", {"Empresa4", "Empresa2"}},
        Lookup{"nfe_NotaFiscal_shipper",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.NFe",
               "NotaFiscal",
               {"NotaFiscal4", "NotaFiscal2"}},
        Lookup{"nfe_NotaFiscal_load",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.WebService.Carga",
               "NotaFiscal",
               {"NotaFiscal3", "NotaFiscal"}},
        Lookup{"nfe_ArrayOfNotaFiscal_shipper",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.NFe",
               "ArrayOfNotaFiscal",
               {"ArrayOfNotaFiscal"}},
        Lookup{"nfe_ArrayOfNotaFiscal_load",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.WebService.Carga",
               "ArrayOfNotaFiscal",
               {"ArrayOfNotaFiscal2"}},
        Lookup{"nfe_CanhotoNotaFiscal_across_batches",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.NFe",
               "CanhotoNotaFiscal",
               {"CanhotoNotaFiscal2", "CanhotoNotaFiscal"}},
        Lookup{"nfe_Motorista_load",
               nfeClient,
               dc + "Dominio.ObjetosDeValor.Embarcador.Carga",
               "Motorista",
               {"Motorista2", "Motorista"}}),
    [](const auto& tc) { return tc.param.name; });

// Looks up by wire name without a namespace, so the pairs of different namespaces come back in one
// list. A caller that needs a particular Empresa has to give the namespace too.
TEST(NfeLookup, FourEmpresaClassesAndTwoNotaFiscalContracts)
{
    Registered c(nfeClient);
    std::vector<std::string> empresas, notas;
    for (const auto* e : c.reg.types().findWireName("Empresa"))
        empresas.push_back(e->internalName);
    for (const auto* e : c.reg.types().findWireName("NotaFiscal"))
        notas.push_back(e->internalName);
    // In registration order: Empresa3 and its element class in batch 1, Empresa4 and Empresa2 in batch 2.
    EXPECT_EQ(empresas, (std::vector<std::string>{"Empresa3", "Empresa", "Empresa4", "Empresa2"}));
    // NotaFiscal3 and NotaFiscal come from batch 2, NotaFiscal4 and NotaFiscal2 from batch 3. The
    // digits in the internal names therefore say nothing about the order.
    EXPECT_EQ(notas, (std::vector<std::string>{"NotaFiscal3", "NotaFiscal", "NotaFiscal4", "NotaFiscal2"}));
    EXPECT_EQ(c.reg.types().find(nfe::typeinfo::Empresa2)->externalName, "Empresa");
    // Compares addresses: the base must be that very description, not another one with equal
    // contents. Empresa2 belongs to Empresa4, and not to Empresa3, which has the same wire name in
    // another namespace.
    EXPECT_EQ(nfe::typeinfo::Empresa2.base, &nfe::typeinfo::Empresa4);
    EXPECT_EQ(nfe::typeinfo::NotaFiscal.base, &nfe::typeinfo::NotaFiscal3);
    // The company of the plain namespace lists its certificate password as a field name only.
    const auto* senha = nfe::typeinfo::Empresa4.property("SenhaCertificado");
    ASSERT_NE(senha, nullptr);
    EXPECT_EQ(senha->kind, soap::ValueKind::String);
    // A string field has no item name either, so its name is expected in no line of the listing.
    for (const auto& line : c.reg.lines())
        EXPECT_EQ(line.find("SenhaCertificado"), std::string::npos) << line;
}

// Uses the process-wide registries that the other tests avoid, because the order between clients
// exists only where they are registered together.
TEST(ProcessRegistration, InvoicesThenTransportDocumentsThenCargoManifestsEachAsAWhole)
{
    services::registerClients();
    const auto lines = soap::registries().lines();
    // Each client's listing lines form one block; the blocks come in load order.
    std::vector<std::pair<std::string, std::size_t>> blocks;
    // Groups neighbouring lines by module and counts them. Grouping comes before the filter below,
    // so a client whose lines were interrupted, even by a client not checked here, would appear as
    // two blocks and fail the comparison.
    for (const auto& line : lines) {
        // The module is the text before the first tab. A line without a tab would count as a
        // module of its own name.
        const std::string module = line.substr(0, line.find('\t'));
        // The test for an empty list comes first, since back must not be called on one.
        if (blocks.empty() || blocks.back().first != module)
            blocks.push_back({module, 0});
        blocks.back().second++;
    }
    // Other modules may stand in the same registries; they are dropped here so that the expected
    // list does not depend on them.
    std::vector<std::pair<std::string, std::size_t>> ours;
    for (const auto& b : blocks)
        if (b.first == "nfe" || b.first == "cte" || b.first == "mdfe")
            ours.push_back(b);
    // The lines for nfe and cte are the totals of their Figures rows, 405 and 557, so these
    // numbers have to change together. The order of the three pairs is checked along with the
    // counts.
    EXPECT_EQ(ours, (std::vector<std::pair<std::string, std::size_t>>{{"nfe", 405}, {"cte", 557}, {"mdfe", 206}}));
}

// Fields as the service's schema gives them, odd spellings and number kinds included: a peer
// writes and reads them so.
TEST(ClientFields, KeptAsTheSchemaGivesThem)
{
    struct Row {
        // Held by reference so that the test reads the client's own description and not a copy of
        // it.
        const soap::ClassInfo& cls;
        const char* field;
        soap::ValueKind kind;
        soap::PropFlags flags;
    };
    using V = soap::ValueKind;
    // One auto declares both names, so combining two flags has to give the same type as a single
    // flag does.
    const auto opt = soap::pfOptional, optNil = soap::pfOptional | soap::pfNillable;
    // Whether a field is nillable cannot be told from its being a number: the Long and the Decimal
    // here are nillable, the Double and Int fields are not. That is why each row states kind and
    // flags separately.
    const Row rows[] = {
        {cte::typeinfo::CTeSubstituicao2, "Emitente", V::Double, opt},
        {cte::typeinfo::ModalFerroviarioFerrovia2, "Ferrovia", V::Double, opt},
        {cte::typeinfo::ModalAereo2, "NumeroMinuta", V::Long, optNil},
        {cte::typeinfo::DadosAverbacao2, "NummeroBooking", V::String, optNil},
        {cte::typeinfo::DadosAverbacao2, "tentativasIntegracao", V::Int, opt},
        {cte::typeinfo::DadosAverbacao2, "Percentual", V::Decimal, optNil},
        {cte::typeinfo::RetornoIntegracaoPagamento2, "ProtolocoIntegracao", V::Int, opt},
        {cte::typeinfo::Motorista4, "tipoMotorista", V::Enumeration, opt},
        {nfe::typeinfo::NotaFiscal4, "DataHoraCriacaoEmbrcador", V::String, optNil},
        {nfe::typeinfo::Empresa4, "SenhaCertificado", V::String, optNil},
    };
    for (const auto& row : rows) {
        // The field is found by its exact spelling, so correcting a name such as "NummeroBooking"
        // or "ProtolocoIntegracao" in the client gives null here and stops the test.
        const auto* p = row.cls.property(row.field);
        ASSERT_NE(p, nullptr) << row.cls.name << "." << row.field;
        EXPECT_EQ(p->kind, row.kind) << row.cls.name << "." << row.field;
        // Compares the complete set of flags, so a field that is optional but has wrongly become
        // nillable fails as well.
        EXPECT_EQ(p->flags, row.flags) << row.cls.name << "." << row.field;
    }
    // Small letters sort after capitals: these come last on the wire.
    EXPECT_STREQ(cte::typeinfo::DadosAverbacao2.props().back().name, "tentativasIntegracao");
    // STREQ compares the text; comparing the two const char pointers with EXPECT_EQ would compare
    // addresses.
    EXPECT_STREQ(cte::typeinfo::Motorista4.props().back().name, "tipoMotorista");
}
