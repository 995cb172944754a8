#!/usr/bin/env python3
"""Turns the description of one SOAP client (src/services/<client>/<client>.soap) into C++.

Usage: soapgen.py DESCRIPTION --header OUT.h --source OUT.cpp --include INCLUDE_NAME

It checks the description before writing anything, and fails (exit status 1, one
"file:line: error: ..." line per fault) when:
  - a field, array item, parameter or result names a type that is not declared;
  - a class, enumeration or array type is registered twice, or not at all;
  - an element class is registered before its contract class;
  - an item name is registered before its class, after its element class, for a field that is
    not an array, or not at all for an array field that declares one;
  - names repeat, a wire name repeats within one namespace, a count given with a declaration
    does not match, fields are out of order, or a name cannot be a C++ identifier.
"""

import argparse
import re
import sys

XS_TYPES = {
    # name: (value kind, C++ type, descriptor)
    "xs:string": ("String", "std::string", "::kovra::soap::xs::string"),
    "xs:int": ("Int", "std::int32_t", "::kovra::soap::xs::int_"),
    "xs:long": ("Long", "std::int64_t", "::kovra::soap::xs::long_"),
    "xs:short": ("Short", "std::int16_t", "::kovra::soap::xs::short_"),
    "xs:unsignedByte": ("UnsignedByte", "std::uint8_t", "::kovra::soap::xs::unsignedByte"),
    "xs:double": ("Double", "double", "::kovra::soap::xs::double_"),
    "xs:boolean": ("Boolean", "bool", "::kovra::soap::xs::boolean"),
    "xs:decimal": ("Decimal", "::kovra::soap::Decimal", "::kovra::soap::xs::decimal"),
    "xs:dateTime": ("DateTime", "::kovra::soap::DateTime", "::kovra::soap::xs::dateTime"),
    "xs:anyType": ("Variant", "::kovra::soap::Variant", "::kovra::soap::xs::anyType"),
}
VALUE_TYPES = {"xs:int", "xs:long", "xs:short", "xs:unsignedByte", "xs:double", "xs:boolean", "xs:decimal",
               "xs:dateTime"}
FLAG_BITS = {"none": 0, "optional": 1, "unbounded": 2, "nillable": 4, "unqualified": 8, "ref": 128}
FLAG_CXX = {1: "pfOptional", 2: "pfUnbounded", 4: "pfNillable", 8: "pfUnqualified", 128: "pfRef"}

CXX_KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
char32_t class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield
decltype default delete do double dynamic_cast else enum explicit export extern false float for friend goto if
inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public
register reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
template this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
wchar_t while xor xor_eq final override import module""".split())
RESERVED_MEMBERS = {"classInfo", "owner", "checkAdoptable", "adopt", "release"}
IDENT = re.compile(r"^[A-Za-z_\u00C0-\u024F][A-Za-z0-9_\u00C0-\u024F]*$")


class DescriptionError(Exception):
    pass


class Item:
    def __init__(self, line, **kw):
        self.line = line
        self.__dict__.update(kw)


class Description:
    def __init__(self, path):
        self.path = path
        self.errors = []
        self.client = None
        self.cxxns = None
        self.fieldorder = None
        self.namespaces = {}      # alias -> (uri, line)
        self.enums = {}           # name -> Item(name, wire, ns, members, count)
        self.arrays = {}          # name -> Item(name, wire, ns, elem)
        self.contracts = {}       # name -> Item(name, wire, ns, element, fields=[...], count)
        self.elements = {}        # element class name -> contract name
        self.porttypes = []       # Item(name, ns, guid, encoding, action, style, ops)
        self.register = []        # Item(kind, name, field)
        self.register_line = None
        self.order = []           # declaration order of all type names

    def error(self, line, message):
        self.errors.append(f"{self.path}:{line}: error: {message}")

    # ---------------------------------------------------------------- parsing

    def parse(self, text):
        lines = text.split("\n")
        i = 0
        block = None   # ("contract", item) / ("porttype", item) / ("register", None)
        for lineno, raw in enumerate(lines, 1):
            line = strip_comment(raw)
            if not line.strip():
                continue
            words = line.split()
            try:
                if block is None:
                    block = self.parse_top(lineno, line, words)
                elif words == ["end"]:
                    block = None
                elif block[0] == "contract":
                    self.parse_field(lineno, block[1], line, words)
                elif block[0] == "porttype":
                    self.parse_operation_line(lineno, block[1], words)
                elif block[0] == "register":
                    self.parse_register(lineno, words)
            except DescriptionError as e:
                self.error(lineno, str(e))
        if block is not None:
            self.error(len(lines), f"missing 'end' of the {block[0]} block")

    def take_option(self, words, key, required=False, what=""):
        if key in words:
            k = words.index(key)
            if k + 1 >= len(words):
                raise DescriptionError(f"'{key}' needs a value")
            value = words[k + 1]
            del words[k:k + 2]
            return value
        if required:
            raise DescriptionError(f"{what} needs '{key}'")
        return None

    def declare(self, lineno, name, what):
        check_identifier(name, what)
        if name in self.order:
            raise DescriptionError(f"{what} {name} is declared twice")
        self.order.append(name)

    def parse_top(self, lineno, line, words):
        kw = words[0]
        if kw == "client" and len(words) == 2:
            self.client = words[1]
        elif kw == "cxxnamespace" and len(words) == 2:
            self.cxxns = words[1]
        elif kw == "fieldorder" and len(words) == 2 and words[1] in ("ordinal", "declared"):
            self.fieldorder = words[1]
        elif kw == "namespace" and len(words) == 3:
            if words[1] in self.namespaces:
                raise DescriptionError(f"namespace {words[1]} is declared twice")
            self.namespaces[words[1]] = (words[2], lineno)
        elif kw == "enum":
            head, _, members = line.partition(":")
            hw = head.split()[1:]
            if not hw or not _:
                raise DescriptionError("enum NAME in ALIAS count N: MEMBER ...")
            name = hw.pop(0)
            wire = self.take_option(hw, "wire") or name
            ns = self.take_option(hw, "in", True, "an enumeration")
            count = self.take_option(hw, "count")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            self.declare(lineno, name, "enumeration")
            mem = members.split()
            for m in mem:
                check_identifier(m, f"member of {name}")
            if len(set(mem)) != len(mem):
                raise DescriptionError(f"enumeration {name} repeats a member")
            if not mem:
                raise DescriptionError(f"enumeration {name} has no member")
            if count is not None and int(count) != len(mem):
                raise DescriptionError(f"enumeration {name} has {len(mem)} members, count says {count}")
            self.enums[name] = Item(lineno, name=name, wire=wire, ns=ns, members=mem)
        elif kw == "array":
            hw = words[1:]
            name = hw.pop(0)
            wire = self.take_option(hw, "wire") or name
            ns = self.take_option(hw, "in", True, "an array type")
            elem = self.take_option(hw, "of", True, "an array type")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            self.declare(lineno, name, "array type")
            self.arrays[name] = Item(lineno, name=name, wire=wire, ns=ns, elem=elem)
        elif kw == "contract":
            hw = words[1:]
            name = hw.pop(0)
            wire = self.take_option(hw, "wire", True, "a contract")
            ns = self.take_option(hw, "in", True, "a contract")
            element = self.take_option(hw, "element", True, "a contract")
            count = self.take_option(hw, "fields")
            order = self.take_option(hw, "order")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            self.declare(lineno, name, "contract class")
            self.declare(lineno, element, "element class")
            item = Item(lineno, name=name, wire=wire, ns=ns, element=element, fields=[],
                        count=int(count) if count else None, order=order)
            self.contracts[name] = item
            self.elements[element] = name
            return ("contract", item)
        elif kw == "porttype":
            m = re.match(r'^\s*porttype\s+(.*?)\s+action\s+"([^"]*)"(.*)$', line)
            if not m:
                raise DescriptionError('porttype NAME in ALIAS guid GUID encoding ENC action "PATTERN" ...')
            hw = m.group(1).split() + m.group(3).split()
            name = hw.pop(0)
            ns = self.take_option(hw, "in", True, "a port type")
            guid = self.take_option(hw, "guid", True, "a port type")
            encoding = self.take_option(hw, "encoding") or ""
            style = self.take_option(hw, "style")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            if not re.match(r"^\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}$", guid):
                raise DescriptionError(f"port type {name}: malformed interface identifier {guid}")
            if style not in (None, "document"):
                raise DescriptionError(f"port type {name}: unknown style {style}")
            self.declare(lineno, name, "port type")
            item = Item(lineno, name=name, ns=ns, guid=guid, encoding=encoding, action=m.group(2),
                        document=style == "document", ops=[])
            self.porttypes.append(item)
            return ("porttype", item)
        elif kw == "register" and len(words) == 1:
            if self.register_line:
                raise DescriptionError("a second register block")
            self.register_line = lineno
            return ("register", None)
        else:
            raise DescriptionError(f"cannot read: {line.strip()}")
        return None

    def parse_field(self, lineno, contract, line, words):
        marks = []
        m = re.search(r"\[([^\]]*)\]", line)
        if m:
            marks = [x.strip() for x in m.group(1).split(",") if x.strip()]
            line = line[:m.start()] + line[m.end():]
        words = line.split()
        items = self.take_option(words, "items")
        if len(words) != 2:
            raise DescriptionError("FIELD TYPE [marks] items ITEM")
        name, typ = words
        check_identifier(name, f"field of {contract.name}")
        for mk in marks:
            if mk not in ("required", "nillable", "not nillable", "unbounded", "unqualified", "ref"):
                raise DescriptionError(f"unknown mark [{mk}]")
        if any(f.name == name for f in contract.fields):
            raise DescriptionError(f"{contract.name} declares field {name} twice")
        contract.fields.append(Item(lineno, name=name, type=typ, marks=marks, items=items))

    def parse_operation_line(self, lineno, port, words):
        kw = words[0]
        if kw == "operation":
            hw = words[1:]
            name = hw.pop(0)
            result = self.take_option(hw, "result", True, "an operation")
            ret = self.take_option(hw, "return") or ""
            flags = parse_flags(self.take_option(hw, "flags") or "none")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            check_identifier(name, "operation")
            if any(o.name == name for o in port.ops):
                raise DescriptionError(f"port type {port.name} declares operation {name} twice")
            port.ops.append(Item(lineno, name=name, result=result, ret=ret, flags=flags, params=[],
                                 resultentry=None))
        elif kw == "param":
            if not port.ops:
                raise DescriptionError("parameter outside an operation")
            op = port.ops[-1]
            hw = words[1:]
            if len(hw) < 2:
                raise DescriptionError("param NAME TYPE [entry [ns ALIAS] [flags FLAGS]]")
            name, typ = hw.pop(0), hw.pop(0)
            entry = None
            if hw and hw[0] == "entry":
                hw.pop(0)
                ns = self.take_option(hw, "ns")
                flags = parse_flags(self.take_option(hw, "flags") or "none")
                entry = Item(lineno, ns=ns, flags=flags)
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            check_identifier(name, "parameter")
            if any(p.name == name for p in op.params):
                raise DescriptionError(f"operation {op.name} declares parameter {name} twice")
            op.params.append(Item(lineno, name=name, type=typ, entry=entry))
        elif kw == "resultentry":
            if not port.ops:
                raise DescriptionError("result entry outside an operation")
            op = port.ops[-1]
            hw = words[1:]
            ns = self.take_option(hw, "ns")
            flags = parse_flags(self.take_option(hw, "flags") or "none")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            if op.resultentry:
                raise DescriptionError(f"operation {op.name} has two result entries")
            if not op.ret:
                raise DescriptionError(f"operation {op.name} has a result entry but no return element name")
            op.resultentry = Item(lineno, ns=ns, flags=flags)
        else:
            raise DescriptionError(f"cannot read in a port type: {' '.join(words)}")

    def parse_register(self, lineno, words):
        if len(words) != 2 or words[0] not in ("array", "enum", "class", "itemname"):
            raise DescriptionError("array|enum|class NAME, or itemname CLASS.FIELD")
        if words[0] == "itemname":
            cls, dot, field = words[1].partition(".")
            if not dot:
                raise DescriptionError("itemname CLASS.FIELD")
            self.register.append(Item(lineno, kind="itemname", name=cls, field=field))
        else:
            self.register.append(Item(lineno, kind=words[0], name=words[1], field=None))

    # ---------------------------------------------------------------- checks

    def type_kind(self, typ):
        if typ in XS_TYPES:
            return "xs"
        if typ in self.enums:
            return "enum"
        if typ in self.arrays:
            return "array"
        if typ in self.contracts:
            return "contract"
        if typ in self.elements:
            return "element"
        return None

    def check_type_ref(self, line, typ, where):
        kind = self.type_kind(typ)
        if kind is None:
            self.error(line, f"{where} names the undeclared type {typ}")
        elif kind == "element":
            self.error(line, f"{where} names the element class {typ}; use its contract class "
                             f"{self.elements[typ]}")
        return kind

    def check_ns(self, line, alias, where):
        if alias is not None and alias not in self.namespaces:
            self.error(line, f"{where} is in the undeclared namespace {alias}")

    def check(self):
        if not self.client:
            self.error(1, "missing 'client NAME'")
        if not self.cxxns:
            self.error(1, "missing 'cxxnamespace NAME'")
        wires = {}

        def claim_wire(line, ns, wire, owner):
            key = (ns, wire)
            if key in wires:
                self.error(line, f"wire name {wire} is used twice in namespace {ns} ({wires[key]} and {owner})")
            else:
                wires[key] = owner

        for e in self.enums.values():
            self.check_ns(e.line, e.ns, f"enumeration {e.name}")
            claim_wire(e.line, e.ns, e.wire, e.name)
        for a in self.arrays.values():
            self.check_ns(a.line, a.ns, f"array type {a.name}")
            claim_wire(a.line, a.ns, a.wire, a.name)
            kind = self.check_type_ref(a.line, a.elem, f"array type {a.name}")
            if kind == "array":
                self.error(a.line, f"array type {a.name} holds arrays, which is not supported")
        for c in self.contracts.values():
            self.check_ns(c.line, c.ns, f"contract {c.name}")
            claim_wire(c.line, c.ns, c.wire, c.name)
            if c.count is not None and c.count != len(c.fields):
                self.error(c.line, f"contract {c.name} has {len(c.fields)} fields, its header says {c.count}")
            order = c.order or self.fieldorder
            if order == "ordinal":
                names = [f.name for f in c.fields]
                for a, b, f in zip(names, names[1:], c.fields[1:]):
                    if not a < b:
                        self.error(f.line, f"field {b} of {c.name} is out of ordinal order (after {a})")
            members = set()
            for f in c.fields:
                kind = self.check_type_ref(f.line, f.type, f"field {c.name}.{f.name}")
                if f.items and kind not in ("array", None):
                    self.error(f.line, f"field {c.name}.{f.name} has an item name but is not an array")
                if f.name in (c.name, c.element):
                    self.error(f.line, f"field {c.name}.{f.name} is named like its class")
                for member in (f.name, setter_name(f.name), f.name + "_Specified"):
                    if member in members or member in RESERVED_MEMBERS:
                        self.error(f.line, f"field {c.name}.{f.name} clashes with another member ({member})")
                    members.add(member)
        for p in self.porttypes:
            self.check_ns(p.line, p.ns, f"port type {p.name}")
            if not p.ops:
                self.error(p.line, f"port type {p.name} declares no operation")
            for op in p.ops:
                self.check_type_ref(op.line, op.result, f"result of {p.name}.{op.name}")
                for prm in op.params:
                    self.check_type_ref(prm.line, prm.type, f"parameter {p.name}.{op.name}.{prm.name}")
                    if prm.entry:
                        self.check_ns(prm.line, prm.entry.ns, f"parameter entry {op.name}.{prm.name}")
                if op.resultentry:
                    self.check_ns(op.resultentry.line, op.resultentry.ns, f"result entry of {op.name}")
                    if any(prm.name == op.ret for prm in op.params):
                        self.error(op.line, f"{op.name}: the result element {op.ret} is also a parameter name")
        self.check_register()

    def check_register(self):
        if self.register_line is None:
            self.error(1, "missing the register block")
            return
        done = {}
        items_done = set()
        for r in self.register:
            if r.kind == "itemname":
                c = self.contracts.get(r.name)
                if c is None:
                    if r.name in self.elements:
                        self.error(r.line, f"item name of {r.name}.{r.field}: item names belong to the contract "
                                           f"class {self.elements[r.name]}")
                    else:
                        self.error(r.line, f"item name of {r.name}.{r.field}: {r.name} is not a declared class")
                    continue
                if r.name not in done:
                    self.error(r.line, f"item name of {r.name}.{r.field} is registered before its class")
                if c.element in done:
                    self.error(r.line, f"item name of {r.name}.{r.field} is registered after the element class "
                                       f"{c.element}")
                f = next((f for f in c.fields if f.name == r.field), None)
                if f is None:
                    self.error(r.line, f"{r.name} has no field {r.field}")
                elif not f.items:
                    self.error(r.line, f"{r.name}.{r.field} declares no item name")
                if (r.name, r.field) in items_done:
                    self.error(r.line, f"item name of {r.name}.{r.field} is registered twice")
                items_done.add((r.name, r.field))
                continue
            kind = self.type_kind(r.name)
            expected = {"array": ("array",), "enum": ("enum",), "class": ("contract", "element")}[r.kind]
            if kind is None:
                self.error(r.line, f"registration of the undeclared type {r.name}")
                continue
            if kind not in expected:
                self.error(r.line, f"{r.name} is registered as {r.kind} but is declared as {kind}")
                continue
            if r.name in done:
                self.error(r.line, f"{r.name} is registered twice (first at line {done[r.name]})")
                continue
            if kind == "element" and self.elements[r.name] not in done:
                self.error(r.line, f"element class {r.name} is registered before its contract class "
                                   f"{self.elements[r.name]}")
            done[r.name] = r.line
        reg_line = self.register_line
        for name in self.order:
            if name in self.enums or name in self.arrays or name in self.contracts or name in self.elements:
                if name not in done:
                    self.error(reg_line, f"{name} is declared but never registered")
        for c in self.contracts.values():
            for f in c.fields:
                if f.items and (c.name, f.name) not in items_done:
                    self.error(f.line, f"the item name of {c.name}.{f.name} is never registered")


def strip_comment(raw):
    """Drops a comment: '#' at the start of a word, outside double quotes, to the end of the line."""
    quoted = False
    for i, ch in enumerate(raw):
        if ch == '"':
            quoted = not quoted
        elif ch == "#" and not quoted and (i == 0 or raw[i - 1].isspace()):
            return raw[:i].rstrip()
    return raw.rstrip()


def setter_name(field):
    return "set" + field[0].upper() + field[1:]


def check_identifier(name, what):
    if not IDENT.match(name):
        raise DescriptionError(f"{what} {name!r} is not a valid name")
    if name in CXX_KEYWORDS:
        raise DescriptionError(f"{what} {name} is a C++ keyword")


def parse_flags(text):
    bits = 0
    for word in text.split(","):
        if word not in FLAG_BITS:
            raise DescriptionError(f"unknown flag {word}")
        bits |= FLAG_BITS[word]
    return bits


def flags_cxx(bits):
    if not bits:
        return "::kovra::soap::pfNone"
    return " | ".join(f"::kovra::soap::{FLAG_CXX[b]}" for b in sorted(FLAG_CXX) if bits & b)


def cxx_string(s):
    out = []
    for ch in s:
        if ch in '"\\':
            out.append("\\" + ch)
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


# -------------------------------------------------------------------- generation

class Generator:
    def __init__(self, d, include_name):
        self.d = d
        self.include_name = include_name
        self.q = "::" + d.cxxns  # qualified namespace prefix

    def field_flags(self, f):
        kind = self.d.type_kind(f.type)
        value = f.type in VALUE_TYPES or kind == "enum"
        bits = 1 if value else 1 | 4
        for mk in f.marks:
            if mk == "required":
                bits &= ~1
                if not value:
                    bits &= ~4
        for mk in f.marks:
            if mk == "nillable":
                bits |= 4
            elif mk == "not nillable":
                bits &= ~4
            elif mk == "unbounded":
                bits |= 2
            elif mk == "unqualified":
                bits |= 8
            elif mk == "ref":
                bits |= 128
        return bits

    def value_kind(self, typ):
        kind = self.d.type_kind(typ)
        if kind == "xs":
            return XS_TYPES[typ][0]
        return {"enum": "Enumeration", "array": "Array", "contract": "Contract"}[kind]

    def descriptor(self, typ):
        if typ in XS_TYPES:
            return "&" + XS_TYPES[typ][2]
        return f"&{self.q}::typeinfo::{typ}"

    def cxx_type(self, typ):
        if typ in XS_TYPES:
            return XS_TYPES[typ][1]
        return f"{self.q}::{typ}"

    def array_holds_contracts(self, typ):
        a = self.d.arrays.get(typ)
        return a is not None and a.elem in self.d.contracts

    def owning_fields(self, c):
        arrays = [f for f in c.fields if self.array_holds_contracts(f.type)]
        objects = [f for f in c.fields if f.type in self.d.contracts or f.type in ("xs:decimal", "xs:dateTime")]
        return arrays, objects

    def ns_uri(self, alias):
        return self.d.namespaces[alias][0]

    # ---- header

    def header(self):
        d = self.d
        out = []
        w = out.append
        w(f"// Generated by src/services/generator/soapgen.py from {display_path(d.path)}. Do not edit.")
        w("#pragma once")
        w('#include "platform/soap/registry.h"')
        w('#include "platform/soap/remotable.h"')
        w('#include "platform/soap/xsd_values.h"')
        w("")
        w("#include <concepts>")
        w("#include <cstddef>")
        w("#include <cstdint>")
        w("#include <memory>")
        w("#include <string>")
        w("#include <vector>")
        w("")
        w(f"namespace {d.cxxns} {{")
        w("")
        w("// Enumerations: members in ordinal order; each member's wire value is its name.")
        for e in d.enums.values():
            w(f"enum class {e.name} : std::int32_t {{ {', '.join(e.members)} }};")
        w("")
        w("// Contract classes and their element classes.")
        for c in d.contracts.values():
            w(f"class {c.name};")
            w(f"class {c.element};")
        w("")
        w("// Array types.")
        for a in d.arrays.values():
            if a.elem in d.contracts:
                w(f"using {a.name} = ::kovra::soap::ObjectArray<{a.elem}>;")
            elif a.elem in d.enums:
                w(f"using {a.name} = std::vector<{a.elem}>;")
            else:
                w(f"using {a.name} = std::vector<{XS_TYPES[a.elem][1]}>;")
        w("")
        w("// Descriptors of every type and port type of the client, as the registries record them.")
        w("namespace typeinfo {")
        for e in d.enums.values():
            w(f"extern const ::kovra::soap::EnumInfo {e.name};")
        for a in d.arrays.values():
            w(f"extern const ::kovra::soap::ArrayInfo {a.name};")
        for c in d.contracts.values():
            w(f"extern const ::kovra::soap::ClassInfo {c.name};")
            w(f"extern const ::kovra::soap::ClassInfo {c.element};")
        for p in d.porttypes:
            w(f"extern const ::kovra::soap::InterfaceInfo {p.name};")
        w("} // namespace typeinfo")
        for c in d.contracts.values():
            w("")
            self.class_decl(c, w)
        for p in d.porttypes:
            w("")
            self.interface_decl(p, w)
        w("")
        w("// Registers the client's port types, then its types, in the fixed order, into `target`.")
        w("void registerInto(::kovra::soap::Registries& target);")
        w("// The client's initialization at load: registers into the process's registries, at most once.")
        w("void registerClient();")
        w("")
        w(f"}} // namespace {d.cxxns}")
        return "\n".join(out) + "\n"

    def class_decl(self, c, w):
        q = self.q
        arrays, objects = self.owning_fields(c)
        w(f"// Wire type {c.wire}; element class {c.element}.")
        w(f"class {c.name} : public ::kovra::soap::Remotable {{")
        w("public:")
        w(f"    {c.name}();")
        if arrays or objects:
            w(f"    ~{c.name}() override;")
        w("    const ::kovra::soap::ClassInfo& classInfo() const override;")
        private = []
        fields = []
        for f in c.fields:
            flags = self.field_flags(f)
            tracked = bool(flags & 1)
            n, s = f.name, setter_name(f.name)
            kind = self.d.type_kind(f.type)
            w("")
            if f.type in self.d.contracts:
                t = f"{q}::{f.type}"
                w(f"    {t}* {n}() const {{ return F{n}.get(); }}")
                w(f"    template <class U>")
                w(f"        requires std::derived_from<U, {t}>")
                w(f"    std::unique_ptr<{t}> {s}(std::unique_ptr<U>&& value)")
                w("    {")
                w("        checkAdoptable(value.get());")
                w(f"        return put{n}(value.release());")
                w("    }")
                w(f"    std::unique_ptr<{t}> {s}(std::nullptr_t);")
                private.append(f"    std::unique_ptr<{t}> put{n}({t}* value);")
                fields.append(f"    std::unique_ptr<{t}> F{n};")
            elif f.type in ("xs:decimal", "xs:dateTime"):
                t = XS_TYPES[f.type][1]
                w(f"    {t}* {n}() const {{ return F{n}.get(); }}")
                w(f"    std::unique_ptr<{t}> {s}(std::unique_ptr<{t}> value)")
                w("    {")
                w(f"        std::unique_ptr<{t}> old = std::move(F{n});")
                w(f"        F{n} = std::move(value);")
                if tracked:
                    w(f"        F{n}_Specified = true;")
                w("        return old;")
                w("    }")
                fields.append(f"    std::unique_ptr<{t}> F{n};")
            elif self.array_holds_contracts(f.type):
                t = f"{q}::{f.type}"
                w(f"    const {t}& {n}() const {{ return F{n}; }}")
                w(f"    {t} {s}({t}&& value);")
                fields.append(f"    {t} F{n};")
            else:
                if kind == "array":
                    t = f"{q}::{f.type}"
                    init = ""
                    w(f"    const {t}& {n}() const {{ return F{n}; }}")
                    w(f"    void {s}({t} value)")
                elif kind == "enum":
                    t = f"{q}::{f.type}"
                    init = "{}"
                    w(f"    {t} {n}() const {{ return F{n}; }}")
                    w(f"    void {s}({t} value)")
                elif f.type in ("xs:string", "xs:anyType"):
                    t = XS_TYPES[f.type][1]
                    init = ""
                    w(f"    const {t}& {n}() const {{ return F{n}; }}")
                    w(f"    void {s}({t} value)")
                else:
                    t = XS_TYPES[f.type][1]
                    init = "{}"
                    w(f"    {t} {n}() const {{ return F{n}; }}")
                    w(f"    void {s}({t} value)")
                w("    {")
                w(f"        F{n} = std::move(value);" if init == "" else f"        F{n} = value;")
                if tracked:
                    w(f"        F{n}_Specified = true;")
                w("    }")
                fields.append(f"    {t} F{n}{init};")
            if tracked:
                w(f"    bool {n}_Specified() const {{ return F{n}_Specified; }}")
                fields.append(f"    bool F{n}_Specified = false;")
            else:
                w(f"    bool {n}_Specified() const {{ return true; }}")
        w("")
        w("private:")
        for p in private:
            w(p)
        for f in fields:
            w(f)
        w("};")
        w("")
        w(f"class {c.element} : public {c.name} {{")
        w("public:")
        w("    const ::kovra::soap::ClassInfo& classInfo() const override;")
        w("};")

    def param_cxx(self, prm):
        kind = self.d.type_kind(prm.type)
        if kind == "enum" or prm.type in ("xs:int", "xs:long", "xs:short", "xs:unsignedByte", "xs:double",
                                          "xs:boolean"):
            return f"{self.cxx_type(prm.type)} {prm.name}"
        return f"const {self.cxx_type(prm.type)}& {prm.name}"

    def result_cxx(self, typ):
        kind = self.d.type_kind(typ)
        if kind == "contract" or typ in ("xs:decimal", "xs:dateTime"):
            return f"std::unique_ptr<{self.cxx_type(typ)}>"
        return self.cxx_type(typ)

    def interface_decl(self, p, w):
        w(f"// Port type {p.name} {p.guid}. Declared for callers that supply an endpoint; the library")
        w("// registers it and never invokes it.")
        w(f"class {p.name} : public ::kovra::soap::IInvokable {{")
        w("public:")
        for op in p.ops:
            params = ", ".join(self.param_cxx(prm) for prm in op.params)
            w(f"    virtual {self.result_cxx(op.result)} {op.name}({params}) = 0;")
        w("};")

    # ---- source

    def source(self):
        d = self.d
        q = self.q
        out = []
        w = out.append
        w(f"// Generated by src/services/generator/soapgen.py from {display_path(d.path)}. Do not edit.")
        w(f'#include "{self.include_name}"')
        w("")
        w(f"namespace {d.cxxns} {{")
        w("")
        w("namespace {")
        w("")
        for alias, (uri, _) in d.namespaces.items():
            w(f"constexpr const char* ns_{alias} = {cxx_string(uri)};")
        w("")
        if any(not (self.field_flags(f) & 1) for c in d.contracts.values() for f in c.fields):
            w("bool storedAlways(const ::kovra::soap::Remotable&) { return true; }")
        for e in d.enums.values():
            w(f"constexpr const char* members_{e.name}[] = {{{', '.join(cxx_string(m) for m in e.members)}}};")
        for c in d.contracts.values():
            w("")
            w(f"std::unique_ptr<::kovra::soap::Remotable> create_{c.name}() {{ return std::make_unique<{c.name}>(); }}")
            w(f"std::unique_ptr<::kovra::soap::Remotable> create_{c.element}() "
              f"{{ return std::make_unique<{c.element}>(); }}")
            for f in c.fields:
                if self.field_flags(f) & 1:
                    w(f"bool stored_{c.name}_{f.name}(const ::kovra::soap::Remotable& o) "
                      f"{{ return static_cast<const {c.name}&>(o).{f.name}_Specified(); }}")
            if c.fields:
                w(f"const ::kovra::soap::PropertyInfo props_{c.name}[] = {{")
                for f in c.fields:
                    flags = self.field_flags(f)
                    stored = f"&stored_{c.name}_{f.name}" if flags & 1 else "&storedAlways"
                    w(f"    {{{cxx_string(f.name)}, ::kovra::soap::ValueKind::{self.value_kind(f.type)}, "
                      f"{self.descriptor(f.type)}, {flags_cxx(flags)}, {stored}}},")
                w("};")
        for p in d.porttypes:
            for op in p.ops:
                if op.params:
                    w(f"const ::kovra::soap::ParamDecl params_{p.name}_{op.name}[] = {{")
                    for prm in op.params:
                        w(f"    {{{cxx_string(prm.name)}, {self.descriptor(prm.type)}}},")
                    w("};")
            w(f"const ::kovra::soap::OperationDecl ops_{p.name}[] = {{")
            for op in p.ops:
                params = f"params_{p.name}_{op.name}" if op.params else "nullptr"
                w(f"    {{{cxx_string(op.name)}, {params}, {len(op.params)}, {self.descriptor(op.result)}}},")
            w("};")
        w("")
        w("} // namespace")
        w("")
        w("namespace typeinfo {")
        for e in d.enums.values():
            w(f"const ::kovra::soap::EnumInfo {e.name}{{{{::kovra::soap::TypeKind::Enumeration, "
              f"{cxx_string(e.name)}, {cxx_string(d.cxxns + '::' + e.name)}}}, members_{e.name}, {len(e.members)}}};")
        for a in d.arrays.values():
            w(f"const ::kovra::soap::ArrayInfo {a.name}{{{{::kovra::soap::TypeKind::Array, {cxx_string(a.name)}, "
              f"{cxx_string(d.cxxns + '::' + a.name)}}}, ::kovra::soap::ValueKind::{self.value_kind(a.elem)}, "
              f"{self.descriptor(a.elem)}}};")
        for c in d.contracts.values():
            props = f"props_{c.name}" if c.fields else "nullptr"
            for name, base in ((c.name, "nullptr"), (c.element, f"&{c.name}")):
                w(f"const ::kovra::soap::ClassInfo {name}{{{{::kovra::soap::TypeKind::Class, {cxx_string(name)}, "
                  f"{cxx_string(d.cxxns + '::' + name)}}}, {base}, {props}, {len(c.fields)}, &create_{name}}};")
        for p in d.porttypes:
            w(f"const ::kovra::soap::InterfaceInfo {p.name}{{{cxx_string(p.name)}, "
              f"{cxx_string(d.cxxns + '::' + p.name)}, {cxx_string(p.guid)}, ops_{p.name}, {len(p.ops)}}};")
        w("} // namespace typeinfo")
        for c in d.contracts.values():
            w("")
            self.class_def(c, w)
        w("")
        self.registration(w)
        w("")
        w(f"}} // namespace {d.cxxns}")
        return "\n".join(out) + "\n"

    def class_def(self, c, w):
        q = self.q
        arrays, objects = self.owning_fields(c)
        w(f"{c.name}::{c.name}() = default;")
        if arrays or objects:
            w("")
            w(f"// Frees what the contract owns: the items of each array of contracts (index order, each slot")
            w(f"// emptied before its object is freed), then each nested object, both in property order.")
            w(f"{c.name}::~{c.name}()")
            w("{")
            for f in arrays:
                w(f"    F{f.name}.clear();")
            for f in objects:
                w(f"    F{f.name}.reset();")
            w("}")
        w("")
        w(f"const ::kovra::soap::ClassInfo& {c.name}::classInfo() const {{ return typeinfo::{c.name}; }}")
        w(f"const ::kovra::soap::ClassInfo& {c.element}::classInfo() const {{ return typeinfo::{c.element}; }}")
        for f in c.fields:
            tracked = bool(self.field_flags(f) & 1)
            n, s = f.name, setter_name(f.name)
            if f.type in self.d.contracts:
                t = f"{q}::{f.type}"
                w("")
                w(f"std::unique_ptr<{t}> {c.name}::{s}(std::nullptr_t) {{ return put{n}(nullptr); }}")
                w("")
                w(f"std::unique_ptr<{t}> {c.name}::put{n}({t}* value)")
                w("{")
                w(f"    std::unique_ptr<{t}> old = std::move(F{n});")
                w(f"    F{n}.reset(value);")
                w(f"    adopt(value);")
                w(f"    release(old.get());")
                if tracked:
                    w(f"    F{n}_Specified = true;")
                w("    return old;")
                w("}")
            elif self.array_holds_contracts(f.type):
                t = f"{q}::{f.type}"
                w("")
                w(f"{t} {c.name}::{s}({t}&& value)")
                w("{")
                w("    for (const auto& item : value)")
                w("        checkAdoptable(item.get());")
                w(f"    {t} old = std::move(F{n});")
                w(f"    F{n} = std::move(value);")
                w(f"    for (const auto& item : F{n})")
                w("        adopt(item.get());")
                w("    for (const auto& item : old)")
                w("        release(item.get());")
                if tracked:
                    w(f"    F{n}_Specified = true;")
                w("    return old;")
                w("}")

    def registration(self, w):
        d = self.d
        w("void registerInto(::kovra::soap::Registries& target)")
        w("{")
        w(f"    ::kovra::soap::ModuleScope scope({cxx_string(d.client)}, target);")
        w("    auto& inv = target.interfaces();")
        w("    auto& rem = target.types();")
        for p in d.porttypes:
            w(f"    inv.registerInterface(typeinfo::{p.name}, ns_{p.ns}, {cxx_string(p.encoding)}, \"\", \"\");")
            w(f"    inv.registerDefaultSOAPAction(typeinfo::{p.name}, {cxx_string(p.action)});")
            if p.document:
                w(f"    inv.registerInvokeOptions(typeinfo::{p.name}, ::kovra::soap::ioDocument);")
            for op in p.ops:
                w(f"    inv.registerMethodInfo(typeinfo::{p.name}, {cxx_string(op.name)}, \"\", {cxx_string(op.ret)}, "
                  f"{flags_cxx(op.flags)});")
                entries = [(prm.name, prm.entry) for prm in op.params if prm.entry]
                if op.resultentry:
                    entries.append((op.ret, op.resultentry))
                for name, e in entries:
                    ns = f"ns_{e.ns}" if e.ns else '""'
                    w(f"    inv.registerParamInfo(typeinfo::{p.name}, {cxx_string(op.name)}, {cxx_string(name)}, \"\", "
                      f"{{{ns}, \"\"}}, {flags_cxx(e.flags)});")
        for r in d.register:
            if r.kind == "itemname":
                c = d.contracts[r.name]
                f = next(f for f in c.fields if f.name == r.field)
                w(f"    rem.registerExternalPropName(typeinfo::{r.name}, {cxx_string(r.field)}, {cxx_string(f.items)});")
            elif r.kind == "class":
                if r.name in d.contracts:
                    c = d.contracts[r.name]
                else:
                    c = d.contracts[d.elements[r.name]]
                ext = c.wire if c.wire != r.name else ""
                w(f"    rem.registerXSClass(typeinfo::{r.name}, ns_{c.ns}, {cxx_string(r.name)}, {cxx_string(ext)}, "
                  f"false, ::kovra::soap::MultiRefOption::ocDefault);")
            else:
                t = d.enums.get(r.name) or d.arrays.get(r.name)
                ext = t.wire if t.wire != r.name else ""
                w(f"    rem.registerXSInfo(typeinfo::{r.name}, ns_{t.ns}, {cxx_string(r.name)}, {cxx_string(ext)});")
        w("}")
        w("")
        w("void registerClient()")
        w("{")
        w("    static int initCount = 0; // the client registers at most once per process")
        w("    if (initCount++ != 0)")
        w("        return;")
        w("    registerInto(::kovra::soap::registries());")
        w("}")


def display_path(path):
    m = re.search(r"(src/services/.*)$", path.replace("\\", "/"))
    return m.group(1) if m else path.replace("\\", "/").rsplit("/", 1)[-1]


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("description")
    ap.add_argument("--header", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--include", required=True, help="include name of the header, as the source includes it")
    args = ap.parse_args(argv)
    try:
        with open(args.description, encoding="utf-8") as fh:
            text = fh.read()
    except OSError as e:
        print(f"{args.description}: error: {e.strerror}", file=sys.stderr)
        return 1
    d = Description(args.description)
    d.parse(text)
    if not d.errors:
        d.check()
    if d.errors:
        for e in d.errors:
            print(e, file=sys.stderr)
        return 1
    g = Generator(d, args.include)
    write_if_changed(args.header, g.header())
    write_if_changed(args.source, g.source())
    return 0


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as fh:
            if fh.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
