#include "platform/system/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kovra::sys {

namespace {
constexpr std::size_t kChunk = std::size_t{64} * 1024;
}

BoundedTextFile::BoundedTextFile(const std::string& path, FileLimits limits) : limits_(limits)
{
    // Non-blocking, so that a FIFO without a writer cannot hold the caller; no terminal is adopted.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        refuse(errno == ENOENT || errno == ENOTDIR ? FileRefusal::Missing : FileRefusal::Unreadable, errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        refuse(FileRefusal::Unreadable, errno);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        refuse(FileRefusal::NotRegular);
        return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    if (size_ > limits_.maxBytes) {
        refuse(FileRefusal::TooLarge);
        return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    buffer_.resize(kChunk);
}

BoundedTextFile::~BoundedTextFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void BoundedTextFile::refuse(FileRefusal why, int error)
{
    refusal_ = why;
    if (error)
        errorText_ = std::strerror(error);
    if (why != FileRefusal::LineTooLong && fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool BoundedTextFile::fill()
{
    if (eof_ || fd_ < 0)
        return false;
    if (start_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == buffer_.size())
        return false; // full: the caller's line limit decides
    ssize_t n;
    do
        n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        refuse(FileRefusal::Unreadable, errno);
        return false;
    }
    if (n == 0) {
        eof_ = true;
        return false;
    }
    read_ += static_cast<std::uint64_t>(n);
    if (read_ > limits_.maxBytes) { // grew while it was read
        refuse(FileRefusal::TooLarge);
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

bool BoundedTextFile::nextLine(std::string& line)
{
    line.clear();
    if (refusal_ != FileRefusal::None)
        return false;
    std::size_t seen = 0; // bytes after start_ already searched for the LF
    for (;;) {
        const char* from = buffer_.data() + start_ + seen;
        if (const void* lf = std::memchr(from, '\n', end_ - start_ - seen)) {
            const std::size_t length = static_cast<const char*>(lf) - (buffer_.data() + start_);
            ++line_;
            if (length > limits_.maxLineBytes) {
                refuse(FileRefusal::LineTooLong);
                return false;
            }
            line.assign(buffer_.data() + start_, length);
            start_ += length + 1;
            return true;
        }
        seen = end_ - start_;
        if (seen > limits_.maxLineBytes) {
            ++line_;
            refuse(FileRefusal::LineTooLong);
            return false;
        }
        if (fill()) // moves the unread part to the front: seen stays right
            continue;
        if (refusal_ != FileRefusal::None)
            return false;
        if (eof_) {
            if (seen == 0)
                return false; // the end, after a final LF or of an empty file
            ++line_;
            line.assign(buffer_.data() + start_, seen);
            start_ = end_;
            return true;
        }
        // The buffer is full of one line still within the limit: room for the rest of it.
        buffer_.resize(buffer_.size() * 2);
    }
}

void BoundedTextFile::rewind()
{
    if (fd_ < 0)
        return;
    if (::lseek(fd_, 0, SEEK_SET) < 0) {
        refuse(FileRefusal::Unreadable, errno);
        return;
    }
    start_ = end_ = 0;
    read_ = 0;
    eof_ = false;
    line_ = 0;
}

} // namespace kovra::sys
