// The cargo-manifest client's registrations: counts, the exact order, and the port type's entries.
#include "registration_support.h"
#include "services/mdfe/mdfe_client.h"
#include "services/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kovra;
namespace mdfe = kovra::services::mdfe;
using soap::testing::ofModule;
using soap::testing::shortName;

namespace {

// The client registered into registries of the test's own.
struct Registered {
    // Private to the object, so counts and order do not depend on what other tests put into the
    // process-wide registries.
    soap::Registries reg;
    // Registration happens on construction; a test can query reg as soon as the object exists.
    // Records and entries obtained from it are pointers into reg, so the object has to outlive
    // them.
    Registered() { mdfe::registerInto(reg); }
};

// Fixes the module to mdfe. The qualified call reaches the shared three-argument helper, which
// this function's own name would otherwise hide.
std::size_t countKind(const soap::Registries& reg, soap::RegistrationKind kind)
{
    return soap::testing::countKind(reg, "mdfe", kind);
}

} // namespace

// Checks the totals twice by different routes: first by kind in the journal, then by walking the
// type and interface entries. A registration that reached the journal but not the right entry
// would make the two disagree.
TEST(MdfeRegistration, CountsOfTheClient)
{
    Registered c;
    // Two classes for every contract: 47 contract classes and 47 element classes.
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::Class), 94u);
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::Enumeration), 32u);
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::Array), 17u);
    // Item names are journal records of their own but add no type entry; they are kept on the
    // entry of the class that owns the array field.
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::ItemName), 21u);
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::Interface), 1u);
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::SoapAction), 1u);
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::InvokeOptions), 1u);
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::Method), 11u);
    // One result for each of the 11 operations plus 17 real parameters makes 28.
    EXPECT_EQ(countKind(c.reg, soap::RegistrationKind::Param), 28u);

    // 47 contracts, each a contract class and an element class; 28 parameter entries, 17 of them
    // parameters and 11 results; 15 namespaces for the types.
    std::size_t contracts = 0, elements = 0;
    // A set, so types sharing a namespace count once.
    std::set<std::string> namespaces;
    // Walks type entries, not journal records, which is why item names do not appear in this loop.
    for (const auto& e : c.reg.types().entries()) {
        if (e.module != "mdfe")
            continue;
        namespaces.insert(e.ns);
        // The cast is valid only after the kind check, since an entry's type pointer may also
        // describe an enumeration or an array. A class with a base is an element class and one
        // without is a contract; the conditional picks the counter to increment.
        if (e.kind() == soap::TypeKind::Class)
            (static_cast<const soap::ClassInfo*>(e.type)->base ? elements : contracts)++;
    }
    EXPECT_EQ(contracts, 47u);
    EXPECT_EQ(elements, 47u);
    EXPECT_EQ(namespaces.size(), 15u);
    const auto* port = c.reg.interfaces().findByName("IMDFe");
    // Fatal, because the loop below dereferences the port type.
    ASSERT_NE(port, nullptr);
    std::size_t params = 0, results = 0;
    // Results are stored in the same list as parameters and told apart by isResult.
    for (const auto& m : port->methods)
        for (const auto& p : m.params)
            (p.isResult ? results : params)++;
    EXPECT_EQ(params, 17u);
    EXPECT_EQ(results, 11u);
}

// Pins the number of properties of each contract and requires its element class to report the same
// number. A field added to or dropped from a contract has to be reflected in this table.
TEST(MdfeRegistration, FieldCountOfEveryContract)
{
    // Keyed by the contract's C++ class name. The digit at the end is no guide to the role:
    // Empresa4 is a contract, while Empresa2 is the element class derived from it.
    const std::map<std::string, std::size_t> fields = {
        {"Pessoa2", 43},
        {"Empresa4", 19},
        {"GrupoPessoa2", 4},
        {"DadosBancarios2", 6},
        {"Banco2", 2},
        {"Certificado2", 3},
        {"Endereco2", 18},
        {"EnderecoDadosComplementares2", 4},
        {"Localidade2", 9},
        {"Pais2", 3},
        {"Regiao2", 4},
        {"MesoRegiao2", 2},
        {"ModeloVeicular2", 7},
        {"DivisaoCapacidadeModeloVeicular2", 6},
        {"UnidadeDeMedida2", 3},
        {"TipoOperacao2", 11},
        {"Motorista2", 30},
        {"MotoristaContato2", 6},
        {"Anexo2", 3},
        {"Navio2", 10},
        {"Porto2", 13},
        {"TerminalPorto2", 12},
        {"Viagem2", 16},
        {"Schedule2", 9},
        {"Veiculo2", 54},
        {"Equipamento2", 17},
        {"Modelo2", 7},
        {"Marca2", 4},
        {"Proprietario2", 7},
        {"SegmentoVeiculo2", 2},
        {"TecnologiaRastreador2", 3},
        {"TipoComunicacaoRastreador2", 2},
        {"CentroResultado2", 2},
        {"RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", 5},
        {"PaginacaoOfMDFeUBGeyIFJ2", 2},
        {"RetornoOfMDFeUBGeyIFJ2", 5},
        {"RetornoOfProtocoloMDFeManualUBGeyIFJ2", 5},
        {"RetornoOfStatusMDFeCgwIm_SdB2", 5},
        {"RetornoOfboolean2", 5},
        {"RetornoOfstring2", 5},
        {"MDFe2", 16},
        {"MDFeManual2", 5},
        {"ProtocoloMDFeManual2", 1},
        {"MDFeAquaviario2", 12},
        {"CIOT2", 2},
        {"ValePedagio2", 7},
        {"Empresa3", 37},
    };
    // A repeated key in the initializer would be dropped silently by the map; the size check
    // exposes that.
    ASSERT_EQ(fields.size(), 47u);
    Registered c;
    std::size_t seen = 0;
    for (const auto& e : c.reg.types().entries()) {
        if (e.module != "mdfe" || e.kind() != soap::TypeKind::Class)
            continue;
        const auto* cls = static_cast<const soap::ClassInfo*>(e.type);
        // Element classes are looked up under their base. Empresa2, for example, resolves to
        // Empresa4 and is expected to have 19 properties.
        const auto* contract = cls->base ? cls->base : cls;
        auto it = fields.find(contract->name);
        // Catches a registered class that the table does not know, and protects the dereference of
        // the iterator below.
        ASSERT_NE(it, fields.end()) << e.internalName;
        EXPECT_EQ(cls->propertyCount, it->second) << e.internalName;
        // Element classes add nothing here, so 94 class entries are visited but 47 are counted.
        seen += cls->base ? 0 : 1;
    }
    EXPECT_EQ(seen, 47u);
}

// Pins the number of members of each enumeration, so adding or removing a value in the client has
// to be matched here.
TEST(MdfeRegistration, MemberCountOfEveryEnumeration)
{
    // Keyed by the internal name under which the enumeration is registered, the same name the
    // sequence test below prints.
    const std::map<std::string, std::size_t> members = {
        {"DirecaoViagemMultimodal", 5},
        {"Escolaridade", 7},
        {"EstadoCivil", 6},
        {"IndicadorIE", 3},
        {"ModalPropostaMultimodal", 5},
        {"ModoCompraValePedagioTarget", 4},
        {"ParametroRateioFormula", 12},
        {"RegimeTributario", 4},
        {"TipoCarroceria", 8},
        {"TipoCobrancaMultimodal", 6},
        {"TipoContaBanco", 4},
        {"TipoDocumentoRetorno", 4},
        {"TipoEmbarcacao", 56},
        {"TipoEmissaoCTeDocumentos", 6},
        {"TipoFavorecidoCIOT", 2},
        {"TipoInclusaoPedagioBaseCalculoICMS", 3},
        {"TipoModalMDFe", 3},
        {"TipoModeloVeicularCarga", 5},
        {"TipoMotorista", 3},
        {"TipoPagamentoCIOT", 4},
        {"TipoParentesco", 18},
        {"TipoPropostaMultimodal", 9},
        {"TipoPropriedadeVeiculo", 2},
        {"TipoRodado", 7},
        {"TipoServicoMultimodal", 7},
        {"TipoVeiculo", 2},
        {"StatusMDFe", 13},
        {"TipoCompraValePedagio", 4},
        {"TipoPessoa", 2},
        {"TipoProprietarioVeiculo", 3},
        {"UnidadeMedida", 7},
        {"OrgaoEmissorRG", 17},
    };
    Registered c;
    std::size_t seen = 0;
    for (const auto& e : c.reg.types().entries()) {
        if (e.module != "mdfe" || e.kind() != soap::TypeKind::Enumeration)
            continue;
        auto it = members.find(e.internalName);
        ASSERT_NE(it, members.end()) << e.internalName;
        // The cast relies on the kind check at the top of the loop.
        EXPECT_EQ(static_cast<const soap::EnumInfo*>(e.type)->memberCount, it->second) << e.internalName;
        ++seen;
    }
    // The lookup in the loop finds enumerations the table lacks; this count finds table rows that
    // were not registered.
    EXPECT_EQ(seen, members.size());
}

// Pins the order as well as the content. In the list a contract precedes its element class, and
// item names follow directly after the contract that owns them. The element class may come much
// later: Regiao2 stands near the start, while Regiao follows only after Endereco.
TEST(MdfeRegistration, ExactTypeRegistrationSequence)
{
    // Arrays, enumerations, classes and item names in the order the client registers them.
    const std::vector<std::string> expected = {
        "array ArrayOfValePedagio",
        "array ArrayOfVeiculo",
        "array ArrayOfEquipamento",
        "array ArrayOfCIOT",
        "array ArrayOfMDFe",
        "enumeration TipoInclusaoPedagioBaseCalculoICMS",
        "enumeration TipoModalMDFe",
        "enumeration DirecaoViagemMultimodal",
        "enumeration TipoEmbarcacao",
        "enumeration ModoCompraValePedagioTarget",
        "enumeration TipoVeiculo",
        "enumeration TipoMotorista",
        "enumeration TipoCarroceria",
        "enumeration TipoRodado",
        "enumeration TipoPropriedadeVeiculo",
        "enumeration TipoProprietarioVeiculo",
        "enumeration StatusMDFe",
        "enumeration UnidadeMedida",
        "enumeration TipoCompraValePedagio",
        "enumeration TipoPessoa",
        "enumeration TipoModeloVeicularCarga",
        "enumeration TipoDocumentoRetorno",
        "enumeration ModalPropostaMultimodal",
        "enumeration TipoPropostaMultimodal",
        "enumeration TipoCobrancaMultimodal",
        "array ArrayOfstring",
        "class TipoComunicacaoRastreador2",
        "class TipoComunicacaoRastreador",
        "class CIOT2",
        "class CIOT",
        "class Banco2",
        "class Banco",
        "class Proprietario2",
        "class Proprietario",
        "array ArrayOfint",
        "class Regiao2",
        "class Pais2",
        "class SegmentoVeiculo2",
        "class SegmentoVeiculo",
        "class TecnologiaRastreador2",
        "class TecnologiaRastreador",
        "class PaginacaoOfMDFeUBGeyIFJ2",
        "itemname PaginacaoOfMDFeUBGeyIFJ2.Itens",
        "class PaginacaoOfMDFeUBGeyIFJ",
        "class ProtocoloMDFeManual2",
        "class ProtocoloMDFeManual",
        "class CentroResultado2",
        "class CentroResultado",
        "class ValePedagio2",
        "class ValePedagio",
        "array StreamBody",
        "class MDFe2",
        "itemname MDFe2.ChavesDeCTe",
        "itemname MDFe2.ProtocolosDeCTe",
        "class MDFe",
        "class Empresa3",
        "class Localidade2",
        "class Localidade",
        "class Equipamento2",
        "class Equipamento",
        "class Marca2",
        "class Marca",
        "class RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2",
        "class RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU",
        "class RetornoOfStatusMDFeCgwIm_SdB2",
        "class RetornoOfStatusMDFeCgwIm_SdB",
        "class RetornoOfboolean2",
        "class RetornoOfboolean",
        "class RetornoOfstring2",
        "class RetornoOfstring",
        "class RetornoOfMDFeUBGeyIFJ2",
        "class RetornoOfMDFeUBGeyIFJ",
        "class RetornoOfProtocoloMDFeManualUBGeyIFJ2",
        "class RetornoOfProtocoloMDFeManualUBGeyIFJ",
        "class Certificado2",
        "class Certificado",
        "class Modelo2",
        "class Modelo",
        "enumeration TipoContaBanco",
        "enumeration TipoPagamentoCIOT",
        "enumeration Escolaridade",
        "enumeration TipoParentesco",
        "enumeration EstadoCivil",
        "enumeration TipoFavorecidoCIOT",
        "enumeration IndicadorIE",
        "enumeration TipoServicoMultimodal",
        "enumeration ParametroRateioFormula",
        "enumeration TipoEmissaoCTeDocumentos",
        "enumeration RegimeTributario",
        "class Empresa",
        "class Pessoa2",
        "class Pessoa",
        "class Navio2",
        "class Schedule2",
        "class Schedule",
        "array ArrayOfSchedule",
        "class Viagem2",
        "itemname Viagem2.Schedules",
        "class TerminalPorto2",
        "array ArrayOfAnexo",
        "class MotoristaContato2",
        "class Anexo2",
        "array ArrayOfTerminalPorto",
        "class MDFeAquaviario2",
        "itemname MDFeAquaviario2.TerminaisDestino",
        "itemname MDFeAquaviario2.TerminaisOrigem",
        "class MDFeAquaviario",
        "class Porto2",
        "class Porto",
        "class Anexo",
        "class TerminalPorto",
        "class Navio",
        "class Viagem",
        "class MotoristaContato",
        "class MesoRegiao2",
        "class MesoRegiao",
        "enumeration OrgaoEmissorRG",
        "array ArrayOfModeloVeicular",
        "class EnderecoDadosComplementares2",
        "class EnderecoDadosComplementares",
        "class Endereco2",
        "class Endereco",
        "class Regiao",
        "class Pais",
        "class DadosBancarios2",
        "class DadosBancarios",
        "array ArrayOfMotoristaContato",
        "class Empresa4",
        "class Empresa2",
        "array ArrayOfDadosBancarios",
        "class Motorista2",
        "itemname Motorista2.ListaContatos",
        "itemname Motorista2.ListaDadosBancarios",
        "class Motorista",
        "array ArrayOfMotorista",
        "class MDFeManual2",
        "itemname MDFeManual2.ListaCIOT",
        "itemname MDFeManual2.ListaValePedagio",
        "itemname MDFeManual2.Motoristas",
        "itemname MDFeManual2.ProtocolosDasCargas",
        "class MDFeManual",
        "class Veiculo2",
        "itemname Veiculo2.Anexos",
        "itemname Veiculo2.Equipamentos",
        "itemname Veiculo2.Motoristas",
        "itemname Veiculo2.Reboques",
        "class Veiculo",
        "class DivisaoCapacidadeModeloVeicular2",
        "class DivisaoCapacidadeModeloVeicular",
        "array ArrayOfDivisaoCapacidadeModeloVeicular",
        "class ModeloVeicular2",
        "itemname ModeloVeicular2.DivisaoCapacidade",
        "class ModeloVeicular",
        "class UnidadeDeMedida2",
        "class UnidadeDeMedida",
        "class TipoOperacao2",
        "itemname TipoOperacao2.CNPJsDaOperacao",
        "itemname TipoOperacao2.CNPJsDestinatariosNaoAutorizados",
        "class TipoOperacao",
        "array ArrayOfTipoOperacao",
        "class GrupoPessoa2",
        "itemname GrupoPessoa2.ModelosVeiculares",
        "itemname GrupoPessoa2.TiposOperacaoes",
        "class GrupoPessoa",
    };
    // 94 classes, 32 enumerations, 17 arrays and 21 item names. Checking the list first separates
    // a slip in editing it from a change in the client.
    ASSERT_EQ(expected.size(), 164u);
    Registered c;
    std::vector<std::string> actual;
    // Records of the port type, operations and parameters are skipped; the next test covers them.
    // The relative order of the remaining records is kept.
    for (const auto* r : ofModule(c.reg, "mdfe"))
        if (r->kind == soap::RegistrationKind::Class || r->kind == soap::RegistrationKind::Enumeration ||
            r->kind == soap::RegistrationKind::Array || r->kind == soap::RegistrationKind::ItemName)
            actual.push_back(shortName(c.reg, *r));
    // Compares whole vectors, so moving a single registration fails even when the totals stay the
    // same.
    EXPECT_EQ(actual, expected);
}

// The port type's three records open the client's journal, then come the operations, each followed
// directly by its parameters with the result last. Type registrations come after this block.
TEST(MdfeRegistration, PortTypeFirstThenOperationsInDeclaredOrder)
{
    const std::vector<std::string> expected = {
        "porttype IMDFe",
        "soapaction IMDFe",
        "invokeoptions IMDFe",
        "operation BuscarMDFes",
        "parameter BuscarMDFes.tipoDocumentoRetorno",
        "parameter BuscarMDFes.BuscarMDFesResult",
        "operation BuscarMDFesPorCarga",
        "parameter BuscarMDFesPorCarga.tipoDocumentoRetorno",
        "parameter BuscarMDFesPorCarga.BuscarMDFesPorCargaResult",
        "operation BuscarMDFesPorPeriodo",
        "parameter BuscarMDFesPorPeriodo.dataInicial",
        "parameter BuscarMDFesPorPeriodo.dataFinal",
        "parameter BuscarMDFesPorPeriodo.tipoDocumentoRetorno",
        "parameter BuscarMDFesPorPeriodo.BuscarMDFesPorPeriodoResult",
        "operation BuscarMDFePorProtocolo",
        "parameter BuscarMDFePorProtocolo.tipoDocumentoRetorno",
        "parameter BuscarMDFePorProtocolo.BuscarMDFePorProtocoloResult",
        "operation SolicitarEncerramentoMDFePorChaveCTe",
        "parameter SolicitarEncerramentoMDFePorChaveCTe.chaveCTe",
        "parameter SolicitarEncerramentoMDFePorChaveCTe.SolicitarEncerramentoMDFePorChaveCTeResult",
        "operation EnviarArquivoXMLMDFe",
        "parameter EnviarArquivoXMLMDFe.arquivo",
        "parameter EnviarArquivoXMLMDFe.EnviarArquivoXMLMDFeResult",
        "operation ConsultaStatusMDFePorChaveCTe",
        "parameter ConsultaStatusMDFePorChaveCTe.chaveCTe",
        "parameter ConsultaStatusMDFePorChaveCTe.ConsultaStatusMDFePorChaveCTeResult",
        "operation SolicitarEmissaoMDFe",
        "parameter SolicitarEmissaoMDFe.mdfeManual",
        "parameter SolicitarEmissaoMDFe.SolicitarEmissaoMDFeResult",
        "operation BuscarMDFesPorMDFeManual",
        "parameter BuscarMDFesPorMDFeManual.tipoDocumentoRetorno",
        "parameter BuscarMDFesPorMDFeManual.BuscarMDFesPorMDFeManualResult",
        "operation EnviarMDFeAquaviario",
        "parameter EnviarMDFeAquaviario.mdfeAquaviario",
        "parameter EnviarMDFeAquaviario.EnviarMDFeAquaviarioResult",
        "operation AtualizarSituacaoMDFeAquaviario",
        "parameter AtualizarSituacaoMDFeAquaviario.chaveMDFe",
        "parameter AtualizarSituacaoMDFeAquaviario.statusMDFe",
        "parameter AtualizarSituacaoMDFeAquaviario.protocolo",
        "parameter AtualizarSituacaoMDFeAquaviario.mensagemRetornoSefaz",
        "parameter AtualizarSituacaoMDFeAquaviario.motivo",
        "parameter AtualizarSituacaoMDFeAquaviario.AtualizarSituacaoMDFeAquaviarioResult",
    };
    Registered c;
    auto list = ofModule(c.reg, "mdfe");
    // Not an equality, because the journal goes on with the type registrations. Fatal, since the
    // loop below indexes the list up to the expected size.
    ASSERT_GE(list.size(), expected.size());
    std::vector<std::string> head;
    // Takes just the leading 42 records: 3 for the port type, 11 operations and 28 parameters.
    for (std::size_t i = 0; i < expected.size(); ++i)
        head.push_back(shortName(c.reg, *list[i]));
    EXPECT_EQ(head, expected);
}

// Goes past names and order to the content of the entries: namespaces, flags and parameter counts.
TEST(MdfeRegistration, OperationAndParameterEntries)
{
    Registered c;
    // Looked up by GUID here and by name below; both have to lead to the very same entry, hence
    // the pointer comparison.
    const auto* port = c.reg.interfaces().findByGuid("5c66a51f-2581-396d-29fe-2ef0ca825275");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port, c.reg.interfaces().findByName("IMDFe"));
    EXPECT_EQ(port->ns, "http://tempuri.org/");
    EXPECT_EQ(port->encoding, "utf-8");
    EXPECT_TRUE(port->documentStyle());
    ASSERT_EQ(port->methods.size(), 11u);
    // The helper checks the rules common to all operations, including that the last entry is the
    // nillable result. What follows is specific to this port type.
    for (const auto& m : port->methods)
        soap::testing::expectServiceOperation(*port, m);
    // Not nillable: exactly the two enumeration parameters and the byte stream.
    std::vector<std::string> notNillable;
    // Collects in declared order, and the comparison below depends on that order. Results cannot
    // show up, as the helper has just required the nillable flag on them. Seven names remain: five
    // times tipoDocumentoRetorno, then arquivo and statusMDFe in their places.
    for (const auto& m : port->methods)
        for (const auto& p : m.params)
            if (!(p.flags & soap::pfNillable))
                notNillable.push_back(m.name + "." + p.name);
    EXPECT_EQ(notNillable,
              (std::vector<std::string>{"BuscarMDFes.tipoDocumentoRetorno", "BuscarMDFesPorCarga.tipoDocumentoRetorno",
                                        "BuscarMDFesPorPeriodo.tipoDocumentoRetorno",
                                        "BuscarMDFePorProtocolo.tipoDocumentoRetorno", "EnviarArquivoXMLMDFe.arquivo",
                                        "BuscarMDFesPorMDFeManual.tipoDocumentoRetorno",
                                        "AtualizarSituacaoMDFeAquaviario.statusMDFe"}));
    const auto* atualizar = port->method("AtualizarSituacaoMDFeAquaviario");
    ASSERT_NE(atualizar, nullptr);
    // Five parameters plus the result.
    EXPECT_EQ(atualizar->params.size(), 6u);
    // A lookup by an unregistered name gives null, which here pins that the operation has no entry
    // called dataEvento.
    EXPECT_EQ(atualizar->param("dataEvento"), nullptr);
    EXPECT_EQ(atualizar->param("statusMDFe")->ns, "http://schemas.datacontract.org/2004/07/Dominio.Enumeradores");
    EXPECT_EQ(atualizar->param("motivo")->ns, "");
    EXPECT_EQ(port->method("EnviarArquivoXMLMDFe")->param("arquivo")->ns, "http://schemas.microsoft.com/Message");
    EXPECT_EQ(port->method("SolicitarEmissaoMDFe")->param("mdfeManual")->ns,
              "http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.MDFe");
    // Three parameters plus the result; BuscarMDFes below has one plus the result.
    EXPECT_EQ(port->method("BuscarMDFesPorPeriodo")->params.size(), 4u);
    EXPECT_EQ(port->method("BuscarMDFes")->params.size(), 2u);
}

// Spells out every action as a literal. The shared helper derives its expectation from the
// registered port type and operation names, so a wrong name there could pass unnoticed; here it
// cannot.
TEST(MdfeRegistration, SoapActionOfEveryOperation)
{
    Registered c;
    const auto* port = c.reg.interfaces().findByName("IMDFe");
    ASSERT_NE(port, nullptr);
    const std::vector<std::pair<std::string, std::string>> actions = {
        {"BuscarMDFes", "http://tempuri.org/IMDFe/BuscarMDFes"},
        {"BuscarMDFesPorCarga", "http://tempuri.org/IMDFe/BuscarMDFesPorCarga"},
        {"BuscarMDFesPorPeriodo", "http://tempuri.org/IMDFe/BuscarMDFesPorPeriodo"},
        {"BuscarMDFePorProtocolo", "http://tempuri.org/IMDFe/BuscarMDFePorProtocolo"},
        {"SolicitarEncerramentoMDFePorChaveCTe", "http://tempuri.org/IMDFe/SolicitarEncerramentoMDFePorChaveCTe"},
        {"EnviarArquivoXMLMDFe", "http://tempuri.org/IMDFe/EnviarArquivoXMLMDFe"},
        {"ConsultaStatusMDFePorChaveCTe", "http://tempuri.org/IMDFe/ConsultaStatusMDFePorChaveCTe"},
        {"SolicitarEmissaoMDFe", "http://tempuri.org/IMDFe/SolicitarEmissaoMDFe"},
        {"BuscarMDFesPorMDFeManual", "http://tempuri.org/IMDFe/BuscarMDFesPorMDFeManual"},
        {"EnviarMDFeAquaviario", "http://tempuri.org/IMDFe/EnviarMDFeAquaviario"},
        {"AtualizarSituacaoMDFeAquaviario", "http://tempuri.org/IMDFe/AtualizarSituacaoMDFeAquaviario"},
    };
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(port->methods.size(), actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Pairs by position, so this also fixes the order of the operations in the entry,
        // separately from the journal.
        EXPECT_EQ(port->methods[i].name, actions[i].first);
        EXPECT_EQ(port->soapAction(actions[i].first), actions[i].second);
    }
}

// Replays the journal while collecting the classes seen so far, so each item name is judged by
// what had been registered at that moment. It must fall between its contract class and the element
// class derived from it. A second pass checks that no array field lacks an item name.
TEST(MdfeRegistration, EveryItemNameIsRegisteredBeforeItsElementClass)
{
    Registered c;
    // Internal names of the classes registered up to the current record.
    std::set<std::string> registered;
    for (const auto* r : ofModule(c.reg, "mdfe")) {
        const auto& e = c.reg.types().entries()[r->entry];
        if (r->kind == soap::RegistrationKind::ItemName) {
            // An item name's record points to the entry of the class that owns the array field, so
            // this is the contract, not the type of the items.
            const auto* cls = static_cast<const soap::ClassInfo*>(e.type);
            // The set is filled with internal names but queried with the descriptor's name, so the
            // two have to agree for contracts.
            EXPECT_TRUE(registered.count(cls->name)) << shortName(c.reg, *r);
            // Nothing links a contract to its element class directly, so all type entries are
            // searched for one whose base is this contract.
            for (const auto& other : c.reg.types().entries())
                if (other.kind() == soap::TypeKind::Class &&
                    static_cast<const soap::ClassInfo*>(other.type)->base == cls) {
                    // For PaginacaoOfMDFeUBGeyIFJ2.Itens, the contract PaginacaoOfMDFeUBGeyIFJ2 is
                    // already in the set and PaginacaoOfMDFeUBGeyIFJ must not be yet.
                    EXPECT_FALSE(registered.count(other.internalName)) << shortName(c.reg, *r);
                }
        } else if (r->kind == soap::RegistrationKind::Class) {
            // Inserted when its record is reached, not beforehand; filling the set up front would
            // make the order checks meaningless.
            registered.insert(e.internalName);
        }
    }
    // Every array field of every contract class has its item name.
    for (const auto& e : c.reg.types().entries()) {
        if (e.module != "mdfe" || e.kind() != soap::TypeKind::Class)
            continue;
        const auto* cls = static_cast<const soap::ClassInfo*>(e.type);
        // Item names are registered on the contract's entry, so element classes are skipped.
        if (cls->base)
            continue;
        for (const auto& p : cls->props())
            if (p.kind == soap::ValueKind::Array) {
                // A null result means no item name was registered for the field. Viagem2.Schedules
                // is one that must be found.
                EXPECT_NE(e.itemName(p.name), nullptr) << cls->name << "." << p.name;
            }
    }
}

// Works on the process-wide registries, unlike the tests above, so it must not assume they are
// empty at the start.
TEST(MdfeRegistration, ProcessRegistrationRunsOnceAndListsEveryEntry)
{
    // Makes sure registration has happened, whether or not an earlier test in the same process
    // already triggered it. The size is taken after this call for that reason.
    services::registerClients();
    auto before = soap::registries().journal().size();
    services::registerClients(); // a second initialization registers nothing
    // The client's own entry point must likewise add nothing once the common one has run.
    mdfe::registerClient();
    EXPECT_EQ(soap::registries().journal().size(), before);
    // 206 records in all: 164 for types and item names, 3 for the port type, 11 operations and 28
    // parameters. A client registered twice would show double that number.
    EXPECT_EQ(ofModule(soap::registries(), "mdfe").size(), 164u + 3u + 11u + 28u);

    auto lines = soap::registries().lines();
    // One text line for each journal record.
    ASSERT_EQ(lines.size(), soap::registries().journal().size());
    // Matches complete lines, so a change in any column or in the tabs between them fails the
    // check.
    auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    // The columns are module, kind, namespace, external name, C++ name and details. The external
    // name Empresa differs from the C++ name Empresa2, and the details name the contract that the
    // element class belongs to.
    EXPECT_TRUE(has("mdfe\tclass\thttp://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.Embarcador.Pessoas"
                    "\tEmpresa\tkovra::services::mdfe::Empresa2\tproperties=19 element-of=Empresa4"));
    // For an operation the name columns join port type and operation with a dot and with the C++
    // scope operator respectively, and the details spell the flags out as words.
    EXPECT_TRUE(
        has("mdfe\toperation\thttp://tempuri.org/\tIMDFe.BuscarMDFes\tkovra::services::mdfe::IMDFe::BuscarMDFes"
            "\taction=\"http://tempuri.org/IMDFe/BuscarMDFes\" return=BuscarMDFesResult flags=optional|nillable"));
    // An item name is listed under its contract's external name, without the trailing 2, while the
    // C++ column keeps it. The element name inside the array is MDFe.
    EXPECT_TRUE(
        has("mdfe\titemname\thttp://schemas.datacontract.org/2004/07/ZOZ.WebService\tPaginacaoOfMDFeUBGeyIFJ.Itens"
            "\tkovra::services::mdfe::PaginacaoOfMDFeUBGeyIFJ2::Itens\tArrayItemName=\"MDFe\""));
}
