#pragma once
// Plays a device's output in chunks: each frame whole, each frame split at a byte, two frames per
// write, or byte by byte, one write per timer tick on the owner's event loop.
#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace kovra::devsim {

struct ChunkPlan {
    enum class Kind { Whole, Split, Pairs, Bytes };
    Kind kind = Kind::Whole;
    int at = 0; // Split: bytes of the first part
    friend bool operator==(const ChunkPlan&, const ChunkPlan&) = default;
};

// "whole", "split:K" (K >= 1), "pairs", "bytes"; std::invalid_argument for any other text.
ChunkPlan parseChunkPlan(const std::string& text);
// The writes that play the frames under the plan (a frame shorter than K is written whole).
std::vector<QByteArray> chunk(const std::vector<QByteArray>& frames, const ChunkPlan& plan);

// Writes chunks through `write`, one per `intervalMs` on the event loop, then emits finished().
class Player : public QObject {
    Q_OBJECT
public:
    Player(std::vector<QByteArray> chunks, int intervalMs, std::function<void(const QByteArray&)> write,
           QObject* parent = nullptr);
    void start();
    bool done() const { return next_ >= chunks_.size(); }

signals:
    void finished();

private:
    void step();
    std::vector<QByteArray> chunks_;
    std::size_t next_ = 0;
    std::function<void(const QByteArray&)> write_;
    QTimer timer_;
};

// Writes all of data to a file descriptor (a pty master); throws std::runtime_error on failure.
void writeFd(int fd, const QByteArray& data);

} // namespace kovra::devsim
