// The results table of the analysis panel and its commands.
#include "analysis/results_table.h"
#include "analysis/fit_readouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/analyze_event.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/shared_state.h"
#include "core/table_commands.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Table size, shared with the results-table constants: rows 1..ROWS, and columns 1 (row number), 2
// (file name), 3 (episode) and 4..COLUMNS (measures).
constexpr int ROWS = RESULTS_TABLE_ROWS;
constexpr int COLUMNS = RESULTS_TABLE_COLUMNS;
// Frame colours: grey for ordinary rows, blue for the newest row.
constexpr int GREY = 0xC0C0C0;
constexpr int BLUE = 0x0000FF;

int table() { return ANALYSIS_RESULTS; }

// Grid-line colour (right and bottom edge) of cells [first, last] of a row.
void frameRow(int row, int first, int last, int colour) {
    // Out-of-range rows are ignored, so callers may pass row - 1 or row - 2 without checking.
    if (row < 1 || row > ROWS) return;
    // The range is one row wide and last - first + 1 cells long, so columns 1..21 cover 21 cells.
    ui::setTableCellRangeAttribute(panelHandleAn, table(), {row, first, 1, last - first + 1},
                                   ui::ATTR_CELL_FRAME_COLOR, colour);
}

// Empties the values of one row: no file name, episode 1, measures 0.
void clearRow(int row) {
    const int an = panelHandleAn;
    // Column 2 is the file name, column 3 the episode, and columns 4..COLUMNS the measures.
    ui::setTableCellVal(an, table(), {row, 2}, std::string());
    ui::setTableCellVal(an, table(), {row, 3}, 1);
    for (int column = 4; column <= COLUMNS; ++column) ui::setTableCellVal(an, table(), {row, column}, 0.0f);
}

void scrollToRow(int row) {
    const int an = panelHandleAn;
    int maxOffset = 0, height = 0;
    ui::getCtrlAttribute(an, table(), ui::ATTR_VERT_SCROLL_OFFSET_MAX, maxOffset);
    ui::getCtrlAttribute(an, table(), ui::ATTR_HEIGHT, height);
    // Row height from the scroll range (halves round down); a table that does
    // not scroll stays at the top.
    const int rowHeight = static_cast<int>(std::ceil(maxOffset / static_cast<double>(ROWS) - 0.5));
    if (rowHeight < 1) {
        ui::setCtrlAttribute(an, table(), ui::ATTR_VERT_SCROLL_OFFSET, 0);
        return;
    }
    // With a height of 80 and a row height of 4, 20 rows are visible; row 50 then scrolls to (50 -
    // 20) * 4 = 120, so it sits at the bottom edge. Rows up to 20 leave the offset at 0.
    const int visible = height / rowHeight;
    ui::setCtrlAttribute(an, table(), ui::ATTR_VERT_SCROLL_OFFSET, std::max((row - visible) * rowHeight, 0));
}

}  // namespace

std::string tableFileName() {
    const char* slash = std::strrchr(datafilename, '\\');
    const char* forward = std::strrchr(datafilename, '/');
    // Whichever separator comes later wins, so "C:\data/cell2.abf" gives "cell2.abf".
    if (!slash || (forward && forward > slash)) slash = forward;
    return slash ? std::string(slash + 1) : std::string();
}

void InsertTableData(int row) {
    if (row < 1 || row > ROWS) return;
    const int an = panelHandleAn;
    ui::setTableCellVal(an, table(), {row, 2}, tableFileName());
    ui::setTableCellVal(an, table(), {row, 3}, currentsection);
    // The order of values is the column order, from baseline in column 4 to goodnessoffit in
    // column 21. If COLUMNS grows, the missing trailing entries are zero-initialised; if it
    // shrinks below the initialiser count, this no longer compiles.
    const float values[COLUMNS - 3] = {baseline,
                                       fpeak - baseline,
                                       risetime,
                                       f_halfwidth,
                                       static_cast<float>(amplitude1),
                                       static_cast<float>(tau1),
                                       static_cast<float>(amplitude2),
                                       static_cast<float>(tau2),
                                       static_cast<float>(offset),
                                       riselatency,
                                       peaklatency,
                                       integral,
                                       slope,
                                       static_cast<float>(slopecounter),
                                       f_coastline,
                                       fdecay,
                                       baselinevariance,
                                       goodnessoffit};
    for (int i = 0; i < COLUMNS - 3; ++i) ui::setTableCellVal(an, table(), {row, i + 4}, values[i]);
}

bool UpdateTable(int row) {
    // The row must leave one row after it: with ROWS = 100, row 100 is refused because 101 > 100.
    if (row + 1 > ROWS || row < 1) {
        ui::messagePopup("!", "You have exceeded the capacity of the table. Clear table before analyzing more events.");
        return false;
    }
    // The two rows above are reset to grey, so the blue frame ends up only on this row, whichever
    // of those rows carried it before.
    if (row > 1) frameRow(row - 1, 1, COLUMNS, GREY);
    if (row > 2) frameRow(row - 2, 1, COLUMNS, GREY);
    frameRow(row, 1, COLUMNS, BLUE);
    InsertTableData(row);
    scrollToRow(row);
    return true;
}

void ClearTable() {
    // itableposition is the next row to write, so 1 means an empty table.
    itableposition = 1;
    showTableCleared();
}

void showTableCleared() {
    // With no analysis panel loaded there is nothing to redraw.
    if (panelHandleAn <= 0) return;
    const int an = panelHandleAn;
    ui::setTableCellRangeAttribute(an, ANALYSIS_RESULTSHEADER, {1, 1, 1, COLUMNS}, ui::ATTR_CELL_FRAME_COLOR,
                                   ui::COLOR_TRANSPARENT);
    int rows = 0;
    ui::getNumTableRows(an, table(), rows);
    // Rows beyond ROWS are not touched.
    rows = std::min(rows, ROWS);
    if (rows > 0) {
        ui::setTableCellRangeAttribute(an, table(), {1, 1, rows, COLUMNS}, ui::ATTR_CELL_FRAME_COLOR, GREY);
        // Column 2 and columns 4..COLUMNS are cleared. Column 1 is then rewritten with row numbers
        // and column 3 with episode 1, so the table looks like ClearTable's empty state.
        ui::clearTableCellRange(an, table(), {1, 2, rows, 1});
        ui::clearTableCellRange(an, table(), {1, 4, rows, COLUMNS - 3});
        for (int row = 1; row <= rows; ++row) {
            ui::setTableCellVal(an, table(), {row, 1}, row);
            ui::setTableCellVal(an, table(), {row, 3}, 1);
        }
    }
    ui::setCtrlAttribute(an, table(), ui::ATTR_VERT_SCROLL_OFFSET, 0);
}

// ---------------------------------------------------------------- callbacks

int AN_ClearTable(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        ClearTable();
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Clear all values in table.");
    return 0;
}
UI_CALLBACK(AN_ClearTable);

int AN_DeleteMeasures(int, int, int event, void*, int, int) {
    // A right click returns helpPopup's result; every other path returns 0.
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Delete last measurement from table, close ASCII results files.");
    if (event != ui::EVENT_COMMIT) return 0;
    const int an = panelHandleAn;
    for (int readout : {ANALYSIS_BASELINE, ANALYSIS_BASELINEVAR, ANALYSIS_PEAK, ANALYSIS_RISETIME,
                        ANALYSIS_INTEGRAL, ANALYSIS_COASTLINE, ANALYSIS_AMP1, ANALYSIS_AMP2, ANALYSIS_TAU1,
                        ANALYSIS_TAU2, ANALYSIS_OFFSET, ANALYSIS_PEAKLATENCY, ANALYSIS_RISELATENCY,
                        ANALYSIS_SLOPE, ANALYSIS_SSPERPOINT, ANALYSIS_DRXREADOUT, ANALYSIS_DRYREADOUT,
                        ANALYSIS_DRMAX})
        ui::setCtrlVal(an, readout, 0.0);
    for (int readout : {ANALYSIS_EVALUATIONS, ANALYSIS_EVENTSWRITTEN, ANALYSIS_RISEPOINTS})
        ui::setCtrlVal(an, readout, 0);
    showFitResultCode(0);
    ui::deleteGraphPlot(an, ANALYSIS_DRGRAPH, -1);
    ui::deleteGraphPlot(an, ANALYSIS_GRAPH, -1);
    // The analysis graph is replotted after both graphs' plots have been deleted.
    plotanalysis();

    i_numanalyzedevents = 0;
    i_lasteventwritten = 0;
    // With RESULTSFILE at 0, the next measurebackup starts the file with its header line.
    RESULTSFILE = 0;
    showResultsFile(nullptr);

    // With itableposition at 4 (rows 1-3 written), row 3 turns grey, the next row becomes 3, row 2
    // takes the blue frame, and row 3 is emptied for reuse.
    if (itableposition > 1) {
        frameRow(itableposition - 1, 1, COLUMNS, GREY);
        itableposition -= 1;
        if (itableposition > 1) frameRow(itableposition - 1, 1, COLUMNS, BLUE);
        clearRow(itableposition);
        ui::setTableCellVal(an, table(), {itableposition, 17}, 0.0f);
    }
    return 0;
}
UI_CALLBACK(AN_DeleteMeasures);

int AN_SaveTable(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        SaveTable(itableposition);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Clear all values in table.");
    return 0;
}
UI_CALLBACK(AN_SaveTable);

int AN_ReadTable(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        ReadTable();
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Clear all values in table.");
    return 0;
}
UI_CALLBACK(AN_ReadTable);

namespace {

// The header table and the results table scroll together, so the headers stay over their columns.
// Right uses each table's maximum offset and left uses 0.
void scrollBothTables(bool right) {
    const int an = panelHandleAn;
    for (int t : {ANALYSIS_RESULTS, ANALYSIS_RESULTSHEADER}) {
        int offset = 0;
        if (right) ui::getCtrlAttribute(an, t, ui::ATTR_HORZ_SCROLL_OFFSET_MAX, offset);
        ui::setCtrlAttribute(an, t, ui::ATTR_HORZ_SCROLL_OFFSET, offset);
    }
}

}  // namespace

int FxnMoreRight(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        scrollBothTables(true);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Scroll table to the right.");
    return 0;
}
UI_CALLBACK(FxnMoreRight);

int FxnMoreLeft(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        scrollBothTables(false);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Scroll table to the left.");
    return 0;
}
UI_CALLBACK(FxnMoreLeft);

int FxnAnTable(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup(
            "Display current analyzed episode.\n\nDoubleclick on episode number to view that trace.\n\nOnly "
            "traces from the current file can be viewed this way.");
    // Single and double left clicks are handled alike.
    if (event != ui::EVENT_LEFT_CLICK && event != ui::EVENT_LEFT_DOUBLE_CLICK) return 0;
    const int an = panelHandleAn;
    ui::Cell active{0, 0};
    ui::getActiveTableCell(an, table(), active);
    // Only a click on the episode column (3) opens a trace.
    if (active.column != 3 || active.row < 1 || active.row > ROWS) return 0;
    const int row = active.row;
    int episode = 1;
    std::string name;
    ui::getTableCellVal(an, table(), {row, 3}, episode);
    ui::getTableCellVal(an, table(), {row, 2}, name);
    // The active cell moves to column 2, away from the episode column.
    ui::setActiveTableCell(an, table(), {row, 2});

    // The row must come from the file in use, by its whole name: a row of
    // "cell2.abf" is not one of "cell2x.abf".
    if (name != tableFileName()) {
        ui::messagePopup("!", "Re-load the datafile you want to view.");
        return 0;
    }
    if (episode != currentsection) {
        // Out-of-range episodes wrap around: 0 or below opens the last episode, and one past
        // numepisodes opens episode 1.
        if (episode < 1) episode = numepisodes;
        if (episode > numepisodes) episode = 1;
        // Read as the analysis read it (corrected when AUTORSCM is set); a
        // failed read keeps the row as it was.
        if (!loadEpisode(episode)) return 0;
        SetupAnalysisPanel();
    }
    ShowEvent();
    // After ShowEvent the row is rewritten from the current measures.
    InsertTableData(row);
    return 0;
}
UI_CALLBACK(FxnAnTable);

}  // namespace ivale
