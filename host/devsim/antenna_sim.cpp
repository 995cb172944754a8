/*
 * Frames each RFID tag as a reading, cuts the readings into chunks by the plan and leaves the
 * sending to the loopback device, told to wait for the client's greeting.
 */
#include "devsim/antenna_sim.h"

namespace kovra::devsim {

AntennaSim::AntennaSim(const std::vector<std::string>& tags, const std::string& delimiter, const ChunkPlan& plan,
                       int intervalMs, QObject* parent)
    : LoopbackDevice(
          [&] {
              std::vector<QByteArray> readings;
              readings.reserve(tags.size());
              for (const std::string& t : tags)
                  readings.push_back(reading(t, delimiter));
              return chunk(readings, plan);
          }(),
          intervalMs, true, parent)
{}

QByteArray AntennaSim::reading(const std::string& tag, const std::string& delimiter)
{
    const QByteArray d = QByteArray::fromStdString(delimiter);
    // Tag "A1" with delimiter "#" gives "#A1#".
    return d + QByteArray::fromStdString(tag) + d;
}

} // namespace kovra::devsim
