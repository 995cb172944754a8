// The registries: lookups of the cargo-manifest client's wire names, and refused registrations.
#include "platform/soap/registry.h"
#include "platform/soap/remotable.h"
#include "services/mdfe/mdfe_client.h"

#include <gtest/gtest.h>

using namespace kovra;
namespace mdfe = kovra::services::mdfe;

namespace {

// Checks the SOAP registries from two sides. The lookup tests fill a registry with the
// cargo-manifest client's types through registerInto and ask for them by wire name, by type and by
// enumeration member. The registration tests start from an empty registry, made with the argument
// false, and feed it the small Item and IPing descriptions defined here. There the order matters:
// a class comes before its item names, a port type before its methods, a method before its
// parameters. A refused call throws RegistrationError, and the journal counts show that it left no
// record.
const std::string dc = "http://schemas.datacontract.org/2004/07/";

// Labels each entry with its internal name and the part of its namespace after the last slash, so
// Empresa3 in ".../07/Dominio.ObjetosDeValor" becomes "Empresa3 Dominio.ObjetosDeValor". The order
// of the entries is kept, because the tests compare it. A namespace without a slash would stay
// whole, since npos + 1 wraps to 0.
std::vector<std::string> classNames(const std::vector<const soap::TypeEntry*>& entries)
{
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const auto* e : entries)
        out.push_back(e->internalName + " " + e->ns.substr(e->ns.rfind('/') + 1));
    return out;
}

// A tiny contract and port type of the test's own.
struct Item final : soap::Remotable {
    const soap::ClassInfo& classInfo() const override;
};
bool always(const soap::Remotable&) { return true; }
std::unique_ptr<soap::Remotable> makeItem() { return std::make_unique<Item>(); }
// Declared ahead because the descriptions form a ring: itemProps points to itemArray, itemArray to
// itemClass, and itemClass back to itemProps.
extern const soap::ArrayInfo itemArray;
// Nome is the property that is not an array, which the refusal test relies on; Filhos is the one
// that can be given an item name.
const soap::PropertyInfo itemProps[] = {
    {"Nome", soap::ValueKind::String, &soap::xs::string, soap::pfNone, &always},
    {"Filhos", soap::ValueKind::Array, &itemArray, soap::pfOptional, &always},
};
// The 2 is the length of itemProps. The table is passed as a bare pointer, so the number has to
// change with it.
const soap::ClassInfo itemClass{{soap::TypeKind::Class, "Item", "test::Item"}, nullptr, itemProps, 2, &makeItem};
const soap::ArrayInfo itemArray{
    {soap::TypeKind::Array, "ArrayOfItem", "test::ArrayOfItem"}, soap::ValueKind::Contract, &itemClass};
const soap::ClassInfo& Item::classInfo() const { return itemClass; }

// The counts in ops and port follow these tables by hand: one parameter for Ping, none for Pong,
// two operations for the port.
const soap::ParamDecl pingParams[] = {{"texto", &soap::xs::string}};
const soap::OperationDecl ops[] = {{"Ping", pingParams, 1, &soap::xs::string}, {"Pong", nullptr, 0, &soap::xs::int_}};
const soap::InterfaceInfo port{"IPing", "test::IPing", "{00000000-0000-0000-0000-0000000000AB}", ops, 2};

} // namespace

TEST(Lookup, WireNameSharedByTwoContractsOfTheClient)
{
    soap::Registries reg;
    mdfe::registerInto(reg);
    const auto& types = reg.types();
    // Empresa: a contract in two namespaces; in each, the contract class and its element class.
    EXPECT_EQ(classNames(types.findWireName("Empresa")),
              (std::vector<std::string>{"Empresa3 Dominio.ObjetosDeValor", "Empresa Dominio.ObjetosDeValor",
                                        "Empresa4 Dominio.ObjetosDeValor.Embarcador.Pessoas",
                                        "Empresa2 Dominio.ObjetosDeValor.Embarcador.Pessoas"}));
    // find returned two entries for this namespace and name; classFor settles on the contract
    // class, the one listed first.
    EXPECT_EQ(types.classFor(dc + "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa"), &mdfe::typeinfo::Empresa4);
    EXPECT_EQ(types.classFor(dc + "Dominio.ObjetosDeValor", "Empresa"), &mdfe::typeinfo::Empresa3);
    // A namespace without an Empresa gives null, even though the wire name exists in other
    // namespaces.
    EXPECT_EQ(types.classFor(dc + "Dominio.ObjetosDeValor.Embarcador.Frota", "Empresa"), nullptr);
    const auto* empresa2 = types.find(mdfe::typeinfo::Empresa2);
    ASSERT_NE(empresa2, nullptr);
    EXPECT_EQ(empresa2->wireName, "Empresa");
    EXPECT_EQ(empresa2->externalName, "Empresa");
    const auto* empresa = types.find(mdfe::typeinfo::Empresa);
    EXPECT_EQ(empresa->externalName, ""); // its own name is the wire name
    EXPECT_EQ(types.find(mdfe::typeinfo::Pessoa2)->wireName, "Pessoa");
    // Reading a Veiculo makes the contract class, registered before its element class.
    auto veiculos = types.find(dc + "Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo");
    // Stops the test here on a wrong size, since the next lines index both elements.
    ASSERT_EQ(veiculos.size(), 2u);
    EXPECT_EQ(veiculos[0]->type, &mdfe::typeinfo::Veiculo2);
    EXPECT_EQ(veiculos[1]->type, &mdfe::typeinfo::Veiculo);
}

TEST(Lookup, ArraysEnumerationsAndItemNames)
{
    soap::Registries reg;
    mdfe::registerInto(reg);
    const auto& types = reg.types();
    const std::string arrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
    EXPECT_EQ(types.find(mdfe::typeinfo::ArrayOfMDFe)->ns, dc + "Dominio.ObjetosDeValor.WebService.MDFe");
    EXPECT_EQ(types.find(mdfe::typeinfo::ArrayOfint)->ns, arrays);
    EXPECT_EQ(types.find(mdfe::typeinfo::ArrayOfstring)->ns, arrays);
    EXPECT_EQ(types.find(mdfe::typeinfo::StreamBody)->ns, "http://schemas.microsoft.com/Message");
    // itemName returns a pointer, null when no item name is recorded, so it is dereferenced only
    // where a name is expected.
    EXPECT_EQ(*types.itemName(mdfe::typeinfo::MDFe2, "ProtocolosDeCTe"), "int");
    EXPECT_EQ(*types.itemName(mdfe::typeinfo::MDFe2, "ChavesDeCTe"), "string");
    EXPECT_EQ(*types.itemName(mdfe::typeinfo::PaginacaoOfMDFeUBGeyIFJ2, "Itens"), "MDFe");
    EXPECT_EQ(*types.itemName(mdfe::typeinfo::Veiculo2, "Reboques"), "Veiculo");
    EXPECT_EQ(types.itemName(mdfe::typeinfo::Veiculo, "Reboques"), nullptr); // held by the contract class

    using R = soap::RemotableTypeRegistry;
    EXPECT_EQ(R::memberName(mdfe::typeinfo::TipoContaBanco, 2), "Poupança");
    EXPECT_EQ(R::memberName(mdfe::typeinfo::TipoEmbarcacao, 50), "LançamentoDeLinhas");
    EXPECT_EQ(R::memberName(mdfe::typeinfo::ParametroRateioFormula, 0), "todos");
    EXPECT_EQ(R::memberName(mdfe::typeinfo::TipoPropostaMultimodal, 6), "TAkePayCabotagem");
    // An ordinal without a member gives nullopt, not an empty name.
    EXPECT_EQ(R::memberName(mdfe::typeinfo::TipoVeiculo, 2), std::nullopt);
    EXPECT_EQ(R::memberOrdinal(mdfe::typeinfo::TipoVeiculo, "Reboque"), 1u);
    // The registry's ordinal has to agree with the value of the C++ enumerator, here 1 on both
    // sides.
    EXPECT_EQ(static_cast<int>(mdfe::TipoVeiculo::Reboque), 1);
    // The same member name in two enumerations is two values.
    EXPECT_EQ(R::memberOrdinal(mdfe::typeinfo::TipoModalMDFe, "Todos"), 0u);
    EXPECT_EQ(R::memberOrdinal(mdfe::typeinfo::TipoCarroceria, "Todos"), 7u);
    EXPECT_EQ(R::memberOrdinal(mdfe::typeinfo::TipoCarroceria, "todos"), std::nullopt);
    EXPECT_EQ(types.find(mdfe::typeinfo::StatusMDFe)->ns, dc + "Dominio.Enumeradores");
    EXPECT_EQ(types.find(mdfe::typeinfo::OrgaoEmissorRG)->ns, dc + "Dominio.ObjetosDeValor.Enumerador");
}

TEST(Lookup, RuntimeKnowsTheXmlSchemaTypes)
{
    soap::Registries reg;
    // No client was registered here; a default-constructed Registries already holds the schema
    // types under the module "runtime".
    auto strings = reg.types().find(soap::xmlSchemaNamespace, "string");
    ASSERT_EQ(strings.size(), 1u);
    EXPECT_EQ(strings[0]->type, &soap::xs::string);
    EXPECT_EQ(strings[0]->module, "runtime");
    EXPECT_NE(reg.types().find(soap::xs::decimal), nullptr);
    // With false the journal starts at zero, so the counts in the tests below are made up of their
    // own registrations alone.
    EXPECT_EQ(soap::Registries(false).journal().size(), 0u);
}

TEST(Registry, ItemNameBeforeItsClassIsAnError)
{
    soap::Registries reg(false);
    EXPECT_THROW(reg.types().registerExternalPropName(itemClass, "Filhos", "Item"), soap::RegistrationError);
    EXPECT_TRUE(reg.journal().empty());
    reg.types().registerXSClass(itemClass, "urn:test", "Item");
    reg.types().registerExternalPropName(itemClass, "Filhos", "Item");
    EXPECT_EQ(*reg.types().itemName(itemClass, "Filhos"), "Item");
    // The class and its item name; the call refused before them is not counted.
    EXPECT_EQ(reg.journal().size(), 2u);
}

TEST(Registry, RefusedRegistrationsRecordNothing)
{
    soap::Registries reg(false);
    reg.types().registerXSClass(itemClass, "urn:test", "Item");
    reg.types().registerXSInfo(itemArray, "urn:test", "ArrayOfItem");
    auto& t = reg.types();
    // Another namespace does not make it a new registration: the type itself may be registered
    // once.
    EXPECT_THROW(t.registerXSClass(itemClass, "urn:other", "Item"), soap::RegistrationError); // twice
    EXPECT_THROW(t.registerXSInfo(itemArray, "urn:test", "ArrayOfItem"), soap::RegistrationError);
    EXPECT_THROW(t.registerXSInfo(itemClass, "urn:test", "Item"), soap::RegistrationError);    // a class
    EXPECT_THROW(t.registerExternalPropName(itemClass, "Nada", "x"), soap::RegistrationError); // no property
    EXPECT_THROW(t.registerExternalPropName(itemClass, "Nome", "x"), soap::RegistrationError); // not an array
    t.registerExternalPropName(itemClass, "Filhos", "Item");
    EXPECT_THROW(t.registerExternalPropName(itemClass, "Filhos", "Item"), soap::RegistrationError); // twice
    EXPECT_EQ(reg.journal().size(), 3u);
    // Two entries against three journal records, because an item name is attached to its class and
    // is no type of its own.
    EXPECT_EQ(t.entries().size(), 2u);

    auto& inv = reg.interfaces();
    EXPECT_THROW(inv.registerDefaultSOAPAction(port, "x"), soap::RegistrationError); // before the port type
    inv.registerInterface(port, "urn:ping", "utf-8");
    EXPECT_THROW(inv.registerInterface(port, "urn:ping", "utf-8"), soap::RegistrationError);
    // Pang is not among the operations in ops, so the port type's own description decides what can
    // be registered.
    EXPECT_THROW(inv.registerMethodInfo(port, "Pang", "", "PangResult", 0), soap::RegistrationError);
    EXPECT_THROW(inv.registerParamInfo(port, "Ping", "texto", "", {}, 0), soap::RegistrationError); // no method yet
    inv.registerMethodInfo(port, "Ping", "", "PingResult", soap::pfNillable);
    EXPECT_THROW(inv.registerParamInfo(port, "Ping", "outro", "", {}, 0), soap::RegistrationError);
    inv.registerParamInfo(port, "Ping", "texto", "", {}, soap::pfNillable);
    // PingResult is not in pingParams. It is accepted because registerMethodInfo named it as the
    // result of Ping, and it is then marked isResult.
    inv.registerParamInfo(port, "Ping", "PingResult", "", {"urn:ping", ""}, soap::pfNillable);
    EXPECT_THROW(inv.registerParamInfo(port, "Ping", "texto", "", {}, 0), soap::RegistrationError);
    // Three type records from above, plus the interface, the method and two parameters.
    EXPECT_EQ(reg.journal().size(), 3u + 4u);
    EXPECT_TRUE(inv.find(port)->method("Ping")->param("PingResult")->isResult);
}

TEST(Registry, SoapActionFromThePatternOrEmpty)
{
    soap::Registries reg(false);
    auto& inv = reg.interfaces();
    inv.registerInterface(port, "urn:ping", "");
    // The empty wire name leaves Ping under its own name, while Pong gets a different one; the
    // pattern below shows which name is used.
    inv.registerMethodInfo(port, "Ping", "", "", 0);
    inv.registerMethodInfo(port, "Pong", "PongWire", "", 0);
    // No pattern registered, or an empty one: every action is empty.
    EXPECT_EQ(inv.find(port)->soapAction("Ping"), "");
    inv.registerDefaultSOAPAction(port, "");
    EXPECT_EQ(inv.find(port)->soapAction("Ping"), "");
    EXPECT_EQ(inv.find(port)->soapAction("Pong"), "");
    auto lines = reg.lines();
    EXPECT_NE(lines.back().find("pattern=\"\""), std::string::npos) << lines.back();
    // Lines follow the order of registration: 0 is the interface, 1 is Ping, 2 is Pong and the
    // last is the pattern.
    EXPECT_NE(lines[1].find("action=\"\""), std::string::npos) << lines[1];
    // The pattern takes the operation's wire name.
    inv.registerDefaultSOAPAction(port, "urn:ping#%operationName%");
    // A second pattern is accepted, unlike a second class or method, and it also reaches methods
    // registered before it.
    EXPECT_EQ(inv.find(port)->soapAction("Ping"), "urn:ping#Ping");
    EXPECT_EQ(inv.find(port)->soapAction("Pong"), "urn:ping#PongWire");
    // The port was declared with "AB" in capitals; the lookup by GUID ignores case.
    EXPECT_EQ(inv.findByGuid("{00000000-0000-0000-0000-0000000000ab}"), inv.find(port));
    EXPECT_EQ(inv.findByGuid("00000000-0000-0000-0000-0000000000AC"), nullptr);
}

TEST(Registry, ModuleScopeLabelsRegistrations)
{
    soap::Registries reg(false);
    {
        // The label lasts as long as this object, so the array registered after the block has an
        // empty module.
        soap::ModuleScope outer("outer", reg);
        reg.types().registerXSClass(itemClass, "urn:test", "Item");
    }
    reg.types().registerXSInfo(itemArray, "urn:test", "ArrayOfItem");
    ASSERT_EQ(reg.journal().size(), 2u);
    EXPECT_EQ(reg.journal()[0].module, "outer");
    EXPECT_EQ(reg.journal()[1].module, "");
    // Fields are separated by tabs, and an empty module is written as a dash.
    EXPECT_EQ(reg.lines()[1], "-\tarray\turn:test\tArrayOfItem\ttest::ArrayOfItem\titems=Item");
}
