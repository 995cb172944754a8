// The trip-monitoring client: its three port types, the registration of its types in the fixed
// order, and the contracts with the occurrence rules of this service.
#include "registration_support.h"
#include "services/monitoramento/monitoramento_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace soap = kovra::soap;
namespace mon = kovra::services::monitoramento;
using soap::testing::shortName;

namespace {

// Serves both as the namespace for type lookups and as the prefix of the SOAP actions, as in the
// namespace followed by "/Autenticar".
const std::string serviceNs = "http://servicos.kovra.com.br/sivirafull/Service.asmx";

// Keeps the order in which the port declares its operations, so comparing the result with a list
// checks order and completeness together.
std::vector<std::string> operationNames(const soap::InterfaceInfo& port)
{
    std::vector<std::string> out;
    for (const auto& op : port.ops())
        out.emplace_back(op.name);
    return out;
}

// Compares the text of the names exactly. A name the port doesn't declare throws, which fails the
// running test with that name as the message instead of handing back a reference to nothing.
const soap::OperationDecl& operation(const soap::InterfaceInfo& port, const std::string& name)
{
    for (const auto& op : port.ops())
        if (name == op.name)
            return op;
    throw std::logic_error(name);
}

// "Login:string Senha:string IdUnidade:int ..."
std::string signature(const soap::OperationDecl& op)
{
    // The separator depends on whether out is still empty, so there is no leading or trailing
    // space, and an operation without parameters gives an empty string.
    std::string out;
    for (const auto& p : op.parameters())
        out += std::string(out.empty() ? "" : " ") + p.name + ":" + p.type->name;
    return out;
}

} // namespace

TEST(TripMonitoring, RegistersPortTypesThenTheFiftySevenTypesInOrder)
{
    // A registry of its own keeps this test independent of what other tests have loaded into the
    // shared one.
    soap::Registries reg;
    mon::registerInto(reg);
    // Each journal entry is reduced to its kind and name, in journal order, so the comparison
    // below covers the sequence as well as the set of registrations.
    std::vector<std::string> got;
    for (const auto* r : soap::testing::ofModule(reg, "monitoramento"))
        got.push_back(shortName(reg, *r));
    // Seven port entries come first, then fifty-seven for the types: 35 classes, 16 arrays and 6
    // item names. Each item name directly follows the class it belongs to. Where two types share a
    // wire name, their order here is the order in which SharedWireNames expects to find them, so
    // moving one of them affects both tests.
    const std::vector<std::string> expected = {
        "porttype SiviraFullWebServiceSoap",
        "soapaction SiviraFullWebServiceSoap",
        "invokeoptions SiviraFullWebServiceSoap",
        "porttype SiviraFullWebServiceHttpGet",
        "soapaction SiviraFullWebServiceHttpGet",
        "porttype SiviraFullWebServiceHttpPost",
        "soapaction SiviraFullWebServiceHttpPost",
        "class sgrRetornaReservasClienteResult2",
        "class ReturnDataset",
        "class ReturnDataset2",
        "array ArrayOfEntrega",
        "array ArrayOfTable1",
        "class sgrRetornaReservasCliente",
        "itemname sgrRetornaReservasCliente.Table",
        "class sgrRetornaReservasClienteResult",
        "array ArrayOfDestinatarioProgramacao",
        "class sgrAdicionarProgramacaoResult",
        "class Retorno2",
        "class Retorno",
        "class Table1",
        "class sgrCancelaProgramacaoResult2",
        "class sgrCancelaProgramacaoResult",
        "class sgrEditarProgramacaoResult",
        "class programacao",
        "itemname programacao.destinatarios",
        "class DestinatarioProgramacao",
        "class Viagem",
        "array ArrayOfAnomalia2",
        "array ArrayOfAnomalia",
        "array ArrayOfItemAnomalia",
        "class Anomalia",
        "itemname Anomalia.ItensDevolvidos",
        "class CoordenadaRoteiro",
        "class Indicadores",
        "array ArrayOfCoordenadaRoteiro",
        "class RoteiroViagem",
        "itemname RoteiroViagem.Coordenadas",
        "array ArrayOfEntregaPlanejada",
        "class ViagemPlanejada",
        "itemname ViagemPlanejada.Entregas",
        "class EntregaPlanejada",
        "class StatusVeiculo2",
        "class StatusVeiculo",
        "class ItemAnomalia",
        "array ArrayOfNotaEntregue2",
        "array ArrayOfNotaEntregue",
        "class NotaEntregue",
        "array ArrayOfIndicadores",
        "class Pessoa",
        "class Motorista",
        "class Item",
        "array ArrayOfNotaFiscal",
        "class Entrega",
        "array ArrayOfItem",
        "class NotaFiscal",
        "array ArrayOfItemDevolucao",
        "class RetornoDevolucao",
        "itemname RetornoDevolucao.ItensDevolvidos",
        "class ItemDevolucao",
        "array ArrayOfRetornoDevolucao2",
        "array ArrayOfRetornoDevolucao",
        "class Cliente",
        "class Transportadora",
        "class Produto",
    };
    // Comparing whole vectors makes a missing, an additional or a moved registration fail alike.
    EXPECT_EQ(got, expected);
    // Nothing of an operation or parameter is registered: the runtime's defaults apply.
    EXPECT_EQ(soap::testing::countKind(reg, "monitoramento", soap::RegistrationKind::Method), 0u);
    EXPECT_EQ(soap::testing::countKind(reg, "monitoramento", soap::RegistrationKind::Param), 0u);
}

TEST(TripMonitoring, PortTypes)
{
    soap::Registries reg;
    mon::registerInto(reg);
    // The registry is searched by the port's type information, and the result is a pointer that
    // has to be checked before use. The assertion therefore ends the test on null, while the
    // checks after it merely record their failures and go on.
    const auto* soapPort = reg.interfaces().find(mon::typeinfo::SiviraFullWebServiceSoap);
    ASSERT_NE(soapPort, nullptr);
    EXPECT_EQ(soapPort->ns, serviceNs);
    EXPECT_EQ(soapPort->encoding, "utf-8");
    EXPECT_TRUE(soapPort->documentStyle());
    // The action is built per operation: the service namespace, a slash and the operation name.
    EXPECT_EQ(soapPort->soapAction("Autenticar"), serviceNs + "/Autenticar");
    EXPECT_EQ(soapPort->guid, "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}");
    EXPECT_EQ(mon::typeinfo::SiviraFullWebServiceSoap.operationCount, 27u);
    // The two plain ports are held to the same expectations in one loop, and the port name is
    // added to the messages where a failure would otherwise not tell which one it was.
    for (const auto* plain :
         {&mon::typeinfo::SiviraFullWebServiceHttpGet, &mon::typeinfo::SiviraFullWebServiceHttpPost}) {
        const auto* e = reg.interfaces().find(*plain);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ns, serviceNs);
        EXPECT_EQ(e->encoding, "utf-8");
        EXPECT_FALSE(e->documentStyle()) << plain->name;
        // Each plain port does have a soapaction entry in the journal, yet the action it yields
        // for an operation is empty. The entry alone therefore doesn't mean that an action is
        // sent.
        EXPECT_EQ(e->soapAction("Autenticar"), "") << plain->name;
        EXPECT_EQ(plain->operationCount, 11u);
    }
    // These are the eleven names behind the operationCount checked above. Both plain ports must
    // declare them in this same order, so one list serves for the two comparisons.
    const std::vector<std::string> plainOps = {
        "sgrCancelaProgramacao",
        "sgrRetornaReservasCliente",
        "Autenticar",
        "GravarLog",
        "RetornarViagemDevolucao",
        "CancelarViagem",
        "RetornarAnomalias",
        "RetornarNFsEntregues",
        "RetornarStatusVeiculo",
        "ConsultarPlacaDisponivel",
        "CancelarViagemPlanejada",
    };
    EXPECT_EQ(operationNames(mon::typeinfo::SiviraFullWebServiceHttpGet), plainOps);
    EXPECT_EQ(operationNames(mon::typeinfo::SiviraFullWebServiceHttpPost), plainOps);
    EXPECT_EQ(reg.interfaces().find(mon::typeinfo::SiviraFullWebServiceHttpPost)->guid,
              "{6C49A10C-1583-6431-6EDC-3E776CC236E0}");
}

TEST(TripMonitoring, OperationsDifferAsDeclared)
{
    const auto& port = mon::typeinfo::SiviraFullWebServiceSoap;
    const auto& get = mon::typeinfo::SiviraFullWebServiceHttpGet;
    // One row ties an operation of a port to its parameter signature and its result type. A null
    // result stands for an operation that returns nothing, as with GravarLog.
    struct Case {
        const soap::InterfaceInfo* port;
        const char* op;
        std::string params;
        const soap::TypeInfo* result;
    };
    // Three operations take these same parameters. Importing and adding also share a result type,
    // while editing has its own, so the rows below differ in the last column alone.
    const std::string programacao =
        "Login:string Senha:string CNPJUnidade:string IdUnidade:int programacao:programacao";
    // The rows pin down near twins that are easy to mix up. CancelarViagem takes a Cnpj between
    // Identificador and Anomalia, which CancelarViagemPlanejada lacks; RetornarNFsEntregues has no
    // viagensCanceladas, unlike RetornarAnomalias. The same operation also differs between ports:
    // IdViagem of CancelarViagem is an int on the SOAP port and a string on the plain one, and the
    // result changes from Retorno2 to Retorno.
    const Case cases[] = {
        {&port, "sgrImportarProgramacao", programacao, &mon::typeinfo::sgrAdicionarProgramacaoResult},
        {&port, "sgrAdicionarProgramacao", programacao, &mon::typeinfo::sgrAdicionarProgramacaoResult},
        {&port, "sgrEditarProgramacao", programacao, &mon::typeinfo::sgrEditarProgramacaoResult},
        {&port, "RetornarNFsEntregues",
         "Login:string Senha:string CNPJEmissor:string viagemFechadas:boolean periodoHoras:int",
         &mon::typeinfo::ArrayOfNotaEntregue2},
        {&port, "RetornarViagemDevolucao",
         "Login:string Senha:string CNPJEmissor:string viagemFechadas:boolean viagensCanceladas:boolean periodoHoras:int",
         &mon::typeinfo::ArrayOfRetornoDevolucao2},
        {&port, "RetornarAnomalias",
         "Login:string Senha:string CNPJEmissor:string viagemFechadas:boolean viagensCanceladas:boolean periodoHoras:int",
         &mon::typeinfo::ArrayOfAnomalia2},
        {&port, "CancelarViagem",
         "Login:string Senha:string IdViagem:int Identificador:string Cnpj:string Anomalia:string",
         &mon::typeinfo::Retorno2},
        {&port, "CancelarViagemPlanejada",
         "Login:string Senha:string IdViagem:int Identificador:string Anomalia:string", &mon::typeinfo::Retorno2},
        {&port, "ConsultaIndicadores",
         "Login:string Senha:string IdUnidade:int TipoRetorno:string CNPJTransportadora:string InicioPeriodo:dateTime "
         "FimPeriodo:dateTime",
         &mon::typeinfo::ArrayOfIndicadores},
        {&port, "sgrCancelaProgramacao",
         "Login:string Senha:string CNPJUnidade:string IdUnidade:int cdProgramacao:string cdMotivoCancelaProg:string "
         "dsDetalhamentoCancela:string dsEmail:string",
         &mon::typeinfo::sgrCancelaProgramacaoResult2},
        {&port, "GravarLog", "Login:string Senha:string Texto:string Arquivo:string", nullptr},
        // The plain bindings carry every parameter as text and return the element classes and plain arrays.
        {&get, "sgrRetornaReservasCliente",
         "Login:string Senha:string CNPJUnidade:string IdUnidade:string dtInicial:string dtFinal:string",
         &mon::typeinfo::sgrRetornaReservasClienteResult},
        {&get, "RetornarAnomalias",
         "Login:string Senha:string CNPJEmissor:string viagemFechadas:string viagensCanceladas:string periodoHoras:string",
         &mon::typeinfo::ArrayOfAnomalia},
        {&get, "CancelarViagem",
         "Login:string Senha:string IdViagem:string Identificador:string Cnpj:string Anomalia:string",
         &mon::typeinfo::Retorno},
        {&get, "RetornarStatusVeiculo", "Login:string Senha:string Placa:string", &mon::typeinfo::StatusVeiculo},
        {&get, "GravarLog", "Login:string Senha:string Texto:string Arquivo:string", nullptr},
    };
    for (const auto& c : cases) {
        // An operation missing from the port throws here and ends the whole test, so the rows
        // after it are not checked in that run.
        const auto& op = operation(*c.port, c.op);
        EXPECT_EQ(signature(op), c.params) << c.port->name << "." << c.op;
        // Results are compared by the address of their type information, not by name. That is what
        // tells Retorno2 from Retorno, which go by the same wire name.
        EXPECT_EQ(op.result, c.result) << c.port->name << "." << c.op;
    }
    // The indicators query appears in the cases for the SOAP port, so its absence is checked here
    // on the HTTP GET side.
    auto getOps = operationNames(get);
    EXPECT_EQ(std::find(getOps.begin(), getOps.end(), "ConsultaIndicadores"), getOps.end());
}

TEST(TripMonitoring, SharedWireNames)
{
    soap::Registries reg;
    mon::registerInto(reg);
    const auto& types = reg.types();
    // Both results name their property ReturnDataset, but each points to a different class. Code
    // that goes by the property name alone would take one dataset type for the other.
    EXPECT_EQ(mon::typeinfo::sgrEditarProgramacaoResult.property("ReturnDataset")->type,
              &mon::typeinfo::ReturnDataset2);
    EXPECT_EQ(mon::typeinfo::sgrAdicionarProgramacaoResult.property("ReturnDataset")->type,
              &mon::typeinfo::ReturnDataset);
    // Asked for a single class, the lookup by wire name gives ReturnDataset, the one registered
    // earlier. ReturnDataset2 carries the same wire name and is found through its own type
    // information.
    EXPECT_EQ(types.classFor(serviceNs, "ReturnDataset"), &mon::typeinfo::ReturnDataset);
    EXPECT_EQ(types.find(mon::typeinfo::ReturnDataset2)->wireName, "ReturnDataset");
    // Each of these wire names holds two registrations in the service namespace, in this order.
    const std::vector<std::pair<std::string, std::vector<std::string>>> twice = {
        {"Retorno", {"Retorno2", "Retorno"}},
        {"StatusVeiculo", {"StatusVeiculo2", "StatusVeiculo"}},
        {"sgrCancelaProgramacaoResult", {"sgrCancelaProgramacaoResult2", "sgrCancelaProgramacaoResult"}},
        {"sgrRetornaReservasClienteResult", {"sgrRetornaReservasClienteResult2", "sgrRetornaReservasClienteResult"}},
        {"ReturnDataset", {"ReturnDataset", "ReturnDataset2"}},
        {"ArrayOfAnomalia", {"ArrayOfAnomalia2", "ArrayOfAnomalia"}},
        {"ArrayOfNotaEntregue", {"ArrayOfNotaEntregue2", "ArrayOfNotaEntregue"}},
        {"ArrayOfRetornoDevolucao", {"ArrayOfRetornoDevolucao2", "ArrayOfRetornoDevolucao"}},
    };
    // Looking up a namespace and a wire name yields a list of entries, unlike the lookup by type
    // information, which yields one. The internal names tell the entries apart, and their order
    // follows the registration order.
    for (const auto& [wire, names] : twice) {
        std::vector<std::string> got;
        for (const auto* e : types.find(serviceNs, wire))
            got.push_back(e->internalName);
        EXPECT_EQ(got, names) << wire;
    }
    // Only four contracts have an element class.
    std::size_t elementClasses = 0;
    // The order of the conditions matters: the kind has to be known as Class before the cast to
    // ClassInfo, and the short-circuit keeps the cast away from arrays. A base that isn't null is
    // what counts a class as having an element class.
    for (const auto& e : types.entries())
        if (e.module == "monitoramento" && e.kind() == soap::TypeKind::Class &&
            static_cast<const soap::ClassInfo*>(e.type)->base)
            ++elementClasses;
    EXPECT_EQ(elementClasses, 4u);
}

TEST(TripMonitoring, DatasetSchemaIsSharedAndReleasedWithItsHolders)
{
    // The reference flag marks the schema as a property whose document can have several holders,
    // which the rest of this test exercises with two datasets.
    EXPECT_EQ(mon::typeinfo::ReturnDataset.property("schema")->flags, soap::pfRef);
    EXPECT_EQ(mon::typeinfo::ReturnDataset2.property("schema")->flags, soap::pfRef);
    auto doc = soap::XmlDocument::fromText("<xs:schema id=\"NewDataSet\"/>");
    // The weak pointer observes the document without keeping it alive, so it expires exactly when
    // the last holder lets go.
    std::weak_ptr<const soap::XmlDocument> watch = doc;
    auto adicionar = std::make_unique<mon::sgrAdicionarProgramacaoResult>();
    auto dataset = std::make_unique<mon::ReturnDataset>();
    // Passing doc without a move leaves the local handle valid, which is needed because the second
    // dataset receives the same document further down.
    dataset->setSchema(doc);
    adicionar->setReturnDataset(std::move(dataset));
    auto editar = std::make_unique<mon::sgrEditarProgramacaoResult>();
    auto dataset2 = std::make_unique<mon::ReturnDataset2>();
    // The move gives up the local handle. From here on the two datasets are the holders; a handle
    // left in doc would keep the document alive and the final check would fail.
    dataset2->setSchema(std::move(doc));
    editar->setReturnDataset(std::move(dataset2));
    // Destroys the first result together with the dataset it owns, and with that one share of the
    // document.
    adicionar.reset();
    ASSERT_FALSE(watch.expired()); // still held by the other result
    EXPECT_EQ(editar->ReturnDataset()->schema()->xml(), "<xs:schema id=\"NewDataSet\"/>");
    // The second result takes the last share with it, so the document has to be gone right
    // afterwards.
    editar.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(TripMonitoring, NewRetornoStoresIdAndNoText)
{
    // A new object already tells value fields from text fields: Id counts as stored with its value
    // 0, while the two texts count as absent until they are set.
    mon::Retorno2 r;
    const auto& info = mon::typeinfo::Retorno2;
    EXPECT_EQ(info.property("Id")->flags, soap::pfNone);
    EXPECT_TRUE(info.property("Id")->stored(r));
    EXPECT_EQ(r.Id(), 0);
    EXPECT_FALSE(info.property("Mensagem")->stored(r));
    EXPECT_FALSE(info.property("Identificador")->stored(r));
    EXPECT_EQ(info.property("Mensagem")->flags, soap::pfOptional);
    // An empty string is still a value. Setting it turns the text from absent into stored, so
    // whether a text is written depends on its having been set, not on its length.
    r.setMensagem("");
    EXPECT_TRUE(info.property("Mensagem")->stored(r));
    // Value fields marked nillable keep their value and are always written.
    mon::Viagem v;
    EXPECT_EQ(mon::typeinfo::Viagem.property("IdCliente")->flags, soap::pfNillable);
    EXPECT_TRUE(mon::typeinfo::Viagem.property("IdCliente")->stored(v));
    // The delivery list of a new trip is not stored and is marked optional, in contrast to
    // IdCliente, which is stored without having been set.
    EXPECT_FALSE(mon::typeinfo::Viagem.property("Entregas")->stored(v));
    EXPECT_EQ(mon::typeinfo::Viagem.property("Entregas")->flags, soap::pfOptional);
    EXPECT_EQ(mon::typeinfo::CoordenadaRoteiro.property("Orderm")->kind, soap::ValueKind::Int);
    // Two fields called Sequencia differ in range: the unsigned byte of an item ends at 255, the
    // short of a delivery at 32767. A number valid for a delivery may thus not fit an item.
    EXPECT_EQ(mon::typeinfo::Item.property("Sequencia")->kind, soap::ValueKind::UnsignedByte);
    EXPECT_EQ(mon::typeinfo::Entrega.property("Sequencia")->kind, soap::ValueKind::Short);
}

TEST(TripMonitoring, TripWithDeliveriesInvoicesAndItemsIsFreedWhole)
{
    // The counter covers the whole process, so the test works with the difference from this
    // starting value rather than with absolute numbers.
    const std::size_t baseline = soap::liveObjectCount();
    {
        auto viagem = std::make_unique<mon::Viagem>();
        viagem->setEstimativaInicio(std::make_unique<soap::DateTime>(2026, 12, 17, 8));
        viagem->setPeso(std::make_unique<soap::Decimal>("1250.5"));
        // Lists are filled as local values and then moved into their owner, from the innermost
        // outwards: items into the invoice, invoices into the delivery, deliveries into the trip.
        mon::ArrayOfEntrega entregas;
        for (int e = 0; e < 2; ++e) {
            auto entrega = std::make_unique<mon::Entrega>();
            entrega->setLatitude(std::make_unique<soap::Decimal>("-23.5"));
            mon::ArrayOfNotaFiscal notas;
            auto nota = std::make_unique<mon::NotaFiscal>();
            mon::ArrayOfItem itens;
            for (int i = 0; i < 3; ++i) {
                auto item = std::make_unique<mon::Item>();
                item->setQuantidade(std::make_unique<soap::Decimal>(i + 1));
                item->setValidoAte(std::make_unique<soap::DateTime>(2027, 1, 1));
                itens.append(std::move(item));
            }
            nota->setItens(std::move(itens));
            notas.append(std::move(nota));
            // A list accepts a null entry. It adds no object to the count, and freeing the list
            // has to cope with it.
            notas.append(nullptr);
            entrega->setNotasFiscais(std::move(notas));
            entregas.append(std::move(entrega));
        }
        // With the deliveries in place the tree holds 27 objects: 3 for the trip and its two
        // values, and 12 for each of the two deliveries. The lists themselves and the null entries
        // are not part of the sum.
        viagem->setEntregas(std::move(entregas));
        // 1 trip, 2 values; per delivery 1 + 1 value, 1 invoice, 3 items with 2 values each.
        EXPECT_EQ(soap::liveObjectCount(), baseline + 3 + std::size_t{2} * (2 + 1 + 3 * 3));
    }
    // The trip has left its scope here, so a count above the baseline would mean that some part of
    // the tree was not freed with it.
    EXPECT_EQ(soap::liveObjectCount(), baseline);
}
