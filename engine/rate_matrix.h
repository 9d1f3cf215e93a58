// The effective rate of a transition and the live rates of a run.
//
// A run's rates come as a `RateSet`: the working matrix `k` with its
// dependence (drug flags, voltage modes and valences, [1..20][1..20]) and the
// temperature, read where the caller holds them. The effective rate (i, j) at
// stimulus sample t is k[i][j] times the concentration of every drug flagged
// for the pair, times exp(11603 z V / (temperature + 273.16)) when the pair's
// voltage mode is exactly 1 (z = valence of the pair, V = stimulus row 0 in
// volts). The factor is single precision, the exponent double. Every solver
// forms it through `effectiveRateOf`.
//
// `LiveRates` is the same definition prepared for long runs: the list of
// nonzero entries of `k` with their dependence, whose effective rates are
// recomputed only when a stimulus value they depend on changes, and the voltage
// factor once per distinct valence.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/dimensions.h"

namespace ivale {

// The working set of a run, [1..20][1..20] each.
struct RateSet {
    const float* const* k = nullptr;       // s-1, or M-1 s-1 per flagged drug
    const int* const* conc[7] = {};        // drug flags by drug c = 1..6 (entry 0 unused)
    const int* const* ivolt = nullptr;     // voltage mode
    const float* const* volt1 = nullptr;   // valence z of mode 1
    float temperature = 25.0f;             // degrees C
};

// The stimulus rows of a run: row 0 voltage (V), rows 1..6 drugs (M), each
// MAXDATAPTS samples.
using StimulusRows = const float (*)[MAXDATAPTS];

// Stimulus sample of row `row` at index t, with t limited to the rows
// (0 .. MAXDATAPTS - 1).
inline float stimAt(StimulusRows stim, int row, long t) {
    if (t < 0) t = 0;
    if (t > MAXDATAPTS - 1) t = MAXDATAPTS - 1;
    return stim[row][t];
}

// exp(11603.0 * z * V / (temperature + 273.16)), the exponent formed in double.
double voltageFactor(float z, float volts, float temperature);

// The effective rate of an entry k with drug flags `drugs` (bit c: drug c)
// and voltage mode 1 when `volt`: drug(c) gives the concentration of drug c,
// voltFactor() the voltage factor, each asked only when needed.
template <class Drug, class VoltFactor>
inline float effectiveRateOf(float k, std::uint8_t drugs, bool volt, Drug drug, VoltFactor voltFactor) {
    float f = 1.0f;
    if (drugs != 0)
        for (int c = 1; c <= 6; ++c)
            if ((drugs >> c) & 1u) f = f * drug(c);
    if (volt) f = static_cast<float>(f * voltFactor());
    return f * k;
}

// Drug flags of the pair (i, j) as bits 1..6.
std::uint8_t drugMaskOf(const RateSet& rates, int i, int j);

// Effective rate of the pair (i, j) at stimulus sample t.
float effectiveRate(const RateSet& rates, StimulusRows stim, int i, int j, long t);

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
    StimulusRows stimulus = nullptr;     // the rows the rates follow
    float temperature = 25.0f;

    // Collects every pair with k[i][j] != 0 (i, j = 1..20), in row order,
    // to follow the stimulus rows `stim`.
    void build(const RateSet& rates, StimulusRows stim);
    // Brings `eff` to sample t; recomputes only when a stimulus value that
    // some rate depends on differs from the one used last. Returns true when
    // the rates were recomputed.
    bool update(long t) { return t == sample ? false : refresh(t); }
    bool refresh(long t);
    // Forces the next update to recompute.
    void invalidate() { sample = -1; }
};

// Checks that every effective rate, formed in single precision as the
// solvers form it (effectiveRateOf), is a finite number a float holds at
// every stimulus sample first .. last: a factor beyond a float (a voltage
// factor, a product of concentrations) fails even where the rate it makes
// would be within one. Bounds each live rate by its factors at their largest
// magnitudes (the voltage factor at the lowest or the highest voltage,
// whichever its valence raises it at) and forms a rate whose bound is not
// finite sample by sample. On failure returns false and names the first
// offending pair in from, to.
bool ratesFiniteOver(const LiveRates& rates, long first, long last, int& from, int& to);
// Checks that every effective rate at stimulus sample t (every nonzero entry
// of k, in row order) is a finite number a float holds. On failure returns
// false and names the first offending pair in from, to.
bool ratesFiniteAt(const RateSet& rates, StimulusRows stim, long t, int& from, int& to);
// What a run or a Q-matrix solve refused for such a rate says.
std::string rateNotFiniteMessage(int from, int to);

// The fastest way out of a state over stimulus samples first .. last: the
// state whose exits' effective rates, each bounded as ratesFiniteOver bounds
// it, sum to the most (1/s), and the largest of those exits. A model without
// a rate gives state 0.
struct FastestExit {
    int from = 0, to = 0;
    double rate = 0.0;     // the largest exit of the state, 1/s
    double exitSum = 0.0;  // all exits of the state, 1/s
};
FastestExit fastestExitOver(const LiveRates& rates, long first, long last);
// The state changes a Monte Carlo channel could make in a sweep of sweepMs
// at that pace, and the limit beyond which a run refuses the rate (it could
// not end in any time a user waits).
double monteCarloTransitions(const FastestExit& f, double sweepMs);
inline constexpr double MONTE_CARLO_TRANSITION_LIMIT = 1e12;
std::string tooFastForMonteCarloMessage(const FastestExit& f, double sweepMs);
// Whether the exits of the state are too fast for an integration step of
// stepMs (the step longer than half their time constant), and what is said.
bool tooFastForStep(const FastestExit& f, double stepMs);
std::string tooFastForStepMessage(const FastestExit& f, bool adaptive, double stepMs);
// What a run or a Q-matrix solve refused for a rate below the smallest rate
// a float holds (it would count as 0) says.
std::string rateTooSmallMessage(int from, int to, double value);
// What a rate below 0 refused (typed into its box, or in a model a run is
// given) says; `kept` (when given) is the value that stays.
std::string rateNegativeMessage(int from, int to, double value);
std::string rateNegativeMessage(int from, int to, double value, double kept);

}  // namespace ivale
