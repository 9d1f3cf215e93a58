// Steps shared by the fit commands of the rate fit and of the
// stimulus-profile fit: questions, preparation of the working stimulus,
// the fitting log, the progress indicators and the closing offers.
#pragma once

#include "analysis/fit_doubts.h"
#include "engine/run_progress.h"

namespace ivale {

class FitKept;
struct WaveFit;


// True when some slot holds a loaded recording and every slot in the fit
// holds its stimulus; a slot in the fit without one is named in a message
// (and false).
bool anySlotLoadedForFit();
// Fixed-step integration with a step below half the sample interval: offers
// to raise it to adinterval / 2.
void offerLargerIntegrationStep();
// Zeroes the fit's working stimulus (samples 0..1,000,000 of rows 0..6 of
// fp_fitstim), counts the slots in the fit and, with exactly one, copies its
// seven rows in. The protocol in place is not the fit's: it stays as it is.
void prepareWorkingStimulus();
// ul_length := the end of slot 1's fitted window, shown on the main panel
// with the method.
void setFittedLength();
// The normalisation question, asked once while the recordings are not
// normalised: yes normalises them, no fits them as they are.
void askNormalisation();
// The log question when the log switch is off.
void askForLog();
// Opens the fitting log for appending when PRINTLOG is set and writes the
// heading; false (after "IO Error 100") when it cannot be opened.
bool openFitLog();
// Writes the result line and closes the log; a log this fit could not write
// whole is cut back to what it held before the fit, and the failure said.
void closeFitLog(int result);
// The fitting log, dropped with what this fit wrote to it (a fit that did
// not end).
void dropFitLog() noexcept;
// Fit graph cursors white; indicator texts red (on) or black (off).
void whitenFitCursors();
void markIndicators(bool running);
// "Save parameter file?" and, on yes, the parameter file dialog and writer;
// the text box says "inserted and saved" once the file was saved.
void offerSaveParameters();
// "Do you want to export fitted curves to ascii file?" and the export of the
// slot fit arrays, as many rows as the slots in the fit compared points.
void offerExportCurves();
// Evaluates the model once at the start vertex (first vertex with -1) and
// shows the fitted traces with status -1 and one evaluation; puts keptLength
// back as the record length.
void runOneEvaluation(WaveFit& fit, void (*firstVertex)(WaveFit&, int), int keptLength);
// How a fit ended: its result code (3: stopped), whether its result is to
// be kept (not stopped, and some trial scored), its verdict and the count
// of its evaluations.
struct FitEnd {
    int result = 2;
    bool fitted = false;
    FitDoubts doubts;
    int evaluations = 0;
    double startSquares = 0.0;   // the score of the point the fit started from
    double bestSquares = 0.0;    // the score of the best point it found
    bool offered = false;        // the offers to save and export were made
};
// Runs a fit to its end: restarts of the first vertex, the simplex and the
// extraction of the best vertex until the simplex stops or the restarts are
// used up (with the fit indicators, the stop control and the log; each
// message shown once), then the verdict; puts keptLength back as the record
// length. A fit that is stopped or fits nothing (every trial failed, which
// is said; or no free parameter) shows its verdict there; its result is
// not to be kept: a stopped fit's SS/pt box then shows the score of the
// point it started from, the one the model keeps, and the text box says so
// beside the best point it found.
FitEnd runFitRestarts(WaveFit& fit, void (*firstVertex)(WaveFit&, int), void (*extract)(WaveFit&, int), int keptLength);
// The verdict on the panel: status, evaluations, the stop toggle, and why
// the fit is in doubt.
void showFitVerdict(const FitEnd& o);
// A fit whose result was taken: the fitted traces and the verdict, then the
// offers to save the parameter file and export the fitted curves (once,
// however often the result is shown), and the fitted model on an open Q
// panel.
void showFitted(FitEnd& o);
// A fit command (wavefit/fit_command.h) of `object` ("the model"): `fit`
// runs the fit in what `kept` images and says how it ended; a fit whose
// result was taken is shown (showFitted).
void runWaveFit(const char* object, bool (*fit)(FitKept& kept, FitEnd& outcome));

// Holds WAVEFORMFITTING at 1 while it lives and clears it on every way out.
// The fit is long work for as long: the panel's Stop toggle ends it (with
// result 3, no popup), other commands wait for its end.
struct WaveFittingScope {
    WaveFittingScope();
    ~WaveFittingScope();
    WaveFittingScope(const WaveFittingScope&) = delete;
    WaveFittingScope& operator=(const WaveFittingScope&) = delete;

private:
    RunWork work_{StopToggle::WaveFit, ""};
};

}  // namespace ivale
