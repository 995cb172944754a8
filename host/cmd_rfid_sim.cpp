// kovra-host rfid-sim --port P --tags T1,T2 [--chunks PLAN]
// An RFID antenna on 127.0.0.1:P: it waits for the station's handshake, prints it, then sends
// each tag as one reading framed by ";" (the demo antenna's delimiter), in chunks as planned.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "devsim/antenna_sim.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Plays an antenna for a reader under test: it checks the tag list, listens on the loopback
// address and lets the simulator send the tags in the planned chunks, this many milliseconds being
// its interval. The signals only print progress or end the event loop. The run ends with code 0
// when the client leaves or when the lifetime is over, whichever comes first.
constexpr int kIntervalMs = 50;
// An upper bound of 60 seconds, so that a simulator to which no client connects does not stay
// behind.
constexpr int kLifetimeMs = 60000;
const char* const kDelimitador = ";";

// An empty tag is refused, not skipped: "T1,,T2" throws. A comma at the very end passes, because
// getline yields nothing after it, so "T1," gives one tag. An empty list never enters the loop and
// is caught by the check after it.
std::vector<std::string> tags(const std::string& lista)
{
    std::vector<std::string> out;
    std::stringstream in(lista);
    for (std::string t; std::getline(in, t, ',');) {
        if (t.empty() || t.find(kDelimitador) != std::string::npos)
            throw std::invalid_argument("--tags: tags separated by commas, without \";\"");
        out.push_back(t);
    }
    if (out.empty())
        throw std::invalid_argument("--tags: at least one tag");
    return out;
}

const std::vector<OptionSpec> kOptions{
    {"--port", "P", "listen on 127.0.0.1:P (0: any free port, printed)", true},
    {"--tags", "T1,T2", "the tags sent after the handshake", true},
    {"--chunks", "whole|split:K|pairs|bytes", "how each tag is cut into writes (whole when not given)"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (!o.positional.empty() || !o.has("--port") || !o.has("--tags"))
        throw UsageError("give --port and --tags");
    const int port = o.integer("--port", 0, 0, 65535); // 0: any free port (printed)
    const std::vector<std::string> lista = tags(o.value("--tags"));
    const devsim::ChunkPlan plan = devsim::parseChunkPlan(o.value("--chunks", "whole"));

    CommandRun execucao(CommandRun::Kind::Console);
    devsim::AntennaSim antenna(lista, kDelimitador, plan, kIntervalMs);
    // Listening comes before the line below, since with port 0 the real number is known only once
    // the port is bound, and a caller needs it to connect.
    antenna.listen(static_cast<quint16>(port));
    std::cout << "rfid-sim: antenna on 127.0.0.1:" << antenna.port() << ", " << lista.size() << " tags" << std::endl;
    // These connections are made before exec(), so no client can be served before its signals have
    // a receiver.
    QObject::connect(&antenna, &devsim::AntennaSim::greeted, &execucao.app(), [](const QByteArray& h) {
        std::cout << "rfid-sim: handshake \"" << h.toStdString() << "\"" << std::endl;
    });
    QObject::connect(&antenna, &devsim::AntennaSim::played, &execucao.app(),
                     [&] { std::cout << "rfid-sim: sent " << lista.size() << " readings" << std::endl; });
    QObject::connect(&antenna, &devsim::AntennaSim::clientGone, &execucao.app(), [] { QCoreApplication::exit(0); });
    QTimer::singleShot(kLifetimeMs, &execucao.app(), [] { QCoreApplication::exit(0); });
    return QCoreApplication::exec();
}

Command command{"rfid-sim", "", "an RFID antenna on 127.0.0.1:P sending \";T1;\", \";T2;\" after the handshake",
                kOptions, &run};

} // namespace
} // namespace kovra::host
