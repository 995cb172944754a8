#pragma once
// A device on a loopback TCP port (127.0.0.1): to each client that connects it plays its chunks,
// at once or, for a device that waits to be greeted (an RFID antenna), after the first data the
// client sends. Every greeting is recorded.
#include "devsim/player.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

namespace kovra::devsim {

class LoopbackDevice : public QObject {
    Q_OBJECT
public:
    LoopbackDevice(std::vector<QByteArray> chunks, int intervalMs, bool waitForGreeting, QObject* parent = nullptr);
    ~LoopbackDevice() override;

    // Listens on 127.0.0.1:port (0: a free port) and returns the port; std::runtime_error when
    // the port cannot be had.
    quint16 listen(quint16 port);
    quint16 port() const { return server_.serverPort(); }

    const std::vector<QByteArray>& greetings() const { return greetings_; }
    int clientsPlayed() const { return played_; }

signals:
    void greeted(const QByteArray& data);
    void played();     // every chunk written to a client
    void clientGone(); // a client disconnected

private:
    void accept();
    void play(QTcpSocket* socket);

    std::vector<QByteArray> chunks_;
    int intervalMs_;
    bool waitForGreeting_;
    QTcpServer server_;
    std::vector<QByteArray> greetings_;
    int played_ = 0;
};

} // namespace kovra::devsim
