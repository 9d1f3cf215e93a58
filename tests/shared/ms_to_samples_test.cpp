#include "engine/ms_to_samples.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "shared/sim_settings.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

struct Case {
    double time;
    double interval;
    int expected;
};

TEST(MsToSamples, TypedDecimalTimesLandOnTheirSample) {
    const Case cases[] = {
        {0.3, 0.01, 30},
        {0.3f, 0.01f, 30},          // both held as floats
        {0.29, 0.01, 29},           // 0.29 / 0.01 is 28.999999999999996 in double
        {0.29f, 0.01f, 29},         // 28.9999998 from the floats
        {0.07, 0.01, 7},
        {2.29f, 0.01f, 229},
        {99.0f, 0.01f, 9900},
        {1.0, 0.01f, 100},
        {0.7f, 0.1f, 7},
        {19999.99f, 0.01f, 1999999},
        {20000.0f, 0.01f, 2000000},
        {1234.567, 0.001, 1234567},
        {0.0, 0.01, 0},
        {0.005, 0.01, 0},           // truncation toward zero
        {0.0149, 0.01, 1},
        {0.0199999, 0.01, 1},       // 1.99999 is not a whole sample
        {-0.3, 0.01, -30},          // toward zero for negative times too
        {-0.0149, 0.01, -1},
        {5.0, 0.0, 0},              // no interval, no samples
        {5.0, -0.01, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0.01, 0},
        {1e12, 0.01, INT_MAX},
        {-1e12, 0.01, INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msToSamples(c.time, c.interval), c.expected) << c.time << " ms at " << c.interval;
}

TEST(MsToSamples, DefaultsToTheSharedSampleInterval) {
    testing::keep(adinterval);   // put back after the test (tests/program_fixture.h)
    adinterval = 0.01f;
    EXPECT_EQ(msToSamples(0.3), 30);
    EXPECT_EQ(msToSamples(99.0f), 9900);
    adinterval = 0.05f;
    EXPECT_EQ(msToSamples(0.15), 3);
}

}  // namespace
}  // namespace ivale
