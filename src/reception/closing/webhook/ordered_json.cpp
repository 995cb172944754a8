/*
 * Builds a tree of JSON values and turns it into compact text. The factories fix a value's kind,
 * set and append fill its member or item vector, and toString walks the tree through write, which
 * adds each level to one shared string and leaves the leaf text to jsonQuote and jsonNumber. The
 * kind is not checked on filling, and write looks only at the storage that belongs to the kind, so
 * members set on an array would not appear in the text.
 */
#include "reception/closing/webhook/ordered_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kovra::reception::webhook {

JsonValue JsonValue::string(std::string text)
{
    JsonValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(text);
    return v;
}

JsonValue JsonValue::number(double value)
{
    JsonValue v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

JsonValue JsonValue::object()
{
    JsonValue v;
    v.kind_ = Kind::Object;
    return v;
}

JsonValue JsonValue::array()
{
    JsonValue v;
    v.kind_ = Kind::Array;
    return v;
}

// The linear search keeps the keys unique and in order of first insertion: setting a, b and then a
// again still writes a first. The returned reference points into the vector, so use it before the
// next set or remove on this object, which may move the members.
JsonValue& JsonValue::set(const std::string& key, JsonValue value)
{
    for (auto& [k, v] : members_)
        if (k == key) {
            v = std::move(value);
            return v;
        }
    members_.emplace_back(key, std::move(value));
    return members_.back().second;
}

void JsonValue::remove(const std::string& key)
{
    std::erase_if(members_, [&](const auto& m) { return m.first == key; });
}

// The pointer aims into members_ and is valid only until the object's members change.
const JsonValue* JsonValue::find(const std::string& key) const
{
    for (const auto& [k, v] : members_)
        if (k == key)
            return &v;
    return nullptr;
}

JsonValue& JsonValue::append(JsonValue value)
{
    items_.push_back(std::move(value));
    return items_.back();
}

std::string JsonValue::toString() const
{
    std::string out;
    write(out);
    return out;
}

void JsonValue::write(std::string& out) const
{
    switch (kind_) {
    case Kind::Null:
        out += "null";
        return;
    case Kind::String:
        out += jsonQuote(text_);
        return;
    case Kind::Number:
        out += jsonNumber(number_);
        return;
    case Kind::Object: {
        out += '{';
        bool first = true;
        for (const auto& [k, v] : members_) {
            if (!first)
                out += ',';
            first = false;
            out += jsonQuote(k);
            out += ':';
            v.write(out);
        }
        out += '}';
        return;
    }
    case Kind::Array: {
        out += '[';
        bool first = true;
        for (const auto& v : items_) {
            if (!first)
                out += ',';
            first = false;
            v.write(out);
        }
        out += ']';
        return;
    }
    }
}

std::string jsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null"; // JSON has no such number
    // Also catches negative zero, which to_chars would write as "-0".
    if (value == 0)
        return "0";
    // std::to_chars ignores the process locale (a Qt program takes the machine's, which may write a
    // decimal comma). Whole numbers within the exact range of a double: all their digits.
    char buf[64];
    // Below 1e15 a whole number has at most 15 digits, so 1500 gives "1500". Other values are
    // rounded to 15 significant digits, which hides binary residue: 0.1 + 0.2 gives "0.3".
    const bool whole = std::fabs(value) < 1e15 && value == std::trunc(value);
    const auto r = whole ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0)
                         : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    // to_chars writes no terminating zero, so the end pointer gives the length.
    return std::string(buf, r.ptr);
}

std::string jsonQuote(const std::string& text)
{
    std::string out = "\"";
    // Unsigned, because UTF-8 bytes from 0x80 up could be negative as plain char and would then
    // fall under the control-character test below.
    for (const unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

} // namespace kovra::reception::webhook
