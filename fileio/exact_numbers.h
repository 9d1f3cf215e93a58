// Numbers written so that a reader gets back the very value written.
#pragma once

#include <charconv>
#include <string>

namespace ivale {

// `value` in the notation and with the digits after the point that a file
// format writes ("%.6f" is fixed with 6, "%.4e" scientific with 4) when that
// text reads back as the same value and is no longer than 24 characters;
// otherwise the shortest text that reads back as the same value ("9.72e-05"
// for a rate of 9.72e-5 that six decimals would write as 0.000097). Written
// with a point under any locale; every reader of numbers takes either form.
// A value that is not finite gives "inf", "-inf" or "nan".
std::string exactNumberText(double value, std::chars_format format = std::chars_format::fixed, int precision = 6);
std::string exactNumberText(float value, std::chars_format format = std::chars_format::fixed, int precision = 6);

// The shortest text in decimal notation that reads back (strtof, or strtod
// rounded to a float) as the same float, whatever the locale: "0.01" for
// 0.01f, "0.033333335" for 1 / 30.0f, "1e-06" for 1e-6f; "inf", "-inf" and
// "nan" for those.
std::string shortestFloatText(float value);

}  // namespace ivale
