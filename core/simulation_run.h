// One simulation run: `fourstate` runs the active model form under the
// current stimulus for a number of samples, by Runge-Kutta integration or by
// Monte Carlo channels, and leaves the result in the occupancy matrix `y` and
// the output trace `fp_output`.
#pragma once

#include <string>

#include "engine/montecarlo.h"

namespace ivale {

// Monte Carlo bookkeeping of the last run.
extern int i_newstart;         // start state being simulated
extern int i_newnumevents;     // channels started in it
extern float f_numopens_once;  // channels of the pass that opened at least once
// True when the last fourstate ran to its end: the integration completed, or
// every Monte Carlo pass ran. A refused model and a declined, stopped or
// failed integration leave it false.
extern bool lastRunComplete;
// True when memory ended the last fourstate. Its message is shown unless
// runMemoryToldByCaller is set: a command that runs the model in turn (the
// script) tells that memory ended a run itself, with what the run kept
// (whatTheRunKept).
extern bool lastRunOutOfMemory;
extern bool runMemoryToldByCaller;

// The one entry into the engine. numberOfSamples becomes ul_length (the
// panels are then read again unless a waveform fit drives the run). The two
// further arguments some callers pass are not used. A run that cannot have
// the memory it needs ends with a message ("Not enough memory for this
// run..."), the model, the settings and the start occupancies as they were.
void fourstate(int numberOfSamples, int unused1 = 0, int unused2 = 0);

// Runs the model in force on the protocol in place and the settings as they
// stand, as Run does (its trace held and drawn, Refresh building on it), for
// a command that takes the run into its result (a waveform fit that ends):
// the panels are not read (the command shows the model and settings it
// keeps), nothing is saved or analysed, and memory running out ends the
// command (std::bad_alloc reaches the caller).
void runForCommandResult();
// The run under way reads the model and the settings from the panels first:
// a user's run, not a waveform fit's trial nor the run a command takes into
// its result.
bool runReadsPanels();
// Memory running out in the run under way ends the command it is part of
// (a waveform fit's trial, the run a command takes into its result) rather
// than the run alone.
bool runEndsItsCommandOnMemory();

// Adds the output trace to the running sum f_ave1 and its squared difference
// from the previous analysed trace to f_var1 (samples 1 .. ul_length).
void simavevar();
// The series vectors (f_ave1, f_var1, fp_lastrun1, fp_lastrun, f_ave, f_var)
// are zero when start-up allocates them, and a run clears only the elements
// that runs have written since; this tells that they may hold anything
// (start-up found them allocated already).
void seriesVectorsUnknown();

// Amplitude classes: the number of the distinct conductance of each state in
// order of first appearance by state number.
void computeAmplitudeClasses();

// Channels started in each state (engine/channel_run.h), for the model as
// set: multi-subunit models (MULTIPLESUBUNITS) round each state on its own.
void apportionChannels(int n, const float* occupancies, int counts[21]);

// Asks for the results file of an auto-analysed run ("Export Analysis
// Results"); an existing file is appended to only when the user says so.
// Returns true, with the file in `path`, when the results are to be written
// to it; resultsfilename takes the name only once a row reached the file.
bool chooseResultsFile(std::string& path);

// The Monte Carlo channels' inputs and record from the program's state: the
// working set, fp_stim, adinterval, ul_length, zero, monitoredstate,
// i_class_amp; y, the dwell record list and the dwell lists with their
// counters, d_randnum, i_numdwt_segments.
ChannelInputs channelInputs();
ChannelRecord channelRecord();

// What a run that memory ended left, told after its message: the model and
// the settings as they were, and the trace as it was (memory ran out before
// the run touched it), cleared for the run, or holding the part of the run
// drawn before memory ran out; neither of the last two is data.
std::string whatTheRunKept();
// The run drew its trace (or the part of it it made).
void runTraceDrawn();

// Checks the working matrix before a run: every effective rate must stay a
// finite number under the stimulus of the run. Otherwise shows a message
// naming the rate and returns false.
bool runRatesUsable();
// Checks that no state of the working matrix is left so fast under the
// stimulus of the run that a Monte Carlo channel would change state more
// often in the sweep than a run can simulate (MONTE_CARLO_TRANSITION_LIMIT).
// Otherwise shows a message naming the rate (not while fitting) and returns
// false.
bool monteCarloPaceUsable();
// After an integration failed at a step of stepMs: the message naming the
// rate too fast for that step, or empty when no rate is.
std::string tooFastForIntegration(bool adaptive, double stepMs);

// The run-variance file of a results file: its extension (of the last path
// component only) replaced by ".var".
std::string runVarianceFileName(const std::string& resultsFile);

}  // namespace ivale
