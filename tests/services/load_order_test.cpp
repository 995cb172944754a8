// The order of the load: the thirteen modules run one after the other, each once, the bank-slip
// field map at its place although it registers nothing.
#include "registration_support.h"
#include "services/boletos/field_map.h"
#include "services/registration.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace soap = kovra::soap;
namespace services = kovra::services;

namespace {

// Position matters as well as content: counted from zero, pagamentofrete is 10 and boletos 11, the
// indexes used directly on reg.modules() below.
const std::vector<std::string> loadOrder = {
    "monitoramento", "rastreabilidade", "cep",   "cargas",         "nfe",     "cte",       "mdfe",
    "dadosnfe",      "notasrecebidas",  "rotas", "pagamentofrete", "boletos", "averbacao",
};

std::vector<std::string> moduleNames(const soap::Registries& reg)
{
    std::vector<std::string> out;
    for (const auto& m : reg.modules())
        out.push_back(m.name);
    return out;
}

// The modules of the journal in the order their registrations come, each run once.
std::vector<std::string> journalRuns(const soap::Registries& reg)
{
    std::vector<std::string> runs;
    // Neighbouring entries of one module collapse into one name, so a, a, b, a gives a, b, a, and
    // a module that registers again later shows up twice. Runtime entries are skipped and do not
    // split a run.
    for (const auto& r : reg.journal())
        if (r.module != "runtime" && (runs.empty() || runs.back() != r.module))
            runs.push_back(r.module);
    return runs;
}

void expectLoadOrder(const soap::Registries& reg)
{
    EXPECT_EQ(moduleNames(reg), loadOrder);
    // Each module's run covers exactly its registrations, one run after the other.
    std::size_t next = reg.modules().front().first;
    for (const auto& m : reg.modules()) {
        // A gap or an overlap between two runs fails here. A module with count 0 leaves next
        // unchanged, so boletos and averbacao share the same first index.
        EXPECT_EQ(m.first, next) << m.name;
        next = m.first + m.count;
        for (std::size_t i = m.first; i < m.first + m.count; ++i)
            EXPECT_EQ(reg.journal()[i].module, m.name);
    }
    // The last run has to end where the journal ends, so no entry may follow the last module.
    EXPECT_EQ(next, reg.journal().size());
    std::vector<std::string> withRegistrations;
    for (const auto& name : loadOrder)
        if (name != "boletos")
            withRegistrations.push_back(name);
    EXPECT_EQ(journalRuns(reg), withRegistrations);
}

} // namespace

TEST(LoadOrder, RegisterClientsIntoRunsTheThirteenModulesInOrder)
{
    soap::Registries reg;
    services::registerClientsInto(reg);
    expectLoadOrder(reg);
    const auto& boletos = reg.modules()[11];
    EXPECT_EQ(boletos.count, 0u);
    EXPECT_EQ(reg.describe(boletos), "boletos\t0 registrations\tfield lists 58/1/11/10/15");
    EXPECT_EQ(reg.describe(reg.modules()[10]),
              "pagamentofrete\t10 registrations porttype=1 soapaction=1 invokeoptions=1 operation=1 parameter=2 "
              "class=2 array=1 itemname=1");
    // The comparison adds 1 for each entry outside the runtime module and 0 otherwise.
    std::size_t listed = 0;
    for (const auto& r : reg.journal())
        listed += r.module != "runtime";
    EXPECT_EQ(listed, 2319u);
}

TEST(LoadOrder, LoadRunsEachModuleOnce)
{
    // The registries are shared by the process, so sizes are taken after this call and compared
    // after the second.
    services::registerClients();
    auto& reg = soap::registries();
    const auto journal = reg.journal().size();
    const auto modules = reg.modules().size();
    // Boletos leaves no journal entry that could reveal a second run, so the address of its field
    // list is compared instead.
    const auto* boleto = services::boletos::CamposBoleto.get();
    ASSERT_NE(boleto, nullptr);
    services::registerClients();
    EXPECT_EQ(reg.journal().size(), journal);
    EXPECT_EQ(reg.modules().size(), modules);
    EXPECT_EQ(services::boletos::CamposBoleto.get(), boleto);
    expectLoadOrder(reg);
}
