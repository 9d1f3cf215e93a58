// Single-channel analysis state: the per-class open-time lists of the last
// dwell-file import, the two dwell-time histograms, the display switches, the
// maximum-likelihood fit settings and results, the dwell-file import options,
// the histogram dialog's choices and the correlation settings.
//
// The working dwell lists themselves (f_opentimes, f_closedtimes and their
// float counters) are in core/traces.h.
#pragma once

#include "shared/traces.h"

namespace ivale {

// ---------------------------------------------------------------- dwell lists
// Resolved open times of all amplitude classes as left by the last DWT,
// conditional or ASCII import (index 0), and the raw open times of amplitude
// classes 1 to 5 of the last DWT import; ms, 0-based.
extern float f_opentimes0[MAX_DWELLS];
extern float f_opentimes1[MAX_DWELLS];
extern float f_opentimes2[MAX_DWELLS];
extern float f_opentimes3[MAX_DWELLS];
extern float f_opentimes4[MAX_DWELLS];
extern float f_opentimes5[MAX_DWELLS];
extern int i_numrawopens0, i_numrawopens1, i_numrawopens2, i_numrawopens3, i_numrawopens4,
    i_numrawopens5;
constexpr int NUM_AMPLITUDE_CLASSES = 5;
// The lists and counts by index 0..5.
extern float* const classOpenTimes[NUM_AMPLITUDE_CLASSES + 1];
extern int* const classOpenCounts[NUM_AMPLITUDE_CLASSES + 1];

// ---------------------------------------------------------------- histograms
constexpr int HISTOGRAM_SIZE = 1024;       // bins 0..n are used, n at most 1023
constexpr int MAX_HISTOGRAM_BINS = HISTOGRAM_SIZE - 1;
extern int open_histogram_interval;        // n of the open histogram, 100
extern int closed_histogram_interval;      // n of the closed histogram, 100
// Lower edge and largest value of the counted values, and the bin width, in
// the working unit (ms, or log10 of ms in log mode).
extern float f_openmin, f_openmax, f_closedmin, f_closedmax;
extern float f_openbinsize, f_closedbinsize;
extern float openhistogramArray[HISTOGRAM_SIZE];
extern float closedhistogramArray[HISTOGRAM_SIZE];
extern float openxarray[HISTOGRAM_SIZE + 1];   // upper edge of bin j
extern float closedxarray[HISTOGRAM_SIZE];
extern float f_temp[MAX_DWELLS];               // work values being histogrammed

// Display switches.
extern int LOGLIN_OPEN;       // log10 time axis with square-root ordinate, 0
extern int PDF;               // bins divided by the number of intervals, 0
extern float SC_CUMULATIVE;   // nonzero: cumulative histograms, 0.0

// ---------------------------------------------------------------- fit
constexpr int MAX_SC_COMPONENTS = 6;
extern float sc_tau1, sc_tau2, sc_tau3, sc_tau4, sc_tau5, sc_tau6;          // ms, 0
extern float sc_area1, sc_area2, sc_area3, sc_area4, sc_area5, sc_area6;    // percent, 0
extern int sc_tau1onoff;      // always 1
extern int sc_tau2onoff, sc_tau3onoff, sc_tau4onoff, sc_tau5onoff, sc_tau6onoff;  // 0
// The components by number 1..6 (index 0 unused).
extern float* const sc_taus[MAX_SC_COMPONENTS + 1];
extern float* const sc_areas[MAX_SC_COMPONENTS + 1];
extern int* const sc_tauonoffs[MAX_SC_COMPONENTS + 1];
extern float sc_xmin, sc_xmax;        // fit range, ms, 0.05 and 1000
extern float f_scnumsimevents;        // "Num fitted intervals" box, 0
extern float sc_predictedevents;      // predicted intervals over the whole time axis, 0
extern int sc_numiterations;          // evaluation limit of one simplex run, 500
extern int sc_numrestarts;            // simplex runs of one fit, 5
extern float sc_tolerance;            // simplex tolerance, 1e-6 (stored in parameter files)
extern int i_workinghistogram;        // fitted list: 0 open times, 1 closed times
extern int i_scnumfitevents;          // intervals inside the fit range at the last evaluation, 0
// Minus the log-likelihood (with any limit or fixed-value penalty) of the
// fit read out last: the panel shows minus it, the results file keeps it; 0.
extern double sc_likelihood;

// Number of used components: 1 plus the run of switched-on components 2..6.
int scNumComponents();

// ---------------------------------------------------------------- DWT import
extern float f_openres, f_closedres;  // resolutions imposed by the DWT import, ms, 0.1
extern int DWT_Append;                // the first file read starts new lists, 1
extern int DWT_First;                 // first dwell of a segment into the .all file, 1
extern int DWT_Last;                  // last dwell of a segment into the .all file, 1
extern int DWT_All;                   // write the .all file, 0
extern int DWT_Po;                    // write the .po file, 0
extern int DWT_Act;                   // write the .act file, 0
extern int DWT_IO;                    // write the .IO and .IC files, 0
extern int DWT_LO;                    // write the .LO and .LC files, 0
extern float DWT_DELAY;               // ms added to a segment's first dwell in .all, 0

// ---------------------------------------------------------------- histogram dialog
extern int exportopenhisto;           // open list or histogram chosen, 0
extern int exportclosedhisto;         // closed list or histogram chosen, 0
extern int his_destination;           // imports: nonzero = the list starts anew, 0
extern int exportmischisto;           // a third kind; always 0
extern int close_histo;               // the dialog was closed with OK

// ---------------------------------------------------------------- correlations
extern float f_minclosedcorr;         // closed-time range of the conditional import, ms, 0.1
extern float f_maxclosedcorr;         // 1.0 (exclusive)
extern int i_precedecorr;             // keep openings preceded (1) or followed (0), 1
extern float f_criticalcorrelation;   // critical time of the runs test, ms, 0.5
extern float f_corropenres;           // shortest conditional opening kept, ms, 0.05
extern int numruns;                   // runs found by the last runs test

}  // namespace ivale
