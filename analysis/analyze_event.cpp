// Analysing an event from the analysis panel: the measures in their fixed
// order, the exponential fit, the markers and fitted curve on the graph, the
// results file and the results table; the buttons that analyse one event,
// the next episode or every episode of a file.
#include "analysis/analyze_event.h"
#include "analysis/fit_readouts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <utility>
#include <string>

#include "analysis/analysis_cursors.h"
#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_doubts.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/results_table.h"
#include "analysis/simplex.h"
#include "analysis/trace_transforms.h"
#include "platform/ui/help_callbacks.h"
#include "engine/ms_to_samples.h"
#include "engine/run_progress.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/trace_commands.h"
#include "files/datafile_read.h"
#include "shared/datafile_state.h"
#include "shared/file_command.h"
#include "shared/main_graph.h"
#include "shared/files_state.h"
#include "fileio/file_names.h"
#include "fileio/regular_file.h"
#include "fileio/read_result.h"
#include "analysis/results_file.h"
#include "shared/io_error.h"
#include "shared/trace_display.h"
#include "shared/commit_trace.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"
#include "shared/fit_state.h"
#include "shared/whole_command.h"

namespace ivale {

namespace {

constexpr int GRAPH = ANALYSIS_GRAPH;
constexpr int CYAN = 0x00FFFF;

bool isResponseFit(int model) { return model >= 1 && model <= 3; }

// The plots an analysis draws, kept while its result is shown so that it
// is drawn once however often it is shown.
std::vector<int>* drawnPlots = nullptr;
int drawn(int plot) {
    if (drawnPlots && plot > 0) drawnPlots->push_back(plot);
    return plot;
}

// Span of the graph the markers and the curve must end within: with the axis
// minimum for an analysis, without it for a re-display.
double shownEnd(bool withMinimum, double xmin) {
    return static_cast<double>(i_analysislength) + (withMinimum ? std::trunc(xmin) : 0.0);
}

// No fit: its values and its result code are 0, on the panel too.
void zeroFitResults() {
    offset = amplitude2 = amplitude1 = tau2 = tau1 = 0.0;
    goodnessoffit = 0.0f;
    showFitResults();
    showFitResultCode(0);
}

// The fitted curve at the fit points, from the sample the loader started at.
void storeFitCurve() {
    long long pos = static_cast<long long>(cursor[1]) + startfitpts;
    const int step = std::max(parse, 1);
    int stored = 0;
    for (int i = 0; i < numfitpts && i < FIT_CURVE_CAPACITY; ++i) {
        if (pos >= traceLength()) continue;
        xarray[i] = static_cast<float>(pos);
        yarray[i] = fitarray[2][i] + baseline;
        stored = i + 1;
        pos += (DUALFIT && i < numdualfitpts) ? 1 : step;
    }
    i_numfitplotpts = stored;
}

void drawZoomBox() {
    const int an = panelHandleAn;
    ui::getGraphCursor(an, GRAPH, 5, dzoomx1, dzoomy1);
    ui::getGraphCursor(an, GRAPH, 6, dzoomx2, dzoomy2);
    ui::plotLine(an, GRAPH, dzoomx1, dzoomy1, dzoomx2, dzoomy1, ui::COLOR_WHITE);
    ui::plotLine(an, GRAPH, dzoomx2, dzoomy1, dzoomx2, dzoomy2, ui::COLOR_WHITE);
    ui::plotLine(an, GRAPH, dzoomx2, dzoomy2, dzoomx1, dzoomy2, ui::COLOR_WHITE);
    ui::plotLine(an, GRAPH, dzoomx1, dzoomy2, dzoomx1, dzoomy1, ui::COLOR_WHITE);
}

// Exponential fit of the event, its verdict in `doubts`. A fit window that
// holds no point leaves the simplex alone and the fit results at 0 (false:
// no curve to draw).
bool fitEvent(bool redisplay, FitDoubts& doubts) {
    doubts = FitDoubts{};
    CurveFit fit;
    if (loadfitarray(fit) < 0) {
        zeroFitResults();
        i_numfitplotpts = 0;
        return false;
    }
    int result = 0;
    {
        RunWork work(StopToggle::Analysis);
        result = simplexRuns(fit, 2, numrestarts + 2);
    }
    doubts = curveFitDoubts(fit, result, hiloparameter);
    showFitResultCode(result, &doubts);
    storeFitCurve();

    const double xmin = analysisXMin();
    const int start = cursor[1];
    const double end = shownEnd(!redisplay, xmin);
    const int step = std::max(parse, 1);
    if (start + static_cast<double>(i_numfitplotpts) * step > end)
        i_numfitplotpts = std::clamp(static_cast<int>((end - start) / step), 0, i_numfitplotpts);
    return true;
}

// The copy of the trace the last fitted curve was drawn around: the panel
// it was drawn on (a panel loaded again is another) and its plot (0: none).
struct TraceCopy {
    int panel = 0, plot = 0;
} traceBetweenCurves;

// The fitted curve on the graph, over the trace: a fat line, the trace again,
// a thin line on top. The trace drawn again takes the place of the copy an
// earlier curve was drawn around: it lies over that one and everything
// drawn before it, so the graph looks the same, and the graph holds one
// copy of a long trace however many events are analysed on it.
void drawFitCurve() {
    const int an = panelHandleAn;
    if (i_numfitplotpts > 0) drawn(ui::plotXY(an, GRAPH, xarray, yarray, i_numfitplotpts, ui::PLOT_FAT_LINE, CYAN));
    const int copy = drawn(plotanalysis());
    if (copy > 0) {
        if (traceBetweenCurves.panel == an && traceBetweenCurves.plot > 0 && traceBetweenCurves.plot != copy)
            ui::deleteGraphPlot(an, GRAPH, traceBetweenCurves.plot);
        traceBetweenCurves = {an, copy};
    }
    if (i_numfitplotpts > 0) drawn(ui::plotXY(an, GRAPH, xarray, yarray, i_numfitplotpts, ui::PLOT_THIN_LINE, CYAN));
    UpdateAnalysisPanel();
}

// Markers of the measures: the analysis window, the peak, the rise levels,
// the decay and width, and the latency.
void drawMarkers(bool redisplay) {
    const int an = panelHandleAn;
    const double xmin = analysisXMin();
    double ymin = 0.0, ymax = 0.0;
    ui::getAxisRange(an, GRAPH, ui::AXIS_Y, ymin, ymax);
    const double end = shownEnd(!redisplay, xmin);
    const double lastShown = end - 1.0;

    int windowColour = ui::COLOR_GRAY;
    ui::getCtrlAttribute(an, ANALYSIS_WINDOWLEGEND, ui::ATTR_TEXT_COLOR, windowColour);
    const double y0 = ymin + 0.005 * (ymax - ymin);
    const double from = msToGraphX(analysispos);
    const double length = static_cast<double>(numfitpts) * std::max(parse, 1);
    const double to = std::trunc(from) + length + 1.0 < end ? from + length : lastShown;
    drawn(ui::plotLine(an, GRAPH, from, y0, to, y0, windowColour));

    drawn(ui::plotPoint(an, GRAPH, ipeakposition, traceAt(ipeakposition), ui::POINT_CIRCLE, ui::COLOR_BLUE));
    drawn(ui::plotPoint(an, GRAPH, i_risestartposition, risestart, ui::POINT_CIRCLE, ui::COLOR_YELLOW));
    drawn(ui::plotPoint(an, GRAPH, i_riseendposition, riseend, ui::POINT_CIRCLE, ui::COLOR_YELLOW));

    const double yd = (1.0 - fracdecaytime) * (fpeak - baseline) + baseline;
    // A negative end position counts as beyond the record.
    const double decayEnd = static_cast<std::uint32_t>(decayendposition) >= end ? lastShown : decayendposition;
    drawn(ui::plotLine(an, GRAPH, decayriseposition, yd, decayEnd, yd, ui::COLOR_GREEN));

    const double yl = latencyfrac * (fpeak - baseline) + baseline;
    drawn(ui::plotLine(an, GRAPH, msToGraphX(latencypos), yl, latencystartposition, yl, cursorcolor9));
}

// The settings an analysis of the event reads: the fit-limits panel's and
// the analysis panel's boxes.
void readEventSettings() {
    GetFitLimitValues(an_hiloparameter, fixedvar, fvparameters, 1);
    GetAnValues();
}

// The rows of the fit limits an analysis uses.
constexpr int EVENT_FIT_LIMITS = 5;

// The measures and the fit of AnalyzeEvent (redisplay false) or ShowEvent
// (true), computed in their globals with the settings read; the fit's
// verdict in `doubts`, and whether there is a fitted curve to draw in
// `curve`. Returns false when the sample interval is 0.
bool measureEvent(bool redisplay, FitDoubts& doubts, bool& curve) {
    for (int p = 1; p <= EVENT_FIT_LIMITS; ++p) {
        hiloparameter[p][0] = an_hiloparameter[p][0];
        hiloparameter[p][1] = an_hiloparameter[p][1];
    }
    fractolerance = anfractolerance;
    curve = false;
    doubts = FitDoubts{};
    if (traceInterval() == 0.0f) return false;

    // The baseline window starts where its cursor is drawn, at any fraction of a ms.
    analyzebaseline(traceSamples(baselinepos), numbaselinepts);
    const int start = traceSamples(analysispos);
    analyzepeak(fp_output, numpeaksearchpts, start, baseline, static_cast<float>(numpeakavepts));
    const long long window = static_cast<long long>(numfitpts) * std::max(parse, 1);
    integral = analyzeintegral(fp_output, start, static_cast<int>(std::min<long long>(window, INT_MAX)), baseline);
    analyzerisetime();
    analyzefracdecay();

    if (isResponseFit(expmodel))
        curve = fitEvent(redisplay, doubts);
    else if (!redisplay)
        zeroFitResults();
    return true;
}

// The fitted curve and the markers of what was measured.
void drawEvent(bool redisplay, bool curve) {
    if (curve) drawFitCurve();
    drawMarkers(redisplay);
}

// What an analysis of the event computed aside: the measures and the fit in
// an image of their globals, the readouts that show them, the fit's verdict,
// and the row of the results table it fills.
struct EventAnalysis {
    StateImage results;
    HeldReadouts readouts;
    FitDoubts doubts;
    bool curve = false;
    int row = 0;
    mutable std::vector<int> plots;   // drawn by an attempt to show it
};

// The most points the fit of an event can load and store with the settings
// read: numfitpts, fewer where the trace held ends before them (the loader
// fits those from the fit's start, which is no earlier than sample 0).
std::size_t eventFitPointsAtMost() {
    const long long stride = std::max(parse, 1);
    const long long fitting = (static_cast<long long>(traceLength()) - startfitpts) / stride;
    return std::size_t(std::clamp<long long>(std::min<long long>(numfitpts, fitting), 0,
                                             std::min(FIT_CURVE_CAPACITY, MAXFITPTS)));
}

// The globals an analysis of an event writes, with the settings read: of
// the fit's points and curve only those the fit may write, so that keeping
// the analysis whole costs what it writes.
StateImage eventResults() {
    StateImage im;
    im.add(&hiloparameter[1][0], sizeof(double) * 2 * EVENT_FIT_LIMITS);
    im.add(fractolerance);
    for (float* v : {&baseline, &baselinevariance, &fpeak, &peaklatency, &integral, &f_coastline, &slope, &risestart,
                     &riseend, &risetime, &decaystart, &decayend, &decayrise, &decay, &fdecay, &f_halfwidth,
                     &riselatency, &goodnessoffit, &sumsquarestot})
        im.add(*v);
    for (int* v : {&ipeakposition, &slopecounter, &i_risestartposition, &i_riseendposition, &decayendposition,
                   &decayriseposition, &latencystartposition, &numdecaytestpts, &numeval, &numfitpts,
                   &i_numfitplotpts})
        im.add(*v);
    for (double* v : {&offset, &amplitude1, &amplitude2, &tau1, &tau2, &fitsumofsquares}) im.add(*v);
    im.add(cursor);
    const std::size_t points = eventFitPointsAtMost();
    for (float* row : {xarray, yarray, fitarray[0], fitarray[1], fitarray[2], fitarray[3]})
        im.add(row, sizeof(float) * points);
    return im;
}

std::optional<EventAnalysis> analyzeAside() {
    EventAnalysis a;
    a.row = itableposition;
    ReadoutsHeld held(a.readouts);
    readEventSettings();
    std::optional<StateImage> results =
        computedAside(eventResults(), [&a] { return measureEvent(false, a.doubts, a.curve); });
    if (!results) return std::nullopt;
    a.results = std::move(*results);
    return a;
}

void takeEventAnalysis(EventAnalysis& a) noexcept {
    a.results.put();
    std::swap(lastResponseFitDoubts, a.doubts);
    // A refused row keeps its place: once the table is full the next row is
    // the refused one, free again after a clear or a deletion.
    if (a.row < RESULTS_TABLE_ROWS) itableposition = a.row + 1;
}

void showEventAnalysis(const EventAnalysis& a) {
    const int an = panelHandleAn;
    for (int readout : {ANALYSIS_BASELINE, ANALYSIS_BASELINEVAR, ANALYSIS_PEAK, ANALYSIS_RISETIME, ANALYSIS_INTEGRAL})
        ui::setCtrlVal(an, readout, 0.0);
    a.readouts.show();
    for (int plot : a.plots) ui::deleteGraphPlot(an, GRAPH, plot);
    a.plots.clear();
    a.plots.reserve(16);   // room for every plot drawn: a plot is never drawn and not kept
    drawnPlots = &a.plots;
    struct Done {
        ~Done() { drawnPlots = nullptr; }
    } done;
    drawEvent(false, a.curve);
    UpdateAnalysisPanel();
    UpdateTable(a.row);
}

// The results file offered the measures once they were taken.
void saveMeasuresAfterAnalysis() {
    if (AUTOSAVEMEASURES && (!VERIFYMEASURES || ui::confirmPopup("?", "Save measurements to ascii file?") == 1))
        saveanalysisresults();
}

void setStopToggle(int v) { ui::setCtrlVal(panelHandleAn, ANALYSIS_STOPAN, v); }

bool waveformFitContext() { return expmodel == 10; }

}  // namespace

void AnalyzeEvent() {
    if (panelHandleAn <= 0) return;
    std::optional<EventAnalysis> a = analyzeAside();
    if (!a) return;
    takeEventAnalysis(*a);
    showEventAnalysis(*a);
    saveMeasuresAfterAnalysis();
}

void ShowEvent() {
    if (panelHandleAn <= 0) return;
    bool curve = false;
    FitDoubts doubts;
    readEventSettings();
    if (!measureEvent(true, doubts, curve)) return;
    lastResponseFitDoubts = std::move(doubts);
    if (isResponseFit(expmodel)) drawZoomBox();
    drawEvent(true, curve);
}

void saveanalysisresults() {
    const int an = panelHandleAn;
    // A results file not begun yet is named after the data file, and is the
    // results file only once its first row reached it.
    std::string path = resultsfilename;
    if (!RESULTSFILE) {
        path = derivedFileName(datafilename, ".res");
        if (path.size() >= std::size_t(PATH_BUFFER_SIZE)) {
            ui::messagePopup("! File error", "The results file name is too long (at most 259 characters):\n" + path);
            return;
        }
        if (fileIsPresent(path) && ui::confirmPopup("", "File Present; Append ?") != 1) return;
    }
    // Only an event whose row reached the file counts as written.
    if (!runFileCommand(resultsfilename, path, [](const std::string& file) { return measurebackup(file); },
                        [] { showResultsFile(resultsfilename); }))
        return;
    i_numanalyzedevents += 1;
    i_lasteventwritten = i_numanalyzedevents;
    ui::setCtrlVal(an, ANALYSIS_EVENTSWRITTEN, i_lasteventwritten);
}

ReadResult readEpisodeTrace(int episode, TraceRead& out) {
    ReadResult r;
    if (DATATYPE == 0)
        r = readBinaryTrace(datafilename, episode, MAXDATAPTS, out);
    else if (DATATYPE == 1)
        r = readTextTrace(datafilename, MAXDATAPTS, out);
    else
        return ReadResult::refused("!", "No data file is loaded; there is no episode to read.");
    // A file written over since (a gap-free file in place of an episodic one)
    // reads, but not the episode asked for: say so rather than show another.
    if (r && out.episodes && episode > *out.episodes) {
        const int n = *out.episodes;
        r = ReadResult::refused("Read Error!", "Episode " + std::to_string(episode) + " is not in " +
                                                   datafilename + " (" + std::to_string(n) +
                                                   (n == 1 ? " episode)." : " episodes)."))
                .withNotes(r.notes);
    }
    return r;
}

bool loadEpisode(int episode, void (*alsoShow)()) {
    // Read aside (corrected when the automatic correction is on) and taken
    // in one step: memory running out leaves the episode shown as it was.
    return runCommand(
        [episode]() -> std::optional<TraceRead> {
            TraceRead t;
            if (!showReadResult(readEpisodeTrace(episode, t))) {
                // The trace in place is still the episode shown before,
                // corrected or not as it was.
                showEpisodeBoxes();
                return std::nullopt;
            }
            correctAutomatically(t);
            return t;
        },
        [episode](const TraceRead& t) noexcept {
            currentsection = episode;
            placeRecordedTrace(t);
        },
        [alsoShow](const TraceRead& t) {
            showRecordedTrace(t);
            RsCmCorrectedLabel();
            Update_Graph_Panels();
            if (alsoShow) alsoShow();
        },
        [episode](MemoryEnd end) {
            return wholeCommandWords(end, "read", "read", "episode " + std::to_string(episode) + " of the data file",
                                     "the trace and the episode shown are as they were");
        });
}

// ---------------------------------------------------------------- buttons
namespace {
// One event analysed at the user's command, as a command that commits
// whole: a fit not to be trusted says so.
void analyzeAndWarn() {
    if (panelHandleAn <= 0) return;
    auto words = [](MemoryEnd end) {
        return wholeCommandWords(end, "analyse", "analysed", "the event",
                                 "the measures, the fit and the results table are as they were");
    };
    const bool analysed = runCommand(analyzeAside, takeEventAnalysis,
                                     [](const EventAnalysis& a) {
                                         showEventAnalysis(a);
                                         warnFitDoubts(lastResponseFitDoubts, expmodel);
                                     },
                                     words);
    if (analysed) runAfterCommand(saveMeasuresAfterAnalysis, words);
}
}  // namespace


int AN_AnalyzeButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Initiate analysis of peak, rise time, and decay times.");
    if (event != ui::EVENT_COMMIT || !DATAPRESENT) return 0;
    if (waveformFitContext())
        ui::messagePopup("!",
                         "Do you want to re-initiate waveform fitting?\nIf not, AnalysisMode and FitLimits to analyze "
                         "peak, rise time, decay times etc.");
    else
        analyzeAndWarn();
    return 0;
}
UI_CALLBACK(AN_AnalyzeButton);

int AN_AutoAnalyzeButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Automatically analyze peak, rise time, decay times for multi-episode files.");
    if (event != ui::EVENT_COMMIT || !DATAPRESENT || waveformFitContext()) return 0;
    bool readFailed = false;
    {
        RunWork work(StopToggle::Analysis);
        for (int episode = 1; episode <= numepisodes; ++episode) {
            if (runProgressPoint(static_cast<double>(episode - 1) / numepisodes)) break;
            // An episode that cannot be read ends the series: the trace in place
            // is another episode's, and the reader has said why.
            if (!loadEpisode(episode)) {
                readFailed = true;
                break;
            }
            SetupAnalysisPanel();
            AnalyzeEvent();
            if (runStopped()) break;
        }
    }
    STOPRUN = 1;
    // Episode 1 again (a file without episodes has nothing to reload).
    if (!readFailed) {
        if (numepisodes >= 1)
            loadEpisode(1);
        else
            currentsection = 1;
    }
    return 0;
}
UI_CALLBACK(AN_AutoAnalyzeButton);

int AN_AnalyzeNextButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Analyze the next sweep for episodic data.");
    if (event != ui::EVENT_COMMIT || !DATAPRESENT || waveformFitContext()) return 0;
    if (numepisodes <= 1) {
        ui::messagePopup("!", "This option only works on episodic data / simulations with more than one sweep.");
        return 0;
    }
    if (currentsection + 1 > numepisodes) {
        currentsection = numepisodes;
        ui::messagePopup("!", "You have reached the end of the file.");
        return 0;
    }
    if (!loadEpisode(currentsection + 1)) return 0;
    SetupAnalysisPanel();
    analyzeAndWarn();
    return 0;
}
UI_CALLBACK(AN_AnalyzeNextButton);

int FxnStopAn(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        setStopToggle(1);
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Stop automated analysis of episodic data.");
    return 0;
}
UI_CALLBACK(FxnStopAn);

int SaveAnalysis(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT)
        saveanalysisresults();
    else if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Write results of Analysis to comma and quote delimited ASCII file.\n\nEach analyzed event is a "
                  "new row, and measurements are in columns.");
    return 0;
}
UI_CALLBACK(SaveAnalysis);

int FxnRefresh(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::deleteGraphPlot(panelHandleAn, GRAPH, -1);
        plotanalysis();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Refresh screen without deleting measurements or closing analysis file.");
    }
    return 0;
}
UI_CALLBACK(FxnRefresh);

int EraseData(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        clearTraceSamples();
        releaseTrace();
        setTracePresent(false);
        ui::deleteGraphPlot(panelHandleAn, ANALYSIS_DRGRAPH, -1);
        ui::deleteGraphPlot(panelHandleAn, GRAPH, -1);
        clearMainGraph();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        helpPopup("Delete existing simulated data.");
    }
    return 0;
}
UI_CALLBACK(EraseData);

}  // namespace ivale
