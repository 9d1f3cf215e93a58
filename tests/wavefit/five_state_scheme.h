// A receptor with two binding steps for the waveform rate fit:
// C1 <-> C2 <-> C3 <-> O4 <-> D5, drug 1 binding on C1 -> C2 and C2 -> C3
// (M-1 s-1), the open state O4 monitored, sampled every 0.1 ms. Slot 1 holds
// its exact response to one pulse of 100 uM, computed here by matrix
// exponentials (Eigen), which share no code with the program's integration;
// the fit panel is set to 5000 evaluations, 3 restarts and a tolerance of
// 1e-6. Exact data leave a fit nothing but the rounding of single precision
// at the true rates, so a claimed minimum elsewhere has to be checked on
// sums of squares near that rounding.
#pragma once

#include <Eigen/Dense>
#include <cmath>
#include <random>
#include <vector>

#include "model/grid_links.h"
#include "shared/model_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "tests/core/simulation/exact_occupancies.h"
#include "tests/wavefit/four_state_scheme.h"

namespace ivale::testing {

// The rates: 1-2, 2-1, 2-3, 3-2, 3-4, 4-3, 4-5, 5-4 (binding in M-1 s-1).
constexpr int FIVE_STATE_RATES = 8;
constexpr double FIVE_STATE_TRUTH[FIVE_STATE_RATES] = {1e7, 200.0, 5e6, 400.0, 2000.0, 500.0, 50.0, 5.0};
constexpr int FIVE_STATE_LENGTH = 600;   // samples at 0.1 ms
constexpr float FIVE_STATE_CONCENTRATION = 1e-4f;

// The pulse: 100 uM from 2 ms to 32 ms.
inline float fiveStatePulse(int i) { return i >= 20 && i < 320 ? FIVE_STATE_CONCENTRATION : 0.0f; }

inline void setFiveStateRates(const double rates[FIVE_STATE_RATES]) {
    for (int l = 0; l < 4; ++l) {
        const int n = gridLinkBetween(l + 1, l + 2);
        *gridRateOn[n] = rates[2 * l];
        *gridRateOff[n] = rates[2 * l + 1];
        *stateSwitch[l + 1] = iSonoff[l + 1] = 1;
        *stateSwitch[l + 2] = iSonoff[l + 2] = 1;
    }
}

inline void getFiveStateRates(double rates[FIVE_STATE_RATES]) {
    for (int l = 0; l < 4; ++l) {
        const int n = gridLinkBetween(l + 1, l + 2);
        rates[2 * l] = *gridRateOn[n];
        rates[2 * l + 1] = *gridRateOff[n];
    }
}

// Start rates of start k: each rate of `truth` times a factor between 1/10
// and 10 (log-uniform, a fixed stream of its own).
inline void fiveStateStart(int k, const double truth[FIVE_STATE_RATES], double rates[FIVE_STATE_RATES]) {
    std::mt19937 generator(5000u + static_cast<unsigned>(k));
    std::uniform_real_distribution<double> exponent(-1.0, 1.0);
    for (int r = 0; r < FIVE_STATE_RATES; ++r) rates[r] = truth[r] * std::pow(10.0, exponent(generator));
}
inline void fiveStateStart(int k, double rates[FIVE_STATE_RATES]) { fiveStateStart(k, FIVE_STATE_TRUTH, rates); }

// The exact open probability at every sample of the pulse protocol (in
// fp_stim row 1) at the rates `truth`, the channels starting in C1.
inline std::vector<float> fiveStateExactResponse(const double truth[FIVE_STATE_RATES] = FIVE_STATE_TRUTH) {
    const double* k = truth;
    const enginetest::RateOf rate = [k](int i, int j, double, const double* c) {
        if (j == i + 1) return k[2 * (i - 1)] * (i <= 2 ? c[1] : 1.0);
        if (i == j + 1) return k[2 * (j - 1) + 1];
        return 0.0;
    };
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(5);
    p0(0) = 1.0;
    std::vector<float> open(FIVE_STATE_LENGTH);
    enginetest::forEachExactSample(5, rate, p0, FIVE_STATE_LENGTH - 1, 0.1,
                                   [&open](long s, const Eigen::VectorXd& p) { open[s] = static_cast<float>(p(3)); });
    return open;
}

// The scheme (grid form, states 1 to 5, O4 monitored, drug 1 on C1 -> C2
// and C2 -> C3) with its exact response at the rates `truth` in slot 1,
// fitted from 0.5 ms to the record's end, the fit settings above. The model
// then holds the truth.
inline void writeFiveStateScheme(const double truth[FIVE_STATE_RATES] = FIVE_STATE_TRUTH) {
    useBindingScheme(0.1f);
    monitoredstate[3] = 0;
    monitoredstate[4] = 1;
    kconc1[2][3] = 1;
    setFiveStateRates(truth);
    for (int i = 0; i < FIVE_STATE_LENGTH; ++i) fp_stim[1][i] = fiveStatePulse(i);
    loadResponse(FIVE_STATE_LENGTH, FIVE_STATE_LENGTH - 10, fiveStatePulse, fiveStateExactResponse(truth));
    fractolerance = 1e-6;
    wave_numiterations = 5000;
    wave_numrestarts = 3;
}

}  // namespace ivale::testing
