#include "command_options.h"

#include "plant_target.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kovra::host {

std::string Options::value(const std::string& name, const std::string& fallback) const
{
    const auto it = values.find(name);
    return it == values.end() ? fallback : it->second;
}

int Options::integer(const std::string& name, int fallback, int min, int max) const
{
    const auto it = values.find(name);
    if (it == values.end())
        return fallback;
    const std::string& t = it->second;
    const std::size_t sinal = !t.empty() && t[0] == '-' ? 1 : 0; // a range may take negative numbers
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
                throw std::invalid_argument("missing value after " + a);
            o.values[a] = args[++i];
            o.repeated[a].push_back(o.values[a]);
        } else if (flags.count(a)) {
            o.flags.insert(a);
        } else if (a.rfind("--", 0) == 0) {
            throw std::invalid_argument("unknown option " + a);
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

int ConsoleDialogs::message(const ui::Message& m)
{
    const std::string caption = m.caption.empty() ? ui::standardCaption(m.type) : m.caption;
    std::cerr << caption << ": " << m.text << "\n";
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
    session->close();
    session->unregister();
    if (!p.Parametrizado)
        throw std::runtime_error("station " + o.value("--station") + " has no scale settings");
    return p;
}

} // namespace kovra::host
