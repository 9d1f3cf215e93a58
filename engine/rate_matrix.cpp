/*
 * Forms the effective rate of each transition from the working matrix, its drug concentrations and
 * its voltage factor, and checks those rates over stimulus samples. LiveRates::build lists the
 * nonzero entries once, and refresh recomputes their effective rates only when a stimulus row some
 * rate depends on has changed, computing one voltage factor per distinct valence. ratesFiniteOver
 * and fastestExitOver share the per-rate bounds built from the stimulus ranges; the bounds let
 * most rates pass without a pass over every sample. The remaining functions turn a FastestExit or
 * a refused pair into the text a run shows.
 */
#include "engine/rate_matrix.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>


namespace ivale {

double voltageFactor(float z, float volts, float temperature) {
    // The exponent is formed in double. For example, z = 1, V = 0.025 V and 25 degrees give 11603
    // * 0.025 / 298.16 ≈ 0.973, so the factor is about 2.65.
    return std::exp(static_cast<double>(11603.0f) * z * volts / (temperature + 273.16));
}

std::uint8_t drugMaskOf(const RateSet& rates, int i, int j) {
    std::uint8_t m = 0;
    // Bit c holds drug c, which leaves bit 0 free; LiveRates::rows uses bit 0 for the voltage row.
    for (int c = 1; c <= 6; ++c)
        if (rates.conc[c][i][j] != 0) m |= static_cast<std::uint8_t>(1u << c);
    return m;
}

float effectiveRate(const RateSet& rates, StimulusRows stim, int i, int j, long t) {
    // The lambdas are lazy: a concentration is read only for a flagged drug, and the exponential
    // is formed only when the mode is exactly 1. stimAt limits t to the rows.
    return effectiveRateOf(
        rates.k[i][j], drugMaskOf(rates, i, j), rates.ivolt[i][j] == 1, [&](int c) { return stimAt(stim, c, t); },
        [&] { return voltageFactor(rates.volt1[i][j], stimAt(stim, 0, t), rates.temperature); });
}

void LiveRates::build(const RateSet& set, StimulusRows stimRows) {
    stimulus = stimRows;
    temperature = set.temperature;
    count = 0;
    zCount = 0;
    rows = 0;
    // Setting -1 makes the next update call refresh, and refresh then skips its unchanged-stimulus
    // shortcut.
    sample = -1;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (set.k[i][j] == 0.0f) continue;
            LiveRate& r = rate[count++];
            // Resets the slot so that no zGroup or flag left from an earlier build survives.
            r = LiveRate{};
            r.from = i;
            r.to = j;
            r.k = set.k[i][j];
            r.drugs = drugMaskOf(set, i, j);
            rows |= r.drugs;
            if (set.ivolt[i][j] == 1) {
                r.volt = true;
                rows |= 1u;
                const float zi = set.volt1[i][j];
                int g = 0;
                while (g < zCount && !(z[g] == zi)) ++g;
                if (g == zCount) z[zCount++] = zi;
                r.zGroup = g;
            }
        }
}

bool LiveRates::refresh(long t) {
    // Only rows some rate depends on are compared. If all of them are unchanged, eff is still
    // valid for t, so only the sample moves.
    if (sample >= 0) {
        bool same = true;
        for (int row = 0; row < NUM_STIM_PROFILES && same; ++row)
            if ((rows >> row) & 1u) same = stimAt(stimulus, row, t) == stim[row];
        if (same) {
            sample = t;
            return false;
        }
    }
    sample = t;
    // Every row is stored, so the next comparison has a value for each row in `rows`.
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) stim[row] = stimAt(stimulus, row, t);
    std::array<double, CAPACITY> vf;
    // One exponential per valence group instead of one per rate.
    for (int g = 0; g < zCount; ++g) vf[g] = voltageFactor(z[g], stim[0], temperature);
    for (int n = 0; n < count; ++n) {
        const LiveRate& r = rate[n];
        eff[n] = effectiveRateOf(
            r.k, r.drugs, r.volt, [&](int c) { return stim[c]; }, [&] { return vf[r.zGroup]; });
    }
    return true;
}

namespace {

// fabs of NaN compares false, so NaN and both infinities fail this test.
bool finiteFloat(float x) { return std::fabs(x) <= FLT_MAX; }

// The larger of two voltage factors; NaN when either is.
double largerFactor(double a, double b) { return std::isnan(a) || std::isnan(b) ? a + b : std::max(a, b); }

// Whether the effective rate of `r` is a finite float at every sample
// first .. last, formed as the solvers form it wherever a stimulus value it
// depends on changes.
bool finiteAtEverySample(const LiveRates& rates, const LiveRate& r, long first, long last) {
    // Bit 0 stands for voltage, bits 1..6 for the drugs, matching LiveRates::rows.
    const std::uint8_t rows = r.drugs | (r.volt ? 1u : 0u);
    StimulusRows stim = rates.stimulus;
    for (long t = first; t <= last; ++t) {
        // The first sample is always formed. A later sample whose dependent values equal the
        // previous sample's gives the same rate, so it is skipped.
        bool same = t > first;
        for (int row = 0; row < NUM_STIM_PROFILES && same; ++row)
            if ((rows >> row) & 1u) same = stim[row][t] == stim[row][t - 1];
        if (same) continue;
        const float e = effectiveRateOf(
            r.k, r.drugs, r.volt, [&](int c) { return stim[c][t]; },
            [&] { return voltageFactor(rates.z[r.zGroup], stim[0][t], rates.temperature); });
        if (!finiteFloat(e)) return false;
    }
    return true;
}

// The largest magnitude over samples first .. last of every drug row that
// some rate depends on, and the range of the voltage; a NaN sample makes the
// row's value NaN.
struct StimulusRanges {
    std::array<float, NUM_STIM_PROFILES> big{};
    float low = 0.0f, high = 0.0f;
};

StimulusRanges stimulusRangesOver(const LiveRates& rates, long first, long last) {
    StimulusRanges ranges;
    auto& big = ranges.big;
    float& low = ranges.low;
    float& high = ranges.high;
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) {
        // A row no rate depends on keeps big 0 and, for row 0, low and high 0.
        if (!((rates.rows >> row) & 1u)) continue;
        float m = 0.0f;
        for (long t = first; t <= last; ++t) {
            const float x = rates.stimulus[row][t];
            if (row == 0) {
                if (t == first || x < low) low = x;
                if (t == first || x > high) high = x;
                // A NaN voltage makes both ends NaN, so the voltage factor and the bound are NaN
                // and the rate goes on to the sample-by-sample check.
                if (std::isnan(x)) {
                    low = high = x;
                    break;
                }
                continue;
            }
            const float v = std::fabs(x);
            // Written as !(v <= m) so that a NaN magnitude is also taken, after which the scan
            // stops.
            if (!(v <= m)) {
                m = v;
                if (std::isnan(v)) break;
            }
        }
        big[row] = m;
    }
    return ranges;
}

// The rate `r` as the solvers form it in single precision, each factor at its
// largest magnitude over the samples of `ranges` (the voltage factor, whose
// exponent is linear in the voltage, at one end of its range). Each rounding
// is monotone, so no sample's rate is larger.
float rateBound(const LiveRates& rates, const LiveRate& r, const StimulusRanges& ranges) {
    // The magnitude of k is used, so a negative entry is bounded as well.
    return effectiveRateOf(
        std::fabs(r.k), r.drugs, r.volt, [&](int c) { return ranges.big[c]; },
        [&] {
            const float z = rates.z[r.zGroup];
            // The exponent is linear in V, so the factor's largest value over [low, high] lies at
            // one end. The sign of z decides which end, and largerFactor takes that one.
            return largerFactor(voltageFactor(z, ranges.low, rates.temperature),
                                voltageFactor(z, ranges.high, rates.temperature));
        });
}

// Samples past the rows' last index MAXDATAPTS - 1 are never read.
long clampedLast(long last) { return std::min(last, static_cast<long>(MAXDATAPTS) - 1); }

}  // namespace

bool ratesFiniteOver(const LiveRates& rates, long first, long last, int& from, int& to) {
    if (first < 0) first = 0;
    last = clampedLast(last);
    // An empty range holds no rate to refuse.
    if (last < first) return true;
    const StimulusRanges ranges = stimulusRangesOver(rates, first, last);
    for (int n = 0; n < rates.count; ++n) {
        const LiveRate& r = rates.rate[n];
        // A finite bound clears the rate. Where it is not finite, the factors
        // may take their largest values at different samples: the rate is
        // formed sample by sample before it is refused.
        if (finiteFloat(rateBound(rates, r, ranges)) || finiteAtEverySample(rates, r, first, last)) continue;
        // Rates are visited in build order, so the pair named is the first one in row order.
        from = r.from;
        to = r.to;
        return false;
    }
    return true;
}

bool ratesFiniteAt(const RateSet& rates, StimulusRows stim, long t, int& from, int& to) {
    // Works from the RateSet at one sample, without bounds or LiveRates.
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (rates.k[i][j] == 0.0f) continue;
            if (!finiteFloat(effectiveRate(rates, stim, i, j, t))) {
                from = i;
                to = j;
                return false;
            }
        }
    return true;
}

FastestExit fastestExitOver(const LiveRates& rates, long first, long last) {
    FastestExit fastest;
    if (first < 0) first = 0;
    last = clampedLast(last);
    if (last < first) return fastest;
    const StimulusRanges ranges = stimulusRangesOver(rates, first, last);
    double sum[NUM_STATES + 1] = {};
    double largest[NUM_STATES + 1] = {};
    int to[NUM_STATES + 1] = {};
    for (int n = 0; n < rates.count; ++n) {
        const LiveRate& r = rates.rate[n];
        // A transition into the same state, or an entry not above 0, is not counted as an exit.
        if (r.from == r.to || r.k <= 0.0f) continue;
        const double bound = rateBound(rates, r, ranges);
        if (!(bound >= 0.0)) continue;   // not a number: refused as not finite
        sum[r.from] += bound;
        // The strict comparison keeps the first exit among equals. For example, exits of 100 and
        // 300 /s give sum 400, rate 300 and the second target.
        if (bound > largest[r.from]) {
            largest[r.from] = bound;
            to[r.from] = r.to;
        }
    }
    for (int s = 1; s <= NUM_STATES; ++s)
        if (sum[s] > fastest.exitSum) fastest = {s, to[s], largest[s], sum[s]};
    return fastest;
}

namespace {

std::string number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string rateNamed(const FastestExit& f) {
    // The parenthesis is left open; each caller appends its own text and closes it.
    return "The rate from state " + std::to_string(f.from) + " to state " + std::to_string(f.to) + " (" +
           number("%.3g", f.rate) + " /s";
}

}  // namespace

// For example, exitSum 10000 /s over a 500 ms sweep gives 5000 transitions.
double monteCarloTransitions(const FastestExit& f, double sweepMs) { return f.exitSum * sweepMs / 1000.0; }

std::string tooFastForMonteCarloMessage(const FastestExit& f, double sweepMs) {
    return rateNamed(f) + ") is too fast for Monte Carlo: a channel would change state up to " +
           number("%.2g", monteCarloTransitions(f, sweepMs)) + " times in this sweep of " + number("%g", sweepMs) +
           " ms, more than a run can simulate. Slow the rate, or use a Runge-Kutta method.";
}

std::string tooFastForStepMessage(const FastestExit& f, bool adaptive, double stepMs) {
    // The time constant in ms is 1000 / exitSum, so an exitSum of 400 /s gives 2.5 ms.
    const std::string named = rateNamed(f) + ", time constant " + number("%.3g", 1000.0 / f.exitSum) +
                              " ms out of state " + std::to_string(f.from) + ")";
    if (adaptive)
        return named + " is too fast for the adaptive Runge-Kutta method: its smallest step (" +
               number("%.3g", stepMs) + " ms) is not much shorter than that time constant. Slow the rate, or use "
               "another method.";
    return named + " is too fast for the fixed-step Runge-Kutta method at a step of " + number("%.3g", stepMs) +
           " ms, which must be much shorter than that time constant. Slow the rate, or use a shorter Max Step Size.";
}

bool tooFastForStep(const FastestExit& f, double stepMs) { return f.exitSum * stepMs / 1000.0 > 0.5; }

std::string rateTooSmallMessage(int from, int to, double value) {
    // FLT_MIN is the smallest normalized float, shown with two significant digits.
    return "The rate from state " + std::to_string(from) + " to state " + std::to_string(to) + " is " +
           number("%.3g", value) + ", below the smallest rate a run or the Q matrix holds (" +
           number("%.2g", double(FLT_MIN)) + "); it would count as 0. Set it to 0, or to a larger rate.";
}

std::string rateNegativeMessage(int from, int to, double value) {
    return "The rate from state " + std::to_string(from) + " to state " + std::to_string(to) + " is " +
           number("%.3g", value) + " /s: a rate is never below 0. Set it to 0 or above.";
}

std::string rateNegativeMessage(int from, int to, double value, double kept) {
    return "The rate from state " + std::to_string(from) + " to state " + std::to_string(to) + " cannot be " +
           number("%.3g", value) + " /s: a rate is never below 0. It stays " + number("%.3g", kept) + ".";
}

std::string rateNotFiniteMessage(int from, int to) {
    return "The rate from state " + std::to_string(from) + " to state " + std::to_string(to) +
           " is not a finite number under this stimulus (check the rate, its concentration and voltage "
           "dependence and the temperature).";
}

}  // namespace ivale
