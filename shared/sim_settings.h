// Simulation, stimulus, noise, filter and autosave settings of the simulation
// core. Start values are those held before "config.mod" is read; a setting the
// parameter file does not supply keeps its start value.
#pragma once

#include "engine/ms_to_samples.h"
#include "shared/owned.h"

namespace ivale {

// ---- simulation and run settings
// The grid of the next run and of the stimulus (and of a trace read, which
// sets them): samples in use, 10240; ms per sample, 0.01. Written by the
// trace's owner (shared/held_trace.h).
extern IVALE_OWNED(TRACE) int ul_length;
extern IVALE_OWNED(TRACE) float adinterval;
extern int i_IntegrateMonteCarlo;     // 0 fixed-step Runge-Kutta, 1 Monte Carlo, 2 adaptive Runge-Kutta; 1
extern int ul_numevents;              // channels per Monte Carlo run, 1
extern int numpasses;                 // runs per simulation, 1
extern int i_runinterval;             // agonist-free interval segments after each Monte Carlo run, 1
extern int i_pApS;                    // output unit: 0 open channels, 1 pS, 2 pA, 3 probability; 1
extern int i_valence;                 // 1
extern int i_reseedsimulation;        // flag, 1
extern int i_showalltraces;           // flag, 1
extern int i_autoanalyze;             // flag, 0
extern int CALCEQUILPROB;             // flag, 0
extern int VARIABLEAMPLITUDE;         // flag, 0
extern int i_startstate;              // stored in the parameter file only, 0
extern float f_ampstd;                // channels, 0.0
extern float f_voltage;               // mV, holding potential, 0.0
extern float f_voltage_rev;           // mV, reversal potential, 0.0
extern float f_integrationsteps;      // step of the fixed-step method, 0.005
extern float f_integrationsteps_RK5;  // precision of the adaptive method, 0.0005
extern float f_fracstep;              // 1e-05
extern int NUMRETRY;                  // 0
extern float k_zero;                  // 1e-07
extern float zero;                    // 1e-12
extern int openstate;                 // state number, 3
extern float f_numchannels;           // 1.0
extern float f_openamp;               // 1.0
extern int numdatapts;                // samples, 10240
extern int WAVEFORMFITTING;           // flag, 0
extern int WAVEEQUILPROB;             // flag, 1
extern int STOPRUN;                   // flag, 1
extern int SIMULATIONFAILED;          // flag, 0
extern int RK5_DATA;                  // 0
extern int RK5_delay;                 // 0
extern double d_randnum;              // last uniform deviate of the Monte Carlo paths, 1.0

// ---- stimulus settings
// The mode of the protocol in place (core/stimulus_protocol.h, its owner):
// 1 automatic, 2 manual, 3 exponential, 4 from file; 0 none (until "config.mod").
extern IVALE_OWNED(STIMULUS) int STIM_MODE;
extern int current_stim;              // profile 0 to 6, 1
extern int autodrugvolt;              // 0 the automatic step drives drug 1, 1 the voltage
// The automatic step's filter switch and the stimulus filter's cut-off:
// their owner is the protocol's (core/stimulus_protocol.h).
extern IVALE_OWNED(STIMULUS) int autofilter;   // flag, 0
extern int STEPRAMP;                  // flag, 0
extern int LOGLIN;                    // flag, 0
extern int SCRIPT;                    // flag, 0
extern float AutoStepAmplitude;       // V or M, 0.005
extern float AutoStepStart;           // ms, 1.0
extern float AutoStepStop;            // ms, 99.0
extern float ManualStepAmplitude;     // V or M, 0.005
extern float ManualStepStart;         // ms, 1.0
extern float ManualStepStop;          // ms, 99.0
extern float StepTauRise;             // ms, 5.0
extern float StepTauDecay;            // ms, 5.0
extern float ExpTau1;                 // ms, 1.0
extern float ExpTau2;                 // ms, 1.0
extern float ExpAmplitude1;           // V or M, 1.0
extern float ExpAmplitude2;           // V or M, 1.0
extern float ExpOffset;               // V or M, 1.0
extern float ExpTauRise;              // ms, 0.1
extern float ExpStart;                // ms, 10.0
extern int num_exponentials;          // 1
extern int exponential_rise;          // flag, 0
extern int train_rise;                // 1
extern int train_step_exp;            // 1
extern int train_steps;               // 1
extern float train_start;             // ms, 100.0
extern float train_interval;          // ms, 1.0
extern IVALE_OWNED(STIMULUS) float LPFilterCutoff;   // kHz, 1.0
extern int LPBW_pole;                 // stored in the parameter file only, 0
extern int i_numstimuluswritepts;     // samples, 2000001
// Flags of the protocol in place (core/stimulus_protocol.h): a protocol was
// built or read; the block holds the stimulus file's protocol as read.
extern IVALE_OWNED(STIMULUS) int STIMULUS_PRESENT;          // 0
extern IVALE_OWNED(STIMULUS) int STIMULUS_PROFILE_LOADED;   // 0
// Multi-sweep stimulus table: row s is sweep s + 1 with concentration, change
// per sweep, drug number, voltage, change per sweep and duration.
extern float fst[49][6];

// ---- noise, filter and autosave
extern int AUTONOISE;                 // flag, 0
extern char AUTOFILTER;               // char flag, 0
extern float f_STD;                   // trace units, 1.0
extern float Fc_cutoff;               // kHz, 2.0
extern float f_filt_mean;             // 0.0
extern int AUTOSAVE;                  // flag, 0
extern int AUTOSAVEFILETYPE;          // 0 ASCII, 1 ABF; 1

// Sample index of `timeMs` at the shared sample interval `adinterval`.
int msToSamples(double timeMs);

}  // namespace ivale
