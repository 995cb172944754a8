#pragma once
// kovra-host's commands. Each command lives in its own file and registers itself:
//   static kovra::host::Command cmd{"init-db", "init-db PATH [--demo]  create a plant database", &run};
#include <functional>
#include <string>
#include <vector>

namespace kovra::host {

using CommandFn = std::function<int(const std::vector<std::string>& args)>;

struct Command {
    Command(std::string name, std::string usage, CommandFn fn);
    std::string name;
    std::string usage;
    CommandFn fn;
};

const std::vector<const Command*>& commands();

} // namespace kovra::host
