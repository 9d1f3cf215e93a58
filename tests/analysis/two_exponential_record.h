// Two-exponential records for the response fits: 17,000 samples at 0.01 ms,
// 10 ms at 0 pA, then a step to A1 e^(-t/tau1) + A2 e^(-t/tau2) + C with
// Gaussian noise of 0.5 pA everywhere (a fixed stream), and the analysis
// panel's default settings that measure and fit it (210 points at parse 20
// from the peak, 300 iterations, 2 restarts, tolerance 1e-6). A simplex fit
// of such a record can stop in a valley: the slow component run off towards
// a straight line, or the two time constants equal with large amplitudes of
// opposite sign.
#pragma once

#include <cmath>
#include <random>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "fitlimits/fit_limit_tables.h"
#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "tests/analysis/response_windows.h"

namespace ivale::testing {

struct TwoExponentialShape {
    const char* what;
    double a1, tau1, a2, tau2, offset;
};

// The shapes fitted: the slow component 10 times the fast one, two
// components 4 times apart, and the first shape riding on a large offset.
constexpr TwoExponentialShape TWO_EXPONENTIAL_SHAPES[] = {
    {"-30 e^(-t/3) - 20 e^(-t/30) - 50 pA", -30.0, 3.0, -20.0, 30.0, -50.0},
    {"-40 e^(-t/2) - 40 e^(-t/8) - 10 pA", -40.0, 2.0, -40.0, 8.0, -10.0},
    {"-30 e^(-t/3) - 20 e^(-t/30) - 5000 pA", -30.0, 3.0, -20.0, 30.0, -5000.0},
};

constexpr int TWO_EXPONENTIAL_STEP = 1000;

// Writes the record of `shape` into fp_output and sets the interval and
// length.
inline void writeTwoExponentialRecord(const TwoExponentialShape& shape, unsigned noiseSeed = 20240611u) {
    adinterval = 0.01f;
    ul_length = 17000;
    std::mt19937 generator(noiseSeed);
    std::normal_distribution<double> noise(0.0, 0.5);
    for (int i = 0; i < ul_length; ++i) {
        double v = 0.0;
        if (i >= TWO_EXPONENTIAL_STEP) {
            const double t = (i - TWO_EXPONENTIAL_STEP) * 0.01;
            v = shape.a1 * std::exp(-t / shape.tau1) + shape.a2 * std::exp(-t / shape.tau2) + shape.offset;
        }
        fp_output[i] = static_cast<float>(v + noise(generator));
    }
    holdTrace();
}

// The analysis settings of the record as the panel starts (the window
// positions put the baseline before the step and the peak search over it).
inline void useTwoExponentialSettings() {
    useResponseWindows();
    expmodel = 2;
    numfitpts = 210;
    parse = 20;
    startfitpts = 0;
    numdualfitpts = 0;
    DUALFIT = 0;
    numiterations = 300;
    numrestarts = 2;
    anfractolerance = 1e-6;
    fractolerance = 1e-6;
    EXTRAPOLATE = 0;
    AUTOFITPARMS = 1;
    FITLIMITS = 0;
    FIXED = 0;
}

// The record of `shape` written, measured (baseline, peak, rise and decay
// over the windows above) and its fit points loaded, as the Analyze button
// does it with these settings.
inline void loadTwoExponentialRecord(const TwoExponentialShape& shape) {
    writeTwoExponentialRecord(shape);
    useTwoExponentialSettings();
    analyzebaseline(200, 500);
    analyzepeak(fp_output, 500, 900, baseline, 1.0f);
    analyzerisetime();
    analyzefracdecay();
    CurveFit fit;
    loadfitarray(fit);
}

}  // namespace ivale::testing
