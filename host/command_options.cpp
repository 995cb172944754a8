/*
 * Answers for the operator when a command runs on a terminal, and reads a station's scale
 * settings. Messages are printed and answered with a fixed choice, and requests that need typing
 * or a dialog are printed and cancelled. The settings lookup opens the plant, reads one record and
 * gives the session back.
 */
#include "command_options.h"

#include "plant_target.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kovra::host {

int ConsoleDialogs::message(const ui::Message& m)
{
    const std::string caption = m.caption.empty() ? ui::standardCaption(m.type) : m.caption;
    std::cerr << caption << ": " << m.text << "\n";
    // The order in which the caller lists the buttons decides the unattended answer; a message
    // without buttons is answered mrOk.
    return m.buttons.empty() ? ui::mrOk : m.buttons.front();
}

std::optional<std::string> ConsoleDialogs::input(const ui::InputRequest& r)
{
    std::cerr << r.caption << ": " << r.prompt << " (no input on the terminal)\n";
    return std::nullopt;
}

std::optional<devices::SerialSettings> ConsoleDialogs::serialSettings(const ui::SerialSettingsRequest& r)
{
    std::cerr << "Configuração da Porta Serial: " << r.component << " " << r.current.port << " "
              << r.current.effectiveBaudRate() << " (cancelada: no dialog on the terminal)\n";
    return std::nullopt;
}

std::shared_ptr<db::Session> openDataBase(const std::string& path)
{
    return db::Session::create(db::kDataBase, openPlant(path));
}

TParametrizacaoPeriferico stationScale(const Options& o)
{
    auto session = openDataBase(o.positional.at(0));
    TParametrizacaoPeriferico p;
    const int empresa = o.integer("--company", 1, 1, 999999);
    if (o.has("--item"))
        CarregaParametrizacaoPeriferico(empresa, o.value("--station"), o.integer("--item", 0, 1, 999999999), p);
    else
        CarregaParametrizacaoPeriferico(empresa, o.value("--station"), p);
    // Closed and unregistered before Parametrizado is tested, so the throw below leaves no session
    // behind.
    session->close();
    session->unregister();
    if (!p.Parametrizado)
        throw std::runtime_error("station " + o.value("--station") + " has no scale settings");
    return p;
}

} // namespace kovra::host
