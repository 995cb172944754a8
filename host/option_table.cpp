/*
 * Reads a command line by a table of options and writes the usage texts from that same table, so
 * the two cannot list different options. parseOptions sorts the arguments into an Options, whose
 * integer and positions methods check a value's text only when it is asked for. For the help, word
 * renders one option, usageLine joins and wraps them, and usageText adds the summary and the
 * aligned option list.
 */
#include "option_table.h"

#include <algorithm>
#include <sstream>

namespace kovra::host {

std::string Options::value(const std::string& name, const std::string& fallback) const
{
    const auto it = values.find(name);
    // The fallback stands for an option that is absent; one given with an empty value returns that
    // empty text.
    return it == values.end() ? fallback : it->second;
}

int Options::integer(const std::string& name, int fallback, int min, int max) const
{
    const auto it = values.find(name);
    if (it == values.end())
        return fallback;
    const std::string& t = it->second;
    const std::size_t sinal = !t.empty() && t[0] == '-' ? 1 : 0; // a range may take negative numbers
    // Nine digits always fit an int, so std::stoi cannot overflow. "-12" has its digits checked
    // from index 1, a lone "-" fails the first test, and "+5" is refused.
    if (t.size() == sinal || t.size() > 9 + sinal || t.find_first_not_of("0123456789", sinal) != std::string::npos)
        throw std::invalid_argument(name + " takes a whole number, not '" + t + "'");
    const int v = std::stoi(t);
    if (v < min || v > max)
        throw std::invalid_argument(name + " must be between " + std::to_string(min) + " and " + std::to_string(max));
    return v;
}

std::vector<int> Options::positions(const std::string& name) const
{
    std::vector<int> out;
    const auto it = values.find(name);
    if (it == values.end())
        return out;
    std::stringstream ss(it->second);
    std::string parte;
    while (std::getline(ss, parte, ',')) {
        // The length and digit tests come first, so std::stoi sees only digits that fit; 0 is then
        // refused because positions start at 1. Order and duplicates are kept as given.
        if (parte.empty() || parte.size() > 9 || parte.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(parte) < 1)
            throw std::invalid_argument(name + ": positions from 1, separated by commas: " + it->second);
        out.push_back(std::stoi(parte));
    }
    return out;
}

Options parseOptions(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                     const std::set<std::string>& flags)
{
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (withValue.count(a)) {
            if (i + 1 >= args.size())
                throw UsageError("missing value after " + a);
            // The next argument is taken as the value whatever it looks like, which lets a
            // negative number such as -5 through. A repeated option overwrites its entry in
            // values, while repeated keeps them all.
            o.values[a] = args[++i];
            o.repeated[a].push_back(o.values[a]);
        } else if (flags.count(a)) {
            o.flags.insert(a);
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + a);
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

Options parseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& table)
{
    std::set<std::string> withValue, flags;
    for (const auto& option : table)
        (option.value.empty() ? flags : withValue).insert(option.name);
    return parseOptions(args, withValue, flags);
}

namespace {

std::string word(const OptionSpec& option)
{
    const std::string w = option.value.empty() ? option.name : option.name + " " + option.value;
    return option.required ? w : "[" + w + "]";
}

} // namespace

std::string wrapText(const std::string& text, std::size_t width, std::size_t indent)
{
    std::string out;
    std::size_t length = indent; // the first line follows something as wide as the indent
    std::istringstream words(text);
    std::string w;
    // Reading by words also folds line breaks and runs of blanks in the text into single spaces.
    while (words >> w) {
        if (out.empty()) {
            out = w;
            length += w.size();
        } else if (length + 1 + w.size() > width) {
            out += "\n" + std::string(indent, ' ') + w;
            length = indent + w.size();
        } else {
            out += " " + w;
            length += 1 + w.size();
        }
    }
    return out;
}

std::string usageLine(const std::string& name, const std::string& arguments, const std::vector<OptionSpec>& table,
                      std::size_t width)
{
    std::string out = arguments.empty() ? name : name + " " + arguments;
    const std::string indent(8, ' '); // a continued line
    std::size_t lineStart = 0;
    for (const auto& option : table) {
        const std::string w = word(option);
        // An option and its value are one word here, so they are never parted by a line break. The
        // name and arguments are not wrapped, however long.
        if (out.size() - lineStart + 1 + w.size() > width) {
            // Points just past the coming line break, so the indent counts towards the new line's
            // length.
            lineStart = out.size() + 1;
            out += "\n" + indent;
        } else {
            out += " ";
        }
        out += w;
    }
    return out;
}

std::string usageText(const std::string& name, const std::string& arguments, const std::string& summary,
                      const std::vector<OptionSpec>& table)
{
    const std::string prefix = "usage: kovra-host ";
    // The prefix takes 18 of the 100 columns, leaving 82 for the usage line; its continued lines
    // keep to 82 too.
    std::string out = prefix + usageLine(name, arguments, table, kWidth - prefix.size()) + "\n\n" +
                      wrapText(summary, kWidth, 0) + "\n";
    if (table.empty())
        return out;
    // Width of the widest left side, with one blank between name and value: "--port N" beside
    // "--all" gives 8.
    std::size_t column = 0;
    for (const auto& option : table)
        column = std::max(column, option.name.size() + (option.value.empty() ? 0 : option.value.size() + 1));
    out += "\noptions:\n";
    for (const auto& option : table) {
        std::string left = option.value.empty() ? option.name : option.name + " " + option.value;
        left.resize(column, ' ');
        // Two blanks stand before the left side and two after it, hence column + 4: with a column
        // of 8 the help and its continued lines start after 12 characters.
        out += "  " + left + "  " + wrapText(option.help, kWidth, column + 4) + "\n";
    }
    return out;
}

} // namespace kovra::host
