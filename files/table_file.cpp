// Analysis table file. See table_file.h.
//
// Layout: "TABLE"; the parameter file path; the data file path; the column
// header; the row count N; N rows of "name episode" and 18 numbers ("%f"),
// each item followed by a blank. A row is read from its end, so a file name
// holding blanks reads back whole.
#include "files/table_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "analysis/trace_transforms.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "files/ascii_traces.h"
#include "files/datafile_read.h"
#include "fileio/file_names.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"
#include "shared/trace_display.h"
#include "shared/commit_trace.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"

namespace ivale {

char tablefilename[PATH_BUFFER_SIZE];

namespace {

constexpr int kMeasures = 18;   // columns 4 to 21
constexpr const char* kHeader =
    "Filename Episode Base Amp Risetime Width FitAmp1 Tau1 FitAmp2 Tau2 Offset LatRise LatPeak Integral Slope "
    "Risepts Coastline FracDecay BaseVar Goodness-of-Fit";

struct TableRow {
    std::string name;
    int episode = 0;
    double values[kMeasures] = {};
};

struct TableFile {
    std::string parameterFile, dataFile;
    std::vector<TableRow> rows;
};

ReadResult refusal(const std::string& path, const std::string& reason, long long line = 0) {
    return ReadResult::refused("! File error", "Table file " + path + "\n" + reason + "; nothing was loaded.", line);
}

void refuse(const std::string& path, const std::string& reason) { showReadResult(refusal(path, reason)); }

// A row line: the name (possibly with blanks), the episode, 18 numbers.
bool parseRow(const std::string& line, TableRow& row) {
    std::vector<std::string> words;
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        starts.push_back(start);
        words.push_back(line.substr(start, i - start));
    }
    if (words.size() < std::size_t(kMeasures + 2)) return false;
    const std::size_t first = words.size() - (kMeasures + 1);
    long long episode = 0;
    if (!parseInt(words[first], episode) || episode < -2147483647LL || episode > 2147483647LL) return false;
    // Each measure fits the single-precision cell it goes to.
    for (int m = 0; m < kMeasures; ++m) {
        const std::string& word = words[first + 1 + std::size_t(m)];
        float cell = 0;
        if (!parseNumber(word, row.values[m]) || leadingFloat(word.c_str(), cell) != Field::Ok) return false;
    }
    std::string name = line.substr(starts[0], starts[first] - starts[0]);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    row.name = name;
    row.episode = int(episode);
    return true;
}

ReadResult parseTable(std::FILE* f, const std::string& path, TableFile& t) {
    TextLines lines(f);
    std::string line;
    // A line too long, or a file that stops, refuses the table where it happens.
    auto cut = [&](const std::string& reason) {
        if (lines.refused()) return refusal(path, lines.whyRefused(), lines.number());
        if (lines.failed()) return refusal(path, "could not be read to its end");
        return refusal(path, reason);
    };
    if (!lines.next(line) || line.compare(0, 5, "TABLE") != 0) {
        if (lines.refused() || lines.failed()) return cut("");
        ReadResult r = ReadResult::fileError(103, path);
        r.damagedLines.push_back(1);
        return r;
    }
    if (!lines.next(t.parameterFile) || !lines.next(t.dataFile) || !lines.next(line))
        return cut("ends before its row count");
    long long n = 0;
    if (!lines.next(line) || !parseInt(line, n) || n < 0) {
        if (lines.refused() || lines.failed()) return cut("");
        return refusal(path, "has no valid row count on line 5", 5);
    }
    ReadResult result;
    if (n > TABLE_ROWS) {
        result.note("!", "Table resutls file exceeds current Table size.");
        n = TABLE_ROWS;
    }
    t.rows.resize(std::size_t(n));
    for (long long r = 0; r < n; ++r) {
        if (!lines.next(line))
            return cut("ends after " + std::to_string(r) + " of its " + std::to_string(n) + " rows")
                .withNotes(result.notes);
        if (!parseRow(line, t.rows[std::size_t(r)]))
            return refusal(path,
                           "line " + std::to_string(r + 6) +
                               " is not a table row (a file name, an episode and 18 numbers)",
                           r + 6)
                .withNotes(result.notes);
    }
    return result;
}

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
    itableposition = int(t.rows.size()) + 1;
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
    if (datafilename[0] == '\0') {
        ui::messagePopup("! File error", "No data file is named, so the table file cannot be named after it; "
                                         "nothing was saved.");
        return;
    }
    const std::string path = derivedFileName(datafilename, ".tbl");
    if (!copyToBuffer(tablefilename, path)) {
        ui::messagePopup("! File error", "File name too long (at most 259 characters):\n" + path);
        return;
    }
    const int n = std::clamp(nextrow - 1, 0, TABLE_ROWS);
    ReplacingFile out(path, "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return;
    }
    out.printf("TABLE\n%s\n%s\n%s\n%d\n", cfgfilename, datafilename, kHeader, n);
    const int panel = panelHandleAn, table = ANALYSIS_RESULTS;
    for (int r = 1; r <= n && !out.failed(); ++r) {
        std::string name;
        int episode = 0;
        ui::getTableCellVal(panel, table, {r, 2}, name);
        ui::getTableCellVal(panel, table, {r, 3}, episode);
        out.printf("%s %d ", name.c_str(), episode);
        for (int c = 4; c <= TABLE_COLUMNS; ++c) {
            double v = 0;
            ui::getTableCellVal(panel, table, {r, c}, v);
            out.printf("%f ", v);
        }
        out.printf("\n");
    }
    commitOrReport(out);
}

void readTableFile(const char* pathText) {
    const std::string path = pathText ? pathText : "";
    std::FILE* f = openRegularFile(path, "r");
    if (!f) {
        io_error(100, path, openFailureReason(path));
        return;
    }
    TableFile t;
    const ReadResult parsed = parseTable(f, path, t);
    std::fclose(f);
    if (!showReadResult(parsed)) return;

    // The data file must be there, and its kind known, before anything changes.
    // It is looked for as written, then, as older tables name it, cut three
    // characters after the first '.' of its name ("tdata.dat.old" -> "tdata.dat").
    std::string dataFile = t.dataFile;
    if (!isRegularFile(dataFile) && isRegularFile(nameCutAfterExtension(dataFile)))
        dataFile = nameCutAfterExtension(dataFile);
    const std::string parameterFile = t.parameterFile.empty() ? "" : derivedFileName(t.parameterFile, ".mod");
    if (dataFile.empty()) {
        refuse(path, "names no data file on line 3");
        return;
    }
    if (dataFile.size() >= std::size_t(PATH_BUFFER_SIZE) || parameterFile.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        refuse(path, "names a file whose path is too long (at most 259 characters)");
        return;
    }
    // The trace is read aside first: a data file that is refused, or a
    // declined import, changes nothing (not the table, the parameters or the
    // trace).
    TraceRead trace;
    if (!showReadResult(readDataTrace(dataFile, currentsection, MAXDATAPTS,
                                      "Import ATF or Ascii File of Floating Point Numbers in pA or pS ?", trace)))
        return;

    copyToBuffer(tablefilename, path);
    ClearTable();
    if (!parameterFile.empty()) {
        copyToBuffer(cfgfilename, parameterFile);
        read_parameters();
    }
    copyToBuffer(datafilename, dataFile);
    takeRecordedTrace(trace);
    applyAutomaticCorrection();
    refreshWorkPanel();
    showPointCountBoxes();
    fillRows(t);
}

void ReadTable() {
    std::string path;
    if (ui::fileSelectPopup("", "*.tbl", "*.tbl;*.*", "Load Table of Analyzed Results.", ui::FILE_OPEN, path) ==
        ui::FILE_CANCELLED)
        return;
    if (path.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        ui::messagePopup("! File error", "File name too long (at most 259 characters):\n" + path);
        return;
    }
    readTableFile(path.c_str());
}

}  // namespace ivale
