// kovra-host scale-read DB --station S [--item N] [--company C] --frames K
// Opens the station's scale as the reception does (serial port with its packet, or TCP socket),
// parses what it sends with the generic frame parser, and prints one line per frame:
//   peso=12,345 estavel=S processada=S [motivo="..."]
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "common/RotinasPeriferico.h"
#include "devices/scale/U_RotinaBalanca.h"
#include "platform/db/datetime.h"
#include "platform/db/format.h"
#include "platform/devices/data_packet.h"
#include "platform/devices/serial_port.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Reads a fixed number of frames from a station's scale and prints how the parser judged each one.
// Both links end in the same step: TCP data is cut into frames by the scale object itself, while
// serial data arrives already cut by the packet object. The scale object carries its state from
// frame to frame, so it is set up once, before any link is opened. The event loop stops at the
// last frame, at a link failure or when the time is over.
constexpr int kTimeoutMs = 20000;

db::DateTime agora()
{
    // The clock is read once, so that date and time belong to the same instant; two reads around
    // midnight could be a day apart.
    const QDateTime n = QDateTime::currentDateTime();
    const QDate d = n.date();
    const QTime t = n.time();
    return db::makeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

// Codes 1 to 255 give one byte; 0, negative numbers and anything above give an empty array, that
// is, no delimiter. Code 2 gives the single byte 0x02, while 300 gives nothing. The step through
// unsigned char keeps the bits of codes above 127.
QByteArray caractere(std::int32_t codigo)
{
    return (codigo > 0 && codigo < 256) ? QByteArray(1, static_cast<char>(static_cast<unsigned char>(codigo)))
                                        : QByteArray();
}

const std::vector<OptionSpec> kOptions{
    {"--station", "S", "the station whose scale is read", true},
    {"--item", "N", "the station's scale item (its default when not given)"},
    {"--company", "C", "the company (1 when not given)"},
    {"--frames", "K", "how many frames to read", true},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--station") || !o.has("--frames"))
        throw UsageError("give the database DB, --station and --frames");
    const int quadros = o.integer("--frames", 0, 1, 100000);

    CommandRun execucao(CommandRun::Kind::Console);
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    const TParametrizacaoPeriferico p = stationScale(o);

    TBalanca balanca;
    AplicaParametrizacao(balanca, p, true);
    int lidos = 0;
    int rc = 0;
    // Shared by both links. Callers must check lidos < quadros first: the exit test is an
    // equality, and exit() lets the current handler finish, so more frames could otherwise still
    // be printed.
    auto processa = [&](std::string_view quadro) {
        balanca.processarString(quadro);
        std::cout << "peso=" << db::formatFloatMask(static_cast<double>(balanca.Peso()), "0.000")
                  << " estavel=" << (balanca.PesoEstavel() ? "S" : "N")
                  << " processada=" << (balanca.StringProcessada ? "S" : "N");
        if (!balanca.MotivoRecusa().empty())
            std::cout << " motivo=\"" << balanca.MotivoRecusa() << "\"";
        std::cout << std::endl;
        if (++lidos == quadros)
            QCoreApplication::exit(0);
    };
    // rc is kept besides the exit code so that a failure still decides the result at the end of
    // run().
    auto falha = [&](const std::string& texto) {
        std::cerr << "kovra-host scale-read: " << texto << "\n";
        rc = 1;
        QCoreApplication::exit(1);
    };

    // Single shot and never restarted, so the 20 seconds are for all frames together, not for each
    // one.
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &execucao.app(), [&] {
        falha("no more frames after " + std::to_string(lidos) + " of " + std::to_string(quadros));
    });

    QTcpSocket socket;
    devices::SerialPort serial("ComPortBalanca");
    devices::DataPacket pacote;
    if (p.balancaComunicacao == "I") {
        // A half frame never outlives its connection.
        QObject::connect(&socket, &QTcpSocket::connected, &execucao.app(), [&] { balanca.Reinicia(); });
        // A scale that hangs up after the last frame is normal; only a close with frames still
        // missing is a failure.
        QObject::connect(&socket, &QTcpSocket::disconnected, &execucao.app(), [&] {
            balanca.Reinicia();
            if (lidos < quadros)
                falha("the scale closed the connection");
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &execucao.app(), [&](QAbstractSocket::SocketError) {
            balanca.Reinicia();
            // A close by the scale also raises this signal. It is left to the disconnected
            // handler, which knows whether frames are missing.
            if (socket.error() != QAbstractSocket::RemoteHostClosedError)
                falha(socket.errorString().toStdString());
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, &execucao.app(), [&] {
            balanca.UltimaLeituraBalanca = agora();
            const QByteArray recebido = socket.readAll();
            // One network read may hold part of a frame or several frames. An empty result means
            // that no frame is complete yet.
            std::string quadro = balanca.geraStringLeitura(std::string_view(recebido.constData(), recebido.size()));
            while (!quadro.empty() && lidos < quadros) {
                processa(quadro);
                // Called with no new data, to take the next complete frame out of what the scale
                // object already holds.
                quadro = balanca.geraStringLeitura({});
            }
        });
        AbrePortaBalanca(&socket, p);
        // The loop is not running yet, so an exit() from a handler would have no effect; a
        // connection that never started has to be seen here.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return 1; // the warning said why
    } else if (p.balancaComunicacao == "S") {
        // The packet's limits are set before the port is attached, so the first bytes are already
        // cut by them.
        pacote.setStartString(caractere(p.CaracterInicio));
        pacote.setStopString(caractere(p.CaracterFim));
        pacote.setIncludeStrings(true);
        if (!AbrePortaBalanca(&serial, p))
            throw std::runtime_error("the scale's serial port " + p.PortaComunicacao + " did not open");
        pacote.setPort(&serial);
        QObject::connect(&pacote, &devices::DataPacket::packet, &execucao.app(), [&](const QByteArray& quadro) {
            if (lidos < quadros)
                processa(std::string_view(quadro.constData(), quadro.size()));
        });
    } else {
        throw std::runtime_error("the station's scale item has no link (COMUNICACAO is neither S nor I)");
    }
    limite.start(kTimeoutMs);
    const int saida = QCoreApplication::exec();
    // Both are closed whichever link was used; the other one was never opened.
    FechaPorta(&socket);
    FechaPorta(&serial);
    return rc != 0 ? rc : saida;
}

Command command{"scale-read", "DB", "read K frames from the station's scale and print what the parser made of them",
                kOptions, &run};

} // namespace
} // namespace kovra::host
