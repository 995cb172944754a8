#pragma once
// A command's options as one table: the parser reads the command line by it, and the command's
// usage (its line in `kovra-host --help` and its own `--help`) is written from it.
#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kovra::host {

// One option: its name, the word its value stands for (empty for a flag), whether the usual run
// needs it (shown without brackets in the usage line), and what it does.
struct OptionSpec {
    std::string name;
    std::string value;
    std::string help;
    bool required = false;
};

// A command line the command cannot take as given (an unknown option, a missing value, a missing
// argument): kovra-host prints the message with the command's usage and exits 2.
class UsageError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// "--name value" options and "--flag" flags; anything else is positional.
struct Options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::map<std::string, std::vector<std::string>> repeated; // every value of each option, in order

    bool has(const std::string& name) const { return values.count(name) || flags.count(name); }
    std::string value(const std::string& name, const std::string& fallback = {}) const; // the last one given
    // A whole number in [min, max]; std::invalid_argument naming the option otherwise.
    int integer(const std::string& name, int fallback, int min, int max) const;
    // The option's list of positions from 1 separated by commas ("2,5"); empty when not given;
    // std::invalid_argument naming the option otherwise.
    std::vector<int> positions(const std::string& name) const;
};

// Reads ARGS by the table; UsageError for an option the table does not hold or one without its
// value.
Options parseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& table);
Options parseOptions(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                     const std::set<std::string>& flags);

// The width kovra-host writes its usage and help texts to.
constexpr std::size_t kWidth = 100;

// TEXT's words in lines of at most `width` characters (a longer word on a line of its own); the
// first line follows something `indent` characters wide, the others are indented by as many blanks.
std::string wrapText(const std::string& text, std::size_t width, std::size_t indent);

// "NAME ARGS --required V [--optional V] [--flag] ...", wrapped under its first line at `width`.
std::string usageLine(const std::string& name, const std::string& arguments, const std::vector<OptionSpec>& table,
                      std::size_t width = kWidth);
// The usage line, the summary and one line per option with what it does.
std::string usageText(const std::string& name, const std::string& arguments, const std::string& summary,
                      const std::vector<OptionSpec>& table);

} // namespace kovra::host
