// The waveform-average panel ("WV"): the whole trace and an expanded view of
// it with the average, the measuring windows and their cursors, the measures
// of the displayed episode, adding episodes to the aligned average, and the
// settings moved between the panel and their globals.
#pragma once

#include "analysis/measures.h"   // waveanalysispos, wavefracrisestart, wavefracriseend, wavepeak, ...

namespace ivale {

// Settings of the panel. Positions are in ms, widths in samples (the boxes
// show widths in ms).
extern float wavebaselinepos;        // baseline window start, 1.0
extern int wavenumbaselinepts;       // baseline window width, 50
extern int wavenumpeaksearchpts;     // peak-search window width, 1
extern int wavenumpeakavepts;        // sliding peak-average width, 1
extern float wavelatencypos;         // latency reference (cursor 9), 1.0
extern float wavelatencyfrac;        // latency fraction (shown only), 0.1
extern int waveslopepoints;          // steepest-rise window, 6
extern int waveriserange;            // rise lengths compared by the least-squares alignment, 2
extern int wavealignmode;            // 1 least squares, 2 cursor 7, 3 steepest rise, 4 peak; 1
extern int WAVERESCALE;              // view graph y range follows the full trace, 1
extern int WAVEOVERLAP;              // plots stay when the panel is set up again, 0
extern int WAVEBASELINECORRECT;      // subtract the baseline before adding, 0
extern int WAVESHOWAVERAGETRACE;     // draw the average over the episode, 0
// (The rise fractions and the peak-search start are the measures' own
// wavefracrisestart, wavefracriseend and waveanalysispos; the unit code is
// i_waveanalysisunits of the data files.)

// Sample of the steepest rise of the displayed episode.
extern int wavesteepestrise;
// y range of the view graph recorded after each cursor move.
extern double d_waveymin, d_waveymax;

// Sets up and redraws the whole panel and makes it the current work panel.
void SetupWaveAnalysisPanel();
// The average (when WAVESHOWAVERAGETRACE) and the trace on the view graph,
// the trace on the full-trace graph; the plots already there stay.
void plotwaveanalysis();
// Panel -> settings (widths from ms to samples); settings -> panel.
void GetWaveValues();
void SetWaveValues();
// The two width boxes shown again from their widths in samples.
void showWaveWindowLengths();
// Data-file name, record length, factor boxes and unit labels.
void SetupWaveModel();
// The unit ring, the view graph's y-axis name and the maximum-box label from
// i_waveanalysisunits (a code 0..6; any other leaves them).
void showWaveUnits();
// Reads the settings and places the view cursors at them.
void UpdateWaveAnalysisPanel();
// Measures the displayed episode (baseline, peak, rise, steepest rise),
// marks the results on the view graph and shows them.
void AutoWavePeakBase();
// Reads view cursor 7 into (x1, y1) with its readouts and puts it back on
// the trace; reads cursor 8 into (x2, y2), makes it free, puts it on the trace.
void showWaveMeasuringCursors();
// y scaling of the view graph by WAVERESCALE; x from the full-trace cursors.
void WaveRescale();
// Adds the displayed episode to the average, aligned by wavealignmode.
void averagetrace();
// Least-squares alignment of the displayed episode's rising phase to the
// normalised average (see waveAlignSearch); 0 after the message "Searching
// position in data record exceeds file length." when the search does not
// fit in the record.
int wavealign(const float* trace, const float* templ, int centre, int width, int tcentre, int twidth, float peak);

// After the panel's Read button has read a trace: the time gain of the
// variance and spectrum graphs, the full trace, the measuring windows from
// the first 2.5 % of the record (baseline) to its half, and the view cursors
// at them. Does nothing without a trace or without the panel.
void setUpWavePanelForReadTrace();
// Puts view cursor c (1..9) on the trace at sample trunc(x).
void placeWaveViewCursor(int c, double x);
// Draws the average (green) on the view graph, each store sample at its own
// time on the trace's axis.
void plotWaveAverage();
// Plots the first i_analysislength samples of the trace on the view graph
// (grey) or the full-trace graph (navy).
void plotWaveTrace(bool view);
// The two full-trace cursors' x positions, smaller first (at least one
// sample apart).
void waveFullTraceRange(double& xa, double& xb);

// y-axis names and the maximum-box label of a unit code 0..6; null for any
// other code.
struct WaveUnitLabels {
    const char* maximum;
    const char* yname;
    const char* ynameFrozen;
};
const WaveUnitLabels* waveUnitLabels(int units);

}  // namespace ivale
