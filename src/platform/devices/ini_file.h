#pragma once
// A small ini file of the form the station files use: "[Section]" lines followed by "Key=Value"
// lines. Section and key names match without regard to ASCII case and keep the case they were
// first written with; values are kept byte for byte (no escaping). Saving replaces the file as a
// whole, so that a crash never leaves it half-written.
#include <optional>
#include <string>
#include <vector>

namespace kovra::devices {

class IniFile {
public:
    IniFile() = default;

    // Reads path; a missing file gives an empty ini. Throws std::runtime_error when the file
    // exists but cannot be read. A line that cannot be a section or a key (an empty or bracketed
    // name, a key without a name) is skipped with a warning naming the file and the line, as are
    // the lines of a section whose header was skipped; skipped() lists those warnings.
    static IniFile load(const std::string& path);
    // Writes the whole file through a temporary file renamed over path, unless the file already
    // holds exactly that content (then it is not touched). Throws std::runtime_error.
    void save(const std::string& path) const;

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    void removeKey(const std::string& section, const std::string& key);
    bool hasSection(const std::string& section) const;
    std::vector<std::string> keys(const std::string& section) const;

    std::string text() const;                                            // the file's content as save() writes it
    const std::vector<std::string>& skipped() const { return skipped_; } // warnings of load()

    // Whether a name can be a section or a key name of the file.
    static bool validSection(const std::string& name);
    static bool validKey(const std::string& name);

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
    std::vector<Section> sections_;
    std::vector<std::string> skipped_;
};

// ASCII case-insensitive comparison, for port and section names.
bool equalsIgnoreCase(const std::string& a, const std::string& b);

} // namespace kovra::devices
