// Contracts of the cargo-manifest client: Specified tracking, ownership, destruction, value objects.
#include "services/mdfe/mdfe_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace kovra;
using namespace kovra::services::mdfe;
using soap::liveObjectCount;

namespace {

// Names of the properties whose stored predicate is true.
std::vector<std::string> storedProperties(const soap::Remotable& o)
{
    // Walks the properties in descriptor order, so the result is in wire order and not in the
    // order of the writes. Expected lists in the tests have to follow that.
    std::vector<std::string> out;
    for (const auto& p : o.classInfo().props())
        if (p.stored(o))
            out.push_back(p.name);
    return out;
}

// One log for the whole program, filled by the destructors of the types below. A test that reads
// it clears it first, because objects of earlier tests may have left names.
std::vector<std::string>& destroyed()
{
    static std::vector<std::string> log;
    return log;
}

// Contract objects that note their destruction, and check that the slot that held them was
// emptied first.
struct LoggedAnexo : Anexo2 {
    // Takes the address of the owner pointer, not the owner, because the items are built before
    // the test sets that pointer. The pointer variable must outlive the object, as the destructor
    // reads it.
    LoggedAnexo(std::string n, const Veiculo2** owner, std::size_t i) : name(std::move(n)), parent(owner), index(i) {}
    ~LoggedAnexo() override
    {
        // While the pointer is still null there is no vehicle to look at, and the object just logs
        // its name. Once it is set, the vehicle's slot at this index must already read null, so
        // nobody can reach a half-destroyed item through its owner.
        if (*parent) {
            EXPECT_EQ((*parent)->Anexos()[index], nullptr) << name;
        }
        destroyed().push_back(name);
    }
    std::string name;
    const Veiculo2** parent;
    std::size_t index;
};

// Logs its name alone, without a look at its owner. It can stand as a trailer because it derives
// from the contract class.
struct LoggedVeiculo : Veiculo2 {
    explicit LoggedVeiculo(std::string n) : name(std::move(n)) {}
    ~LoggedVeiculo() override { destroyed().push_back(name); }
    std::string name;
};

// The counterpart of LoggedAnexo for a single nested object: the owner's getter must give null by
// the time this destructor runs.
struct LoggedCentroResultado : CentroResultado2 {
    explicit LoggedCentroResultado(const Veiculo2** owner) : parent(owner) {}
    ~LoggedCentroResultado() override
    {
        if (*parent) {
            EXPECT_EQ((*parent)->CentroResultado(), nullptr);
        }
        destroyed().push_back("CentroResultado");
    }
    const Veiculo2** parent;
};

// The name tells several models apart when one replaces another in the same vehicle.
struct LoggedModelo : Modelo2 {
    explicit LoggedModelo(std::string n) : name(std::move(n)) {}
    ~LoggedModelo() override { destroyed().push_back(name); }
    std::string name;
};

// Builds a person with address, city, country and region: 5 objects at depth 0. Each further level
// adds bank data, a bank and another person, so depth 1 gives 12 objects and depth 2 gives 19.
std::unique_ptr<Pessoa2> person(const std::string& name, int depth)
{
    auto p = std::make_unique<Pessoa2>();
    p->setRazaoSocial(name);
    auto endereco = std::make_unique<Endereco2>();
    auto cidade = std::make_unique<Localidade2>();
    cidade->setPais(std::make_unique<Pais2>());
    cidade->setRegiao(std::make_unique<Regiao2>());
    endereco->setCidade(std::move(cidade));
    p->setEndereco(std::move(endereco));
    // Ends the recursion: at depth 0 the person has no bank data and therefore no account holder.
    if (depth > 0) {
        auto dados = std::make_unique<DadosBancarios2>();
        dados->setBanco(std::make_unique<Banco2>());
        dados->setPortadorConta(person(name + " holder", depth - 1)); // the types nest each other
        p->setDadosBancarios(std::move(dados));
    }
    return p;
}

// Builds a vehicle that uses each form of ownership: decimals, nested contracts and arrays, some
// of them several levels deep. One vehicle without its trailers comes to 22 counted objects.
std::unique_ptr<Veiculo2> vehicle(int trailers)
{
    auto v = std::make_unique<Veiculo2>();
    v->setPlaca("ABC1D23");
    v->setCapacidadeMaximaTanque(std::make_unique<soap::Decimal>("450.75"));
    v->setValorContainerAverbacao(std::make_unique<soap::Decimal>("0"));
    auto equipamento = std::make_unique<Equipamento2>();
    equipamento->setHodometro(std::make_unique<soap::Decimal>("123456.7"));
    equipamento->setCentroResultado(std::make_unique<CentroResultado2>());
    ArrayOfEquipamento equipamentos;
    equipamentos.append(std::move(equipamento));
    // Arrays accept null items, and freeing has to pass over them.
    equipamentos.append(nullptr); // an empty slot
    v->setEquipamentos(std::move(equipamentos));
    auto proprietario = std::make_unique<Proprietario2>();
    proprietario->setFornecedorValePedagio(person("fornecedor", 1));
    proprietario->setTransportadorTerceiro(std::make_unique<Empresa4>());
    v->setProprietario(std::move(proprietario));
    auto modelo = std::make_unique<Modelo2>();
    modelo->setMarca(std::make_unique<Marca2>());
    v->setModelo(std::move(modelo));
    ArrayOfVeiculo reboques;
    // Each trailer gets one trailer fewer than its parent, so the recursion ends at 0, where the
    // loop does not run. vehicle(2) has 2 trailers with 1 each: 5 vehicles and 110 objects in all.
    for (int i = 0; i < trailers; ++i)
        reboques.append(vehicle(trailers - 1)); // trailers are vehicles with trailers of their own
    v->setReboques(std::move(reboques));
    return v;
}

} // namespace

// The defaults seen here are the same values that the next test writes on purpose, so a getter
// alone cannot tell an unset field from one set to zero.
TEST(Contract, NewContractIsEmptyAndSpecifiesNothing)
{
    Veiculo2 v;
    EXPECT_TRUE(storedProperties(v).empty());
    EXPECT_EQ(v.Placa(), "");
    EXPECT_EQ(v.Tara(), 0);
    EXPECT_FALSE(v.Ativo());
    EXPECT_EQ(v.TipoCarroceria(), TipoCarroceria::NaoAplicavel); // the first member
    // Nested contracts and decimals are held by pointer and start as null, while an array is a
    // value and starts empty.
    EXPECT_EQ(v.Modelo(), nullptr);
    EXPECT_EQ(v.CapacidadeMaximaTanque(), nullptr);
    EXPECT_TRUE(v.Reboques().empty());
}

// What counts is that the setter was called, not what it was given. Without this a caller could
// not send an explicit zero, false or empty value.
TEST(Contract, AnyWriteSetsSpecifiedEvenZeroFalseEmptyOrNothing)
{
    struct Case {
        const char* property;
        std::function<void(Veiculo2&)> write;
    };
    // The values equal the defaults of a new vehicle, so a setter that compared old and new would
    // fail here.
    const std::vector<Case> cases = {
        {"Tara", [](Veiculo2& v) { v.setTara(0); }},
        {"Ativo", [](Veiculo2& v) { v.setAtivo(false); }},
        {"Placa", [](Veiculo2& v) { v.setPlaca(""); }},
        {"TipoCarroceria", [](Veiculo2& v) { v.setTipoCarroceria(TipoCarroceria::NaoAplicavel); }},
        {"Modelo", [](Veiculo2& v) { v.setModelo(nullptr); }},
        {"CapacidadeMaximaTanque", [](Veiculo2& v) { v.setCapacidadeMaximaTanque(nullptr); }},
        {"Reboques", [](Veiculo2& v) { v.setReboques(ArrayOfVeiculo{}); }},
        {"PossuiTagValePedagio", [](Veiculo2& v) { v.setPossuiTagValePedagio(false); }},
    };
    for (const auto& c : cases) {
        // A new vehicle for each case, so that the list holds exactly the one property just
        // written and shows that no setter marks a neighbour.
        Veiculo2 v;
        c.write(v);
        EXPECT_EQ(storedProperties(v), std::vector<std::string>{c.property}) << c.property;
    }
    TipoOperacao2 t;
    t.setCNPJsDaOperacao({});
    EXPECT_EQ(storedProperties(t), std::vector<std::string>{"CNPJsDaOperacao"});
    RetornoOfboolean2 r;
    // Before the write the getter would give false as well; the Specified flag is what separates
    // "answered false" from "no answer".
    EXPECT_FALSE(r.Objeto_Specified());
    r.setObjeto(false);
    EXPECT_TRUE(r.Objeto_Specified());
    EXPECT_FALSE(r.Objeto());
}

TEST(Contract, SpecifiedIsNeverCleared)
{
    Veiculo2 v;
    v.setModelo(std::make_unique<Modelo2>());
    // The setter returns the object it replaces. Keeping it in a variable shows that it is really
    // handed over, while the field itself becomes null.
    auto handedBack = v.setModelo(nullptr);
    EXPECT_NE(handedBack, nullptr);
    EXPECT_TRUE(v.Modelo_Specified());
    v.setTara(12000);
    v.setTara(0);
    EXPECT_TRUE(v.Tara_Specified());
    // Array setters hand back the old content in the same way, and an empty array still counts as
    // specified.
    auto old = v.setReboques(ArrayOfVeiculo{});
    EXPECT_TRUE(v.Reboques_Specified());
    // Tara was written before Reboques but stands last, because the list follows the wire order.
    EXPECT_EQ(storedProperties(v), (std::vector<std::string>{"Modelo", "Reboques", "Tara"}));
}

TEST(Contract, PropertiesInWireOrderWithTheirFlags)
{
    const auto& motorista = typeinfo::Motorista2;
    // Asserted, because index 29 is read directly below. The lower-case "tipoMotorista" is last,
    // as capitals sort before small letters.
    ASSERT_EQ(motorista.propertyCount, 30u);
    EXPECT_STREQ(motorista.properties[0].name, "Ativo");
    EXPECT_STREQ(motorista.properties[29].name, "tipoMotorista");
    struct Case {
        const soap::ClassInfo& cls;
        const char* property;
        soap::ValueKind kind;
        soap::PropFlags flags;
    };
    // Nillable does not follow from the kind: Coluna and Codigo of the same class are both Int,
    // but just Coluna may be nil. The same holds for Escolaridade and tipoMotorista among the
    // enumerations. All rows have the optional flag, that is, Specified tracking.
    const Case cases[] = {
        {typeinfo::Motorista2, "Ativo", soap::ValueKind::Boolean, soap::pfOptional | soap::pfNillable},
        {typeinfo::Motorista2, "CPF", soap::ValueKind::String, soap::pfOptional | soap::pfNillable},
        {typeinfo::Motorista2, "Codigo", soap::ValueKind::Int, soap::pfOptional},
        {typeinfo::Motorista2, "Escolaridade", soap::ValueKind::Enumeration, soap::pfOptional | soap::pfNillable},
        {typeinfo::Motorista2, "tipoMotorista", soap::ValueKind::Enumeration, soap::pfOptional},
        {typeinfo::Motorista2, "ListaContatos", soap::ValueKind::Array, soap::pfOptional | soap::pfNillable},
        {typeinfo::Motorista2, "Transportador", soap::ValueKind::Contract, soap::pfOptional | soap::pfNillable},
        {typeinfo::DivisaoCapacidadeModeloVeicular2, "Coluna", soap::ValueKind::Int,
         soap::pfOptional | soap::pfNillable},
        {typeinfo::DivisaoCapacidadeModeloVeicular2, "Codigo", soap::ValueKind::Int, soap::pfOptional},
        {typeinfo::DivisaoCapacidadeModeloVeicular2, "Capacidade", soap::ValueKind::Decimal, soap::pfOptional},
        {typeinfo::Certificado2, "DataFim", soap::ValueKind::DateTime, soap::pfOptional},
        {typeinfo::ValePedagio2, "TipoCompra", soap::ValueKind::Enumeration, soap::pfOptional | soap::pfNillable},
        {typeinfo::Equipamento2, "Renavan", soap::ValueKind::String, soap::pfOptional | soap::pfNillable},
        {typeinfo::Veiculo2, "Renavam", soap::ValueKind::String, soap::pfOptional | soap::pfNillable},
        {typeinfo::Pessoa2, "ExigirNumeroNumeroReferenciaCliente", soap::ValueKind::Boolean, soap::pfOptional},
        {typeinfo::Porto2, "Localidade", soap::ValueKind::Contract, soap::pfOptional | soap::pfNillable},
    };
    for (const auto& c : cases) {
        const auto* p = c.cls.property(c.property);
        ASSERT_NE(p, nullptr) << c.cls.name << "." << c.property;
        EXPECT_EQ(p->kind, c.kind) << c.property;
        // Compares the complete flags, so an extra flag fails as well as a missing one.
        EXPECT_EQ(p->flags, c.flags) << c.cls.name << "." << c.property;
    }
    // A property's name says nothing sure about its type: Localidade of a port is an Endereco2,
    // and Marca of an Equipamento2 is a plain string, although a vehicle model holds a Marca2
    // object.
    EXPECT_EQ(typeinfo::Porto2.property("Localidade")->type, &typeinfo::Endereco2);
    EXPECT_EQ(typeinfo::Equipamento2.property("Marca")->type, &soap::xs::string);
    // The owned fields of a vehicle: four arrays of contracts, nine contracts, two decimals.
    int arrays = 0, contracts = 0, decimals = 0;
    // Arrays of simple values are left out by the check of elementKind, as their items are not
    // objects that have to be freed.
    for (const auto& p : typeinfo::Veiculo2.props()) {
        if (p.kind == soap::ValueKind::Array &&
            static_cast<const soap::ArrayInfo*>(p.type)->elementKind == soap::ValueKind::Contract)
            ++arrays;
        contracts += p.kind == soap::ValueKind::Contract;
        decimals += p.kind == soap::ValueKind::Decimal;
    }
    EXPECT_EQ(arrays, 4);
    EXPECT_EQ(contracts, 9);
    EXPECT_EQ(decimals, 2);
}

// create() makes the object through the descriptor, without naming the C++ type, and the result
// must report that same descriptor, compared by address.
TEST(Contract, CreatedThroughItsClassDescriptor)
{
    auto contract = typeinfo::Empresa4.create();
    auto element = typeinfo::Empresa2.create();
    EXPECT_EQ(&contract->classInfo(), &typeinfo::Empresa4);
    EXPECT_EQ(&element->classInfo(), &typeinfo::Empresa2);
    // The element class derives from the contract class in C++ too, so code written for the
    // contract accepts it. The descriptor's base pointer has to tell the same relation.
    EXPECT_NE(dynamic_cast<Empresa4*>(element.get()), nullptr);
    EXPECT_EQ(typeinfo::Empresa2.base, &typeinfo::Empresa4);
}

TEST(Contract, TreeOfNestedObjectsAndArraysIsFreedCompletely)
{
    // The counter covers the whole program, so the tests compare with its value at the start and
    // not with zero.
    const auto before = liveObjectCount();
    {
        auto manual = std::make_unique<MDFeManual2>();
        // This vehicle alone brings 110 objects, which is enough for the check of more than 100
        // below.
        manual->setVeiculo(vehicle(2));
        ArrayOfMotorista motoristas;
        for (int i = 0; i < 3; ++i) {
            auto m = std::make_unique<Motorista2>();
            ArrayOfMotoristaContato contatos;
            contatos.append(std::make_unique<MotoristaContato2>());
            contatos.append(std::make_unique<MotoristaContato>()); // an element class object as item
            m->setListaContatos(std::move(contatos));
            ArrayOfDadosBancarios contas;
            auto conta = std::make_unique<DadosBancarios2>();
            conta->setPortadorConta(person("titular", 2));
            contas.append(std::move(conta));
            m->setListaDadosBancarios(std::move(contas));
            // An object of the element class in a place meant for the contract class; it must be
            // freed completely through the base type.
            m->setTransportador(std::make_unique<Empresa2>());
            motoristas.append(std::move(m));
        }
        manual->setMotoristas(std::move(motoristas));
        ArrayOfValePedagio vales;
        auto vale = std::make_unique<ValePedagio2>();
        vale->setValorValePedagio(std::make_unique<soap::Decimal>("37.40"));
        vales.append(std::move(vale));
        manual->setListaValePedagio(std::move(vales));
        manual->setProtocolosDasCargas({101, 102});
        // Shows that the tree was really counted. Otherwise the return to the starting value after
        // the block would prove little.
        EXPECT_GT(liveObjectCount(), before + 100);
    }
    // At the end of the block the manifest is destroyed and takes the whole tree along. A higher
    // value here means a leak, a lower one an object counted down twice.
    EXPECT_EQ(liveObjectCount(), before);

    // A page of manifests in its envelope, each manifest with its date-time and issuing carrier.
    {
        auto envelope = std::make_unique<RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU>();
        auto page = std::make_unique<PaginacaoOfMDFeUBGeyIFJ2>();
        ArrayOfMDFe itens;
        for (int i = 0; i < 4; ++i) {
            auto m = std::make_unique<MDFe2>();
            m->setDataAutorizacao(std::make_unique<soap::DateTime>(2024, 2, 29, 23, 59, 59, 999));
            auto emitente = std::make_unique<Empresa4>();
            emitente->setCertificado(std::make_unique<Certificado2>());
            // The getter lends the nested object without giving up ownership, so it can be filled
            // after it has been placed.
            emitente->Certificado()->setDataFim(std::make_unique<soap::DateTime>());
            m->setTransportadoraEmitente(std::move(emitente));
            itens.append(std::move(m));
        }
        page->setItens(std::move(itens));
        page->setNumeroTotalDeRegistro(4);
        envelope->setObjeto(std::move(page));
        // Envelope and page are one object each. Each of the 4 manifests has 5: itself, its
        // date-time, the carrier, the certificate and the certificate's end date. That makes 22;
        // the array itself is not counted.
        EXPECT_EQ(liveObjectCount(), before + 1 + 1 + std::size_t{4} * 5);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(Contract, ReplacingANestedObjectFreesTheOldOneUnlessKept)
{
    destroyed().clear();
    Veiculo2 v;
    v.setModelo(std::make_unique<LoggedModelo>("first"));
    v.setModelo(std::make_unique<LoggedModelo>("second")); // the first is handed back and dropped
    EXPECT_EQ(destroyed(), std::vector<std::string>{"first"});
    // Keeping the return value is what saves "second" from destruction, so the log still holds
    // just "first".
    auto kept = v.setModelo(std::make_unique<LoggedModelo>("third"));
    EXPECT_EQ(destroyed(), std::vector<std::string>{"first"});
    ASSERT_NE(kept, nullptr);
    // An object with an owner is refused by other setters. The owner must therefore be reset when
    // the object is handed back, or the move into the other vehicle below would throw.
    EXPECT_EQ(kept->owner(), nullptr); // handed back: free to go elsewhere
    Veiculo2 other;
    other.setModelo(std::move(kept));
    EXPECT_EQ(other.Modelo()->owner(), &other);

    // Replacing an array frees the items of the old one.
    const auto before = liveObjectCount();
    // Two plain vehicles raise the counter by exactly 2. The array that replaces them is empty,
    // and the returned old one is dropped at once with its items.
    ArrayOfVeiculo two;
    two.append(std::make_unique<Veiculo2>());
    two.append(std::make_unique<Veiculo2>());
    v.setReboques(std::move(two));
    EXPECT_EQ(liveObjectCount(), before + 2);
    v.setReboques(ArrayOfVeiculo{});
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(Contract, DestroyFreesArrayItemsInOrderThenNestedObjects)
{
    destroyed().clear();
    // Stays null while the vehicle is being put together and is set at the end, so the slot checks
    // of the logged objects apply to the destruction of the finished vehicle.
    const Veiculo2* parent = nullptr;
    {
        auto v = std::make_unique<Veiculo2>();
        ArrayOfAnexo anexos;
        for (std::size_t i = 0; i < 3; ++i)
            anexos.append(std::make_unique<LoggedAnexo>("anexo" + std::to_string(i), &parent, i));
        v->setAnexos(std::move(anexos));
        ArrayOfVeiculo reboques;
        reboques.append(std::make_unique<LoggedVeiculo>("reboque0"));
        // The empty slot leaves no entry in the log, and the item after it must still be freed.
        reboques.append(nullptr);
        reboques.append(std::make_unique<LoggedVeiculo>("reboque2"));
        v->setReboques(std::move(reboques));
        v->setModelo(std::make_unique<LoggedModelo>("modelo"));
        v->setCentroResultado(std::make_unique<LoggedCentroResultado>(&parent));
        parent = v.get();
    }
    // Arrays come first, each from front to back, then the single objects. Within both groups the
    // wire order decides: CentroResultado goes before modelo although it was set after it.
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"anexo0", "anexo1", "anexo2", "reboque0", "reboque2",
                                                     "CentroResultado", "modelo"}));
}

TEST(Contract, AnObjectCannotBePlacedInsideItself)
{
    const auto before = liveObjectCount();
    {
        auto pessoa = std::make_unique<Pessoa2>();
        auto dados = std::make_unique<DadosBancarios2>();
        // A plain pointer kept for the checks, since the unique_ptr is empty once the person has
        // taken the bank data.
        DadosBancarios2* raw = dados.get();
        pessoa->setDadosBancarios(std::move(dados));
        // The person would end up inside its own bank data. In such a ring each object is owned by
        // another one in it, so nobody outside could free it. The setter has to find this before
        // it takes the argument.
        EXPECT_THROW(raw->setPortadorConta(std::move(pessoa)), soap::OwnershipError);
        ASSERT_NE(pessoa, nullptr); // still the caller's, unchanged
        // NOLINTNEXTLINE(bugprone-use-after-move): a refused set leaves it with the caller
        EXPECT_EQ(pessoa->DadosBancarios(), raw);
        // A refused set leaves no trace: neither the value nor the Specified flag has changed.
        EXPECT_EQ(raw->PortadorConta(), nullptr);
        EXPECT_FALSE(raw->PortadorConta_Specified());

        // A vehicle among its own trailers.
        auto v = std::make_unique<Veiculo2>();
        Veiculo2* self = v.get();
        ArrayOfVeiculo reboques;
        reboques.append(std::move(v));
        // The array owns the vehicle at this point, and the vehicle is asked to own the array.
        // After the refusal the array still holds it and frees it at the end of the block.
        EXPECT_THROW(self->setReboques(std::move(reboques)), soap::OwnershipError);
        EXPECT_EQ(reboques.size(), 1u); // NOLINT(bugprone-use-after-move): a refused set leaves it with the caller
    }
    EXPECT_EQ(liveObjectCount(), before); // each destroyed exactly once (ASan reports any double free)
}

TEST(Contract, AnObjectCannotHaveTwoOwners)
{
    Veiculo2 first, second;
    first.setModelo(std::make_unique<Modelo2>());
    // Two unique_ptr now hold the same object, which would delete it twice. The throwing setter
    // leaves the pointer in alias, and the release afterwards gives it up without deleting.
    std::unique_ptr<Modelo2> alias(first.Modelo()); // a second handle on an owned object
    EXPECT_THROW(second.setModelo(std::move(alias)), soap::OwnershipError);
    (void)alias.release(); // the object is still the first vehicle's
    EXPECT_EQ(second.Modelo(), nullptr);
    EXPECT_FALSE(second.Modelo_Specified());

    ArrayOfEquipamento owned;
    owned.append(std::make_unique<Equipamento2>());
    first.setEquipamentos(std::move(owned));
    // The same for an item of an array: once the array belongs to a vehicle, its items count as
    // owned, and append on another array refuses them.
    std::unique_ptr<Equipamento2> item(first.Equipamentos()[0]);
    ArrayOfEquipamento other;
    EXPECT_THROW(other.append(std::move(item)), soap::OwnershipError);
    (void)item.release();
    // The failed append adds no slot, not even an empty one.
    EXPECT_TRUE(other.empty());
}

// The element class adds no ownership rules of its own. Its setters are those of the contract, and
// they take element and contract objects alike.
TEST(Contract, ElementClassObjectOwnsWhatItsContractClassOwns)
{
    const auto before = liveObjectCount();
    {
        auto element = std::make_unique<Veiculo>();
        element->setProprietario(std::make_unique<Proprietario>());
        element->Proprietario()->setValorValePedagio(std::make_unique<soap::Decimal>("10"));
        element->setModelo(std::make_unique<Modelo2>());
        // The vehicle, its owner, the owner's decimal and the model: 4 objects.
        EXPECT_EQ(liveObjectCount(), before + 4);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(Decimal, KeepsTheExactText)
{
    // With 20 digits before the point and 18 after it, this fits neither a double nor a 64-bit
    // integer, so the digits must be kept as text.
    soap::Decimal big("12345678901234567890.123456789012345678");
    EXPECT_EQ(big.text(), "12345678901234567890.123456789012345678");
    EXPECT_EQ(soap::Decimal("0.1").text(), "0.1");
    struct Case {
        const char* text;
        const char* canonical;
    };
    // The canonical form drops a plus sign, needless zeros on both sides and the minus of zero,
    // and puts a 0 before a bare point: "-007.50" becomes "-7.5". The 100 keeps its zeros because
    // they stand before the point.
    const Case cases[] = {{"-007.50", "-7.5"}, {"+3", "3"},   {"0.000", "0"}, {"-0", "0"},
                          {".5", "0.5"},       {"10.", "10"}, {"100", "100"}, {"-0.0010", "-0.001"}};
    for (const auto& c : cases)
        EXPECT_EQ(soap::Decimal(c.text).canonical(), c.canonical) << c.text;
    // Equality goes by value, so a different number of trailing zeros does not matter, while 1.5
    // and 1.05 stay different.
    EXPECT_EQ(soap::Decimal("1.50"), soap::Decimal("1.5"));
    EXPECT_FALSE(soap::Decimal("1.5") == soap::Decimal("1.05"));
    EXPECT_EQ(soap::Decimal(std::int64_t{-42}).text(), "-42");
    // The largest unsigned 64-bit value; a detour through a signed type would turn it into -1.
    EXPECT_EQ(soap::Decimal(18446744073709551615ull).text(), "18446744073709551615");
    // Checked by the compiler. A double such as 0.1 has no exact binary form, so a decimal has to
    // be made from text or from an integer.
    static_assert(!std::is_constructible_v<soap::Decimal, double>, "no decimal from a binary fraction");
    static_assert(!std::is_constructible_v<soap::Decimal, bool>);
    // The text must be a plain number with a point: no comma, exponent, blank, second point or
    // hexadecimal form, and at least one digit. Anything else throws instead of being read in
    // part.
    for (const char* bad : {"", "-", ".", "1,5", "1.2.3", "1e5", " 1", "NaN", "0x10"})
        EXPECT_THROW(soap::Decimal{std::string_view(bad)}, std::invalid_argument) << bad;
}

TEST(DateTime, ReadsAndWritesXmlSchemaText)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A fraction is written with three digits, so ".5" becomes ".500" and seven digits become
    // ".123"; without a fraction none is added. The zone is kept as it was given and the time is
    // not converted.
    const Case cases[] = {
        {"2024-03-05T14:07:09", "2024-03-05T14:07:09"},
        {"2024-03-05T14:07:09.5Z", "2024-03-05T14:07:09.500Z"},
        {"2024-02-29T00:00:00.1234567-03:00", "2024-02-29T00:00:00.123-03:00"},
        {"1899-12-30T00:00:00+05:30", "1899-12-30T00:00:00+05:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(soap::DateTime::parse(c.in).text(), c.out) << c.in;
    // Refused are days and months that do not exist, hour 24, a date without a time, a point
    // without digits, an offset with a one-digit hour, a trailing blank and empty text.
    for (const char* bad : {"2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-01-01T24:00:00", "2024-01-01",
                            "2024-01-01T00:00:00.", "2024-01-01T00:00:00+3:00", "2024-01-01T00:00:00 ", ""})
        EXPECT_THROW(soap::DateTime::parse(bad), std::invalid_argument) << bad;
    // A default date-time is a real date and not an empty value, so it cannot stand for "no date";
    // a null pointer in the contract does that.
    EXPECT_EQ(soap::DateTime().text(), "1899-12-30T00:00:00");
    // April has 30 days. The constructor checks its parts just as parse does, instead of rolling
    // over into May.
    EXPECT_THROW(soap::DateTime(2024, 4, 31), std::invalid_argument);
}
