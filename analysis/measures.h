// Response measures of one trace: baseline, peak, integral and coastline,
// rise time and slope, decay time, width and latency, steepest change, and
// the rise time of the waveform-average panel. Positions are sample indices
// into 0-based float traces; times are in ms. Every window is clamped to the
// record (the trace held: samples 0 .. traceLength() - 1, each at
// traceInterval() ms, held_trace.h) before it is measured.
#pragma once

#include "analysis/analysis_state.h"   // baseline, fpeak, ipeakposition, integral, ...

namespace ivale {

// Analysis graph cursor positions; element 1: the peak or fit start sample.
extern int cursor[10];

// Rise
extern float fracrisestart, fracriseend;   // 0.1, 0.9
extern float risestart, riseend, risetime, slope;
extern int slopecounter, i_risestartposition, i_riseendposition;

// Waveform-average rise
extern float wavefracrisestart, wavefracriseend, waveanalysispos;  // 0.2, 0.8, 1.0
extern float wavepeak, wavebaseline;
extern int waveipeakposition;                                       // 10
extern float waverisestart, waveriseend, waverisetime;
extern int wavei_risestartposition, wavei_riseendposition;

// Decay, width and latency
extern float fracdecaytime;      // fraction of the amplitude lost (0.62)
extern int numdecaytestpts;      // running mean of the decay search (3 in every call)
extern float decaystart, decayend, decayrise, decay, fdecay, f_halfwidth;
extern int decayendposition, decayriseposition;
extern float latencyfrac;   // 0.1
extern float riselatency;
extern int latencystartposition;

int analyzebaseline(int start, int n);
void analyzepeak(const float* trace, int nsearch, int start, float base, float navg);
float analyzeintegral(const float* trace, int start, int n, float base);
void analyzerisetime();
void analyzewaverisetime();
void analyzefracdecay();
int analyzederivative(const float* trace, int unused, int start, int end, int lag);

}  // namespace ivale
