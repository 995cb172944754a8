/*
 * Plays a prepared list of byte chunks to TCP clients on the loopback address. Each connection
 * gets a player of its own, started at once or after the client's first bytes, which are kept as
 * its greeting. Signals tell when a client has greeted, when a playback has finished and when a
 * client has left.
 */
#include "devsim/loopback_device.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <stdexcept>

namespace kovra::devsim {

LoopbackDevice::LoopbackDevice(std::vector<QByteArray> chunks, int intervalMs, bool waitForGreeting, QObject* parent)
    : QObject(parent), chunks_(std::move(chunks)), intervalMs_(intervalMs), waitForGreeting_(waitForGreeting)
{
    connect(&server_, &QTcpServer::newConnection, this, &LoopbackDevice::accept);
}

LoopbackDevice::~LoopbackDevice() = default;

quint16 LoopbackDevice::listen(quint16 port)
{
    if (!server_.listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                                 server_.errorString().toStdString());
    // For port 0 the system picks a free port, so the real number is returned.
    return server_.serverPort();
}

void LoopbackDevice::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            emit clientGone();
        });
        if (!waitForGreeting_) {
            play(socket);
            continue;
        }
        // One flag per connection: the first read starts the playback, and later data is read and
        // dropped.
        auto greetedOnce = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, greetedOnce] {
            const QByteArray data = socket->readAll();
            if (*greetedOnce)
                return;
            *greetedOnce = true;
            greetings_.push_back(data);
            emit greeted(data);
            play(socket);
        });
    }
}

void LoopbackDevice::play(QTcpSocket* socket)
{
    // Becomes null when the socket is deleted, so a chunk due after the client left is skipped.
    QPointer<QTcpSocket> target(socket);
    auto* player = new Player(
        chunks_, intervalMs_,
        [target](const QByteArray& data) {
            if (target && target->state() == QAbstractSocket::ConnectedState) {
                target->write(data);
                target->flush();
            }
        },
        socket);
    connect(player, &Player::finished, this, [this] {
        ++played_;
        emit played();
    });
    player->start();
}

} // namespace kovra::devsim
