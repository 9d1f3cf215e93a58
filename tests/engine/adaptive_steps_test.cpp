// The record of the adaptive steps: the occupancies it gives at the sample
// times follow the solution between the steps' ends, read in stretches of
// any length they are the same numbers as read in one piece, and a record
// begun again reuses its memory without carrying anything over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/adaptive_steps.h"
#include "engine/dimensions.h"

namespace ivale {
namespace {

constexpr double INTERVAL = 1e-5;  // s per sample
constexpr double OMEGA = 314.0;    // 1/s

// A smooth solution of two states: P1 = 0.5 + 0.4 sin(w t + phase),
// P2 = 1 - P1, with its exact derivatives.
struct Ends {
    float p[NUM_STATES + 1] = {}, d1[NUM_STATES + 1] = {}, d2[NUM_STATES + 1] = {};
    void at(double t, double phase) {
        const double s = std::sin(OMEGA * t + phase), c = std::cos(OMEGA * t + phase);
        p[1] = static_cast<float>(0.5 + 0.4 * s);
        p[2] = 1.0f - p[1];
        d1[1] = static_cast<float>(0.4 * OMEGA * c);
        d1[2] = -d1[1];
        d2[1] = static_cast<float>(-0.4 * OMEGA * OMEGA * s);
        d2[2] = -d2[1];
    }
};

double exact(double t, double phase) { return 0.5 + 0.4 * std::sin(OMEGA * t + phase); }

// Steps of 1.5, 2.5 and 4 samples (some covering one sample, some none), a
// long one of 200 samples every hundredth step (cubic where the solution
// bends fast against it), and a fresh start every 1000 steps, as after a
// stimulus change. Returns the steps kept: over 1,000,000 samples some
// 200,000, whose nodes and values fill several blocks of the record.
long record(AdaptiveSteps& steps, long samples, double phase) {
    const int states[] = {1, 2};
    steps.begin(states, 2, INTERVAL, samples);
    const double lengths[] = {1.5, 2.5, 4.0};
    Ends a, b;
    double t = 0.0;
    bool continues = false;
    long kept = 0;
    for (long n = 0; t < samples * INTERVAL; ++n) {
        const double h = (n % 100 == 99 ? 200.0 : lengths[n % 3]) * INTERVAL;
        a.at(t, phase);
        b.at(t + h, phase);
        if (n % 1000 == 0) continues = false;
        if (steps.covers(t, t + h)) {
            continues = steps.step({t, a.p, a.d1, a.d2}, {t + h, b.p, b.d1, b.d2}, continues);
            ++kept;
        } else {
            continues = false;
        }
        t += h;
    }
    return kept;
}

TEST(AdaptiveSteps, OccupanciesFollowTheSolution) {
    AdaptiveSteps steps;
    const long samples = 1000000;
    EXPECT_GT(record(steps, samples, 0.3), 200000);
    std::vector<float> p1(samples), p2(samples);
    ASSERT_TRUE(steps.occupancies(1, 0, samples, p1.data()));
    ASSERT_TRUE(steps.occupancies(2, 0, samples, p2.data()));
    double worst = 0.0;
    for (long j = 0; j < samples; ++j) {
        worst = std::max(worst, std::fabs(p1[j] - exact(j * INTERVAL, 0.3)));
        worst = std::max(worst, std::fabs(p2[j] - (1.0 - exact(j * INTERVAL, 0.3))));
    }
    EXPECT_LT(worst, 3e-4);  // the cubic over 200 samples: 1.6e-4
    float none[4];
    EXPECT_FALSE(steps.occupancies(3, 0, 4, none));
}

TEST(AdaptiveSteps, StretchesReadTheSameNumbersAsOnePiece) {
    AdaptiveSteps steps;
    const long samples = 1000000;
    record(steps, samples, 1.1);
    std::vector<float> whole(samples), pieces(samples);
    ASSERT_TRUE(steps.occupancies(1, 0, samples, whole.data()));
    for (const long stretch : {1L, 7L, 4096L, 99991L}) {
        std::fill(pieces.begin(), pieces.end(), -1.0f);
        for (long from = 0; from < samples; from += stretch)
            ASSERT_TRUE(steps.occupancies(1, from, std::min(stretch, samples - from), pieces.data() + from));
        for (long j = 0; j < samples; ++j) ASSERT_EQ(pieces[j], whole[j]) << "stretch " << stretch << " sample " << j;
    }
}

TEST(AdaptiveSteps, ARecordBegunAgainHoldsOnlyTheNewSteps) {
    AdaptiveSteps steps;
    record(steps, 1000000, 0.0);
    // a shorter record of another solution in the same memory
    const long samples = 50000;
    record(steps, samples, 2.0);
    std::vector<float> again(samples);
    ASSERT_TRUE(steps.occupancies(1, 0, samples, again.data()));
    AdaptiveSteps fresh;
    record(fresh, samples, 2.0);
    std::vector<float> once(samples);
    ASSERT_TRUE(fresh.occupancies(1, 0, samples, once.data()));
    for (long j = 0; j < samples; ++j) ASSERT_EQ(again[j], once[j]) << j;
}

}  // namespace
}  // namespace ivale
