#pragma once
// kovra-host's commands. Each command lives in its own file and registers itself with its table of
// options, from which its usage is written and by which it reads its command line:
//   const std::vector<OptionSpec> kOptions{{"--demo", "", "with the demo plant and its users"}};
//   Command cmd{"init-db", "PATH", "create a plant database", kOptions, &run};
#include "option_table.h"

#include <functional>
#include <string>
#include <vector>

namespace kovra::host {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    Command(std::string name, std::string arguments, std::string summary, std::vector<OptionSpec> options,
            CommandFn fn);
    std::string name;
    std::string arguments; // the positional arguments, as the usage line shows them ("DB", "PORT FILE")
    std::string summary;   // what the command does, one sentence
    std::vector<OptionSpec> options;
    CommandFn fn;

    std::string usage() const { return usageLine(name, arguments, options); }
    std::string help() const { return usageText(name, arguments, summary, options); }
};

const std::vector<const Command*>& commands();

} // namespace kovra::host
