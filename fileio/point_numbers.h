// Numbers in text with a decimal point, whatever the C library's locale.
//
// Every file the program reads or writes holds its numbers with a point
// ("0.01"), and so do the values the panels show and read back. The C
// library's number conversions (strtod, printf and their kin) follow the
// locale's LC_NUMERIC instead, which the Qt run time sets from the
// environment: under a decimal-comma locale they would read "0.01" as 0 and
// write "0,01". The readers of fileio/text_fields and the writers of
// fileio/safe_write convert through the "C" locale below on their own, so
// no locale set before or after start-up changes a file; the front end
// also sets LC_NUMERIC to "C" once it starts (useDecimalPoint), for every
// other conversion of the program.
#pragma once

#include <locale.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

namespace ivale {

// The "C" locale as an object, made once and kept for the life of the process.
locale_t pointLocale();

// While it lives, the calling thread converts numbers with a point: it
// takes the "C" locale (for this thread only) and gives the one it had back
// when it ends. Scopes nest.
class PointNumbers {
public:
    PointNumbers();
    ~PointNumbers();
    PointNumbers(const PointNumbers&) = delete;
    PointNumbers& operator=(const PointNumbers&) = delete;

private:
    locale_t previous_;
};

// snprintf, vsnprintf and vfprintf with a decimal point.
int pointSnprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int pointVsnprintf(char* buffer, std::size_t size, const char* format, va_list args);
int pointVfprintf(std::FILE* file, const char* format, va_list args);

// Sets the process's LC_NUMERIC to "C" (the other categories stay as the
// environment set them), so that every conversion of every thread uses a
// point. The front end calls it once its toolkit has set the locale.
void useDecimalPoint();

}  // namespace ivale
