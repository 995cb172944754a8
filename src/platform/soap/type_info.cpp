/*
 * Spells out property flags as text and defines the descriptors of the built-in simple types.
 * describeFlags tests the known bits in table order and prints whatever remains as a number. The
 * descriptors get external linkage from the extern declarations in the header; without that
 * include, these const objects would be local to this file.
 */
#include "platform/soap/type_info.h"

namespace kovra::soap {

std::string describeFlags(PropFlags flags)
{
    static constexpr std::pair<PropFlags, const char*> names[] = {
        {pfOptional, "optional"}, {pfUnbounded, "unbounded"}, {pfNillable, "nillable"}, {pfUnqualified, "unqualified"},
        {pfRef, "ref"},
    };
    std::string out;
    PropFlags rest = flags;
    for (const auto& [bit, name] : names) {
        if (flags & bit) {
            if (!out.empty())
                out += '|';
            out += name;
            rest &= ~bit;
        }
    }
    // Bits without a name are printed together as one decimal number: 21 (1 + 4 + 16) gives
    // "optional|nillable|16".
    if (rest) {
        if (!out.empty())
            out += '|';
        out += std::to_string(rest);
    }
    return out.empty() ? "none" : out;
}

namespace xs {
const TypeInfo string{TypeKind::Simple, "string", "std::string"};
const TypeInfo int_{TypeKind::Simple, "int", "std::int32_t"};
const TypeInfo long_{TypeKind::Simple, "long", "std::int64_t"};
const TypeInfo short_{TypeKind::Simple, "short", "std::int16_t"};
const TypeInfo unsignedByte{TypeKind::Simple, "unsignedByte", "std::uint8_t"};
const TypeInfo double_{TypeKind::Simple, "double", "double"};
const TypeInfo boolean{TypeKind::Simple, "boolean", "bool"};
const TypeInfo decimal{TypeKind::Simple, "decimal", "kovra::soap::Decimal"};
const TypeInfo dateTime{TypeKind::Simple, "dateTime", "kovra::soap::DateTime"};
const TypeInfo anyType{TypeKind::Simple, "anyType", "kovra::soap::Variant"};
const TypeInfo base64Binary{TypeKind::Simple, "base64Binary", "std::vector<std::uint8_t>"};
} // namespace xs

const TypeInfo xmlDocument{TypeKind::Simple, "XMLDocument", "kovra::soap::XmlDocument"};

} // namespace kovra::soap
