#pragma once
// A JSON value that keeps the order in which an object's keys were added (the outside service reads
// the reception document key by key), written compactly as UTF-8. Numbers are written with a point
// and at most 15 significant digits, so that sums of decimal columns read as the database holds them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kovra::reception::webhook {

class JsonValue {
public:
    enum class Kind { Null, String, Number, Object, Array };

    JsonValue() = default; // null
    static JsonValue string(std::string text);
    static JsonValue number(double value);
    static JsonValue object();
    static JsonValue array();

    Kind kind() const { return kind_; }
    // Objects: adds (or replaces, keeping its place) a key; removes one.
    JsonValue& set(const std::string& key, JsonValue value);
    void remove(const std::string& key);
    const JsonValue* find(const std::string& key) const;
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return members_; }
    // Arrays.
    JsonValue& append(JsonValue value);
    const std::vector<JsonValue>& items() const { return items_; }

    const std::string& text() const { return text_; }
    double value() const { return number_; }

    // Compact text.
    std::string toString() const;

private:
    void write(std::string& out) const;
    Kind kind_ = Kind::Null;
    std::string text_;
    double number_ = 0;
    std::vector<std::pair<std::string, JsonValue>> members_;
    std::vector<JsonValue> items_;
};

// The text of a JSON number: a point as decimal separator, 15 significant digits, no exponent for
// the magnitudes of weights, quantities and ids.
std::string jsonNumber(double value);
// A JSON string literal (quotes included) of UTF-8 text.
std::string jsonQuote(const std::string& text);

} // namespace kovra::reception::webhook
