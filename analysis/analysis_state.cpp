/*
 * Defines the response-analysis globals declared in analysis_state.h and gives each scalar its
 * start value; the arrays, having no initializer, start zero-filled.
 */
#include "analysis/analysis_state.h"

namespace ivale {

float doseresponse_conc[DOSE_RESPONSE_POINTS];
float doseresponse_data[DOSE_RESPONSE_POINTS];
float lastdoseresponse_conc[DOSE_RESPONSE_POINTS];
float lastdoseresponse_data[DOSE_RESPONSE_POINTS];
double DR_EC50 = 1.0, DR_Hill_Slope = 1.0, DR_Maximum = 1.0, DR_Minimum = 0.0;
double DR_num = 0.0;

// Each wave-average array holds 500001 floats, about 2 MB.
float waveaveragearray[WAVE_AVERAGE_CAPACITY];
float wavecounterarray[WAVE_AVERAGE_CAPACITY];
float wavenormalizearray[WAVE_AVERAGE_CAPACITY];
int wavenumaveragetraces = 0;
int wavealignmentposition = 0;

double dzoomx1 = 0.0, dzoomy1 = 0.0, dzoomx2 = 0.0, dzoomy2 = 0.0;
double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
int cursorcolor1 = 0, cursorcolor2 = 0, cursorcolor3 = 0, cursorcolor4 = 0, cursorcolor9 = 0;
int RESCALE = 1;
int ZOOM = 0;

float baseline = 0.0f;
float baselinevariance = 1.0f;
float fpeak = 1.0f;
int ipeakposition = 10;
float peaklatency = 1.0f;
float integral = 0.0f;
float f_coastline = 0.0f;

// 10240 samples until takeAnalysisLength sets it from the trace length after a parameter file is
// read.
int i_analysislength = 10240;
float baselinepos = 1.0f;
int numbaselinepts = 1;
float analysispos = 1.0f;
int numpeaksearchpts = 1;
int numpeakavepts = 1;
float latencypos = 1.0f;
double anfractolerance = 1e-6;
int AUTOSAVEMEASURES = 0;
int VERIFYMEASURES = 0;
int OVERLAP = 0;
int LOCKCURSORS = 0;
int tempexpmodel = 1;

int HCURSORPOSITION = 0;
double dtempx = 0.0, dtempy = 0.0;
double d_ymin = 0.0, d_ymax = 0.0;

// Row 1 is the first row of the results table.
int itableposition = 1;
int i_numanalyzedevents = 0;
int i_lasteventwritten = 0;

float xarray[FIT_CURVE_CAPACITY];
float yarray[FIT_CURVE_CAPACITY];
int i_numfitplotpts = 0;

int doseresponse_num = 0;
int lastdoseresponse_num = 0;
float fit_doseresponse_data[DOSE_RESPONSE_POINTS];

float f_add_constant = 0.0f;
// Adding 0, multiplying by 1 and keeping every sample leave a trace as it is.
float f_multiply_constant = 1.0f;
int f_parse_constant = 1;

}  // namespace ivale
