// The freight-load client's registrations: counts, the invariants of its description, the port
// type's entries and the lookups by namespace and wire name.
#include "cargas_support.h"
#include "registration_support.h"
#include "services/cargas/cargas_client.h"
#include "services/registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kovra;
using kovra::services::cargas::testing::bookingClasses;
namespace cargas = kovra::services::cargas;
using soap::RegistrationKind;
using soap::testing::ofModule;

namespace {

// Namespaces of data contracts start with this prefix and go on with a dotted name, so the tests
// write `dc + "Dominio..."`. Arrays of simple items such as int or string lie outside it, in the
// arrays namespace below.
const std::string dc = "http://schemas.datacontract.org/2004/07/";
const std::string arraysNs = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";

// Registers the client into registries of its own, so what the tests read here does not depend on
// the process-wide soap::registries() that the last test fills.
struct Registered {
    soap::Registries reg;
    Registered() { cargas::registerInto(reg); }
};

// The client's own registries, made once for the read-only tests of this file.
const soap::Registries& client()
{
    // The local static is built on the first call and lives to the end of the program, so the
    // entry pointers that the helpers below hand out stay valid across tests.
    static Registered c;
    return c.reg;
}

// Fixes the registries and the module name; the tests then pass just the kind.
std::size_t countKind(RegistrationKind kind) { return soap::testing::countKind(client(), "cargas", kind); }

// Serves as test and cast in one: enumerations and arrays give null. The kind has to be looked at
// first, because the static_cast itself checks nothing.
const soap::ClassInfo* asClass(const soap::TypeEntry& e)
{
    return e.kind() == soap::TypeKind::Class ? static_cast<const soap::ClassInfo*>(e.type) : nullptr;
}

// Contract classes of a client (not their element classes), in registration order.
std::vector<const soap::TypeEntry*> contracts(const soap::Registries& reg, const std::string& module)
{
    // A class with a base is an element class, and its base is the contract it stands for; a class
    // without one is a contract. The result points into reg's own entries, so reg must outlive it.
    std::vector<const soap::TypeEntry*> out;
    for (const auto& e : reg.types().entries())
        if (e.module == module && asClass(e) && !asClass(e)->base)
            out.push_back(&e);
    return out;
}

// Searches by internal name, which tells apart types that share a wire name: Veiculo3 and Veiculo4
// are both "Veiculo" on the wire. Gives null when the client has no such entry, so callers assert
// before they use it.
const soap::TypeEntry* entryNamed(const std::string& internalName)
{
    for (const auto& e : client().types().entries())
        if (e.module == "cargas" && e.internalName == internalName)
            return &e;
    return nullptr;
}

} // namespace

TEST(CargasRegistration, CountsOfTheClient)
{
    // The nine kinds add up to the total checked at the end: 1 + 1 + 1 + 101 + 187 + 468 + 89 + 91
    // + 117 = 1056. A registration added to the client has to change its own count and the total.
    EXPECT_EQ(countKind(RegistrationKind::Interface), 1u);
    EXPECT_EQ(countKind(RegistrationKind::SoapAction), 1u);
    EXPECT_EQ(countKind(RegistrationKind::InvokeOptions), 1u);
    EXPECT_EQ(countKind(RegistrationKind::Method), 101u);
    // One entry for each registered parameter and one for each result: 86 + 101 = 187, split up
    // again at the end of this test.
    EXPECT_EQ(countKind(RegistrationKind::Param), 187u);
    // Contracts and element classes together, 2 * 234.
    EXPECT_EQ(countKind(RegistrationKind::Class), 468u);
    EXPECT_EQ(countKind(RegistrationKind::Array), 89u);
    EXPECT_EQ(countKind(RegistrationKind::Enumeration), 91u);
    // One for each array property of the contracts; the item name test below arrives at the same
    // 117 by walking the properties.
    EXPECT_EQ(countKind(RegistrationKind::ItemName), 117u);
    EXPECT_EQ(ofModule(client(), "cargas").size(), 1056u);

    // 234 contracts in 32 namespaces, each with its element class; 86 parameter entries and 101
    // result entries.
    std::set<std::string> namespaces;
    // Splits the 468 classes by whether they have a base. Namespaces are gathered from the
    // contracts alone; the lookup test below checks that an element class shares its contract's
    // namespace.
    std::size_t elements = 0;
    for (const auto& e : client().types().entries())
        if (e.module == "cargas" && asClass(e)) {
            if (asClass(e)->base)
                ++elements;
            else
                namespaces.insert(e.ns);
        }
    EXPECT_EQ(contracts(client(), "cargas").size(), 234u);
    EXPECT_EQ(elements, 234u);
    EXPECT_EQ(namespaces.size(), 32u);
    const auto* port = client().interfaces().findByName("ICargas");
    ASSERT_NE(port, nullptr);
    std::size_t params = 0, results = 0;
    // Results are stored among the parameters of a method and differ by the isResult flag, so the
    // sum of both counters is the 187 parameter registrations above.
    for (const auto& m : port->methods)
        for (const auto& p : m.params)
            (p.isResult ? results : params)++;
    EXPECT_EQ(params, 86u);
    EXPECT_EQ(results, 101u);
}

TEST(CargasRegistration, PropertiesAndMembers)
{
    // The totals tie together: 2147 tracked properties and 56 of the booking contracts make 2203.
    // A field that loses its tracking moves from one sum to none and is also named by the check in
    // the loop.
    std::size_t properties = 0, tracked = 0, bookingProperties = 0;
    for (const auto* e : contracts(client(), "cargas")) {
        const auto* cls = asClass(*e);
        properties += cls->propertyCount;
        for (const auto& p : cls->props()) {
            // pfOptional marks a property with Specified tracking. This branch shows that a
            // property without the flag belongs to a booking class.
            if (p.flags & soap::pfOptional)
                ++tracked;
            else
                EXPECT_TRUE(bookingClasses.count(cls->name)) << cls->name << "." << p.name << " is not tracked";
        }
        // The converse of the check above: no property of a booking class carries the flag.
        // Between them, untracked and "in bookingClasses" mean the same set of properties.
        if (bookingClasses.count(cls->name)) {
            bookingProperties += cls->propertyCount;
            for (const auto& p : cls->props())
                EXPECT_FALSE(p.flags & soap::pfOptional) << cls->name << "." << p.name;
        }
    }
    EXPECT_EQ(properties, 2203u);
    EXPECT_EQ(tracked, 2147u);
    EXPECT_EQ(bookingProperties, 56u);

    // Adds up the members of the enumerations, so a member lost or doubled in one of the 91
    // changes the sum even though the number of types stays right.
    std::size_t members = 0;
    for (const auto& e : client().types().entries())
        if (e.module == "cargas" && e.kind() == soap::TypeKind::Enumeration)
            members += static_cast<const soap::EnumInfo*>(e.type)->memberCount;
    EXPECT_EQ(members, 676u);

    // The two members named after the customer of the REST namespace: distinct from all others.
    const auto& tipo = cargas::typeinfo::TipoIntegracao;
    // Asserted before the ordinals are used: with 117 members the last valid ordinal is 116, which
    // is read below.
    ASSERT_EQ(tipo.memberCount, 117u);
    EXPECT_EQ(soap::RemotableTypeRegistry::memberName(tipo, 40), "DraveloFourKites");
    EXPECT_EQ(soap::RemotableTypeRegistry::memberName(tipo, 112), "Dravelo");
    EXPECT_EQ(soap::RemotableTypeRegistry::memberName(tipo, 116), "Deca");
    // The way back from name to ordinal. "Dravelo" is also the beginning of "DraveloFourKites", so
    // a lookup by prefix could give 40 here; the whole name has to match for 112.
    EXPECT_EQ(soap::RemotableTypeRegistry::memberOrdinal(tipo, "Dravelo"), 112u);
    EXPECT_EQ(soap::RemotableTypeRegistry::memberOrdinal(tipo, "DraveloFourKites"), 40u);
    // The C++ enumerator has the same value as the position in the descriptor, which lets a value
    // serve as index into the member names.
    EXPECT_EQ(static_cast<int>(cargas::TipoIntegracao::DraveloFourKites), 40);
    EXPECT_EQ(std::string(dc + "Dominio.ObjetosDeValor.WebService.Rest.Dravelo"),
              client().types().find(cargas::typeinfo::Pedido5)->ns);
}

// A field count that differs from this table means that a contract has gained or lost a property.
// The RetornoOf envelopes all have five fields, whatever they carry, and the PaginacaoOf pages
// have two.
TEST(CargasRegistration, FieldCountsOfTheContractsNamedByOtherParts)
{
    // The contracts that one half of the client's description names with their number of fields,
    // and the ten that the other half names the same way.
    const std::map<std::string, std::size_t> counts = {
        {"Agrupador2", 7},
        {"AjusteDatasPedido2", 3},
        {"AlteracaoPedido2", 17},
        {"AtualizacaoStatusEtapa2", 3},
        {"BlocoCarregamento4", 2},
        {"Booking2", 8},
        {"CTe3", 67},
        {"CanalEntrega2", 3},
        {"CanalVenda2", 3},
        {"CargaAtualizacaoRolagem2", 12},
        {"CargaDocumentos2", 9},
        {"CargaIntegracaoCompleta2", 6},
        {"CargaPreCalculoFrete2", 3},
        {"CargaRotaFrete2", 4},
        {"Carregamento3", 14},
        {"CentroCusto2", 2},
        {"CodigosIntegracao2", 3},
        {"ComponenteAdicional2", 4},
        {"Container2", 15},
        {"DadosBancarios2", 6},
        {"DadosTransporte2", 7},
        {"DadosTransporteMaritimo2", 32},
        {"Despachante2", 2},
        {"Distribuicao2", 3},
        {"Doca2", 1},
        {"DocumentoTransporte2", 18},
        {"EmbarqueContainer2", 3},
        {"Empresa3", 19},
        {"EmpresaResponsavel2", 2},
        {"Endereco2", 18},
        {"EnderecoProduto2", 4},
        {"EnvioCancelamentoCarga2", 16},
        {"Especie2", 2},
        {"FaixaTemperatura2", 2},
        {"Filiais2", 4},
        {"Filial4", 7},
        {"FinalidadeProduto2", 4},
        {"FreteRota2", 16},
        {"Fronteira2", 5},
        {"InLand2", 2},
        {"LinhaSeparacao2", 5},
        {"Lote2", 4},
        {"MarcaProduto2", 2},
        {"MotoristaContato2", 6},
        {"NavioViagem2", 4},
        {"NotaFiscal5", 90},
        {"Organizacao2", 6},
        {"Pedido7", 88},
        {"Pessoa2", 43},
        {"Porto2", 13},
        {"PortoViagem2", 4},
        {"PostagemCorreios2", 3},
        {"PropostaComercial2", 2},
        {"Protocolos3", 1},
        {"Protocolos4", 6},
        {"Regiao2", 4},
        {"RetornoBooking2", 4},
        {"RetornoOfAgrupamentoCargaYCIsJlsP2", 5},
        {"RetornoOfArrayOfCargaAgrupadaAguardandoIntegracaoVQbIXuKl2", 5},
        {"RetornoOfArrayOfCargaCancelamentog6I2ue_Sm2", 5},
        {"RetornoOfArrayOfCargaIntegracaoVQbIXuKl2", 5},
        {"RetornoOfArrayOfCargaSituacaoVQbIXuKl2", 5},
        {"RetornoOfArrayOfCargaVQbIXuKl2", 5},
        {"RetornoOfArrayOfDocumentacaooGuvdyq52", 5},
        {"RetornoOfArrayOfProtocolosVQbIXuKl2", 5},
        {"RetornoOfArrayOfstringuHEDJ7Dj2", 5},
        {"RetornoOfCargaCancelamentoVQbIXuKl2", 5},
        {"RetornoOfCargaVQbIXuKl2", 5},
        {"RetornoOfCargapqvO6z3K2", 5},
        {"RetornoOfCarregamentoPreCargaYCIsJlsP2", 5},
        {"RetornoOfPaginacaoOfCarregamentoYCIsJlsP51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfModeloVeicularYCIsJlsP51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfProtocolosoGuvdyq551p1vPsU2", 5},
        {"RetornoOfPaginacaoOfRetornoAlteracaoPedidoR2jBdO9H51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfTipoCargaEmbarcadorYCIsJlsP51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfTipoOperacaoYCIsJlsP51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfValePedagioVQbIXuKl51p1vPsU2", 5},
        {"RetornoOfPaginacaoOfint51p1vPsU2", 5},
        {"RetornoOfProtocolosVQbIXuKl2", 5},
        {"RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2", 5},
        {"RetornoOfboolean2", 5},
        {"RetornoOfint2", 5},
        {"RetornoOfstring2", 5},
        {"TerminalPorto2", 12},
        {"TipoCargaEmbarcador2", 7},
        {"TipoContainer2", 13},
        {"TipoDetalhe2", 2},
        {"Transbordo2", 6},
        {"ValePedagio2", 8},
        {"Veiculo4", 54},
        {"ViaTransporte2", 2},
        {"Viagem2", 16},
        // the other half
        {"CargaIntegracao2", 269},
        {"ModeloVeicular2", 7},
        {"TipoOperacao2", 11},
        {"Motorista6", 30},
        {"Produto3", 63},
        {"FreteValor2", 8},
        {"AgrupamentoCarga2", 2},
        {"CarregamentoPreCarga2", 4},
        {"PaginacaoOfCarregamentoYCIsJlsP2", 2},
        {"PaginacaoOfTipoCargaEmbarcadorYCIsJlsP2", 2},
    };
    // A map drops a repeated key without a word, so the size shows that no name stands twice in
    // the table.
    ASSERT_EQ(counts.size(), 103u);
    for (const auto& [name, fields] : counts) {
        const auto* e = entryNamed(name);
        // Both assertions guard the dereference in the comparison below: the name must exist, and
        // it must be a class rather than an enumeration or array.
        ASSERT_NE(e, nullptr) << name;
        ASSERT_NE(asClass(*e), nullptr) << name;
        // The descriptor's own count is compared, so the table speaks of declared properties and
        // not of the ones an object has set.
        EXPECT_EQ(asClass(*e)->propertyCount, fields) << name;
    }
}

TEST(CargasRegistration, FieldsInOrdinalOrderExceptTheDeclaredDepartures)
{
    // The wire order of these contracts is the service's own, not sorted by name.
    std::set<std::string> departures = bookingClasses;
    // Ten booking classes and this one make the eleven departures. The copy leaves the shared set
    // untouched, which still has to mean "untracked" in the property test.
    departures.insert("CargaCancelamento4");
    ASSERT_EQ(departures.size(), 11u);
    for (const auto* e : contracts(client(), "cargas")) {
        const auto* cls = asClass(*e);
        std::vector<std::string> names;
        for (const auto& p : cls->props())
            names.emplace_back(p.name);
        // Plain string comparison, so a name in lower case sorts after the capitals:
        // "tipoMotorista" would follow "Transportador".
        bool ordinal = std::is_sorted(names.begin(), names.end()); // code-point order: capitals first
        // Checked both ways, so the list cannot keep a class that has become sorted. A class with
        // a single field is sorted by nature and is let through.
        if (departures.count(cls->name))
            EXPECT_TRUE(!ordinal || names.size() == 1) << cls->name << " is listed as a departure but is sorted";
        else
            EXPECT_TRUE(ordinal) << cls->name;
    }
    // The properties of a class lie next to each other in one array, so `cancel + 1` is the field
    // written right after UsuarioERP. Sorted by name the two would be the other way round, since
    // "D" comes before "E".
    const auto* cancel = cargas::typeinfo::CargaCancelamento4.property("UsuarioERP");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel + 1, cargas::typeinfo::CargaCancelamento4.property("UsuarioDerizezevoduz"));
    // Written out in full as a sample of the service's order. Sorting would put ContainerAtCY
    // first and EmptyGateInDestination right after EmptyGate, where the service has it last.
    const auto details = cargas::typeinfo::BookingContainerDetails2.props();
    std::vector<std::string> wire;
    for (const auto& p : details)
        wire.emplace_back(p.name);
    EXPECT_EQ(wire, (std::vector<std::string>{"EmptyGate", "TerminalName", "ContainerAtCY", "ContainerNumber",
                                              "SealNumber", "EmptyGateInDestination"}));
}

TEST(CargasRegistration, EveryItemNameIsTheWireNameOfTheItems)
{
    const auto& types = client().types();
    std::size_t arrayProperties = 0;
    for (const auto* e : contracts(client(), "cargas")) {
        for (const auto& p : asClass(*e)->props()) {
            // Just array properties have an item name. For the others the lookup must give null,
            // so that a stray registration shows up here.
            if (p.kind != soap::ValueKind::Array) {
                EXPECT_EQ(e->itemName(p.name), nullptr) << e->internalName << "." << p.name;
                continue;
            }
            ++arrayProperties;
            // For ValueKind::Array the property's type pointer refers to an ArrayInfo, which makes
            // this cast valid. The kind check above has to stay in front of it.
            const auto* array = static_cast<const soap::ArrayInfo*>(p.type);
            const auto* item = e->itemName(p.name);
            ASSERT_NE(item, nullptr) << e->internalName << "." << p.name;
            const auto* element = types.find(*array->element);
            // Contracts and enumerations are registered and give their wire name, so items of type
            // Veiculo4 are "Veiculo". Simple types have no entry among the client's types; their
            // own name, such as "int", is the wire name.
            const std::string wire = element ? element->wireName : array->element->name;
            EXPECT_EQ(*item, wire) << e->internalName << "." << p.name;
        }
    }
    // Equal to the number of ItemName registrations in the first test. As each of these properties
    // has a name, no registration is left for a property that does not exist.
    EXPECT_EQ(arrayProperties, 117u);
    // Three samples with fixed text, independent of the rule computed in the loop: two simple
    // items and one contract whose internal name has a number that must not reach the wire.
    EXPECT_EQ(*types.itemName(cargas::typeinfo::PaginacaoOfint2, "Itens"), "int");
    EXPECT_EQ(*types.itemName(cargas::typeinfo::Cliente2, "Cidades"), "anyType");
    EXPECT_EQ(*types.itemName(cargas::typeinfo::Veiculo4, "Reboques"), "Veiculo");
}

// The rule depends on the element: simple items put the array into the shared arrays namespace,
// registered items put it next to their own type.
TEST(CargasRegistration, EveryArrayLiesInItsElementsNamespace)
{
    const auto& types = client().types();
    std::size_t arrays = 0;
    for (const auto& e : types.entries()) {
        if (e.module != "cargas" || e.kind() != soap::TypeKind::Array)
            continue;
        ++arrays;
        const auto* array = static_cast<const soap::ArrayInfo*>(e.type);
        // Null for a simple element, which is why it is asserted in the second branch and not
        // here.
        const auto* element = types.find(*array->element);
        if (array->element->kind == soap::TypeKind::Simple) {
            EXPECT_EQ(e.ns, arraysNs) << e.internalName;
            // For example an array of int is "ArrayOfint", with the simple type's name kept in
            // lower case.
            EXPECT_EQ(e.wireName, std::string("ArrayOf") + array->element->name) << e.internalName;
        } else {
            ASSERT_NE(element, nullptr) << e.internalName;
            EXPECT_EQ(e.ns, element->ns) << e.internalName;
            // Built from the element's wire name, not its internal name. So ArrayOfPedido,
            // ArrayOfPedido2, ArrayOfPedido3 and ArrayOfPedido4 are all "ArrayOfPedido" on the
            // wire, and their namespaces keep them apart.
            EXPECT_EQ(e.wireName, "ArrayOf" + element->wireName) << e.internalName;
        }
    }
    EXPECT_EQ(arrays, 89u);
}

TEST(CargasRegistration, NamespaceAndWireNameAreUniqueButForContractAndElement)
{
    // Groups the entries by what a message shows of a type. Entries are added in registration
    // order, and the check for the contract coming first rests on that order.
    std::map<std::pair<std::string, std::string>, std::vector<const soap::TypeEntry*>> byWire;
    for (const auto& e : client().types().entries())
        if (e.module == "cargas")
            byWire[{e.ns, e.wireName}].push_back(&e);
    for (const auto& [key, list] : byWire) {
        if (list.size() == 1)
            continue;
        // Two is the most a key may hold, and the pair must be a contract and its own element
        // class. Two unrelated types under one key would make a lookup by namespace and wire name
        // ambiguous.
        ASSERT_EQ(list.size(), 2u) << key.first << " " << key.second;
        const auto* contract = asClass(*list[0]);
        const auto* element = asClass(*list[1]);
        ASSERT_TRUE(contract && element) << key.second;
        EXPECT_EQ(element->base, contract) << key.second; // the contract class comes first
    }
    // 468 classes fall onto 234 keys, and 89 arrays and 91 enumerations have one each: 414 keys
    // for 648 entries. An element class with a name of its own would raise the number.
    EXPECT_EQ(byWire.size(), 234u + 89u + 91u);
}

TEST(CargasRegistration, PortTypeEntries)
{
    const auto* port = client().interfaces().findByGuid("84ae44a1-d31a-3469-0250-07f89224bc94");
    ASSERT_NE(port, nullptr);
    // Compares addresses: both lookups must lead to the same registered entry and not to two
    // entries with equal content.
    EXPECT_EQ(port, client().interfaces().findByName("ICargas"));
    EXPECT_EQ(port->ns, "http://tempuri.org/");
    EXPECT_EQ(port->encoding, "utf-8");
    EXPECT_TRUE(port->documentStyle());
    ASSERT_EQ(port->methods.size(), 101u);
    // The checks common to service operations are made by the shared helper for each method; what
    // follows are details of this port.
    for (const auto& m : port->methods)
        soap::testing::expectServiceOperation(*port, m);
    // The action is the port's namespace, the port's name, a slash and the operation's name.
    EXPECT_EQ(port->soapAction("AgruparCargas"), "http://tempuri.org/ICargas/AgruparCargas");
    std::size_t yesOrNo = 0;
    // The comparison of two descriptor addresses gives 0 or 1, so the sum is the number of
    // operations that answer with the boolean envelope: 54 of 101.
    for (const auto& op : cargas::typeinfo::ICargas.ops())
        yesOrNo += op.result == &cargas::typeinfo::RetornoOfboolean2;
    EXPECT_EQ(yesOrNo, 54u);

    // Entries of one operation: (parameter, namespace, item name, flags), the result left out.
    using Row = std::tuple<std::string, std::string, std::string, soap::PropFlags>;
    // The check inside is EXPECT_NE with an `if` after it, because ASSERT_NE returns without a
    // value and cannot stand in a lambda that returns rows. An unknown operation is reported and
    // gives an empty list.
    auto entries = [&](const char* op) {
        std::vector<Row> rows;
        const auto* m = port->method(op);
        EXPECT_NE(m, nullptr) << op;
        if (m)
            for (const auto& p : m->params)
                if (!p.isResult)
                    rows.emplace_back(p.name, p.ns, p.arrayItemName, p.flags);
        return rows;
    };
    const auto nil = soap::pfNillable;
    const std::string carga = dc + "Dominio.ObjetosDeValor.WebService.Carga";
    struct Case {
        const char* op;
        std::vector<Row> rows;
    };
    // The samples cover the kinds of row: simple values have neither namespace nor item name, a
    // contract or enumeration has a namespace, and an array has both. The enumeration "forma" is
    // the one row without the nillable flag. An empty list means that the operation has no
    // registered parameter besides its result.
    const Case cases[] = {
        {"BuscarCargasPendentesIntegracao",
         {{"codigoIntegracaoTipoOperacao", "", "", nil}, {"codigoIntegracaoFilial", "", "", nil}}},
        {"AgruparCargas", {{"ProtocoloCargas", arraysNs, "int", nil}}},
        {"ConfirmarIntegracaoCargasAgrupadas", {{"ListaProtocoloCarga", arraysNs, "int", nil}}},
        {"ConfirmarConsultaAlteracoesPedidosFinalizadas", {{"protocolosIntegracaoPedido", arraysNs, "int", nil}}},
        {"DisponibilizarCargaPedidosDestinadoParaSeparacao", {{"pedidos", carga, "Pedido", nil}}},
        {"AtualizarPLPeObejtoPostalCorreios", {{"postagensCorreios", carga, "PostagemCorreios", nil}}},
        {"VincularCargas", {{"protocolos", carga, "Protocolos", nil}}},
        {"AtualizarStatusPreCarga",
         {{"protocolo", carga, "", nil},
          {"etapas", dc + "Dominio.ObjetosDeValor.WebService.GestaoPatio", "AtualizacaoStatusEtapa", nil}}},
        {"AverbarCarga",
         {{"numeroBooking", "", "", nil},
          {"numeroOrgemServico", "", "", nil},
          {"forma", dc + "Dominio.Enumeradores", "", soap::pfNone}}},
        {"CriarFaixaTemperatura", {{"codigoIntegracao", "", "", nil}, {"descricao", "", "", nil}}},
        {"AtualizarFaixaTemperatura",
         {{"codigoIntegracao", "", "", nil},
          {"descricao", "", "", nil},
          {"faixaInicial", "", "", nil},
          {"faixaFinal", "", "", nil}}},
        {"BuscarCargasPorTransportadorV2", {{"naoRetornarCargasComplementares", "", "", nil}}},
        {"SalvarDocumentoTransporte",
         {{"documentoTransporte", dc + "Dominio.ObjetosDeValor.WebService.Rest", "", nil}}},
        {"BuscarCargasPorTransportador", {}},
        {"BuscarCargasAgrupadasAguardandoIntegracao", {}},
        {"BuscarCargasCanceladasPorTransportador", {}},
        {"BuscarCargaPedidoDestinado", {}},
        {"InformarSeparacaoMercadoria", {}},
    };
    // Compares whole vectors, so the order of the parameters counts as well as their content.
    for (const auto& c : cases)
        EXPECT_EQ(entries(c.op), c.rows) << c.op;

    // Declared parameters stay declared, registered or not.
    const soap::OperationDecl* averbar = nullptr;
    // Reads the static declaration of the port and not the registered methods, since the two may
    // differ in their number of parameters.
    for (const auto& op : cargas::typeinfo::ICargas.ops())
        if (std::string(op.name) == "AverbarCarga")
            averbar = &op;
    ASSERT_NE(averbar, nullptr);
    // Seven are declared, while the table above has three registered rows for the same operation.
    // Code that pairs the two lists by position would go wrong.
    EXPECT_EQ(averbar->paramCount, 7u);
}

TEST(CargasRegistration, LookupByNamespaceAndWireName)
{
    const auto& types = client().types();
    // Wire name -> (namespace, contract class or type) for every namespace that holds it.
    struct Case {
        const char* wire;
        std::map<std::string, std::string> byNamespace;
    };
    // Wire names held by more than one namespace, each with the internal name expected there. They
    // show why a wire name alone does not settle the type.
    const Case cases[] = {
        {"Veiculo",
         {{dc + "Dominio.ObjetosDeValor.WebService.Rest", "Veiculo3"},
          {dc + "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo4"}}},
        {"Pedido",
         {{dc + "Dominio.ObjetosDeValor.WebService.Carga", "Pedido7"},
          {dc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "Pedido6"},
          {dc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "Pedido8"},
          {dc + "Dominio.ObjetosDeValor.WebService.Rest.Dravelo", "Pedido5"}}},
        {"Carga",
         {{dc + "Dominio.ObjetosDeValor.WebService.Carga", "Carga4"},
          {dc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "Carga3"}}},
        {"CargaCancelamento",
         {{dc + "Dominio.ObjetosDeValor.WebService.Carga", "CargaCancelamento4"},
          {dc + "Dominio.ObjetosDeValor.WebService.CargaCancelamento", "CargaCancelamento3"}}},
        {"UnidadeMedida",
         {{dc + "Dominio.Enumeradores", "UnidadeMedida2"},
          {dc + "Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida3"}}},
        {"ArrayOfPedido",
         {{dc + "Dominio.ObjetosDeValor.WebService.Carga", "ArrayOfPedido"},
          {dc + "Dominio.ObjetosDeValor.WebService.Rest.Dravelo", "ArrayOfPedido2"},
          {dc + "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "ArrayOfPedido3"},
          {dc + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "ArrayOfPedido4"}}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> found;
        for (const auto* e : types.findWireName(c.wire))
            if (e->module == "cargas" && !(asClass(*e) && asClass(*e)->base))
                found[e->ns] = e->internalName;
        // The whole maps are compared: a namespace too many fails just like a missing one.
        EXPECT_EQ(found, c.byNamespace) << c.wire;
    }
    // The same wire name is an enumeration in one namespace and a class in the other, so a caller
    // must look at the kind before it casts the type.
    EXPECT_EQ(types.find(cargas::typeinfo::UnidadeMedida2)->kind(), soap::TypeKind::Enumeration);
    EXPECT_EQ(types.find(cargas::typeinfo::UnidadeMedida3)->kind(), soap::TypeKind::Class);

    // Element classes: numbered where their plain name is taken, always under the contract's wire name.
    struct Pair {
        // References to the static descriptors, because the checks below compare their addresses.
        const soap::ClassInfo& contract;
        const soap::ClassInfo& element;
        const char* ns;
    };
    // The numbers of a pair follow no pattern: Carga2 belongs to Carga4, and plain Carga to
    // Carga3. The base pointer is the link between them, not the name.
    const Pair pairs[] = {
        {cargas::typeinfo::Carga4, cargas::typeinfo::Carga2, "Dominio.ObjetosDeValor.WebService.Carga"},
        {cargas::typeinfo::Carga3, cargas::typeinfo::Carga, "Dominio.ObjetosDeValor.WebService.Carga.Resumo"},
        {cargas::typeinfo::Veiculo4, cargas::typeinfo::Veiculo2, "Dominio.ObjetosDeValor.Embarcador.Frota"},
        {cargas::typeinfo::Veiculo3, cargas::typeinfo::Veiculo, "Dominio.ObjetosDeValor.WebService.Rest"},
    };
    for (const auto& p : pairs) {
        const auto* c = types.find(p.contract);
        const auto* e = types.find(p.element);
        ASSERT_TRUE(c && e) << p.contract.name;
        EXPECT_EQ(e->type, &p.element);
        EXPECT_EQ(p.element.base, &p.contract);
        EXPECT_EQ(c->ns, dc + p.ns) << p.contract.name;
        EXPECT_EQ(e->ns, c->ns) << p.element.name;
        EXPECT_EQ(e->wireName, c->wireName) << p.element.name;
        // Of the two classes under this key, classFor picks the contract and not the element
        // class.
        EXPECT_EQ(types.classFor(c->ns, c->wireName), &p.contract) << p.contract.name;
    }

    // Every class round-trips: its namespace and wire name give back its contract class.
    std::size_t classes = 0;
    for (const auto& e : types.entries()) {
        const auto* cls = asClass(e);
        if (e.module != "cargas" || !cls)
            continue;
        ++classes;
        // An element class is expected to lead to its base and a contract to itself, so both
        // entries of a pair give the same answer.
        const auto* contract = cls->base ? cls->base : cls;
        EXPECT_EQ(types.classFor(e.ns, e.wireName), contract) << e.internalName;
        // In contrast to classFor, this lookup gives all entries under the key. The search is by
        // address, so it proves that this very entry is among them.
        auto both = types.find(e.ns, e.wireName);
        EXPECT_NE(std::find(both.begin(), both.end(), &e), both.end()) << e.internalName;
    }
    // Makes sure the loop has really seen the classes; with a filter that matches nothing the
    // checks above would pass unseen.
    EXPECT_EQ(classes, 468u);
}

TEST(CargasRegistration, LoadRegistersTheClientOnceBeforeTheOtherClients)
{
    // Works on the process-wide registries. The first call may find them filled or not, so the
    // journal is measured after it and the later calls must add nothing.
    services::registerClients();
    auto before = soap::registries().journal().size();
    services::registerClients();
    // The client's own entry point must also notice that the client is registered, not just the
    // common one that calls for all clients.
    cargas::registerClient();
    EXPECT_EQ(soap::registries().journal().size(), before);
    EXPECT_EQ(ofModule(soap::registries(), "cargas").size(), 1056u);

    // Listed as a whole before the clients that follow it: invoices, transport documents, cargo
    // manifests.
    auto lines = soap::registries().lines();
    // The starting values suit the search: firstFollowing begins past the end, so that std::min
    // can lower it to the first match.
    std::size_t lastCargas = 0, firstFollowing = lines.size(), cargasLines = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // rfind with position 0 tests for a prefix. The tab belongs to it, so a module whose name
        // merely begins with the same letters does not match.
        if (lines[i].rfind("cargas\t", 0) == 0) {
            lastCargas = i;
            ++cargasLines;
        } else if (lines[i].rfind("nfe\t", 0) == 0 || lines[i].rfind("cte\t", 0) == 0 ||
                   lines[i].rfind("mdfe\t", 0) == 0) {
            firstFollowing = std::min(firstFollowing, i);
        }
    }
    EXPECT_EQ(cargasLines, 1056u);
    // The last line of this client stands before the first line of the three others, so no line of
    // theirs is mixed in with its block.
    EXPECT_LT(lastCargas, firstFollowing);
    auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    // A line has tab-separated parts: module, kind, namespace, wire name, C++ class and details.
    // The element class Veiculo2 reports 54 properties, the same number the field table has for
    // its contract Veiculo4.
    EXPECT_TRUE(has("cargas\tclass\t" + dc +
                    "Dominio.ObjetosDeValor.Embarcador.Frota\tVeiculo\t"
                    "kovra::services::cargas::Veiculo2\tproperties=54 element-of=Veiculo4"));
}
