#pragma once
// The SOAP runtime's two registries: the remotable-type registry (classes, enumerations and array
// types under their wire names and namespaces, and the item names of array properties) and the
// invokable-interface registry (port types with their namespace, SOAP action, style, operations
// and parameter entries). Both also write one shared, ordered record of every registration, so
// that what was registered can be listed in order.
//
// Registration happens once, on the thread that loads the library, before anything looks a type
// up; the registries take no lock.
#include "platform/soap/soap_api.h"
#include "platform/soap/type_info.h"

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kovra::soap {

// A registration that cannot be honoured (a type registered twice, an item name for a class that
// is not registered yet, an operation the port type does not declare ...). It is a load-time
// error: nothing is recorded.
class KOVRA_SOAP_API RegistrationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
    ~RegistrationError() override;
};

enum class MultiRefOption { ocDefault, ocMultiRef, ocNoMultiRef };

// Invoke options of a port type.
inline constexpr unsigned ioDocument = 1; // messages are literal XML documents

enum class RegistrationKind {
    Class,         // RegisterXSClass
    Enumeration,   // RegisterXSInfo of an enumeration
    Array,         // RegisterXSInfo of an array type
    Simple,        // the runtime's own XML Schema types
    ItemName,      // RegisterExternalPropName
    Interface,     // RegisterInterface
    SoapAction,    // RegisterDefaultSOAPAction
    InvokeOptions, // RegisterInvokeOptions
    Method,        // RegisterMethodInfo
    Param,         // RegisterParamInfo
};

KOVRA_SOAP_API const char* kindName(RegistrationKind kind);

struct ItemNameEntry {
    std::string property;
    std::string itemName;
};

struct TypeEntry {
    const TypeInfo* type = nullptr;
    std::string module;       // the client that registered it
    std::string ns;           // namespace URI
    std::string internalName; // the type's own name
    std::string externalName; // as registered, may be empty
    std::string wireName;     // externalName when given, else internalName
    std::string cxxName;
    std::string details; // members, items or properties, for listings
    bool scalar = false;
    MultiRefOption multiRef = MultiRefOption::ocDefault;
    std::vector<ItemNameEntry> itemNames;

    TypeKind kind() const { return type->kind; }
    const std::string* itemName(std::string_view property) const;
};

class Registries;

class KOVRA_SOAP_API RemotableTypeRegistry {
public:
    void registerXSClass(const ClassInfo& cls, std::string_view ns, std::string_view internalName,
                         std::string_view externalName = {}, bool scalar = false,
                         MultiRefOption multiRef = MultiRefOption::ocDefault);
    // An enumeration or an array type.
    void registerXSInfo(const TypeInfo& type, std::string_view ns, std::string_view internalName,
                        std::string_view externalName = {});
    // The item element name of an array property of a registered class (or of a registered array
    // type). Throws RegistrationError when the class is not registered yet.
    void registerExternalPropName(const TypeInfo& type, std::string_view property, std::string_view arrayItemName);

    const TypeEntry* find(const TypeInfo& type) const;
    // Every type registered under a namespace and wire name, in registration order (a contract
    // class and its element class share one).
    std::vector<const TypeEntry*> find(std::string_view ns, std::string_view wireName) const;
    // Every type with a wire name, in any namespace, in registration order.
    std::vector<const TypeEntry*> findWireName(std::string_view wireName) const;
    // The class that reading an element of that type creates: the first class registered under it.
    const ClassInfo* classFor(std::string_view ns, std::string_view wireName) const;
    // The item name registered for an array property of a class, or null.
    const std::string* itemName(const TypeInfo& type, std::string_view property) const;

    // Enumeration members: wire value of an ordinal, ordinal of a wire value (exact match).
    static std::optional<std::string_view> memberName(const EnumInfo& e, std::size_t ordinal);
    static std::optional<std::size_t> memberOrdinal(const EnumInfo& e, std::string_view name);

    const std::deque<TypeEntry>& entries() const { return entries_; }

private:
    friend class Registries;
    explicit RemotableTypeRegistry(Registries& owner) : owner_(owner) {}
    TypeEntry& add(const TypeInfo& type, std::string_view ns, std::string_view internalName,
                   std::string_view externalName, RegistrationKind kind);

    Registries& owner_;
    std::deque<TypeEntry> entries_;
    std::unordered_map<const TypeInfo*, std::size_t> byType_;
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>, std::less<>> byWire_;
    std::map<std::string, std::vector<std::size_t>, std::less<>> byWireName_;
};

struct ParamOptions {
    std::string ns;            // namespace URI of the element, or empty
    std::string arrayItemName; // item element name of an array, or empty
};

struct ParamEntry {
    std::string name;
    std::string externalName;
    std::string ns;
    std::string arrayItemName;
    PropFlags flags = pfNone;
    bool isResult = false;
};

struct MethodEntry {
    std::string name;
    std::string externalName;
    std::string returnName; // element name of the result
    PropFlags flags = pfNone;
    std::vector<ParamEntry> params;

    const std::string& wireName() const { return externalName.empty() ? name : externalName; }
    const ParamEntry* param(std::string_view paramName) const;
};

struct InterfaceEntry {
    const InterfaceInfo* info = nullptr;
    std::string module;
    std::string name;
    std::string cxxName;
    std::string guid;
    std::string ns;
    std::string encoding;
    std::string documentation;
    std::string externalName;
    std::string soapActionPattern;
    unsigned invokeOptions = 0;
    std::vector<MethodEntry> methods;

    bool documentStyle() const { return (invokeOptions & ioDocument) != 0; }
    const MethodEntry* method(std::string_view methodName) const;
    // The SOAP action of an operation: the default pattern with "%operationName%" replaced by the
    // operation's wire name; empty when the pattern is empty.
    std::string soapAction(std::string_view methodName) const;
};

class KOVRA_SOAP_API InvokableRegistry {
public:
    void registerInterface(const InterfaceInfo& iface, std::string_view ns, std::string_view encoding,
                           std::string_view documentation = {}, std::string_view externalName = {});
    void registerDefaultSOAPAction(const InterfaceInfo& iface, std::string_view pattern);
    void registerInvokeOptions(const InterfaceInfo& iface, unsigned options);
    void registerMethodInfo(const InterfaceInfo& iface, std::string_view method, std::string_view externalName,
                            std::string_view returnName, PropFlags flags);
    // `param` is a declared parameter of the operation or the element name of its result.
    void registerParamInfo(const InterfaceInfo& iface, std::string_view method, std::string_view param,
                           std::string_view externalName, const ParamOptions& options, PropFlags flags);

    const InterfaceEntry* find(const InterfaceInfo& iface) const;
    const InterfaceEntry* findByName(std::string_view name) const;
    // By interface identifier, with or without braces, in any letter case.
    const InterfaceEntry* findByGuid(std::string_view guid) const;

    const std::deque<InterfaceEntry>& entries() const { return entries_; }

private:
    friend class Registries;
    explicit InvokableRegistry(Registries& owner) : owner_(owner) {}
    InterfaceEntry& entryFor(const InterfaceInfo& iface, const char* call);

    Registries& owner_;
    std::deque<InterfaceEntry> entries_;
    std::unordered_map<const InterfaceInfo*, std::size_t> byInfo_;
};

// One record of the registration journal: which registry entry it created or changed.
struct Registration {
    RegistrationKind kind;
    std::string module;
    std::size_t entry;    // index into the type or interface entries
    std::size_t sub = 0;  // item name, method
    std::size_t sub2 = 0; // parameter
};

// One module's part of the load: the registrations it made are the journal entries
// [first, first + count). A module that registers nothing (the bank-slip field map) has its run
// as well, at its place, with a summary of what it built.
struct ModuleRun {
    std::string name;
    std::size_t first = 0;
    std::size_t count = 0;
    std::string summary;
};

// The two registries and their common journal. The process has one (registries()); tests may
// make their own.
class KOVRA_SOAP_API Registries {
public:
    // withBuiltins: register the XML Schema types first, as the runtime does at start-up.
    explicit Registries(bool withBuiltins = true);
    Registries(const Registries&) = delete;
    Registries& operator=(const Registries&) = delete;
    ~Registries();

    RemotableTypeRegistry& types() { return types_; }
    const RemotableTypeRegistry& types() const { return types_; }
    InvokableRegistry& interfaces() { return interfaces_; }
    const InvokableRegistry& interfaces() const { return interfaces_; }

    // Every registration in the order it was made.
    const std::vector<Registration>& journal() const { return journal_; }
    // One line per registration: module, kind, namespace, wire name, C++ name and details,
    // separated by tabs.
    std::string describe(const Registration& r) const;
    std::vector<std::string> lines() const;

    // The modules in the order they ran (see ModuleScope).
    const std::vector<ModuleRun>& modules() const { return modules_; }
    // One line per module: its name, then its registrations counted by kind ("porttype=1
    // operation=11 ..."), or its summary when it registered nothing; separated by a tab.
    std::string describe(const ModuleRun& run) const;

    // The client whose registrations are being made (see ModuleScope).
    const std::string& currentModule() const { return module_; }
    void setCurrentModule(std::string module) { module_ = std::move(module); }

private:
    friend class RemotableTypeRegistry;
    friend class InvokableRegistry;
    friend class ModuleScope;
    void record(RegistrationKind kind, std::size_t entry, std::size_t sub = 0, std::size_t sub2 = 0);

    RemotableTypeRegistry types_;
    InvokableRegistry interfaces_;
    std::vector<Registration> journal_;
    std::vector<ModuleRun> modules_;
    std::string module_;
};

// The process's registries, created on first use.
KOVRA_SOAP_API Registries& registries();
KOVRA_SOAP_API RemotableTypeRegistry& remClassRegistry();
KOVRA_SOAP_API InvokableRegistry& invRegistry();

// Labels the registrations made while it lives with a module's name, and records the module's
// run in the target's list of modules.
class KOVRA_SOAP_API ModuleScope {
public:
    explicit ModuleScope(std::string module, Registries& target = registries());
    ~ModuleScope();
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;

    // What the module built besides registrations, for listings ("58/1/11/10/15").
    void setSummary(std::string summary);

private:
    Registries& target_;
    std::string previous_;
    std::size_t run_;
};

// Base of every port type.
class KOVRA_SOAP_API IInvokable {
public:
    virtual ~IInvokable();
};

} // namespace kovra::soap
