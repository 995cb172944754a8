#pragma once
// A column's value as the hand-entry and weighing code reads it: text trimmed, a number also from
// its text (a number typed into a text column), null as empty or 0.
#include "platform/db/format.h"
#include "platform/db/value.h"
#include "platform/text/text.h"

#include <string>

namespace kovra::reception::campos {

inline std::string texto(const db::Value& v) { return text::trim(db::valueToString(v)); }

inline double numero(const db::Value& v)
{
    if (auto n = v.number())
        return *n;
    return db::parseFloat(db::valueToString(v)).value_or(0);
}

} // namespace kovra::reception::campos
