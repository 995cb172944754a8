#pragma once
// Plant databases copied from a template: a test gets a fresh plant in a few milliseconds instead of
// building its schema. The database file and its sequence store ("<file>-seq") are copied together,
// so the copy numbers on from the template.
//
// ctest runs every test in a process of its own, so a template built once per process would be built
// once per test (seconds under the sanitizers). Test executables therefore share their templates
// through the build tree's "test-templates" folder: the first process that asks for a kind builds it
// under a file lock, the others wait for it and copy. A shared template is used only by the
// executable that built it, from the same plant-database files, for half an hour (the demo plant
// dates some rows from the day it is built); KOVRA_TEST_PRIVATE_TEMPLATES=1 builds them per process.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace kovra::test {

class TemplateDatabase {
public:
    // A new copy of the template of `kind` in the process's test folder, named "<kind>-<n>.db";
    // `build(path)` makes the template the first time the kind is asked for.
    static std::string copy(const std::string& kind, const std::function<void(const std::string&)>& build)
    {
        static int n = 0;
        std::string path = filePath(kind + "-" + std::to_string(++n) + ".db");
        copyTo(kind, build, path);
        return path;
    }

    // The same, copied to `path` (a file that does not exist yet).
    static void copyTo(const std::string& kind, const std::function<void(const std::string&)>& build,
                       const std::string& path)
    {
        namespace fs = std::filesystem;
        const std::string& from = prepare(kind, build);
        // A shared template is rebuilt only under its lock: copy its two files under the same lock.
        FileLock lock(from + ".lock", /*exclusive=*/false);
        fs::copy_file(from, path);
        if (fs::exists(from + "-seq"))
            fs::copy_file(from + "-seq", path + "-seq");
    }

    // The template of `kind`, built now if it is not yet. A fixture whose tests move the temporary
    // folder (TMPDIR) calls it from SetUpTestSuite, so that the templates stay in the process's own.
    static const std::string& prepare(const std::string& kind, const std::function<void(const std::string&)>& build)
    {
        auto& built = templates();
        auto found = built.find(kind);
        if (found == built.end()) {
            std::string file = sharedTemplate(kind, build);
            if (file.empty()) {
                file = filePath(kind + "-template.db");
                build(file);
            }
            found = built.emplace(kind, file).first;
        }
        return found->second;
    }

    // A path in the process's test folder (removed when the process ends).
    static std::string filePath(const std::string& name)
    {
        static QTemporaryDir dir;
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder for the test databases");
        return QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
    }

private:
    // flock(2) on a lock file beside the template; a private template's lock file is simply made.
    class FileLock {
    public:
        FileLock(const std::string& path, bool exclusive)
            : fd_(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600))
        {
            if (fd_ < 0)
                throw std::runtime_error("cannot open the template lock " + path);
            while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0)
                if (errno != EINTR)
                    throw std::runtime_error("cannot lock the template lock " + path);
        }
        ~FileLock() { ::close(fd_); }
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;

    private:
        int fd_;
    };

    // What a shared template depends on: the executable that builds it, the project's shared
    // libraries it runs with (the engine's triggers and routines live there) and the plant
    // database's files it reads at run time.
    static std::string identity()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::string id;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        if (ec)
            return {};
        auto stamp = [&id](const fs::path& p) {
            std::error_code e;
            const auto size = fs::file_size(p, e);
            const auto time = fs::last_write_time(p, e);
            if (e)
                return false;
            id +=
                p.string() + ":" + std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count()) + "\n";
            return true;
        };
        if (!stamp(exe))
            return {};
        std::vector<std::string> libraries;
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
            const auto at = line.find('/');
            if (at != std::string::npos && line.find("/libkovra", at) != std::string::npos)
                libraries.push_back(line.substr(at));
        }
        std::sort(libraries.begin(), libraries.end());
        libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
        for (const auto& library : libraries)
            if (!stamp(library))
                return {};
        const char* env = std::getenv("KOVRA_PLANTDB_DIR");
#ifdef KOVRA_SOURCE_DIR
        const fs::path plantdb = env && *env ? fs::path(env) : fs::path(KOVRA_SOURCE_DIR) / "host" / "plantdb";
#else
        if (!(env && *env))
            return {};
        const fs::path plantdb = env;
#endif
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(plantdb, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec))
                files.push_back(it->path());
        if (ec || files.empty())
            return {};
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            if (!stamp(f))
                return {};
        return id;
    }

    // The shared template of `kind`, built now under its lock when missing or older than half an
    // hour; empty when templates are not shared (no build tree known, or asked not to).
    static std::string sharedTemplate(const std::string& kind, const std::function<void(const std::string&)>& build)
    {
#ifdef KOVRA_BINARY_DIR
        namespace fs = std::filesystem;
        if (const char* off = std::getenv("KOVRA_TEST_PRIVATE_TEMPLATES"); off && std::string(off) == "1")
            return {};
        const std::string id = identity();
        if (id.empty())
            return {};
        const fs::path dir = fs::path(KOVRA_BINARY_DIR) / "test-templates";
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec)
            return {};
        char key[32];
        std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(id));
        std::string file = (dir / (kind + "-" + key + ".db")).string();
        FileLock lock(file + ".lock", /*exclusive=*/true);
        const auto now = fs::file_time_type::clock::now();
        const auto built = fs::last_write_time(file, ec);
        if (ec || now - built > std::chrono::minutes(30)) {
            const std::string partial = file + ".building";
            fs::remove(partial, ec);
            fs::remove(partial + "-seq", ec);
            build(partial);
            fs::remove(file + "-seq", ec);
            if (fs::exists(partial + "-seq"))
                fs::rename(partial + "-seq", file + "-seq");
            fs::rename(partial, file);
        }
        return file;
#else
        (void)kind;
        (void)build;
        return {};
#endif
    }

    static std::map<std::string, std::string>& templates()
    {
        static std::map<std::string, std::string> paths; // kind -> template file
        return paths;
    }
};

} // namespace kovra::test
