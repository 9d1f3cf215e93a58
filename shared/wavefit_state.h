// Shared state of the waveform fit: the 15 trace slots (recording, stimulus,
// slot fit array and their lengths), the slot window settings, the global
// fit settings with their start values, and the state of a running fit.
//
// Slots are numbered 1 to 15; every per-slot array has 16 entries indexed by
// the slot number (entry 0 unused). The family fp_output_fit1 .. 15 is
// fp_output_fit[N], and so on for every per-slot family (FITDATATRACEN is
// FITDATATRACE[N], FitDataLengthN is FitDataLength[N]).
#pragma once

#include "shared/owned.h"

#include <cstdio>

#include "shared/traces.h"

namespace ivale {

constexpr int NUM_SLOTS = 15;
constexpr int SLOT_SAMPLES = 1000001;        // capacity of a slot recording and of each stimulus row
constexpr int MAX_FIT_POINTS = 1000000;      // largest fitted window of a slot
constexpr int FIT_ARRAY_ROWS = 5;            // x, recorded - baseline, model, squared residual, unused
constexpr int WAVE_FIT_PARAMETERS = 72;      // rows of the waveform-fit parameter list
constexpr int TEXTBOX_STRING_SIZE = 3000;

// ---- trace slots
extern float fp_output_fit[NUM_SLOTS + 1][SLOT_SAMPLES];                     // recorded waveform
extern float fp_conc_fit[NUM_SLOTS + 1][NUM_STIM_PROFILES][SLOT_SAMPLES];    // its stimulus, rows as fp_stim
// The fit's working stimulus, rows as fp_stim: what the fit's runs read (the
// one slot in the fit's stimulus, each slot's in turn, or the trial profile
// of the profile fit). The protocol in place, fp_stim, is never the fit's.
extern float fp_fitstim[NUM_STIM_PROFILES][MAXDATAPTS];
extern float fp_fitarray[NUM_SLOTS + 1][FIT_ARRAY_ROWS][SLOT_SAMPLES];       // slot fit array
extern int FITDATATRACE[NUM_SLOTS + 1];        // the slot holds a loaded recording, 0
extern int i_numcurves_to_fit[NUM_SLOTS + 1];  // the slot takes part in the fit (data toggle), 0
extern int FitDataLength[NUM_SLOTS + 1];       // samples of the recording, 0
extern int FitStimLength[NUM_SLOTS + 1];       // samples of each stimulus profile, 0
extern int i_wavefitnumplotpts[NUM_SLOTS + 1]; // valid columns of the slot fit array, 500
extern int i_wavefitalignarray[NUM_SLOTS + 1]; // alignment offset of the last evaluation, 0

// ---- slot windows (ms on the recording or the simulated trace; counts in samples)
extern float f_wavefitbaselinepos[NUM_SLOTS + 1];      // 2.5
extern int i_wavefitnumbaselinepts[NUM_SLOTS + 1];     // 30
extern float f_wavefitalignpos[NUM_SLOTS + 1];         // 4.5, start of the fitted window
extern float f_wavefitstartpos[NUM_SLOTS + 1];         // 5.0, working copy of the fitted-window start
extern int i_wavefitnumfitpts[NUM_SLOTS + 1];          // 500, at most MAX_FIT_POINTS
extern float f_wavefitconcbaselinepos[NUM_SLOTS + 1];  // 2.5, baseline on the simulated trace
extern float f_wavefitconcalignpos[NUM_SLOTS + 1];     // 4.5, alignment position on the simulated trace
extern int i_wavefitnumalignpts[NUM_SLOTS + 1];        // 40, width of the alignment window

// ---- slot bookkeeping
extern int i_totnumfitcurves;      // slots whose data toggle is on, 0
extern int i_numcurves;            // slots in the current fit, 0
extern float fitdataadinterval;    // ms, interval of the recording in slot 1, 0.0
extern float fitstimadinterval;    // ms, interval of the last slot stimulus file read, 0.0
extern int i_fitwavedisplaylength; // samples of the recordings on display, 1000001
extern int i_showcurve;            // slots the fit graph shows (1: the slot selected), 1
extern int numfittraces;           // the number-of-waveforms control, 1

// ---- global settings
extern int wave_numiterations;     // evaluation limit of one simplex run, 10
extern int wave_numrestarts;       // simplex runs of one fit (at least one), 1
extern float f_wave_stepsize;      // starting spread, table model and profile fit, 0.5
extern float f_stepsize;           // starting spread, grid model (parameter file only), 0.05
extern int wave_parse;             // decimation of the fitted window, 2
extern int wave_numdualfitpts;     // leading samples compared before the decimation, 0
extern int wave_numpeaksearchpts;  // 100
extern int wave_numpeakavepts;     // 3
extern int WAVEFORMALIGN;          // align simulated traces by least squares, 1
extern int WAVEALIGNCHOICE;        // 0 windows for all slots, 1 for the slot shown only; 0
extern int i_alignrange;           // alignment search range in windows, 2 (1 after a panel read)
extern int AUTOFILTER_ONOFF;       // filter simulated traces, 0
extern float f_autofilter;         // kHz, 10.0
extern int WAVEFORM_NORMALIZED;    // the recordings have been normalised, 0
extern float f_wavenormscale;      // divisor of that normalisation (slot 1's peak less its baseline), 1.0
// The model form fitted, always the active form (i_ModelInterface), as the
// 2D/3D switch shows it: 1 grid, 0 rate table; written by the model's owner
// (model/model_form.h).
extern IVALE_OWNED(MODEL) int wave_ModelInterface;
extern int AUTOGENFITLIMS;         // automatic limits rate / FitLimXFold .. rate * FitLimXFold, 0
extern float FitLimXFold;          // 10.0
extern int PRINTLOG;               // write the fitting log, 0
extern char fitlogfilename[260];   // path of the fitting log, empty

// ---- a running fit
// The fit button last pressed: of the rates (FITRATE, 1) or of the drug-1
// profile (FITSTIM, 0). A fit holds its own kind (wavefit/wave_simplex.h).
extern int FITRATE;
extern int FITSTIM;
extern int inumrestart;            // run number of the fit
extern std::FILE* logdatafile;     // the fitting log while a fit writes it
extern char textboxstring[TEXTBOX_STRING_SIZE];  // last progress line

// ---- parameter list and free variables
extern int packvertices[101];      // rate code of list row v
extern int colorvertices[100];     // name colour of list row v
extern float vectorfraction;       // 1.0

// ---- display
extern float wave_expand;          // part of each trace drawn, 0.1 .. 1.0; 1.0
extern int CURSORPOSITION;         // cursor positioning on, 0

// ---- stimulus-profile fit limits (not stored in parameter files)
extern double MinAmp1, MaxAmp1, MinTau1, MaxTau1, MinAmp2, MaxAmp2, MinTau2, MaxTau2;
extern double MinTauRise, MaxTauRise;
extern double stim_hiloparameter[100][2];

// Puts every setting, window and bookkeeping value above back to its start
// value (the slot contents are left alone).
void resetWaveFitSettings();

// Slot N's recording and its 7-row stimulus block (row r at r x SLOT_SAMPLES).
inline float* slotData(int n) { return fp_output_fit[n]; }
inline float* slotStim(int n) { return &fp_conc_fit[n][0][0]; }

// Whether slot N's recording or stimulus buffer may hold non-zero samples.
// Whoever writes into a slot buffer marks it first; emptying a buffer that
// was never written is then skipped, so untouched slots cost no memory.
extern bool slotDataWritten[NUM_SLOTS + 1];
extern bool slotStimWritten[NUM_SLOTS + 1];
// Sets every sample of slot N's recording / of its 7 stimulus rows to 0.
void zeroSlotData(int n);
void zeroSlotStim(int n);

// Number of slots in the fit (i_numcurves_to_fit set) and the sum of their
// valid fit-array columns.
int slotsInFit();
long long pointsInFit();

}  // namespace ivale
