// The setting controls and commands of the waveform-fitting panel.
#include <string>

#include "platform/ui/help_callbacks.h"
#include "shared/panel_printing.h"
#include "shared/interface_state.h"
#include "model/model_form.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "wavefit/fit_list_commands.h"
#include "fitlimits/fit_contexts.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_display.h"
#include "wavefit/slot_loading.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// Every callback in this file reads and writes controls of the fit-data panel through this handle.
int panel() { return panelHandleFitData; }

// What a commit does.
enum class Action { Nothing, Read, Redraw, ReadRedraw };

// Shared body of the setting callbacks. On a commit, Read takes the panel's settings into the
// globals with GetWaveFitValues before Redraw redraws, so a ReadRedraw redraw already sees the new
// value. A right click shows help only when a text is given, so callbacks passing nullptr show
// nothing. Every event returns 0.
int settingCallback(int event, Action action, const char* help) {
    if (event == ui::EVENT_COMMIT) {
        if (action == Action::Read || action == Action::ReadRedraw) GetWaveFitValues();
        if (action == Action::Redraw || action == Action::ReadRedraw) UpdateWaveFittingPanel();
    }
    if (event == ui::EVENT_RIGHT_CLICK && help) helpPopup(help);
    return 0;
}

// The form the 2D/3D switch names becomes the active form, with its editor
// in view; then the fit-limits rows of that form.
void modelFormChanged() {
    // The form starts as the current interface value and is then read from the 2D/3D switch. Any
    // nonzero value selects the grid form's editor, 0 the table form's.
    int form = i_ModelInterface;
    ui::getCtrlVal(panel(), FITDATA_MODEL2D, form);
    showEditorOf(form != 0 ? GRID_FORM : TABLE_FORM);
    // Runs after showEditorOf, so the fit-limit rows are built for the form just made active.
    SetupFitModel();
}

}  // namespace

// Defines a callback with the six-argument control signature and registers it with UI_CALLBACK.
// Only the event is passed on to settingCallback, with a fixed action and help text; the other
// arguments are ignored.
#define IVALE_SETTING_CALLBACK(name, action, help)                   \
    int name(int, int, int event, void*, int, int) { return settingCallback(event, action, help); } \
    UI_CALLBACK(name)

// Redraw alone also reaches the globals here, because UpdateWaveFittingPanel reads the settings
// with GetWaveFitValues before it draws.
IVALE_SETTING_CALLBACK(FxnWaveBaselinePosition, Action::Redraw, "Position from which to start baseline calculation.");
IVALE_SETTING_CALLBACK(FxnWaveBaselinePts, Action::Redraw, "Number of data points from which to calculate baseline amplitude.");
IVALE_SETTING_CALLBACK(FxnWaveStartAlignment, Action::Redraw, "Position from which to start waveform alignment.");
IVALE_SETTING_CALLBACK(FxnWaveNumAlignmentPts, Action::Redraw,
                       "Number of data points over which to search for optimal alignment.");
// No help text is given, so a right click on this control shows nothing.
IVALE_SETTING_CALLBACK(FxnWaveStartAnalysis, Action::Redraw, nullptr);
IVALE_SETTING_CALLBACK(FxnWaveNumFitPts, Action::Redraw, "Number of data points to include in fitting.");
// Read only: the value goes into the globals and the panel is not redrawn.
IVALE_SETTING_CALLBACK(FxnWaveParse, Action::Read, "Compare every n-th point for sum of squares difference.");
// A commit does nothing here; only a right click acts.
IVALE_SETTING_CALLBACK(FxnAlignRange, Action::Nothing,
                       "Number of risetimes over which the alignment of waveforms is examined.");
IVALE_SETTING_CALLBACK(FxnWaveNumIterations, Action::Read,
                       "Indicates the number of iterations the fitting algorithm will run.");
IVALE_SETTING_CALLBACK(FxnWaveNumRestarts, Action::Read,
                       "Indicates how many times the algorithm will restart using the best result to create with fresh "
                       "seeds.");
IVALE_SETTING_CALLBACK(FxnWaveTolerance, Action::Read, "Numerical precision within simplex at which convergence is declared.");
IVALE_SETTING_CALLBACK(FxnWaveDualSpeed, Action::Read,
                       "Indicates the number of data points at the outset that will be compared without parsing.");
IVALE_SETTING_CALLBACK(FxnWaveStepSize, Action::Read,
                       "This number controls the difference between various seeds tested at the start of fitting.");
IVALE_SETTING_CALLBACK(FxnFitPeakAve, Action::Read, "Number of points for running average of peak when searching for peak.");
// The only setting that both reads and redraws, so the redraw works from the new peak-search
// length.
IVALE_SETTING_CALLBACK(FxnFitPeakSearchPts, Action::ReadRedraw,
                       "Number of data points to search forward for peak; algorithm must be able to find peaks for "
                       "alignment.");
// Neither a commit nor a right click does anything.
IVALE_SETTING_CALLBACK(FxnNumStimFilePts, Action::Nothing, nullptr);
IVALE_SETTING_CALLBACK(FxnShowWaveConc, Action::Redraw,
                       "Show voltage, Drug1, Drug2, or Drug3 profile. The fitting algorithm uses at most three drug "
                       "profiles.");
IVALE_SETTING_CALLBACK(FxnAutoFitFilter, Action::Nothing, "Apply Gaussian Filter; if >10 kHz ignore filtering.");

// SetWaveFitValues fills the setting controls for the newly chosen slot before the redraw, whose
// GetWaveFitValues then reads those controls back.
int FxnShowCurrentFitTrace(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        SetWaveFitValues();
        UpdateWaveFittingPanel();
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Indicates which of the different waveforms is currently displayed.");
    return 0;
}
UI_CALLBACK(FxnShowCurrentFitTrace);

int FxnShowFitCurves(int, int, int event, void*, int, int) {
    // Only i_showcurve is updated; nothing is redrawn now.
    if (event == ui::EVENT_COMMIT) ui::getCtrlVal(panel(), FITDATA_SHOWCURVE, i_showcurve);
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Indicates how many (consecutively from #1) waveforms are displayed during fitting.");
    return 0;
}
UI_CALLBACK(FxnShowFitCurves);

int FxnFitPrintLog(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Print fitting results to a log file.");
    // Help is handled before this return, so right clicks still get it.
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panel(), FITDATA_LOG, PRINTLOG);
    // Turning the log off clears only the shown name; fitlogfilename keeps its path.
    if (!PRINTLOG) {
        ui::setCtrlVal(panel(), FITDATA_LOGNAME, "");
        return 0;
    }
    std::string path;
    // A cancelled popup or an over-long path leaves fitlogfilename as it was, with PRINTLOG still
    // on; only the long path is reported.
    if (ui::fileSelectPopup("", "*.log", "*.log", "Write Fitting Log ASCII File", ui::FILE_APPEND, path) !=
            ui::FILE_CANCELLED &&
        !copyToBuffer(fitlogfilename, path))
        ui::messagePopup("! File error", "The path of the fitting log is too long (at most 259 characters).");
    // Shows only the file-name part of whatever path fitlogfilename holds now.
    ui::setCtrlVal(panel(), FITDATA_LOGNAME, fileNamePart(fitlogfilename));
    return 0;
}
UI_CALLBACK(FxnFitPrintLog);

int FxnFitNormalized(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) FitNormalize();
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Normalize all simulated and loaded traces to the first waveform.");
    return 0;
}
UI_CALLBACK(FxnFitNormalized);

int FxnFitAlign(int, int, int event, void*, int, int) {
    // A commit re-applies the 2D/3D switch's form and rebuilds the fit-limit rows, as the 2D/3D
    // switch does, but without its warning.
    if (event == ui::EVENT_COMMIT) modelFormChanged();
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Automatically align rising phase using least squares algorithm or use specified starting point for "
                  "alignment.");
    return 0;
}
UI_CALLBACK(FxnFitAlign);

int FxnFit2D3D(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // The warning comes first, on every commit, before the form is switched.
        ui::messagePopup("!", "The fit limits are not shared by 2D and 3D model, and need to be re-entered; check limits !");
        modelFormChanged();
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Use model specified in 2D Grid interface or 3D table interface for fitting.");
    return 0;
}
UI_CALLBACK(FxnFit2D3D);

int FxnListFile(int, int, int event, void*, int, int) {
    // Ignored while WAVEFORMFITTING is nonzero; the help still works.
    if (event == ui::EVENT_COMMIT && !WAVEFORMFITTING) LoadFileList();
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Load comma-delimited ascii list file with following format:\nline1=parm file, line2=numfiles, "
                  "line3=data1(abf) line4=stim1(stm) line5=data2...");
    return 0;
}
UI_CALLBACK(FxnListFile);

int FxnAlignChoice(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        // GetWaveFitValues takes the new choice in first, so SetWaveFitValues writes the controls
        // back from the settings under that choice.
        GetWaveFitValues();
        SetWaveFitValues();
    }
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Specify whether to use same index for baseline, alignment for all waveforms or to use unique indices "
                  "for each waveform.");
    return 0;
}
UI_CALLBACK(FxnAlignChoice);

int FxnFitClear(int, int, int event, void*, int, int) {
    // As with the list load, a commit is ignored while WAVEFORMFITTING is nonzero.
    if (event == ui::EVENT_COMMIT && !WAVEFORMFITTING) FxnClearWaveforms();
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Clear all loaded waveforms ad stimulus profiles.");
    return 0;
}
UI_CALLBACK(FxnFitClear);

int FitSaveList(int, int, int event, void*, int, int) {
    // No WAVEFORMFITTING check here: the export only reads the slots and writes a file.
    if (event == ui::EVENT_COMMIT) ExportFittingListFile();
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Save the loaded waveforms and stimulus files, with the current parameter file, as a list file.");
    return 0;
}
UI_CALLBACK(FitSaveList);

int PrintFitPanel(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        printPanelOnWhite(panel(), 1);
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Print the current panel as it is seen on the screen.");
    return 0;
}
UI_CALLBACK(PrintFitPanel);

}  // namespace ivale
