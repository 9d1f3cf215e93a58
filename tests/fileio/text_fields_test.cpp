// The number readers of the text toolkit read exactly what the C library's
// strtod and scanf read, so that the readers built on them take in and
// refuse the same files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fileio/text_fields.h"

namespace ivale {
namespace {

const char* const kTexts[] = {
    "1",      "  7",     "-2.5e-3", "+.5",     ".",       "-",      "+-1",      "",        "abc",
    "1e",     "1e+",     "1.5e",    "12abc",   "0x",      "-0x",    "0xg",      "0x1p3",   "0x1.8p1 5",
    "0X",     " 0x",     "10x",     "0x.g",    "0x.1",    "0xp1",   " -0x.",    "0x+",     "nan",     "nan(12)", "inf",    "-infinity", "1e400",  "-1e400",
    "1e-400", "3.4e38",  "3.5e38",  "1e-50",   "0.01 ms", "\t4,5",  "0",        "00x1",    "0x.",
};

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(TextFields, LeadingDoubleReadsWhatStrtodReads) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        char* stop = nullptr;
        const double expected = std::strtod(text, &stop);
        double v = -7;
        const char* end = text;
        const Field f = leadingDouble(text, v, &end);
        ASSERT_EQ(stop != text, f == Field::Ok);
        if (f != Field::Ok) continue;
        EXPECT_TRUE(same(expected, v));
        EXPECT_EQ(stop, end);
    }
}

TEST(TextFields, ScannedDoubleAndFloatReadWhatScanfReads) {
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        double d = 0;
        const bool scanned = std::sscanf(text, "%lg", &d) == 1;
        double v = -7;
        const char* end = text;
        ASSERT_EQ(scanned, scannedDouble(text, v, &end) == Field::Ok);
        if (scanned) EXPECT_TRUE(same(d, v));
        float f = 0;
        const bool scannedF = std::sscanf(text, "%e", &f) == 1;
        float g = -7;
        ASSERT_EQ(scannedF, scannedFloat(text, g) == Field::Ok);
        if (scannedF) EXPECT_TRUE(same(f, g));
    }
}

TEST(TextFields, NoNumberLeavesValueAndEnd) {
    for (const char* text : {"", "abc", "0x", "-", "."}) {
        SCOPED_TRACE(text);
        double v = 3;
        float f = 3;
        const char* end = nullptr;
        EXPECT_EQ(Field::None, scannedDouble(text, v, &end));
        EXPECT_EQ(Field::None, scannedFloat(text, f, &end));
        EXPECT_EQ(3.0, v);
        EXPECT_EQ(3.0f, f);
        EXPECT_EQ(nullptr, end);
    }
}

}  // namespace
}  // namespace ivale
