// The generator's constructs beyond the transport-management pattern, generated from
// generator_features.soap, compiled here and used: in-out and out parameters, operations without a
// result or method information, element-class results, shared wire names, XML documents held by
// shared reference, named text types and a result entry's item name.
#include "registration_support.h"
#include "services/features/features_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace soap = kovra::soap;
namespace ft = kovra::services::features;
using soap::testing::shortName;

namespace {

// A port type implementation standing in for the service: it answers like one, so that the
// interface is used as a caller uses it.
class Servico final : public ft::IServico {
public:
    // Keeps the text so that a test can see the call arrived, as there is no result to look at.
    void Registrar(const std::string& texto) override { registrado = texto; }
    // Overwrites dados without reading what came in, and puts nome into the new value so that a
    // test can tell that the argument got through.
    soap::Variant Trocar(const std::string& nome, soap::Variant& dados, std::int32_t& erros) override
    {
        dados = std::string("devolvido a ") + nome;
        erros = 3;
        // The explicit 64-bit type matters: the test compares with a Variant built from the same
        // type.
        return std::int64_t{7};
    }
    std::unique_ptr<ft::Resposta> Responder() override
    {
        auto r = std::make_unique<ft::Resposta>();
        r->setCodigo(200);
        return r;
    }
    ft::Etiqueta Etiquetar(const std::string& chave) override { return {"<" + chave + ">"}; }
    // Copies the characters one by one into bytes, so "xy" comes back as the two bytes 'x' and
    // 'y'.
    std::vector<std::uint8_t> Baixar(const std::string& chave) override { return {chave.begin(), chave.end()}; }
    // The request is const and keeps its items, so the answer is built from new Peca objects that
    // take over only the name. Each one is moved into the array, which owns it from then on.
    ft::ArrayOfPeca executar(const ft::Pedido& pedido) override
    {
        ft::ArrayOfPeca out;
        for (const auto& item : pedido.itens()) {
            auto copy = std::make_unique<ft::Peca>();
            copy->setNome(item->nome());
            out.append(std::move(copy));
        }
        return out;
    }

    std::string registrado;
};

// Finds an operation's descriptor by name. The name is turned into a std::string because == on two
// char pointers would compare addresses. An unknown name throws, as a returned reference has no
// null value to stand for "not found".
const soap::OperationDecl& op(const char* name)
{
    for (const auto& o : ft::typeinfo::IServico.ops())
        if (std::string(o.name) == name)
            return o;
    throw std::logic_error(name);
}

} // namespace

TEST(GeneratorFeatures, InOutAndOutParametersAreTakenByReference)
{
    // Checked while compiling: if the generator changes this signature, the test program no longer
    // builds.
    static_assert(std::is_same_v<decltype(&ft::IServico::Trocar),
                                 soap::Variant (ft::IServico::*)(const std::string&, soap::Variant&, std::int32_t&)>);
    Servico impl;
    ft::IServico& port = impl;
    soap::Variant dados = std::string("enviado");
    // Starts at a value the implementation never sets, so the 3 expected below can only come from
    // the call.
    std::int32_t erros = -1;
    EXPECT_EQ(port.Trocar("Ana", dados, erros), soap::Variant(std::int64_t{7}));
    EXPECT_EQ(dados, soap::Variant(std::string("devolvido a Ana")));
    EXPECT_EQ(erros, 3);

    // In C++ the in-out and the out parameter look the same, both plain non-const references. Only
    // the descriptor tells them apart, so the directions are checked there.
    auto params = op("Trocar").parameters();
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].direction, soap::ParamDirection::In);
    EXPECT_EQ(params[1].direction, soap::ParamDirection::InOut);
    EXPECT_EQ(params[2].direction, soap::ParamDirection::Out);
}

TEST(GeneratorFeatures, OperationWithoutResult)
{
    static_assert(std::is_same_v<decltype(&ft::IServico::Registrar), void (ft::IServico::*)(const std::string&)>);
    Servico impl;
    // The call goes through the interface, as Servico is only one implementation of it.
    static_cast<ft::IServico&>(impl).Registrar("linha de log");
    EXPECT_EQ(impl.registrado, "linha de log");
    EXPECT_EQ(op("Registrar").result, nullptr);
}

TEST(GeneratorFeatures, ResultsNameElementClassesTextTypesAndByteSequences)
{
    // The element class derives from the contract class, and it is the element class that
    // Responder names as its result, both in its signature and in its descriptor.
    static_assert(std::is_base_of_v<ft::Resposta2, ft::Resposta>);
    Servico impl;
    ft::IServico& port = impl;
    std::unique_ptr<ft::Resposta> r = port.Responder();
    EXPECT_EQ(r->codigo(), 200);
    // Descriptors are compared by address: each type has one descriptor object, and the object
    // returned must report that of its own class, not that of its base Resposta2.
    EXPECT_EQ(&r->classInfo(), &ft::typeinfo::Resposta);
    EXPECT_EQ(op("Responder").result, &ft::typeinfo::Resposta);

    EXPECT_EQ(port.Etiquetar("a"), ft::Etiqueta{"<a>"});
    EXPECT_EQ(op("Etiquetar").result, &ft::typeinfo::Etiqueta);
    EXPECT_EQ(port.Baixar("xy"), (std::vector<std::uint8_t>{'x', 'y'}));
    EXPECT_EQ(op("Baixar").result, &soap::xs::base64Binary);
}

TEST(GeneratorFeatures, OnlyOperationsWithMethodInformationRegisterIt)
{
    // Each test fills registries of its own, so entries from another test can't change the counts.
    soap::Registries reg;
    ft::registerInto(reg);
    const auto* port = reg.interfaces().find(ft::typeinfo::IServico);
    ASSERT_NE(port, nullptr);
    // The interface has six operations, but only executar declares method information. ASSERT
    // guards the indexing that follows.
    ASSERT_EQ(port->methods.size(), 1u);
    const auto& executar = port->methods[0];
    EXPECT_EQ(executar.name, "executar");
    EXPECT_EQ(executar.returnName, "retorno");
    EXPECT_EQ(executar.flags, soap::pfOptional | soap::pfUnqualified);
    // The result is kept in the same list as the parameters, after them and marked isResult. One
    // parameter and one result entry therefore make two.
    ASSERT_EQ(executar.params.size(), 2u);
    EXPECT_EQ(executar.params[0].name, "pedido");
    EXPECT_EQ(executar.params[0].flags, soap::pfUnqualified);
    EXPECT_TRUE(executar.params[1].isResult);
    EXPECT_EQ(executar.params[1].arrayItemName, "linha");
    // Without method information an operation still has its SOAP action.
    EXPECT_EQ(port->soapAction("Registrar"), "urn:features#Registrar");
    EXPECT_EQ(port->encoding, "");
    EXPECT_FALSE(port->documentStyle());
}

TEST(GeneratorFeatures, ContractsWithoutElementClass)
{
    soap::Registries reg;
    ft::registerInto(reg);
    for (const auto* cls : {&ft::typeinfo::Peca, &ft::typeinfo::Pedido}) {
        // A contract that has an element class shares its wire name with it, as Resposta2 does
        // with Resposta. Without one there is no base, and the lookup by wire name finds a single
        // type.
        EXPECT_EQ(cls->base, nullptr) << cls->name;
        EXPECT_EQ(reg.types().find("urn:features", cls->name).size(), 1u) << cls->name;
    }
    EXPECT_EQ(ft::typeinfo::Conjunto.base, nullptr);
    // The item name is the one declared, not the wire name of the items.
    EXPECT_EQ(*reg.types().itemName(ft::typeinfo::Pedido, "itens"), "linha");
    // The flags are compared as a whole, so an extra flag fails this just as a missing one does.
    EXPECT_EQ(ft::typeinfo::Pedido.property("itens")->flags,
              soap::pfOptional | soap::pfUnbounded | soap::pfNillable | soap::pfUnqualified);
}

TEST(GeneratorFeatures, SharedWireNameHoldsBothTypesTheFirstReads)
{
    soap::Registries reg;
    ft::registerInto(reg);
    // Both types are found under the one wire name, in the order in which they were registered.
    // classFor below has to choose one and gives the first, so swapping the two in the
    // registration would change its answer.
    auto conjuntos = reg.types().find("urn:features", "Conjunto");
    ASSERT_EQ(conjuntos.size(), 2u);
    EXPECT_EQ(conjuntos[0]->type, &ft::typeinfo::Conjunto);
    EXPECT_EQ(conjuntos[1]->type, &ft::typeinfo::Conjunto2);
    EXPECT_EQ(reg.types().classFor("urn:features", "Conjunto"), &ft::typeinfo::Conjunto);
    auto arrays = reg.types().find("urn:features", "ArrayOfPeca");
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[1]->type, &ft::typeinfo::ArrayOfPeca2);
}

TEST(GeneratorFeatures, DocumentOutlivesOneHolderAndGoesWithTheLast)
{
    EXPECT_EQ(ft::typeinfo::Conjunto.property("schema")->flags, soap::pfRef);
    EXPECT_EQ(ft::typeinfo::Conjunto.property("schema")->kind, soap::ValueKind::Document);
    // Watches the document without keeping it alive, which is what lets the test see the moment it
    // goes.
    std::weak_ptr<const soap::XmlDocument> watch;
    // Held by pointer so that each holder can be destroyed at a chosen point with reset().
    auto first = std::make_unique<ft::Conjunto>();
    auto second = std::make_unique<ft::Conjunto2>();
    EXPECT_EQ(first->schema(), nullptr);
    {
        // The local reference ends with this block. After it only the two holders keep the
        // document: the first reset leaves one, the second none.
        auto doc = soap::XmlDocument::fromText("<xs:schema id=\"NewDataSet\"/>");
        watch = doc;
        first->setSchema(doc);
        second->setSchema(doc);
    }
    EXPECT_TRUE(first->schema_Specified()); // required: always written
    first.reset();
    // ASSERT, because the next line reads the document through the remaining holder.
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(second->schema()->xml(), "<xs:schema id=\"NewDataSet\"/>");
    second.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(GeneratorFeatures, RegistrationSequence)
{
    soap::Registries reg(false);
    ft::registerInto(reg);
    std::vector<std::string> got;
    for (const auto& r : reg.journal())
        got.push_back(shortName(reg, r));
    // The complete journal in order: the port type with its operation entries first, then the
    // types, and the item name right after the class it belongs to. A registration that is added,
    // lost or moved fails the comparison.
    const std::vector<std::string> expected = {
        "porttype IServico",
        "soapaction IServico",
        "operation executar",
        "parameter executar.pedido",
        "parameter executar.retorno",
        "simple Etiqueta",
        "class Peca",
        "array ArrayOfPeca",
        "array ArrayOfPeca2",
        "class Resposta2",
        "class Resposta",
        "class Conjunto",
        "class Conjunto2",
        "class Pedido",
        "itemname Pedido.itens",
    };
    EXPECT_EQ(got, expected);
    ASSERT_EQ(reg.modules().size(), 1u);
    EXPECT_EQ(reg.modules()[0].name, "features");
    // The module's count covers every entry of the journal, 15 here, the entries of the port type
    // included.
    EXPECT_EQ(reg.modules()[0].count, expected.size());
}
