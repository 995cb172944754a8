#pragma once
// Building contract trees in the SOAP tests: a new object, a list of one item, a decimal value.
#include "platform/soap/remotable.h"
#include "platform/soap/xsd_values.h"

#include <memory>
#include <string_view>

namespace kovra::soap::testing {

template <class T>
std::unique_ptr<T> make()
{
    return std::make_unique<T>();
}

template <class Array, class Item>
Array one(std::unique_ptr<Item> item)
{
    Array a;
    a.append(std::move(item));
    return a;
}

inline std::unique_ptr<Decimal> decimal(std::string_view text = "12.345") { return std::make_unique<Decimal>(text); }

} // namespace kovra::soap::testing
