"""Reads the text of a description into a Description, one line at a time; a line it cannot read
becomes an error at that line and reading goes on."""

import re

from .model import DescriptionError, Item, check_identifier, parse_flags, strip_comment


def parse(description, text):
    Parser(description).parse(text)


class Parser:
    def __init__(self, description):
        self.d = description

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
                self.d.error(lineno, str(e))
        if block is not None:
            self.d.error(len(lines), f"missing 'end' of the {block[0]} block")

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
        if name in self.d.order:
            raise DescriptionError(f"{what} {name} is declared twice")
        self.d.order.append(name)

    def parse_top(self, lineno, line, words):
        kw = words[0]
        if kw == "client" and len(words) == 2:
            self.d.client = words[1]
        elif kw == "cxxnamespace" and len(words) == 2:
            self.d.cxxns = words[1]
        elif kw == "fieldorder" and len(words) == 2 and words[1] in ("ordinal", "declared"):
            self.d.fieldorder = words[1]
        elif kw == "itemnames" and len(words) == 2 and words[1] in ("wire", "declared"):
            self.d.itemnames = words[1]
        elif kw == "namespace" and len(words) == 3:
            if words[1] in self.d.namespaces:
                raise DescriptionError(f"namespace {words[1]} is declared twice")
            self.d.namespaces[words[1]] = (words[2], lineno)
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
            self.d.enums[name] = Item(lineno, name=name, wire=wire, ns=ns, members=mem)
        elif kw == "array":
            hw = words[1:]
            name = hw.pop(0)
            wire = self.take_option(hw, "wire") or name
            ns = self.take_option(hw, "in", True, "an array type")
            elem = self.take_option(hw, "of", True, "an array type")
            shares = self.take_option(hw, "shares")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            self.declare(lineno, name, "array type")
            self.d.arrays[name] = Item(lineno, name=name, wire=wire, ns=ns, elem=elem, shares=shares)
        elif kw == "text":
            hw = words[1:]
            if not hw:
                raise DescriptionError("text NAME in ALIAS")
            name = hw.pop(0)
            wire = self.take_option(hw, "wire") or name
            ns = self.take_option(hw, "in", True, "a named text type")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            self.declare(lineno, name, "named text type")
            self.d.texts[name] = Item(lineno, name=name, wire=wire, ns=ns, shares=None)
        elif kw == "contract":
            hw = words[1:]
            name = hw.pop(0)
            wire = self.take_option(hw, "wire", True, "a contract")
            ns = self.take_option(hw, "in", True, "a contract")
            element = self.take_option(hw, "element")
            noelement = "noelement" in hw
            if noelement:
                hw.remove("noelement")
            count = self.take_option(hw, "fields")
            order = self.take_option(hw, "order")
            shares = self.take_option(hw, "shares")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            if element is None and not noelement:
                raise DescriptionError(f"contract {name} needs 'element NAME', or 'noelement' when it has no "
                                       f"element class")
            if element is not None and noelement:
                raise DescriptionError(f"contract {name} has both 'element' and 'noelement'")
            self.declare(lineno, name, "contract class")
            if element is not None:
                self.declare(lineno, element, "element class")
            item = Item(lineno, name=name, wire=wire, ns=ns, element=element, fields=[],
                        count=int(count) if count else None, order=order, shares=shares)
            self.d.contracts[name] = item
            if element is not None:
                self.d.elements[element] = name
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
            self.d.porttypes.append(item)
            return ("porttype", item)
        elif kw == "register" and len(words) == 1:
            if self.d.register_line:
                raise DescriptionError("a second register block")
            self.d.register_line = lineno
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
            flags_text = self.take_option(hw, "flags")
            flags = parse_flags(flags_text or "none")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            check_identifier(name, "operation")
            if result == "none":
                result = None
                if ret:
                    raise DescriptionError(f"operation {name} has no result but a return element name")
            if flags_text is not None and not ret:
                raise DescriptionError(f"operation {name} has result flags but no return element name: without "
                                       f"'return', the operation is registered without method information")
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
                raise DescriptionError("param NAME TYPE [entry [ns ALIAS] [items ITEM] [flags FLAGS]]")
            name, typ = hw.pop(0), hw.pop(0)
            direction = "in"
            if hw and hw[0] in ("in", "inout", "out"):
                direction = hw.pop(0)
            entry = None
            if hw and hw[0] == "entry":
                if not op.ret:
                    raise DescriptionError(f"parameter entry {op.name}.{name}: the operation registers no method "
                                           f"information (give it a return element name)")
                hw.pop(0)
                ns = self.take_option(hw, "ns")
                items = self.take_option(hw, "items")
                flags = parse_flags(self.take_option(hw, "flags") or "none")
                entry = Item(lineno, ns=ns, flags=flags, items=items)
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            check_identifier(name, "parameter")
            if any(p.name == name for p in op.params):
                raise DescriptionError(f"operation {op.name} declares parameter {name} twice")
            op.params.append(Item(lineno, name=name, type=typ, entry=entry, direction=direction))
        elif kw == "resultentry":
            if not port.ops:
                raise DescriptionError("result entry outside an operation")
            op = port.ops[-1]
            hw = words[1:]
            ns = self.take_option(hw, "ns")
            items = self.take_option(hw, "items")
            flags = parse_flags(self.take_option(hw, "flags") or "none")
            if hw:
                raise DescriptionError(f"unexpected {' '.join(hw)}")
            if op.resultentry:
                raise DescriptionError(f"operation {op.name} has two result entries")
            if not op.ret:
                raise DescriptionError(f"operation {op.name} has a result entry but no return element name")
            op.resultentry = Item(lineno, ns=ns, flags=flags, items=items)
        else:
            raise DescriptionError(f"cannot read in a port type: {' '.join(words)}")

    def parse_register(self, lineno, words):
        if len(words) != 2 or words[0] not in ("array", "enum", "class", "text", "itemname"):
            raise DescriptionError("array|enum|class|text NAME, or itemname CLASS.FIELD")
        if words[0] == "itemname":
            cls, dot, field = words[1].partition(".")
            if not dot:
                raise DescriptionError("itemname CLASS.FIELD")
            self.d.register.append(Item(lineno, kind="itemname", name=cls, field=field))
        else:
            self.d.register.append(Item(lineno, kind=words[0], name=words[1], field=None))

