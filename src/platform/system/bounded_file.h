#pragma once
// Reading a file that comes from outside (chosen by an operator, sent by a partner) without trusting
// it: only a regular file is opened (a device such as /dev/zero, a FIFO or a folder is refused at
// once, and opening never blocks), a file above the size limit is refused before a byte is read,
// and lines are read one at a time, a line above its limit ending the reading where it stands. The
// caller decides what each refusal says to the operator.
#include <cstdint>
#include <string>
#include <vector>

namespace kovra::sys {

struct FileLimits {
    std::uint64_t maxBytes = 0;   // a larger file is refused (also one that grows past it while read)
    std::size_t maxLineBytes = 0; // a longer line (its LF not counted) is refused
};

enum class FileRefusal {
    None,
    Missing,     // no such file
    NotRegular,  // a device, FIFO, socket or folder
    Unreadable,  // it exists but cannot be opened or read (errorText says why)
    TooLarge,    // above maxBytes
    LineTooLong, // line lineNumber() is above maxLineBytes
};

class BoundedTextFile {
public:
    BoundedTextFile(const std::string& path, FileLimits limits);
    ~BoundedTextFile();
    BoundedTextFile(const BoundedTextFile&) = delete;
    BoundedTextFile& operator=(const BoundedTextFile&) = delete;

    // Why the file cannot be read (None while it can).
    FileRefusal refusal() const { return refusal_; }
    const std::string& errorText() const { return errorText_; }
    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    const FileLimits& limits() const { return limits_; }

    // The next line without its LF (a CR before it is kept: the file's format decides). False at
    // the end of the file, and on a refusal (refusal() then says which). A last line without LF is
    // a line; nothing after a final LF is not.
    bool nextLine(std::string& line);
    // Lines given so far, the refused one included (the number of the line a refusal is about).
    int lineNumber() const { return line_; }
    // Back to the first line (a refusal met while reading stays).
    void rewind();

private:
    bool fill();
    void refuse(FileRefusal why, int error = 0);

    int fd_ = -1;
    FileLimits limits_;
    FileRefusal refusal_ = FileRefusal::None;
    std::string errorText_;
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0; // bytes read since the start
    std::vector<char> buffer_;
    std::size_t start_ = 0, end_ = 0; // the unread part of buffer_
    bool eof_ = false;
    int line_ = 0;
};

} // namespace kovra::sys
