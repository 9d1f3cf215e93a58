// The working rate matrix `k` and the effective rate of a transition.
//
// `kload` fills `k` from the 2D grid model, `kunload` writes it back; callers
// pair them as kload, change k, kunload. `kunload` touches only the links
// whose two states are switched on, and only the rates changed in `k`: a rate
// left as loaded keeps its double value. `tableload` fills the working set
// (k, the drug flags, the voltage modes and valences) from the table form. The effective rate (i, j) at stimulus
// sample t is k[i][j] times the concentration of every drug flagged for the
// pair, times exp(11603 z V / (temperature + 273.16)) when the pair's voltage
// mode is exactly 1 (z = kvolt1[i][j], V = stimulus row 0 in volts). The factor
// is single precision, the exponent double.
//
// `LiveRates` is the same definition prepared for long runs: the list of
// nonzero entries of `k` with their dependence, whose effective rates are
// recomputed only when a stimulus value they depend on changes, and the voltage
// factor once per distinct valence.
#pragma once

#include <array>
#include <cstdint>

#include "shared/shared_state.h"

namespace ivale {

void kload();
void kunload();
void tableload();

// Stimulus sample of row `row` at index t, with t limited to the rows
// (0 .. MAXDATAPTS - 1).
inline float stimAt(int row, long t) {
    if (t < 0) t = 0;
    if (t > MAXDATAPTS - 1) t = MAXDATAPTS - 1;
    return fp_stim[row][t];
}

// exp(11603.0 * z * V / (temperature + 273.16)), the exponent formed in double.
double voltageFactor(float z, float volts);

// Effective rate of the pair (i, j) at stimulus sample t.
float effectiveRate(int i, int j, long t);

// One nonzero entry of the working matrix and what it depends on.
struct LiveRate {
    int from = 0;
    int to = 0;
    float k = 0.0f;           // entry of the working matrix
    std::uint8_t drugs = 0;   // bit c set: multiplied by drug c (1..6)
    bool volt = false;        // voltage mode 1
    int zGroup = -1;          // index into LiveRates::z when volt
};

struct LiveRates {
    static constexpr int CAPACITY = NUM_STATES * NUM_STATES;
    int count = 0;
    std::array<LiveRate, CAPACITY> rate{};
    std::array<float, CAPACITY> eff{};   // effective rates at `sample`
    int zCount = 0;
    std::array<float, CAPACITY> z{};     // distinct valences of the voltage-dependent rates
    std::uint8_t rows = 0;               // bit r set: some rate depends on stimulus row r
    long sample = -1;                    // sample of `eff`, -1 before the first update
    std::array<float, NUM_STIM_PROFILES> stim{};  // stimulus values `eff` was formed with

    // Collects every pair with k[i][j] != 0 (i, j = 1..20), in row order.
    void build();
    // Brings `eff` to sample t; recomputes only when a stimulus value that
    // some rate depends on differs from the one used last. Returns true when
    // the rates were recomputed.
    bool update(long t) { return t == sample ? false : refresh(t); }
    bool refresh(long t);
    // Forces the next update to recompute.
    void invalidate() { sample = -1; }
};

// Checks that every effective rate stays finite over stimulus samples
// first .. last: bounds each live rate by |k| times the largest magnitude of
// its drugs and its voltage factor at the largest |V|. On failure returns
// false and names the first offending pair in from, to.
bool ratesFiniteOver(const LiveRates& rates, long first, long last, int& from, int& to);

}  // namespace ivale
