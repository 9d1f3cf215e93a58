// Stimulus builders: steps, ramps, exponential steps, exponential waveforms
// and pulse trains added to one stimulus profile.
#include "engine/stim_builders.h"

#include <algorithm>
#include <cmath>

#include "engine/ms_to_samples.h"

namespace ivale {
namespace {

// Sample index of a time, as a wide integer so that times far outside the
// record neither overflow nor wrap; the callers cut it to the record.
long long sampleAt(double ms, float interval) { return msToSamples(ms, interval); }

// The upper bound is length itself, not length - 1: a clamped end index serves only as a loop
// bound, so a window reaching past the record still ends at the last sample.
long long clampToRecord(long long index, int length) {
    return std::clamp<long long>(index, 0, length);
}

// Rejects NaN, infinities and intervals of 0 or less, because every sample index divides a time by
// this interval.
bool validInterval(float interval) { return std::isfinite(interval) && interval > 0.0f; }

// Adds value(t) to samples [from, to) of the profile, cut to the record; t is
// the time in ms since sample `origin`, the phase's own start.
template <typename F>
void addPhase(float* profile, int length, float interval, long long origin, long long from,
              long long to, F value) {
    // Times are counted from origin rather than from the clamped start a, so a phase cut at sample
    // 0 keeps its own time: with origin -10 and an interval of 0.5 ms, sample 0 gets t = 5 ms.
    const long long a = clampToRecord(from, length);
    const long long b = clampToRecord(to, length);
    const double dt = interval;
    for (long long i = a; i < b; ++i) {
        const double t = static_cast<double>(i - origin) * dt;
        profile[i] += static_cast<float>(value(t));
    }
}

// Exponential edges of a step; a time constant not above 0 is instantaneous.
double riseFactor(double t, float tau) { return tau > 0.0f ? 1.0 - std::exp(-t / tau) : 1.0; }
// A decay time constant of 0 or less returns 0, so the falling phase adds nothing and the pulse
// ends at once.
double decayFactor(double t, float tau) { return tau > 0.0f ? std::exp(-t / tau) : 0.0; }

// Exponential step with the window [s, e) (e < length checked by callers).
void addExpStepWindow(float* profile, int length, float interval, long long s, long long e,
                      float amplitude, float tauRise, float tauDecay) {
    const double a = amplitude;
    // The decay phase restarts its time at e, where its factor is 1. It therefore begins at the
    // full amplitude, however far the rise had got by sample e - 1.
    addPhase(profile, length, interval, s, s, e,
             [&](double t) { return a * riseFactor(t, tauRise); });
    addPhase(profile, length, interval, e, e, length,
             [&](double t) { return a * decayFactor(t, tauDecay); });
}

}  // namespace

// Only component counts of 1 and 2 describe a waveform. tauRise is checked only when the rising
// phase is on, because only then does it divide a time.
bool expWaveformDefined(const ExpWaveform& w) {
    if (w.components == 1)
        return w.tau1 != 0.0f && (w.rise == 0 || w.tauRise != 0.0f);
    if (w.components == 2)
        return w.tau1 != 0.0f && w.tau2 != 0.0f && (w.rise == 0 || w.tauRise != 0.0f);
    return false;
}

// With the rise on, the exponential terms cancel at t = 0, so the waveform starts at its offset:
// for a1 = 1, a2 = 2 and offset 1, v(0) = 1 + 2 - 3 + 1 = 1.
double expWaveformValue(const ExpWaveform& w, double t) {
    const double a1 = w.amplitude1, a2 = w.amplitude2, o = w.offset;
    double v = a1 * std::exp(-t / w.tau1);
    if (w.components == 2) v += a2 * std::exp(-t / w.tau2);
    if (w.rise != 0) {
        const double sum = w.components == 2 ? a1 + a2 : a1;
        v -= sum * std::exp(-t / w.tauRise);
    }
    return v + o;
}

StimBuild addManualStep(float* profile, int length, float interval, float start, float stop,
                        float amplitude, int ramp) {
    if (!validInterval(interval)) return StimBuild::BadSampleInterval;
    // Both ends go through the same conversion, so the window covers the samples from s up to e -
    // 1.
    const long long s = sampleAt(start, interval), e = sampleAt(stop, interval);
    // An empty or reversed window adds nothing and still counts as success.
    if (e <= s) return StimBuild::Ok;
    const long long a = clampToRecord(s, length), b = clampToRecord(e, length);
    if (ramp == 0) {
        for (long long i = a; i < b; ++i) profile[i] += amplitude;
    } else {
        // The slope uses the unclipped s and e, so a ramp cut by the record keeps its height. For
        // s = 0, e = 4 and an amplitude of 1 the samples get 0, 0.25, 0.5 and 0.75.
        const double slope = static_cast<double>(amplitude) / static_cast<double>(e - s);
        for (long long i = a; i < b; ++i)
            profile[i] += static_cast<float>(static_cast<double>(i - s) * slope);
    }
    return StimBuild::Ok;
}

StimBuild addExpStep(float* profile, int length, float interval, float start, float stop,
                     float amplitude, float tauRise, float tauDecay) {
    if (!validInterval(interval)) return StimBuild::BadSampleInterval;
    const long long s = sampleAt(start, interval), e = sampleAt(stop, interval);
    // Only the stop is checked. A start before the record is cut to sample 0 inside addPhase.
    if (e >= length) return StimBuild::StopPastEnd;
    addExpStepWindow(profile, length, interval, s, e, amplitude, tauRise, tauDecay);
    return StimBuild::Ok;
}

StimBuild addExpWaveform(float* profile, int length, float interval, float start,
                         const ExpWaveform& w) {
    if (!validInterval(interval)) return StimBuild::BadSampleInterval;
    if (!expWaveformDefined(w)) return StimBuild::Ok;
    const long long s = sampleAt(start, interval);
    addPhase(profile, length, interval, s, s, length,
             [&](double t) { return expWaveformValue(w, t); });
    return StimBuild::Ok;
}

StimBuild addPulseTrain(float* profile, int length, float interval, const PulseTrain& train) {
    if (!validInterval(interval)) return StimBuild::BadSampleInterval;
    if (!(std::isfinite(train.interval) && train.interval > 0.0f))
        return StimBuild::BadTrainInterval;
    // The width comes from the difference between stop and start, so every step pulse spans the
    // same number of samples wherever it begins.
    const long long width = sampleAt(static_cast<double>(train.stepStop) - train.stepStart,
                                     interval);
    const bool waveOk = expWaveformDefined(train.wave);
    for (long long n = 0; n < train.steps; ++n) {
        // Each start is computed from n instead of being summed pulse by pulse, so rounding does
        // not build up over a long train.
        const double t0 = train.start + static_cast<double>(n) * train.interval;
        const long long s = sampleAt(t0, interval);
        if (s >= length) break;   // pulse starts only move later
        if (train.shape != 0) {
            if (waveOk)
                addPhase(profile, length, interval, s, s, length,
                         [&](double t) { return expWaveformValue(train.wave, t); });
            continue;
        }
        const long long e = s + width;
        // A pulse whose end index falls past the record is left out whole, not cut short.
        if (e >= length) continue;
        // Any edges value other than 0 or 1 adds nothing for step pulses.
        if (train.edges == 1) {
            addExpStepWindow(profile, length, interval, s, e, train.amplitude, train.tauRise,
                             train.tauDecay);
        } else if (train.edges == 0) {
            const double a = train.amplitude;
            addPhase(profile, length, interval, s, s, e, [&](double) { return a; });
        }
    }
    return StimBuild::Ok;
}

}  // namespace ivale
