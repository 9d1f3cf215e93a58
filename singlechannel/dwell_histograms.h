// The single-channel panel: open- and closed-time histograms of the dwell
// lists with their statistics, the settings of the likelihood fit, the dwell
// import and the correlations, the fit-range cursors and the choice of the
// working open-time list.
#pragma once

namespace ivale {

// Menu command: SetupSCPanel, then SetupSCAnalysisPanel.
void SCAnalysis(int menuBar, int menuItem, void* callbackData, int panel);
// Resets the fit-limits panel (every column dimmed, names cleared) and shows
// fit status 3.
void SetupSCPanel();
// Makes "SC" the work panel: hides the other work panels, shows the panel
// maximised, reads its settings, arranges the components, places the
// fit-range cursors and selects the dwell-time fit (FITLIMITS 1, expmodel 8).
void SetupSCAnalysisPanel();

// Panel <-> globals: the fit settings, resolutions and the five settings of
// the correlations panel.
void GetSCFitValues();
void SetSCFitValues();
// Dims the rows of unused components, keeps the switches a run 1..k and the
// areas summing to 100 (the last used area is the remainder, display only).
void SetupSCTaus();
// Axis names of both graphs from PDF, LOGLIN_OPEN and SC_CUMULATIVE.
void UpdateSCLabels();
// Recomputes the statistics and both histograms and draws them.
void PlotHistogram();
// Places cursors 1 and 2 of both graphs at the fit range (log10 of it in
// log mode).
void placeFitRangeCursors();

// One histogram of a dwell list, as PlotHistogram builds it: the first
// `count` values of `list` (log10 of the positive ones in log mode) in bins
// 0..n (n clamped to 1..1023). The range runs from the smallest to the
// largest counted value (from 0 at most, in linear mode); bin j holds the
// values u with min + j w <= u < min + (j + 1) w, so the largest lands in bin
// n; x[j] = min + (j + 1) w. Then the cumulative sum, the division by `count`
// (PDF) and the square root (log mode), in that order. bins and x need room
// for n + 1 values. Returns n.
struct HistogramSwitches {
    bool logAxis;
    bool pdf;
    bool cumulative;
};
int computeHistogram(const float* list, float count, int n, HistogramSwitches switches, float* bins,
                     float* x, float& min, float& max, float& width);

}  // namespace ivale
