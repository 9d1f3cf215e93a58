// Sizes the numerics and the program's arrays share: states of a model,
// stimulus rows, samples of a trace, dwell-list capacities.
#pragma once

namespace ivale {

constexpr int NUM_STATES = 20;              // states 1..20
// Capacity in samples of every trace array; `ul_length` samples are in use.
constexpr int MAXDATAPTS = 2000001;
constexpr int NUM_STIM_PROFILES = 7;        // row 0 voltage (V), rows 1..6 drugs (M)
constexpr int MAX_DWELLS = 1000000;         // capacity of each dwell list
constexpr int DWT_CAPACITY = 3000000;       // entries of the dwell record list

}  // namespace ivale
