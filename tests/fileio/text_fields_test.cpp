// The number readers of the text toolkit read exactly what the C library's
// strtod and scanf read, so that the readers built on them take in and
// refuse the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileio/text_fields.h"

namespace ivale {
namespace {

// Texts on which strtod and scanf read only a prefix or nothing: partial exponents, "0x" prefixes
// without digits, nan and inf spellings whole or cut short, values beyond double or float range, a
// decimal comma and trailing text. strtod reads "1e" as 1 with its end before the 'e', and "0x" as
// 0 with its end before the 'x'.
const char* const kTexts[] = {
    "1",      "  7",     "-2.5e-3", "+.5",     ".",       "-",      "+-1",      "",        "abc",
    "1e",     "1e+",     "1.5e",    "12abc",   "0x",      "-0x",    "0xg",      "0x1p3",   "0x1.8p1 5",
    "0X",     " 0x",     "10x",     "0x.g",    "0x.1",    "0xp1",   " -0x.",    "0x+",     "nan",     "nan(12)", "inf",    "-infinity", "1e400",  "-1e400",
    "1e-400", "3.4e38",  "3.5e38",  "1e-50",   "0.01 ms", "\t4,5",  "0",        "00x1",    "0x.",     "infin",   "-infinit",
};

// NaN never equals itself, so two NaNs count as the same; every other pair goes by ==, which also
// makes 0.0 and -0.0 the same.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(TextFields, LeadingDoubleReadsWhatStrtodReads) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        char* stop = nullptr;
        const double expected = std::strtod(text, &stop);
        double v = -7;
        const char* end = text;
        const Field f = leadingDouble(text, v, &end);
        // Ok exactly when strtod's end moved past the start; when strtod reads nothing, the reader
        // must report something other than Ok.
        ASSERT_EQ(stop != text, f == Field::Ok);
        if (f != Field::Ok) continue;
        EXPECT_TRUE(same(expected, v));
        // The end must land where strtod stopped, so that "0.01 ms" leaves the reader at the blank
        // before "ms".
        EXPECT_EQ(stop, end);
    }
}

TEST(TextFields, LeadingSingleReadsWhatStrtofReadsAndRangeIsErange) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        char* stop = nullptr;
        const float expected = std::strtof(text, &stop);
        float v = -7;
        const char* end = text;
        const Field f = leadingSingle(text, v, &end);
        ASSERT_EQ(stop != text, f == Field::Ok);
        if (f == Field::Ok) {
            EXPECT_TRUE(same(expected, v));
            EXPECT_EQ(stop, end);
        }
        // strtod sets errno to ERANGE on a value out of range but never clears it, so it is zeroed
        // before the call; "1e400" is one such text.
        errno = 0;
        std::strtod(text, nullptr);
        const bool erange = errno == ERANGE;
        double d = 0;
        // The flag starts as the opposite of the expected answer, so a reader that never writes it
        // fails the check.
        bool range = !erange;
        if (leadingDouble(text, d, nullptr, &range) == Field::Ok) { EXPECT_EQ(erange, range); }
    }
}

// Integers as strtoll reads them in the bases the readers use: prefixes,
// octal, blanks, trailing text and values beyond a long long.
TEST(TextFields, SaturatedIntegerReadsWhatStrtollReads) {
    // "017" and "08" are octal in base 0, so "08" yields only its 0; "ff" has digits only in base
    // 16; and the four long decimals sit one past each end of a long long, or far beyond.
    const char* const texts[] = {
        "",     "  12",  "-0",    "+7",    "0x1F",  "0X",     "0x",     "-0x10", "0xg",  "017",
        "08",   "ff",    "12abc", "1.5",   "1e3",   "-",      "+",      "\t-3 4", "\n5", " \v9",
        "9223372036854775807",    "9223372036854775808",    "-9223372036854775808",
        "-9223372036854775809",   "99999999999999999999",   "0x8000000000000000", "abc",
    };
    for (int base : {0, 10, 16})
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " base " + std::to_string(base));
            char* stop = nullptr;
            // Cleared first, because strtoll only sets ERANGE and never clears it.
            errno = 0;
            const long long expected = std::strtoll(text, &stop, base);
            const bool erange = errno == ERANGE;
            long long v = -7;
            // Started opposite to strtoll's answer so that an untouched flag shows up.
            bool overflow = !erange;
            const char* end = text;
            const Field f = saturatedInteger(text, base, v, &end, &overflow);
            ASSERT_EQ(stop != text, f == Field::Ok);
            if (f != Field::Ok) {
                // A text without a number leaves the value as it was.
                EXPECT_EQ(-7, v);
                continue;
            }
            // On overflow the value is saturated as strtoll's is: "99999999999999999999" gives
            // 9223372036854775807 with the overflow flag set, and "-9223372036854775809" gives the
            // lowest long long.
            EXPECT_EQ(expected, v);
            EXPECT_EQ(stop, end);
            EXPECT_EQ(erange, overflow);
        }
}

// The reference here is sscanf itself, not strtod, since scanf can refuse a text of which strtod
// reads a prefix.
TEST(TextFields, ScannedDoubleAndFloatReadWhatScanfReads) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        double d = 0;
        // sscanf returns 1 for a stored field; 0, or EOF on empty input, means no number.
        const bool scanned = std::sscanf(text, "%lg", &d) == 1;
        double v = -7;
        const char* end = text;
        ASSERT_EQ(scanned, scannedDouble(text, v, &end) == Field::Ok);
        if (scanned) { EXPECT_TRUE(same(d, v)); }
        float f = 0;
        // "%e" with a float pointer reads a float just as "%f" does.
        const bool scannedF = std::sscanf(text, "%e", &f) == 1;
        float g = -7;
        ASSERT_EQ(scannedF, scannedFloat(text, g) == Field::Ok);
        if (scannedF) { EXPECT_TRUE(same(f, g)); }
    }
}

// Where scanf ends a "%f" or "%d" field, and what it stores, decides whether
// the literals after it match: the scanner follows it on every row.
const char* const kScanfTexts[] = {
    "4294967297",  "99999999999999999999", "-2147483649", "2147483648", "-9223372036854775809",
    "1e,2",        "1e+,2",        "1E-x",        "nan(12),3",   "NaN, 4",     "infin,3",    "infinity,3",
    "-INF ,3",     "infi",         "0x,3",        "0x.,3",       "0xp1,3",     "0x1p,2",     "0x1P-,2",
    "0x1.8p1, 2",  "1.5.3,2",      "-,2",         "1 ,2",        " 1,  2",     "1,2x",       ".e1,2",
    "0e5,1",       "00x1,2",       "1,",          "1, ",         "  ",         "\t3 , 4 , 5", "3,4,5",
    "3 , 4 ,x",    "3 ,, 4",       "-3 , -4 , -1e-3 ms", "7 , 8 , nan", "1e400, 2",   "1e-50,1e-50",
    "12abc",       "+",            "- 1, 2",      "0X1A,2",
};

TEST(TextFields, ScanfFieldsEndAndReadWhereScanfDoes) {
    for (const char* text : kScanfTexts) {
        SCOPED_TRACE(text);
        float f = 0;
        int n = -1;
        // "%n" stores how many characters the "%f" took and is not counted in the return value; it
        // is reached only when the "%f" matched, so n keeps -1 otherwise.
        const bool scannedF = std::sscanf(text, "%f%n", &f, &n) >= 1;
        const char* end = scanfFloatEnd(text);
        ASSERT_EQ(scannedF, end != nullptr);
        float g = -7;
        ASSERT_EQ(scannedF, FieldScanner(text).scanfFloat(g).ok());
        if (scannedF) {
            // scanfFloatEnd points just past the field, so its offset from the start must equal
            // the count that "%n" stored.
            EXPECT_EQ(n, end - text);
            EXPECT_TRUE(same(f, g));
        }
        int d = 0;
        int m = -1;
        const bool scannedD = std::sscanf(text, "%d%n", &d, &m) >= 1;
        int e = -7;
        FieldScanner ints(text);
        ASSERT_EQ(scannedD, ints.scanfInt(e).ok());
        if (scannedD) {
            EXPECT_EQ(d, e);
            // rest() is where the scanner stands after the integer, compared with the count "%n"
            // stored after "%d".
            EXPECT_EQ(m, ints.rest() - text);
        }
    }
}

// The fields() count of a chain of scanner steps must equal the value sscanf returns for the
// matching format.
TEST(TextFields, ScanfFormatsCountTheFieldsScanfCounts) {
    for (const char* text : kScanfTexts) {
        SCOPED_TRACE(text);
        float a = 0, b = 0, c = 0;
        int i = 0, j = 0;
        const int pair = std::sscanf(text, "%f, %f", &a, &b);
        float x = -7, y = -7;
        FieldScanner twoReals(text);
        // literal(',') plays the comma of "%f, %f"; the blank after it in the format only skips
        // blanks, which the next "%f" skips anyway.
        twoReals.scanfFloat(x).literal(',').scanfFloat(y);
        // sscanf returns EOF when the text ends before the first field, as with "  ", and std::max
        // turns that into zero fields.
        EXPECT_EQ(std::max(pair, 0), twoReals.fields());
        if (pair >= 1) { EXPECT_TRUE(same(a, x)); }
        if (pair == 2) { EXPECT_TRUE(same(b, y)); }
        const int triple = std::sscanf(text, "%d , %d , %f", &i, &j, &c);
        int k = -7, l = -7;
        float z = -7;
        FieldScanner window(text);
        // word(",") plays " , " in the format. With "3 ,, 4", 3 is read and the first comma
        // matches, then "%d" meets the second comma and fails, so sscanf counts 1 and the scanner
        // must count 1 too.
        window.scanfInt(k).word(",").scanfInt(l).word(",").scanfFloat(z);
        EXPECT_EQ(std::max(triple, 0), window.fields());
        // The values are compared only when all three fields were read; a shorter match may leave
        // later targets unwritten on either side.
        if (triple == 3) {
            EXPECT_EQ(i, k);
            EXPECT_EQ(j, l);
            EXPECT_TRUE(same(c, z));
        }
    }
}

TEST(TextFields, NoNumberLeavesValueAndEnd) {
    // The scanf readers take no number from "0x" although strtod reads its 0, so it sits here
    // beside texts that hold no number at all.
    for (const char* text : {"", "abc", "0x", "-", "."}) {
        SCOPED_TRACE(text);
        double v = 3;
        float f = 3;
        const char* end = nullptr;
        EXPECT_EQ(Field::None, scannedDouble(text, v, &end));
        EXPECT_EQ(Field::None, scannedFloat(text, f, &end));
        EXPECT_EQ(3.0, v);
        EXPECT_EQ(3.0f, f);
        // When nothing is read, the end pointer is not moved, not even to the start of the text.
        EXPECT_EQ(nullptr, end);
    }
}

// A field is a number only when the whole field is one, in the decimal or
// exponent notation text files use; blanks around it are allowed.
TEST(TextFields, WholeFieldsAreOneNumberOrNone) {
    struct Case {
        const char* text;
        Field field;
        float value;   // for Ok
    };
    // "1e-50" is taken as a float 0 rather than refused, while "3.5e38" lies beyond the largest
    // float and is out of range. Trailing text outweighs range: "nan x" and "1e400 2" are no
    // number at all rather than out of range.
    const Case cases[] = {
        {"1", Field::Ok, 1.0f},           {" -2.5e-3 ", Field::Ok, -2.5e-3f}, {"+.5\t", Field::Ok, 0.5f},
        {"5.714286e-03", Field::Ok, 5.714286e-03f}, {"1e-50", Field::Ok, 0.0f}, {"3.4e38", Field::Ok, 3.4e38f},
        {"", Field::None, 0},             {"  ", Field::None, 0},            {"2.5abc", Field::None, 0},
        {"2.5 7", Field::None, 0},        {"1e", Field::None, 0},            {"1e+", Field::None, 0},
        {"1,5", Field::None, 0},          {"0x10", Field::None, 0},          {"-0X1p3", Field::None, 0},
        {" 0x", Field::None, 0},          {"abc", Field::None, 0},           {".", Field::None, 0},
        {"nan", Field::OutOfRange, 0},    {"-inf", Field::OutOfRange, 0},    {"1e400", Field::OutOfRange, 0},
        {"3.5e38", Field::OutOfRange, 0}, {"nan x", Field::None, 0},         {"1e400 2", Field::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float v = -7.0f;
        EXPECT_EQ(c.field, wholeFloat(c.text, v));
        // Only an Ok field writes the value; every other result leaves the -7.
        EXPECT_EQ(c.field == Field::Ok ? c.value : -7.0f, v);
        double d = -7.0;
        const bool number = parseNumber(c.text, d);
        // parseNumber refuses what a double cannot hold; the rest alike.
        if (c.field == Field::None) {
            // Every text that is no whole number must be refused by parseNumber as well.
            EXPECT_FALSE(number);
        }
        if (c.field == Field::Ok && std::string(c.text) != "1e-50") {
            EXPECT_TRUE(number);
        }
    }
}

// The same rule for doubles and for integers within limits: what a field
// holds besides one number, or a number of another kind, is no number.
TEST(TextFields, WholeDoublesAndIntegers) {
    struct Case {
        const char* text;
        Field field;
        double value;   // for Ok
    };
    // For a double, "3.5e38" is an ordinary value and "1e-400" reads as 0, while "1e400", infinity
    // and NaN are out of range.
    const Case doubles[] = {
        {"3000.123456789012", Field::Ok, 3000.123456789012}, {" -2.5e-3\t", Field::Ok, -2.5e-3},
        {"1e-400", Field::Ok, 0.0}, {"3.5e38", Field::Ok, 3.5e38}, {"1e308", Field::Ok, 1e308},
        {"3000,5", Field::None, 0}, {"2.5x", Field::None, 0}, {"2.5 7", Field::None, 0}, {"", Field::None, 0},
        {"0x10", Field::None, 0}, {"1e400", Field::OutOfRange, 0}, {"-inf", Field::OutOfRange, 0},
        {"nan", Field::OutOfRange, 0},
    };
    for (const Case& c : doubles) {
        SCOPED_TRACE(c.text);
        double v = -7.0;
        EXPECT_EQ(c.field, wholeDouble(c.text, v));
        EXPECT_EQ(c.field == Field::Ok ? c.value : -7.0, v);
    }
    // Bounds are inclusive: -20 and 100 are Ok, while 101 and -21, one past each bound, are out of
    // range, as is a value beyond a long long. "1e2" is no integer, although it names 100.
    const Case integers[] = {
        {"12", Field::Ok, 12}, {" +4 ", Field::Ok, 4}, {"-20", Field::Ok, -20}, {"100", Field::Ok, 100},
        {"101", Field::OutOfRange, 0}, {"-21", Field::OutOfRange, 0}, {"99999999999999999999", Field::OutOfRange, 0},
        {"7.9", Field::None, 0}, {"2,5", Field::None, 0}, {"3x", Field::None, 0}, {"1e2", Field::None, 0},
        {"0x10", Field::None, 0}, {"1 2", Field::None, 0}, {"", Field::None, 0},
    };
    for (const Case& c : integers) {
        SCOPED_TRACE(c.text);
        long long v = -7;
        EXPECT_EQ(c.field, wholeInteger(c.text, -20, 100, v));
        // The expected value is kept as a double in the table, so it is cast back to compare with
        // the integer read.
        EXPECT_EQ(c.field == Field::Ok ? static_cast<long long>(c.value) : -7, v);
    }
}

}  // namespace
}  // namespace ivale
