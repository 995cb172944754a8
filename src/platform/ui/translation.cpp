/*
 * Keeps the active language and one process-wide table of texts, keyed by window and key, behind a
 * single mutex. The language is applied at lookup, so a change affects later lookups only.
 */
#include "platform/ui/translation.h"

#include <map>
#include <mutex>

namespace kovra::ui {

namespace {

struct Store {
    std::mutex mutex;
    int language = Portuguese;
    std::map<std::pair<std::string, std::string>, WindowText> texts;
};

Store& store()
{
    static Store s;
    return s;
}

} // namespace

void setLanguage(int lang)
{
    std::lock_guard lock(store().mutex);
    store().language = (lang >= Portuguese && lang <= English) ? lang : Portuguese;
}

int language()
{
    std::lock_guard lock(store().mutex);
    return store().language;
}

void registerTexts(const std::string& window, const std::vector<WindowText>& texts)
{
    std::lock_guard lock(store().mutex);
    // Within one call too, a later entry with the same key wins.
    for (const auto& t : texts)
        store().texts[{window, t.key}] = t;
}

std::string windowText(const std::string& window, const std::string& key)
{
    std::lock_guard lock(store().mutex);
    auto it = store().texts.find({window, key});
    if (it == store().texts.end())
        return key;
    const auto& t = it->second;
    // Reads the field directly: language() would lock the non-recursive mutex a second time.
    if (store().language == Spanish && !t.spanish.empty())
        return t.spanish;
    if (store().language == English && !t.english.empty())
        return t.english;
    return t.portuguese;
}

} // namespace kovra::ui
