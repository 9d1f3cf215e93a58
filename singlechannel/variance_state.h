// Data of the nonstationary-variance and power-spectrum panels: the variance
// points, the spectra and their frequency axis, the Butterworth-filtered
// trace and its corners, and the spectrum settings. (The sublevel, parabola
// and Lorentzian parameters are the simplex engine's globals, analysis/
// simplex.h; BASEVARFIT and TWOCOMPONENTLORENTZIAN are in analysis/
// fit_models.h; VAR_POPEN_CONTROL in singlechannel/rc_state.h.)
#pragma once

#include "shared/interface_state.h"   // PATH_BUFFER_SIZE
#include "shared/traces.h"            // MAXDATAPTS

namespace ivale {

constexpr int VARDATA_CAPACITY = 17000;   // entries of every variance and spectrum array
constexpr int MAX_SPECTRAL_POINTS = 8192; // largest spectral point count M

// Variance points, entries 0 .. numvardatapts - 1: x (mean current in trace
// units, or open probability of a Popen-mode curve) and the variance.
extern float fit_current[VARDATA_CAPACITY];
extern float fit_variance[VARDATA_CAPACITY];
extern int numvardatapts;        // points of the variance data, 0
// 0 no variance data; 1 a curve generated in Popen mode; 2 current-axis data.
extern int VARDATA;
extern float f_meancurrent, f_meanvariance;   // averages over the fractions of the last calculation

// Spectra: entry j of a computed spectrum belongs to frequency
// fit_frequency[j] = (j - 1) / (2 M adinterval) kHz, entry 1 to frequency 0;
// a loaded spectrum lies in entries 0 .. n - 1 of fit_frequency and
// fit_spectrum3. The spectrum panel keeps its own frequency axis, so a
// spectrum never replaces the x values of the variance data.
extern float fit_frequency[VARDATA_CAPACITY];
extern float fit_spectrum1[VARDATA_CAPACITY];   // signal region (data-graph cursors 1 and 2)
extern float fit_spectrum2[VARDATA_CAPACITY];   // baseline region (cursors 3 and 4)
extern float fit_spectrum3[VARDATA_CAPACITY];   // difference, or a loaded spectrum
// Points of the spectrum panel's data: M after a computation or a curve, the
// pair count after a load.
extern int numspecdatapts;
// First entry of the spectrum a fit takes: 2 for a computed spectrum or a
// curve (entry 1 is frequency 0), 0 for a loaded one. A fit takes the
// entries from it to numspecdatapts - 1.
extern int firstspecfitentry;
// 0 no spectrum; 1 only a generated Lorentzian curve; 2 a computed or loaded spectrum.
extern int SPECDATA;
extern int i_numspectralpts;     // spectral point count M of the points box, 256
extern int i_numfftsegments;     // averaged segments K of the last check or computation, 1
extern int SPECTRALRANGE;        // fit only between the fit graph's cursors, 1

// Butterworth-filtered trace (samples 0 .. ul_length - 1 of the last rebuild).
extern double d_output[MAXDATAPTS];   // filter input (after the high-pass: the high-passed trace)
extern double d_filter[MAXDATAPTS];   // filter output
extern float f_filter[MAXDATAPTS];    // single-precision copy of d_filter
extern double d_BW_highpass;          // high-pass corner (lower band-pass corner), Hz, 1.0
extern double d_BW_lowpass;           // upper band-pass corner, Hz, 4000.0

extern char vardatafilename[PATH_BUFFER_SIZE];   // path of the fitted-curve exports

}  // namespace ivale
