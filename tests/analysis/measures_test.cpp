// Response measures on hand-computed traces, and windows at or beyond the
// edges of the record.
#include <cmath>
#include <functional>
#include <string>

#include "platform/ui/ui_test.h"
#include "tests/analysis/fit_fixture.h"

namespace ivale {
namespace {

using fittest::fillTrace;

class Measures : public ::testing::Test {
protected:
    void SetUp() override {
        fittest::resetFitState();
        ui::test::clearPopups();
        fracrisestart = 0.1f;
        fracriseend = 0.9f;
        analysispos = 1.0f;
        fracdecaytime = 0.62f;
        latencyfrac = 0.1f;
        latencypos = 1.0f;
    }
};

// A linear ramp from 0 at 2 ms to 100 at 12 ms, then flat.
TEST_F(Measures, RampRiseTimeAndSlope) {
    fillTrace(10240, 0.01f, [](double t) { return t < 2.0 ? 0.0 : (t < 11.995 ? 10.0 * (t - 2.0) : 100.0); });
    baseline = 0.0f;
    analyzepeak(fp_output, 2000, 100, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(fpeak, 100.0f);
    EXPECT_EQ(ipeakposition, 1200);   // first sample at the top
    analyzerisetime();
    EXPECT_NEAR(risetime, 8.0, 0.011);     // 10 % to 90 % of a 10 ms ramp
    EXPECT_NEAR(slope, 10.0, 1e-3);        // trace units per ms
    EXPECT_GE(slopecounter, 790);
    EXPECT_NEAR(i_risestartposition, 300, 1);
    EXPECT_NEAR(i_riseendposition, 1100, 1);
}

// A rectangle of height 40 from sample 1000 to 2999 (20 ms at 0.01 ms).
TEST_F(Measures, RectangleIntegralAndWidth) {
    fillTrace(10240, 0.01f, [](double t) { return (t >= 9.995 && t < 29.995) ? 40.0 : 0.0; });
    baseline = 0.0f;
    EXPECT_NEAR(analyzeintegral(fp_output, 500, 3000, 0.0f), 40.0 * 20.0, 1e-3);
    EXPECT_NEAR(f_coastline, 80.0, 1e-4);
    // Constant y over n intervals: n dt y.
    EXPECT_NEAR(analyzeintegral(fp_output, 1200, 100, 0.0f), 100 * 0.01 * 40.0, 1e-4);

    analyzepeak(fp_output, 0, 2000, 0.0f, 1.0f);
    fracdecaytime = 0.5f;
    analyzefracdecay();
    EXPECT_NEAR(f_halfwidth, 20.0, 1e-4);
    EXPECT_EQ(decayendposition, 2999);
    EXPECT_EQ(decayriseposition, 999);
    EXPECT_NEAR(riselatency, 10.0 - 0.01 + 0.1 * 0.01 - 1.0, 1e-4);
}

TEST_F(Measures, BaselineWindowsAtTheEdgesOfTheRecord) {
    fillTrace(1000, 0.01f, [](double t) { return t; });   // sample k holds 0.01 k
    struct Case { int start, n; double mean; double variance; };
    const Case cases[] = {
        {900, 100, 9.495, 0.01 * 0.01 * 100 * 101 / 12.0},   // ends exactly at the record end
        {900, 200, 9.495, 0.01 * 0.01 * 100 * 101 / 12.0},   // runs past it
        {-10, 20, 0.045, 0.01 * 0.01 * 10 * 11 / 12.0},      // starts before sample 0
        {500, 1, 5.0, 0.0},                                  // one sample
    };
    for (const Case& c : cases) {
        baseline = -1.0f;
        baselinevariance = -1.0f;
        analyzebaseline(c.start, c.n);
        EXPECT_NEAR(baseline, c.mean, 1e-4) << c.start << " " << c.n;
        EXPECT_NEAR(baselinevariance, c.variance, 1e-5) << c.start << " " << c.n;
        EXPECT_FALSE(std::isnan(baselinevariance));
    }
    baseline = 7.0f;
    analyzebaseline(1000, 10);   // wholly outside: nothing to measure
    EXPECT_EQ(baseline, 7.0f);
}

TEST_F(Measures, PeakTiesAndSigns) {
    fillTrace(100, 0.01f, [](double) { return 0.0; });
    fp_output[10] = -5.0f;
    fp_output[20] = 5.0f;
    fp_output[30] = -6.0f;
    analyzepeak(fp_output, 20, 5, 0.0f, 1.0f);
    EXPECT_EQ(ipeakposition, 10);      // equal sizes: the first window stays
    analyzepeak(fp_output, 30, 5, 0.0f, 1.0f);
    EXPECT_EQ(ipeakposition, 30);      // larger size wins whatever its sign
    EXPECT_FLOAT_EQ(fpeak, -6.0f);
    analyzepeak(fp_output, 0, 42, 0.0f, 1.0f);
    EXPECT_EQ(ipeakposition, 42);
    const int before = ipeakposition;
    analyzepeak(fp_output, 10, 0, 0.0f, 0.5f);   // fewer than one sample: nothing
    EXPECT_EQ(ipeakposition, before);
    analyzepeak(fp_output, 10, -5, 0.0f, 1.0f);   // window starting before sample 0
    EXPECT_GE(ipeakposition, 0);
}

TEST_F(Measures, RiseTimeJumpAndReportedErrors) {
    fillTrace(1000, 0.01f, [](double t) { return t < 2.995 ? 0.0 : 10.0; });
    baseline = 0.0f;
    analyzepeak(fp_output, 500, 100, 0.0f, 1.0f);
    analyzerisetime();
    EXPECT_EQ(slopecounter, 1);        // no sample between the levels
    EXPECT_NEAR(risetime, 0.9 * 0.01 + 0.9 * 0.01 - 0.01 * 0.8, 0.02);

    fracrisestart = 0.95f;
    analyzerisetime();
    EXPECT_EQ(ui::test::lastPopup().title, "! Analysis Error");
    EXPECT_EQ(ui::test::lastPopup().text, "Position for starting risetime calculation > ending position.");
    fracrisestart = 0.1f;
    analysispos = 5.0f;
    analyzerisetime();
    EXPECT_EQ(ui::test::lastPopup().title, "! Analysis Warning");
}

TEST_F(Measures, WindowsAtSampleZeroStayInsideTheRecord) {
    fillTrace(50, 0.01f, [](double t) { return 5.0 - t; });
    baseline = 0.0f;
    fpeak = 5.0f;
    ipeakposition = 0;
    analysispos = 0.0f;
    analyzerisetime();
    EXPECT_TRUE(std::isfinite(risetime));
    EXPECT_GE(i_risestartposition, 0);
    analyzefracdecay();
    EXPECT_TRUE(std::isfinite(fdecay));
    EXPECT_TRUE(std::isfinite(riselatency));
    EXPECT_TRUE(std::isfinite(analyzeintegral(fp_output, -20, 30, 0.0f)));
    EXPECT_TRUE(std::isfinite(analyzeintegral(fp_output, 60, 30, 0.0f)));
}

TEST_F(Measures, DecayThatNeverReturnsStopsBeforeTheEnd) {
    fillTrace(1000, 0.01f, [](double t) { return t < 0.995 ? 0.0 : 10.0; });
    baseline = 0.0f;
    fpeak = 10.0f;
    ipeakposition = 500;
    analyzefracdecay();
    EXPECT_EQ(decayendposition, 1000 - 4);
}

TEST_F(Measures, SteepestChange) {
    fillTrace(1000, 0.01f, [](double t) { return t < 3.995 ? 0.0 : 1.0; });   // step at sample 400
    EXPECT_EQ(analyzederivative(fp_output, 0, 10, 900, 1), 401);          // best 400, half 0 -> +1
    EXPECT_EQ(analyzederivative(fp_output, 0, 10, 900, 4), 402);
    EXPECT_EQ(analyzederivative(fp_output, 0, 0, 900, 0), 401);            // start below lag clamps
}


// A step from one sample to the next rises within one sample interval,
// whatever lies around it: noise on both sides, a decay after it, either
// sign. Each level is crossed between the two samples that straddle it, for
// the analysis and the waveform-average panels alike.
TEST_F(Measures, StepBetweenTwoSamplesRisesWithinOneInterval) {
    struct Case {
        const char* what;
        double amplitude, noise, decayMs;
    };
    const Case cases[] = {
        {"clean step up", 10.0, 0.0, 0.0},
        {"clean step down", -10.0, 0.0, 0.0},
        {"noisy step up", 10.0, 0.2, 0.0},
        {"noisy step down", -10.0, 0.2, 0.0},
        {"step up, then a fast decay", 10.0, 0.0, 1.0},
        {"step down, then a fast decay", -10.0, 0.0, 1.0},
        {"noisy step up, then a decay", 10.0, 0.2, 5.0},
        {"noisy step down, then a slow decay", -10.0, 0.2, 50.0},
    };
    constexpr double dt = 0.01;
    constexpr int STEP = 500;   // the first sample at the new level
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fillTrace(2000, static_cast<float>(dt), [&](double t) {
            if (t < (STEP - 0.5) * dt) return 0.0;
            return c.amplitude * (c.decayMs > 0.0 ? std::exp(-(t - STEP * dt) / c.decayMs) : 1.0);
        }, c.noise);
        analyzebaseline(100, 300);
        analyzepeak(fp_output, 1000, 400, baseline, 1.0f);
        analyzerisetime();
        EXPECT_GT(risetime, 0.0f);
        EXPECT_LE(risetime, dt * (1 + 1e-5));
        EXPECT_GE(i_risestartposition, STEP - 1);
        EXPECT_LE(i_riseendposition, STEP);

        wavebaseline = baseline;
        wavepeak = fpeak;
        waveipeakposition = ipeakposition;
        waveanalysispos = 4.0f;
        analyzewaverisetime();
        EXPECT_GT(waverisetime, 0.0f);
        EXPECT_LE(waverisetime, dt * (1 + 1e-5));
        EXPECT_GE(wavei_risestartposition, STEP - 1);
        EXPECT_LE(wavei_riseendposition, STEP);
    }
}

// Smooth rises keep their 10-90 % rise time: within 1 % of the exact time,
// found here by bisection on the function itself, both signs.
TEST_F(Measures, SmoothRisesKeepTheirExactRiseTime) {
    struct Case {
        const char* what;
        std::function<double(double)> shape;   // of the time since the onset, ms; peak 1 at its largest
        double peakMs;                         // where the shape peaks (its end for a rise to a plateau)
    };
    // A difference of exponentials (0.4 ms rise, 4 ms decay), scaled to peak 1.
    const double tr = 0.4, td = 4.0, tp = tr * td / (td - tr) * std::log(td / tr);
    const double scale = 1.0 / (std::exp(-tp / td) - std::exp(-tp / tr));
    const Case cases[] = {
        {"exponential rise", [](double t) { return 1.0 - std::exp(-t / 0.5); }, 30.0},
        {"cube of an exponential rise", [](double t) { return std::pow(1.0 - std::exp(-t / 0.3), 3); }, 30.0},
        {"linear ramp over 2 ms", [](double t) { return std::min(t / 2.0, 1.0); }, 2.0},
        {"difference of exponentials", [&](double t) { return scale * (std::exp(-t / td) - std::exp(-t / tr)); },
         tp},
    };
    constexpr double dt = 0.01, ONSET = 5.0;
    for (const Case& c : cases) {
        // The time at which the shape first reaches f of its peak.
        auto reaches = [&](double f) {
            double lo = 0.0, hi = c.peakMs;
            for (int i = 0; i < 200; ++i) {
                const double mid = 0.5 * (lo + hi);
                (c.shape(mid) < f * c.shape(c.peakMs) ? lo : hi) = mid;
            }
            return 0.5 * (lo + hi);
        };
        const double exact = reaches(0.9) - reaches(0.1);
        for (double amplitude : {25.0, -25.0}) {
            SCOPED_TRACE(std::string(c.what) + (amplitude > 0 ? ", up" : ", down"));
            fillTrace(5000, static_cast<float>(dt), [&](double t) {
                return 3.0 + (t < ONSET ? 0.0 : amplitude * c.shape(t - ONSET));
            });
            analyzebaseline(100, 300);
            analyzepeak(fp_output, 4500, 450, baseline, 1.0f);
            analyzerisetime();
            EXPECT_NEAR(risetime, exact, 0.01 * exact);
        }
    }
}

}  // namespace
}  // namespace ivale
