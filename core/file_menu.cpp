// The main window's File menu. See file_menu.h.
#include "core/file_menu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/trace_transforms.h"
#include "platform/ui/help_callbacks.h"
#include "core/output_trace.h"
#include "core/settings_panels.h"
#include "shared/data_file.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/trace_axes.h"
#include "analysis/wave_panel.h"
#include "core/stimulus_panel.h"
#include "core/trace_writes.h"
#include "shared/trace_commands.h"
#include "singlechannel/sc_exports.h"
#include "shared/choose_file.h"
#include "files/datafile_read.h"
#include "shared/parameter_commands.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "fileio/read_result.h"
#include "shared/io_error.h"
#include "core/stimulus_file_commands.h"
#include "shared/trace_display.h"
#include "shared/commit_trace.h"
#include "shared/file_command.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/whole_command.h"
#include "core/data_file_read.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"

namespace ivale {

namespace {

// Data-trace commands refuse to run while autosave appends to a file.
bool refusedForAutosave() {
    if (!AUTOSAVE) return false;
    ui::messagePopup("! Error", "Turn off autosave before reading or writing other datafiles.");
    return true;
}

bool panelInView(const char* code) { return std::strcmp(currentpanel, code) == 0; }

void showReadFileBoxes() {
    showTraceIntervalBoxes();
    showPointCountBoxes();
    showTraceAxes();
}

}  // namespace

// ---------------------------------------------------------------- parameter files

// The file chosen becomes the current parameter file only once it was read
// or saved (readParameterFileAt, saveParameterFileAs).
void OpenParameterFile(int, int, void*, int) { chooseAndReadParameterFile(); }
UI_MENU_CALLBACK(OpenParameterFile);

void SaveParameters(int, int, void*, int) {
    saveParameterFileCommand([](std::string& path) {
        const std::string proposed = parameterFileProposal();
        return chooseFile(proposed.c_str(), "*.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path);
    });
}
UI_MENU_CALLBACK(SaveParameters);

// ---------------------------------------------------------------- stimulus files

namespace {

// What File > Read Stimulus shows of the file read, after the protocol.
void showStimulusFileRead() {
    SetModValues();
    ui::setCtrlVal(panelHandle, MAIN_SWEEPLENGTH, "");
    SetupStimulusModel();
    PlotStimulus();
}

}  // namespace

void OpenStimulus(int, int, void*, int) {
    // The file's protocol, mode 4 and the file's name, is the one in place
    // and shown with the rest.
    readStimulusFileCommand(
        [](std::string& path) {
            return chooseFile(nullptr, "*.stm", "*.stm", "Read Stimulus Profile", ui::FILE_OPEN, path);
        },
        showStimulusFileRead);
}
UI_MENU_CALLBACK(OpenStimulus);

void SaveStimulus(int, int, void*, int) {
    saveStimulusFile("Save Stimulus Profile as binary File", MAXDATAPTS);
}
UI_MENU_CALLBACK(SaveStimulus);

// ---------------------------------------------------------------- data files

namespace {

// The panel in view, every graph and the file boxes after a data read.
void refreshAfterDataRead() {
    RsCmCorrectedLabel();
    if (panelInView("MN")) {
        SetModValues();
        SetupModel();
    } else if (panelInView("AN")) {
        SetupAnalysisPanel();
    } else if (panelInView("WV")) {
        SetupWaveAnalysisPanel();
    } else if (panelInView("VR") || panelInView("SP")) {
        Update_Graph_Panels();
    }
    Update_Graph_Panels();
    showReadFileBoxes();
}

// Reads episode 1 of the data file `choose` gives (false: none chosen) into
// the trace (corrected at once when AUTORSCM is set); the file's name
// becomes the data file's and the episode 1 only then. A file that does not
// open ends the command at once: nothing is refreshed.
enum class DataRead { Read, NotRead, Unopened };
template <class Choose>
DataRead readDataFileCommand(Choose&& choose) {
    std::string path;
    bool unopened = false;
    const bool read = runCommand(
        [&]() -> std::optional<RecordingAside> {
            if (!choose(path)) return std::nullopt;
            return readRecordingAside(path, 1, &unopened);
        },
        [](const RecordingAside& r) noexcept { placeRecording(r, 1); },
        [](const RecordingAside& r) {
            showRecording(r);
            refreshAfterDataRead();
        },
        [&path](MemoryEnd end) { return recordingWords(end, path); });
    return read ? DataRead::Read : unopened ? DataRead::Unopened : DataRead::NotRead;
}

}  // namespace

void ReadBinary() {
    if (refusedForAutosave()) return;
    const DataRead r = readDataFileCommand([](std::string& path) {
        char chosen[PATH_BUFFER_SIZE] = {};
        if (!chooseFileInto(chosen, "*.abf", "*.dat;*.atf;*.asc;*.abf;*.ave", "Read ASCII, ABF, ATF, or KDW Data File"))
            return false;
        path = chosen;
        return true;
    });
    // A cancelled dialog or a refused file still shows the panels afresh.
    if (r == DataRead::NotRead) refreshAfterDataRead();
}

bool readDataFile(const std::string& path) {
    READANDPARSE = 0;
    if (refusedForAutosave()) return false;
    char checked[PATH_BUFFER_SIZE] = {};
    if (!storePathOrComplain(checked, PATH_BUFFER_SIZE, path)) return false;
    const DataRead r = readDataFileCommand([&path](std::string& chosen) {
        chosen = path;
        return true;
    });
    if (r == DataRead::NotRead) refreshAfterDataRead();
    return r == DataRead::Read;
}

void ReadBinaryData(int, int, void*, int) {
    READANDPARSE = 0;
    ReadBinary();
}
UI_MENU_CALLBACK(ReadBinaryData);

void ReadParseBinaryData(int, int, void*, int) {
    READANDPARSE = 1;
    ReadBinary();
}
UI_MENU_CALLBACK(ReadParseBinaryData);

namespace {
constexpr const char* READ_HELP = "Read Binary or Ascii file.";
}  // namespace

int FxnRead(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup(READ_HELP);
    if (event != ui::EVENT_COMMIT) return 0;
    READANDPARSE = 0;
    RESCALE = 1;
    ZOOM = 0;
    if (panelHandleAn > 0) {
        ui::setCtrlVal(panelHandleAn, ANALYSIS_RESCALESW, 1);
        ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);
        ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
    }
    ReadBinary();
    if (panelHandleVar > 0)
        ui::setCtrlAttribute(panelHandleVar, VAR_DATAGRAPH, ui::ATTR_XAXIS_GAIN, double(traceInterval()));
    if (panelHandleSpec > 0)
        ui::setCtrlAttribute(panelHandleSpec, SPEC_DATAGRAPH, ui::ATTR_XAXIS_GAIN, double(traceInterval()));
    return 0;
}
UI_CALLBACK(FxnRead);

int FxnWaveRead(int, int, int event, void*, int, int) {
    return onCommit(event, READ_HELP, [] {
        READANDPARSE = 0;
        ReadBinary();
        setUpWavePanelForReadTrace();
    });
}
UI_CALLBACK(FxnWaveRead);

namespace {

// The panel in view after a text read.
void refreshAfterTextRead() {
    if (panelInView("MN")) SetupModel();
    else if (panelInView("AN")) SetupAnalysisPanel();
    else if (panelInView("RC")) SetupRCPanel();
    else if (panelInView("VR")) Update_Graph_Panels();
    showTraceAxes();
}

}  // namespace

void ReadAsciiData(int, int, void*, int) {
    if (refusedForAutosave()) return;
    std::string path;
    const bool read = runCommand(
        [&]() -> std::optional<RecordingAside> {
            char chosen[PATH_BUFFER_SIZE] = {};
            if (!chooseFileInto(chosen, "*.asc;*.ATF;*.ave;*.nrm", "*.asc", "Read ASCII Data File"))
                return std::nullopt;
            path = chosen;
            RecordingAside r{path, {}, {}};
            r.result = readTextTrace(path, MAXDATAPTS, r.trace);
            if (!showReadResult(r.result)) return std::nullopt;
            return r;
        },
        // The trace is the file's now (the flags name what the graphs show);
        // the automatic correction is not applied here.
        [](const RecordingAside& r) noexcept {
            placeDataFile(r.path);
            placeRecordedTrace(r.trace);
        },
        [](const RecordingAside& r) {
            showDataFile();
            showRecordedTrace(r.trace);
            // The main graph shows the trace read, whatever panel is in view.
            if (!panelInView("VR")) Update_Graph_Panels();
            refreshAfterTextRead();
        },
        [&path](MemoryEnd end) { return recordingWords(end, path); });
    if (!read) refreshAfterTextRead();
}
UI_MENU_CALLBACK(ReadAsciiData);

namespace {

// Asks for the file a trace is saved to (proposing the current data file's
// name) and, when it is the file the episodes shown come from, whether to
// replace all of them by the one trace. Empty when nothing is to be saved.
std::string chooseTraceFile(const char* spec, const char* types, const char* title) {
    std::string chosen;
    if (!chooseFile(datafilename, spec, types, title, ui::FILE_SAVE, chosen)) return "";
    std::error_code error;
    if (numepisodes > 1 && datafilename[0] != '\0' &&
        std::filesystem::equivalent(chosen, datafilename, error) && !error &&
        ui::confirmPopup("! Warning", chosen + " holds " + std::to_string(numepisodes) +
                                          " episodes; saving the trace shown replaces them all with this one "
                                          "trace.\nSave it?") != 1)
        return "";
    return chosen;
}

// Writes the trace to `path` with `writer`. The data file is the one saved
// only when it was written: one episode holding the trace, of the kind
// written, so that episode navigation reads back what was saved rather than
// an episode the file no longer holds.
void saveTraceAs(const char* spec, const char* types, const char* title, const FileCommand& writer, int dataType) {
    runWholeFileCommand(
        [&](std::string& path) {
            path = chooseTraceFile(spec, types, title);
            return !path.empty();
        },
        PATH_BUFFER_SIZE, writer,
        [dataType](const std::string& path) {
            placeDataFile(path);
            DATATYPE = dataType;
            currentsection = 1;
        },
        showDataFile);
}

}  // namespace

void SaveAsciiData(int, int, void*, int) {
    if (refusedForAutosave()) return;
    saveTraceAs("*.asc", "*.asc; *.atf", "Save ASCII Data File",
                [](const std::string& path) { return asciidatawrite(path.c_str()); }, 1);
}
UI_MENU_CALLBACK(SaveAsciiData);

void SaveBinaryData(int, int, void*, int) {
    if (refusedForAutosave()) return;
    saveTraceAs("*.abf", "*.abf", "Save Data as Binary File", writeTraceAsAbf, 0);
}
UI_MENU_CALLBACK(SaveBinaryData);

// ---------------------------------------------------------------- dwell-time exports

namespace {

// The chosen path is an export's: the data file in use stays the current one.
void exportDwellList(const char* extension, const char* title, bool (*writer)(const char*)) {
    if (refusedForAutosave()) return;
    const std::string spec = std::string("*") + extension;
    chooseAndRunFileCommand(exportfilename, spec, spec, title, ui::FILE_SAVE,
                            [writer](const std::string& path) { return writer(path.c_str()); });
}

}  // namespace

void FxnExportLatencies(int, int, void*, int) {
    exportDwellList(".lat", "Export Latencies as ATF ASCII File", exportlatencies);
}
UI_MENU_CALLBACK(FxnExportLatencies);

void FxnExportOpenTimes(int, int, void*, int) {
    exportDwellList(".ops", "Export Open Times as ATF ASCII File", exportopentimes);
}
UI_MENU_CALLBACK(FxnExportOpenTimes);

void FxnExportClosedTimes(int, int, void*, int) {
    exportDwellList(".sht", "Export Closed Times as ATF ASCII File", exportclosedtimes);
}
UI_MENU_CALLBACK(FxnExportClosedTimes);

}  // namespace ivale
