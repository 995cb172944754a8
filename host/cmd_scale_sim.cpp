// kovra-host scale-sim DB --station S [--item N] [--company C] (--pty|--tcp PORT) --weights LIST
//                      [--chunks PLAN] [--junk]
// A scale laid out as the station's scale item says, sending the listed weights: on a loopback
// TCP port to the first client that connects, or on a pseudo-terminal (played over and over,
// since a serial scale keeps sending and the reader clears what came before it opened).
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "common/RotinasPeriferico.h"
#include "devsim/loopback_device.h"
#include "devsim/scale_sim.h"

#include <QCoreApplication>

#include <QTimer>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Plays a scale for a reader under test: the station's parameters and the listed weights become
// frames, the frames become chunks, and the chunks are sent at this interval in milliseconds. Over
// TCP they go out once and the run ends when the client leaves. On a pseudo-terminal no such end
// is noticed, so playing repeats until the lifetime timer stops the loop. The frames are built the
// same way in both cases, apart from the transport given to the simulator.
constexpr int kIntervalMs = 50;
constexpr int kLifetimeMs = 60000;

// Owns both ends of a pseudo-terminal: the command writes to the master, and the reader opens the
// slave by its path. -1 marks an end that is not open.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty()
    {
        // The slave can be opened only after grantpt and unlockpt, so the order of these calls
        // matters. O_NOCTTY keeps the line from becoming this process's controlling terminal.
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        path = name;
        // Held open so that the line never hangs up between readers.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        // Raw mode is needed because a terminal by default echoes input and translates line ends,
        // which would change the frames or send them back to the master.
        termios t{};
        if (slave < 0 || ::tcgetattr(slave, &t) != 0)
            throw std::runtime_error("cannot open " + path);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
    }
    ~Pty()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

const std::vector<OptionSpec> kOptions{
    {"--station", "S", "the station whose scale item is laid out", true},
    {"--item", "N", "the station's scale item (its default when not given)"},
    {"--company", "C", "the company (1 when not given)"},
    {"--pty", "", "send on a pseudo-terminal (its name printed), or --tcp"},
    {"--tcp", "PORT", "listen on 127.0.0.1:PORT (0: any free port, printed)"},
    {"--weights", "LIST", "the weights sent: 12,345x4,0,500x3 (a weight N times, in motion on its first frame)", true},
    {"--chunks", "whole|split:K|pairs|bytes", "how each frame is cut into writes (whole when not given)"},
    {"--junk", "", "send a junk frame after the weights"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    // The two flags are equal when both or neither are given, so this one comparison refuses both
    // cases.
    if (o.positional.size() != 1 || !o.has("--station") || !o.has("--weights") || (o.has("--pty") == o.has("--tcp")))
        throw UsageError("give the database DB, --station, --weights and one of --pty, --tcp");
    const int port = o.integer("--tcp", 0, 0, 65535); // 0: any free port (printed)
    const devsim::ChunkPlan plan = devsim::parseChunkPlan(o.value("--chunks", "whole"));
    const auto weights = devsim::parseWeights(o.value("--weights"));

    CommandRun execucao(CommandRun::Kind::Console);
    const TParametrizacaoPeriferico p = stationScale(o);

    const devsim::Transport transport = o.has("--tcp") ? devsim::Transport::Tcp : devsim::Transport::Serial;
    const devsim::ScaleSim sim(p, transport);
    std::vector<QByteArray> frames = sim.frames(weights);
    // Added before the frames are cut, so the junk frame follows the same chunk plan and is
    // included in the printed count.
    if (o.has("--junk"))
        frames.push_back(sim.junkFrame());
    const std::vector<QByteArray> chunks = devsim::chunk(frames, plan);

    QTimer lifetime;
    lifetime.setSingleShot(true);
    QObject::connect(&lifetime, &QTimer::timeout, &execucao.app(), [] { QCoreApplication::exit(0); });
    lifetime.start(kLifetimeMs);

    if (transport == devsim::Transport::Tcp) {
        devsim::LoopbackDevice device(chunks, kIntervalMs, false);
        // With port 0 the number is known only after listening, so the line that prints it comes
        // next.
        device.listen(static_cast<quint16>(port));
        std::cout << "scale-sim: " << frames.size() << " frames on 127.0.0.1:" << device.port() << std::endl;
        QObject::connect(&device, &devsim::LoopbackDevice::played, &execucao.app(),
                         [&] { std::cout << "scale-sim: played " << frames.size() << " frames" << std::endl; });
        QObject::connect(&device, &devsim::LoopbackDevice::clientGone, &execucao.app(),
                         [] { QCoreApplication::exit(0); });
        return QCoreApplication::exec();
    }

    // Declared before the player, which writes to its master end: locals are destroyed in reverse
    // order, so the player is gone before the descriptors are closed.
    Pty pty;
    std::cout << "scale-sim: " << frames.size() << " frames, over and over, on " << pty.path
              << " (map the station's port to it in PORTAS.INI)" << std::endl;
    std::unique_ptr<devsim::Player> player;
    // Each round gets a new player. It captures itself by reference to schedule the next round,
    // which works because run() stays in exec() while the timers fire.
    std::function<void()> again = [&] {
        player = std::make_unique<devsim::Player>(chunks, kIntervalMs,
                                                  [&](const QByteArray& d) { devsim::writeFd(pty.master, d); });
        // The next round waits for the event loop. Calling again() directly would replace, and so
        // destroy, the player while it is still emitting this signal.
        QObject::connect(player.get(), &devsim::Player::finished, &execucao.app(),
                         [&] { QTimer::singleShot(0, &execucao.app(), again); });
        player->start();
    };
    again();
    // Nobody reads the master: drain what a reader sends so that the line never blocks.
    QTimer drain;
    QObject::connect(&drain, &QTimer::timeout, &execucao.app(), [&] {
        char buf[256];
        // The master is made non-blocking only for the drain: read() then returns at once when
        // nothing is left, where it would otherwise stop the whole event loop. The old flags are
        // put back afterwards, so the player's writes work as before.
        const int flags = ::fcntl(pty.master, F_GETFL);
        ::fcntl(pty.master, F_SETFL, flags | O_NONBLOCK);
        while (::read(pty.master, buf, sizeof buf) > 0) {
        }
        ::fcntl(pty.master, F_SETFL, flags);
    });
    // Five times a second, which also bounds how long a reader's bytes wait in the line.
    drain.start(200);
    return QCoreApplication::exec();
}

Command command{"scale-sim", "DB", "a scale laid out as the station's scale item, sending the weights of --weights",
                kOptions, &run};

} // namespace
} // namespace kovra::host
