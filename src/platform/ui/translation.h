#pragma once
// Window texts in three languages (1 Portuguese, 2 Spanish, 3 English), keyed IDS_0, IDS_1, ...
// per window. A window registers its texts once; the shell sets the language from the session's
// LANGUAGE parameter. A text missing in the active language falls back to Portuguese.
#include <string>
#include <vector>

namespace kovra::ui {

enum Language : int { Portuguese = 1, Spanish = 2, English = 3 };

struct WindowText {
    std::string key; // "IDS_0"
    std::string portuguese;
    std::string spanish; // empty: Portuguese
    std::string english; // empty: Portuguese
};

void setLanguage(int language); // anything but 1..3 counts as Portuguese
int language();

// Registers (or replaces) texts of one window.
void registerTexts(const std::string& window, const std::vector<WindowText>& texts);
// The text of key for window in the active language; the key itself when it was never registered.
std::string windowText(const std::string& window, const std::string& key);

} // namespace kovra::ui
