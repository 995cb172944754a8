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
    // exists but cannot be read.
    static IniFile load(const std::string& path);
    // Writes the whole file through a temporary file renamed over path. Throws std::runtime_error.
    void save(const std::string& path) const;

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    void removeKey(const std::string& section, const std::string& key);
    bool hasSection(const std::string& section) const;
    std::vector<std::string> keys(const std::string& section) const;

    std::string text() const; // the file's content as save() writes it

private:
    struct Entry { std::string key, value; };
    struct Section { std::string name; std::vector<Entry> entries; };
    Section* find(const std::string& name);
    const Section* find(const std::string& name) const;
    std::vector<Section> sections_;
};

// ASCII case-insensitive comparison, for port and section names.
bool equalsIgnoreCase(const std::string& a, const std::string& b);

} // namespace kovra::devices
