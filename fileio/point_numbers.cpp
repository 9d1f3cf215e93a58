/*
 * Converts numbers with a decimal point whatever the locale. A "C" locale object is made once, and
 * each printf wrapper swaps it into the calling thread through a PointNumbers guard for the length
 * of one call. useDecimalPoint instead sets LC_NUMERIC for the whole process.
 */
#include "fileio/point_numbers.h"

#include <clocale>
#include <cstdlib>

namespace ivale {

locale_t pointLocale() {
    // A function-local static is initialised once, on the first call, even when several threads
    // call at once.
    static const locale_t c = [] {
        const locale_t made = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // The "C" locale is always there; without it nothing can be read.
        if (made == locale_t(0)) std::abort();
        return made;
    }();
    return c;
}

// uselocale returns the thread's previous locale, which the destructor puts back; this is why
// guards can nest.
PointNumbers::PointNumbers() : previous_(uselocale(pointLocale())) {}

PointNumbers::~PointNumbers() { uselocale(previous_); }

int pointVsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
    // The guard lives until the return, so only this call converts under "C".
    PointNumbers point;
    return std::vsnprintf(buffer, size, format, args);
}

int pointSnprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = pointVsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

int pointVfprintf(std::FILE* file, const char* format, va_list args) {
    PointNumbers point;
    return std::vfprintf(file, format, args);
}

void useDecimalPoint() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace ivale
