/*
 * Cuts a device's frames into writes and plays them one per timer tick. Text goes through
 * parseChunkPlan to a ChunkPlan, chunk applies that plan to the frames, and a Player hands a list
 * of chunks to its write callback. Every plan keeps the bytes and their order; only the boundaries
 * between writes move.
 */
#include "devsim/player.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace kovra::devsim {

ChunkPlan parseChunkPlan(const std::string& text)
{
    if (text == "whole")
        return {};
    if (text == "pairs")
        return {ChunkPlan::Kind::Pairs, 0};
    if (text == "bytes")
        return {ChunkPlan::Kind::Bytes, 0};
    if (text.rfind("split:", 0) == 0) {
        const std::string n = text.substr(6);
        // Six digits at most keep std::stoi within int; "split:0" passes here, fails the next test
        // and reaches the throw.
        if (!n.empty() && n.size() <= 6 && n.find_first_not_of("0123456789") == std::string::npos) {
            const int at = std::stoi(n);
            if (at >= 1)
                return {ChunkPlan::Kind::Split, at};
        }
    }
    throw std::invalid_argument("chunk plan '" + text + "': use whole, split:K, pairs or bytes");
}

std::vector<QByteArray> chunk(const std::vector<QByteArray>& frames, const ChunkPlan& plan)
{
    std::vector<QByteArray> out;
    switch (plan.kind) {
    case ChunkPlan::Kind::Whole:
        out = frames;
        break;
    case ChunkPlan::Kind::Split:
        for (const QByteArray& f : frames) {
            if (f.size() <= plan.at) {
                out.push_back(f);
            } else {
                // With K = 3 a 10-byte frame gives writes of 3 and 7 bytes; one of exactly 3 stays
                // whole above, so no empty write follows it.
                out.push_back(f.left(plan.at));
                out.push_back(f.mid(plan.at));
            }
        }
        break;
    case ChunkPlan::Kind::Pairs:
        // Five frames give 1+2, 3+4 and then 5 alone.
        for (std::size_t i = 0; i < frames.size(); i += 2)
            out.push_back(i + 1 < frames.size() ? frames[i] + frames[i + 1] : frames[i]);
        break;
    case ChunkPlan::Kind::Bytes:
        for (const QByteArray& f : frames)
            for (char c : f)
                out.emplace_back(1, c);
        break;
    }
    return out;
}

Player::Player(std::vector<QByteArray> chunks, int intervalMs, std::function<void(const QByteArray&)> write,
               QObject* parent)
    : QObject(parent), chunks_(std::move(chunks)), write_(std::move(write))
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &Player::step);
}

void Player::start()
{
    // With nothing left to play, finished() is emitted inside this call, so it must be connected
    // beforehand.
    if (done()) {
        emit finished();
        return;
    }
    timer_.start();
}

void Player::step()
{
    if (!done())
        write_(chunks_[next_++]);
    // Tested again after the write, so finished() comes on the tick of the last chunk, not one
    // interval later.
    if (done()) {
        timer_.stop();
        emit finished();
    }
}

void writeFd(int fd, const QByteArray& data)
{
    qsizetype written = 0;
    // A partial write advances the offset and the loop sends the rest; an interrupted one is
    // retried from the same offset.
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, static_cast<size_t>(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error(std::string("write to the device failed: ") + std::strerror(errno));
        written += n;
    }
}

} // namespace kovra::devsim
