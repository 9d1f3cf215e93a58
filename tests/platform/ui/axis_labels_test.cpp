// Tick labels of graph axes: one format per axis in the digits a person
// reads, distinct labels for any range, each label the tick's value to
// within a tenth of a tick step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/axis_labels.h"

namespace ivale::ui {
namespace {

struct Case {
    const char* what;
    std::vector<double> ticks;
    std::vector<std::string> labels;
};

TEST(AxisTickLabels, ChoosesOneFormatPerAxis) {
    const Case cases[] = {
        {"an empty 0.1 ms time axis", {0, 0.02, 0.04, 0.06, 0.08, 0.1}, {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10"}},
        {"whole ticks read as whole numbers", {0, 1, 2}, {"0", "1", "2"}},
        {"a concentration axis to 10 M", {0, 2.5, 5, 7.5, 10}, {"0.0", "2.5", "5.0", "7.5", "10.0"}},
        {"a voltage axis in volts", {-0.06, -0.0575, -0.055, -0.0525, -0.05},
         {"-0.0600", "-0.0575", "-0.0550", "-0.0525", "-0.0500"}},
        {"a spectrum in pA2s", {0, 2e-6, 4e-6, 6e-6}, {"0", "2e-6", "4e-6", "6e-6"}},
        {"small ticks below 1e-3", {0, 2.5e-4, 5e-4, 7.5e-4}, {"0", "250e-6", "500e-6", "750e-6"}},
        {"picoamperes in amperes", {1e-12, 1.5e-12, 2e-12}, {"1.0e-12", "1.5e-12", "2.0e-12"}},
        {"a long record in samples", {0, 2e6, 4e6}, {"0", "2e6", "4e6"}},
        {"a narrow window of a large value", {15000000, 15000010, 15000020},
         {"15.00000e6", "15.00001e6", "15.00002e6"}},
        {"a current near -885 pA", {-885.2, -885.0, -884.8}, {"-885.2", "-885.0", "-884.8"}},
        {"a zero that came out of a sum of steps", {-0.2, 1e-17, 0.2}, {"-0.2", "0.0", "0.2"}},
        {"a 1,200 s record in ms, ticks 2.5 apart", {0, 0.25e6, 0.5e6, 0.75e6, 1e6},
         {"0", "250000", "500000", "750000", "1000000"}},
        {"half a billion samples", {0, 0.5e9, 1e9}, {"0", "500e6", "1000e6"}},
        {"quarter steps of a plain axis", {-0.5, -0.25, 0, 0.25, 0.5}, {"-0.50", "-0.25", "0.00", "0.25", "0.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(axisTickLabels(c.ticks), c.labels);
    }
}

// Ranges over 27 decades and ticks at 1, 2, 2.5 or 5 times a power of ten, as
// a graph places them: every label is different and reads back as its tick
// to within a tenth of the tick step.
TEST(AxisTickLabels, DistinctAndTrueForAnyRange) {
    std::mt19937 generator(14);
    std::uniform_real_distribution<double> decade(-15.0, 12.0), fraction(0.0, 1.0);
    for (int trial = 0; trial < 2000; ++trial) {
        const double width = std::pow(10.0, decade(generator));
        const double lower = (fraction(generator) * 20.0 - 10.0) * width;
        const double raw = width / 5.0, power = std::pow(10.0, std::floor(std::log10(raw)));
        const double mantissa = raw / power;
        const double step = mantissa < 2 ? power : mantissa < 2.5 ? 2 * power : mantissa < 5 ? 2.5 * power : 5 * power;
        std::vector<double> ticks;
        for (double t = std::ceil(lower / step) * step; t <= lower + width; t += step) ticks.push_back(t);
        const std::vector<std::string> labels = axisTickLabels(ticks);
        ASSERT_EQ(labels.size(), ticks.size());
        EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
            << "range " << lower << " + " << width;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(std::strtod(labels[i].c_str(), nullptr), ticks[i], step / 10) << labels[i];
    }
}

}  // namespace
}  // namespace ivale::ui
