#pragma once
// Text helpers shared by every layer: trimming, ASCII and Unicode case, case-blind comparison.
// Texts are UTF-8. The Unicode case functions live in libkovradb (they need Qt); the rest is inline.
#include "platform/export.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace kovra::text {

// Blanks, tabs and line breaks (what std::isspace takes in the "C" locale).
inline constexpr std::string_view kWhitespace = " \t\r\n\f\v";
// The blank and every control character below it (one byte each in UTF-8).
inline constexpr std::string_view kBlankOrControl{"\0\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17"
                                                  "\20\21\22\23\24\25\26\27\30\31\32\33\34\35\36\37 ",
                                                  33};

// s without the characters of `chars` around it.
inline std::string_view trimView(std::string_view s, std::string_view chars = kWhitespace)
{
    const auto b = s.find_first_not_of(chars);
    if (b == std::string_view::npos)
        return {};
    return s.substr(b, s.find_last_not_of(chars) - b + 1);
}

inline std::string trim(std::string_view s, std::string_view chars = kWhitespace)
{
    return std::string(trimView(s, chars));
}

// Case-blind comparison of ASCII names: the ASCII letters compare without regard to case, every
// other byte as it is (whatever the machine's locale, and without a call per character).
inline bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               if (x == y)
                   return true;
               const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
               return fold(x) == fold(y);
           });
}

// Upper and lower case of the ASCII letters only; other bytes stay as they are.
inline std::string upperAscii(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

inline std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

inline bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Upper and lower case of every letter ("ção" -> "ÇÃO").
KOVRA_DB_API std::string upper(std::string_view s);
KOVRA_DB_API std::string lower(std::string_view s);

} // namespace kovra::text
