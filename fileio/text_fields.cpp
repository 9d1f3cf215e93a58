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

}  // namespace ivale
