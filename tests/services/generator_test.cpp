// The client generator: a faulty description fails at generation time with the line at fault;
// a sound one gives the declarations the contracts need.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The status is the generator's exit code, or -1 when it could not be started or did not exit
// normally. The output holds what it wrote to standard output and standard error together.
struct GenRun {
    int status;
    std::string output;
};

// Gives each test a fresh temporary directory for the description and the generated files, and
// removes it afterwards. Within one test all runs share the directory, so files from an earlier
// run are still there unless overwritten.
class Generator : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "soapgen-XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why it gets the string's own writable
        // buffer. Only after this call does pattern hold the name of the directory.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Writes the description to tiny.soap, runs the generator on it through the shell and waits
    // for it to end. The file name matters, as the expected messages begin with it. Class sources
    // are named relative to the test's directory.
    GenRun generate(const std::string& description, const std::vector<std::string>& classSources = {})
    {
        fs::path desc = dir / "tiny.soap";
        // The stream is a temporary, destroyed at the end of this statement. The text is thus
        // flushed and the file closed before the generator opens it.
        std::ofstream(desc) << description;
        // The two macros must be string literals supplied by the build. Every path is put in
        // single quotes so that a space in it does not split the argument.
        std::string cmd = std::string("'") + KOVRA_PYTHON + "' '" + KOVRA_SOAPGEN + "' '" + desc.string() +
                          "' --header '" + (dir / "tiny_client.h").string() + "' --source '" +
                          (dir / "tiny_client.cpp").string() + "' --include tiny_client.h";
        // The option is left out entirely when no names are given. The class definitions then stay
        // in tiny_client.cpp, where the first test looks for a property row.
        if (!classSources.empty()) {
            cmd += " --class-sources";
            for (const auto& name : classSources)
                cmd += " '" + (dir / name).string() + "'";
        }
        // popen passes on standard output only, so standard error is joined to it. Otherwise error
        // messages would bypass the captured text.
        cmd += " 2>&1";
        GenRun run{};
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return {-1, "popen failed"};
        std::array<char, 512> buf;
        // fgets takes at most 511 characters at a time, so a longer line arrives in pieces that
        // are simply joined again. Reading to the end before pclose also keeps the generator from
        // blocking on a full pipe.
        while (std::fgets(buf.data(), buf.size(), p))
            run.output += buf.data();
        int st = pclose(p);
        // pclose gives a wait status, not the exit code: on Linux an exit with 1 comes back as
        // 256, and WEXITSTATUS turns that into 1. A process ended by a signal has no exit code and
        // gives -1.
        run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return run;
    }

    // Returns the whole file. One that doesn't exist gives an empty string rather than an error,
    // so it shows up in the searches for expected text.
    std::string read(const char* name)
    {
        std::ifstream in(dir / name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
};

// A tiny, sound client: two contracts, an enumeration, an array, a port type.
const std::string tinyHead = R"(client tiny
cxxnamespace kovra::services::tiny
fieldorder ordinal
namespace Svc http://tempuri.org/
namespace Dc http://schemas.datacontract.org/2004/07/Tiny
enum Cor in Dc count 2: Azul Verde
array ArrayOfParte in Dc of Parte2
contract Caixa2 wire Caixa in Dc element Caixa fields 4
  Codigo xs:int [required]
  Cor Cor
  Partes ArrayOfParte items Parte
  Peso xs:decimal  # gross weight, exact
end
contract Parte2 wire Parte in Dc element Parte fields 1
  Nome xs:string
end
porttype ICaixa in Svc guid {11111111-2222-3333-4444-555555555555} encoding utf-8 action "" style document
  operation Pesar result Caixa2 return PesarResult flags optional,nillable
    param caixa Caixa2 entry ns Dc flags nillable
    resultentry ns Dc flags nillable
end
)";
const std::string tinyRegister = R"(register
  enum Cor
  array ArrayOfParte
  class Parte2
  class Parte
  class Caixa2
  itemname Caixa2.Partes
  class Caixa
end
)";

// Changes the first occurrence only, in a copy. A pattern that isn't found fails the test, since
// the unchanged text would still be sound and the case would not test what it says.
std::string replaced(std::string s, const std::string& from, const std::string& to)
{
    auto pos = s.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    return pos == std::string::npos ? s : s.replace(pos, from.size(), to);
}

const std::string caixaParam = "    param caixa Caixa2 entry ns Dc flags nillable\n";

} // namespace

TEST_F(Generator, SoundDescriptionGivesTheClient)
{
    GenRun run = generate(tinyHead + tinyRegister);
    // The generator's own message is printed on failure. ASSERT stops here, as the files read next
    // may not exist.
    ASSERT_EQ(run.status, 0) << run.output;
    std::string h = read("tiny_client.h");
    std::string cpp = read("tiny_client.cpp");
    EXPECT_NE(h.find("enum class Cor : std::int32_t { Azul, Verde };"), std::string::npos);
    EXPECT_NE(h.find("using ArrayOfParte = ::kovra::soap::ObjectArray<Parte2>;"), std::string::npos);
    EXPECT_NE(h.find("class Caixa : public Caixa2 {"), std::string::npos);
    // A required field has no Specified flag: it is always written.
    EXPECT_NE(h.find("bool Codigo_Specified() const { return true; }"), std::string::npos);
    // Peso is not marked [required], so its answer comes from a stored flag, where Codigo above
    // has a constant.
    EXPECT_NE(h.find("bool Peso_Specified() const { return FPeso_Specified; }"), std::string::npos);
    // The operation is declared with the contract class for both parameter and result: the
    // parameter as a const reference, the result as an owning pointer.
    EXPECT_NE(h.find("virtual std::unique_ptr<::kovra::services::tiny::Caixa2> Pesar(const "
                     "::kovra::services::tiny::Caixa2& caixa) = 0;"),
              std::string::npos);
    // The required field shows in its property row too: no flags, and storedAlways as the function
    // that tells whether to write it.
    EXPECT_NE(cpp.find("{\"Codigo\", ::kovra::soap::ValueKind::Int, &::kovra::soap::xs::int_, "
                       "::kovra::soap::pfNone, &storedAlways},"),
              std::string::npos);
    // Registration follows the register block, with the wire name where it differs.
    auto at = [&](const std::string& s) {
        auto pos = cpp.find(s);
        EXPECT_NE(pos, std::string::npos) << s;
        return pos;
    };
    // The last argument shown is the wire name, given here because Parte2 travels as Parte. For
    // the element class Caixa below both names agree and the argument is empty.
    auto parte2 = at("rem.registerXSClass(typeinfo::Parte2, ns_Dc, \"Parte2\", \"Parte\"");
    auto item = at("rem.registerExternalPropName(typeinfo::Caixa2, \"Partes\", \"Parte\");");
    auto caixa = at("rem.registerXSClass(typeinfo::Caixa, ns_Dc, \"Caixa\", \"\"");
    auto iface = at("inv.registerInterface(typeinfo::ICaixa, ns_Svc, \"utf-8\", \"\", \"\");");
    // Together the three comparisons fix one chain: interface, Parte2, item name, element class
    // Caixa. The item name has to come after its contract class and before the element class, a
    // rule that the cases of the next test break on purpose.
    EXPECT_LT(iface, parte2);
    EXPECT_LT(parte2, item);
    EXPECT_LT(item, caixa);
    // The description gives action "", which is still registered as an empty default and not left
    // out.
    EXPECT_NE(cpp.find("inv.registerDefaultSOAPAction(typeinfo::ICaixa, \"\");"), std::string::npos);
}

TEST_F(Generator, FaultyDescriptionsFailWithTheLineAtFault)
{
    // The message is searched for as a part of the output, so a case may leave out the file and
    // line and give only the telling words.
    struct Case {
        const char* what;
        std::string description;
        std::string message;
    };
    // A shorter name for the helper, as many cases nest two or three calls of it.
    const auto replace = replaced;
    const std::string sound = tinyHead + tinyRegister;
    const Case cases[] = {
        {"undeclared field type", replace(sound, "  Nome xs:string", "  Nome Etiqueta2"),
         "tiny.soap:15: error: field Parte2.Nome names the undeclared type Etiqueta2"},
        {"undeclared parameter type", replace(sound, "param caixa Caixa2", "param caixa Pacote2"),
         "tiny.soap:19: error: parameter ICaixa.Pesar.caixa names the undeclared type Pacote2"},
        {"undeclared array item type", replace(sound, "of Parte2", "of Peca2"),
         "tiny.soap:7: error: array type ArrayOfParte names the undeclared type Peca2"},
        {"class registered twice", replace(sound, "  class Caixa\n", "  class Caixa\n  class Parte2\n"),
         "tiny.soap:30: error: Parte2 is registered twice (first at line 25)"},
        {"class never registered", replace(sound, "  class Parte\n", ""),
         "tiny.soap:22: error: Parte is declared but never registered"},
        {"item name before its class",
         replace(sound, "  class Caixa2\n  itemname Caixa2.Partes\n", "  itemname Caixa2.Partes\n  class Caixa2\n"),
         "tiny.soap:27: error: item name of Caixa2.Partes is registered before its class"},
        {"item name after the element class",
         replace(sound, "  itemname Caixa2.Partes\n  class Caixa\n", "  class Caixa\n  itemname Caixa2.Partes\n"),
         "tiny.soap:29: error: item name of Caixa2.Partes is registered after the element class Caixa"},
        {"item name apart from its class",
         replace(replace(sound, "  array ArrayOfParte\n", ""), "  class Caixa2\n",
                 "  class Caixa2\n  array ArrayOfParte\n"),
         "tiny.soap:28: error: item name of Caixa2.Partes does not come right after the class Caixa2 or another "
         "item name of it"},
        {"item names out of field order",
         replace(replace(replace(sound, "  Partes ArrayOfParte items Parte\n",
                                 "  Partes ArrayOfParte items Parte\n  Pecas ArrayOfParte items Parte\n"),
                         "element Caixa fields 4", "element Caixa fields 5"),
                 "  itemname Caixa2.Partes\n", "  itemname Caixa2.Pecas\n  itemname Caixa2.Partes\n"),
         "tiny.soap:30: error: item name of Caixa2.Partes comes after that of Caixa2.Pecas: item names follow the "
         "field order"},
        {"item name never registered", replace(sound, "  itemname Caixa2.Partes\n", ""),
         "tiny.soap:11: error: the item name of Caixa2.Partes is never registered"},
        {"element class before its contract class",
         replace(sound, "  class Parte2\n  class Parte\n", "  class Parte\n  class Parte2\n"),
         "tiny.soap:25: error: element class Parte is registered before its contract class Parte2"},
        {"field count", replace(sound, "element Caixa fields 4", "element Caixa fields 5"),
         "tiny.soap:8: error: contract Caixa2 has 4 fields, its header says 5"},
        {"field order", replace(sound, "  Cor Cor\n  Partes", "  Partes ArrayOfParte items Parte\n  Cor"),
         "out of ordinal order"},
        {"undeclared namespace", replace(sound, "wire Parte in Dc", "wire Parte in Tiny"),
         "tiny.soap:14: error: contract Parte2 is in the undeclared namespace Tiny"},
        {"wire name twice in a namespace", replace(sound, "wire Parte in Dc", "wire Caixa in Dc"),
         "wire name Caixa is used twice in namespace Dc"},
        {"keyword as a name", replace(sound, "  Nome xs:string", "  delete xs:string"),
         "tiny.soap:15: error: field of Parte2 delete is a C++ keyword"},
        {"element class as a field type", replace(sound, "  Nome xs:string", "  Nome Caixa"),
         "names the element class Caixa; use its contract class Caixa2"},
        {"field item name other than the items' wire name",
         replace(sound, "ArrayOfParte items Parte", "ArrayOfParte items Parte2"),
         "tiny.soap:11: error: field Caixa2.Partes: item name Parte2 is not Parte, the wire name of the items of "
         "ArrayOfParte"},
        {"entry item name other than the items' wire name",
         replace(sound, caixaParam, caixaParam + "    param partes ArrayOfParte entry ns Dc items Partes\n"),
         "tiny.soap:20: error: parameter entry Pesar.partes: item name Partes is not Parte, the wire name of the "
         "items of ArrayOfParte"},
        {"entry item name on a parameter that is no array",
         replace(sound, caixaParam, "    param caixa Caixa2 entry ns Dc items Caixa flags nillable\n"),
         "tiny.soap:19: error: parameter entry Pesar.caixa has an item name but Caixa2 is not an array"},
        {"contract with neither element class nor noelement", replace(sound, " element Parte fields 1", " fields 1"),
         "tiny.soap:14: error: contract Parte2 needs 'element NAME', or 'noelement' when it has no element class"},
        {"result flags without a return element",
         replace(sound, "return PesarResult flags optional,nillable", "flags optional,nillable"),
         "tiny.soap:18: error: operation Pesar has result flags but no return element name"},
        {"parameter entry without method information",
         replace(sound, "result Caixa2 return PesarResult flags optional,nillable", "result Caixa2"),
         "tiny.soap:19: error: parameter entry Pesar.caixa: the operation registers no method information"},
        {"no result but a return element", replace(sound, "result Caixa2 return", "result none return"),
         "tiny.soap:18: error: operation Pesar has no result but a return element name"},
        {"unknown parameter direction", replace(sound, caixaParam, "    param caixa Caixa2 inandout\n"),
         "tiny.soap:19: error: unexpected inandout"},
        {"element class as a parameter", replace(sound, caixaParam, "    param caixa Caixa\n"),
         "tiny.soap:19: error: parameter ICaixa.Pesar.caixa names the element class Caixa; use its contract class "
         "Caixa2"},
        {"shares the wire name of a type registered under another",
         replace(sound, "wire Parte in Dc element Parte", "wire Peca in Dc element Parte shares Caixa2"),
         "tiny.soap:14: error: Parte2 shares the wire name of Caixa2, but Caixa2 is not the type registered under "
         "Peca in namespace Dc"},
        {"XML document field not marked [required, ref]",
         replace(sound, "  Nome xs:string", "  Nome xml:document [ref]"),
         "tiny.soap:15: error: field Parte2.Nome: an XML document field refers to a global element and is always "
         "written: mark it [required, ref]"},
        {"[ref] on a field that is no XML document", replace(sound, "  Nome xs:string", "  Nome xs:string [ref]"),
         "tiny.soap:15: error: field Parte2.Nome is marked [ref], which only an XML document field"},
        {"named text type as a field type",
         replace(replace(sound, "  Nome xs:string", "  Nome Rotulo"), "enum Cor", "text Rotulo in Dc\nenum Cor"),
         "tiny.soap:16: error: field Parte2.Nome names the named text type Rotulo"},
        {"named text type registered as a class",
         replace(replace(sound, "enum Cor", "text Rotulo in Dc\nenum Cor"), "  enum Cor\n",
                 "  enum Cor\n  class Rotulo\n"),
         "tiny.soap:25: error: Rotulo is registered as class but is declared as text"},
        {"result entry item name on a result that is no array",
         replace(sound, "    resultentry ns Dc flags nillable", "    resultentry ns Dc items Caixa flags nillable"),
         "tiny.soap:20: error: result entry of Pesar has an item name but its result Caixa2 is not an array"},
    };
    for (const auto& c : cases) {
        GenRun run = generate(c.description);
        // Python also exits with 1 on an uncaught exception, so the status alone proves little.
        // The message checked next shows that the generator itself found the problem.
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ":\n" << run.output;
        // Nothing clears the directory between cases, so a source written by one case would fail
        // this check in all later ones as well.
        EXPECT_FALSE(fs::exists(dir / "tiny_client.cpp")) << c.what << ": nothing is written";
    }
}

TEST_F(Generator, ArrayParameterEntryRegistersItsItemName)
{
    // Adds a second parameter after caixa, so the call has a plain entry, an array entry and the
    // result entry to tell apart.
    const std::string description =
        replaced(tinyHead + tinyRegister, caixaParam,
                 caixaParam + "    param partes ArrayOfParte entry ns Dc items Parte flags nillable\n");
    GenRun run = generate(description);
    ASSERT_EQ(run.status, 0) << run.output;
    std::string cpp = read("tiny_client.cpp");
    // Entries keep their declared order; only the array entries carry an item name.
    const char* expected[] = {
        "inv.registerParamInfo(typeinfo::ICaixa, \"Pesar\", \"caixa\", \"\", {ns_Dc, \"\"}, "
        "::kovra::soap::pfNillable);",
        "inv.registerParamInfo(typeinfo::ICaixa, \"Pesar\", \"partes\", \"\", {ns_Dc, \"Parte\"}, "
        "::kovra::soap::pfNillable);",
        "inv.registerParamInfo(typeinfo::ICaixa, \"Pesar\", \"PesarResult\", \"\", {ns_Dc, \"\"}, "
        "::kovra::soap::pfNillable);",
    };
    // Each line must be found further on than the one before, which checks the order as well as
    // the presence. The result entry comes last, under its return element name PesarResult.
    std::size_t last = 0;
    for (const char* line : expected) {
        auto pos = cpp.find(line);
        // ASSERT, because npos is the largest possible position: stored in last, it would make the
        // check of every later line fail too.
        ASSERT_NE(pos, std::string::npos) << line << "\n" << cpp;
        EXPECT_GT(pos, last) << line;
        last = pos;
    }
}

TEST_F(Generator, ClassDefinitionsGoIntoSourcesOfTheirOwn)
{
    // Three sources for two contracts, so at least one source receives no contract. The checks
    // below therefore count over all three and don't expect a class in each.
    GenRun run = generate(tinyHead + tinyRegister, {"classes_1.cpp", "classes_2.cpp", "classes_3.cpp"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string main = read("tiny_client.cpp");
    const std::string parts[] = {read("classes_1.cpp"), read("classes_2.cpp"), read("classes_3.cpp")};
    // Each contract (its class, factories and property table) is defined in exactly one source.
    for (const char* name : {"Caixa2", "Parte2"}) {
        const std::string contract = name;
        int defined = 0;
        for (const auto& part : parts) {
            // The defaulted constructor marks the source that defines the contract. The property
            // table and the factory must be found in that same source and in no other, hence the
            // comparisons with here for both.
            bool here = part.find(contract + "::" + contract + "() = default;") != std::string::npos;
            EXPECT_EQ(here,
                      part.find("const ::kovra::soap::PropertyInfo props_" + contract + "[] =") != std::string::npos)
                << contract;
            EXPECT_EQ(here, part.find("create_" + contract + "()") != std::string::npos) << contract;
            // A bool adds 0 or 1, so the sum is the number of sources that define the contract.
            defined += here;
        }
        EXPECT_EQ(defined, 1) << contract;
        EXPECT_EQ(main.find(contract + "::" + contract + "() = default;"), std::string::npos) << contract;
        // The client's source has only an extern declaration of the table, which is defined in one
        // of the class sources. It needs the name because the class descriptors stay there.
        EXPECT_NE(main.find("extern const ::kovra::soap::PropertyInfo props_" + contract + "["), std::string::npos)
            << contract;
    }
    // The descriptors and the registration stay in the client's source.
    EXPECT_NE(main.find("const ::kovra::soap::ClassInfo Caixa2{"), std::string::npos);
    EXPECT_NE(main.find("void registerInto(::kovra::soap::Registries& target)"), std::string::npos);
    // Holds for the source without a contract too. It also shows that all three files were
    // written, since a missing one reads as empty text.
    for (const auto& part : parts)
        EXPECT_NE(part.find("#include \"tiny_client.h\""), std::string::npos);
}
