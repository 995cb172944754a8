/*
 * Collects received bytes in buffer_ and cuts packets from it, with started_ telling whether the
 * start string of the current packet has been consumed. onReadyRead() passes the port's bytes to
 * feed(), which loops until no complete packet is left. Changing the port or a delimiter drops
 * what was collected, so bytes gathered under the old setup do not end up in a new packet.
 */
#include "platform/devices/data_packet.h"

#include "platform/devices/serial_port.h"

namespace kovra::devices {

// A packet that never ends is cut here rather than growing without bound.
static constexpr qsizetype kMaxPacket = qsizetype{64} * 1024;

DataPacket::DataPacket(QObject* parent) : QObject(parent) {}

void DataPacket::setPort(SerialPort* port)
{
    if (connection_)
        disconnect(connection_);
    port_ = port;
    reset();
    if (port)
        connection_ = connect(port, &SerialPort::readyRead, this, &DataPacket::onReadyRead);
}

void DataPacket::setStartString(const QByteArray& s)
{
    start_ = s;
    reset();
}

void DataPacket::setStopString(const QByteArray& s)
{
    stop_ = s;
    reset();
}

void DataPacket::reset()
{
    buffer_.clear();
    started_ = false;
}

void DataPacket::onReadyRead()
{
    if (!port_ || !port_->connected())
        return;
    try {
        feed(port_->readAll());
    } catch (const SerialPortError&) {
        reset(); // the port reports its own failure; a broken packet is dropped
    }
}

void DataPacket::feed(const QByteArray& data)
{
    buffer_.append(data);
    for (;;) {
        if (!started_) {
            if (start_.isEmpty()) {
                started_ = true;
            } else {
                const qsizetype at = buffer_.indexOf(start_);
                // With start string "ABC" and buffer "xxAB" the last 2 bytes stay, so a "C" at the
                // head of the next chunk completes the match.
                if (at < 0) {
                    // keep only what may be the beginning of a start string
                    if (buffer_.size() >= start_.size())
                        buffer_.remove(0, buffer_.size() - start_.size() + 1);
                    return;
                }
                buffer_.remove(0, at + start_.size());
                started_ = true;
            }
        }
        if (stop_.isEmpty()) {
            if (buffer_.isEmpty())
                return;
            const QByteArray out = include_ ? start_ + buffer_ : buffer_;
            buffer_.clear();
            started_ = false;
            emit packet(out);
            return;
        }
        const qsizetype end = buffer_.indexOf(stop_);
        if (end < 0) {
            // The limit applies only while the stop string is missing; after the reset the search
            // for a packet begins anew.
            if (buffer_.size() > kMaxPacket)
                reset();
            return;
        }
        const QByteArray out = include_ ? start_ + buffer_.left(end) + stop_ : buffer_.left(end);
        buffer_.remove(0, end + stop_.size());
        // State is settled before the signal, so a slot that calls reset() or feed() finds a
        // consistent object.
        started_ = false;
        emit packet(out);
    }
}

} // namespace kovra::devices
