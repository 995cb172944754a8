/*
 * Pure ASCII text changes case byte by byte; anything else goes through QString, from UTF-8 to
 * UTF-16 and back, to cover accented letters.
 */
#include "platform/text/text.h"

#include <QString>

namespace kovra::text {

std::string upper(std::string_view s)
{
    if (isAscii(s))
        return upperAscii(s);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

std::string lower(std::string_view s)
{
    if (isAscii(s))
        return lowerAscii(s);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

} // namespace kovra::text
