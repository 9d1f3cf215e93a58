/*
 * Defines, with their starting values, the single-channel globals that sc_state.h declares, and
 * adds pointer tables so the per-class open-time lists and the six fit components can be reached
 * by number in loops. The components are numbered 1..6 through sc_taus, sc_areas and sc_tauonoffs,
 * and scNumComponents counts the used ones through those on/off switches. The dwell-import
 * options, histogram-dialog choices and correlation settings start here at the values the dialogs
 * load into their controls.
 */
#include "singlechannel/sc_state.h"

namespace ivale {

float f_opentimes0[MAX_DWELLS];
float f_opentimes1[MAX_DWELLS];
float f_opentimes2[MAX_DWELLS];
float f_opentimes3[MAX_DWELLS];
float f_opentimes4[MAX_DWELLS];
float f_opentimes5[MAX_DWELLS];
int i_numrawopens0 = 0, i_numrawopens1 = 0, i_numrawopens2 = 0, i_numrawopens3 = 0,
    i_numrawopens4 = 0, i_numrawopens5 = 0;
// Index 0 is the resolved list of all classes; indexes 1..5 are the raw lists of amplitude classes
// 1 to 5, each paired by index with its count in classOpenCounts.
float* const classOpenTimes[NUM_AMPLITUDE_CLASSES + 1] = {f_opentimes0, f_opentimes1, f_opentimes2,
                                                          f_opentimes3, f_opentimes4, f_opentimes5};
int* const classOpenCounts[NUM_AMPLITUDE_CLASSES + 1] = {&i_numrawopens0, &i_numrawopens1,
                                                         &i_numrawopens2, &i_numrawopens3,
                                                         &i_numrawopens4, &i_numrawopens5};

int open_histogram_interval = 100;
int closed_histogram_interval = 100;
float f_openmin = 0.0f, f_openmax = 0.0f, f_closedmin = 0.0f, f_closedmax = 0.0f;
float f_openbinsize = 0.0f, f_closedbinsize = 0.0f;
float openhistogramArray[HISTOGRAM_SIZE];
float closedhistogramArray[HISTOGRAM_SIZE];
float openxarray[HISTOGRAM_SIZE + 1];
float closedxarray[HISTOGRAM_SIZE];
float f_temp[MAX_DWELLS];

int LOGLIN_OPEN = 0;
int PDF = 0;
float SC_CUMULATIVE = 0.0f;

float sc_tau1 = 0.0f, sc_tau2 = 0.0f, sc_tau3 = 0.0f, sc_tau4 = 0.0f, sc_tau5 = 0.0f, sc_tau6 = 0.0f;
float sc_area1 = 0.0f, sc_area2 = 0.0f, sc_area3 = 0.0f, sc_area4 = 0.0f, sc_area5 = 0.0f,
      sc_area6 = 0.0f;
int sc_tau1onoff = 1;
int sc_tau2onoff = 0, sc_tau3onoff = 0, sc_tau4onoff = 0, sc_tau5onoff = 0, sc_tau6onoff = 0;
// Index 0 is nullptr so that component k sits at index k; any loop over these tables must start at
// 1.
float* const sc_taus[MAX_SC_COMPONENTS + 1] = {nullptr, &sc_tau1, &sc_tau2, &sc_tau3,
                                               &sc_tau4, &sc_tau5, &sc_tau6};
float* const sc_areas[MAX_SC_COMPONENTS + 1] = {nullptr, &sc_area1, &sc_area2, &sc_area3,
                                                &sc_area4, &sc_area5, &sc_area6};
int* const sc_tauonoffs[MAX_SC_COMPONENTS + 1] = {nullptr, &sc_tau1onoff, &sc_tau2onoff,
                                                  &sc_tau3onoff, &sc_tau4onoff, &sc_tau5onoff,
                                                  &sc_tau6onoff};
float sc_xmin = 0.05f, sc_xmax = 1000.0f;
float f_scnumsimevents = 0.0f;
float sc_predictedevents = 0.0f;
int sc_numiterations = 500;
int sc_numrestarts = 5;
float sc_tolerance = 1e-6f;
int i_workinghistogram = 0;
int i_scnumfitevents = 0;
double sc_likelihood = 0.0;

// Counts component 1, then each following component while its switch is on, stopping at the first
// one switched off. For example, with switches 2 and 4 on and 3 off: k=1, switch 2 on gives k=2,
// switch 3 off stops, so the result is 2 and component 4 is not counted. The test k <
// MAX_SC_COMPONENTS keeps k+1 at 6 or below, so the result lies in 1..6.
int scNumComponents() {
    int k = 1;
    while (k < MAX_SC_COMPONENTS && *sc_tauonoffs[k + 1]) ++k;
    return k;
}

float f_openres = 0.1f, f_closedres = 0.1f;
int DWT_Append = 1;
int DWT_First = 1;
int DWT_Last = 1;
int DWT_All = 0;
int DWT_Po = 0;
int DWT_Act = 0;
int DWT_IO = 0;
int DWT_LO = 0;
float DWT_DELAY = 0.0f;

int exportopenhisto = 0;
int exportclosedhisto = 0;
int his_destination = 0;
int exportmischisto = 0;
int close_histo = 0;

float f_minclosedcorr = 0.1f;
float f_maxclosedcorr = 1.0f;
int i_precedecorr = 1;
float f_criticalcorrelation = 0.5f;
float f_corropenres = 0.05f;
int numruns = 0;

}  // namespace ivale
