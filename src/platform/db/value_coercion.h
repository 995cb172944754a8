#pragma once
// How the query layer reads and compares values: numbers and dates by value, text in the
// Brazilian formats, and a value made to fit a field or parameter type. Internal to the data layer.
#include "platform/db/value.h"
#include "platform/db/value_store.h"

#include <span>
#include <string>
#include <vector>

namespace kovra::db::detail {

bool isNumber(const Value& v);
double numberOf(const Value& v);
const std::string& textOf(const Value& v); // "" for what is not text

// Equal as stored values: an integer and a float of the same number are one value (the engine
// gives whole numbers of a decimal column back as integers).
bool sameStored(const Value& a, const Value& b);
bool sameRow(std::span<const Value> a, std::span<const Value> b);
// Equality for locate: numbers and dates by value, text exactly.
bool sameValue(const Value& a, const Value& b);

// The type of a column the engine cannot tell, from its values.
FieldType inferType(const ValueStore& rows, size_t col);

[[noreturn]] void notConvertible(const std::string& text, const char* what);

// A value made to fit a field or parameter type (text is parsed in the Brazilian formats).
Value coerce(const Value& v, FieldType type);

} // namespace kovra::db::detail
