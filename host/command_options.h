#pragma once
// Small shared pieces of the device commands: options, operator messages on the terminal, and
// the plant database on the "Data_Base" alias.
#include "common/RotinasPeriferico.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kovra::host {

// "--name value" options and "--flag" flags; anything else is positional. Throws
// std::invalid_argument for an unknown option or a missing value.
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
Options parseOptions(const std::vector<std::string>& args, const std::set<std::string>& withValue,
                     const std::set<std::string>& flags);

// Shows every operator message on standard error ("caption: text") and answers with its first
// button; an input request and a serial port's settings dialog are cancelled (nothing changes).
class ConsoleDialogs : public ui::DialogService {
public:
    int message(const ui::Message& m) override;
    std::optional<std::string> input(const ui::InputRequest& r) override;
    std::optional<devices::SerialSettings> serialSettings(const ui::SerialSettingsRequest& r) override;
};

// Opens an existing plant as the session "Data_Base": a database file or a server's connection
// string (openPlant; std::runtime_error when there is no such file: a mistyped name never creates
// an empty database).
std::shared_ptr<db::Session> openDataBase(const std::string& path);

// The scale settings of the station named by --station for --company (1 when not given), with the
// scale item --item or the station's default one, read from the plant database DB (the first
// positional argument); std::runtime_error when the station has none.
TParametrizacaoPeriferico stationScale(const Options& o);

} // namespace kovra::host
