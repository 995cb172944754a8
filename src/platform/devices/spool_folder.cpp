/*
 * Prints into directories: a subdirectory of the spool folder is a printer, and a finished job is
 * a numbered file in it. FolderSpooler checks the printer, creates a temporary file there and
 * hands it with its descriptor to a FolderJob, which owns both from then on. The job must pass
 * through startDocument, write and finish in that order; finish closes the file and links it under
 * its final number. The destructor closes and removes whatever an unfinished job still holds.
 */
#include "platform/devices/spool_folder.h"

#include "platform/devices/fd_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovra::devices {

namespace {

// The percent sign is escaped as well, so that names survive the round trip: "a%2Fb" is stored as
// "a%252Fb" and decodes to "a%2Fb" again, not to "a/b".
std::string encodeName(const std::string& printer)
{
    std::string out;
    for (char c : printer) {
        if (c == '/')
            out += "%2F";
        else if (c == '%')
            out += "%25";
        else
            out += c;
    }
    return out;
}

std::string decodeName(const std::string& folder)
{
    std::string out;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        // An escape needs two characters after the percent sign; other sequences are copied as
        // they are, so a folder named "50%" keeps its name.
        if (folder[i] == '%' && i + 2 < folder.size()) {
            const std::string hex = folder.substr(i + 1, 2);
            if (hex == "2F" || hex == "2f") {
                out += '/';
                i += 2;
                continue;
            }
            if (hex == "25") {
                out += '%';
                i += 2;
                continue;
            }
        }
        out += folder[i];
    }
    return out;
}

// encodeName leaves dots alone, so "." and ".." would stand for the spool folder itself and its
// parent. A NUL would cut the path short in the system calls.
bool plainName(const std::string& printer)
{
    return !printer.empty() && printer != "." && printer != ".." && printer.find('\0') == std::string::npos;
}

// Returns every entry, "." and ".." included, in no set order; a folder that cannot be opened
// gives an empty list.
std::vector<std::string> jobNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

class FolderJob : public SpoolJob {
public:
    FolderJob(std::string folder, int fd, std::string tmp) : folder_(std::move(folder)), fd_(fd), tmp_(std::move(tmp))
    {}
    ~FolderJob() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!tmp_.empty())
            ::unlink(tmp_.c_str());
    }
    int id() const override { return id_; }
    void startDocument(const std::string&, const char*) override
    {
        if (fd_ < 0)
            throw SpoolError(SpoolError::Stage::Start, EBADF, "O trabalho não está aberto.");
        started_ = true;
    }
    void write(const QByteArray& bytes) override
    {
        if (!started_ || fd_ < 0)
            throw SpoolError(SpoolError::Stage::Write, EBADF, "O documento não foi iniciado.");
        if (const int err = writeAll(fd_, bytes.constData(), static_cast<std::size_t>(bytes.size())); err != 0)
            throw SpoolError(SpoolError::Stage::Write, err, tmp_ + ": " + std::strerror(err));
    }
    void finish() override
    {
        if (!started_ || fd_ < 0)
            throw SpoolError(SpoolError::Stage::Finish, EBADF, "O documento não foi iniciado.");
        // fd_ is given up before the close, so that the destructor does not close the same
        // descriptor a second time when close reports an error.
        const int fd = fd_;
        fd_ = -1;
        // The job becomes visible whole, by its link; like a spooler's own spool file it is not
        // synced to disk (a sync costs more than the label takes to print).
        if (::close(fd) != 0) {
            const int err = errno;
            throw SpoolError(SpoolError::Stage::Finish, err, tmp_ + ": " + std::strerror(err));
        }
        // The next free number: one past the highest job of the folder; link() fails when
        // another process took the name first, and we try the next one.
        int next = 1;
        // atoi stops at the dot: "000041.job" gives 41, so the search starts at 42. Names without
        // the ".job" ending, such as temporary files, do not count.
        for (const std::string& name : jobNames(folder_)) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".job") == 0)
                next = std::max(next, std::atoi(name.c_str()) + 1);
        }
        for (int tries = 0; tries < 1000; ++tries, ++next) {
            char name[32];
            std::snprintf(name, sizeof name, "%06d.job", next);
            const std::string target = folder_ + "/" + name;
            // Unlike rename, link never replaces an existing file, so a job already queued under
            // this number is kept.
            if (::link(tmp_.c_str(), target.c_str()) == 0) {
                ::unlink(tmp_.c_str());
                // With the name cleared the destructor has nothing to unlink. The id is known only
                // from here on; until then id() returns 0.
                tmp_.clear();
                id_ = next;
                return;
            }
            if (errno != EEXIST) {
                const int err = errno;
                throw SpoolError(SpoolError::Stage::Finish, err, target + ": " + std::strerror(err));
            }
        }
        throw SpoolError(SpoolError::Stage::Finish, EEXIST, folder_ + ": sem número livre para o trabalho.");
    }

private:
    std::string folder_;
    int fd_;
    std::string tmp_;
    bool started_ = false;
    int id_ = 0;
};

} // namespace

FolderSpooler::FolderSpooler(std::string folder, std::string defaultPrinter)
    : folder_(std::move(folder)), default_(std::move(defaultPrinter))
{
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string FolderSpooler::printerFolder(const std::string& printer) const
{
    return folder_ + "/" + encodeName(printer);
}

std::vector<std::string> FolderSpooler::printers()
{
    std::vector<std::string> list;
    for (const std::string& name : jobNames(folder_)) {
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // stat follows symbolic links, so a link to a directory counts as a printer.
        if (::stat((folder_ + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            list.push_back(decodeName(name));
    }
    std::sort(list.begin(), list.end());
    return list;
}

void FolderSpooler::checkPrinter(const std::string& printer)
{
    struct stat st {};
    if (!plainName(printer))
        throw SpoolError(SpoolError::Stage::Open, ENOENT, "Impressora sem nome.");
    const std::string dir = printerFolder(printer);
    if (::stat(dir.c_str(), &st) != 0) {
        // Saved first, because building the message may change errno.
        const int err = errno;
        throw SpoolError(SpoolError::Stage::Open, err, dir + ": " + std::strerror(err));
    }
    if (!S_ISDIR(st.st_mode))
        throw SpoolError(SpoolError::Stage::Open, ENOTDIR, dir + ": " + std::strerror(ENOTDIR));
}

std::unique_ptr<SpoolJob> FolderSpooler::createJob(const std::string& printer, const std::string&)
{
    checkPrinter(printer);
    const std::string dir = printerFolder(printer);
    std::string tmp = dir + "/job-XXXXXX.tmp";
    // The 4 is the length of ".tmp", the suffix after the six X's. The X's are replaced in place,
    // so tmp then holds the real name. The file starts readable by its owner only, hence the
    // fchmod below.
    const int fd = ::mkostemps(tmp.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        throw SpoolError(SpoolError::Stage::Create, err, dir + ": " + std::strerror(err));
    }
    ::fchmod(fd, 0644);
    return std::make_unique<FolderJob>(dir, fd, tmp);
}

} // namespace kovra::devices
