/*
 * Checks the engine's random numbers against references computed here. strandom is checked against
 * three multiplicative congruences on the shared globals seed1, seed2 and seed3, reproduced in
 * integer or floating arithmetic. gaussrand is checked for pairs built from those uniforms,
 * floatint for rounding and clamping, and the seeding path for filling the seeds from the pool r.
 * Every test reads or writes the same global seeds, so each one sets them first through setSeeds.
 * setSeeds also calls gaussrand_reset, so a pair half left by an earlier test cannot leak into the
 * next.
 */
#include "engine/random_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ivale {
namespace {

void setSeeds(double a, double b, double c) {
    seed1 = a;
    seed2 = b;
    seed3 = c;
    gaussrand_reset();
}

TEST(Strandom, FirstDrawFromTheStaticSeeds) {
    setSeeds(1.0, 2.0, 3.0);
    const double u = strandom(1);
    EXPECT_NEAR(u, 0.033818773630474, 1e-15);
    // 171·1, 172·2 and 170·3 all lie below their moduli, so the new seeds are the products
    // themselves and u is the fractional part of the sum of their three quotients.
    EXPECT_EQ(u, std::fmod(171.0 / 30269.0 + 344.0 / 30307.0 + 510.0 / 30323.0, 1.0));
    EXPECT_EQ(seed1, 171.0);
    EXPECT_EQ(seed2, 344.0);
    EXPECT_EQ(seed3, 510.0);
}

// Independent reference: the three congruences in exact integer arithmetic.
TEST(Strandom, FollowsTheIntegerCongruencesAndStaysInsideTheOpenInterval) {
    setSeeds(12345.0, 2.0, 30000.0);
    std::int64_t s1 = 12345, s2 = 2, s3 = 30000;
    double lo = 1.0, hi = 0.0;
    for (int n = 0; n < 1000000; ++n) {
        s1 = 171 * s1 % 30269;
        s2 = 172 * s2 % 30307;
        s3 = 170 * s3 % 30323;
        const double expected = std::fmod(s1 / 30269.0 + s2 / 30307.0 + s3 / 30323.0, 1.0);
        const double u = strandom(1);
        // Equality is exact, not approximate: the reference builds the same double quotient sum
        // from seeds that match the integer congruences term for term.
        ASSERT_EQ(u, expected) << n;
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // Across a million draws neither end of the interval is ever returned.
    EXPECT_GT(lo, 0.0);
    EXPECT_LT(hi, 1.0);
}

// Seeds that are not whole numbers (no start-up gives them) follow the
// floating-point remainders all the same.
TEST(Strandom, SeedsWithFractionsFollowTheFloatingRemainders) {
    setSeeds(1234.5, 2.25, 7.0);
    double s1 = 1234.5, s2 = 2.25, s3 = 7.0;
    for (int n = 0; n < 1000; ++n) {
        s1 = std::fmod(171.0 * s1, 30269.0);
        s2 = std::fmod(172.0 * s2, 30307.0);
        s3 = std::fmod(170.0 * s3, 30323.0);
        const double expected = std::fmod(s1 / 30269.0 + s2 / 30307.0 + s3 / 30323.0, 1.0);
        ASSERT_EQ(strandom(1), expected) << n;
        ASSERT_EQ(seed1, s1) << n;
        ASSERT_EQ(seed2, s2) << n;
    }
}

// Whole seeds set by hand far above the moduli (up to where 171 times the
// seed leaves 32 bits and beyond) follow the same remainders.
TEST(Strandom, LargeWholeSeedsFollowTheFloatingRemainders) {
    // 171 times 999999999 is about 1.7e11, past 32 bits but far below 2^53, so the double products
    // and remainders here are still exact.
    const double cases[][3] = {{2.0e7, 19999999.0, 30323.0},
                               {25121844.0, 24970039.0, 25264513.0},
                               {999999999.0, 5.0e8, 123456789.0}};
    for (const auto& c : cases) {
        setSeeds(c[0], c[1], c[2]);
        double s1 = c[0], s2 = c[1], s3 = c[2];
        for (int n = 0; n < 100; ++n) {
            s1 = std::fmod(171.0 * s1, 30269.0);
            s2 = std::fmod(172.0 * s2, 30307.0);
            s3 = std::fmod(170.0 * s3, 30323.0);
            const double expected = std::fmod(s1 / 30269.0 + s2 / 30307.0 + s3 / 30323.0, 1.0);
            ASSERT_EQ(strandom(1), expected) << c[0] << " " << n;
        }
    }
}

TEST(Strandom, UniformMoments) {
    setSeeds(101.0, 202.0, 303.0);
    const int n = 200000;
    double sum = 0.0, sumsq = 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = strandom(1);
        sum += u;
        sumsq += u * u;
    }
    const double mean = sum / n, var = sumsq / n - mean * mean;
    // The bound is four standard errors of the mean: sqrt(1/12/200000) ≈ 0.000645, so the mean
    // must lie within about 0.0026 of 0.5.
    EXPECT_NEAR(mean, 0.5, 4.0 * std::sqrt(1.0 / 12.0 / n));
    EXPECT_NEAR(var, 1.0 / 12.0, 0.002);
}

TEST(Strandom, AComponentSeededAtItsModulusStaysZeroAndTheOthersRunOn) {
    setSeeds(30269.0, 2.0, 3.0);
    for (int i = 0; i < 1000; ++i) {
        const double u = strandom(1);
        // 171 times 30269 leaves remainder 0, and 0 maps to 0 on every later draw, so seed1 stays
        // 0 while seed2 and seed3 keep u strictly inside (0, 1).
        ASSERT_EQ(seed1, 0.0);
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(Gaussrand, PairsComeFromOneAcceptedDrawAndTheSecondDrawsNothing) {
    setSeeds(1.0, 2.0, 3.0);
    // Reproduce the first accepted pair by hand.
    double s[3] = {1.0, 2.0, 3.0};
    // Mirrors one strandom draw on a local copy of the seeds, so the expected pair can be found
    // without touching the globals.
    auto uniform = [&s]() {
        s[0] = std::fmod(171.0 * s[0], 30269.0);
        s[1] = std::fmod(172.0 * s[1], 30307.0);
        s[2] = std::fmod(170.0 * s[2], 30323.0);
        return std::fmod(s[0] / 30269.0 + s[1] / 30307.0 + s[2] / 30323.0, 1.0);
    };
    float a, b, rsq;
    do {
        // The values are narrowed to float before squaring, because the comparisons below are
        // exact and need the same rounding.
        a = static_cast<float>(2.0 * uniform() - 1.0);
        b = static_cast<float>(2.0 * uniform() - 1.0);
        rsq = a * a + b * b;
    } while (!(rsq < 1.0f && rsq > 0.0f));
    const float fac = static_cast<float>(std::sqrt(-2.0 * std::log(rsq) / rsq));

    // The first call returns the b half of the pair and the second returns the a half. The second
    // call draws nothing, which the unchanged seeds below show.
    EXPECT_EQ(gaussrand(), static_cast<double>(b * fac));
    const double afterFirst[3] = {seed1, seed2, seed3};
    EXPECT_EQ(afterFirst[0], s[0]);
    EXPECT_EQ(gaussrand(), static_cast<double>(a * fac));
    EXPECT_EQ(seed1, afterFirst[0]);
    EXPECT_EQ(seed2, afterFirst[1]);
    EXPECT_EQ(seed3, afterFirst[2]);
}

double normalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

TEST(Gaussrand, StandardNormalByMomentsAndKolmogorovSmirnov) {
    setSeeds(4711.0, 815.0, 12.0);
    const int n = 100000;
    std::vector<double> draws(n);
    double sum = 0.0, sumsq = 0.0, sum4 = 0.0;
    for (double& x : draws) {
        x = gaussrand();
        sum += x;
        sumsq += x * x;
        sum4 += x * x * x * x;
    }
    const double mean = sum / n, var = sumsq / n - mean * mean;
    // Each bound is four standard errors. The variance of x squared is 2, and the variance of x to
    // the fourth is 105 − 9 = 96.
    EXPECT_NEAR(mean, 0.0, 4.0 / std::sqrt(n));
    EXPECT_NEAR(var, 1.0, 4.0 * std::sqrt(2.0 / n));
    EXPECT_NEAR(sum4 / n, 3.0, 4.0 * std::sqrt(96.0 / n));   // kurtosis of a normal

    std::sort(draws.begin(), draws.end());
    double d = 0.0;
    for (int i = 0; i < n; ++i) {
        const double f = normalCdf(draws[i]);
        // This is the Kolmogorov-Smirnov distance: the largest gap between the normal CDF at each
        // sorted draw and the empirical CDF just below (i/n) and just above ((i+1)/n) it.
        d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    // With n = 100000 the limit is about 0.00515.
    EXPECT_LT(d, 1.63 / std::sqrt(n));   // 1 % critical value
}

struct FloatintCase {
    float x;
    int expected;
};

TEST(Floatint, RoundsToHundredthsThenTruncatesAndClampsToTheIntRange) {
    // Values are rounded to hundredths and then truncated toward zero. For example, 2.994 becomes
    // 2.99 and then 2, 2.996 becomes 3.00 and then 3, and −2.7 becomes −2. Out-of-range values and
    // infinities clamp to INT_MIN or INT_MAX, and NaN gives 0.
    const FloatintCase cases[] = {
        {0.004f, 0},      {0.996f, 1},       {-0.004f, 0},      {2.994f, 2},
        {2.996f, 3},      {-2.7f, -2},       {-2.996f, -3},     {99.999f, 100},
        {99.994f, 99},    {32765.0f, 32765}, {0.0f, 0},         {-0.0f, 0},
        {2147483520.0f, 2147483520},         {-2147483648.0f, INT_MIN},
        {2147483648.0f, INT_MAX},            {21474836480.0f, INT_MAX},
        {1e30f, INT_MAX}, {-1e30f, INT_MIN},
        {std::numeric_limits<float>::infinity(), INT_MAX},
        {-std::numeric_limits<float>::infinity(), INT_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(floatint(c.x), c.expected) << c.x;
}

TEST(Seeding, AnsiGeneratorStaysWithinItsFifteenBits) {
    ansi_srand(1);
    int lo = 32767, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = ansi_rand();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0);
    EXPECT_LE(hi, 32767);
    // A maximum above 32000 shows the draws actually reach near the top of the 15-bit range rather
    // than staying low.
    EXPECT_GT(hi, 32000);
}

bool inPool(double seed) {
    // The pool holds floats, so the seed is narrowed before the search for an exact match.
    return std::find(std::begin(r), std::end(r), static_cast<float>(seed)) != std::end(r);
}

// Pool positions whose value, advanced by one draw with multiplier m and
// modulus q, gives `seed`.
std::vector<int> advancedFromPool(double seed, double m, double q) {
    std::vector<int> positions;
    for (int p = 0; p < 100; ++p)
        if (std::fmod(m * r[p], q) == seed) positions.push_back(p);
    return positions;
}

TEST(Seeding, SeedsAreWholePoolValuesFromThreeDifferentPositions) {
    for (int trial = 0; trial < 50; ++trial) {
        ANSIseedarray();
        EXPECT_TRUE(inPool(seed1) && inPool(seed2) && inPool(seed3));
        for (double s : {seed1, seed2, seed3}) {
            EXPECT_EQ(s, std::floor(s));
            EXPECT_GE(s, 0.0);
            EXPECT_LE(s, 32767.0);
        }
        setSeeds(1.0 + trial, 2.0 + 3 * trial, 3.0 + 7 * trial);
        strandseedarray();
        for (float v : r) {
            ASSERT_EQ(v, std::floor(v));
            ASSERT_GE(v, 1.0f);
            ASSERT_LE(v, 32765.0f);
        }
        // The seeds were taken from three different pool positions; the final
        // reseeding of the library generator has advanced them by one draw.
        const auto p1 = advancedFromPool(seed1, 171.0, 30269.0);
        const auto p2 = advancedFromPool(seed2, 172.0, 30307.0);
        const auto p3 = advancedFromPool(seed3, 170.0, 30323.0);
        // One triple of pairwise different positions is enough. Duplicate pool values can make
        // some combinations collide without meaning that the seeds shared a position.
        bool distinct = false;
        for (int a : p1)
            for (int b : p2)
                for (int c : p3) distinct = distinct || (a != b && a != c && b != c);
        EXPECT_TRUE(distinct) << trial;
        for (double s : {seed1, seed2, seed3}) EXPECT_EQ(s, std::floor(s));
        const double u = strandom(1);
        EXPECT_GT(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

}  // namespace
}  // namespace ivale
