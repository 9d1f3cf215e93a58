// The current trace on every panel that shows it, the y scaling of the
// analysis graph, the trace transforms and the two exports of the analysis
// panel (fitted curve and the trace as shown).
#include "analysis/trace_transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/wave_average.h"
#include "analysis/wave_panel.h"
#include "platform/ui/help_callbacks.h"
#include "core/settings_panels.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/file_command.h"
#include "shared/main_graph.h"
#include "shared/io_error.h"
#include "shared/trace_display.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"
#include "analysis/analysis_exports.h"

namespace ivale {

namespace {

// The panels act on the trace held, at its own length and interval
// (held_trace.h).
int recordLength() { return traceLength(); }

// Redraws one panel's graph with the held trace as a thin black line; a handle of 0 or less is a
// panel that is not loaded, and an empty trace leaves the graph with no trace drawn.
void plotTraceBlack(int panel, int graph) {
    if (panel <= 0) return;
    ui::deleteGraphPlot(panel, graph, -1);
    if (recordLength() > 0) ui::plotY(panel, graph, fp_output, recordLength(), ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
}

}  // namespace

// Redraws the held trace after it has changed: the main graph first, then each panel whose handle
// shows it is loaded, and last the bandpass filter when data are present.
void Update_Graph_Panels() {
    drawMainGraphTrace(fp_output, recordLength(), ui::COLOR_BLACK, false);
    if (panelHandleAn > 0) {
        ui::deleteGraphPlot(panelHandleAn, ANALYSIS_GRAPH, -1);
        plotanalysis();
    }
    if (panelHandleWave > 0) {
        // The wave panel is rescaled before its two graphs are cleared and drawn again, so the new
        // plots use the new scale.
        WaveRescale();
        ui::deleteGraphPlot(panelHandleWave, WAVE_GRAPH, -1);
        ui::deleteGraphPlot(panelHandleWave, WAVE_COMPRESSED, -1);
        plotwaveanalysis();
    }
    if (panelHandleRC > 0) plotTraceBlack(panelHandleRC, RC_TRACEGRAPH);
    if (DATAPRESENT) BW_bandpass_filter();
}

// Sets the analysis graph's y scaling from RESCALE and ZOOM, then refreshes the analysis panel;
// nothing happens while that panel is not loaded.
void Rescale() {
    const int an = panelHandleAn;
    if (an <= 0) return;
    const int graph = ANALYSIS_GRAPH;
    // With RESCALE 0 both y factor boxes are reset to 1 and shown, and the y axis is frozen at its
    // current range, which is also kept in d_ymin and d_ymax.
    if (RESCALE == 0) {
        for (int box : {ANALYSIS_YMINFACTOR, ANALYSIS_YMAXFACTOR}) {
            ui::setCtrlVal(an, box, 1.0);
            ui::setCtrlAttribute(an, box, ui::ATTR_VISIBLE, 1);
        }
        ui::getAxisRange(an, graph, ui::AXIS_Y, d_ymin, d_ymax);
        ui::setAxisScalingMode(an, graph, ui::AXIS_Y, ui::SCALE_MANUAL, d_ymin, d_ymax);
    } else {
        for (int box : {ANALYSIS_YMINFACTOR, ANALYSIS_YMAXFACTOR}) ui::setCtrlAttribute(an, box, ui::ATTR_VISIBLE, 0);
        if (ZOOM) {
            ui::getAxisRange(an, graph, ui::AXIS_Y, d_ymin, d_ymax);
            int mode = ui::SCALE_AUTO;
            double xmin = 0.0, xmax = 0.0;
            ui::getAxisScalingMode(an, graph, ui::AXIS_X, mode, xmin, xmax);
            // The samples under the x range that lie in the record.
            const int last = recordLength() - 1;
            // The x range is cut down to sample indices in the record: with 100 samples (last 99),
            // an x range of -5.7 to 120.3 gives first 0 and end 99. With x from 50.2 to 30, first
            // 50 is past end 30 and the y range read above stays. An empty record gives first 0
            // and end -1, which draws on no samples.
            const int first = static_cast<int>(std::clamp(std::trunc(xmin), 0.0, static_cast<double>(std::max(last, 0))));
            const int end = static_cast<int>(std::clamp(std::trunc(xmax), -1.0, static_cast<double>(last)));
            if (first <= end) {
                const auto [lo, hi] = std::minmax_element(fp_output + first, fp_output + end + 1);
                ui::setAxisScalingMode(an, graph, ui::AXIS_Y, ui::SCALE_MANUAL, *lo, *hi);
            }
            // The x axis keeps its scaling mode, with its maximum cut to a whole sample.
            ui::setAxisScalingMode(an, graph, ui::AXIS_X, mode, xmin, std::trunc(xmax));
        } else {
            ui::setAxisScalingMode(an, graph, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
            // Without zoom the y axis autoscales and the analysis length goes back to the whole
            // record.
            i_analysislength = recordLength();
        }
    }
    UpdateAnalysisPanel();
}

// ---------------------------------------------------------------- transforms

void addToTrace(float constant) {
    writeTraceSamples(recordLength(), [constant](float* trace) {
        for (int i = 0; i < recordLength(); ++i) trace[i] += constant;
    });
}

// Scales each sample of the held trace in place, in the same way as addToTrace.
void multiplyTrace(float factor) {
    writeTraceSamples(recordLength(), [factor](float* trace) {
        for (int i = 0; i < recordLength(); ++i) trace[i] *= factor;
    });
}

// Keeps samples 0, n, 2n and so on, written in place; j never passes i, so each sample is read
// before it can be overwritten. For example, 10 samples with n 3 keep samples 0, 3, 6 and 9,
// giving j = 4, and an interval of 0.1 ms becomes 0.3 ms. An n below 1 returns false with the
// trace unchanged.
bool keepEveryNth(int n) {
    if (n < 1) return false;
    // The grid is read before the trace is rewritten, so the new interval is worked out from the
    // old one.
    const TraceGrid from = heldTraceGrid();
    int j = 0;
    writeTraceSamples(recordLength(), [&j, n](float* trace) {
        for (long long i = 0; i < recordLength(); i += n) trace[j++] = trace[i];
    });
    // The decimated trace, n times the interval of the trace it came from,
    // is held and becomes the shared grid.
    setRecordLength(j);
    i_analysislength = j;
    setSampleInterval(from.interval * static_cast<float>(n));
    holdTrace();
    return true;
}

namespace {

// Reads a transform panel box into the global given, in that global's type.
template <typename T>
void readTransformBox(int control, T& value) {
    ui::getCtrlVal(panelHandleTransform, control, value);
}

}  // namespace

// Fills the three boxes from the globals before the panel is shown, so they hold the last values
// read.
void FxnMenuTransform(int, int, void*, int) {
    const int tr = panelHandleTransform;
    ui::setCtrlVal(tr, TRANSFORM_ADDCONST, f_add_constant);
    ui::setCtrlVal(tr, TRANSFORM_MULTCONST, f_multiply_constant);
    ui::setCtrlVal(tr, TRANSFORM_PARSECONST, f_parse_constant);
    ui::displayPanel(tr);
}
UI_MENU_CALLBACK(FxnMenuTransform);

namespace {
constexpr const char* ADD_HELP = "Add a constant value to the entire waveform.";
constexpr const char* MULTIPLY_HELP = "Multiply the entire waveform by a constant.";
constexpr const char* PARSE_HELP = "Parse waveform; replace waveform by using every n-th point.";
}  // namespace

// A right click shows the help text, and only a commit changes the trace; the box is read first so
// that f_add_constant holds the constant that was added.
int FxnAdd(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup(ADD_HELP);
    if (event != ui::EVENT_COMMIT) return 0;
    readTransformBox(TRANSFORM_ADDCONST, f_add_constant);
    addToTrace(f_add_constant);
    Update_Graph_Panels();
    return 0;
}
UI_CALLBACK(FxnAdd);

int FxnMultiply(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup(MULTIPLY_HELP);
    if (event != ui::EVENT_COMMIT) return 0;
    readTransformBox(TRANSFORM_MULTCONST, f_multiply_constant);
    multiplyTrace(f_multiply_constant);
    Update_Graph_Panels();
    return 0;
}
UI_CALLBACK(FxnMultiply);

// A step below 1 gets an error and returns before the interval boxes, the point count or PARSE are
// touched; a good step leaves the trace on its new interval, which the warning tells the user
// about.
int FxnParseData(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup(PARSE_HELP);
    if (event != ui::EVENT_COMMIT) return 0;
    readTransformBox(TRANSFORM_PARSECONST, f_parse_constant);
    if (!keepEveryNth(f_parse_constant)) {
        ui::messagePopup("! Error", "The step of the parse must be a whole number of at least 1.");
        return 0;
    }
    showSampleIntervalBoxes(true);
    showPointCountBoxes();
    PARSE = 1;
    ui::messagePopup("! Warning", "The time interval has been changed since last simulation; do NOT refresh data.");
    Update_Graph_Panels();
    return 0;
}
UI_CALLBACK(FxnParseData);

// Reads all three boxes back, so values typed but not applied are kept for the next opening, then
// hides the panel.
int FxnDoneTransform(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    readTransformBox(TRANSFORM_ADDCONST, f_add_constant);
    readTransformBox(TRANSFORM_MULTCONST, f_multiply_constant);
    readTransformBox(TRANSFORM_PARSECONST, f_parse_constant);
    ui::hidePanel(panelHandleTransform);
    return 0;
}
UI_CALLBACK(FxnDoneTransform);

IVALE_HELP_ONLY_CALLBACK(FxnAddConstant, ADD_HELP);
IVALE_HELP_ONLY_CALLBACK(FxnMultiplyConstant, MULTIPLY_HELP);
IVALE_HELP_ONLY_CALLBACK(FxnParseConstant, PARSE_HELP);

// ---------------------------------------------------------------- exports

namespace {
// Gives sample i of the held trace with no range check; appendTraceExport only asks for the
// indices it is given.
float traceSample(int i) { return fp_output[i]; }
}  // namespace

// The sample count is end minus first, and it is never negative: an end before first exports no
// samples.
bool appendTraceExport(const char* path, int first, int end, bool* opened, std::string* reason) {
    return appendWaveExport(path, traceInterval(), first, std::max(end - first, 0), traceSample, opened, reason);
}

int ExportAnalysis(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Export fitted curve as 2 column ASCII file (ATF Format).");
    if (event != ui::EVENT_COMMIT) return 0;
    std::string path;
    // A save dialog; a cancel returns with nothing written.
    if (ui::fileSelectPopup("", "*.asc", "*.asc", "Export Fitted Curve as ASCII File (ATF format)", ui::FILE_SAVE,
                            path) == ui::FILE_CANCELLED)
        return 0;
    // The curve is an export: the data file in use stays the current one.
    runFileCommand(exportfilename, path, [](const std::string& p) { return exportexpfit(p.c_str()); });
    return 0;
}
UI_CALLBACK(ExportAnalysis);

int ExportTrace(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Export data as it appears on the screen into 1-column ascii file with time interval in ms "
                         "as first value.");
    if (event != ui::EVENT_COMMIT) return 0;
    std::string path;
    if (ui::fileSelectPopup("", "*.asc", "*.asc",
                            "Export data as it appears on the screen into 1-column ascii file (time interval is "
                            "first value).",
                            ui::FILE_APPEND, path) == ui::FILE_CANCELLED)
        return 0;
    // A dialog in append mode; the writing runs through runFileCommand with exportfilename, as the
    // curve export does.
    runFileCommand(exportfilename, path, [](const std::string& file) {
        // The zoom box's samples (in either drawing direction), or the record;
        // samples outside the record are not part of the trace.
        long long first = 0, end = recordLength();
        if (ZOOM) {
            // The zoom box can be drawn either way: corners at 80.6 and 20.2 give first 20 and end
            // 80.
            first = static_cast<long long>(std::trunc(std::min(dzoomx1, dzoomx2)));
            end = static_cast<long long>(std::trunc(std::max(dzoomx1, dzoomx2)));
        }
        // Both ends are clamped to the record: first 20 and end 80 in a 50-sample record become 20
        // and 50, and a box wholly past the record gives first = end = 50, which exports no
        // samples.
        first = std::clamp<long long>(first, 0, recordLength());
        end = std::clamp<long long>(end, first, recordLength());
        GetModValues();
        bool opened = false;
        std::string reason;
        if (appendTraceExport(file.c_str(), static_cast<int>(first), static_cast<int>(end), &opened, &reason))
            return true;
        // A file that could not be opened goes to io_error; one that was opened but not written
        // completely gets its own message.
        if (!opened)
            io_error(100, file, reason);
        else
            ui::messagePopup("! File error", "Could not write " + file + " completely (" + reason +
                                                 "); the file is as it was before.");
        return false;
    });
    return 0;
}
UI_CALLBACK(ExportTrace);

}  // namespace ivale
