#pragma once
// The RFID antenna of the simulator.
#include "devsim/loopback_device.h"

#include <string>
#include <vector>

namespace kovra::devsim {

// An RFID antenna: each tag is sent as one reading, the delimiter, the tag and the delimiter,
// after the station's handshake.
class AntennaSim : public LoopbackDevice {
    Q_OBJECT
public:
    AntennaSim(const std::vector<std::string>& tags, const std::string& delimiter, const ChunkPlan& plan,
               int intervalMs, QObject* parent = nullptr);
    static QByteArray reading(const std::string& tag, const std::string& delimiter);
    const std::vector<QByteArray>& handshakes() const { return greetings(); }
};

} // namespace kovra::devsim
