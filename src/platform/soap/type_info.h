#pragma once
// Static descriptions of SOAP types and port types. The client code generator emits one constant
// descriptor per class, enumeration, array type and port type; the registries record them under
// their wire names. Descriptors are compared by address and never copied.
#include "platform/soap/soap_api.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kovra::soap {

class Remotable;

// Occurrence flags of a property, an operation result or a parameter.
using PropFlags = std::uint32_t;
inline constexpr PropFlags pfNone = 0;
inline constexpr PropFlags pfOptional = 1;    // element may be absent; property has a Specified flag
inline constexpr PropFlags pfUnbounded = 2;   // array written as repeated elements without a wrapper
inline constexpr PropFlags pfNillable = 4;    // element may be sent as nil
inline constexpr PropFlags pfUnqualified = 8; // element name written without namespace
inline constexpr PropFlags pfRef = 128;       // element refers to a global element declaration

// "optional|nillable", or "none" for no flag.
KOVRA_SOAP_API std::string describeFlags(PropFlags flags);

enum class TypeKind : std::uint8_t { Simple, Class, Enumeration, Array };

// What a property, an array item or a parameter holds. GCC's -Wshadow takes the scoped enumerator
// `Variant` for a shadow of the class soap::Variant, although it is only ever named ValueKind::Variant.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class ValueKind : std::uint8_t {
    String,       // xs:string, text
    Int,          // xs:int, 32-bit
    Long,         // xs:long, 64-bit
    Short,        // xs:short, 16-bit
    UnsignedByte, // xs:unsignedByte
    Double,       // xs:double
    Boolean,      // xs:boolean
    Decimal,      // xs:decimal, owned soap::Decimal
    DateTime,     // xs:dateTime, owned soap::DateTime
    Variant,      // xs:anyType, soap::Variant
    Enumeration,  // member of an enumeration
    Contract,     // owned object of a contract class
    Array,        // sequence of one element type
    Bytes,        // xs:base64Binary, a byte sequence
    Document,     // any XML content, a shared soap::XmlDocument
};
#pragma GCC diagnostic pop

struct TypeInfo {
    TypeKind kind;
    const char* name;    // the type's own (internal) name: class name, type name or XML Schema name
    const char* cxxName; // qualified C++ name
};

struct EnumInfo : TypeInfo {
    const char* const* members; // wire values, in ordinal order
    std::size_t memberCount;
    std::span<const char* const> memberNames() const { return {members, memberCount}; }
};

struct ArrayInfo : TypeInfo {
    ValueKind elementKind;
    const TypeInfo* element; // class, enumeration or simple type of the items
};

struct PropertyInfo {
    const char* name; // also the element name
    ValueKind kind;
    const TypeInfo* type; // simple type, enumeration, class or array type
    PropFlags flags;
    bool (*stored)(const Remotable&); // whether a writer writes the property
};

struct ClassInfo : TypeInfo {
    const ClassInfo* base; // for an element class, its contract class; else null
    const PropertyInfo* properties;
    std::size_t propertyCount;
    std::unique_ptr<Remotable> (*create)(); // a new, empty object of this class
    std::span<const PropertyInfo> props() const { return {properties, propertyCount}; }
    const PropertyInfo* property(std::string_view propName) const
    {
        for (const auto& p : props())
            if (propName == p.name)
                return &p;
        return nullptr;
    }
};

// A port type as declared: operations in declaration order with their parameters and result types.
enum class ParamDirection : std::uint8_t {
    In,    // sent only
    InOut, // sent, and replaced by the value in the answer
    Out,   // only in the answer
};

struct ParamDecl {
    const char* name;
    const TypeInfo* type;
    ParamDirection direction = ParamDirection::In;
};

struct OperationDecl {
    const char* name;
    const ParamDecl* params;
    std::size_t paramCount;
    const TypeInfo* result; // null for an operation without a result
    std::span<const ParamDecl> parameters() const { return {params, paramCount}; }
};

struct InterfaceInfo {
    const char* name;    // port type name
    const char* cxxName; // qualified C++ name of the interface
    const char* guid;    // interface identifier, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    const OperationDecl* operations;
    std::size_t operationCount;
    std::span<const OperationDecl> ops() const { return {operations, operationCount}; }
};

// The XML Schema types that the runtime knows by itself.
namespace xs {
extern KOVRA_SOAP_API const TypeInfo string;
extern KOVRA_SOAP_API const TypeInfo int_;
extern KOVRA_SOAP_API const TypeInfo long_;
extern KOVRA_SOAP_API const TypeInfo short_;
extern KOVRA_SOAP_API const TypeInfo unsignedByte;
extern KOVRA_SOAP_API const TypeInfo double_;
extern KOVRA_SOAP_API const TypeInfo boolean;
extern KOVRA_SOAP_API const TypeInfo decimal;
extern KOVRA_SOAP_API const TypeInfo dateTime;
extern KOVRA_SOAP_API const TypeInfo anyType;
extern KOVRA_SOAP_API const TypeInfo base64Binary;
} // namespace xs

// What a field that refers to a global element holds: a whole XML document.
extern KOVRA_SOAP_API const TypeInfo xmlDocument;

// Well-known namespace URIs.
inline constexpr const char* xmlSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

} // namespace kovra::soap
