// Response-analysis data that other subsystems read or start-up prepares:
// dose-response points and Hill parameters, the wave-average store, the
// analysis graph's zoom box, measuring cursors and window-cursor colours,
// the graph flags, the response measures and the analysis window settings.
// (The simplex engine's work area is declared with the engine.)
#pragma once

#include "shared/trace_axes.h"   // i_analysisunits

namespace ivale {

constexpr int DOSE_RESPONSE_POINTS = 100;
constexpr int WAVE_AVERAGE_CAPACITY = 500001;

// Dose-response curve: entry i is point i + 1 (concentration in M or voltage
// in V, response in trace units); the "last" pair is the previous data set.
extern float doseresponse_conc[DOSE_RESPONSE_POINTS];
extern float doseresponse_data[DOSE_RESPONSE_POINTS];
extern float lastdoseresponse_conc[DOSE_RESPONSE_POINTS];
extern float lastdoseresponse_data[DOSE_RESPONSE_POINTS];
// Hill fit seeds and results: EC50 (M) 1.0, slope 1.0, maximum 1.0, minimum 0.0.
extern double DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum;
// Number of dose-response points in use (at most DOSE_RESPONSE_POINTS), 0.
extern double DR_num;

// Wave average: per-sample sum and count of the averaged traces, the sum of
// the traces as percentages of their peak amplitude, the number of episodes
// added and the sample of the alignment feature in the first one.
extern float waveaveragearray[WAVE_AVERAGE_CAPACITY];
extern float wavecounterarray[WAVE_AVERAGE_CAPACITY];
extern float wavenormalizearray[WAVE_AVERAGE_CAPACITY];
extern int wavenumaveragetraces;
extern int wavealignmentposition;

// Analysis graph: zoom box corners (cursors 5 and 6), measuring cursors 7 and
// 8, colours of window cursors 1 to 4 and 9 as the panel file lays them out.
extern double dzoomx1, dzoomy1, dzoomx2, dzoomy2;
extern double x1, y1, x2, y2;
extern int cursorcolor1, cursorcolor2, cursorcolor3, cursorcolor4, cursorcolor9;
extern int RESCALE;   // the graph autoscales, 1
extern int ZOOM;      // the graph shows the zoom box, 0

// Response measures (trace units unless said).
extern float baseline;           // 0.0
extern float baselinevariance;   // trace units squared, 1.0
extern float fpeak;              // 1.0
extern int ipeakposition;        // sample, 10
extern float peaklatency;        // ms after latencypos, 1.0
extern float integral;           // trace units x ms
extern float f_coastline;        // sum of absolute successive differences

// Analysis settings read from the panel by GetAnValues (the unit code
// i_analysisunits is the trace's, in shared/trace_axes.h).
extern int i_analysislength;     // samples considered, 10240
extern float baselinepos;        // ms, 1.0
extern int numbaselinepts;       // samples, 1
extern float analysispos;        // ms, 1.0
extern int numpeaksearchpts;     // samples, 1
extern int numpeakavepts;        // samples, 1
extern float latencypos;         // ms, 1.0
extern double anfractolerance;   // simplex tolerance of the response fits, 1e-6
extern int AUTOSAVEMEASURES;     // append each analysed event to the results file, 0
extern int VERIFYMEASURES;       // ask before each automatic save, 0
extern int OVERLAP;              // keep earlier plots when the graph is redrawn, 0
extern int LOCKCURSORS;          // window cursors at the trace's third sample, 0
extern int tempexpmodel;         // fit model restored over the dwell-time context (8), 1

// Analysis graph state: horizontal-cursor mode, scratch of a cursor read, the
// y range frozen while auto-rescale is off.
extern int HCURSORPOSITION;      // 0
extern double dtempx, dtempy;
extern double d_ymin, d_ymax;

// Results table: the next row to write (1 after a clear), and the results
// file's counts of events saved and shown.
constexpr int RESULTS_TABLE_ROWS = 1000;
constexpr int RESULTS_TABLE_COLUMNS = 21;
extern int itableposition;
extern int i_numanalyzedevents;  // events saved in the current results file
extern int i_lasteventwritten;   // shown in the events-written readout

// Fitted curve of the last analysed event: x in samples, y in trace units;
// i_numfitplotpts points drawn (and exported).
constexpr int FIT_CURVE_CAPACITY = 17000;
extern float xarray[FIT_CURVE_CAPACITY];
extern float yarray[FIT_CURVE_CAPACITY];
extern int i_numfitplotpts;

// Dose-response template analysis: points read from the last template, the
// previous data set's count and the fitted curve at the template's points.
extern int doseresponse_num;       // 0
extern int lastdoseresponse_num;   // 0
extern float fit_doseresponse_data[DOSE_RESPONSE_POINTS];

// Trace transforms: constant added, factor, keep-every-n-th step.
extern float f_add_constant;       // 0.0
extern float f_multiply_constant;  // 1.0
extern int f_parse_constant;       // 1

}  // namespace ivale
