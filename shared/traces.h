// Traces, stimulus, occupancies and dwell-time lists: the large arrays of the
// shared state. The statics are zero-filled at load (no page is touched until
// written); the 1-based vectors and the occupancy matrix are allocated once at
// start-up at full capacity, so no run allocates trace memory.
#pragma once

#include "engine/dimensions.h"
#include "shared/owned.h"

namespace ivale {

// Output trace, samples 0 .. MAXDATAPTS - 1, in the output unit `i_pApS`:
// the trace held, written by its owner (shared/held_trace.h).
extern IVALE_OWNED(TRACE) float fp_output[MAXDATAPTS];
// Stimulus block: profile 0 membrane voltage (V), profiles 1..6 drug
// concentrations (M). The protocol in place, written only by its owner
// (core/stimulus_protocol.h).
extern IVALE_OWNED(STIMULUS) float fp_stim[NUM_STIM_PROFILES][MAXDATAPTS];
// Adaptive Runge-Kutta points: time in ms and output value; RKnumpts in use.
extern float fp_x[MAXDATAPTS];
extern float fp_y[MAXDATAPTS];
extern float fp_spline[MAXDATAPTS + 1];
extern int RKnumpts;

// Dwell record list: row 0 value, row 1 tag (segment start -999999.0,
// closed 1.0, open the amplitude class, segment end -2000000.0); i_numdwt used.
extern float f_dwtfile[2][DWT_CAPACITY];
extern int i_numdwt;
// Open, closed and first-latency dwell times (ms) with their float counters.
extern float f_opentimes[MAX_DWELLS];
extern float f_closedtimes[MAX_DWELLS];
extern float f_latencies[MAX_DWELLS];
extern float f_numopens, f_numcloses, f_numlatencies;

// Occupancy matrix, states [1..20] by columns [1..MAXDATAPTS + 1].
extern float** y;
// Run vectors [1..MAXDATAPTS]: variance, mean and last run of a series, and
// the running mean and successive-difference variance of an analysed series.
extern float* f_var;
extern float* f_ave;
extern float* fp_lastrun;
extern float* f_var1;
extern float* f_ave1;
extern float* fp_lastrun1;

}  // namespace ivale
