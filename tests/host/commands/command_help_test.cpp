// kovra-host as one program: its own --help lists every command with the usage line the command's
// --help opens with, each command's --help lists every option its callers use (the demo, the
// scripts, the tests, the documentation) with what it does, and an option a command does not take
// is refused with the command's usage and exit 2, before anything is opened.
#include "support/host_process.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CommandCase {
    const char* name;
    std::vector<const char*> options; // the names callers use: they stay as they are
};

const std::vector<CommandCase>& commandCases()
{
    static const std::vector<CommandCase> cases{
        {"backup", {}},
        {"boxes",
         {"--user", "--reception", "--product", "--select", "--all", "--delete", "--answer", "--destination",
          "--deadline"}},
        {"consulta-pallet", {"--pallet", "--product", "--company", "--screenshot"}},
        {"demo-browse", {"--screenshot", "--listing", "--preview-png"}},
        {"demo-ctb", {"--pdf"}},
        {"divergence-report", {"--company", "--from", "--to", "--reception", "--pdf"}},
        {"divergences", {"--user", "--reception", "--search", "--justify", "--text", "--undo"}},
        {"enderecar", {"--read", "--saida", "--company", "--screenshot"}},
        {"export", {"--sql", "--xlsx", "--pdf"}},
        {"grf", {"--layouts", "--set-port", "--send", "--capture"}},
        {"init-db", {"--demo"}},
        {"label", {"--layout",        "--box",          "--pallet",  "--number",  "--count",
                   "--line",          "--register",     "--port",    "--spool",   "--transaction",
                   "--capture",       "--spool-folder", "--station", "--company", "--shelf",
                   "--slaughter-lot", "--validate",     "--check",   "--order",   "--order-item",
                   "--origin",        "--operation",    "--pending", "--reprint", "--discard"}},
        {"label-out", {"--work-file", "--spool", "--capture", "--spool-folder"}},
        {"listing", {"--sql", "--title", "--widths", "--pdf", "--png"}},
        {"pallets", {"--reception", "--product", "--boxes", "--port", "--capture", "--screenshot", "--company"}},
        {"plate", {"--plate"}},
        {"print", {"--orders", "--document", "--out", "--db", "--set", "--list"}},
        {"rebuild-sequences", {}},
        {"reception", {"--user",       "--open",     "--reader-frames", "--screenshot",   "--unattended",
                       "--station",    "--labels",   "--print-labels",  "--choose-scale", "--close",
                       "--entry-form", "--product",  "--auto-weigh",    "--scale-sim",    "--pace",
                       "--timings",    "--deadline", "--palletize",     "--box",          "--hook"}},
        {"reception-report", {"--user", "--reception", "--pdf"}},
        {"registry", {"--modules"}},
        {"reversal",
         {"--user", "--reception", "--type", "--reader-frames", "--rfid-sim", "--answer", "--station",
          "--stock-version", "--screenshot", "--deadline"}},
        {"rfid-read", {"--station", "--company", "--tags", "--link-box"}},
        {"rfid-sim", {"--port", "--tags", "--chunks"}},
        {"run", {"--user", "--company", "--language"}},
        {"scale-read", {"--station", "--item", "--company", "--frames"}},
        {"scale-sim", {"--station", "--item", "--company", "--pty", "--tcp", "--weights", "--chunks", "--junk"}},
        {"screenshot", {}},
        {"serial-setup",
         {"--component", "--pty", "--port", "--speed", "--data-bits", "--parity", "--stop-bits", "--flow",
          "--screenshot", "--cancel"}},
        {"sql", {}},
        {"station", {"--user", "--company", "--language", "--station"}},
        {"webhook-responder", {"--port", "--tls", "--pki"}},
    };
    return cases;
}

kovra::test::HostRun host(const QStringList& args)
{
    static QTemporaryDir work;
    kovra::test::HostProcess p;
    p.start(args.front(), {}, args.mid(1), work.path().toStdString());
    return p.wait(120000);
}

// The option names of a usage line ("--user", "--select", ...), in order.
std::vector<std::string> optionsOf(const std::string& text)
{
    std::vector<std::string> out;
    static const std::regex option(R"((^|[\s\[])(--[a-z0-9-]+))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        out.push_back((*it)[2]);
    return out;
}

// kovra-host --help: each command's usage (its continued lines joined) by the command's name.
std::map<std::string, std::string> programUsage(const std::string& help)
{
    std::map<std::string, std::string> out;
    std::istringstream in(help);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ' && line[2] != '-') {
            current =
                line.substr(2, line.find(' ', 2) == std::string::npos ? std::string::npos : line.find(' ', 2) - 2);
            out[current] = line.substr(2);
        } else if (!current.empty() && line.rfind("          ", 0) == 0) {
            out[current] += " " + line.substr(line.find_first_not_of(' '));
        } else {
            current.clear(); // the summary, or the end of the list
        }
    }
    return out;
}

// A command's --help: its usage line (continued lines joined) and, by option, what it does.
struct CommandHelp {
    std::string usage;
    std::map<std::string, std::string> options;
};

CommandHelp commandHelp(const std::string& help)
{
    CommandHelp h;
    std::istringstream in(help);
    std::string line;
    bool inUsage = false, inOptions = false;
    while (std::getline(in, line)) {
        if (line.rfind("usage: kovra-host ", 0) == 0) {
            h.usage = line.substr(18);
            inUsage = true;
        } else if (inUsage && line.rfind("        ", 0) == 0) {
            h.usage += " " + line.substr(line.find_first_not_of(' '));
        } else if (line == "options:") {
            inUsage = false;
            inOptions = true;
        } else if (inOptions && line.rfind("  --", 0) == 0) {
            const std::string name = line.substr(2, line.find(' ', 2) - 2);
            const auto gap = line.find("  ", 2 + name.size());
            h.options[name] = gap == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', gap));
        } else {
            inUsage = false;
        }
    }
    return h;
}

class CommandHelpTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandHelpTest, ListsEveryOptionWithWhatItDoes)
{
    const CommandCase& c = GetParam();
    const auto r = host({c.name, "--help"});
    ASSERT_EQ(r.rc, 0) << r.out;
    const CommandHelp h = commandHelp(r.out);
    ASSERT_TRUE(h.usage == c.name || h.usage.rfind(std::string(c.name) + " ", 0) == 0) << r.out;
    // The program's own --help shows the same usage.
    const auto program = host({"--help"});
    const auto listed = programUsage(program.out);
    ASSERT_EQ(listed.count(c.name), 1u) << program.out;
    EXPECT_EQ(listed.at(c.name), h.usage) << program.out;
    for (const char* option : c.options) {
        SCOPED_TRACE(option);
        ASSERT_EQ(h.options.count(option), 1u) << r.out;
        EXPECT_FALSE(h.options.at(option).empty()) << "no help for " << option << "\n" << r.out;
    }
    // The usage line and the list are the same table.
    const auto inUsage = optionsOf(h.usage);
    EXPECT_EQ(std::set<std::string>(inUsage.begin(), inUsage.end()).size(), h.options.size()) << r.out;
    for (const auto& [option, help] : h.options)
        EXPECT_NE(std::find(inUsage.begin(), inUsage.end(), option), inUsage.end()) << option << "\n" << r.out;
}

TEST_P(CommandHelpTest, RefusesAnOptionItDoesNotTakeWithItsUsage)
{
    const CommandCase& c = GetParam();
    const auto r = host({c.name, "--no-such-option", "x"});
    EXPECT_EQ(r.rc, 2) << r.out;
    EXPECT_NE(r.out.find("kovra-host " + std::string(c.name) + ": unknown option --no-such-option"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("usage: kovra-host " + std::string(c.name)), std::string::npos) << r.out;
}

std::string caseName(const ::testing::TestParamInfo<CommandCase>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandHelpTest, ::testing::ValuesIn(commandCases()), caseName);

// The program's --help lists every command, and only those.
TEST(ProgramHelp, ListsEveryCommand)
{
    const auto r = host({"--help"});
    ASSERT_EQ(r.rc, 0) << r.out;
    std::set<std::string> listed, expected;
    for (const auto& [name, usage] : programUsage(r.out))
        listed.insert(name);
    for (const auto& c : commandCases())
        expected.insert(c.name);
    EXPECT_EQ(listed, expected) << r.out;
    EXPECT_NE(r.out.find("kovra-host COMMAND --help"), std::string::npos) << r.out;
}

} // namespace
