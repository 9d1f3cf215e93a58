// Under a decimal-comma locale the number readers and the file writers keep
// the decimal point: the C library's own conversions would read "0.01" as 0
// and write "0,01".
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fileio/point_numbers.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "tests/comma_locale.h"
#include "tests/temp_folder.h"

namespace ivale {
namespace {

// The whole process under the comma locale for one test, the "C" locale
// again after it.
class UnderDecimalComma : public ::testing::Test {
protected:
    void SetUp() override {
        const testing::CommaLocale comma = testing::commaLocale();
        ASSERT_TRUE(comma.failure.empty()) << comma.failure;
        if (comma.name.empty()) GTEST_SKIP() << comma.skipReason;
        ASSERT_NE(std::setlocale(LC_ALL, comma.name.c_str()), nullptr);
        // The C library itself now reads and writes a comma.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", 0.25);
        ASSERT_STREQ(text, "0,25");
        ASSERT_EQ(std::strtod("0.5", nullptr), 0.0);
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(UnderDecimalComma, EveryNumberReaderTakesThePoint) {
    double d = 0;
    const char* end = nullptr;
    const char* text = "0.01 ms";
    ASSERT_EQ(leadingDouble(text, d, &end), Field::Ok);
    EXPECT_EQ(d, 0.01);
    EXPECT_EQ(end, text + 4);
    float f = 0;
    ASSERT_EQ(leadingFloat("2.5e-3", f), Field::Ok);
    EXPECT_EQ(f, 2.5e-3f);
    ASSERT_EQ(leadingSingle("-1.75", f), Field::Ok);
    EXPECT_EQ(f, -1.75f);
    ASSERT_EQ(scannedDouble("3.125,", d), Field::Ok);
    EXPECT_EQ(d, 3.125);
    ASSERT_EQ(scannedFloat(" 6.5", f), Field::Ok);
    EXPECT_EQ(f, 6.5f);
    ASSERT_TRUE(parseNumber(" 1234.5 ", d));
    EXPECT_EQ(d, 1234.5);
    ASSERT_EQ(wholeFloat("0.1", f), Field::Ok);
    EXPECT_EQ(f, 0.1f);
    int n = 0;
    float a = 0, b = 0;
    EXPECT_TRUE(FieldScanner("7 0.5 1.5e2").integer(n).real(a).scanfFloat(b).ok());
    EXPECT_EQ(n, 7);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(b, 150.0f);
    // A comma is no decimal sign in a file: "2,5" is not 2.5.
    EXPECT_FALSE(parseNumber("2,5", d));
    EXPECT_EQ(wholeFloat("2,5", f), Field::None);
}

TEST_F(UnderDecimalComma, EveryWriterWritesThePoint) {
    testing::TempFolder dir;
    {
        ReplacingFile out(dir.path("replaced.txt"), "w");
        ASSERT_TRUE(out.isOpen());
        out.printf("%f %g %.3e\n", 0.5, 1.25, 3.0e-5);
        ASSERT_TRUE(out.commit()) << out.error();
    }
    EXPECT_EQ(testing::readText(dir.path("replaced.txt")), "0.500000 1.25 3.000e-05\n");
    {
        AppendingFile out(dir.path("appended.txt"));
        ASSERT_TRUE(out.isOpen());
        out.printf("%.4f\n", 0.125);
        ASSERT_TRUE(out.commit()) << out.error();
    }
    EXPECT_EQ(testing::readText(dir.path("appended.txt")), "0.1250\n");
    char text[32];
    pointSnprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ(text, "2.5");
    pointSnprintf(text, sizeof text, "%.2e", 12345.0);
    EXPECT_STREQ(text, "1.23e+04");
    // Each conversion leaves the thread's locale as it found it.
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ(text, "2,5");
}

// The front end's start sets only the numbers to the point: messages,
// character classes and the rest stay as the user's environment has them.
TEST_F(UnderDecimalComma, UseDecimalPointChangesTheNumbersOnly) {
    const std::string ctype = std::setlocale(LC_CTYPE, nullptr);
    useDecimalPoint();
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), ctype);
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
}

}  // namespace
}  // namespace ivale
