// Fit limits shared by every fit: per fit a table of 100 (lower, upper) pairs,
// entry p for fit parameter p (numbered from 1, at most 72 on the panel);
// fixed flags and seeds; and the switches that make the fits use them.
// The simplex engine's working table `hiloparameter` is declared with the
// engine; the fits copy their own table into it.
#pragma once

namespace ivale {

constexpr int FIT_LIMIT_ROWS = 100;

extern double an_hiloparameter[FIT_LIMIT_ROWS][2];      // exponential fits (1 to 3)
extern double DR_hiloparameter[FIT_LIMIT_ROWS][2];      // dose-response Hill fit (6)
extern double varsub_hiloparameter[FIT_LIMIT_ROWS][2];  // sublevel variance fit (7)
extern double var1_hiloparameter[FIT_LIMIT_ROWS][2];    // variance parabola (-7)
extern double sc_hiloparameter[FIT_LIMIT_ROWS][2];      // dwell-time likelihood fit (8)
extern double spec_hiloparameter[FIT_LIMIT_ROWS][2];    // power spectrum (-8)
extern double wave_hiloparameter[FIT_LIMIT_ROWS][2];    // waveform fit of the rates (10)

// Fixed flags and seeds of every fit but the waveform fit, and the waveform
// fit's own.
extern int fixedvar[FIT_LIMIT_ROWS];
extern double fvparameters[FIT_LIMIT_ROWS];
extern int wave_fixedvar[FIT_LIMIT_ROWS];
extern double wave_fvparameters[FIT_LIMIT_ROWS];

// Rows of the waveform tables: the rate code each row belongs to (0: not yet
// given to a rate) and whether its fixed flag was set by a constraint rather
// than by the user.
extern int wave_limitcodes[FIT_LIMIT_ROWS];
extern int wave_fixedbyconstraint[FIT_LIMIT_ROWS];

extern int FITLIMITS;          // fits keep their parameters within the limits, 0
extern int FIXED;              // fits hold flagged parameters at their seeds, 0
extern int AUTOFITPARMS;       // fits find their starting values, 1
extern int WAVE_FITLIMITS;     // the waveform fit applies its limits, 1
extern int WAVE_FIXED;         // the waveform fit's fixed column is enabled, 1
extern int WAVE_AUTOFITPARMS;  // shown and stored only, 0

}  // namespace ivale
