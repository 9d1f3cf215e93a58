/*
 * Defines the Runge-Kutta, dwell-time and run arrays declared in traces.h. The fixed arrays and
 * counters start at zero, and the run-vector and occupancy pointers start null until they are
 * allocated.
 */
#include "shared/traces.h"

namespace ivale {

float fp_x[MAXDATAPTS];
float fp_y[MAXDATAPTS];
float fp_spline[MAXDATAPTS + 1];
int RKnumpts = 0;

float f_dwtfile[2][DWT_CAPACITY];
int i_numdwt = 0;
float f_opentimes[MAX_DWELLS];
float f_closedtimes[MAX_DWELLS];
float f_latencies[MAX_DWELLS];
float f_numopens = 0.0f, f_numcloses = 0.0f, f_numlatencies = 0.0f;

float** y = nullptr;
float* f_var = nullptr;
float* f_ave = nullptr;
float* fp_lastrun = nullptr;
float* f_var1 = nullptr;
float* f_ave1 = nullptr;
float* fp_lastrun1 = nullptr;

}  // namespace ivale
