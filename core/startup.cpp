#include "core/startup.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "analysis/results_table.h"
#include "analysis/analysis_state.h"
#include "engine/allocators.h"
#include "core/command_line.h"
#include "engine/occupancy_rows.h"
#include "core/simulation_run.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "core/stimulus_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model/loop_constraints.h"
#include "model/model_form.h"
#include "model/rate_constraints.h"
#include "shared/ratetable_state.h"
#include "shared/parameter_commands.h"
#include "shared/file_command.h"
#include "kemodel_uir.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"

namespace ivale {

namespace {

// Allocated once per process; a later start-up only clears them again.
void allocateStateMatrix(float**& m) {
    if (!m) m = matrix(1, NUM_STATES, 1, NUM_STATES);
}

template <typename T>
void zeroStateMatrix(T** m) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) m[i][j] = 0;
}

void allocateRunVector(float*& v) {
    if (!v) v = vector(1, MAXDATAPTS);
}

void setLimits(double (*table)[2], int first, int last, double lower, double upper, int stride = 1) {
    for (int p = first; p <= last; p += stride) {
        table[p][0] = lower;
        table[p][1] = upper;
    }
}

void clearLimits(double (*table)[2]) {
    for (int p = 0; p < FIT_LIMIT_ROWS; ++p) table[p][0] = table[p][1] = 0.0;
}

void setDefaultFitLimits() {
    for (auto* table : {varsub_hiloparameter, var1_hiloparameter, spec_hiloparameter,
                        an_hiloparameter, wave_hiloparameter})
        clearLimits(table);
    setLimits(varsub_hiloparameter, 1, 4, 0.0, 1.0);
    setLimits(varsub_hiloparameter, 5, 7, 0.0, 100.0);
    setLimits(varsub_hiloparameter, 8, 8, 0.0, 10000.0);
    setLimits(var1_hiloparameter, 1, 1, -10.0, 10.0);
    setLimits(var1_hiloparameter, 2, 2, 0.0, 5000.0);
    setLimits(var1_hiloparameter, 3, 3, 0.0, 10.0);
    setLimits(spec_hiloparameter, 1, 1, 0.001, 1.0);
    setLimits(spec_hiloparameter, 2, 2, 1e-12, 1.0);
    setLimits(spec_hiloparameter, 3, 3, 0.001, 1.0);
    setLimits(spec_hiloparameter, 4, 4, 1e-12, 1.0);
    setLimits(an_hiloparameter, 1, 1, 0.01, 100000.0);
    setLimits(an_hiloparameter, 2, 2, 0.01, 10000.0);
    setLimits(an_hiloparameter, 3, 3, 0.01, 1000.0);
    setLimits(an_hiloparameter, 4, 4, 0.001, 100000.0);
    setLimits(an_hiloparameter, 5, 5, 0.01, 10000.0);
    // Dwell-time fit: time constants at odd rows, areas at even rows, and the
    // number of events at row 11.
    setLimits(sc_hiloparameter, 1, 9, 0.01, 100000.0, 2);
    setLimits(sc_hiloparameter, 2, 10, 0.001, 100.0, 2);
    setLimits(sc_hiloparameter, 11, 11, 0.05, 100000.0);
    forgetWaveLimitRates();
}

constexpr int LIGHT_GREY = 0xC0C0C0;   // RGB 192, 192, 192

// Stores a start-up path in its buffer; a path that does not fit is refused
// with a line on the console and the buffer left empty.
void storePath(char (&buffer)[PATH_BUFFER_SIZE], const std::string& path, const char* what) {
    if (copyToBuffer(buffer, path)) return;
    buffer[0] = '\0';
    std::fprintf(stderr, "Path of the %s is longer than %d characters and cannot be used: %s\n", what,
                 PATH_BUFFER_SIZE - 1, path.c_str());
}

void formatSweepTable() {
    const int panel = panelHandleStim, table = STIM_SWEEPTABLE;
    static const char* const rowLabels[6] = {"Concentration (M)", "Change/sweep (M)", "Drug# (1-6)",
                                             "Voltage (V)",       "Change/sweep (V)", "Duration (ms)"};
    ui::insertTableRows(panel, table, -1, 6);
    ui::setTableCellRangeAttribute(panel, table, {1, 1, 6, 50}, ui::ATTR_TEXT_BGCOLOR, LIGHT_GREY);
    const ui::CellRange sweeps{1, 2, 6, 49};
    ui::setTableCellRangeAttribute(panel, table, sweeps, ui::ATTR_CELL_TYPE, ui::CELL_NUMERIC);
    ui::setTableCellRangeAttribute(panel, table, sweeps, ui::ATTR_CELL_DATA_TYPE, ui::TYPE_DOUBLE);
    ui::setTableCellRangeAttribute(panel, table, sweeps, ui::ATTR_PRECISION, 3);
    ui::setTableCellRangeAttribute(panel, table, {1, 1, 6, 1}, ui::ATTR_CELL_TYPE, ui::CELL_STRING);
    for (int row = 1; row <= 6; ++row) ui::setTableCellVal(panel, table, {row, 1}, std::string(rowLabels[row - 1]));
}

void formatResultsTable() {
    const int panel = panelHandleAn, table = ANALYSIS_RESULTS;
    constexpr int ROWS = 1000, COLUMNS = 21;
    ui::insertTableRows(panel, table, -1, ROWS);
    ui::setTableCellRangeAttribute(panel, table, {1, 1, ROWS, COLUMNS}, ui::ATTR_TEXT_BGCOLOR, LIGHT_GREY);
    ui::setTableCellRangeAttribute(panel, ANALYSIS_RESULTSHEADER, {1, 1, 1, COLUMNS}, ui::ATTR_TEXT_BGCOLOR,
                                   ui::COLOR_TRANSPARENT);
    auto column = [&](int first, int count, int cellType, int dataType, int precision) {
        const ui::CellRange range{1, first, ROWS, count};
        ui::setTableCellRangeAttribute(panel, table, range, ui::ATTR_CELL_TYPE, cellType);
        if (cellType == ui::CELL_NUMERIC) {
            ui::setTableCellRangeAttribute(panel, table, range, ui::ATTR_CELL_DATA_TYPE, dataType);
            ui::setTableCellRangeAttribute(panel, table, range, ui::ATTR_PRECISION, precision);
        }
    };
    column(1, 1, ui::CELL_NUMERIC, ui::TYPE_INT, 0);      // row number
    column(2, 1, ui::CELL_STRING, ui::TYPE_STRING, 0);    // data-file name
    column(3, 1, ui::CELL_NUMERIC, ui::TYPE_INT, 0);      // episode
    column(4, 18, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 3);   // measures
    column(17, 1, ui::CELL_NUMERIC, ui::TYPE_FLOAT, 0);   // rise points
}

}  // namespace

void initSharedState() {
    // 1. Random generators from the time of day.
    ANSIseedarray();
    strandseedarray();

    // 2. Dose-response points.
    std::fill_n(doseresponse_conc, DOSE_RESPONSE_POINTS, 0.0f);
    std::fill_n(doseresponse_data, DOSE_RESPONSE_POINTS, 0.0f);
    std::fill_n(lastdoseresponse_conc, DOSE_RESPONSE_POINTS, 0.0f);
    std::fill_n(lastdoseresponse_data, DOSE_RESPONSE_POINTS, 0.0f);

    // 3 and 7. The 20 x 20 matrices of both model forms, every entry zero
    // (the diagonal included): the working matrix, and the forms' own
    // through their owner.
    allocateStateMatrix(k);
    zeroStateMatrix(k);
    startModel();

    // 4. Run vectors [1..MAXDATAPTS] (zero-filled, untouched until a run).
    if (f_ave1) seriesVectorsUnknown();  // kept from an earlier start
    for (float** v : {&f_var, &f_ave, &fp_lastrun, &f_var1, &f_ave1, &fp_lastrun1})
        allocateRunVector(*v);

    // 5. Wave-average store.
    clearWithoutTouching(waveaveragearray, WAVE_AVERAGE_CAPACITY);
    clearWithoutTouching(wavecounterarray, WAVE_AVERAGE_CAPACITY);

    // 6. Occupancy matrix and start occupancies.
    // A new matrix reads 0 everywhere without a page touched; one kept from an
    // earlier start may hold anything.
    if (!y)
        y = matrix(1, NUM_STATES, 1, MAXDATAPTS + 1);
    else
        occupancyRowsUnknown();
    if (!f_initialconditions) f_initialconditions = vector(1, NUM_STATES);

    // 8. Rate constraints: inactive, rate 1 -> 1 times 1.0 times rate 1 -> 1.
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) clearRateConstraint(n);

    // 9. Loop constraints: inactive, no states, adjusted rate 1 -> 1.
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) clearLoopConstraint(n);

    // 10. Fit-limit tables.
    setDefaultFitLimits();

    // 11. Linear current-voltage table of the series-resistance correction.
    const float ivVoltage[3] = {-0.3f, 0.0f, 0.3f}, ivCurrent[3] = {-100.0f, 0.0f, 100.0f};
    std::copy(ivVoltage, ivVoltage + 3, f_RC_IV[0]);
    std::copy(ivCurrent, ivCurrent + 3, f_RC_IV[1]);
    i_RC_numIVpts = 3;

    // 12. Output trace: none held, its grid the settings'.
    clearWholeTrace();
    releaseTrace();
}

int loadPanels() {
    for (int n = 0; n < NUM_PANELS; ++n) {
        const PanelEntry& entry = panelTable[n];
        const int parent = n == 0 ? 0 : panelHandle;
        const int handle = ui::loadPanel(parent, entry.file, entry.resourceId);
        if (handle < 0) return n == 0 ? -1 : handle;
        *entry.handle = handle;
    }
    return 0;
}

void formatTables() {
    formatSweepTable();
    formatResultsTable();
    ClearTable();
}

int startup(int argc, char** argv) {
    // The command line is read before the display is opened: a fault in it
    // is told on standard error, with no display needed.
    std::string startFile;
    if (fileFromArguments(ui::programArguments(argc, argv), startFile) != 0) return 2;
    initSharedState();                                        // steps 1 to 12

    if (ui::initRunTime(argc, argv) < 0) return -1;           // 13
    if (fileFromArguments(ui::programArguments(), startFile) != 0) return 2;   // what the front end left
    if (const int status = loadPanels(); status < 0) {        // 14, 15
        // The line on standard error is not seen by a program started from
        // the desktop: the refused file is named in a window too.
        ui::messagePopup("! File error", "A panel resource file was refused, so the program cannot start:\n" +
                                             ui::lastLoadFailure());
        return status;
    }
    ui::forgetResourceFiles();   // every panel is loaded once: the parsed files are done with
    copyToBuffer(currentpanel, "MN");                         // 16
    formatTables();                                           // 17, 18
    SetRCValues();                                            // the default current-voltage table

    std::error_code error;                                    // 19
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    storePath(pathName, error ? std::string() : cwd.string(), "working folder");
    storePath(helpfilename, ui::fullPathInProgramDirectory("Ivale.hlp"), "help file");   // 20
    // 21: "config.mod" beside the program, or the file named. No parameter
    // file is current until one is read: a start without one names none.
    cfgfilename[0] = '\0';
    const StartFile start = readParametersNamedAtStart(startFile);
    showParameterFileName();
    SetKValues();                                             // 22

    ui::setPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);   // 23
    ui::displayPanel(panelHandle);
    // A parameter file that ran the rate table opens with its editor over
    // the main window.
    if (i_ModelInterface == TABLE_FORM) showTableEditor();

    const int an = panelHandleAn, graph = ANALYSIS_GRAPH;     // 24
    ui::getGraphCursor(an, graph, 5, dzoomx1, dzoomy1);
    ui::getGraphCursor(an, graph, 6, dzoomx2, dzoomy2);
    ui::getGraphCursor(an, graph, 7, x1, y1);
    ui::getGraphCursor(an, graph, 8, x2, y2);
    ui::getCursorAttribute(an, graph, 1, ui::ATTR_CURSOR_COLOR, cursorcolor1);
    ui::getCursorAttribute(an, graph, 2, ui::ATTR_CURSOR_COLOR, cursorcolor2);
    ui::getCursorAttribute(an, graph, 3, ui::ATTR_CURSOR_COLOR, cursorcolor3);
    ui::getCursorAttribute(an, graph, 4, ui::ATTR_CURSOR_COLOR, cursorcolor4);
    ui::getCursorAttribute(an, graph, 9, ui::ATTR_CURSOR_COLOR, cursorcolor9);

    SetupModel();                                             // 25
    SetupStimulusModel();
    // A data file named on the command line is read over the main window,
    // as File > Read reads one.
    readDataFileNamedAtStart(start);
    rememberModelAsInFile();   // what a published model would replace unasked
    return 0;
}

int runProgram(int argc, char** argv) {
    if (const int status = answerInformationOptions(argc, argv); status >= 0) return status;
    try {
        if (const int status = startup(argc, argv); status != 0) return status;
    } catch (const std::bad_alloc&) {
        // The allocator named the store it had no memory for on standard
        // error; the program cannot start without it.
        return EXIT_FAILURE;
    }
    ui::displayPanel(panelHandle);                            // 26
    // The form that runs has its editor in front: the rate table's window
    // over the main window when the file read ran the table.
    bringActiveEditorToFront();
    ui::runUserInterface();
    return 0;                                                 // 27
}

}  // namespace ivale
