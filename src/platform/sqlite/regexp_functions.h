#pragma once
// Oracle's regular expression functions for the embedded engine: REGEXP_LIKE, REGEXP_REPLACE,
// REGEXP_SUBSTR, REGEXP_INSTR and REGEXP_COUNT, with Oracle's arguments (position, occurrence,
// match parameter 'i' 'c' 'n' 'm' 'x', sub-expression) and its errors. Internal to the engine.
#include "platform/db/value.h"

#include <vector>

namespace kovra::sqlite {

db::Value regexpLike(const std::vector<db::Value>& a);
db::Value regexpReplace(const std::vector<db::Value>& a);
db::Value regexpSubstr(const std::vector<db::Value>& a);
db::Value regexpInstr(const std::vector<db::Value>& a);
db::Value regexpCount(const std::vector<db::Value>& a);

} // namespace kovra::sqlite
