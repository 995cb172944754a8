#pragma once
// The frames of the demo station's scale as the reception tests write them to its pseudo-terminal:
// STX, the state letter ("S" settled), a blank, 16 digits of grams (3 decimals), ETX.
#include <cstdio>
#include <string>

namespace kovra::test {

inline std::string QuadroBalancaDemo(int gramas, char estado = 'S')
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x02%c %016d\x03", estado, gramas);
    return buf;
}

} // namespace kovra::test
