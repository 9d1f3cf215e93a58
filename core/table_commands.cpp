// Commands of the analysis table file: saving the results table named
// after the data file, and loading a table with the parameter file and the
// data file it names. See table_commands.h.
#include "core/table_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "analysis/trace_transforms.h"
#include "core/settings_panels.h"
#include "fileio/file_names.h"
#include "fileio/regular_file.h"
#include "files/parameter_file.h"
#include "shared/data_file.h"
#include "shared/parameter_commands.h"
#include "files/table_file.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/choose_file.h"
#include "shared/commit_trace.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "shared/shared_state.h"
#include "shared/trace_commands.h"
#include "shared/trace_display.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"
#include "core/data_file_read.h"
#include "shared/model_image.h"
#include "shared/whole_command.h"

namespace ivale {

char tablefilename[PATH_BUFFER_SIZE];

namespace {

constexpr int kMeasures = TABLE_MEASURES;

void refuse(const std::string& path, const std::string& reason) { showReadResult(refusedTable(path, reason)); }

// Frames the newest row in blue and scrolls it to the bottom of the table.
void markNewestRow(int n) {
    const int panel = panelHandleAn, table = ANALYSIS_RESULTS;
    if (n < 1) {
        ui::setCtrlAttribute(panel, table, ui::ATTR_VERT_SCROLL_OFFSET, 0);
        return;
    }
    ui::setTableCellRangeAttribute(panel, table, {n, 2, 1, TABLE_COLUMNS - 1}, ui::ATTR_CELL_FRAME_COLOR,
                                   ui::COLOR_BLUE);
    int maxOffset = 0, height = 0;
    ui::getCtrlAttribute(panel, table, ui::ATTR_VERT_SCROLL_OFFSET_MAX, maxOffset);
    ui::getCtrlAttribute(panel, table, ui::ATTR_HEIGHT, height);
    // Nearest whole number, a half rounding down.
    const int rowHeight = int(std::ceil(double(maxOffset) / TABLE_ROWS - 0.5));
    if (rowHeight <= 0) return;
    const int visible = height / rowHeight;
    ui::setCtrlAttribute(panel, table, ui::ATTR_VERT_SCROLL_OFFSET, std::max(0, rowHeight * (n - visible)));
}

void fillRows(const TableFile& t) {
    const int panel = panelHandleAn, table = ANALYSIS_RESULTS;
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const int r = int(i) + 1;
        const TableRow& row = t.rows[i];
        ui::setTableCellVal(panel, table, {r, 1}, r);
        ui::setTableCellVal(panel, table, {r, 2}, row.name);
        ui::setTableCellVal(panel, table, {r, 3}, row.episode);
        for (int m = 0; m < kMeasures; ++m) ui::setTableCellVal(panel, table, {r, 4 + m}, row.values[m]);
    }
    markNewestRow(int(t.rows.size()));
}

// Shows the settings and the trace just read on the visible work panel. The
// main panel draws the trace as read: rebuilding the output trace from the
// last run's occupancies would replace it.
void refreshWorkPanel() {
    const std::string panel = currentpanel;
    if (panel == "MN") {
        SetModValues();
        SetupModel();
        Update_Graph_Panels();
    } else if (panel == "AN") {
        SetupAnalysisPanel();
    } else if (panel == "RC") {
        SetupRCPanel();
    } else if (panel == "VR" || panel == "SP") {
        Update_Graph_Panels();
    }
}

}  // namespace

void SaveTable(int nextrow) {
    // The table file is the one saved only once it was written.
    runWholeFileCommand(
        [](std::string& path) {
            if (datafilename[0] == '\0') {
                ui::messagePopup("! File error", "No data file is named, so the table file cannot be named after "
                                                 "it; nothing was saved.");
                return false;
            }
            // Named after the data file; a table file there is replaced only
            // when the user says so, as every save asks.
            return confirmNamedSave(derivedFileName(datafilename, ".tbl"), "*.tbl", "Save Table of Analyzed Results.",
                                    path);
        },
        PATH_BUFFER_SIZE,
        [nextrow](const std::string& path) {
            TableFile t;
            t.parameterFile = cfgfilename;
            t.dataFile = datafilename;
            t.rows.resize(std::size_t(std::clamp(nextrow - 1, 0, TABLE_ROWS)));
            return showWriteResult(writeTable(path, t, [](int r, TableRow& row) {
                const int panel = panelHandleAn, table = ANALYSIS_RESULTS;
                ui::getTableCellVal(panel, table, {r, 2}, row.name);
                ui::getTableCellVal(panel, table, {r, 3}, row.episode);
                for (int c = 4; c <= TABLE_COLUMNS; ++c)
                    ui::getTableCellVal(panel, table, {r, c}, row.values[c - 4]);
            }));
        },
        [](const std::string& path) noexcept { commitFileName(tablefilename, path); }, [] {});
}

namespace {

// A table file read aside with what it names: the parameter file (when it
// names one and it was read) and its data file's recording.
struct TableAside {
    std::string path;
    TableFile table;
    std::optional<ParameterFileAside> parameters;
    RecordingAside recording;
};

std::optional<TableAside> readTableAside(const std::string& path) {
    TableAside a;
    a.path = path;
    TableFile& t = a.table;
    if (!pathFitsOrComplain(path, PATH_BUFFER_SIZE) || !showReadResult(readTable(path, t))) return std::nullopt;
    // The data file must be there, and its kind known, before anything changes.
    // It is looked for as written, then, as older tables name it, cut three
    // characters after the first '.' of its name ("tdata.dat.old" -> "tdata.dat").
    std::string dataFile = t.dataFile;
    if (!isRegularFile(dataFile) && isRegularFile(nameCutAfterExtension(dataFile)))
        dataFile = nameCutAfterExtension(dataFile);
    const std::string parameterFile = t.parameterFile.empty() ? "" : derivedFileName(t.parameterFile, ".mod");
    if (dataFile.empty()) {
        refuse(path, "names no data file on line 3");
        return std::nullopt;
    }
    if (dataFile.size() >= std::size_t(PATH_BUFFER_SIZE) || parameterFile.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        refuse(path, "names a file whose path is too long (at most 259 characters)");
        return std::nullopt;
    }
    // The trace first: a data file that is refused, or a declined import,
    // changes nothing (not the table, the parameters or the trace).
    a.recording.path = dataFile;
    a.recording.result = readDataTrace(dataFile, currentsection, MAXDATAPTS,
                                       "Import ATF or Ascii File of Floating Point Numbers in pA or pS ?",
                                       a.recording.trace);
    if (!showReadResult(a.recording.result)) return std::nullopt;
    // The parameter file named becomes the current one only when it is read;
    // the automatic correction is the one it sets.
    if (!parameterFile.empty()) a.parameters = readParameterFileAside(parameterFile, true);
    if (a.parameters)
        withStoresPutBack(modelImage(), [&a] {
            a.parameters->read.values.put();
            correctAutomatically(a.recording.trace);
        });
    else
        correctAutomatically(a.recording.trace);
    return a;
}

// The read as a command, of the table file `choose` gives (false: none).
template <class Choose>
void readTableCommand(Choose&& choose) {
    std::string path;
    runCommand(
        [&]() -> std::optional<TableAside> {
            if (!choose(path)) return std::nullopt;
            return readTableAside(path);
        },
               [](const TableAside& a) noexcept {
                   commitFileName(tablefilename, a.path);
                   if (a.parameters) takeParameterFile(*a.parameters);
                   placeRecording(a.recording, currentsection);
                   itableposition = int(a.table.rows.size()) + 1;
               },
               [](const TableAside& a) {
                   if (a.parameters) showParameterFile(*a.parameters);
                   showRecording(a.recording);
                   refreshWorkPanel();
                   showPointCountBoxes();
                   showTableCleared();
                   fillRows(a.table);
               },
               [&path](MemoryEnd end) {
                   return wholeCommandWords(end, "read", "read",
                                            path.empty() ? "a table file" : "the table file " + path,
                                            "the table, the model, the settings, the trace and its data file are "
                                            "as they were");
               });
}

}  // namespace

void readTableFile(const char* pathText) {
    readTableCommand([pathText](std::string& path) {
        path = pathText ? pathText : "";
        return true;
    });
}

void ReadTable() {
    readTableCommand([](std::string& path) {
        return ui::fileSelectPopup("", "*.tbl", "*.tbl;*.*", "Load Table of Analyzed Results.", ui::FILE_OPEN, path) !=
               ui::FILE_CANCELLED;
    });
}

}  // namespace ivale
