// The warning that the variance panel's high-pass filter still rings from
// steps in the response, against the filter's response to the exact course
// of the mean current computed here: said where steps between or inside
// fractions make it ring, never for smooth responses at corners from 1 to
// 200 Hz; and the filtered variances it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/aal/aal.h"
#include "singlechannel/filter_ringing.h"
#include "singlechannel/variance.h"
#include "tests/singlechannel/variance_fixture.h"

namespace ivale {
namespace {

// The open probability constant within each 50 ms fraction and stepping
// between them (N 100, i 1.5 pA, 10 kHz), high-passed: each fraction's
// variance is that of the filtered trace about the fraction's own mean (at
// the default 1 Hz the filter leaves most of the current's mean in the
// trace). What the steps leave ringing in the filtered trace still adds to
// those variances: the share found in each fraction is that of the filter's
// response to the exact course of the mean current, computed here; with it
// taken off the variances are i^2 N p (1 - p) (pooled, within 3 standard
// errors; the white noise less its share below the corner), and where it
// exceeds a tenth it is said. At 200 Hz the ringing has died within a
// fraction's first samples and nothing is said.
TEST_F(VarianceTest, FilteredVarianceIsAboutTheFractionMeanAndTheRingingIsSaid) {
    const int start = 2000, m = 500, fractions = 20, channels = 100;
    const double unitary = 1.5;
    auto popen = [&](int i) {
        const int k = (i - start) / m;
        return i < start || k >= fractions ? 0.0 : 0.05 + 0.9 * k / (fractions - 1);
    };
    adinterval = 0.1f;
    const int samples = start + fractions * m + 2000;
    channelEnsemble(samples, channels, unitary, 20240612u, popen);
    struct Case {
        double corner;   // Hz
        bool said;
    };
    for (const Case c : {Case{1.0, true}, Case{200.0, false}}) {
        SCOPED_TRACE(c.corner);
        filterOnTheVariancePanel(c.corner);
        region(start, start + fractions * m);
        ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, fractions);
        ui::test::clearPopups();
        commit(panelHandleVar, VAR_CALC);
        ASSERT_EQ(numvardatapts, fractions);
        EXPECT_EQ(saysTheFilterRings(), c.said);

        std::vector<double> course(samples);
        for (int i = 0; i < samples; ++i) course[i] = unitary * channels * popen(i);
        ASSERT_EQ(aal::Bw_HPF(course.data(), samples, 1000.0 / adinterval, c.corner, 8, course.data()), aal::AAL_OK);
        const FilterRinging ringing = filterRinging(start, fractions * m, fractions, filterAsTheTrace);
        ASSERT_EQ(ringing.shares.size(), static_cast<std::size_t>(fractions));
        double excess = 0.0, residual = 0.0, errorSquared = 0.0;
        for (int k = 0; k < fractions; ++k) {
            auto varianceOf = [m](const auto* x) {
                double mean = 0.0, squares = 0.0;
                for (int j = 0; j < m; ++j) mean += x[j];
                mean /= m;
                for (int j = 0; j < m; ++j) squares += (x[j] - mean) * (x[j] - mean);
                return squares / (m - 1);
            };
            const int first = start + k * m;
            const double variance = varianceOf(f_filter + first);
            EXPECT_NEAR(fit_variance[k], variance, 1e-5 * variance) << "fraction " << k;
            const double rings = varianceOf(course.data() + first);
            // the fraction means the course is taken from are a few percent off
            EXPECT_NEAR(ringing.shares[k], rings / variance, 0.01 + 0.2 * rings / variance) << "fraction " << k;
            const double q = popen(first);
            // white noise, less its share below the corner
            const double truth = unitary * unitary * channels * q * (1 - q) * (1.0 - 2.0 * c.corner * adinterval / 1000.0);
            excess += fit_variance[k] - truth;
            residual += fit_variance[k] - rings - truth;
            errorSquared += 2.0 * truth * truth / (m - 1);
        }
        EXPECT_LT(std::fabs(residual), 3.0 * std::sqrt(errorSquared)) << "without the ringing";
        if (c.said) {
            EXPECT_GT(excess, 3.0 * std::sqrt(errorSquared)) << "the ringing shows in the variances";
        }
    }
}

// A smooth response (the open probability rising and falling over 20 s, no
// step anywhere, the record starting from 0 pA): high-passed at the default
// 1 Hz, each fraction's variance lies within 3 % of the unfiltered one, and
// no ringing is said.
TEST_F(VarianceTest, SmoothResponseFilteredVarianceIsTheUnfilteredOne) {
    const int samples = 200000, start = 20000, m = 1000, fractions = 160;
    adinterval = 0.1f;
    channelEnsemble(samples, 100, 1.5, 20240613u, [&](int i) {
        return 0.45 * (1.0 - std::cos(2.0 * M_PI * i / samples));
    });
    filterOnTheVariancePanel(1.0);
    ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, fractions);
    region(start, start + fractions * m);
    ui::test::clearPopups();
    commit(panelHandleVar, VAR_CALC);
    ASSERT_EQ(numvardatapts, fractions);
    const std::vector<float> filtered(fit_variance, fit_variance + fractions);
    EXPECT_FALSE(saysTheFilterRings());
    ui::setCtrlVal(panelHandleVar, VAR_FILTERED, 0);
    commit(panelHandleVar, VAR_CALC);
    for (int k = 0; k < fractions; ++k) EXPECT_NEAR(filtered[k], fit_variance[k], 0.03 * fit_variance[k]) << k;
}

// Ringing is said only where the trace shows it. Responses without a step
// (a rise and decay over several fractions) high-passed at corners well
// above 1 Hz: the filter takes the trend off and rings from nothing, though
// the means of neighbouring fractions differ; nothing is said, and the
// filter's response to the exact course, computed here, leaves under a
// twentieth of each fraction's variance. Steps between short fractions at
// the same corners ring through the following fraction: said, and the first
// fraction named is one where the exact course's ringing exceeds a tenth.
TEST_F(VarianceTest, RingingIsSaidForStepsNotForASmoothResponseAtHigherCorners) {
    struct Case {
        const char* name;
        double corner;        // Hz
        double rise, decay;   // ms; 0: steps of the open probability between fractions
        int m, fractions;
        bool said;
    };
    const Case cases[] = {
        {"smooth, 200 Hz, 20 ms fractions", 200.0, 10.0, 100.0, 200, 30, false},
        {"smooth, 200 Hz, 50 ms fractions", 200.0, 20.0, 200.0, 500, 20, false},
        {"smooth, 50 Hz, 50 ms fractions", 50.0, 40.0, 400.0, 500, 20, false},
        {"steps, 200 Hz, 2 ms fractions", 200.0, 0.0, 0.0, 20, 40, true},
        {"steps, 50 Hz, 5 ms fractions", 50.0, 0.0, 0.0, 50, 40, true},
    };
    adinterval = 0.1f;
    const int channels = 100;
    const double unitary = 1.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int start = 2000, samples = start + c.fractions * c.m + 2000;
        auto shape = [&](int i) {
            const double t = (i - start) * 0.1;
            if (c.rise == 0.0) {   // from 0.05 up to 0.95 and back down, fraction by fraction
                const int k = (i - start) / c.m;
                return i < start || k >= c.fractions ? 0.0 : 0.05 + 0.9 * (k % 4 < 2 ? k % 4 : 4 - k % 4) / 2.0;
            }
            return t <= 0 ? 0.0 : std::exp(-t / c.decay) - std::exp(-t / c.rise);
        };
        double peak = 0.0;
        for (int i = 0; i < samples; ++i) peak = std::max(peak, shape(i));
        auto popen = [&](int i) { return (c.rise == 0.0 ? 1.0 : 0.9 / peak) * shape(i); };
        channelEnsemble(samples, channels, unitary, 20240614u, popen);
        filterOnTheVariancePanel(c.corner);
        region(start, start + c.fractions * c.m);
        ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, c.fractions);
        ui::test::clearPopups();
        commit(panelHandleVar, VAR_CALC);
        ASSERT_EQ(numvardatapts, c.fractions);
        EXPECT_EQ(saysTheFilterRings(), c.said);

        // the filter's response to the exact course, against each fraction's filtered variance
        std::vector<double> course(samples);
        for (int i = 0; i < samples; ++i) course[i] = unitary * channels * popen(i);
        ASSERT_EQ(aal::Bw_HPF(course.data(), samples, 1000.0 / adinterval, c.corner, 8, course.data()), aal::AAL_OK);
        std::vector<double> exact(c.fractions);
        for (int k = 0; k < c.fractions; ++k) {
            const int first = start + k * c.m;
            double mean = 0.0, squares = 0.0;
            for (int j = 0; j < c.m; ++j) mean += course[first + j];
            mean /= c.m;
            for (int j = 0; j < c.m; ++j) squares += (course[first + j] - mean) * (course[first + j] - mean);
            exact[k] = squares / (c.m - 1) / fit_variance[k];
        }
        const double largest = *std::max_element(exact.begin(), exact.end());
        if (c.said) {
            EXPECT_GT(largest, 3 * RINGING_SHARE);
            const FilterRinging ringing = filterRinging(start, c.fractions * c.m, c.fractions, filterAsTheTrace);
            ASSERT_GE(ringing.first, 0);
            EXPECT_GT(exact[ringing.first], RINGING_SHARE) << "fraction " << ringing.first;
        } else {
            EXPECT_LT(largest, RINGING_SHARE / 2);
        }
    }
}

// The share of each fraction's filtered variance (fit_variance, after a
// calculation) that the exact course of the mean current makes, through
// the same 8-pole high-pass from rest (`filtered`) and without it.
struct ExactShares {
    std::vector<double> filtered, unfiltered;
};
template <typename Popen>
ExactShares exactRingingShares(int samples, int start, int m, int fractions, double corner, double mean, Popen popen) {
    std::vector<double> course(samples), through(samples);
    for (int i = 0; i < samples; ++i) course[i] = through[i] = mean * popen(i);
    EXPECT_EQ(aal::Bw_HPF(through.data(), samples, 1000.0 / adinterval, corner, 8, through.data()), aal::AAL_OK);
    auto share = [&](const std::vector<double>& x, int k) {
        const int first = start + k * m;
        double average = 0.0, squares = 0.0;
        for (int j = 0; j < m; ++j) average += x[first + j];
        average /= m;
        for (int j = 0; j < m; ++j) squares += (x[first + j] - average) * (x[first + j] - average);
        return squares / (m - 1) / fit_variance[k];
    };
    ExactShares shares;
    for (int k = 0; k < fractions; ++k) {
        shares.filtered.push_back(share(through, k));
        shares.unfiltered.push_back(share(course, k));
    }
    return shares;
}

// Smooth responses (a rise and decay of the open probability from 0, drawn
// from a seed on the time scale of the filter: rises of 0.5 to 10 corner
// periods, decays 2 to 10 times the rise; 20 to 30 fractions over the
// response, sampled at least 100 times a corner period) high-passed at
// corners from 1 to 200 Hz. Where in every fraction the filter's response
// to the exact course, computed here, stays well within the sampling error
// of the variance, or the filter changes the course's own share of the
// variance by well less than that error, no ringing is said; and where the
// course leaves a fraction's variance alone, that variance is what the
// filter leaves of the ensemble's white noise, within 4 standard errors.
TEST_F(VarianceTest, SmoothResponsesRingNowhereAtCornersFrom1To200Hz) {
    const int channels = 100;
    const double unitary = 1.5;
    int cases = 0;
    for (const double corner : {1.0, 10.0, 50.0, 100.0, 200.0}) {
        // at least 100 samples a corner period (10 kHz from 100 Hz up)
        const double dt = std::max(0.1, 10.0 / corner);   // ms
        adinterval = static_cast<float>(dt);
        for (unsigned seed = 1; seed <= 10; ++seed) {
            std::mt19937 draw(seed);
            std::uniform_real_distribution<double> u(0, 1);
            const double rise = (0.5 + 9.5 * u(draw)) * 1000.0 / corner, decay = rise * (2.0 + 8.0 * u(draw));   // ms
            const int fractions = 20 + static_cast<int>(10 * u(draw));
            const int m = static_cast<int>((rise + 4.0 * decay) / dt / fractions);
            const int start = 500, samples = start + fractions * m + 500;
            auto shape = [&](int i) {
                const double t = (i - start) * dt;
                return t <= 0 ? 0.0 : std::exp(-t / decay) - std::exp(-t / rise);
            };
            double peak = 0.0;
            for (int i = 0; i < samples; ++i) peak = std::max(peak, shape(i));
            auto popen = [&](int i) { return 0.9 * shape(i) / peak; };
            channelEnsemble(samples, channels, unitary, 1000u + seed, popen);
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", rise " << rise << " ms, decay " << decay
                                              << " ms, " << fractions << " fractions of " << m << ", " << corner
                                              << " Hz");
            ASSERT_NO_FATAL_FAILURE(calculateFiltered(corner, start, m, fractions));
            const ExactShares exact = exactRingingShares(samples, start, m, fractions, corner, unitary * channels, popen);
            const double error = std::sqrt(2.0 / m);
            bool smooth = true;
            for (int k = 0; k < fractions; ++k)
                smooth = smooth && (exact.filtered[k] < error / 2 ||
                                    std::fabs(exact.filtered[k] - exact.unfiltered[k]) < error / 2);
            if (!smooth) continue;
            ++cases;
            EXPECT_FALSE(saysTheFilterRings()) << ui::test::lastPopup().text;
            for (int k = 0; k < fractions; ++k) {
                double white = 0.0, open = 0.0;
                for (int j = 0; j < m; ++j) {
                    const double q = popen(start + k * m + j);
                    white += unitary * unitary * channels * q * (1 - q) / m;
                    open += channels * q / m;
                }
                // (a fraction of a few openings has a variance of a
                // skewed spread, not of this error)
                if (open < 10.0 || exact.filtered[k] > error || exact.unfiltered[k] > error) continue;
                white *= 1.0 - 2.0 * corner * adinterval / 1000.0;
                EXPECT_NEAR(fit_variance[k] / white, 1.0, 4.0 * error + 0.02) << "fraction " << k;
            }
        }
    }
    EXPECT_GE(cases, 20) << "smooth cases";
}

// Steps of the open probability between fractions and inside them (at
// drawn places, 3 to 6 per case), high-passed at 50 to 200 Hz: every
// fraction where the filter's response to the exact course, computed here,
// makes up a third of the filtered variance or more (and four of its
// standard errors) is counted, and none where it makes up less than a
// twentieth; the warning says how large the shares are.
TEST_F(VarianceTest, StepsInsideAndBetweenFractionsAreCounted) {
    adinterval = 0.1f;
    const int channels = 100;
    const double unitary = 1.5;
    int material = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 draw(seed);
        std::uniform_real_distribution<double> u(0, 1);
        const int m = 100 + static_cast<int>(200 * u(draw)), fractions = 20 + static_cast<int>(10 * u(draw));
        const int start = 500, samples = start + fractions * m + 500;
        // step times: some on fraction boundaries, some inside fractions
        std::vector<int> steps;
        const int count = 3 + static_cast<int>(4 * u(draw));
        for (int s = 0; s < count; ++s) {
            const int k = 1 + static_cast<int>((fractions - 2) * u(draw));
            steps.push_back(start + k * m + (s % 2 == 0 ? 0 : 1 + static_cast<int>((m - 2) * u(draw))));
        }
        std::sort(steps.begin(), steps.end());
        std::vector<double> level{0.1};
        for (std::size_t s = 0; s < steps.size(); ++s) level.push_back(0.1 + 0.8 * u(draw));
        auto popen = [&](int i) {
            const std::size_t s = std::upper_bound(steps.begin(), steps.end(), i) - steps.begin();
            return level[s];
        };
        channelEnsemble(samples, channels, unitary, 2000u + seed, popen);
        for (const double corner : {50.0, 100.0, 200.0}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << fractions << " fractions of " << m << ", "
                                              << corner << " Hz");
            ASSERT_NO_FATAL_FAILURE(calculateFiltered(corner, start, m, fractions));
            const std::vector<double> exact =
                exactRingingShares(samples, start, m, fractions, corner, unitary * channels, popen).filtered;
            const FilterRinging ringing = filterRinging(start, fractions * m, fractions, filterAsTheTrace);
            ASSERT_EQ(ringing.counts.size(), static_cast<std::size_t>(fractions));
            int mustCount = 0;
            for (int k = 0; k < fractions; ++k) {
                if (exact[k] >= std::max(1.0 / 3.0, 4.0 * std::sqrt(2.0 / m))) {
                    ++mustCount;
                    EXPECT_TRUE(ringing.counts[k]) << "fraction " << k << " rings by " << exact[k];
                }
                if (exact[k] < 0.05) {
                    EXPECT_FALSE(ringing.counts[k]) << "fraction " << k << " rings by " << exact[k];
                }
            }
            material += mustCount;
            if (mustCount > 0) {
                ASSERT_TRUE(saysTheFilterRings());
                EXPECT_GE(exact[ringing.first], 0.05) << "the first fraction named rings";
                EXPECT_NE(ui::test::lastPopup().text.find(" % of the filtered variance in"), std::string::npos)
                    << ui::test::lastPopup().text;
            }
        }
    }
    EXPECT_GE(material, 30) << "fractions the steps make ring";
}

}  // namespace
}  // namespace ivale
