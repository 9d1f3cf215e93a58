// The waveform-average panel: set-up, settings and their transfer, unit
// labels, drawing, the measures of the displayed episode and adding it to
// the aligned average. The callbacks are in wave_callbacks.cpp.
#include "analysis/wave_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "analysis/analysis_cursors.h"
#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/wave_average.h"
#include "engine/ms_to_samples.h"
#include "fileio/exact_numbers.h"
#include "fileio/text_fields.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "shared/datafile_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/rc_state.h"

namespace ivale {

// These starting values last only until the panel is loaded: GetWaveValues overwrites every
// setting from here to WAVESHOWAVERAGETRACE from its box, and repairWindows may move the baseline
// and peak-search windows when the record is too short for them.
float wavebaselinepos = 1.0f;
int wavenumbaselinepts = 50;
int wavenumpeaksearchpts = 1;
int wavenumpeakavepts = 1;
float wavelatencypos = 1.0f;
float wavelatencyfrac = 0.1f;
int waveslopepoints = 6;
int waveriserange = 2;
int wavealignmode = 1;
int WAVERESCALE = 1;
int WAVEOVERLAP = 0;
int WAVEBASELINECORRECT = 0;
int WAVESHOWAVERAGETRACE = 0;
// Set by AutoWavePeakBase from analyzederivative; averagetrace uses it as the alignment point in
// mode 3 and as the first episode's point in mode 1.
int wavesteepestrise = 0;
// Written only by WaveRescale, from the view graph when the y scale is frozen and from the
// full-trace graph when it follows.
double d_waveymin = 0.0, d_waveymax = 0.0;

namespace {

// Short names for the expanded view graph and the full-trace graph; every drawing and cursor call
// in this file goes to one of the two.
constexpr int VIEW = WAVE_GRAPH;
constexpr int FULL = WAVE_COMPRESSED;
// Colours are 0xRRGGBB: grey for the view trace, navy for the full trace, green for the average
// and the steepest-rise mark, magenta for the baseline line.
constexpr int TRACE_GREY = 0x808080;
constexpr int TRACE_NAVY = 0x000080;
constexpr int AVERAGE_GREEN = 0x008000;
constexpr int MAGENTA = 0xFF00FF;
// View cursors 1-2 bound the baseline window, 3-4 the peak-search window, 5-6 are the zoom
// corners, 7-8 the measuring cursors and 9 the latency reference.
constexpr int NUM_VIEW_CURSORS = 9;

// Indexed by the unit code 0..6. showWaveUnits names the y axis with yname when WAVERESCALE is 1
// and with ynameFrozen otherwise.
const WaveUnitLabels unitLabels[7] = {
    {"Max (#)", "# Channels Open", "<-gain    #Channels     gain->"},
    {"Max (pS)", "Conductance (pS)", "<-gain   Conduct.(pS)   gain->"},
    {"Max (pA)", "Current (pA)", "<-gain   Current (pA)   gain->"},
    {"Max (Po)", "Probability (Po)", "<-gain    Probability   gain->"},
    {"Max (uV)", "Voltage (uV)", "<-gain    Volt.(uV)    gain->"},
    {"Max (mV)", "Voltage (mV)", "<-gain    Volt.(mV)    gain->"},
    {"Max (nA)", "Current (nA)", "<-gain   Current (nA)   gain->"},
};

// A positive handle means the panel is loaded. Most entry points return early without it;
// AutoWavePeakBase still computes its measures and skips only the drawing.
bool panelLoaded() { return panelHandleWave > 0; }

// The trace held, at its own length and interval (held_trace.h).
int recordLength() { return traceLength(); }

// T is deduced from the setting passed, so each box is read straight into its global at that
// global's own type.
template <typename T>
void readBox(int control, T& value) {
    ui::getCtrlVal(panelHandleWave, control, value);
}

// The box holds a width in ms; it is turned into samples at the current trace interval, and a
// negative result becomes 0.
int readWidthBox(int control) {
    double ms = 0.0;
    ui::getCtrlVal(panelHandleWave, control, ms);
    return std::max(traceSamples(ms), 0);
}

// The inverse of readWidthBox: a width kept in samples is shown in ms at the current interval.
void showWidthBox(int control, int samples) { ui::setCtrlVal(panelHandleWave, control, windowLengthMs(samples)); }

void setBox(int control, int value) { ui::setCtrlVal(panelHandleWave, control, value); }
void setBox(int control, double value) { ui::setCtrlVal(panelHandleWave, control, value); }

void placeViewCursor(int c, double x) { placeWaveViewCursor(c, x); }

// Packs waveFullTraceRange's two outputs so callers can take them with a structured binding.
std::pair<double, double> fullTraceRange() {
    std::pair<double, double> r;
    waveFullTraceRange(r.first, r.second);
    return r;
}

// Digits of the time axis: 2 below a 10 ms record, 1 below 100 ms, else 0.
int timeAxisPrecision() {
    // For example, 5000 samples at 0.01 ms make a 50 ms record, so the axis gets one digit.
    const double ms = static_cast<double>(traceLength()) * traceInterval();
    return ms < 10.0 ? 2 : (ms < 100.0 ? 1 : 0);
}

// Covers both factor boxes and their captions. Only the two factors are reset to 1.0 when shown;
// the captions keep their text.
void showFactorBoxes(bool shown) {
    for (int control : {WAVE_YMINFACTOR, WAVE_YMAXFACTOR, WAVE_CAPYMINFACTOR, WAVE_CAPYMAXFACTOR})
        ui::setCtrlAttribute(panelHandleWave, control, ui::ATTR_VISIBLE, shown ? 1 : 0);
    if (shown) {
        setBox(WAVE_YMINFACTOR, 1.0);
        setBox(WAVE_YMAXFACTOR, 1.0);
    }
}

// A window that runs past the record end is moved into it: the baseline to
// 50 samples ending 5 before the end, the peak search to 500 samples ending
// 10 before it. A record too short for that gets the window from sample 0
// over what the record holds.
void repairWindows() {
    // The length is kept at least 1 so the width clamps below still have a valid upper bound on an
    // empty record.
    const int length = std::max(traceLength(), 1);
    const double recordMs = static_cast<double>(traceLength()) * traceInterval();
    // The window fits when its start plus its width in ms is within the record. Example: 100
    // samples at 0.01 ms make 1 ms, less than 1.0 + 50 x 0.01 = 1.5 ms. So start = 45, width =
    // clamp(100 - 45 - 5) = 50, and the position is 0.45 ms. The window then runs over samples
    // 45..95.
    if (recordMs < wavebaselinepos + static_cast<double>(wavenumbaselinepts) * traceInterval()) {
        const int start = std::max(length - 55, 0);
        // The baseline keeps at least one sample even when the record is shorter than 6 samples.
        wavenumbaselinepts = std::clamp(length - start - 5, 1, 50);
        wavebaselinepos = static_cast<float>(start * static_cast<double>(traceInterval()));
        setBox(WAVE_BASELINEPOS, static_cast<double>(wavebaselinepos));
        showWidthBox(WAVE_BASELINELEN, wavenumbaselinepts);
        // The cursors take sample numbers because the view graph's x axis counts samples.
        placeViewCursor(1, start);
        placeViewCursor(2, start + wavenumbaselinepts);
    }
    // The same repair for the peak-search window, whose width may fall to 0. With 100 samples the
    // start is 0 and the width clamp(90) = 90.
    if (recordMs < waveanalysispos + static_cast<double>(wavenumpeaksearchpts) * traceInterval()) {
        const int start = std::max(length - 510, 0);
        wavenumpeaksearchpts = std::clamp(length - start - 10, 0, 500);
        waveanalysispos = static_cast<float>(start * static_cast<double>(traceInterval()));
        showWidthBox(WAVE_PEAKSEARCHLEN, wavenumpeaksearchpts);
        setBox(WAVE_ANALYSISPOS, static_cast<double>(waveanalysispos));
        placeViewCursor(3, start);
        placeViewCursor(4, start + wavenumpeaksearchpts);
    }
}

void plotTrace(int graph, int colour) {
    // The plot never reads past the held record, and a zero or negative length draws nothing.
    const int n = std::clamp(i_analysislength, 0, recordLength());
    if (n > 0) ui::plotY(panelHandleWave, graph, fp_output, n, ui::PLOT_THIN_LINE, colour);
}

}  // namespace

void placeWaveViewCursor(int c, double x) {
    // The cursor sits on a whole sample, at the trace's value there, so its y always matches the
    // trace.
    const double sample = std::trunc(x);
    ui::setGraphCursor(panelHandleWave, VIEW, c, sample, traceAt(sample));
}

// Full-trace cursors 1 and 2 may be in either order; both are read with a throwaway y.
void waveFullTraceRange(double& xa, double& xb) {
    double y = 0.0;
    xa = xb = 0.0;
    ui::getGraphCursor(panelHandleWave, FULL, 1, xa, y);
    ui::getGraphCursor(panelHandleWave, FULL, 2, xb, y);
    if (xb < xa) std::swap(xa, xb);
    if (xb == xa) xb = xa + 1.0;   // an axis needs a span
}

void plotWaveTrace(bool view) {
    if (panelLoaded()) plotTrace(view ? VIEW : FULL, view ? TRACE_GREY : TRACE_NAVY);
}

// The average is copied sample by sample from waveAverageAt on its own store grid, which
// waveStoreGrid derives from the displayed trace's grid.
void plotWaveAverage() {
    const TraceGrid trace{traceInterval(), recordLength()};
    const TraceGrid store = waveStoreGrid(trace);
    const int n = store.length;
    if (n <= 0 || !panelLoaded()) return;
    std::vector<float> average(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) average[static_cast<std::size_t>(j)] = waveAverageAt(j);
    // With equal intervals the store samples line up one to one with the trace's samples. A
    // non-positive trace interval also takes this path, so the ratio below never divides by zero.
    if (store.interval == trace.interval || trace.interval <= 0.0f) {
        ui::plotY(panelHandleWave, VIEW, average.data(), n, ui::PLOT_THIN_LINE, AVERAGE_GREEN);
        return;
    }
    // The graph counts samples of the trace shown: store sample j lies at
    // j x (store interval / trace interval) of them, at its own time.
    std::vector<double> x(static_cast<std::size_t>(n)), v(average.begin(), average.end());
    const double ratio = static_cast<double>(store.interval) / trace.interval;
    // For example, a store at 0.02 ms over a trace at 0.01 ms gives a ratio of 2, so store sample
    // 10 is drawn at x = 20.
    for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = j * ratio;
    ui::plotXY(panelHandleWave, VIEW, x.data(), v.data(), n, ui::PLOT_THIN_LINE, AVERAGE_GREEN);
}

// The bounds match the seven entries of unitLabels; any other code gives null, which callers must
// check.
const WaveUnitLabels* waveUnitLabels(int units) { return units >= 0 && units <= 6 ? &unitLabels[units] : nullptr; }

// Widths come back in samples at the interval of the trace held now, so the same box in ms yields
// another count after the interval changes. AUTORSCM, a setting declared outside this file, is
// read along with the panel's own settings.
void GetWaveValues() {
    if (!panelLoaded()) return;
    readBox(WAVE_BASELINEPOS, wavebaselinepos);
    wavenumbaselinepts = readWidthBox(WAVE_BASELINELEN);
    readBox(WAVE_ANALYSISPOS, waveanalysispos);
    wavenumpeaksearchpts = readWidthBox(WAVE_PEAKSEARCHLEN);
    readBox(WAVE_PEAKAVE, wavenumpeakavepts);
    readBox(WAVE_RISESTART, wavefracrisestart);
    readBox(WAVE_RISEEND, wavefracriseend);
    readBox(WAVE_LATENCYPOS, wavelatencypos);
    readBox(WAVE_LATENCYFRAC, wavelatencyfrac);
    readBox(WAVE_SLOPEPOINTS, waveslopepoints);
    readBox(WAVE_RISERANGE, waveriserange);
    readBox(WAVE_ALIGNMODE, wavealignmode);
    readBox(WAVE_UNITS, i_waveanalysisunits);
    readBox(WAVE_RESCALESW, WAVERESCALE);
    readBox(WAVE_OVERLAPSW, WAVEOVERLAP);
    readBox(WAVE_BASELINECORRECT, WAVEBASELINECORRECT);
    readBox(WAVE_SHOWAVESW, WAVESHOWAVERAGETRACE);
    readBox(WAVE_RSCM, AUTORSCM);
}

// Shows the stored sample widths again in ms at the current interval, without reading any box.
void showWaveWindowLengths() {
    if (!panelLoaded()) return;
    showWidthBox(WAVE_BASELINELEN, wavenumbaselinepts);
    showWidthBox(WAVE_PEAKSEARCHLEN, wavenumpeaksearchpts);
}

void SetWaveValues() {
    if (!panelLoaded()) return;
    setBox(WAVE_BASELINEPOS, static_cast<double>(wavebaselinepos));
    showWidthBox(WAVE_BASELINELEN, wavenumbaselinepts);
    setBox(WAVE_ANALYSISPOS, static_cast<double>(waveanalysispos));
    showWidthBox(WAVE_PEAKSEARCHLEN, wavenumpeaksearchpts);
    setBox(WAVE_PEAKAVE, wavenumpeakavepts);
    setBox(WAVE_RISESTART, static_cast<double>(wavefracrisestart));
    setBox(WAVE_RISEEND, static_cast<double>(wavefracriseend));
    setBox(WAVE_LATENCYPOS, static_cast<double>(wavelatencypos));
    setBox(WAVE_LATENCYFRAC, static_cast<double>(wavelatencyfrac));
    setBox(WAVE_SLOPEPOINTS, waveslopepoints);
    setBox(WAVE_RISERANGE, waveriserange);
    // A mode outside the selector's four keeps the selector as it is.
    if (wavealignmode >= 1 && wavealignmode <= 4) setBox(WAVE_ALIGNMODE, wavealignmode);
    if (i_waveanalysisunits >= 0 && i_waveanalysisunits <= 6) setBox(WAVE_UNITS, i_waveanalysisunits);
    setBox(WAVE_RESCALESW, WAVERESCALE != 0 ? 1 : 0);
    setBox(WAVE_OVERLAPSW, WAVEOVERLAP != 0 ? 1 : 0);
    setBox(WAVE_BASELINECORRECT, WAVEBASELINECORRECT != 0 ? 1 : 0);
    setBox(WAVE_SHOWAVESW, WAVESHOWAVERAGETRACE != 0 ? 1 : 0);
    setBox(WAVE_RSCM, AUTORSCM != 0 ? 1 : 0);
    setBox(WAVE_COUNT, wavenumaveragetraces);
}

void SetupWaveModel() {
    if (!panelLoaded()) return;
    // Reading the boxes first makes WAVERESCALE and the unit code current before the factor boxes
    // and labels depend on them.
    GetWaveValues();
    const int w = panelHandleWave;
    ui::setCtrlVal(w, WAVE_DATAFILE, datafilename);
    char text[64];
    // For example, 2000 samples at 0.05 ms print as "1.000e+02ms".
    std::snprintf(text, sizeof text, "%.3ems", static_cast<double>(traceLength()) * traceInterval());
    ui::setCtrlVal(w, WAVE_RECORDLENGTH, text);
    showFactorBoxes(WAVERESCALE == 0);
    showWaveUnits();
}

// An invalid unit code returns before any control is touched, so the ring and labels keep their
// last values.
void showWaveUnits() {
    if (!panelLoaded()) return;
    const WaveUnitLabels* l = waveUnitLabels(i_waveanalysisunits);
    if (!l) return;
    setBox(WAVE_UNITS, i_waveanalysisunits);
    ui::setCtrlAttribute(panelHandleWave, VIEW, ui::ATTR_YNAME, WAVERESCALE == 1 ? l->yname : l->ynameFrozen);
    ui::setCtrlVal(panelHandleWave, WAVE_CAPMAX, l->maximum);
}

// The settings are read first, so the cursors follow the boxes as they are now. Window ends are
// found by adding sample widths to the start positions on the sample axis.
void UpdateWaveAnalysisPanel() {
    if (!panelLoaded()) return;
    GetWaveValues();
    // Only the baseline start goes through traceSamples; every other position goes through
    // msToGraphX.
    const double baselineStart = traceSamples(wavebaselinepos);
    const double analysisStart = msToGraphX(waveanalysispos);
    placeViewCursor(1, baselineStart);
    placeViewCursor(2, msToGraphX(wavebaselinepos) + wavenumbaselinepts);
    placeViewCursor(3, analysisStart);
    placeViewCursor(4, analysisStart + wavenumpeaksearchpts);
    // The zoom corners are set straight from their stored x and y, not snapped to the trace;
    // cursors 7 and 8 go back to the globals x1 and x2.
    ui::setGraphCursor(panelHandleWave, VIEW, 5, dzoomx1, dzoomy1);
    ui::setGraphCursor(panelHandleWave, VIEW, 6, dzoomx2, dzoomy2);
    placeViewCursor(7, x1);
    placeViewCursor(8, x2);
    placeViewCursor(9, msToGraphX(wavelatencypos));
}

// The average is drawn before the two traces and nothing is deleted here, so earlier plots stay.
void plotwaveanalysis() {
    if (!panelLoaded()) return;
    if (WAVESHOWAVERAGETRACE) plotWaveAverage();
    plotTrace(VIEW, TRACE_GREY);
    plotTrace(FULL, TRACE_NAVY);
}

// The order matters. analyzebaseline sets the global baseline, which is copied to wavebaseline
// before analyzepeak measures against it. analyzepeak leaves fpeak and ipeakposition, which are
// copied before the rise time is analysed. The steepest rise is then sought between the rise start
// and end positions.
void AutoWavePeakBase() {
    const double dt = traceInterval();
    // The baseline window starts at the whole millisecond of its position.
    analyzebaseline(traceSamples(std::trunc(wavebaselinepos)), wavenumbaselinepts);
    wavebaseline = baseline;
    analyzepeak(fp_output, wavenumpeaksearchpts, traceSamples(waveanalysispos), wavebaseline,
                static_cast<float>(std::max(wavenumpeakavepts, 1)));
    wavepeak = fpeak;
    waveipeakposition = ipeakposition;
    analyzewaverisetime();
    wavesteepestrise = analyzederivative(fp_output, wavenumpeaksearchpts, wavei_risestartposition,
                                         wavei_riseendposition, waveslopepoints);
    if (!panelLoaded()) return;

    const int w = panelHandleWave;
    // The marks are a green circle at the steepest rise, magenta and blue lines across the first
    // i_analysislength samples at the baseline and peak, a blue circle at the peak and yellow
    // circles at the rise start and end.
    ui::plotPoint(w, VIEW, wavesteepestrise, traceAt(wavesteepestrise), ui::POINT_CIRCLE, AVERAGE_GREEN);
    ui::plotLine(w, VIEW, 0.0, wavebaseline, i_analysislength, wavebaseline, MAGENTA);
    ui::plotLine(w, VIEW, 0.0, wavepeak, i_analysislength, wavepeak, ui::COLOR_BLUE);
    ui::plotPoint(w, VIEW, waveipeakposition, wavepeak, ui::POINT_CIRCLE, ui::COLOR_BLUE);
    ui::plotPoint(w, VIEW, wavei_risestartposition, waverisestart, ui::POINT_CIRCLE, ui::COLOR_YELLOW);
    ui::plotPoint(w, VIEW, wavei_riseendposition, waveriseend, ui::POINT_CIRCLE, ui::COLOR_YELLOW);

    // Times are sample index times the interval in ms.
    setBox(WAVE_STEEPTIME, wavesteepestrise * dt);
    setBox(WAVE_STEEPVALUE, static_cast<double>(traceAt(wavesteepestrise)));
    setBox(WAVE_STEEPINDEX, wavesteepestrise);
    // Uses x1 as last stored by showWaveMeasuringCursors or averagetrace, not a fresh cursor read.
    setBox(WAVE_CURSORTIME, x1 * dt);
    setBox(WAVE_PEAKTIME, waveipeakposition * dt);
    setBox(WAVE_BASELINE, static_cast<double>(wavebaseline));
    setBox(WAVE_PEAK, static_cast<double>(wavepeak));
    setBox(WAVE_RISETIME, static_cast<double>(waverisetime));
    setBox(WAVE_RISEPOINTS, slopecounter);
}

// In both cases the view's x axis is set by hand to the full-trace cursors. With WAVERESCALE 0 the
// view's current y range is frozen and the factor boxes appear; otherwise the y axis autoscales.
void WaveRescale() {
    if (!panelLoaded()) return;
    const int w = panelHandleWave;
    const auto [xa, xb] = fullTraceRange();
    if (WAVERESCALE == 0) {
        showFactorBoxes(true);
        ui::getAxisRange(w, VIEW, ui::AXIS_Y, d_waveymin, d_waveymax);
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_X, ui::SCALE_MANUAL, xa, xb);
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_MANUAL, d_waveymin, d_waveymax);
    } else {
        showFactorBoxes(false);
        ui::getAxisRange(w, FULL, ui::AXIS_Y, d_waveymin, d_waveymax);
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_X, ui::SCALE_MANUAL, xa, xb);
        ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
    }
}

void showWaveMeasuringCursors() {
    const int w = panelHandleWave;
    const double dt = traceInterval();
    ui::getGraphCursor(w, VIEW, 7, x1, y1);
    const double i = std::trunc(x1);
    setBox(WAVE_CURSORTIME, x1 * dt);
    setBox(WAVE_CURSORINDEX, static_cast<int>(i));
    setBox(WAVE_CURSORVALUE, static_cast<double>(traceAt(i)));
    setBox(WAVE_CURSORDIFF, static_cast<double>(traceAt(i)) - traceAt(i + 1));
    placeViewCursor(7, x1);
    ui::getGraphCursor(w, VIEW, 8, x2, y2);
    ui::setCursorAttribute(w, VIEW, 8, ui::ATTR_CURSOR_MODE, ui::CURSOR_FREE);
    ui::setGraphCursor(w, VIEW, 8, x2, traceAt(x2));
}

// Marks WV as the current panel, hides the other work panels and shows this one. The x-axis gain
// of one interval per sample makes the sample axis read in ms. Without data it stops after the
// model fields.
void SetupWaveAnalysisPanel() {
    if (!panelLoaded()) return;
    const int w = panelHandleWave;
    copyToBuffer(currentpanel, "WV");
    for (int panel : {panelHandleStim, panelHandleSC, panelHandleVar, panelHandleSpec, panelHandleAn, panelHandleRC})
        if (panel > 0) ui::hidePanel(panel);
    ui::displayPanel(w);
    GetWaveValues();
    ui::setPanelAttribute(w, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::setCtrlAttribute(w, VIEW, ui::ATTR_XAXIS_GAIN, static_cast<double>(traceInterval()));
    ui::setCtrlAttribute(w, VIEW, ui::ATTR_XPRECISION, timeAxisPrecision());
    ui::setCtrlVal(w, WAVE_ADINTERVAL, traceInterval());
    ui::setCtrlVal(w, WAVE_NUMPOINTS, traceLength());
    SetupWaveModel();
    if (!DATAPRESENT) return;

    for (int c = 1; c <= NUM_VIEW_CURSORS; ++c)
        ui::setCursorAttribute(w, VIEW, c, ui::ATTR_CURSOR_MODE, ui::CURSOR_SNAP);
    for (int c = 1; c <= 2; ++c) ui::setCursorAttribute(w, FULL, c, ui::ATTR_CURSOR_MODE, ui::CURSOR_SNAP);
    // repairWindows writes its boxes, so the GetWaveValues inside UpdateWaveAnalysisPanel reads
    // back the repaired windows rather than the old ones.
    repairWindows();
    UpdateWaveAnalysisPanel();
    const int length = traceLength();
    // The plotted length is kept between a tenth of the record and the whole record; for 2000
    // samples that is at least 200.
    if (i_analysislength < length / 10) i_analysislength = length / 10;
    if (i_analysislength > length) i_analysislength = length;
    if (!WAVEOVERLAP) {
        ui::deleteGraphPlot(w, VIEW, -1);
        ui::deleteGraphPlot(w, FULL, -1);
    }
    // The full-trace range is read before drawing, and it later fixes the view's x axis.
    const auto [xa, xb] = fullTraceRange();
    plotwaveanalysis();
    AutoWavePeakBase();

    double ymin = 0.0, ymax = 0.0;
    // The y range is taken from the full-trace graph when rescaling and from the view otherwise;
    // both view axes are then fixed by hand.
    ui::getAxisRange(w, WAVERESCALE ? FULL : VIEW, ui::AXIS_Y, ymin, ymax);
    ui::setAxisScalingMode(w, VIEW, ui::AXIS_X, ui::SCALE_MANUAL, xa, xb);
    ui::setAxisScalingMode(w, VIEW, ui::AXIS_Y, ui::SCALE_MANUAL, ymin, ymax);
    showWaveMeasuringCursors();
}

// ---------------------------------------------------------------- averaging

int wavealign(const float* trace, const float* templ, int centre, int width, int tcentre, int twidth, float peak) {
    // The search runs over the held record using the average's sample counts and the current
    // wavebaseline.
    const std::optional<int> found = waveAlignSearch(trace, recordLength(), templ, wavecounterarray, centre, width,
                                                     tcentre, twidth, wavebaseline, peak);
    if (!found) {
        ui::messagePopup("! Error", "Searching position in data record exceeds file length.");
        return 0;
    }
    return *found;
}

void averagetrace() {
    // The steps run in order: read the settings, check for a trace and a matching interval, pick
    // the alignment point, add the episode, then record the reference and count it.
    GetWaveValues();
    if (!DATAPRESENT || recordLength() < 1) {
        ui::messagePopup("! Error", "There is no trace to add to the average: read a data file or run a simulation.");
        return;
    }
    const bool first = wavenumaveragetraces == 0;
    // Each sample of the average is one time: an episode sampled at another
    // interval than the average's episodes would put its samples at the
    // times of others.
    if (!first && !waveStoreTakes(traceInterval())) {
        const TraceGrid store = waveStoreGrid(TraceGrid{traceInterval(), recordLength()});
        ui::messagePopup("! Error", "This episode is sampled at " + shortestFloatText(traceInterval()) +
                                        " ms and the average at " + shortestFloatText(store.interval) +
                                        " ms; it was not added to the average. Clear the average to average "
                                        "episodes of this interval.");
        return;
    }
    int p = 0;
    switch (wavealignmode) {
        case 1:
            if (first) {
                p = wavesteepestrise;
            } else {
                // The rising phase of this episode, waveriserange times over.
                const int c = std::max(slopecounter, 1) * std::max(waveriserange, 1);
                p = wavealign(fp_output, wavenormalizearray, wavesteepestrise, 2 * c, wavealignmentposition, c,
                              wavepeak);
                // The search did not fit in the record: the episode is not
                // added rather than added at a meaningless shift.
                if (p == 0) return;
            }
            break;
        case 2:
            // Without the panel, the last stored x1 is used.
            if (panelLoaded()) ui::getGraphCursor(panelHandleWave, VIEW, 7, x1, y1);
            p = static_cast<int>(std::trunc(x1));
            break;
        case 3: p = wavesteepestrise; break;
        case 4: p = waveipeakposition; break;
        default:
            ui::messagePopup("! Error", "Choose how the episodes are aligned (alignment 1 to 4).");
            return;
    }
    // For example, a reference of 120 and p = 135 give a shift of 15. The first episode is added
    // unshifted, and its p becomes the reference.
    const int shift = first ? 0 : p - wavealignmentposition;
    const float subtract = WAVEBASELINECORRECT ? wavebaseline : 0.0f;
    if (addToWaveAverage(fp_output, recordLength(), shift, subtract, wavebaseline, wavepeak) == 0) {
        ui::messagePopup("! Error",
                         "The alignment shifts this episode wholly out of the record; it was not added to the "
                         "average.");
        return;
    }
    // The reference is set only after a successful add, so a rejected first episode leaves none.
    if (first) wavealignmentposition = p;
    noteWaveEpisode(traceInterval(), recordLength(), first);
    ++wavenumaveragetraces;
    // Redraws the whole panel so the new average is shown.
    if (WAVESHOWAVERAGETRACE) SetupWaveAnalysisPanel();
    if (panelLoaded()) setBox(WAVE_COUNT, wavenumaveragetraces);
}

}  // namespace ivale
