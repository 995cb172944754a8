// The seven partner clients: per port type its namespace, encoding, style, one operation's SOAP
// action and its registrations; the freight-payment operation's entries; the contracts.
#include "registration_support.h"
#include "services/averbacao/averbacao_client.h"
#include "services/cep/cep_client.h"
#include "services/dadosnfe/dadosnfe_client.h"
#include "services/notasrecebidas/notasrecebidas_client.h"
#include "services/pagamentofrete/pagamentofrete_client.h"
#include "services/rastreabilidade/rastreabilidade_client.h"
#include "services/rotas/rotas_client.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace soap = kovra::soap;
namespace svc = kovra::services;
using soap::testing::ofModule;
using soap::testing::shortName;

namespace {

// Registers partner SOAP clients into registries local to a test and compares the resulting
// entries and journal with literal expectations. A row of this struct drives the parameterized
// test: registerInto fills the registries, port selects the entry to inspect, and module filters
// the journal. The separate tests below look closer at flags, presence of properties, object
// lifetime and operation signatures, partly on the static type descriptors, which need no
// registration first. Rows are brace-initialized by position, so a field inserted in the middle
// shifts the values after it.
struct PartnerCase {
    // Serves both as the journal filter and as the name of the test instance, so it has to be
    // unique among the rows and made of characters GoogleTest accepts in a test name.
    const char* module;
    void (*registerInto)(soap::Registries&);
    const soap::InterfaceInfo* port;
    const char* ns;
    const char* encoding;
    // The three rows with false here (cep, notasrecebidas, averbacao) are also the ones whose
    // registrations list no invokeoptions.
    bool document;
    const char* operation;
    // An empty string is a real expectation: the operation must yield an empty SOAP action, as for
    // rastreabilidade and pagamentofrete.
    const char* action;
    // Compared as a whole vector, so a missing, extra or reordered registration fails the row.
    std::vector<std::string> registrations;
};

// Turns the module's journal records into owned strings in journal order, so the result can be
// compared and printed without referring back to the registries.
std::vector<std::string> registrationsOf(const soap::Registries& reg, const char* module)
{
    std::vector<std::string> out;
    for (const auto* r : ofModule(reg, module))
        out.push_back(shortName(reg, *r));
    return out;
}

// Holds no state; the registries are built inside the test body, so no row sees another row's
// registrations.
class Partner : public ::testing::TestWithParam<PartnerCase> {};

} // namespace

TEST_P(Partner, RegistersItsPortTypeAsDeclared)
{
    const auto& c = GetParam();
    soap::Registries reg;
    c.registerInto(reg);
    // The lookup goes by type descriptor, not by name, which ties the registered entry to the port
    // type the row names.
    const auto* e = reg.interfaces().find(*c.port);
    // Fatal on purpose, since the checks below dereference the entry.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ns, c.ns);
    EXPECT_EQ(e->encoding, c.encoding);
    EXPECT_EQ(e->documentStyle(), c.document);
    // One operation stands as a sample for the port type. The rows show differing shapes: cep
    // joins namespace and operation with a hash sign, while dadosnfe puts the operation straight
    // after the namespace's final slash.
    EXPECT_EQ(e->soapAction(c.operation), c.action);
    EXPECT_EQ(registrationsOf(reg, c.module), c.registrations);
}

// A new partner is covered by adding a row. The lambda at the end names instances by module,
// giving for example PortTypes/Partner.RegistersItsPortTypeAsDeclared/cep.
INSTANTIATE_TEST_SUITE_P(
    PortTypes, Partner,
    ::testing::Values(
        PartnerCase{"rastreabilidade",
                    &svc::rastreabilidade::registerInto,
                    &svc::rastreabilidade::typeinfo::LeitorCarnesWS,
                    "http://rastreabilidade.kovra.com.br/",
                    "UTF-8",
                    true,
                    "xml",
                    "",
                    {"porttype LeitorCarnesWS", "soapaction LeitorCarnesWS", "invokeoptions LeitorCarnesWS"}},
        PartnerCase{"cep",
                    &svc::cep::registerInto,
                    &svc::cep::typeinfo::ISDMCep,
                    "urn:U_SDM-ISDMCep",
                    "utf-8",
                    false,
                    "ConsultaCep",
                    "urn:U_SDM-ISDMCep#ConsultaCep",
                    {"porttype ISDMCep", "soapaction ISDMCep", "class CepStruct", "array CepStructArray"}},
        PartnerCase{"dadosnfe",
                    &svc::dadosnfe::registerInto,
                    &svc::dadosnfe::typeinfo::InvoiceCareServicesSoap,
                    "http://tempuri.org/",
                    "utf-8",
                    true,
                    "ObterDadosNFe",
                    "http://tempuri.org/ObterDadosNFe",
                    {"porttype InvoiceCareServicesSoap", "soapaction InvoiceCareServicesSoap",
                     "invokeoptions InvoiceCareServicesSoap", "simple ObterDadosNFeResult",
                     "simple ObterListagemNFeResult"}},
        PartnerCase{"notasrecebidas",
                    &svc::notasrecebidas::registerInto,
                    &svc::notasrecebidas::typeinfo::ISDM,
                    "urn:U_SDM-ISDM",
                    "utf-8",
                    false,
                    "XmlArmazenado",
                    "urn:U_SDM-ISDM#XmlArmazenado",
                    {"porttype ISDM", "soapaction ISDM", "class NFeStruct", "array NFeStructArray"}},
        PartnerCase{"rotas",
                    &svc::rotas::registerInto,
                    &svc::rotas::typeinfo::VisiLog_Rotas_PRO_WSSoap,
                    "http://tempuri.org/",
                    "utf-8",
                    true,
                    "getRotasPer",
                    "http://tempuri.org/getRotasPer",
                    {"porttype VisiLog_Rotas_PRO_WSSoap", "soapaction VisiLog_Rotas_PRO_WSSoap",
                     "invokeoptions VisiLog_Rotas_PRO_WSSoap"}},
        PartnerCase{"pagamentofrete",
                    &svc::pagamentofrete::registerInto,
                    &svc::pagamentofrete::typeinfo::WSTransacional,
                    "http://pagamentofrete.kovra.com.br",
                    "",
                    true,
                    "execute",
                    "",
                    {"porttype WSTransacional", "soapaction WSTransacional", "invokeoptions WSTransacional",
                     "operation execute", "parameter execute.arg0", "parameter execute.return", "array responseTO",
                     "class requestTO", "itemname requestTO.fields", "class fieldTO"}},
        PartnerCase{"averbacao",
                    &svc::averbacao::registerInto,
                    &svc::averbacao::typeinfo::ATMWebSvrPortType,
                    "urn:ATMWebSvr",
                    "ISO-8859-1",
                    false,
                    "averbaNFe20",
                    "urn:ATMWebSvr#averbaNFe20",
                    {"porttype ATMWebSvrPortType", "soapaction ATMWebSvrPortType"}}),
    [](const auto& instance) { return std::string(instance.param.module); });

TEST(Partners, FreightPaymentEntries)
{
    soap::Registries reg;
    svc::pagamentofrete::registerInto(reg);
    const auto* port = reg.interfaces().find(svc::pagamentofrete::typeinfo::WSTransacional);
    ASSERT_NE(port, nullptr);
    const auto* execute = port->method("execute");
    ASSERT_NE(execute, nullptr);
    EXPECT_EQ(execute->returnName, "return");
    // Equality on the whole flag word, so an additional bit fails as surely as a missing one.
    EXPECT_EQ(execute->flags, soap::pfOptional | soap::pfUnqualified);
    // One real parameter plus the result, which is registered as a parameter entry too and comes
    // last. Fatal, because both are indexed below.
    ASSERT_EQ(execute->params.size(), 2u);
    EXPECT_EQ(execute->params[0].name, "arg0");
    EXPECT_EQ(execute->params[0].flags, soap::pfUnqualified);
    EXPECT_EQ(execute->params[0].arrayItemName, "");
    EXPECT_TRUE(execute->params[1].isResult);
    EXPECT_EQ(execute->params[1].flags, soap::pfUnqualified);
    // The result carries the element name for its array items, whereas arg0 is expected to have
    // none.
    EXPECT_EQ(execute->params[1].arrayItemName, "fields");

    const auto& request = svc::pagamentofrete::typeinfo::requestTO;
    // The two flag words overlap: 15 is 8+4+2+1 and 9 is 8+1, so fields has both bits of context
    // and two more.
    EXPECT_EQ(request.property("fields")->flags, 15u);
    EXPECT_EQ(request.property("context")->flags, 9u);
    // Read from the registries rather than the descriptor, so this depends on the itemname
    // registration made by registerInto above.
    EXPECT_EQ(*reg.types().itemName(request, "fields"), "fields");
    EXPECT_EQ(svc::pagamentofrete::typeinfo::fieldTO.property("value")->flags, 9u);
}

TEST(Partners, RequestWritesFieldsOnceSetAndFreesThem)
{
    namespace pf = svc::pagamentofrete;
    // Other objects may already be alive in the process, so the counts below are relative to this
    // value.
    const std::size_t baseline = soap::liveObjectCount();
    {
        pf::requestTO request;
        const auto& info = pf::typeinfo::requestTO;
        // Nothing has been set yet, so neither property counts as present.
        EXPECT_FALSE(info.property("context")->stored(request));
        EXPECT_FALSE(info.property("fields")->stored(request));
        pf::responseTO fields;
        for (const char* key : {"cnpj", "valor"}) {
            auto f = std::make_unique<pf::fieldTO>();
            f->setKey(key);
            f->setValue("1");
            // Ownership of the element passes to the array here; f is null afterwards.
            fields.append(std::move(f));
        }
        // Moves the array into the request, which from then on owns both elements.
        request.setFields(std::move(fields));
        EXPECT_TRUE(info.property("fields")->stored(request));
        EXPECT_EQ(request.fields().size(), 2u);
        EXPECT_EQ(request.fields()[1]->key(), "valor");
        // Three more than before: the request and its two fieldTO elements. The array itself does
        // not count.
        EXPECT_EQ(soap::liveObjectCount(), baseline + 3);
    }
    // The inner scope has ended, so the request must have released its elements along with itself.
    EXPECT_EQ(soap::liveObjectCount(), baseline);
}

TEST(Partners, PostalCodeAndInvoiceStructsStoreEveryField)
{
    svc::cep::CepStruct cep;
    svc::notasrecebidas::NFeStruct nfe;
    // Pairs each descriptor with a default-constructed object, so one loop can check both structs
    // through the common base type.
    const std::pair<const soap::ClassInfo*, const soap::Remotable*> structs[] = {
        {&svc::cep::typeinfo::CepStruct, &cep}, {&svc::notasrecebidas::typeinfo::NFeStruct, &nfe}};
    for (const auto& [info, object] : structs) {
        // With no base class, the properties walked below include nothing inherited.
        ASSERT_EQ(info->base, nullptr);
        for (const auto& p : info->props()) {
            EXPECT_EQ(p.flags, soap::pfNone) << info->name << "." << p.name;
            // Holds although no field was assigned, unlike requestTO, whose properties are absent
            // until set.
            EXPECT_TRUE(p.stored(*object)) << info->name << "." << p.name;
        }
    }
    EXPECT_EQ(svc::cep::typeinfo::CepStruct.propertyCount, 6u);
    EXPECT_EQ(svc::notasrecebidas::typeinfo::NFeStruct.propertyCount, 14u);
    EXPECT_EQ(svc::notasrecebidas::typeinfo::NFeStruct.property("nnf")->kind, soap::ValueKind::Int);
    // The contracts lie in their own namespaces, not in their port type's.
    soap::Registries reg;
    svc::cep::registerInto(reg);
    svc::notasrecebidas::registerInto(reg);
    EXPECT_EQ(reg.types().find(svc::cep::typeinfo::CepStructArray)->ns, "urn:ActionWebService");
    EXPECT_EQ(reg.types().find(svc::notasrecebidas::typeinfo::NFeStruct)->ns, "urn:U_SDM");
}

TEST(Partners, StoredInvoiceXmlIsAByteSequence)
{
    const auto& isdm = svc::notasrecebidas::typeinfo::ISDM;
    const soap::OperationDecl* op = nullptr;
    // The name is converted to std::string so that the text is compared, not the pointer.
    for (const auto& o : isdm.ops())
        if (std::string(o.name) == "XmlArmazenado")
            op = &o;
    ASSERT_NE(op, nullptr);
    // Compares addresses: the operation must refer to the shared base64Binary descriptor itself.
    EXPECT_EQ(op->result, &soap::xs::base64Binary);
    // Checked at compile time. The call is never evaluated, so no client object or connection is
    // needed.
    static_assert(std::is_same_v<decltype(std::declval<svc::notasrecebidas::ISDM&>().XmlArmazenado("", "")),
                                 std::vector<std::uint8_t>>);
}

TEST(Partners, DataProviderOperationsTakeInOutAndOutParameters)
{
    using soap::ParamDirection;
    for (const auto* port : {&svc::cep::typeinfo::ISDMCep, &svc::notasrecebidas::typeinfo::ISDM}) {
        // The loop below reads the first seven operations, which both port types share; this check
        // also keeps its indexing in range.
        ASSERT_EQ(port->operationCount, 9u);
        std::string got;
        for (std::size_t i = 0; i < 7; ++i) {
            const auto& op = port->ops()[i];
            got += std::string(op.name) + (op.result ? "" : "(none)") + ":";
            // In-only parameters are left out of the text, so an empty list such as that of
            // AS_DataRequest does not mean the operation takes no arguments. InOut is marked <>
            // and Out is marked >.
            for (const auto& p : op.parameters())
                if (p.direction != ParamDirection::In)
                    got += std::string(" ") + p.name + (p.direction == ParamDirection::InOut ? "<>" : ">");
            got += ";";
        }
        EXPECT_EQ(got, "AS_ApplyUpdates: OwnerData<> ErrorCount>;AS_GetRecords: Params<> OwnerData<> RecsOut>;"
                       "AS_DataRequest:;AS_GetProviderNames:;AS_GetParams: OwnerData<>;AS_RowRequest: OwnerData<>;"
                       "AS_Execute(none): Params<> OwnerData<>;")
            << port->name;
    }
    // Ties the C++ signature to the text above: void matches (none), and the two non-const Variant
    // references match Params<> and OwnerData<>.
    static_assert(std::is_same_v<decltype(&svc::cep::ISDMCep::AS_Execute),
                                 void (svc::cep::ISDMCep::*)(const std::string&, const std::string&, soap::Variant&,
                                                             soap::Variant&)>);
}
