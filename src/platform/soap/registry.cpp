/*
 * Records what client modules register about SOAP types and port types, and answers lookups by
 * descriptor address, wire name, name or GUID. The two registries own their entries, and both
 * report to the owning Registries, which appends a journal record holding the current module name
 * and indexes into those entries. Calls have an order: a type comes before its item names, and a
 * port type before its action, options and operations, which come before their parameters. The
 * register functions make their checks before they change anything, so a refusal throws with
 * entries, maps and journal as they were. Listings are built by following the journal's indexes
 * back into the entries, and ModuleScope marks which stretch of the journal belongs to which
 * module.
 */
#include "platform/soap/registry.h"

#include "platform/text/text.h"

#include <algorithm>
#include <cctype>

namespace kovra::soap {

// Both destructors are defined out of line, which on ABIs with key functions gives the vtable and
// type information a single home in this library.
RegistrationError::~RegistrationError() = default;
IInvokable::~IInvokable() = default;

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The noreturn mark matters to registerXSInfo, whose failing branch leaves its local kind unset
// and must not reach the code after the switch.
[[noreturn]] void fail(const std::string& message) { throw RegistrationError(message); }

// Brings a GUID to one form for comparison: one enclosing pair of braces is dropped and the
// letters are raised, so "{ab-1f}" and "AB-1F" both give "AB-1F".
std::string normalGuid(std::string_view g)
{
    // The length test comes first because front and back must not be called on an empty view. A
    // brace on one side alone is kept and so takes part in the comparison.
    if (g.size() >= 2 && g.front() == '{' && g.back() == '}')
        g = g.substr(1, g.size() - 2);
    return text::upperAscii(g);
}

} // namespace

// These words go into both kinds of listing line, the one per registration and the per-module
// counts, so changing one changes the listing text.
const char* kindName(RegistrationKind kind)
{
    switch (kind) {
    case RegistrationKind::Class:
        return "class";
    case RegistrationKind::Enumeration:
        return "enumeration";
    case RegistrationKind::Array:
        return "array";
    case RegistrationKind::Simple:
        return "simple";
    case RegistrationKind::ItemName:
        return "itemname";
    case RegistrationKind::Interface:
        return "porttype";
    case RegistrationKind::SoapAction:
        return "soapaction";
    case RegistrationKind::InvokeOptions:
        return "invokeoptions";
    case RegistrationKind::Method:
        return "operation";
    case RegistrationKind::Param:
        return "parameter";
    }
    // Reached just for a value that is none of the enumerators.
    return "?";
}

// Compares the property name exactly, letter case included. The pointer leads into the itemNames
// vector, so it must not be kept across a later registerExternalPropName for the same type, which
// may move the strings.
const std::string* TypeEntry::itemName(std::string_view property) const
{
    for (const auto& i : itemNames)
        if (i.property == property)
            return &i.itemName;
    return nullptr;
}

// ---- remotable types

TypeEntry& RemotableTypeRegistry::add(const TypeInfo& type, std::string_view ns, std::string_view internalName,
                                      std::string_view externalName, RegistrationKind kind)
{
    // Identity is the descriptor's address, not its name: two descriptors with equal names can
    // both be registered, while the same object cannot be registered twice.
    if (byType_.count(&type))
        fail(std::string("type ") + type.cxxName + " is registered twice");
    // The internal name has to repeat the descriptor's own name, so a call that pairs a name with
    // the wrong descriptor is refused here. A different name on the wire belongs in externalName.
    if (internalName != type.name)
        fail(std::string("type ") + type.cxxName + " registered under the internal name " + quoted(internalName));
    TypeEntry e;
    // The entry keeps a pointer to the caller's descriptor, and kind() reads through it, so the
    // descriptor must outlive any lookup that uses the entry.
    e.type = &type;
    e.module = owner_.currentModule();
    e.ns = ns;
    e.internalName = internalName;
    e.externalName = externalName;
    e.wireName = externalName.empty() ? std::string(internalName) : std::string(externalName);
    e.cxxName = type.cxxName;
    // Kept as text, so that a listing never reads the descriptors of a library that was unloaded.
    if (type.kind == TypeKind::Enumeration) {
        // The casts in this chain rest on type.kind alone, so a descriptor's kind must agree with
        // its real structure. An enumeration of four members gives "members=4".
        e.details = "members=" + std::to_string(static_cast<const EnumInfo&>(type).memberCount);
    } else if (type.kind == TypeKind::Array) {
        e.details = std::string("items=") + static_cast<const ArrayInfo&>(type).element->name;
    } else if (type.kind == TypeKind::Class) {
        const auto& cls = static_cast<const ClassInfo&>(type);
        e.details = "properties=" + std::to_string(cls.propertyCount);
        // A class with a base names it after the count: three properties over a base called Item
        // give "properties=3 element-of=Item".
        if (cls.base)
            e.details += std::string(" element-of=") + cls.base->name;
    }
    // The index is taken before the push, so it is the position of the new entry. The three maps
    // and the journal all store this number.
    std::size_t index = entries_.size();
    entries_.push_back(std::move(e));
    byType_.emplace(&type, index);
    // Taken from the container because e has been moved from. A deque does not move its elements
    // when it grows at the end, so this reference and the pointers returned by the find functions
    // outlast later registrations.
    TypeEntry& added = entries_.back();
    // Several types may share a namespace and wire name. Indexes are appended, so each list stays
    // in registration order, which classFor relies on to pick the first class.
    byWire_[{added.ns, added.wireName}].push_back(index);
    byWireName_[added.wireName].push_back(index);
    owner_.record(kind, index);
    return added;
}

void RemotableTypeRegistry::registerXSClass(const ClassInfo& cls, std::string_view ns, std::string_view internalName,
                                            std::string_view externalName, bool scalar, MultiRefOption multiRef)
{
    // Checked before add, because add casts to ClassInfo by kind and would otherwise have stored
    // the entry already.
    if (cls.kind != TypeKind::Class)
        fail(std::string(cls.cxxName) + " is not a class");
    // Recorded last, so that a refused registration leaves nothing behind.
    TypeEntry& e = add(cls, ns, internalName, externalName, RegistrationKind::Class);
    // These two are set after add has written the journal record. That is harmless to listings,
    // since the record holds an index and describe prints neither value.
    e.scalar = scalar;
    e.multiRef = multiRef;
}

void RemotableTypeRegistry::registerXSInfo(const TypeInfo& type, std::string_view ns, std::string_view internalName,
                                           std::string_view externalName)
{
    RegistrationKind kind;
    switch (type.kind) {
    case TypeKind::Enumeration:
        kind = RegistrationKind::Enumeration;
        break;
    case TypeKind::Array:
        kind = RegistrationKind::Array;
        break;
    case TypeKind::Simple:
        kind = RegistrationKind::Simple;
        break;
    // Classes are turned away so that they go through registerXSClass, which also takes the scalar
    // and multi-reference settings.
    default:
        fail(std::string(type.cxxName) + " is a class: register it as a class");
    }
    add(type, ns, internalName, externalName, kind);
}

void RemotableTypeRegistry::registerExternalPropName(const TypeInfo& type, std::string_view property,
                                                     std::string_view arrayItemName)
{
    auto it = byType_.find(&type);
    if (it == byType_.end())
        fail(std::string("item name of ") + type.cxxName + "." + std::string(property) +
             " registered before its class");
    // For a class, the property must exist and be an array. For an array type the property name is
    // not checked against anything, as there is no property list to look in.
    if (type.kind == TypeKind::Class) {
        const auto* prop = static_cast<const ClassInfo&>(type).property(property);
        if (!prop)
            fail(std::string(type.cxxName) + " has no property " + std::string(property));
        if (prop->kind != ValueKind::Array)
            fail(std::string(type.cxxName) + "." + std::string(property) + " is not an array");
    } else if (type.kind != TypeKind::Array) {
        fail(std::string("item name for ") + type.cxxName + ", which is neither a class nor an array type");
    }
    // An empty item name is refused, so a non-null result from itemName always points to usable
    // text.
    if (arrayItemName.empty())
        fail(std::string("empty item name for ") + type.cxxName + "." + std::string(property));
    TypeEntry& e = entries_[it->second];
    if (e.itemName(property))
        fail(std::string("item name of ") + type.cxxName + "." + std::string(property) + " registered twice");
    e.itemNames.push_back({std::string(property), std::string(arrayItemName)});
    // The record holds the type's index and the position of the new item name. For a type's second
    // item name that position is 2 - 1 = 1.
    owner_.record(RegistrationKind::ItemName, it->second, e.itemNames.size() - 1);
}

const TypeEntry* RemotableTypeRegistry::find(const TypeInfo& type) const
{
    auto it = byType_.find(&type);
    return it == byType_.end() ? nullptr : &entries_[it->second];
}

std::vector<const TypeEntry*> RemotableTypeRegistry::find(std::string_view ns, std::string_view wireName) const
{
    std::vector<const TypeEntry*> out;
    // The namespace is part of the key, so one wire name used in two namespaces has two separate
    // lists. An unknown pair gives an empty vector.
    auto it = byWire_.find(std::pair<std::string, std::string>(ns, wireName));
    if (it != byWire_.end())
        for (auto i : it->second)
            out.push_back(&entries_[i]);
    return out;
}

std::vector<const TypeEntry*> RemotableTypeRegistry::findWireName(std::string_view wireName) const
{
    std::vector<const TypeEntry*> out;
    auto it = byWireName_.find(wireName);
    if (it != byWireName_.end())
        for (auto i : it->second)
            out.push_back(&entries_[i]);
    return out;
}

const ClassInfo* RemotableTypeRegistry::classFor(std::string_view ns, std::string_view wireName) const
{
    // Enumerations and arrays under the same name are passed over. If an array, class A and class
    // B were registered in that order, the result is A.
    for (const TypeEntry* e : find(ns, wireName))
        if (e->kind() == TypeKind::Class)
            return static_cast<const ClassInfo*>(e->type);
    return nullptr;
}

const std::string* RemotableTypeRegistry::itemName(const TypeInfo& type, std::string_view property) const
{
    // Null covers both cases: the type is not registered, or it has no item name for this
    // property.
    const TypeEntry* e = find(type);
    return e ? e->itemName(property) : nullptr;
}

std::optional<std::string_view> RemotableTypeRegistry::memberName(const EnumInfo& e, std::size_t ordinal)
{
    // Valid ordinals run from 0 to memberCount - 1; with three members, 3 already gives nullopt.
    // The view returned refers to the descriptor's own text and is valid as long as that is.
    if (ordinal >= e.memberCount)
        return std::nullopt;
    return std::string_view(e.members[ordinal]);
}

std::optional<std::size_t> RemotableTypeRegistry::memberOrdinal(const EnumInfo& e, std::string_view name)
{
    // Scans from the start, so if a name occurred twice the lower ordinal would be returned.
    for (std::size_t i = 0; i < e.memberCount; ++i)
        if (name == e.members[i])
            return i;
    return std::nullopt;
}

// ---- invokable interfaces

const ParamEntry* MethodEntry::param(std::string_view paramName) const
{
    for (const auto& p : params)
        if (p.name == paramName)
            return &p;
    return nullptr;
}

const MethodEntry* InterfaceEntry::method(std::string_view methodName) const
{
    for (const auto& m : methods)
        if (m.name == methodName)
            return &m;
    return nullptr;
}

// The operation is looked up by its declared name, but its wire name goes into the pattern. With
// the pattern "urn:x#%operationName%" and an operation Get whose external name is "Fetch", the
// result is "urn:x#Fetch".
std::string InterfaceEntry::soapAction(std::string_view methodName) const
{
    static constexpr std::string_view placeholder = "%operationName%";
    const MethodEntry* m = method(methodName);
    // An operation without a registered entry is not an error: the name passed in is used as it
    // stands.
    std::string_view wire = m ? std::string_view(m->wireName()) : methodName;
    std::string out = soapActionPattern;
    // The search resumes behind the inserted text, so a wire name that itself contained the
    // placeholder is not expanded again and the loop ends.
    for (auto pos = out.find(placeholder); pos != std::string::npos; pos = out.find(placeholder, pos + wire.size()))
        out.replace(pos, placeholder.size(), wire);
    return out;
}

// Common gate of the calls that add to a port type: it yields the entry to change or throws. The
// call argument serves just to word the error.
InterfaceEntry& InvokableRegistry::entryFor(const InterfaceInfo& iface, const char* call)
{
    auto it = byInfo_.find(&iface);
    if (it == byInfo_.end())
        fail(std::string(call) + " for port type " + iface.name + " before it is registered");
    return entries_[it->second];
}

void InvokableRegistry::registerInterface(const InterfaceInfo& iface, std::string_view ns, std::string_view encoding,
                                          std::string_view documentation, std::string_view externalName)
{
    // As with types, the descriptor's address decides. Equal names or GUIDs on different
    // descriptors are accepted, and the lookups by name and GUID then return the earlier one.
    if (byInfo_.count(&iface))
        fail(std::string("port type ") + iface.name + " is registered twice");
    InterfaceEntry e;
    e.info = &iface;
    e.module = owner_.currentModule();
    e.name = iface.name;
    e.cxxName = iface.cxxName;
    e.guid = iface.guid;
    e.ns = ns;
    e.encoding = encoding;
    e.documentation = documentation;
    e.externalName = externalName;
    std::size_t index = entries_.size();
    entries_.push_back(std::move(e));
    byInfo_.emplace(&iface, index);
    owner_.record(RegistrationKind::Interface, index);
}

void InvokableRegistry::registerDefaultSOAPAction(const InterfaceInfo& iface, std::string_view pattern)
{
    InterfaceEntry& e = entryFor(iface, "default SOAP action");
    // A later call replaces the pattern. Actions are worked out from it on request, so operations
    // registered earlier follow the new pattern as well.
    e.soapActionPattern = pattern;
    owner_.record(RegistrationKind::SoapAction, byInfo_.at(&iface));
}

void InvokableRegistry::registerInvokeOptions(const InterfaceInfo& iface, unsigned options)
{
    InterfaceEntry& e = entryFor(iface, "invoke options");
    // Options add up over repeated calls and are not cleared: 0 with ioDocument gives 1, and a
    // further call with 0 leaves it at 1, so documentStyle() stays true.
    e.invokeOptions |= options;
    owner_.record(RegistrationKind::InvokeOptions, byInfo_.at(&iface));
}

void InvokableRegistry::registerMethodInfo(const InterfaceInfo& iface, std::string_view method,
                                           std::string_view externalName, std::string_view returnName, PropFlags flags)
{
    InterfaceEntry& e = entryFor(iface, "method information");
    // The name must be one the interface descriptor declares, which catches misspelt names while
    // loading. The name used on the wire is given separately as externalName.
    bool declared =
        std::any_of(iface.ops().begin(), iface.ops().end(), [&](const OperationDecl& op) { return method == op.name; });
    if (!declared)
        fail(std::string("port type ") + iface.name + " declares no operation " + std::string(method));
    if (e.method(method))
        fail(std::string("operation ") + iface.name + "." + std::string(method) + " is registered twice");
    MethodEntry m;
    m.name = method;
    m.externalName = externalName;
    m.returnName = returnName;
    m.flags = flags;
    e.methods.push_back(std::move(m));
    // Operations are journalled by their position in methods, so that vector may grow at its end
    // but must not be reordered or shortened.
    owner_.record(RegistrationKind::Method, byInfo_.at(&iface), e.methods.size() - 1);
}

void InvokableRegistry::registerParamInfo(const InterfaceInfo& iface, std::string_view method, std::string_view param,
                                          std::string_view externalName, const ParamOptions& options, PropFlags flags)
{
    InterfaceEntry& e = entryFor(iface, "parameter information");
    // Searched here rather than through method(), because the entry is to be changed and its
    // position is needed for the journal record.
    auto mit = std::find_if(e.methods.begin(), e.methods.end(), [&](const MethodEntry& m) { return m.name == method; });
    if (mit == e.methods.end())
        fail(std::string("parameter ") + std::string(param) + " of " + iface.name + "." + std::string(method) +
             " registered before its operation");
    const OperationDecl* op = nullptr;
    for (const auto& o : iface.ops())
        if (method == o.name)
            op = &o;
    // Guards the use of op below, where the declared parameters are read.
    if (!op)
        fail(std::string("parameter ") + std::string(param) + " of " + iface.name + "." + std::string(method) +
             ": the interface declares no such operation");
    // The result is not among the declared parameters, so it is recognised by its element name:
    // with a returnName of "return", the param "return" is the result. The test for an empty
    // returnName keeps an empty param from matching an operation that names no result.
    bool isResult = !mit->returnName.empty() && param == mit->returnName;
    bool declared = std::any_of(op->parameters().begin(), op->parameters().end(),
                                [&](const ParamDecl& p) { return param == p.name; });
    if (!isResult && !declared)
        fail(std::string("operation ") + iface.name + "." + std::string(method) + " has no parameter " +
             std::string(param));
    if (mit->param(param))
        fail(std::string("parameter ") + std::string(param) + " of " + iface.name + "." + std::string(method) +
             " registered twice");
    ParamEntry p;
    p.name = param;
    p.externalName = externalName;
    p.ns = options.ns;
    p.arrayItemName = options.arrayItemName;
    p.flags = flags;
    p.isResult = isResult;
    mit->params.push_back(std::move(p));
    // Three indexes lead to a parameter: port type, operation, parameter. The second parameter of
    // a port type's third operation is recorded with sub 2 and sub2 1.
    owner_.record(RegistrationKind::Param, byInfo_.at(&iface), static_cast<std::size_t>(mit - e.methods.begin()),
                  mit->params.size() - 1);
}

const InterfaceEntry* InvokableRegistry::find(const InterfaceInfo& iface) const
{
    auto it = byInfo_.find(&iface);
    return it == byInfo_.end() ? nullptr : &entries_[it->second];
}

const InterfaceEntry* InvokableRegistry::findByName(std::string_view name) const
{
    // A scan in registration order with exact comparison of the port type's own name; externalName
    // is not consulted.
    for (const auto& e : entries_)
        if (e.name == name)
            return &e;
    return nullptr;
}

const InterfaceEntry* InvokableRegistry::findByGuid(std::string_view guid) const
{
    std::string wanted = normalGuid(guid);
    // The stored GUID is normalised at each comparison because the entry keeps it as registered,
    // and listings print it in that form.
    for (const auto& e : entries_)
        if (normalGuid(e.guid) == wanted)
            return &e;
    return nullptr;
}

// ---- the registries together

Registries::Registries(bool withBuiltins) : types_(*this), interfaces_(*this)
{
    // Both registries are given just a reference to this object while its journal is still to be
    // constructed; registrations can start here because all members exist by now.
    if (!withBuiltins)
        return;
    // The built-in types are journalled under this module name, and it is cleared afterwards so
    // that later registrations outside any ModuleScope show "-" instead. No ModuleRun is made for
    // them, so the first module's run starts behind their records.
    module_ = "runtime";
    for (const TypeInfo* t : {&xs::string, &xs::int_, &xs::long_, &xs::short_, &xs::unsignedByte, &xs::double_,
                              &xs::boolean, &xs::decimal, &xs::dateTime, &xs::anyType, &xs::base64Binary})
        types_.registerXSInfo(*t, xmlSchemaNamespace, t->name);
    module_.clear();
}

Registries::~Registries() = default;

void Registries::record(RegistrationKind kind, std::size_t entry, std::size_t sub, std::size_t sub2)
{
    // The module name is copied into the record, so it stays right when the current module
    // changes.
    journal_.push_back({kind, module_, entry, sub, sub2});
}

// Follows the record's indexes into the entries as they are now, not as they were when recorded. A
// port type whose action pattern was replaced therefore shows the new pattern on its earlier lines
// too.
std::string Registries::describe(const Registration& r) const
{
    // An empty column becomes "-", so tab-separated fields stay visibly filled.
    auto orDash = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
    std::string head = orDash(r.module) + '\t' + kindName(r.kind) + '\t';
    switch (r.kind) {
    case RegistrationKind::Class:
    case RegistrationKind::Enumeration:
    case RegistrationKind::Array:
    case RegistrationKind::Simple: {
        const TypeEntry& e = types_.entries()[r.entry];
        std::string line = head + orDash(e.ns) + '\t' + e.wireName + '\t' + e.cxxName;
        // Simple types carry no details, so their lines end after the C++ name, without a trailing
        // tab.
        if (!e.details.empty())
            line += '\t' + e.details;
        return line;
    }
    case RegistrationKind::ItemName: {
        const TypeEntry& e = types_.entries()[r.entry];
        const ItemNameEntry& i = e.itemNames[r.sub];
        return head + orDash(e.ns) + '\t' + e.wireName + '.' + i.property + '\t' + e.cxxName + "::" + i.property +
               "\tArrayItemName=" + quoted(i.itemName);
    }
    case RegistrationKind::Interface: {
        const InterfaceEntry& e = interfaces_.entries()[r.entry];
        return head + orDash(e.ns) + '\t' + e.name + '\t' + e.cxxName + "\tguid=" + e.guid +
               " encoding=" + quoted(e.encoding);
    }
    case RegistrationKind::SoapAction: {
        const InterfaceEntry& e = interfaces_.entries()[r.entry];
        return head + orDash(e.ns) + '\t' + e.name + '\t' + e.cxxName + "\tpattern=" + quoted(e.soapActionPattern);
    }
    case RegistrationKind::InvokeOptions: {
        const InterfaceEntry& e = interfaces_.entries()[r.entry];
        return head + orDash(e.ns) + '\t' + e.name + '\t' + e.cxxName +
               (e.documentStyle() ? "\tstyle=document" : "\tstyle=rpc");
    }
    case RegistrationKind::Method: {
        const InterfaceEntry& e = interfaces_.entries()[r.entry];
        const MethodEntry& m = e.methods[r.sub];
        // The wire name stands in the third tab-separated column group and the declared name in
        // the C++ column, so a renamed operation Get sent as "Fetch" shows ".Fetch" and "::Get".
        return head + orDash(e.ns) + '\t' + e.name + '.' + m.wireName() + '\t' + e.cxxName + "::" + m.name +
               "\taction=" + quoted(e.soapAction(m.name)) + " return=" + orDash(m.returnName) +
               " flags=" + describeFlags(m.flags);
    }
    case RegistrationKind::Param: {
        const InterfaceEntry& e = interfaces_.entries()[r.entry];
        const MethodEntry& m = e.methods[r.sub];
        const ParamEntry& p = m.params[r.sub2];
        // The namespace here is the parameter's own, not the port type's, so "-" means that none
        // was given for its element.
        std::string line = head + orDash(p.ns) + '\t' + e.name + '.' + m.name + '.' + p.name + '\t' + e.cxxName +
                           "::" + m.name + (p.isResult ? "\tresult" : "\tparameter") +
                           " flags=" + describeFlags(p.flags);
        if (!p.arrayItemName.empty())
            line += " ArrayItemName=" + quoted(p.arrayItemName);
        return line;
    }
    }
    return head;
}

std::vector<std::string> Registries::lines() const
{
    std::vector<std::string> out;
    out.reserve(journal_.size());
    for (const auto& r : journal_)
        out.push_back(describe(r));
    return out;
}

std::string Registries::describe(const ModuleRun& run) const
{
    // Counted in the order the kinds are declared, each kind once.
    constexpr RegistrationKind kinds[] = {
        RegistrationKind::Interface,   RegistrationKind::SoapAction, RegistrationKind::InvokeOptions,
        RegistrationKind::Method,      RegistrationKind::Param,      RegistrationKind::Class,
        RegistrationKind::Enumeration, RegistrationKind::Array,      RegistrationKind::Simple,
        RegistrationKind::ItemName,
    };
    // The count is filled in when the ModuleScope ends, so a run described while its scope is
    // still open reads "0 registrations".
    std::string line = run.name + '\t' + std::to_string(run.count) + " registrations";
    for (RegistrationKind kind : kinds) {
        std::size_t n = 0;
        // A run with first 11 and count 3 covers records 11, 12 and 13. The second bound keeps the
        // index inside the journal if the run reaches past its end.
        for (std::size_t i = run.first; i < run.first + run.count && i < journal_.size(); ++i)
            n += journal_[i].kind == kind;
        // Kinds that did not occur are left out: one port type with two operations reads "3
        // registrations porttype=1 operation=2".
        if (n)
            line += std::string(" ") + kindName(kind) + '=' + std::to_string(n);
    }
    // The summary is appended whenever one was set, also after nonzero counts.
    if (!run.summary.empty())
        line += '\t' + run.summary;
    return line;
}

Registries& registries()
{
    // A local static is built at the first call, so code running during static initialisation in
    // other source files can already register. Building it also registers the built-in types.
    static Registries instance;
    return instance;
}

RemotableTypeRegistry& remClassRegistry() { return registries().types(); }
InvokableRegistry& invRegistry() { return registries().interfaces(); }

ModuleScope::ModuleScope(std::string module, Registries& target)
    : target_(target), previous_(target.currentModule()), run_(target.modules_.size())
{
    // The name is copied here because the next line moves it away. The journal's present size
    // becomes the start of the run; run_ was read before this push and so is the new run's index.
    target_.modules_.push_back({module, target_.journal_.size(), 0, {}});
    target_.setCurrentModule(std::move(module));
}

ModuleScope::~ModuleScope()
{
    // Found again by index, since runs added by nested scopes may have moved the vector's
    // elements.
    ModuleRun& run = target_.modules_[run_];
    // Includes what nested scopes registered: with two records made by an inner scope and one by
    // the outer itself, the outer run counts 3.
    run.count = target_.journal_.size() - run.first;
    // Puts back the name that was current before, so scopes nest, provided they end in the reverse
    // order of their creation.
    target_.setCurrentModule(std::move(previous_));
}

void ModuleScope::setSummary(std::string summary) { target_.modules_[run_].summary = std::move(summary); }

} // namespace kovra::soap
