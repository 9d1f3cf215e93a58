/*
 * Defines the variance and spectrum globals with their start values: no variance or spectrum data,
 * 256 spectral points from one averaged segment, fitting limited to the cursor range, and
 * band-pass corners of 1 and 4000 Hz.
 */
#include "singlechannel/variance_state.h"

namespace ivale {

float fit_current[VARDATA_CAPACITY];
float fit_variance[VARDATA_CAPACITY];
int numvardatapts = 0;
int VARDATA = 0;
float f_meancurrent = 0.0f;
float f_meanvariance = 0.0f;

float fit_frequency[VARDATA_CAPACITY];
float fit_spectrum1[VARDATA_CAPACITY];
float fit_spectrum2[VARDATA_CAPACITY];
float fit_spectrum3[VARDATA_CAPACITY];
int numspecdatapts = 0;
int firstspecfitentry = 2;
int SPECDATA = 0;
int i_numspectralpts = 256;
int i_numfftsegments = 1;
int SPECTRALRANGE = 1;

double d_output[MAXDATAPTS];
double d_filter[MAXDATAPTS];
float f_filter[MAXDATAPTS];
double d_BW_highpass = 1.0;
double d_BW_lowpass = 4000.0;

char vardatafilename[PATH_BUFFER_SIZE];

}  // namespace ivale
