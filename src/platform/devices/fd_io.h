#pragma once
// Writing a whole buffer to a file descriptor, retrying after signals.
#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace kovra::devices {

// 0 when every byte was written, else the errno of the failure.
inline int writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace kovra::devices
