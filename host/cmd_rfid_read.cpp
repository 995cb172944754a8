// kovra-host rfid-read DB --station S --company C --tags K [--link-box ID]
// Connects to the station's RFID antenna as the reception does, sends the handshake, and prints
// each new tag it reads (tag=;E2003412) until K tags came. With --link-box each tag is checked
// and linked to the stock box ID_LOTE_ENTRADA = ID, one transaction per tag.
#include "command_options.h"
#include "command_run.h"
#include "commands.h"

#include "devices/rfid/U_RFID.h"
#include "platform/db/errors.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <iostream>
#include <stdexcept>

namespace kovra::host {
namespace {

// Reads tags from a station's antenna in an event loop: the socket's signals do the work, and the
// loop ends when enough tags came, when the socket fails or when this time limit passes. Bytes
// received are joined into readings, each reading is turned into a tag, and a new tag is printed
// and, if asked, linked to a stock box in its own transaction. The text still pending, the last
// tag and the count are kept between reads.
constexpr int kTimeoutMs = 20000;

const std::vector<OptionSpec> kOptions{
    {"--station", "S", "the station whose antenna is read", true},
    {"--company", "C", "the company", true},
    {"--tags", "K", "how many tags to read", true},
    {"--link-box", "ID", "link the tags to this stock box"},
};

int run(const std::vector<std::string>& args)
{
    const Options o = parseOptions(args, kOptions);
    if (o.positional.size() != 1 || !o.has("--station") || !o.has("--company") || !o.has("--tags"))
        throw UsageError("give the database DB, --station, --company and --tags");
    const int empresa = o.integer("--company", 0, 1, 999999);
    const int quantas = o.integer("--tags", 0, 1, 100000);
    // 0 means that no box was given, and the linking step is then skipped.
    const int caixa = o.integer("--link-box", 0, 1, 999999999);

    CommandRun execucao(CommandRun::Kind::Console);
    execucao.dialogs(std::make_unique<ConsoleDialogs>());
    auto session = execucao.openDataBase(o.positional[0]);

    QTcpSocket socket;
    TReaderRFID leitor;
    TModeloLeitorRFID modelo = 0;
    // pendente is handed to MontaLeituraRFID on each read, so a reading split over two network
    // reads can be completed. The initial "0" cannot hide a real tag, as tags shorter than two
    // characters are skipped anyway.
    std::string pendente, ultimaTag = "0";
    int lidas = 0, rc = 0;
    // Keeps the code in rc as well, because run() returns rc and not the value of exec().
    auto fim = [&](int codigo) {
        rc = codigo;
        QCoreApplication::exit(codigo);
    };

    QObject::connect(&socket, &QTcpSocket::connected, &execucao.app(), [&] {
        EnviaEnderecoLocalAntena(socket);
        std::cout << "handshake=" << socket.localAddress().toString().toStdString() << ":" << socket.peerPort()
                  << std::endl;
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &execucao.app(), [&] {
        const QByteArray recebido = socket.readAll();
        for (const std::string& leitura :
             MontaLeituraRFID(pendente, std::string_view(recebido.constData(), recebido.size()), leitor)) {
            const std::string tag = LeTagRFID(leitura, ultimaTag, leitor);
            // Only a repeat of the tag just before is dropped: AA, AA, BB, AA count as three tags.
            // The last test discards readings that arrive in the same block after the wanted
            // number is reached.
            if (tag.size() < 2 || tag.size() > 128 || tag == ultimaTag || lidas >= quantas)
                continue;
            ultimaTag = tag;
            ++lidas;
            std::cout << "tag=" << tag << std::endl;
            if (caixa > 0) {
                // The tag was already counted above, so a refused one still uses up one of the K.
                // On refusal the block is left without a commit, and the next tag starts its own
                // transaction.
                auto transacao = session->startTransaction();
                try {
                    ValidaTagRFID(tag);
                    VinculaTagRFID(tag, empresa, 0, caixa, 0, 0);
                    transacao.commit();
                    std::cout << "vinculada ao lote " << caixa << std::endl;
                } catch (const OperatorError& e) {
                    std::cout << "recusada: " << e.what() << std::endl;
                }
            }
            if (lidas == quantas)
                fim(0);
        }
    });
    // An antenna that hangs up after the last tag is no error and must not turn the result into 1.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &execucao.app(), [&](QAbstractSocket::SocketError erro) {
        if (erro == QAbstractSocket::RemoteHostClosedError && lidas == quantas)
            return;
        // The message may end in SilentAbort; it is caught here so that fim(1) still runs and the
        // exception does not travel through Qt's event loop.
        try {
            MensagemErroSocket(CodigoErroSocket(erro));
        } catch (const SilentAbort&) {
        }
        fim(1);
    });

    // The handlers are connected before this call because it is given the socket and may already
    // start the connection.
    if (!ConfiguraAntenaRFID(o.value("--station"), socket, "0", empresa, leitor, modelo))
        throw std::runtime_error("station " + o.value("--station") + " has no TCP antenna for company " +
                                 std::to_string(empresa));
    if (socket.state() == QAbstractSocket::UnconnectedState)
        return 1; // the antenna has no address, or the message said why
    std::cout << "antena " << leitor.antena << " modelo " << int(modelo) << ", delimitador \"" << leitor.delimitador
              << "\"" << std::endl;
    // Started once and not renewed by a tag, so the 20 seconds cover all K tags together.
    QTimer::singleShot(kTimeoutMs, &execucao.app(), [&] {
        std::cerr << "kovra-host rfid-read: " << lidas << " of " << quantas << " tags came\n";
        fim(1);
    });
    QCoreApplication::exec();
    AtivaConexaoAntena(socket, false);
    return rc;
}

Command command{"rfid-read", "DB", "read K tags from the station's RFID antenna (and link them to a stock box)",
                kOptions, &run};

} // namespace
} // namespace kovra::host
