// Run control: the Run and Refresh buttons and the run options of the main
// panel (autosave with its file type, reseeding, overlaying all runs,
// automatic analysis).
#include "core/run_control.h"

#include <string>

#include "platform/ui/help_callbacks.h"
#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/shared_state.h"
#include "shared/autosave_file.h"
#include "model/grid_model.h"
#include "model/model_form.h"
#include "model_uir.h"
#include "shared/rc_state.h"
#include "platform/ui/ui.h"

namespace ivale {
namespace {

int help(const char* text) { return helpPopup(text); }

// Reads a switch of the main panel into an int setting.
void readSwitch(int control, int& setting) { ui::getCtrlVal(panelHandle, control, setting); }

// Asks for the file autosave appends to, of the current type. Returns false
// when the dialog was cancelled or the name does not fit.
bool chooseAutosaveFile() {
    std::string path;
    int chosen = ui::FILE_CANCELLED;
    // AUTOSAVEFILETYPE 0 asks for an ASCII file and 1 for an ABF file. Any other value opens no
    // dialog and leaves chosen at FILE_CANCELLED, so the call returns false as if cancelled.
    if (AUTOSAVEFILETYPE == 0)
        chosen = ui::fileSelectPopup("", "*.asc", "*.asc", "Append data to single column ASCII File",
                                     ui::FILE_APPEND, path);
    else if (AUTOSAVEFILETYPE == 1)
        chosen = ui::fileSelectPopup("", "*.abf", "*.abf", "Append data to ABF File",
                                     ui::FILE_APPEND, path);
    if (chosen == ui::FILE_CANCELLED) return false;
    // A path that takeAutosaveFile will not hold is reported, and false then switches autosave off
    // through armAutosave.
    if (!takeAutosaveFile(path)) {
        ui::messagePopup("! File error",
                         "File name too long (at most 259 characters); autosave is off:\n" + path);
        return false;
    }
    return true;
}

// Autosave is on only with a file of the current type chosen for it.
void armAutosave() {
    // Nothing is asked when autosave is off. A cancelled or refused choice clears both the setting
    // and the panel switch, so the two stay in agreement.
    if (AUTOSAVE && !chooseAutosaveFile()) {
        AUTOSAVE = 0;
        ui::setCtrlVal(panelHandle, MAIN_AUTOSAVE, 0);
    }
}

}  // namespace

int AcquireData(int, int, int event, void*, int, int) {
    // The rate constants are read from the panel on every event, a right-click included, before
    // the help returns. The model parameters are read only on commit.
    GetKValues();
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Executes model defined by rate constants shown above\n"
                    "and parameters shown to left of the screen");
    if (event == ui::EVENT_COMMIT) {
        GetModValues();
        keepActiveEditorInView();
        fourstate(ul_length);
    }
    return 0;
}
UI_CALLBACK(AcquireData);

int FxnSimRefresh(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Refresh the plot for indicated states after simulation.\n"
                    "Occupancy of all states is calculated and each state can be viewed using "
                    "Refresh after simulation.");
    if (event != ui::EVENT_COMMIT) return 0;
    // A parsed (resampled) trace cannot be refreshed, and nothing is changed.
    if (PARSE) {
        ui::messagePopup("! Warning", "Cannot refresh since data has been parsed (resampled).");
        return 0;
    }
    // With multiple subunits and Monte Carlo integration, fp_output is only redrawn in black.
    // Otherwise the last run is rebuilt, which first needs the user's consent when an RsCm
    // correction or filter is in place; declining leaves every flag as it was.
    if (MULTIPLESUBUNITS && i_IntegrateMonteCarlo == 1) {
        drawMainGraphTrace(fp_output, traceLength(), ui::makeColor(0, 0, 0), false);
    } else {
        if ((RC_CORRECTED || RC_FILTERED) &&
            !ui::confirmPopup("! Warning",
                              "Refreshing will remove RsCm correction. Do you want to continue?"))
            return 0;
        rebuildLastRun();
    }
    // On either path the trace counts as present and both RsCm flags are cleared.
    setTracePresent(true);
    RC_FILTERED = 0;
    RC_CORRECTED = 0;
    return 0;
}
UI_CALLBACK(FxnSimRefresh);

int FxnAutosave(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Automatically save results to ascii or abf file.");
    if (event != ui::EVENT_COMMIT) return 0;
    // The switch is read before arming, so turning it on opens the file dialog at once.
    // SetModValues comes after armAutosave so it sees the switch as arming left it.
    ui::getCtrlVal(panel, control, AUTOSAVE);
    armAutosave();
    SetModValues();
    return 0;
}
UI_CALLBACK(FxnAutosave);

int FxnASCIIABF(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Autosave multiple simulations to ASCII or ABF file.");
    if (event != ui::EVENT_COMMIT) return 0;
    readSwitch(MAIN_AUTOSAVE, AUTOSAVE);
    const int oldType = AUTOSAVEFILETYPE;
    // The old type is kept to tell a change. Reselecting the same type keeps the chosen file
    // without asking again.
    readSwitch(MAIN_AUTOSAVETYPE, AUTOSAVEFILETYPE);
    // A new type needs a file of that type: the old one would get the wrong format.
    if (AUTOSAVEFILETYPE != oldType) armAutosave();
    SetModValues();
    return 0;
}
UI_CALLBACK(FxnASCIIABF);

int FxnReseedSimulation(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Use final conditions at end of simulation as starting conditions for next "
                    "simulation");
    // This only stores the switch on commit; nothing else happens here.
    if (event == ui::EVENT_COMMIT) ui::getCtrlVal(panel, control, i_reseedsimulation);
    return 0;
}
UI_CALLBACK(FxnReseedSimulation);

int FxnShowAllTraces(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Superimpose all traces from mutli-run simulation.");
    if (event == ui::EVENT_COMMIT) ui::getCtrlVal(panel, control, i_showalltraces);
    return 0;
}
UI_CALLBACK(FxnShowAllTraces);

int FxnAutoAnalyze(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return help("Analyze multi-run simulations and save results to ascii comma-delimited text.");
    if (event == ui::EVENT_COMMIT) ui::getCtrlVal(panel, control, i_autoanalyze);
    return 0;
}
UI_CALLBACK(FxnAutoAnalyze);

// This control has only a help text and no commit action.
IVALE_HELP_ONLY_CALLBACK(FxnAutosaveFilename,
                         "Automatically append result to following single column ascii file.");

}  // namespace ivale
