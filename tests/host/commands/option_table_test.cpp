// A command's option table: the command line read by it, and the usage written from it.
#include "option_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace kovra::host;

namespace {

const std::vector<OptionSpec> kTable{
    {"--user", "U", "the plant's user", true},
    {"--select", "N,...", "the lines"},
    {"--all", "", "every line"},
    {"--read", "LABEL", "a label read (repeatable)"},
};

TEST(OptionTable, ReadsTheCommandLineByTheTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> positional;
        std::string user;
        bool all;
        std::vector<std::string> reads;
    } cases[] = {
        {"options anywhere", {"--user", "KOVRA", "plant.db", "--all"}, {"plant.db"}, "KOVRA", true, {}},
        {"a value that looks like an option", {"db", "--user", "--all"}, {"db"}, "--all", false, {}},
        {"repeated, in order", {"--read", "C1", "db", "--read", "E101"}, {"db"}, "", false, {"C1", "E101"}},
        {"a single dash is positional", {"-", "x"}, {"-", "x"}, "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Options o = parseOptions(c.args, kTable);
        EXPECT_EQ(o.positional, c.positional);
        EXPECT_EQ(o.value("--user"), c.user);
        EXPECT_EQ(o.has("--all"), c.all);
        const auto reads = o.repeated.find("--read");
        EXPECT_EQ(reads == o.repeated.end() ? std::vector<std::string>{} : reads->second, c.reads);
    }
}

TEST(OptionTable, RefusesWhatTheTableDoesNotHoldAsAUsageError)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"unknown option", {"db", "--usr", "KOVRA"}, "unknown option --usr"},
        {"value missing at the end", {"db", "--user"}, "missing value after --user"},
        {"a flag given a value form", {"db", "--all=1"}, "unknown option --all=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseOptions(c.args, kTable);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
    }
}

TEST(OptionTable, WritesTheUsageFromTheTable)
{
    EXPECT_EQ(usageLine("boxes", "DB", kTable), "boxes DB --user U [--select N,...] [--all] [--read LABEL]");
    EXPECT_EQ(usageLine("sql", "DB", {}), "sql DB");

    // A long line goes on under its first, indented, never past the width.
    const std::string wrapped = usageLine("boxes", "DB", kTable, 30);
    std::istringstream lines(wrapped);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 30u) << wrapped;
        if (n++ > 0) {
            EXPECT_TRUE(line.rfind("        --", 0) == 0 || line.rfind("        [--", 0) == 0) << wrapped;
        }
    }
    EXPECT_GT(n, 1) << wrapped;

    const std::string text = usageText("boxes", "DB", "a product's boxes", kTable);
    EXPECT_EQ(text.rfind("usage: kovra-host boxes DB --user U", 0), 0u) << text;
    EXPECT_NE(text.find("\na product's boxes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  --user U        the plant's user\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  --all           every line\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  --read LABEL    a label read (repeatable)\n"), std::string::npos) << text;
}

// A long help goes on under its own column, a long summary under its start, never past the width.
TEST(OptionTable, WrapsLongHelpUnderItsColumn)
{
    const std::string longHelp(30, 'x');
    std::string help;
    for (int i = 0; i < 6; ++i)
        help += longHelp + " ";
    const std::vector<OptionSpec> table{{"--user", "U", help}, {"--all", "", "every line"}};
    const std::string text = usageText("boxes", "DB", help, table);
    std::istringstream lines(text);
    std::string line;
    int continued = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), kWidth) << text;
        if (line.rfind(std::string(12, ' ') + longHelp, 0) == 0)
            ++continued; // "  " + "--user U" + "  ": the column of the help
    }
    EXPECT_GE(continued, 2) << text;
    EXPECT_EQ(wrapText("a b c", 3, 0), "a b\nc");
    EXPECT_EQ(wrapText("a b c", 5, 2), "a b\n  c");
}

} // namespace
