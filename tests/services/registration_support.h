#pragma once
// Reading a client's registrations back from the registries' shared record, for the tests of
// every SOAP client.
#include "platform/soap/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace kovra::soap::testing {

// The registrations one client made, in order.
inline std::vector<const Registration*> ofModule(const Registries& reg, const std::string& module)
{
    std::vector<const Registration*> out;
    for (const auto& r : reg.journal())
        if (r.module == module)
            out.push_back(&r);
    return out;
}

inline std::size_t countKind(const Registries& reg, const std::string& module, RegistrationKind kind)
{
    auto list = ofModule(reg, module);
    return std::count_if(list.begin(), list.end(), [&](auto* r) { return r->kind == kind; });
}

// "class Pessoa2", "itemname MDFe2.ChavesDeCTe", "operation BuscarMDFes", "parameter BuscarMDFes.inicio" ...
inline std::string shortName(const Registries& reg, const Registration& r)
{
    std::string kind = kindName(r.kind);
    switch (r.kind) {
    case RegistrationKind::ItemName: {
        const auto& e = reg.types().entries()[r.entry];
        return kind + " " + e.internalName + "." + e.itemNames[r.sub].property;
    }
    case RegistrationKind::Class:
    case RegistrationKind::Enumeration:
    case RegistrationKind::Array:
    case RegistrationKind::Simple:
        return kind + " " + reg.types().entries()[r.entry].internalName;
    case RegistrationKind::Method:
        return kind + " " + reg.interfaces().entries()[r.entry].methods[r.sub].name;
    case RegistrationKind::Param: {
        const auto& m = reg.interfaces().entries()[r.entry].methods[r.sub];
        return kind + " " + m.name + "." + m.params[r.sub2].name;
    }
    default:
        return kind + " " + reg.interfaces().entries()[r.entry].name;
    }
}

// What every operation of the transport-management port types registers: no external name, the
// result element named after the operation, optional and nillable, and that element's entry last,
// nillable, in the envelopes' namespace.
inline void expectServiceOperation(const InterfaceEntry& port, const MethodEntry& m)
{
    EXPECT_TRUE(m.externalName.empty()) << m.name;
    EXPECT_EQ(m.returnName, m.name + "Result");
    EXPECT_EQ(m.flags, pfOptional | pfNillable) << m.name;
    // One slash between the port type and the operation.
    EXPECT_EQ(port.soapAction(m.name), "http://tempuri.org/" + port.name + "/" + m.name);
    ASSERT_FALSE(m.params.empty()) << m.name;
    const auto& result = m.params.back();
    EXPECT_TRUE(result.isResult) << m.name;
    EXPECT_EQ(result.name, m.returnName);
    EXPECT_EQ(result.ns, "http://schemas.datacontract.org/2004/07/ZOZ.WebService");
    EXPECT_EQ(result.flags, pfNillable) << m.name;
}

} // namespace kovra::soap::testing
