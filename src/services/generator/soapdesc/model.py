"""The description of one SOAP client as the parser reads it, the types the wire knows, and the
name and flag rules that the parser, the checker and the emitter share."""

import re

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
    "xs:base64Binary": ("Bytes", "std::vector<std::uint8_t>", "::kovra::soap::xs::base64Binary"),
    # A reference to a global element (any XML content): the whole document, shared.
    "xml:document": ("Document", "std::shared_ptr<const ::kovra::soap::XmlDocument>", "::kovra::soap::xmlDocument"),
}
# Types held as a value and handed over whole (moved in, read by reference).
MOVED_TYPES = {"xs:string", "xs:anyType", "xs:base64Binary", "xml:document"}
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
        self.itemnames = "wire"   # "wire": an item name is the wire name of the items; "declared": as given
        self.namespaces = {}      # alias -> (uri, line)
        self.enums = {}           # name -> Item(name, wire, ns, members, count)
        self.arrays = {}          # name -> Item(name, wire, ns, elem)
        self.contracts = {}       # name -> Item(name, wire, ns, element or None, fields=[...], count, shares)
        self.elements = {}        # element class name -> contract name
        self.texts = {}           # name -> Item(name, wire, ns, shares): named text types
        self.porttypes = []       # Item(name, ns, guid, encoding, action, style, ops)
        self.register = []        # Item(kind, name, field)
        self.register_line = None
        self.order = []           # declaration order of all type names

    def error(self, line, message):
        self.errors.append(f"{self.path}:{line}: error: {message}")

    def wire_name(self, typ):
        """The wire name of a declared type: what an item of an array of that type is called."""
        if typ in XS_TYPES:
            return typ.partition(":")[2]
        t = self.enums.get(typ) or self.arrays.get(typ) or self.contracts.get(typ) or self.texts.get(typ)
        return t.wire if t else None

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
        if typ in self.texts:
            return "text"
        return None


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

