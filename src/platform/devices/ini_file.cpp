/*
 * Parses ini text into an ordered list of sections with ordered entries, and writes that list
 * back. Lookups run linearly through find(), which ignores case, so repeated headers merge into
 * one section. load() stores its lines through setValue(), so a repeated key keeps its first place
 * and spelling but takes the last value. Comment lines are not kept, so a save() after a load()
 * writes the file without them.
 */
#include "platform/devices/ini_file.h"

#include "platform/text/text.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>

namespace kovra::devices {

bool equalsIgnoreCase(const std::string& a, const std::string& b) { return text::iequals(a, b); }

namespace {
using text::trim;
} // namespace

IniFile IniFile::load(const std::string& path)
{
    IniFile ini;
    QFile file(QString::fromStdString(path));
    if (!file.exists())
        return ini;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Não foi possível ler o arquivo \"" + path +
                                 "\": " + file.errorString().toStdString());
    QByteArray content = file.readAll();
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);   // a byte-order mark left by a Windows editor
    Section* current = nullptr; // none under a header that was skipped: its lines go with it
    int number = 0;
    auto skip = [&](const std::string& line) {
        ini.skipped_.push_back("Arquivo \"" + path + "\", linha " + std::to_string(number) + " ignorada: " + line);
        qWarning("%s", ini.skipped_.back().c_str());
    };
    for (const QByteArray& raw : content.split('\n')) {
        ++number;
        const std::string line = trim(raw.toStdString());
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // A lone "[" fails the test on its last character, so size() - 2 cannot go below zero
        // here; "[]" gives an empty name and is skipped.
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = trim(line.substr(1, line.size() - 2));
            current = nullptr;
            if (!validSection(name)) {
                skip(line);
                continue;
            }
            current = ini.find(name);
            if (!current) {
                ini.sections_.push_back({name, {}});
                // Taken only after push_back(), which may move the sections in memory.
                current = &ini.sections_.back();
            }
            continue;
        }
        // Only the first "=" separates: "A=b=c" gives key "A" and value "b=c".
        const auto eq = line.find('=');
        if (!current || eq == std::string::npos)
            continue; // lines outside a section or without "=" carry nothing
        const std::string key = trim(line.substr(0, eq));
        if (!validKey(key)) {
            skip(line);
            continue;
        }
        // The section exists already, so setValue() adds none and current stays valid.
        ini.setValue(current->name, key, trim(line.substr(eq + 1)));
    }
    return ini;
}

std::string IniFile::text() const
{
    std::string out;
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\r\n";
        for (const Entry& e : s.entries)
            out += e.key + "=" + e.value + "\r\n";
        out += "\r\n";
    }
    return out;
}

void IniFile::save(const std::string& path) const
{
    const std::string content = text();
    // A file that already holds this content is left as it is: a station that opens a window
    // stores its settings each time, mostly unchanged, and each replacement is a synced write.
    {
        // Comparing the sizes first avoids reading a file that must differ. If the file cannot be
        // opened, the write below goes ahead and reports its own failure.
        QFile atual(QString::fromStdString(path));
        if (atual.open(QIODevice::ReadOnly) && atual.size() == qint64(content.size()) &&
            atual.readAll() == QByteArray::fromRawData(content.data(), qsizetype(content.size())))
            return;
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + path +
                                 "\": " + file.errorString().toStdString());
    // The old file stays in place until commit(); when a write falls short, commit() is not
    // reached and the temporary file is discarded with the QSaveFile.
    if (file.write(content.data(), qint64(content.size())) != qint64(content.size()) || !file.commit())
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + path +
                                 "\": " + file.errorString().toStdString());
}

// The returned pointer holds only until a section is added to sections_.
IniFile::Section* IniFile::find(const std::string& name)
{
    for (Section& s : sections_)
        if (equalsIgnoreCase(s.name, name))
            return &s;
    return nullptr;
}

const IniFile::Section* IniFile::find(const std::string& name) const { return const_cast<IniFile*>(this)->find(name); }

// An entry with an empty value gives an empty string; a missing section or key gives nullopt.
std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (equalsIgnoreCase(e.key, key))
                return e.value;
    return std::nullopt;
}

bool IniFile::validSection(const std::string& name)
{
    return !name.empty() && name.find_first_of("[]\r\n") == std::string::npos;
}

// An "=" in a key would shift the split that load() makes, and a line break would cut the entry in
// two.
bool IniFile::validKey(const std::string& name)
{
    return !name.empty() && name.find_first_of("=[]\r\n") == std::string::npos;
}

void IniFile::setValue(const std::string& section, const std::string& key, const std::string& value)
{
    // Checked before anything changes, so a refused call leaves the content as it was. A line
    // break in the value would be read back as a separate line.
    if (!validSection(section) || !validKey(key) || value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("Nome ou valor inválido para o arquivo de configuração: [" + section + "] " + key);
    Section* s = find(section);
    if (!s) {
        sections_.push_back({section, {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries)
        if (equalsIgnoreCase(e.key, key)) {
            e.value = value;
            return;
        }
    s->entries.push_back({key, value});
}

// The section stays even when its last entry goes, and a missing section or key is no error.
void IniFile::removeKey(const std::string& section, const std::string& key)
{
    if (Section* s = find(section))
        std::erase_if(s->entries, [&](const Entry& e) { return equalsIgnoreCase(e.key, key); });
}

bool IniFile::hasSection(const std::string& section) const { return find(section) != nullptr; }

std::vector<std::string> IniFile::keys(const std::string& section) const
{
    std::vector<std::string> out;
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            out.push_back(e.key);
    return out;
}

} // namespace kovra::devices
