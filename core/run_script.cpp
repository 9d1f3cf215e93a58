// The stimulus-list script command: runs each listed protocol, measures the
// response and hands the dose-response pairs to the dose-response panel.
#include "core/run_control.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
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
#include "shared/whole_command.h"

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

// Where a protocol of a script is.
enum class ProtocolStage { Reading, Running, Measuring };

// Runs one protocol of a script: reads it, simulates, measures, stores point i.
// A run that did not end whole (stopped or failed) gives no point; memory
// that ends a step goes on to the script (std::bad_alloc), which ends there
// and says so, `stage` telling where it was.
void runScriptProtocol(int i, int profile, const std::string& stimFile, ProtocolStage& stage) {
    stage = ProtocolStage::Reading;
    if (stimFile.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        ui::messagePopup("! File error",
                         "Stimulus file name too long (at most 259 characters); protocol skipped:\n" +
                             stimFile);
        return;
    }
    // A refused file is skipped like a name too long: the protocol in place is
    // another one, and its response is no point of this file.
    if (!readStimulusFileWithin(stimFile)) return;
    stage = ProtocolStage::Running;
    {
        // The run's memory is the script's to tell.
        struct Told {
            Told() { runMemoryToldByCaller = true; }
            ~Told() { runMemoryToldByCaller = false; }
        } told;
        fourstate(ul_length);
    }
    if (lastRunOutOfMemory) throw std::bad_alloc();
    if (runStopped() || !lastRunComplete) return;   // no response
    stage = ProtocolStage::Measuring;
    GetAnValues();
    AnalyzeEvent();
    doseresponse_data[i] = fpeak - baseline;
    doseresponse_conc[i] = scriptDose(fp_stim[profile], ul_length);
    ShowDRPanel();
}

// Reads the script `choose` gives (false: none chosen), as a command: the
// script read aside, then a new curve begun (the points of earlier scripts
// or analyses take no part in it). Memory running out while it is read
// leaves everything as it was, and says so. Returns the script's count (0
// for a negative count), -1 when nothing is to run.
int readScriptCommand(const std::function<bool(std::string&)>& choose, std::string& path, StimScript& script) {
    int count = -1;
    runCommand(
        [&]() -> std::optional<StimScript> {
            if (!choose(path)) return std::nullopt;
            StimScript read;
            switch (readStimScript(path, read)) {
            case ScriptRead::CannotOpen:
                io_error(100, path, openFailureReason(path));
                return std::nullopt;
            case ScriptRead::WrongFormat:
                io_error(103, path, "");
                return std::nullopt;
            case ScriptRead::NegativeCount:
                count = 0;
                return std::nullopt;
            case ScriptRead::Ok:
                break;
            }
            return read;
        },
        [&](StimScript& read) noexcept {
            script = std::move(read);
            count = static_cast<int>(script.stimFiles.size());
            std::fill_n(doseresponse_conc, DOSE_RESPONSE_POINTS, 0.0f);
            std::fill_n(doseresponse_data, DOSE_RESPONSE_POINTS, 0.0f);
        },
        [] {},
        [&path](MemoryEnd end) {
            return wholeCommandWords(end, "read", "read", path.empty() ? "a script" : "the script " + path,
                                     "no protocol was run, and the dose-response points and the settings are as "
                                     "they were");
        });
    return count;
}

// Runs the protocols of a script read, and hands their points to the
// dose-response panel.
int runScriptProtocols(const std::string& scriptPath, const StimScript& script) {
    const int n = static_cast<int>(script.stimFiles.size());
    int i = 0;
    ProtocolStage stage = ProtocolStage::Reading;
    try {
        {
            // The whole list is one piece of long work: Stop ends the
            // protocol running and the script with it; the points measured
            // before stay.
            RunWork work(StopToggle::Main);
            for (; i < n && !runStopped(); ++i) runScriptProtocol(i, script.profile, script.stimFiles[i], stage);
        }
        setDoseResponseFitStart(lastDoseResponsePoint());
        FITLIMITS = 1;
        ShowDRPanel();
    } catch (const std::bad_alloc&) {
        // Memory ran out in a protocol: the script ends there, with the
        // points of the protocols before it; or showing them, all measured.
        ui::letGoOfMemoryReserve();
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
                   "), which gave no dose-response point; the points of the protocols before it are kept." +
                   (stage == ProtocolStage::Running ? whatTheRunKept() : std::string()) + " Save your work.";
        });
    }
    return n;
}

int runScript(const std::function<bool(std::string&)>& choose) {
    std::string path;
    StimScript script;
    const int count = readScriptCommand(choose, path, script);
    if (count <= 0) return count;
    return runScriptProtocols(path, script);
}

}  // namespace

int runStimScript(const std::string& scriptPath) {
    return runScript([&scriptPath](std::string& path) {
        path = scriptPath;
        return true;
    });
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
    // The script's interval rule holds while it runs: later interactive
    // stimulus loads ask again about a differing interval.
    struct Script {
        Script() { SCRIPT = 1; }
        ~Script() { SCRIPT = 0; }
    } script;
    runScript([](std::string& path) {
        GetModValues();
        showAutosaveFile();
        // A cancelled dialog is the user's choice, not an error: nothing runs.
        return ui::fileSelectPopup("", "*.ms", "*.ms; *.txt;*.*",
                                   "Load and run a file list from ascii file with #files on first line and a "
                                   "\"stimulus filename\" on each row.",
                                   ui::FILE_OPEN, path) != ui::FILE_CANCELLED;
    });
    return 0;
}
UI_CALLBACK(FxnRunScript);

}  // namespace ivale
