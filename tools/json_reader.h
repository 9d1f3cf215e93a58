// A small reader of JSON text (RFC 8259) for the build tools and tests that
// take data from JSON files: null, true/false, numbers (as double), strings
// (\u escapes become UTF-8), arrays and objects (members in file order).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ivale::json {

struct Value {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0.0;
    std::string text;
    std::vector<Value> items;                             // Array
    std::vector<std::pair<std::string, Value>> members;   // Object

    bool isNull() const { return kind == Kind::Null; }
    bool isNumber() const { return kind == Kind::Number; }
    bool isString() const { return kind == Kind::String; }
    // The member with this key, or nullptr (also when this is no object).
    const Value* find(std::string_view key) const;
    // The member with this key, or a null value.
    const Value& operator[](std::string_view key) const;

    friend bool operator==(const Value&, const Value&) = default;
};

// Parses the whole text; false with the reason (and its line) in `error`.
bool parse(std::string_view text, Value& out, std::string& error);

// Reads and parses a file; false with the reason in `error`.
bool parseFile(const std::string& path, Value& out, std::string& error);

}  // namespace ivale::json
