// Capacities of the trace arrays, which readers, writers and the numerics
// share with the shared state.
#pragma once

namespace ivale {

// Capacity in samples of every trace array; `ul_length` samples are in use.
constexpr int MAXDATAPTS = 2000001;
constexpr int NUM_STIM_PROFILES = 7;        // row 0 voltage (V), rows 1..6 drugs (M)

}  // namespace ivale
