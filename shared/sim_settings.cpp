/*
 * Defines the simulation, stimulus, noise, filter and autosave settings with the values they hold
 * before any parameter file is read, and converts milliseconds to samples at the shared interval.
 */
#include "shared/sim_settings.h"

namespace ivale {

// Each start value here matches the default noted beside its declaration in the header, so a
// change to one belongs in both places.
int i_IntegrateMonteCarlo = 1;
int ul_numevents = 1;
int numpasses = 1;
int i_runinterval = 1;
int i_pApS = 1;
int i_valence = 1;
int i_reseedsimulation = 1;
int i_showalltraces = 1;
int i_autoanalyze = 0;
int CALCEQUILPROB = 0;
int VARIABLEAMPLITUDE = 0;
int i_startstate = 0;
float f_ampstd = 0.0f;
float f_voltage = 0.0f;
float f_voltage_rev = 0.0f;
float f_integrationsteps = 0.005f;
float f_integrationsteps_RK5 = 0.0005f;
float f_fracstep = 1e-05f;
int NUMRETRY = 0;
float k_zero = 1e-07f;
float zero = 1e-12f;
int openstate = 3;
float f_numchannels = 1.0f;
float f_openamp = 1.0f;
int numdatapts = 10240;
int WAVEFORMFITTING = 0;
int WAVEEQUILPROB = 1;
int STOPRUN = 1;
int SIMULATIONFAILED = 0;
int RK5_DATA = 0;
int RK5_delay = 0;
double d_randnum = 1.0;

int current_stim = 1;
int autodrugvolt = 0;
int STEPRAMP = 0;
int LOGLIN = 0;
int SCRIPT = 0;
float AutoStepAmplitude = 0.005f;
float AutoStepStart = 1.0f;
float AutoStepStop = 99.0f;
float ManualStepAmplitude = 0.005f;
float ManualStepStart = 1.0f;
float ManualStepStop = 99.0f;
float StepTauRise = 5.0f;
float StepTauDecay = 5.0f;
float ExpTau1 = 1.0f;
float ExpTau2 = 1.0f;
float ExpAmplitude1 = 1.0f;
float ExpAmplitude2 = 1.0f;
float ExpOffset = 1.0f;
float ExpTauRise = 0.1f;
float ExpStart = 10.0f;
int num_exponentials = 1;
int exponential_rise = 0;
int train_rise = 1;
int train_step_exp = 1;
int train_steps = 1;
float train_start = 100.0f;
float train_interval = 1.0f;
int LPBW_pole = 0;
int i_numstimuluswritepts = 2000001;
// Left zero-initialised as a namespace-scope array, so every sweep row starts at zero.
float fst[49][6];

int AUTONOISE = 0;
char AUTOFILTER = 0;
float f_STD = 1.0f;
float Fc_cutoff = 2.0f;
float f_filt_mean = 0.0f;
int AUTOSAVE = 0;
int AUTOSAVEFILETYPE = 1;

// Passes the current adinterval to the two-argument overload, so the result follows whatever
// interval the trace's owner last set.
int msToSamples(double timeMs) { return msToSamples(timeMs, adinterval); }

}  // namespace ivale
