// Shared set-up of the fit and measure tests: a clean work area, synthetic
// traces and an independent least-squares reference (Levenberg-Marquardt on
// Eigen, least_squares.h) to compare the simplex results with.
#pragma once

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/analysis_state.h"
#include "engine/random_numbers.h"
#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "fitlimits/fit_limit_tables.h"
#include "analysis/simplex.h"
#include "tests/analysis/least_squares.h"

namespace ivale::fittest {

// Puts every setting the fits read back to its start value and seeds the
// random generator so runs repeat exactly.
inline void resetFitState() {
    expmodel = 1;
    FITLIMITS = 0;
    FIXED = 0;
    AUTOFITPARMS = 1;
    for (int i = 0; i < 100; i++) {
        fixedvar[i] = 0;
        fvparameters[i] = 0.0;
        hiloparameter[i][0] = hiloparameter[i][1] = 0.0;
    }
    numiterations = 300;
    numrestarts = 2;
    fractolerance = 1e-6;
    numfitpts = 210;
    parse = 20;
    startfitpts = 0;
    DUALFIT = 0;
    numdualfitpts = 30;
    EXTRAPOLATE = 0;
    amplitude1 = -50.0;
    tau1 = 1.0;
    amplitude2 = -10.0;
    tau2 = 10.0;
    offset = 0.0;
    baseline = 0.0f;
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
}

// Fills samples 0..length-1 of fp_output with f(t), t in ms, plus Gaussian
// noise of standard deviation sd drawn from a fixed seed.
inline void fillTrace(long length, float dt, const std::function<double(double)>& f, double sd = 0.0,
                      unsigned noiseSeed = 20240611u) {
    ul_length = length;
    adinterval = dt;
    std::mt19937 generator(noiseSeed);
    std::normal_distribution<double> noise(0.0, sd > 0.0 ? sd : 1.0);
    for (long k = 0; k < length; k++)
        fp_output[k] = static_cast<float>(f(k * static_cast<double>(dt)) + (sd > 0.0 ? sd * noise(generator) : 0.0));
    holdTrace();
}

// Runs of the response and variance fits: numrestarts + 1 runs.
inline int runFit(CurveFit& fit, int runs) {
    int result = 0;
    for (int k = 2; k < runs + 2; k++) {
        firstvertex(fit, k);
        result = simplex(fit);
        extract(fit, 1);
    }
    return result;
}

// The loaded fit points as doubles.
inline void fitPoints(std::vector<double>& x, std::vector<double>& y) {
    x.assign(fitarray[0], fitarray[0] + numfitpts);
    y.assign(fitarray[1], fitarray[1] + numfitpts);
}

inline double relativeError(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }

}  // namespace ivale::fittest
