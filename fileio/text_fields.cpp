/*
 * Reads a number from the start of a C string through strtoll_l, strtod_l and strtof_l under
 * pointLocale(), so the decimal point never depends on the C library's locale. Each reader reports
 * Ok, None or OutOfRange and, when asked, where the number ended. The leading* readers are the
 * base. The whole* and parse* readers call one of them and then accept only field blanks after the
 * number, using wholeFieldEnd. The scanned* readers and FieldScanner's scanf* methods first find
 * where scanf would end the field with scanfFloatEnd and convert only a copy of that span.
 * FieldScanner keeps a cursor, a sticky result and a count of stored numbers, and every method
 * does nothing once the result is not Ok.
 */
#include "fileio/text_fields.h"

#include <ctype.h>
#include <stdlib.h>

#include <charconv>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "fileio/point_numbers.h"

namespace ivale {

Field leadingInteger(const char* text, long long low, long long high, long long& value, const char** end) {
    char* stop = nullptr;
    // strtoll sets errno only on overflow and never clears it, so a stale ERANGE left by an
    // earlier call would otherwise report this field as OutOfRange.
    errno = 0;
    const long long v = strtoll_l(text, &stop, 10, pointLocale());
    // No digits were taken, so `end` and `value` are both left as the caller gave them.
    if (stop == text) return Field::None;
    // `end` is set before the range test so that wholeInteger can tell "99999999999" (OutOfRange)
    // from a field with trailing text (None).
    if (end) *end = stop;
    // On overflow strtoll returns LLONG_MAX or LLONG_MIN along with ERANGE, so both cases fail
    // here and `value` is kept as it was.
    if (errno == ERANGE || v < low || v > high) return Field::OutOfRange;
    value = v;
    return Field::Ok;
}

Field leadingFloat(const char* text, float& value, const char** end) {
    char* stop = nullptr;
    // errno is not consulted here: the range is judged from the value itself. A result too small
    // for a float casts to 0 or to a subnormal value and is still Ok.
    const double v = strtod_l(text, &stop, pointLocale());
    if (stop == text) return Field::None;
    if (end) *end = stop;
    // Anything that rounds to the largest float is taken (its printed text
    // is a little above it); half a unit in the last place more rounds to
    // infinity.
    static const double limit = double(FLT_MAX) + std::ldexp(1.0, 103);
    // Worked case: "3.5e38" reads as 3.5e38, which is beyond limit, so it is OutOfRange. "inf",
    // "nan" and "1e400" (infinity in a double) fail the isfinite test.
    if (!std::isfinite(v) || !(std::fabs(v) < limit)) return Field::OutOfRange;
    value = static_cast<float>(v);
    return Field::Ok;
}

Field saturatedInteger(const char* text, int base, long long& value, const char** end, bool* overflow) {
    char* stop = nullptr;
    errno = 0;
    const long long v = strtoll_l(text, &stop, base, pointLocale());
    // errno is captured straight after the conversion, before any later call can change it.
    const bool range = errno == ERANGE;
    if (stop == text) return Field::None;
    if (end) *end = stop;
    // Left unset when no digits were read; otherwise true only for an overflow, with `v` already
    // held at LLONG_MAX or LLONG_MIN.
    if (overflow) *overflow = range;
    value = v;
    return Field::Ok;
}

Field leadingDouble(const char* text, double& value, const char** end, bool* outOfRange) {
    char* stop = nullptr;
    errno = 0;
    const double v = strtod_l(text, &stop, pointLocale());
    const bool range = errno == ERANGE;
    if (stop == text) return Field::None;
    if (end) *end = stop;
    if (outOfRange) *outOfRange = range;
    value = v;
    return Field::Ok;
}

Field leadingSingle(const char* text, float& value, const char** end) {
    char* stop = nullptr;
    // No range test is made, so "inf", "nan" and values past FLT_MAX are stored exactly as strtof
    // gives them.
    const float v = strtof_l(text, &stop, pointLocale());
    if (stop == text) return Field::None;
    if (end) *end = stop;
    value = v;
    return Field::Ok;
}

// A field is a number to scanf when scanfFloatEnd finds one; its value is
// what strtod (strtof) reads from exactly that field.
Field scannedDouble(const char* text, double& value, const char** end) {
    const char* stop = scanfFloatEnd(text);
    double v = 0;
    // Converting a copy limits strtod to scanf's field. For "1e+" the field is "1e+": strtod reads
    // 1, and `end` still lands past the "+", where scanf stops.
    if (!stop || leadingDouble(std::string(text, stop).c_str(), v) != Field::Ok) return Field::None;
    if (end) *end = stop;
    value = v;
    return Field::Ok;
}

Field scannedFloat(const char* text, float& value, const char** end) {
    const char* stop = scanfFloatEnd(text);
    float v = 0;
    if (!stop || leadingSingle(std::string(text, stop).c_str(), v) != Field::Ok) return Field::None;
    if (end) *end = stop;
    value = v;
    return Field::Ok;
}

FieldScanner& FieldScanner::integer(int& out, long long low, long long high) {
    if (!ok()) return *this;
    long long v = 0;
    // When no number is found, `end` keeps p_, so the cursor does not move. After an OutOfRange it
    // moves past the number.
    const char* end = p_;
    result_ = leadingInteger(p_, low, high, v, &end);
    p_ = end;
    if (ok()) {
        // The default limits are those of an int, so with them the value always fits.
        out = int(v);
        ++fields_;
    }
    return *this;
}

FieldScanner& FieldScanner::real(float& out) {
    if (!ok()) return *this;
    const char* end = p_;
    // leadingFloat writes `out` only for Ok, so an out-of-range field leaves the caller's float
    // unchanged.
    result_ = leadingFloat(p_, out, &end);
    p_ = end;
    if (ok()) ++fields_;
    return *this;
}

FieldScanner& FieldScanner::scanfInt(int& out) {
    if (!ok()) return *this;
    long long v = 0;
    const char* end = p_;
    result_ = saturatedInteger(p_, 10, v, &end);
    // saturatedInteger never returns OutOfRange, so the only failure is None, and the cursor stays
    // put.
    if (!ok()) return *this;
    p_ = end;
    // scanf reads the field as a long (held at its limits) and stores its
    // low bits into the int.
    out = static_cast<int>(static_cast<long>(v));
    ++fields_;
    return *this;
}

FieldScanner& FieldScanner::scanfFloat(float& out) {
    if (!ok()) return *this;
    const char* end = scanfFloatEnd(p_);
    float v = 0.0f;
    const char* stop = nullptr;
    const std::string field = end ? std::string(p_, end) : std::string();
    // No number where scanf expects one: the scanner stops with None, and p_ and `out` are
    // unchanged.
    if (!end || leadingSingle(field.c_str(), v, &stop) != Field::Ok) {
        result_ = Field::None;
        return *this;
    }
    p_ = end;
    out = v;
    ++fields_;
    return *this;
}

FieldScanner& FieldScanner::literal(char c) {
    if (!ok()) return *this;
    // No blanks are skipped first. A match moves one character on and, not being a number, does
    // not count as a field.
    if (*p_ != c) {
        result_ = Field::None;
        return *this;
    }
    ++p_;
    return *this;
}

namespace {

// Character classes of the "C" locale, as strtod_l reads them ("INF" is
// "inf" under every locale).
int lower(char c) { return tolower_l(static_cast<unsigned char>(c), pointLocale()); }

// True when `text` starts with `word` in any case.
bool startsWithNoCase(const char* text, const char* word) {
    // `word` must be lower case, since only the text is folded. A NUL in the text ends the match
    // with false because it equals no letter.
    for (; *word; ++text, ++word)
        if (lower(*text) != *word) return false;
    return true;
}

}  // namespace

const char* scanfFloatEnd(const char* text) {
    const char* q = text;
    while (isspace_l(static_cast<unsigned char>(*q), pointLocale())) ++q;
    // `start` follows the blanks and `digits` follows the sign. The tests after the loop use them
    // to refuse a lone sign or a lone "0x".
    const char* start = q;
    if (*q == '+' || *q == '-') ++q;
    const char* digits = q;
    // "nan" ends right after its three letters, so "nan(12)" stops before "(".
    if (lower(*q) == 'n') return startsWithNoCase(q, "nan") ? q + 3 : nullptr;
    if (lower(*q) == 'i') {
        if (!startsWithNoCase(q, "inf")) return nullptr;
        q += 3;
        if (lower(*q) != 'i') return q;
        // "inf" may continue only as "infinity": "infin" gives null, because an "i" follows "inf"
        // but "inity" does not.
        return startsWithNoCase(q, "inity") ? q + 5 : nullptr;
    }
    bool hex = false, gotDigit = false, gotDot = false, gotExp = false;
    char expChar = 'e';
    if (*q == '0') {
        ++q;
        if (lower(*q) == 'x') {
            ++q;
            hex = true;
            expChar = 'p';
        } else {
            // A leading 0 not followed by x already counts as a digit, so "0" and "0.5" are
            // numbers.
            gotDigit = true;
        }
    }
    for (;; ++q) {
        const unsigned char c = static_cast<unsigned char>(*q);
        // Hex letters count only before the exponent. A sign is taken only right after the
        // exponent letter. The exponent letter needs a digit before it and may appear once, and it
        // also shuts out a later point. No digit is required after the exponent, so "1e" ends past
        // the "e".
        if (std::isdigit(c) || (!gotExp && hex && std::isxdigit(c)))
            gotDigit = true;
        else if (gotExp && lower(q[-1]) == expChar && (c == '+' || c == '-'))
            continue;
        else if (gotDigit && !gotExp && lower(char(c)) == expChar)
            gotExp = gotDot = true;
        else if (!gotDot && c == '.')
            gotDot = true;
        else
            break;
    }
    // Only a sign, only "0x", or a point with no digit: no number.
    if (q == start || q == digits || (hex && q == digits + 2) || (!hex && !gotDigit)) return nullptr;
    // For "  -1.5e3x" the result points at the "x". The blanks and the sign belong to the field.
    return q;
}

FieldScanner& FieldScanner::word(const char* word) {
    if (!ok()) return *this;
    while (isspace_l(static_cast<unsigned char>(*p_), pointLocale())) ++p_;
    const std::size_t n = std::strlen(word);
    // The match is case-sensitive. A literal that does not match sets None without moving past the
    // blanks already skipped.
    if (std::strncmp(p_, word, n) != 0) {
        result_ = Field::None;
        return *this;
    }
    p_ += n;
    return *this;
}

namespace {

// Blanks a field may have around its number.
bool isFieldBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Where the number of a whole field ends: after its blanks, or null when the
// field holds more than one number or a notation the text files do not use
// (strtod would read "0x10" as 16).
const char* wholeFieldEnd(const char* s, const char* end) {
    // strtod stopped at the start, so the field holds no number.
    if (end == s) return nullptr;
    const char* q = s;
    while (isspace_l(static_cast<unsigned char>(*q), pointLocale())) ++q;
    if (*q == '+' || *q == '-') ++q;
    // Hex notation is refused after any blanks and sign, even though strtod would read it.
    if (q[0] == '0' && lower(q[1]) == 'x') return nullptr;
    while (isFieldBlank(*end)) ++end;
    return *end == '\0' ? end : nullptr;
}

}  // namespace

bool parseNumber(const std::string& text, double& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = strtod_l(s, &end, pointLocale());
    // ERANGE as strtod reports it, or a non-finite value such as "inf" or "nan", refuses the field
    // along with any trailing text.
    if (!wholeFieldEnd(s, end) || errno == ERANGE || !std::isfinite(v)) return false;
    value = v;
    return true;
}

Field wholeFloat(const std::string& text, float& value) {
    const char* s = text.c_str();
    const char* end = s;
    float v = 0.0f;
    const Field f = leadingFloat(s, v, &end);
    if (f == Field::None || !wholeFieldEnd(s, end)) return Field::None;
    // For OutOfRange the result is passed on but `value` is left as it was.
    if (f == Field::Ok) value = v;
    return f;
}

Field wholeDouble(const std::string& text, double& value) {
    const char* s = text.c_str();
    const char* end = s;
    double v = 0.0;
    bool range = false;
    if (leadingDouble(s, v, &end, &range) == Field::None || !wholeFieldEnd(s, end)) return Field::None;
    // strtod's ERANGE covers both overflow and underflow, and only a magnitude of at least 1 means
    // overflow. So "1e400" is OutOfRange, while "1e-400" is accepted with the value strtod gives.
    if (!std::isfinite(v) || (range && std::fabs(v) >= 1.0)) return Field::OutOfRange;
    value = v;
    return Field::Ok;
}

Field wholeInteger(const std::string& text, long long low, long long high, long long& value) {
    const char* s = text.c_str();
    const char* end = s;
    long long v = 0;
    const Field f = leadingInteger(s, low, high, v, &end);
    if (f == Field::None || !wholeFieldEnd(s, end)) return Field::None;
    // For OutOfRange the result is passed on but `value` is left as it was.
    if (f == Field::Ok) value = v;
    return f;
}

bool parseInt(const std::string& text, long long& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = strtoll_l(s, &end, 10, pointLocale());
    // Base 10 means "0x10" stops at the "x" and then fails the trailing-text check below. Empty
    // text reads nothing and is refused here.
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

}  // namespace ivale
