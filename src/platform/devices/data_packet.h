#pragma once
// Cuts the data a serial port receives into packets. With a start string, data before it is
// dropped; with a stop string, a packet ends where the stop string begins. Start and stop
// strings are not part of the packet unless setIncludeStrings(true) keeps them in it. Without a
// stop string every received chunk after the start string is a packet. Packets arrive through
// packet() on the port's thread.
#include <QByteArray>
#include <QObject>
#include <QPointer>

namespace kovra::devices {

class SerialPort;

class DataPacket : public QObject {
    Q_OBJECT
public:
    explicit DataPacket(QObject* parent = nullptr);

    void setPort(SerialPort* port); // null unbinds
    SerialPort* port() const { return port_; }
    void setStartString(const QByteArray& s);
    void setStopString(const QByteArray& s);
    const QByteArray& startString() const { return start_; }
    const QByteArray& stopString() const { return stop_; }
    // Whether a packet keeps its start and stop strings (off by default).
    void setIncludeStrings(bool include) { include_ = include; }
    bool includeStrings() const { return include_; }

    // Feeds received bytes (called for the bound port's data; tests may call it directly).
    void feed(const QByteArray& data);
    void reset(); // drops what was collected

signals:
    void packet(const QByteArray& data);

private:
    void onReadyRead();
    QPointer<SerialPort> port_;
    QMetaObject::Connection connection_;
    QByteArray start_, stop_, buffer_;
    bool started_ = false;
    bool include_ = false;
};

} // namespace kovra::devices
