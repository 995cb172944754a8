#pragma once
// Plant databases copied from a template built once per process and kind: a test gets a fresh plant
// in a few milliseconds instead of building its schema. The database file and its sequence store
// ("<file>-seq") are copied together, so the copy numbers on from the template.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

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
            const std::string file = filePath(kind + "-template.db");
            build(file);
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
    static std::map<std::string, std::string>& templates()
    {
        static std::map<std::string, std::string> paths; // kind -> template file
        return paths;
    }
};

} // namespace kovra::test
