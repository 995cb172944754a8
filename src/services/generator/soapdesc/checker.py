"""Checks a parsed description as a whole: every reference declared, names unique, counts and field
order as declared, and the registration sequence complete and in a valid order."""

from .model import RESERVED_MEMBERS, setter_name


def check(description):
    Checker(description).check()


class Checker:
    def __init__(self, description):
        self.d = description

    def check_type_ref(self, line, typ, where, element_ok=False):
        kind = self.d.type_kind(typ)
        if kind is None:
            self.d.error(line, f"{where} names the undeclared type {typ}")
        elif kind == "element" and not element_ok:
            self.d.error(line, f"{where} names the element class {typ}; use its contract class "
                             f"{self.d.elements[typ]}")
        return kind

    def check_ns(self, line, alias, where):
        if alias is not None and alias not in self.d.namespaces:
            self.d.error(line, f"{where} is in the undeclared namespace {alias}")

    def check(self):
        if not self.d.client:
            self.d.error(1, "missing 'client NAME'")
        if not self.d.cxxns:
            self.d.error(1, "missing 'cxxnamespace NAME'")
        claims = []

        def claim_wire(line, ns, wire, owner, shares=None):
            claims.append((line, ns, wire, owner, shares))

        for t in self.d.texts.values():
            self.check_ns(t.line, t.ns, f"named text type {t.name}")
            claim_wire(t.line, t.ns, t.wire, t.name)
        for e in self.d.enums.values():
            self.check_ns(e.line, e.ns, f"enumeration {e.name}")
            claim_wire(e.line, e.ns, e.wire, e.name)
        for a in self.d.arrays.values():
            self.check_ns(a.line, a.ns, f"array type {a.name}")
            claim_wire(a.line, a.ns, a.wire, a.name, a.shares)
            kind = self.check_type_ref(a.line, a.elem, f"array type {a.name}")
            if kind == "array":
                self.d.error(a.line, f"array type {a.name} holds arrays, which is not supported")
            elif kind == "text" or a.elem == "xml:document":
                self.d.error(a.line, f"array type {a.name} holds {a.elem}, which is not supported")
        for c in self.d.contracts.values():
            self.check_ns(c.line, c.ns, f"contract {c.name}")
            claim_wire(c.line, c.ns, c.wire, c.name, c.shares)
            if c.count is not None and c.count != len(c.fields):
                self.d.error(c.line, f"contract {c.name} has {len(c.fields)} fields, its header says {c.count}")
            order = c.order or self.d.fieldorder
            if order == "ordinal":
                names = [f.name for f in c.fields]
                for a, b, f in zip(names, names[1:], c.fields[1:]):
                    if not a < b:
                        self.d.error(f.line, f"field {b} of {c.name} is out of ordinal order (after {a})")
            members = set()
            for f in c.fields:
                kind = self.check_type_ref(f.line, f.type, f"field {c.name}.{f.name}")
                if kind == "text":
                    self.d.error(f.line, f"field {c.name}.{f.name} names the named text type {f.type}; fields of "
                                         f"text are xs:string")
                if f.type == "xml:document" and ("required" not in f.marks or "ref" not in f.marks):
                    self.d.error(f.line, f"field {c.name}.{f.name}: an XML document field refers to a global element "
                                         f"and is always written: mark it [required, ref]")
                elif f.type != "xml:document" and "ref" in f.marks:
                    self.d.error(f.line, f"field {c.name}.{f.name} is marked [ref], which only an XML document field "
                                         f"(xml:document) can be")
                if f.items and kind not in ("array", None):
                    self.d.error(f.line, f"field {c.name}.{f.name} has an item name but is not an array")
                elif f.items and kind == "array":
                    self.check_item_name(f.line, f.type, f.items, f"field {c.name}.{f.name}")
                if f.name in (c.name, c.element):
                    self.d.error(f.line, f"field {c.name}.{f.name} is named like its class")
                for member in (f.name, setter_name(f.name), f.name + "_Specified"):
                    if member in members or member in RESERVED_MEMBERS:
                        self.d.error(f.line, f"field {c.name}.{f.name} clashes with another member ({member})")
                    members.add(member)
        for p in self.d.porttypes:
            self.check_ns(p.line, p.ns, f"port type {p.name}")
            if not p.ops:
                self.d.error(p.line, f"port type {p.name} declares no operation")
            for op in p.ops:
                if op.result is not None:
                    self.check_type_ref(op.line, op.result, f"result of {p.name}.{op.name}", element_ok=True)
                for prm in op.params:
                    kind = self.check_type_ref(prm.line, prm.type, f"parameter {p.name}.{op.name}.{prm.name}")
                    if prm.entry:
                        what = f"parameter entry {op.name}.{prm.name}"
                        self.check_ns(prm.line, prm.entry.ns, what)
                        if prm.entry.items and kind not in ("array", None):
                            self.d.error(prm.line, f"{what} has an item name but {prm.type} is not an array")
                        elif prm.entry.items and kind == "array":
                            self.check_item_name(prm.line, prm.type, prm.entry.items, what)
                if op.resultentry:
                    re_ = op.resultentry
                    self.check_ns(re_.line, re_.ns, f"result entry of {op.name}")
                    if re_.items:
                        kind = self.d.type_kind(op.result) if op.result else None
                        if kind != "array":
                            self.d.error(re_.line, f"result entry of {op.name} has an item name but its result "
                                                   f"{op.result} is not an array")
                        else:
                            self.check_item_name(re_.line, op.result, re_.items, f"result entry of {op.name}")
                    if any(prm.name == op.ret for prm in op.params):
                        self.d.error(op.line, f"{op.name}: the result element {op.ret} is also a parameter name")
        self.check_wires(claims)
        self.check_register()

    def check_wires(self, claims):
        """A wire name names one type in a namespace, unless a type declares that it shares the wire
        name of another: then both are registered under it, the one without 'shares' owning it."""
        groups = {}
        for claim in claims:
            groups.setdefault((claim[1], claim[2]), []).append(claim)
        for (ns, wire), group in groups.items():
            owners = [c for c in group if c[4] is None]
            owner = owners[0][3] if owners else None
            for line, _, _, name, _ in owners[1:]:
                self.d.error(line, f"wire name {wire} is used twice in namespace {ns} ({owner} and {name})")
            for line, _, _, name, shares in group:
                if shares is not None and shares != owner:
                    self.d.error(line, f"{name} shares the wire name of {shares}, but {shares} is not the type "
                                       f"registered under {wire} in namespace {ns}")

    def check_item_name(self, line, array, items, what):
        """An item element is named by the wire name of the array's element type, nothing else,
        unless the description declares its item names as given ('itemnames declared')."""
        if self.d.itemnames == "declared":
            return
        elem = self.d.arrays[array].elem
        wire = self.d.wire_name(elem)
        if wire is not None and items != wire:
            self.d.error(line, f"{what}: item name {items} is not {wire}, the wire name of the items of {array}")

    def check_item_name_place(self, r, last):
        """The registry drops an item name for a class that it does not hold yet, so the item names of a
        contract come right after the contract class, one per array field in field order."""
        c = self.d.contracts.get(r.name)
        if c is None:
            return
        if last is not None and last.kind == "class" and last.name == r.name:
            return
        if last is not None and last.kind == "itemname" and last.name == r.name:
            names = [f.name for f in c.fields]
            if r.field in names and last.field in names and names.index(last.field) > names.index(r.field):
                self.d.error(r.line, f"item name of {r.name}.{r.field} comes after that of {r.name}.{last.field}: "
                                     f"item names follow the field order")
            return
        self.d.error(r.line, f"item name of {r.name}.{r.field} does not come right after the class {r.name} "
                             f"or another item name of it")

    def check_register(self):
        if self.d.register_line is None:
            self.d.error(1, "missing the register block")
            return
        done = {}
        items_done = set()
        previous = None
        for r in self.d.register:
            last, previous = previous, r
            if r.kind == "itemname":
                self.check_item_name_place(r, last)
                c = self.d.contracts.get(r.name)
                if c is None:
                    if r.name in self.d.elements:
                        self.d.error(r.line, f"item name of {r.name}.{r.field}: item names belong to the contract "
                                           f"class {self.d.elements[r.name]}")
                    else:
                        self.d.error(r.line, f"item name of {r.name}.{r.field}: {r.name} is not a declared class")
                    continue
                if r.name not in done:
                    self.d.error(r.line, f"item name of {r.name}.{r.field} is registered before its class")
                if c.element in done:
                    self.d.error(r.line, f"item name of {r.name}.{r.field} is registered after the element class "
                                       f"{c.element}")
                f = next((f for f in c.fields if f.name == r.field), None)
                if f is None:
                    self.d.error(r.line, f"{r.name} has no field {r.field}")
                elif not f.items:
                    self.d.error(r.line, f"{r.name}.{r.field} declares no item name")
                if (r.name, r.field) in items_done:
                    self.d.error(r.line, f"item name of {r.name}.{r.field} is registered twice")
                items_done.add((r.name, r.field))
                continue
            kind = self.d.type_kind(r.name)
            expected = {"array": ("array",), "enum": ("enum",), "class": ("contract", "element"),
                        "text": ("text",)}[r.kind]
            if kind is None:
                self.d.error(r.line, f"registration of the undeclared type {r.name}")
                continue
            if kind not in expected:
                self.d.error(r.line, f"{r.name} is registered as {r.kind} but is declared as {kind}")
                continue
            if r.name in done:
                self.d.error(r.line, f"{r.name} is registered twice (first at line {done[r.name]})")
                continue
            if kind == "element" and self.d.elements[r.name] not in done:
                self.d.error(r.line, f"element class {r.name} is registered before its contract class "
                                   f"{self.d.elements[r.name]}")
            done[r.name] = r.line
        reg_line = self.d.register_line
        for name in self.d.order:
            if (name in self.d.enums or name in self.d.arrays or name in self.d.contracts or name in self.d.elements
                    or name in self.d.texts):
                if name not in done:
                    self.d.error(reg_line, f"{name} is declared but never registered")
        for c in self.d.contracts.values():
            for f in c.fields:
                if f.items and (c.name, f.name) not in items_done:
                    self.d.error(f.line, f"the item name of {c.name}.{f.name} is never registered")

