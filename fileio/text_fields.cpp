#include "fileio/text_fields.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ivale {

Field leadingInteger(const char* text, long long low, long long high, long long& value, const char** end) {
    char* stop = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &stop, 10);
    if (stop == text) return Field::None;
    if (end) *end = stop;
    if (errno == ERANGE || v < low || v > high) return Field::OutOfRange;
    value = v;
    return Field::Ok;
}

Field leadingFloat(const char* text, float& value, const char** end) {
    char* stop = nullptr;
    const double v = std::strtod(text, &stop);
    if (stop == text) return Field::None;
    if (end) *end = stop;
    // Anything that rounds to the largest float is taken (its printed text
    // is a little above it); half a unit in the last place more rounds to
    // infinity.
    static const double limit = double(FLT_MAX) + std::ldexp(1.0, 103);
    if (!std::isfinite(v) || !(std::fabs(v) < limit)) return Field::OutOfRange;
    value = static_cast<float>(v);
    return Field::Ok;
}

Field leadingDouble(const char* text, double& value, const char** end) {
    char* stop = nullptr;
    const double v = std::strtod(text, &stop);
    if (stop == text) return Field::None;
    if (end) *end = stop;
    value = v;
    return Field::Ok;
}

namespace {

// strtod and strtof read "0x" with no hexadecimal digit as 0, where scanf
// reads no number at all (unless a point follows: "0x." is 0 to both).
bool bareHexPrefix(const char* text, const char* stop) {
    if ((*stop != 'x' && *stop != 'X') || stop[1] == '.') return false;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '+' || *text == '-') ++text;
    return text + 1 == stop && *text == '0';
}

}  // namespace

Field scannedDouble(const char* text, double& value, const char** end) {
    const char* stop = text;
    double v = 0;
    if (leadingDouble(text, v, &stop) != Field::Ok || bareHexPrefix(text, stop)) return Field::None;
    if (end) *end = stop;
    value = v;
    return Field::Ok;
}

Field scannedFloat(const char* text, float& value, const char** end) {
    char* stop = nullptr;
    const float v = std::strtof(text, &stop);
    if (stop == text || bareHexPrefix(text, stop)) return Field::None;
    if (end) *end = stop;
    value = v;
    return Field::Ok;
}

FieldScanner& FieldScanner::integer(int& out, long long low, long long high) {
    if (!ok()) return *this;
    long long v = 0;
    const char* end = p_;
    result_ = leadingInteger(p_, low, high, v, &end);
    p_ = end;
    if (ok()) out = int(v);
    return *this;
}

FieldScanner& FieldScanner::real(float& out) {
    if (!ok()) return *this;
    const char* end = p_;
    result_ = leadingFloat(p_, out, &end);
    p_ = end;
    return *this;
}

FieldScanner& FieldScanner::word(const char* word) {
    if (!ok()) return *this;
    while (std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    const std::size_t n = std::strlen(word);
    if (std::strncmp(p_, word, n) != 0) {
        result_ = Field::None;
        return *this;
    }
    p_ += n;
    return *this;
}

bool parseNumber(const std::string& text, double& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

bool parseInt(const std::string& text, long long& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

}  // namespace ivale
