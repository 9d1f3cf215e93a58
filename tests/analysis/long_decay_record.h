// A long recorded decay for the response fits: 1.2e6 samples at 0.001 ms,
// 100 ms at 0 pA, then a decay of -100 pA with a time constant of 200 ms onto
// -300 pA, with noise of 1 pA (a fixed stream). A one-exponential fit over
// it can run off along the valley where amplitude and time constant grow
// together (the exponential becoming a line).
#pragma once

#include <cmath>
#include <random>

#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"

namespace ivale::testing {

// Writes the record into fp_output and sets the interval and length.
inline void writeLongDecayRecord() {
    adinterval = 0.001f;
    ul_length = 1200000;
    std::mt19937 generator(77);
    std::normal_distribution<double> noise(0.0, 1.0);
    for (int i = 0; i < ul_length; ++i) {
        const double t = i * 0.001;
        const double v = t < 100.0 ? 0.0 : -300.0 - 100.0 * std::exp(-(t - 100.0) / 200.0);
        fp_output[i] = static_cast<float>(v + noise(generator));
    }
    holdTrace();
}

}  // namespace ivale::testing
