// Stimulus builders: waveforms added to one profile of the stimulus block.
//
// Each builder adds to what the profile holds (never replaces it) and touches
// only samples 0 .. length - 1. A time of T ms lies at sample msToSamples(T);
// a window from a start to a stop time covers the samples from the index of
// the start up to the index of the stop minus one. Windows that begin before
// the record or end after it are cut to the record; the waveform inside keeps
// its own time (a ramp that starts before sample 0 enters the record part way
// up). Times inside a phase are counted in double precision from the phase's
// start.
//
// These routines know nothing of panels; the stimulus panel's callbacks read
// the settings and report the status in a popup.
#pragma once

namespace ivale {

enum class StimBuild : int {
    Ok = 0,
    BadSampleInterval,   // sample interval not above 0 ms: no sample index exists
    BadTrainInterval,    // train interval not above 0 ms
    StopPastEnd,         // exponential step: stop index not below the record length
};

// The exponential waveform: one or two decaying components, an optional
// rising phase and an additive offset (the steady-state value).
struct ExpWaveform {
    int components = 1;      // num_exponentials: 1 or 2
    int rise = 0;            // exponential_rise: nonzero adds the rising phase
    float amplitude1 = 1.0f, amplitude2 = 1.0f;   // V or M
    float tau1 = 1.0f, tau2 = 1.0f;               // ms
    float tauRise = 0.1f;                         // ms
    float offset = 1.0f;                          // V or M
};

// True when the settings describe a waveform: a component count of 1 or 2 and
// nonzero time constants for every term the row uses.
bool expWaveformDefined(const ExpWaveform& w);
// Value t ms after the waveform's start (settings must be defined).
double expWaveformValue(const ExpWaveform& w, double t);

// Manual step: amplitude on [start, stop) or, with ramp nonzero, a linear
// ramp from 0 at the start sample rising by amplitude / (e - s) per sample.
StimBuild addManualStep(float* profile, int length, float interval, float start, float stop,
                        float amplitude, int ramp);

// Exponential step: amplitude * (1 - exp(-t / tauRise)) on [start, stop), then
// amplitude * exp(-t / tauDecay) from stop to the end of the record, t
// restarting at the stop. Refused (StopPastEnd, nothing added) when the stop
// index is not below length. A time constant not above 0 is an instantaneous
// edge: the rise reaches the amplitude at once and the decay adds nothing.
StimBuild addExpStep(float* profile, int length, float interval, float start, float stop,
                     float amplitude, float tauRise, float tauDecay);

// Exponential waveform from `start` to the end of the record; nothing is
// added when the settings describe no waveform.
StimBuild addExpWaveform(float* profile, int length, float interval, float start,
                         const ExpWaveform& w);

// Pulse train.
struct PulseTrain {
    int steps = 1;              // train_steps: number of pulses
    float start = 100.0f;       // train_start, ms
    float interval = 1.0f;      // train_interval between pulse starts, ms
    int shape = 1;              // train_step_exp: 0 step pulses, else exponential waveform
    int edges = 1;              // train_rise: step pulses with exponential edges (1) or square (0)
    // Step pulses: length stepStop - stepStart, amplitude and edge time constants.
    float stepStart = 1.0f, stepStop = 99.0f, amplitude = 0.005f;
    float tauRise = 5.0f, tauDecay = 5.0f;
    ExpWaveform wave;           // exponential pulses
};

// Pulse n starts at start + n * interval. A step pulse whose stop index is not
// below length is skipped; an exponential-edged pulse decays to the end of the
// record; exponential pulses run to the end of the record. Pulses superimpose.
StimBuild addPulseTrain(float* profile, int length, float interval, const PulseTrain& train);

}  // namespace ivale
