// Types that several clients declare under the same namespace and wire name are one type on the
// wire: each client has its own class, but the fields (names, order, kinds, flags, item names and
// the wire types they hold), the members of an enumeration and the items of an array agree.
#include "services/registration.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace kovra;

namespace {

using Key = std::pair<std::string, std::string>; // namespace, wire name

// A type as the wire knows it: its namespace and wire name, or the XML Schema name of a simple type.
std::string wireIdentity(const soap::Registries& reg, const soap::TypeInfo* type)
{
    if (!type)
        return "-";
    const auto* e = reg.types().find(*type);
    if (!e)
        return std::string("unregistered ") + type->name;
    if (e->module == "runtime")
        return std::string("xs:") + e->wireName;
    return e->ns + " " + e->wireName;
}

std::vector<std::string> describe(const soap::Registries& reg, const soap::TypeEntry& e)
{
    std::vector<std::string> out;
    switch (e.kind()) {
    case soap::TypeKind::Class: {
        for (const auto& p : static_cast<const soap::ClassInfo*>(e.type)->props()) {
            std::string line = std::string(p.name) + " kind=" + std::to_string(static_cast<int>(p.kind)) +
                               " flags=" + std::to_string(p.flags) + " type=" + wireIdentity(reg, p.type);
            if (p.kind == soap::ValueKind::Array) {
                const std::string* item = e.itemName(p.name);
                line += " items=" + (item ? *item : std::string("none"));
            }
            out.push_back(line);
        }
        break;
    }
    case soap::TypeKind::Enumeration:
        for (const char* m : static_cast<const soap::EnumInfo*>(e.type)->memberNames())
            out.push_back(m);
        break;
    case soap::TypeKind::Array:
        out.push_back(wireIdentity(reg, static_cast<const soap::ArrayInfo*>(e.type)->element));
        break;
    default:
        break;
    }
    return out;
}

} // namespace

TEST(CrossClient, SameNamespaceAndWireNameSameType)
{
    soap::Registries reg;
    services::registerClientsInto(reg);

    // Contract classes (not their element classes), enumerations and arrays, by namespace and wire name.
    std::map<Key, std::vector<const soap::TypeEntry*>> byWire;
    for (const auto& e : reg.types().entries()) {
        if (e.module == "runtime")
            continue;
        if (e.kind() == soap::TypeKind::Class && static_cast<const soap::ClassInfo*>(e.type)->base)
            continue;
        byWire[{e.ns, e.wireName}].push_back(&e);
    }
    std::map<std::string, std::size_t> sharedByKind; // shared by two clients, or by more
    std::set<std::string> modules;
    for (const auto& [key, entries] : byWire) {
        if (entries.size() < 2)
            continue;
        const auto& first = *entries.front();
        const auto expected = describe(reg, first);
        for (const auto* other : entries) {
            modules.insert(other->module);
            EXPECT_EQ(other->kind(), first.kind()) << key.first << " " << key.second;
            EXPECT_EQ(describe(reg, *other), expected)
                << key.first << " " << key.second << ": " << other->module << "'s " << other->internalName
                << " against " << first.module << "'s " << first.internalName;
        }
        // Within one client a wire name belongs to one type of a namespace, except the four that the
        // trip-monitoring client declares shared.
        static const std::set<std::string> sharedInTrip = {"ReturnDataset", "ArrayOfAnomalia", "ArrayOfNotaEntregue",
                                                           "ArrayOfRetornoDevolucao"};
        std::set<std::string> owners;
        for (const auto* e : entries)
            EXPECT_TRUE(owners.insert(e->module).second ||
                        (e->module == "monitoramento" && sharedInTrip.count(key.second)))
                << key.first << " " << key.second << " twice in " << e->module;
        sharedByKind[entries.size() > 2 ? "more" : "two"]++;
    }
    // The clients share most of their master data (persons, places, fleet, drivers, results).
    EXPECT_GE(sharedByKind["two"] + sharedByKind["more"], 97u);
    EXPECT_GE(sharedByKind["more"], 74u);
    EXPECT_TRUE(modules.count("mdfe") && modules.count("cte") && modules.count("nfe") && modules.count("cargas"));
}
