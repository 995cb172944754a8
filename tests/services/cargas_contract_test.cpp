// Contracts of the freight-load client: what a new object stores, values kept exactly, setters that
// hand back what they replace, ownership refused where it would be shared or circular, and the
// order in which a vehicle frees what it owns.
#include "cargas_support.h"
#include "services/cargas/cargas_client.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace kovra;
using kovra::services::cargas::testing::bookingClasses;
using namespace kovra::services::cargas;
using soap::liveObjectCount;

namespace {

// Every class of the client, contract and element classes alike.
std::vector<const soap::ClassInfo*> allClasses()
{
    // The registries are gone once this returns, while callers go on using the pointers, so the
    // ClassInfo objects must live outside them.
    soap::Registries reg;
    registerInto(reg);
    std::vector<const soap::ClassInfo*> out;
    for (const auto& e : reg.types().entries())
        if (e.kind() == soap::TypeKind::Class)
            out.push_back(static_cast<const soap::ClassInfo*>(e.type));
    return out;
}

std::vector<std::string>& destroyed()
{
    // One log shared by the whole program, so a test that reads it has to clear it first.
    static std::vector<std::string> log;
    return log;
}

// The destructor body of a derived class runs before its base is torn down, so an owner's name is
// logged before the names of the objects it owns.
template <class Base>
struct Logged : Base {
    explicit Logged(std::string n) : name(std::move(n)) {}
    ~Logged() override { destroyed().push_back(name); }
    std::string name;
};

} // namespace

TEST(CargasContract, NewObjectsStoreNothingButBookingObjectsStoreAll)
{
    const auto before = liveObjectCount();
    std::size_t classes = 0, booking = 0;
    for (const auto* cls : allClasses()) {
        ++classes;
        auto object = cls->create();
        ASSERT_NE(object, nullptr) << cls->name;
        // Compared by address: the new object must report the very descriptor that created it, not
        // an equal copy.
        EXPECT_EQ(&object->classInfo(), cls);
        // Booking classes are listed by contract name, so an element class is looked up through
        // its base.
        const auto* contract = cls->base ? cls->base : cls;
        bool storesAll = bookingClasses.count(contract->name) != 0;
        booking += storesAll;
        for (const auto& p : cls->props())
            EXPECT_EQ(p.stored(*object), storesAll) << cls->name << "." << p.name;
    }
    // Exact totals catch a class that drops out of registration, which the loop alone would pass
    // over in silence.
    EXPECT_EQ(classes, 468u);
    EXPECT_EQ(booking, 20u); // ten booking contracts and their element classes
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CargasContract, ZeroFalseEmptyAndNothingAreStored)
{
    struct Case {
        const char* property;
        std::function<void(CargaIntegracao2&)> write;
    };
    // Each write sets a value that could be mistaken for "not set", including a null pointer and
    // empty arrays. Being set, not being non-empty, is what marks a property as stored.
    const Case cases[] = {
        {"ProtocoloCarga", [](CargaIntegracao2& c) { c.setProtocoloCarga(0); }},
        {"ProtocoloCotacao", [](CargaIntegracao2& c) { c.setProtocoloCotacao(0); }},
        {"AntecipacaoICMS", [](CargaIntegracao2& c) { c.setAntecipacaoICMS(false); }},
        {"Adicional1", [](CargaIntegracao2& c) { c.setAdicional1(""); }},
        {"SituacaoCarga", [](CargaIntegracao2& c) { c.setSituacaoCarga(SituacaoCarga::NaLogistica); }},
        {"CubagemTotal", [](CargaIntegracao2& c) { c.setCubagemTotal(std::make_unique<soap::Decimal>("0")); }},
        {"Remetente", [](CargaIntegracao2& c) { c.setRemetente(nullptr); }},
        {"Lacres", [](CargaIntegracao2& c) { c.setLacres({}); }},
        {"Produtos", [](CargaIntegracao2& c) { c.setProdutos(ArrayOfProduto{}); }},
    };
    for (const auto& c : cases) {
        CargaIntegracao2 carga;
        c.write(carga);
        std::vector<std::string> stored;
        for (const auto& p : carga.classInfo().props())
            if (p.stored(carga))
                stored.emplace_back(p.name);
        // Comparing the full list proves two things at once: the property is stored, and setting
        // it marked no other one.
        EXPECT_EQ(stored, std::vector<std::string>{c.property}) << c.property;
    }
}

TEST(CargasContract, SixtyFourBitQuotationProtocolIsKept)
{
    CargaIntegracao2 carga;
    // 2^32 + 1 is 4294967297; cut to 32 bits it would become 1, so any narrowing on the way shows
    // up.
    const std::int64_t protocolo = (std::int64_t{1} << 32) + 1;
    carga.setProtocoloCotacao(protocolo);
    EXPECT_EQ(carga.ProtocoloCotacao(), 4294967297);
    EXPECT_EQ(carga.classInfo().property("ProtocoloCotacao")->kind, soap::ValueKind::Long);
    EXPECT_EQ(carga.classInfo().property("ProtocoloCarga")->kind, soap::ValueKind::Int);
}

TEST(CargasContract, ASetterHandsBackWhatItReplaces)
{
    const auto before = liveObjectCount();
    {
        NotaFiscal5 nota;
        // Nothing was there before, so the first set hands back null.
        EXPECT_EQ(nota.setPesoBruto(std::make_unique<soap::Decimal>("10.5")), nullptr);
        auto old = nota.setPesoBruto(std::make_unique<soap::Decimal>("11"));
        ASSERT_NE(old, nullptr);
        EXPECT_EQ(old->text(), "10.5");
        EXPECT_EQ(nota.PesoBruto()->text(), "11");

        Veiculo4 veiculo;
        auto first = std::make_unique<Proprietario2>();
        Proprietario2* firstRaw = first.get();
        veiculo.setProprietario(std::move(first));
        auto previous = veiculo.setProprietario(std::make_unique<Proprietario2>());
        // The same object comes back, not a copy; previous keeps it alive, so comparing with the
        // raw pointer is valid.
        EXPECT_EQ(previous.get(), firstRaw);
        EXPECT_NE(veiculo.Proprietario(), firstRaw);
        // Handed back, the old owner can place it elsewhere.
        Veiculo4 other;
        other.setProprietario(std::move(previous));
        EXPECT_EQ(other.Proprietario(), firstRaw);
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CargasContract, OnePartyCannotBeBothSenderAndShipper)
{
    const auto before = liveObjectCount();
    {
        CargaIntegracao2 carga;
        carga.setRemetente(std::make_unique<Pessoa2>());
        // Two unique_ptrs now own one object, which is tolerable only until the release below.
        std::unique_ptr<Pessoa2> same(carga.Remetente()); // a second handle on the sender
        // The refusal must leave the pointer in same. Without the release that follows, the sender
        // would be deleted twice.
        EXPECT_THROW(carga.setExpedidor(std::move(same)), soap::OwnershipError);
        (void)same.release(); // still the sender, owned by the load
        EXPECT_EQ(carga.Expedidor(), nullptr);
        // A refused set must not leave the property marked as specified either.
        EXPECT_FALSE(carga.Expedidor_Specified());
        ASSERT_NE(carga.Remetente(), nullptr);

        // Two objects are the sound way.
        carga.setExpedidor(std::make_unique<Pessoa2>());
        EXPECT_NE(carga.Expedidor(), carga.Remetente());
    }
    EXPECT_EQ(liveObjectCount(), before);
}

TEST(CargasContract, SelfCyclesAreRefused)
{
    const auto before = liveObjectCount();
    {
        // A vehicle among its own trailers.
        auto v = std::make_unique<Veiculo4>();
        // Kept because v is emptied when it moves into the array, while the call still has to be
        // made on the vehicle itself.
        Veiculo4* self = v.get();
        ArrayOfVeiculo2 reboques;
        reboques.append(std::move(v));
        EXPECT_THROW(self->setReboques(std::move(reboques)), soap::OwnershipError);
        // The array still owns the vehicle and frees it at the end of the scope.
        EXPECT_EQ(reboques.size(), 1u); // NOLINT(bugprone-use-after-move): a refused set leaves it with the caller
        EXPECT_FALSE(self->Reboques_Specified());

        // A border whose other side is itself.
        auto fronteira = std::make_unique<Fronteira2>();
        Fronteira2* raw = fronteira.get();
        std::unique_ptr<Fronteira2> alias(raw);
        EXPECT_THROW(raw->setFronteiraOutroLado(std::move(alias)), soap::OwnershipError);
        (void)alias.release();
        EXPECT_EQ(raw->FronteiraOutroLado(), nullptr);
        EXPECT_FALSE(raw->FronteiraOutroLado_Specified());

        // A person who holds the bank account whose holder is that person.
        auto pessoa = std::make_unique<Pessoa2>();
        auto dados = std::make_unique<DadosBancarios2>();
        DadosBancarios2* conta = dados.get();
        pessoa->setDadosBancarios(std::move(dados));
        // The loop here has two steps: pessoa owns conta, and conta would own pessoa. Accepting it
        // would leave both without an outside owner, so neither would be freed.
        EXPECT_THROW(conta->setPortadorConta(std::move(pessoa)), soap::OwnershipError);
        ASSERT_NE(pessoa, nullptr);
        // NOLINTNEXTLINE(bugprone-use-after-move): a refused set leaves it with the caller
        EXPECT_EQ(pessoa->DadosBancarios(), conta);
        EXPECT_EQ(conta->PortadorConta(), nullptr);
    }
    EXPECT_EQ(liveObjectCount(), before); // each object freed exactly once
}

TEST(CargasContract, VehicleFreesEquipmentThenEachTrailerWholeThenItsOwnObjects)
{
    // Clears names left by earlier use of the shared log.
    destroyed().clear();
    {
        auto veiculo = std::make_unique<Logged<Veiculo4>>("vehicle");
        ArrayOfEquipamento equipamentos;
        equipamentos.append(std::make_unique<Logged<Equipamento2>>("equipment"));
        veiculo->setEquipamentos(std::move(equipamentos));
        ArrayOfVeiculo2 reboques;
        // Each trailer gets equipment and a model of its own, so the log can show whether one
        // trailer is finished before the next begins.
        for (const char* name : {"trailer 1", "trailer 2"}) {
            auto trailer = std::make_unique<Logged<Veiculo4>>(name);
            ArrayOfEquipamento own;
            own.append(std::make_unique<Logged<Equipamento2>>(std::string(name) + " equipment"));
            trailer->setEquipamentos(std::move(own));
            trailer->setModelo(std::make_unique<Logged<Modelo2>>(std::string(name) + " model"));
            reboques.append(std::move(trailer));
        }
        veiculo->setReboques(std::move(reboques));
        veiculo->setCentroResultado(std::make_unique<Logged<CentroResultado3>>("result centre"));
        veiculo->setModelo(std::make_unique<Logged<Modelo2>>("model"));
        veiculo->setTransportador(std::make_unique<Logged<Empresa3>>("carrier"));
    }
    // The vehicle logs itself first, then its parts follow. Trailer 1 goes with its equipment and
    // model before trailer 2 starts, and the vehicle's own model comes only after both trailers
    // and the result centre.
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"vehicle", "equipment", "trailer 1", "trailer 1 equipment",
                                                     "trailer 1 model", "trailer 2", "trailer 2 equipment",
                                                     "trailer 2 model", "result centre", "model", "carrier"}));
}
