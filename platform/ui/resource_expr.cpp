// Integer expressions of the resource format: + - * / % with C truncation,
// unary - and !, parentheses, comparisons, && || and ?:, over integers,
// loop indices and defined names. Values are 64-bit integers: a step whose
// result a 64-bit integer cannot hold is refused, never wrapped round.
#include "platform/ui/resource_parser.h"
#include "fileio/text_fields.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace ivale::ui::res {
namespace {

// A recursive descent parser. Each level parses operands at the next tighter level: ternary, ||,
// &&, comparison, additive, multiplicative, unary, then primary. pos walks through s, and error
// keeps the first failure.
struct ExprParser {
    const std::string& s;
    const std::map<std::string, long long>& names;
    size_t pos = 0;
    std::string error;

    void skip() {
        while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    }
    // Skips blanks, then matches literally. So peek("<") is also true at "<=", and comparison must
    // try the two-character operators first.
    bool peek(const char* op) {
        skip();
        return s.compare(pos, std::char_traits<char>::length(op), op) == 0;
    }
    bool take(const char* op) {
        if (!peek(op)) return false;
        pos += std::char_traits<char>::length(op);
        return true;
    }
    // Keeps the first message, so an inner failure is not overwritten as the calls unwind.
    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }
    // A step (its text) whose result a 64-bit integer cannot hold.
    bool overflow(const std::string& step) {
        return fail("overflow: " + step + " is beyond the 64-bit integers (" + std::to_string(LLONG_MIN) + " to " +
                    std::to_string(LLONG_MAX) + ")");
    }
    bool overflow(long long a, const char* op, long long b) {
        return overflow(std::to_string(a) + " " + op + " " + std::to_string(b));
    }

    // Right-associative: "1 ? 2 : 0 ? 3 : 4" gives 2. Both branches are always evaluated, so "1 ?
    // 5 : 1/0" fails on its untaken branch.
    bool ternary(long long& v) {
        if (!logicalOr(v)) return false;
        if (take("?")) {
            long long a = 0, b = 0;
            if (!ternary(a)) return false;
            if (!take(":")) return fail("':' expected in '?:'");
            if (!ternary(b)) return false;
            v = v ? a : b;
        }
        return true;
    }
    // Both sides are always evaluated, with no short-circuit, so "0 && 1/0" fails. The result is
    // always 0 or 1.
    bool logicalOr(long long& v) {
        if (!logicalAnd(v)) return false;
        while (take("||")) {
            long long r = 0;
            if (!logicalAnd(r)) return false;
            v = (v || r) ? 1 : 0;
        }
        return true;
    }
    bool logicalAnd(long long& v) {
        if (!comparison(v)) return false;
        while (take("&&")) {
            long long r = 0;
            if (!comparison(r)) return false;
            v = (v && r) ? 1 : 0;
        }
        return true;
    }
    // Comparisons chain left to right with 0 or 1 results: "3 > 2 > 1" is (1 > 1), which is 0.
    bool comparison(long long& v) {
        if (!additive(v)) return false;
        for (;;) {
            const char* ops[] = {"==", "!=", "<=", ">=", "<", ">"};
            int found = -1;
            for (int k = 0; k < 6; ++k)
                if (peek(ops[k])) { found = k; break; }
            if (found < 0) return true;
            pos += std::char_traits<char>::length(ops[found]);
            long long r = 0;
            if (!additive(r)) return false;
            switch (found) {
                case 0: v = v == r; break;
                case 1: v = v != r; break;
                case 2: v = v <= r; break;
                case 3: v = v >= r; break;
                case 4: v = v < r; break;
                default: v = v > r; break;
            }
        }
    }
    bool additive(long long& v) {
        if (!multiplicative(v)) return false;
        for (;;) {
            if (take("+")) {
                long long r = 0;
                if (!multiplicative(r)) return false;
                long long sum = 0;
                // The compiler builtins report a result outside 64 bits instead of wrapping, so
                // 9223372036854775807 + 1 is refused.
                if (__builtin_add_overflow(v, r, &sum)) return overflow(v, "+", r);
                v = sum;
            } else if (take("-")) {
                long long r = 0;
                if (!multiplicative(r)) return false;
                long long difference = 0;
                if (__builtin_sub_overflow(v, r, &difference)) return overflow(v, "-", r);
                v = difference;
            } else {
                return true;
            }
        }
    }
    bool multiplicative(long long& v) {
        if (!unary(v)) return false;
        for (;;) {
            char op = 0;
            skip();
            if (pos < s.size() && (s[pos] == '*' || s[pos] == '/' || s[pos] == '%')) op = s[pos];
            if (!op) return true;
            ++pos;
            long long r = 0;
            if (!unary(r)) return false;
            if (op == '*') {
                long long product = 0;
                if (__builtin_mul_overflow(v, r, &product)) return overflow(v, "*", r);
                v = product;
            } else {
                // Division and remainder truncate toward zero as in C: -7 / 2 is -3 and -7 % 2 is
                // -1.
                if (r == 0) return fail("division by zero");
                // The one quotient beyond the integers; its remainder is 0
                // but the machine traps on it as well.
                if (v == LLONG_MIN && r == -1) {
                    if (op == '/') return overflow(v, "/", r);
                    // LLONG_MIN % -1 is 0, so it is set without dividing.
                    v = 0;
                    continue;
                }
                v = op == '/' ? v / r : v % r;
            }
        }
    }
    // Recursive, so "--5" is 5 and "!!3" is 1. -9223372036854775808 cannot be written, because the
    // literal alone is already too large for primary.
    bool unary(long long& v) {
        if (take("-")) {
            if (!unary(v)) return false;
            if (v == LLONG_MIN) return overflow("-(" + std::to_string(v) + ")");
            v = -v;
            return true;
        }
        if (take("+")) return unary(v);
        // A '!' that starts "!=" is left for comparison.
        if (peek("!") && !peek("!=")) {
            ++pos;
            if (!unary(v)) return false;
            v = !v;
            return true;
        }
        return primary(v);
    }
    bool primary(long long& v) {
        skip();
        if (pos >= s.size()) return fail("operand expected");
        char c = s[pos];
        if (c == '(') {
            ++pos;
            if (!ternary(v)) return false;
            if (!take(")")) return fail("')' expected");
            return true;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos;
            int base = 10;
            // After "0x", hex digits are read; otherwise only decimal digits are. "0x" with no
            // digits fails as a bad number.
            if (c == '0' && pos + 1 < s.size() && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
                base = 16;
                pos += 2;
                start = pos;
            }
            while (pos < s.size() && std::isxdigit(static_cast<unsigned char>(s[pos])) &&
                   (base == 16 || std::isdigit(static_cast<unsigned char>(s[pos]))))
                ++pos;
            if (pos == start) return fail("bad number");
            // A letter or '.' right after the digits is refused, and the message shows the digits
            // with that character: "12a" reports '12a' and "1.5" reports '1.'.
            if (pos < s.size() && (std::isalpha(static_cast<unsigned char>(s[pos])) || s[pos] == '.'))
                return fail("integer expected, found '" + s.substr(start, pos - start + 1) + "'");
            bool overflow = false;
            v = 0;
            // saturatedInteger reports overflow through the flag, and any overflow is an error
            // here.
            saturatedInteger(s.substr(start, pos - start).c_str(), base, v, nullptr, &overflow);
            if (overflow) return fail("number too large");
            return true;
        }
        // Unknown names fail here, so each name must already be in `names`.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos;
            while (pos < s.size() &&
                   (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_'))
                ++pos;
            std::string name = s.substr(start, pos - start);
            auto it = names.find(name);
            if (it == names.end()) return fail("unknown name '" + name + "' in expression");
            v = it->second;
            return true;
        }
        return fail(std::string("unexpected '") + c + "' in expression");
    }
};

}  // namespace

bool evalExpression(const std::string& text, const std::map<std::string, long long>& names,
                    long long& value, std::string& reason) {
    // Most expressions of a resource file are a loop index or a plain
    // number: those need no parse.
    if (!text.empty() && text.size() <= 18) {
        // At most 18 decimal digits always fit in 64 bits, so the all-digit case needs no overflow
        // check. An identifier missing from names, or any text with blanks or operators, goes to
        // the full parse instead. Empty text also takes the full parse, which fails with "operand
        // expected".
        bool digits = true, ident = std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_';
        for (char c : text) {
            digits = digits && std::isdigit(static_cast<unsigned char>(c));
            ident = ident && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        }
        if (digits) {
            value = 0;
            saturatedInteger(text.c_str(), 10, value);
            return true;
        }
        if (ident)
            if (auto it = names.find(text); it != names.end()) {
                value = it->second;
                return true;
            }
    }
    ExprParser p{text, names, 0, std::string()};
    long long v = 0;
    bool ok = p.ternary(v);
    if (ok) {
        p.skip();
        // The whole text must be used, apart from trailing blanks: "1 2" fails as "unexpected
        // '2'".
        if (p.pos != text.size()) {
            ok = false;
            p.error = "unexpected '" + text.substr(p.pos) + "' in expression";
        }
    }
    if (!ok) {
        // The reason quotes the whole text, followed by the parser's first error.
        reason = "bad expression '" + text + "': " + p.error;
        return false;
    }
    value = v;
    return true;
}

}  // namespace ivale::ui::res
