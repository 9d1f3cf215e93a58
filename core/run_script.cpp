// The stimulus-list script command: runs each listed protocol, measures the
// response and hands the dose-response pairs to the dose-response panel.
#include "core/run_control.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analyze_event.h"
#include "analysis/dose_response.h"
#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "engine/run_progress.h"
#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "shared/autosave_file.h"
#include "shared/shared_state.h"
#include "shared/io_error.h"
#include "fileio/regular_file.h"
#include "core/stimulus_file_commands.h"
#include "core/stim_script.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {
namespace {

// Index + 1 of the last nonzero response, 0 when there is none.
int lastDoseResponsePoint() {
    int p = 0;
    for (int i = 0; i < DOSE_RESPONSE_POINTS; ++i)
        if (doseresponse_data[i] != 0.0f) p = i + 1;
    return p;
}

// Limits and seeds of the Hill fit from the last point of the curve.
void setDoseResponseFitStart(int p) {
    if (p <= 0) return;   // no response: the fit keeps its limits and seeds
    const DoseFitStart f = doseFitStart(doseresponse_data[p - 1], doseresponse_conc[p - 1],
                                        doseresponse_data[0]);
    for (auto* table : {hiloparameter, DR_hiloparameter}) {
        table[1][1] = f.ec50Upper;
        table[2][0] = f.slopeLower;
        table[2][1] = f.slopeUpper;
        table[3][0] = f.maxLower;
        table[3][1] = f.maxUpper;
        table[4][0] = f.minLower;
        table[4][1] = f.minUpper;
    }
    DR_hiloparameter[1][0] = f.ec50LowerDR;
    DR_Maximum = f.seedMaximum;
    DR_Minimum = f.seedMinimum;
    DR_EC50 = f.seedEC50;
    DR_Hill_Slope = f.seedSlope;
}

// Runs one protocol of a script: reads it, simulates, measures, stores point i.
// A run that did not end whole (stopped, failed, or ended by memory, which
// it said) gives no point.
void runScriptProtocol(int i, int profile, const std::string& stimFile) {
    if (stimFile.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        ui::messagePopup("! File error",
                         "Stimulus file name too long (at most 259 characters); protocol skipped:\n" +
                             stimFile);
        return;
    }
    // A refused file is skipped like a name too long: the protocol in place is
    // another one, and its response is no point of this file.
    if (!binarystimread(stimFile)) return;
    fourstate(ul_length);
    if (runStopped() || !lastRunComplete) return;   // no response
    GetAnValues();
    AnalyzeEvent();
    doseresponse_data[i] = fpeak - baseline;
    doseresponse_conc[i] = scriptDose(fp_stim[profile], ul_length);
    ShowDRPanel();
}

}  // namespace

int runStimScript(const std::string& scriptPath) {
    StimScript script;
    ScriptRead read = ScriptRead::Ok;
    try {
        read = readStimScript(scriptPath, script);
    } catch (const std::bad_alloc&) {
        ui::memoryMessage("! Error", [&] {
            return "Not enough memory to read the script " + scriptPath +
                   ": it was not run; the dose-response points and the settings are as they were.";
        });
        return -1;
    }
    switch (read) {
    case ScriptRead::CannotOpen:
        io_error(100, scriptPath, openFailureReason(scriptPath));
        return -1;
    case ScriptRead::WrongFormat:
        io_error(103, scriptPath, "");
        return -1;
    case ScriptRead::NegativeCount:
        return 0;
    case ScriptRead::Ok:
        break;
    }
    // A new curve: points of earlier scripts or analyses take no part in it.
    for (int i = 0; i < DOSE_RESPONSE_POINTS; ++i) {
        doseresponse_conc[i] = 0.0f;
        doseresponse_data[i] = 0.0f;
    }
    const int n = static_cast<int>(script.stimFiles.size());
    int i = 0;
    try {
        {
            // The whole list is one piece of long work: Stop ends the
            // protocol running and the script with it; the points measured
            // before stay.
            RunWork work(StopToggle::Main);
            for (; i < n && !runStopped(); ++i) runScriptProtocol(i, script.profile, script.stimFiles[i]);
        }
        setDoseResponseFitStart(lastDoseResponsePoint());
        FITLIMITS = 1;
        ShowDRPanel();
    } catch (const std::bad_alloc&) {
        // Memory ran out measuring a protocol: the script ends there, with
        // the points it measured before; or showing them, all measured.
        const bool measured = i >= n;
        if (!measured) doseresponse_data[i] = doseresponse_conc[i] = 0.0f;
        setDoseResponseFitStart(lastDoseResponsePoint());
        FITLIMITS = 1;
        ui::memoryMessage("! Error", [&] {
            if (measured)
                return "Memory ran short while the dose-response points of the script " + scriptPath +
                       " were shown: every protocol was run and measured, but the dose-response panel may still "
                       "show points from before. Save your work.";
            return "Not enough memory to run the script " + scriptPath + " to its end: it ended at protocol " +
                   std::to_string(i + 1) + " of " + std::to_string(n) + " (" + script.stimFiles[std::size_t(i)] +
                   "), which gave no dose-response point; the points of the protocols before it are kept. Save "
                   "your work.";
        });
    }
    return n;
}

int FxnRunScript(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help",
                         "Loads an ascii file with names of stim files, then loads/executes each, "
                         "and saves events as an appended abf file.\n First line MULTISTIM, next "
                         "line number of stmfiles, which parameters changes, then file names "
                         "follow.");
        return 0;
    }
    if (event != ui::EVENT_COMMIT) return 0;
    GetModValues();
    SCRIPT = 1;
    showAutosaveFile();
    std::string path;
    const int chosen = ui::fileSelectPopup(
        "", "*.ms", "*.ms; *.txt;*.*",
        "Load and run a file list from ascii file with #files on first line and a \"stimulus "
        "filename\" on each row.",
        ui::FILE_OPEN, path);
    // A cancelled dialog is the user's choice, not an error: nothing runs.
    if (chosen != ui::FILE_CANCELLED) runStimScript(path);
    // Later interactive stimulus loads ask again about a differing interval.
    SCRIPT = 0;
    return 0;
}
UI_CALLBACK(FxnRunScript);

}  // namespace ivale
