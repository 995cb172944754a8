#pragma once
// Small shared pieces of the device commands: options, operator messages on the terminal, and
// the plant database on the "Data_Base" alias.
#include "option_table.h"

#include "common/RotinasPeriferico.h"
#include "platform/db/session.h"
#include "platform/ui/dialogs.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kovra::host {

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
