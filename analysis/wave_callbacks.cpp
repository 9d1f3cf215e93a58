// Callbacks of the waveform-average panel: opening and closing it, reading a
// file and stepping through its episodes, the graph cursors, the setting
// boxes and switches, averaging, clearing and the three exports.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "analysis/analysis_cursors.h"
#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/wave_average.h"
#include "analysis/wave_panel.h"
#include "platform/ui/help_callbacks.h"
#include "engine/ms_to_samples.h"
#include "core/settings_panels.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/datafile_state.h"
#include "analysis/episodes.h"
#include "shared/files_state.h"
#include "shared/file_command.h"
#include "shared/io_error.h"
#include "fileio/safe_write.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"

namespace ivale {

namespace {

// FULL is the compressed full-trace graph, whose cursors 1 and 2 bound what VIEW, the expanded
// graph, shows.
constexpr int VIEW = WAVE_GRAPH;
constexpr int FULL = WAVE_COMPRESSED;

// Help lines of the panel's controls.
constexpr const char* PREVIOUS_HELP =
    "Read previous section of multi-episode file.\n\nPageDown is a hot-key that activates this button.";
constexpr const char* NEXT_HELP =
    "Read next section of multi-episode file.\n\nPageUp is a hot-key that activates this button.";
constexpr const char* EPISODE_HELP =
    "Read specified section of multi-episode file.\n\nPgUp and PgDn read next and rpevious sections.";
constexpr const char* ADD_NEXT_HELP =
    "Add current sweep to average and read next section of multi-episode file.\n\n";
constexpr const char* ADD_HELP =
    "Add the current sweep to average and read next section of multi-episode file.\n\n";
constexpr const char* CLEAR_HELP = "Clear all averaged sweeps; reset averaging..\n\n";
constexpr const char* EXPORT_TRACE_HELP =
    "Export data as it appears on the EXPANDED screen (between two cursors on upper compressed screen) into "
    "1-column ascii file with time interval in ms as first value.";
constexpr const char* EXPORT_AVERAGE_HELP =
    "Export average waveform into 1-column ascii file with time interval in ms as first value.";
constexpr const char* EXPORT_NORMALIZED_HELP =
    "Export normalized average waveform into 1-column ascii file with time interval in ms as first value.";
constexpr const char* FULL_SCALE_HELP =
    "Replot graph showing full time range as defined by the time interval and number of data points.";
constexpr const char* UNITS_HELP =
    "Switches output units for monitored state between probability, \n\nnumber of open channels, Po, pA, pS, "
    "mV,...";
constexpr const char* PRINT_HELP =
    "Print Waveform Analysis Panel as it appears on screen.\nUses default Windows Printer settings.";
constexpr const char* SHOW_AVERAGE_HELP = "Superimpose in green averaged waveform.";
constexpr const char* ALIGNMENT_HELP = "Choose manner by which average traces will be alignmed with one another.";
constexpr const char* BASELINE_CORRECT_HELP =
    "Automatically subtract baseline from waveforms before adding to averaged array.";
constexpr const char* RISE_RANGE_HELP =
    "Multiple of number of rise points over which to compare waveform rising phases for least squares alignment.";
constexpr const char* PEAK_SEARCH_HELP =
    "Number of points to search left-to-right.  The maximum peak amplitude is determined\nby evaluating the "
    "absolute value of a sliding window Peak Average Pts wide.";
constexpr const char* PEAK_AVERAGE_HELP =
    "Width in number of points for the sliding window used during search for peak.\nThe peak amplitude returned "
    "is the average of these points.";
constexpr const char* BASELINE_WIDTH_HELP =
    "The number of points from which to calculate a baseline amplitude.\nThe starting position is controlled by "
    "the gray cursor accessed from the VCursor button or the Start Baseline.";
constexpr const char* BASELINE_START_HELP =
    "The position form which a number of points to the right (# Baseline Pts) is determined to calculate a "
    "baseline amplitude.\nThis number is also controlled by the gray cursor accessed from the VCursor button.";
constexpr const char* PEAK_START_HELP =
    "The position from which the analysis of the simulated response is started (in ms).\nThis position can also "
    "determined from the red vertical cursor accessed from the VCursor button.";
constexpr const char* RISE_START_HELP = "Fraction of the peak amplitude at which to begin calculating rise time (unitless).";
constexpr const char* RISE_END_HELP =
    "Fraction of the peak amplitude at which to conclude rise time calculation (unitless).";
constexpr const char* LATENCY_FRACTION_HELP = "Fraction of the peak amplitude that triggers latency detetion (unitless).";
constexpr const char* LATENCY_POSITION_HELP = "Position of ursor from which to make latency measuremnts (ms).";
constexpr const char* SLOPE_POINTS_HELP = "Number of points for the window used to calcualte steepest rise.";
constexpr const char* DONE_HELP = "Close Waveform Analysis Panel";
constexpr const char* PANEL_HELP = "Align, average, export waveforms.";
constexpr const char* RESCALE_HELP = "Automatically rescale the Y-axis.";

// The episode typed in the panel's box (the variance panel's box while the
// variance panel is current).
int typedEpisode() {
    int episode = currentsection;
    // The variance panel's box is read only when that panel is current and its handle exists;
    // otherwise the wave panel's box is read.
    if (std::strcmp(currentpanel, "VR") == 0 && panelHandleVar > 0)
        ui::getCtrlVal(panelHandleVar, VAR_EPISODE, episode);
    else
        ui::getCtrlVal(panelHandleWave, WAVE_EPISODE, episode);
    return episode;
}

// Reads episode n (wrapped into 1..numepisodes) and refreshes the panel.
void readWaveEpisode(int n) { readEpisode(n); }

}  // namespace

// ---------------------------------------------------------------- opening and closing

void Waveform(int, int, void*, int) {
    // Marking "WV" current makes typedEpisode read this panel's episode box rather than the
    // variance panel's.
    copyToBuffer(currentpanel, "WV");
    // The analysis length is reset to the whole trace held.
    i_analysislength = traceLength();
    // The correction switch shows the shared flag, whichever panel set it.
    if (panelHandleWave > 0) ui::setCtrlVal(panelHandleWave, WAVE_RSCM, AUTORSCM != 0 ? 1 : 0);
    ui::displayPanel(panelHandleWave);
    SetupWaveAnalysisPanel();
}
UI_MENU_CALLBACK(Waveform);

int FxnWaveDoneAnalysis(int, int, int event, void*, int, int) {
    // The panel's values are read back before it is hidden. lastpanel then becomes the current
    // panel again.
    return onCommit(event, DONE_HELP, [&] {
        GetWaveValues();
        ui::hidePanel(panelHandleWave);
        copyToBuffer(currentpanel, lastpanel);
    });
}
UI_CALLBACK(FxnWaveDoneAnalysis);

int AnalysisWaveHelp(int, int, int event, void*, int, int) {
    // Help shows on commit and on right click. The callback returns 0 on every event.
    if (event == ui::EVENT_COMMIT || event == ui::EVENT_RIGHT_CLICK) helpPopup(PANEL_HELP);
    return 0;
}
UI_CALLBACK(AnalysisWaveHelp);

int FxnWaveAverageRefresh(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, SetupWaveAnalysisPanel);
}
UI_CALLBACK(FxnWaveAverageRefresh);

int PrintWaveAnalysis(int, int, int event, void*, int, int) {
    return onCommit(event, PRINT_HELP, [&] {
        // The background colour is saved, set to white for the print and then restored.
        const int w = panelHandleWave;
        int colour = 0;
        ui::getPanelAttribute(w, ui::ATTR_BACKCOLOR, colour);
        ui::setPanelAttribute(w, ui::ATTR_BACKCOLOR, ui::COLOR_WHITE);
        ui::printPanel(w);
        ui::setPanelAttribute(w, ui::ATTR_BACKCOLOR, colour);
    });
}
UI_CALLBACK(PrintWaveAnalysis);

// ---------------------------------------------------------------- reading and episodes

void setUpWavePanelForReadTrace() {
    // Does nothing without data, with an empty trace or before the panel is loaded.
    if (!DATAPRESENT || traceLength() < 1 || panelHandleWave <= 0) return;
    const int w = panelHandleWave;
    // The sample interval becomes the x gain of the variance and spectrum graphs, so their sample
    // indices display scaled by the interval.
    const double gain = traceInterval();
    if (panelHandleVar > 0) ui::setCtrlAttribute(panelHandleVar, VAR_DATAGRAPH, ui::ATTR_XAXIS_GAIN, gain);
    if (panelHandleSpec > 0) ui::setCtrlAttribute(panelHandleSpec, SPEC_DATAGRAPH, ui::ATTR_XAXIS_GAIN, gain);
    plotWaveTrace(false);
    // Nine cursors on the expanded graph and two on the full graph snap to the plot.
    for (int c = 1; c <= 9; ++c) ui::setCursorAttribute(w, VIEW, c, ui::ATTR_CURSOR_MODE, ui::CURSOR_SNAP);
    for (int c = 1; c <= 2; ++c) ui::setCursorAttribute(w, FULL, c, ui::ATTR_CURSOR_MODE, ui::CURSOR_SNAP);

    // The first 2.5 % of the record is taken as the baseline; the windows
    // run to half the record.
    const int a = static_cast<int>(0.025 * traceLength());
    // For example, with 4000 samples, a is 100 and b is 2000. The baseline, latency and analysis
    // starts all go to sample 100, and the peak search runs over 1900 samples.
    const int b = static_cast<int>(0.5 * traceLength());
    double x = 0.0, y = 0.0;
    ui::getGraphCursor(w, FULL, 1, x, y);
    ui::setGraphCursor(w, FULL, 1, a, y);
    ui::getGraphCursor(w, FULL, 2, x, y);
    ui::setGraphCursor(w, FULL, 2, b, y);
    // The sample index times the interval gives each start position in the interval's time units.
    const float start = static_cast<float>(a * static_cast<double>(traceInterval()));
    wavelatencypos = wavebaselinepos = waveanalysispos = start;
    wavenumpeaksearchpts = b - a;
    SetWaveValues();
    SetupWaveAnalysisPanel();
    // Cursors 1 and 3 start the baseline and peak-search windows. Cursor 2 ends the baseline
    // window, cursor 4 ends the search at b, and cursor 9 marks the latency position.
    placeWaveViewCursor(1, a);
    placeWaveViewCursor(3, a);
    placeWaveViewCursor(2, a + wavenumbaselinepts);
    placeWaveViewCursor(4, b);
    placeWaveViewCursor(9, a);
    UpdateWaveAnalysisPanel();
    SetupWaveAnalysisPanel();
}

int FxnWaveLastSection(int, int, int event, void*, int, int) {
    // Previous and next step from the episode typed in the box, so a number typed but not yet read
    // is the base.
    return onCommit(event, PREVIOUS_HELP, [&] { readWaveEpisode(typedEpisode() - 1); });
}
UI_CALLBACK(FxnWaveLastSection);

int FxnWaveNextSection(int, int, int event, void*, int, int) {
    return onCommit(event, NEXT_HELP, [&] { readWaveEpisode(typedEpisode() + 1); });
}
UI_CALLBACK(FxnWaveNextSection);

int FxnWaveSectionRead(int, int, int event, void*, int, int) {
    return onCommit(event, EPISODE_HELP, [&] {
        // The file is read again only when the typed episode differs from the one held. Peak and
        // baseline are measured again either way.
        const int typed = typedEpisode();
        if (typed != currentsection) readWaveEpisode(typed);
        AutoWavePeakBase();
    });
}
UI_CALLBACK(FxnWaveSectionRead);

// ---------------------------------------------------------------- averaging

int AddAverageButton(int, int, int event, void*, int, int) {
    return onCommit(event, ADD_HELP, averagetrace);
}
UI_CALLBACK(AddAverageButton);

int FxnAverageNextButton(int, int, int event, void*, int, int) {
    return onCommit(event, ADD_NEXT_HELP, [&] {
        // The sweep is averaged first and the next episode read afterwards, so the sweep added is
        // the one shown when the button was pressed.
        averagetrace();
        readWaveEpisode(typedEpisode() + 1);
    });
}
UI_CALLBACK(FxnAverageNextButton);

int ShowAverageButton(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, plotWaveAverage);
}
UI_CALLBACK(ShowAverageButton);

int ClearAverageButton(int, int, int event, void*, int, int) {
    return onCommit(event, CLEAR_HELP, [&] {
        // Any answer other than 1 leaves the store untouched.
        if (ui::confirmPopup("! Warning", "This will erase all data saved as averages. Do you want to continue?") != 1)
            return;
        clearWaveStore();
        SetupWaveAnalysisPanel();
        // The count box is set to 0 separately after the store is emptied.
        ui::setCtrlVal(panelHandleWave, WAVE_COUNT, 0);
    });
}
UI_CALLBACK(ClearAverageButton);

// ---------------------------------------------------------------- exports

namespace {

// Reads the held trace directly. cursorRange keeps first + n within traceLength.
float traceValue(int i) { return fp_output[i]; }

// The grid of what an export writes: the trace shown, or the average.
TraceGrid traceGrid() { return TraceGrid{traceInterval(), traceLength()}; }
// With an empty store the grid is the trace's own, its length capped at the store capacity.
TraceGrid averageGrid() { return waveStoreGrid(traceGrid()); }

// Asks for the file, reads the main-panel settings and appends the interval
// of grid() and values [first, first + n) of value(i); a file that cannot be
// opened is reported as "FileOpen failed", a failed write as such. n and
// first are computed after the settings are read. The file written is the
// last export (exportfilename).
void exportColumn(const char* spec, const char* title, float (*value)(int), void (*range)(int& first, int& n),
                  TraceGrid (*grid)()) {
    std::string path;
    // A cancel or an empty path returns before runFileCommand, so nothing is written.
    if (ui::fileSelectPopup("", spec, spec, title, ui::FILE_APPEND, path) == ui::FILE_CANCELLED || path.empty())
        return;
    runFileCommand(exportfilename, path, [value, range, grid](const std::string& file) {
        GetModValues();
        int first = 0, n = 0;
        range(first, n);
        bool opened = false;
        std::string reason;
        // The interval comes from grid(), so the average exports carry the store's interval even
        // while a trace of another interval is shown.
        if (appendWaveExport(file.c_str(), grid().interval, first, n, value, &opened, &reason)) return true;
        // A file that could not be opened is reported through io_error with code 100; a failed
        // write goes through reportWriteFailure.
        if (!opened)
            io_error(100, file, reason);
        else
            reportWriteFailure(file, reason);
        // false is the command's failure result.
        return false;
    });
}

// The store samples the average's episodes reach.
void storeRange(int& first, int& n) {
    first = 0;
    // Always starts at store sample 0 and covers the longest episode added.
    n = averageGrid().length;
}

// Samples from full-trace cursor 1 up to (not including) cursor 2, as the
// cursors stand, kept inside the record.
void cursorRange(int& first, int& n) {
    double xa = 0.0, xb = 0.0, y = 0.0;
    ui::getGraphCursor(panelHandleWave, FULL, 1, xa, y);
    ui::getGraphCursor(panelHandleWave, FULL, 2, xb, y);
    const double length = traceLength();
    // For example, cursors at 120.7 and 80.2 give a = 120 and b = 80, so n is 0 and only the
    // interval is written. Cursors beyond the record are clamped to traceLength.
    const double a = std::clamp(std::trunc(xa), 0.0, length);
    const double b = std::clamp(std::trunc(xb), 0.0, length);
    first = static_cast<int>(a);
    n = b > a ? static_cast<int>(b - a) : 0;
}

}  // namespace

int ExportWaveTrace(int, int, int event, void*, int, int) {
    return onCommit(event, EXPORT_TRACE_HELP, [] {
        // Writes the raw trace between the full-graph cursors, at the trace's own interval.
        exportColumn("*.asc",
                     "Export raw data as it appears on the screen in expanded window into 1-column ascii file (time "
                     "interval in ms is first value).",
                     traceValue, cursorRange, traceGrid);
    });
}
UI_CALLBACK(ExportWaveTrace);

int ExportWaveAverage(int, int, int event, void*, int, int) {
    return onCommit(event, EXPORT_AVERAGE_HELP, [] {
        // Writes sum / count for every store sample the episodes reach.
        exportColumn("*.ave", "Export average waveform into 1-column ascii file (time interval in ms is first value).",
                     waveAverageAt, storeRange, averageGrid);
    });
}
UI_CALLBACK(ExportWaveAverage);

int ExportWaveNormalized(int, int, int event, void*, int, int) {
    return onCommit(event, EXPORT_NORMALIZED_HELP, [] {
        exportColumn("*.nrm",
                     "Export normalized average waveform into 1-column ascii file (time interval in ms is first "
                     "value).",
                     waveNormalizedAt, storeRange, averageGrid);
    });
}
UI_CALLBACK(ExportWaveNormalized);

// ---------------------------------------------------------------- graph scaling and units

namespace {

// A factor box scales one end of the recorded y range while auto rescale is
// off; with auto rescale the y axis follows the data.
void applyYFactor(int box, bool lower) {
    const int w = panelHandleWave;
    double xa = 0.0, xb = 0.0;
    waveFullTraceRange(xa, xb);
    // The view's x axis is first fixed to the full-trace cursor range.
    ui::setAxisScalingMode(w, VIEW, ui::AXIS_X, ui::SCALE_MANUAL, xa, xb);
    // With WAVERESCALE 0, only the edited end moves and the other end keeps the current axis
    // range. For example, a recorded ymin of -50 with factor 0.5 gives -25.
    if (WAVERESCALE == 0) {
        double factor = 1.0, ymin = 0.0, ymax = 0.0;
        ui::getCtrlVal(w, box, factor);
        ui::getAxisRange(w, VIEW, ui::AXIS_Y, ymin, ymax);
        if (lower)
            ymin = d_waveymin * factor;
        else
            ymax = d_waveymax * factor;
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_MANUAL, ymin, ymax);
    } else {
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
    }
    UpdateWaveAnalysisPanel();
}

}  // namespace

int FxnYWaveMin(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [&] { applyYFactor(WAVE_YMINFACTOR, true); });
}
UI_CALLBACK(FxnYWaveMin);

int FxnYWaveMax(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [&] { applyYFactor(WAVE_YMAXFACTOR, false); });
}
UI_CALLBACK(FxnYWaveMax);

int FxnWaveRescale(int, int, int event, void*, int, int) {
    return onCommit(event, RESCALE_HELP, [&] {
        // The boxes are read first so that the rescale and the model setup use the current
        // settings.
        GetWaveValues();
        WaveRescale();
        SetupWaveModel();
    });
}
UI_CALLBACK(FxnWaveRescale);

int AnalysisWaveFullScale(int, int, int event, void*, int, int) {
    return onCommit(event, FULL_SCALE_HELP, [&] {
        const int w = panelHandleWave;
        // Full scale resets the analysis length and sets both view axes to automatic scaling.
        i_analysislength = traceLength();
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
        double xmin = 0.0, xmax = 0.0;
        ui::getAxisRange(w, FULL, ui::AXIS_X, xmin, xmax);
        // The full-graph cursors move to sample 0 and to the x-axis maximum, with their y values
        // taken from traceAt, so the view bounds cover the whole record.
        ui::setGraphCursor(w, FULL, 1, 0.0, traceAt(0.0));
        ui::setGraphCursor(w, FULL, 2, xmax, traceAt(traceLength() - 1));
        UpdateWaveAnalysisPanel();
    });
}
UI_CALLBACK(AnalysisWaveFullScale);

int FxnWaveAnalysisUnits(int, int, int event, void*, int, int) {
    return onCommit(event, UNITS_HELP, [&] {
        // The unit code is written straight into i_waveanalysisunits before the model is set up
        // with it.
        ui::getCtrlVal(panelHandleWave, WAVE_UNITS, i_waveanalysisunits);
        SetupWaveModel();
        // Codes 0..3 are also the simulation's output units.
        if (i_waveanalysisunits >= 0 && i_waveanalysisunits <= 3) i_pApS = i_waveanalysisunits;
    });
}
UI_CALLBACK(FxnWaveAnalysisUnits);

// ---------------------------------------------------------------- settings

namespace {

// A width box: the typed width is read, and a window that would then run
// past the record end is cut to end 10 samples before it (the box shows the
// cut width); then the cursors follow.
int widthBoxCallback(int event, const char* help, const float& startMs, int& count, int box) {
    return onCommit(event, help, [&] {
        // startMs and count refer to the globals passed in, so the check below sees what
        // GetWaveValues left in them.
        GetWaveValues();
        // For example, a start of 80 ms and 300 samples at 0.1 ms reach 110 ms, past a 100 ms
        // record, so the width is cut. It is never cut below 0.
        if (static_cast<double>(startMs) + static_cast<double>(count) * traceInterval() >
            static_cast<double>(traceLength()) * traceInterval()) {
            count = std::max(traceLength() - traceSamples(startMs) - 10, 0);
            ui::setCtrlVal(panelHandleWave, box, windowLengthMs(count));
        }
        UpdateWaveAnalysisPanel();
    });
}

// Setting boxes only redraw the measurements from the panel's current values.
int settingBoxCallback(int event, const char* help) {
    return onCommit(event, help, UpdateWaveAnalysisPanel);
}

// Switches only read the panel's values back; nothing is redrawn.
int switchCallback(int event, const char* help) {
    return onCommit(event, help, GetWaveValues);
}

}  // namespace

int FxnWaveAvePeakSearchPts(int, int, int event, void*, int, int) {
    // The peak-search width is bounded from the analysis start, the baseline width from the
    // baseline start.
    return widthBoxCallback(event, PEAK_SEARCH_HELP, waveanalysispos, wavenumpeaksearchpts, WAVE_PEAKSEARCHLEN);
}
UI_CALLBACK(FxnWaveAvePeakSearchPts);

int FxnWaveAveBaselinePts(int, int, int event, void*, int, int) {
    return widthBoxCallback(event, BASELINE_WIDTH_HELP, wavebaselinepos, wavenumbaselinepts, WAVE_BASELINELEN);
}
UI_CALLBACK(FxnWaveAveBaselinePts);

int FxnWaveAvePeakAve(int, int, int event, void*, int, int) { return settingBoxCallback(event, PEAK_AVERAGE_HELP); }
UI_CALLBACK(FxnWaveAvePeakAve);
int FxnWaveAveBaselinePosition(int, int, int event, void*, int, int) {
    return settingBoxCallback(event, BASELINE_START_HELP);
}
UI_CALLBACK(FxnWaveAveBaselinePosition);
int FxnWaveAveStartAnalysis(int, int, int event, void*, int, int) { return settingBoxCallback(event, PEAK_START_HELP); }
UI_CALLBACK(FxnWaveAveStartAnalysis);
int FxnWaveAveRiseStart(int, int, int event, void*, int, int) { return settingBoxCallback(event, RISE_START_HELP); }
UI_CALLBACK(FxnWaveAveRiseStart);
int FxnWaveAveRiseEnd(int, int, int event, void*, int, int) { return settingBoxCallback(event, RISE_END_HELP); }
UI_CALLBACK(FxnWaveAveRiseEnd);
int FxnWaveAveFracDecay(int, int, int event, void*, int, int) { return settingBoxCallback(event, RISE_END_HELP); }
UI_CALLBACK(FxnWaveAveFracDecay);
int FxnWaveAveLatencyFrac(int, int, int event, void*, int, int) {
    return settingBoxCallback(event, LATENCY_FRACTION_HELP);
}
UI_CALLBACK(FxnWaveAveLatencyFrac);
int FxnWaveAveLatencyPos(int, int, int event, void*, int, int) {
    return settingBoxCallback(event, LATENCY_POSITION_HELP);
}
UI_CALLBACK(FxnWaveAveLatencyPos);
int FxnSlopePoints(int, int, int event, void*, int, int) { return settingBoxCallback(event, SLOPE_POINTS_HELP); }
UI_CALLBACK(FxnSlopePoints);

int FxnShowAverageTrace(int, int, int event, void*, int, int) {
    return onCommit(event, SHOW_AVERAGE_HELP, [&] {
        GetWaveValues();
        SetupWaveAnalysisPanel();
    });
}
UI_CALLBACK(FxnShowAverageTrace);

int FxnAlignmentMode(int, int, int event, void*, int, int) { return switchCallback(event, ALIGNMENT_HELP); }
UI_CALLBACK(FxnAlignmentMode);
int FxnBaselineCorrect(int, int, int event, void*, int, int) { return switchCallback(event, BASELINE_CORRECT_HELP); }
UI_CALLBACK(FxnBaselineCorrect);
int FxnRiseRange(int, int, int event, void*, int, int) { return switchCallback(event, RISE_RANGE_HELP); }
UI_CALLBACK(FxnRiseRange);
int FxnNormalize(int, int, int event, void*, int, int) { return switchCallback(event, nullptr); }
UI_CALLBACK(FxnNormalize);

// Readouts, the record-length box and spare controls: nothing on any event.
int FunctionYWaveReadout(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FunctionYWaveReadout);
int FxnXWaveReadout(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnXWaveReadout);
int FxnXWavelength(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnXWavelength);
int AnalysisWaveZoom(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(AnalysisWaveZoom);
int FxnWaveRefresh(int, int, int, void*, int, int) { return 0; }
UI_CALLBACK(FxnWaveRefresh);

// ---------------------------------------------------------------- graph cursors

int FxnUpdateWavePlot(int, int, int event, void*, int, int) {
    // Only commit events act; any other event returns 0 with nothing changed.
    if (event != ui::EVENT_COMMIT) return 0;
    const int w = panelHandleWave;
    const double dt = traceInterval();
    const int length = traceLength();
    // Values are read first, so the ones taken from the cursors below override what was read.
    GetWaveValues();
    double x = 0.0, y = 0.0;
    // cursorX also leaves the cursor's x in x, which the placeWaveViewCursor call after it uses.
    auto cursorX = [&](int c) {
        ui::getGraphCursor(w, VIEW, c, x, y);
        return x;
    };
    // Baseline window: cursor 1 its start, cursor 2 its end (ignored left of 1).
    wavebaselinepos = static_cast<float>(cursorX(1) * dt);
    // Cursor positions are in samples; multiplied by dt they give the stored start times.
    placeWaveViewCursor(1, x);
    const double baselineStart = msToGraphX(wavebaselinepos);
    // Cursor 2 sets the baseline width only when it lies right of the baseline start. The width is
    // the truncated distance in samples.
    if (cursorX(2) * dt > wavebaselinepos) wavenumbaselinepts = static_cast<int>(std::trunc(x - baselineStart));
    // A window running past the record end is cut to end 10 samples early, as the width boxes do.
    if (static_cast<double>(length) * dt < wavebaselinepos + wavenumbaselinepts * dt)
        wavenumbaselinepts = std::max(length - traceSamples(wavebaselinepos) - 10, 0);
    // Cursor 2 is moved to the end of the width kept.
    placeWaveViewCursor(2, baselineStart + wavenumbaselinepts);
    // Peak-search window: cursor 3 its start, cursor 4 its end.
    waveanalysispos = static_cast<float>(cursorX(3) * dt);
    // This end check uses the peak-search width held before cursor 4 is read.
    if (static_cast<double>(length) * dt < waveanalysispos + wavenumpeaksearchpts * dt)
        wavenumpeaksearchpts = std::max(length - traceSamples(waveanalysispos) - 10, 0);
    placeWaveViewCursor(3, x);
    const double analysisStart = msToGraphX(waveanalysispos);
    // Cursor 4 sets the search width only when it lies right of the analysis start.
    if (cursorX(4) * dt > waveanalysispos) wavenumpeaksearchpts = static_cast<int>(std::trunc(x - analysisStart));
    placeWaveViewCursor(4, analysisStart + wavenumpeaksearchpts);
    // The latency position comes from cursor 9 alone.
    wavelatencypos = static_cast<float>(cursorX(9) * dt);
    placeWaveViewCursor(9, x);
    // Cursors 5 and 6 give the zoom corners. The view's current y range is stored in d_waveymin
    // and d_waveymax, the values applyYFactor scales.
    ui::getGraphCursor(w, VIEW, 5, dzoomx1, dzoomy1);
    ui::getGraphCursor(w, VIEW, 6, dzoomx2, dzoomy2);
    ui::getAxisRange(w, VIEW, ui::AXIS_Y, d_waveymin, d_waveymax);

    // Every plot of the view is removed (-1) and the trace drawn again before the peak and
    // baseline are measured.
    ui::deleteGraphPlot(w, VIEW, -1);
    plotWaveTrace(true);
    SetWaveValues();
    AutoWavePeakBase();
    showWaveMeasuringCursors();
    return 0;
}
UI_CALLBACK(FxnUpdateWavePlot);

int FxnCompressedWavePlot(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int w = panelHandleWave;
    double xa = 0.0, xb = 0.0, ya = 0.0, yb = 0.0;
    // The full-graph cursors give the view's new x range.
    waveFullTraceRange(xa, xb);
    double ymin = 0.0, ymax = 0.0;
    // With auto rescale the full graph's y range is copied; otherwise the view keeps its own.
    ui::getAxisRange(w, WAVERESCALE ? FULL : VIEW, ui::AXIS_Y, ymin, ymax);
    ui::setAxisScalingMode(w, VIEW, ui::AXIS_X, ui::SCALE_MANUAL, xa, xb);
    ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_MANUAL, ymin, ymax);
    const float start = static_cast<float>(xa * traceInterval());
    // All three starts move to the view's left edge, and the peak search spans the whole view
    // width.
    wavelatencypos = wavebaselinepos = waveanalysispos = start;
    wavenumpeaksearchpts = static_cast<int>(std::trunc(xb - xa));
    double x = 0.0;
    // The y values of full-graph cursors 1 and 2 become the y values of zoom cursors 5 and 6.
    ui::getGraphCursor(w, FULL, 1, x, ya);
    ui::getGraphCursor(w, FULL, 2, x, yb);
    placeWaveViewCursor(1, xa);
    placeWaveViewCursor(3, xa);
    // The baseline window keeps its width and starts at the new left edge.
    placeWaveViewCursor(2, xa + wavenumbaselinepts);
    placeWaveViewCursor(4, xb);
    ui::setGraphCursor(w, VIEW, 5, xa, ya);
    ui::setGraphCursor(w, VIEW, 6, xb, yb);
    placeWaveViewCursor(9, xa);
    // Every plot of the view is removed before the settings are written back and the panel is set
    // up again.
    ui::deleteGraphPlot(w, VIEW, -1);
    SetWaveValues();
    UpdateWaveAnalysisPanel();
    SetupWaveAnalysisPanel();
    return 0;
}
UI_CALLBACK(FxnCompressedWavePlot);

}  // namespace ivale
