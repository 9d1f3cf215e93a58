/*
 * Parses JSON text by recursive descent into a Value tree: parse resets the output and runs a
 * Parser over the text, and parseFile reads a whole file in binary and puts the path before any
 * error. Parser walks one string_view with a single cursor; each rule starts at the cursor, moves
 * it past what it accepts, and returns false through fail, which records the message with the
 * cursor's line.
 */
#include "tools/json_reader.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace ivale::json {

namespace {

// The top value has depth 0 and each object or array gives its children one more, so a value
// inside 65 open brackets fails.
constexpr int MAX_DEPTH = 64;

class Parser {
public:
    explicit Parser(std::string_view text) : s_(text) {}

    // The whole text must be one value with only blanks around it: for "1 2" the 1 parses, the
    // cursor stops at the 2, and that reports text after the end.
    bool document(Value& out, std::string& error) {
        skipBlanks();
        if (!value(out, 0)) {
            error = error_;
            return false;
        }
        skipBlanks();
        if (pos_ != s_.size()) {
            fail("text after the end of the value");
            error = error_;
            return false;
        }
        return true;
    }

private:
    // Keeps only the first message; the line is 1 plus the newlines before the cursor, which is
    // why some callers move the cursor back onto the offending character first.
    bool fail(const std::string& what) {
        if (error_.empty()) {
            int line = 1;
            for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
            error_ = "line " + std::to_string(line) + ": " + what;
        }
        return false;
    }
    void skipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool take(char c) {
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Matches a bare prefix with no blank skipping and no word boundary, so "nullx" reads as null
    // and the x then fails in the caller.
    bool word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) return false;
        pos_ += w.size();
        return true;
    }

    bool value(Value& v, int depth) {
        if (depth > MAX_DEPTH) return fail("nested too deeply");
        skipBlanks();
        if (pos_ >= s_.size()) return fail("a value is missing");
        const char c = s_[pos_];
        if (c == '{') return object(v, depth);
        if (c == '[') return array(v, depth);
        if (c == '"') {
            v.kind = Value::Kind::String;
            return string(v.text);
        }
        if (word("null")) return v.kind = Value::Kind::Null, true;
        if (word("true")) return v.kind = Value::Kind::Bool, v.flag = true, true;
        if (word("false")) return v.kind = Value::Kind::Bool, v.flag = false, true;
        return number(v);
    }

    // Entered with the cursor on the brace, which it consumes; a trailing comma, as in {"a":1,},
    // fails as a missing member name.
    bool object(Value& v, int depth) {
        ++pos_;
        v.kind = Value::Kind::Object;
        if (take('}')) return true;
        do {
            skipBlanks();
            std::string key;
            if (pos_ >= s_.size() || s_[pos_] != '"') return fail("a member name is missing");
            if (!string(key)) return false;
            if (!take(':')) return fail("':' is missing after a member name");
            Value member;
            if (!value(member, depth + 1)) return false;
            v.members.emplace_back(std::move(key), std::move(member));
        } while (take(','));
        return take('}') || fail("'}' or ',' is missing in an object");
    }

    // Also takes no trailing comma: in [1,] the value after the comma starts at the ] and number
    // reports it as not a value.
    bool array(Value& v, int depth) {
        ++pos_;
        v.kind = Value::Kind::Array;
        if (take(']')) return true;
        do {
            Value item;
            if (!value(item, depth + 1)) return false;
            v.items.push_back(std::move(item));
        } while (take(','));
        return take(']') || fail("']' or ',' is missing in an array");
    }

    bool number(Value& v) {
        // The JSON grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::size_t start = pos_;
        auto digits = [this] {
            const std::size_t from = pos_;
            while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
            return pos_ > from;
        };
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        // A leading 0 takes no more digits, so in [01] the number is 0 and the 1 then fails as a
        // missing ']' or ','.
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            pos_ = start;
            return fail("not a value");
        }
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("digits are missing after a decimal point");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("digits are missing in an exponent");
        }
        // The grammar check above fixes the span; from_chars then converts it and fails on values
        // a double cannot hold, such as 1e999.
        const auto [ptr, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, v.number);
        if (ec != std::errc() || ptr != s_.data() + pos_) return fail("a number out of range");
        v.kind = Value::Kind::Number;
        return true;
    }

    // Encodes a code point in 1 to 4 bytes; for U+00E9 the second branch gives 0xC0|0x03 = 0xC3,
    // then 0x80|0x29 = 0xA9.
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(unsigned& cp) {
        if (pos_ + 4 > s_.size()) return fail("a \\u escape is cut short");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = s_[pos_++];
            cp <<= 4;
            if (h >= '0' && h <= '9') cp |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') cp |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') cp |= static_cast<unsigned>(h - 'A' + 10);
            else return fail("a \\u escape with a non-hex digit");
        }
        return true;
    }

    bool string(std::string& out) {
        ++pos_;  // the opening quote
        out.clear();
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) {
                // Steps back onto the control character, so a raw newline inside a string is
                // counted on the line before it.
                --pos_;
                return fail("a control character in a string");
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character ends the loop, and the string is reported as
            // not closed.
            if (pos_ >= s_.size()) break;
            const char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {   // a surrogate pair
                        unsigned low = 0;
                        if (!word("\\u") || !hex4(low) || low < 0xDC00 || low >= 0xE000)
                            return fail("an unpaired surrogate in a \\u escape");
                        // A high surrogate D83D with the low surrogate DE00 gives 0x10000 + (0x3D
                        // << 10) + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return fail("an unpaired surrogate in a \\u escape");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return fail("an unknown escape in a string");
            }
        }
        return fail("a string is not closed");
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// Scans the members in order, so with duplicate keys the first one in the text wins.
const Value* Value::find(std::string_view key) const {
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

// Returns a shared static null value on a miss, so lookups such as v["a"]["b"] can chain with no
// check at each step.
const Value& Value::operator[](std::string_view key) const {
    static const Value none;
    const Value* v = find(key);
    return v ? *v : none;
}

bool parse(std::string_view text, Value& out, std::string& error) {
    // Reset first so that a reused Value keeps nothing from an earlier parse.
    out = Value();
    return Parser(text).document(out, error);
}

bool parseFile(const std::string& path, Value& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), out, error)) {
        // Puts the path before the parser's "line N: ..." message; the open failure above gives no
        // line.
        error = path + ", " + error;
        return false;
    }
    return true;
}

}  // namespace ivale::json
