// The Butterworth-filtered copy of the trace that the variance and spectrum
// analyses work on, the corner boxes and switches of both panels (kept
// equal), and the export of the raw and filtered trace between the red
// cursors.
#include "singlechannel/butterworth_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/file_command.h"
#include "shared/shared_state.h"
#include "singlechannel/pair_files.h"
#include "model_uir.h"
#include "platform/aal/aal.h"
#include "platform/ui/ui.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/trace_region.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

// One order for both stages, so that filterAsTheTrace, which reuses it, repeats exactly the
// filtering of the trace.
constexpr int FILTER_ORDER = 8;
constexpr int FILTERED_GREY = 0xA0A0A0;

// In hertz, as hertz() labels it: an interval of 0.1 gives 10000, and so a Nyquist frequency of
// 5000.
double samplingFrequency() { return 1000.0 / traceInterval(); }

// %.6g keeps six significant digits: 2500 shows as "2500 Hz", 1234.5678 as "1234.57 Hz".
std::string hertz(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g Hz", value);
    return text;
}

// While the spectrum panel is not loaded the switch reads as off, so BW_bandpass_filter then runs
// the high-pass stage only.
int lowPassSwitch() {
    int on = 0;
    if (panelHandleSpec > 0) ui::getCtrlVal(panelHandleSpec, SPEC_LOWPASSON, on);
    return on;
}

int filteredDataSwitch() {
    int on = 0;
    if (panelHandleVar > 0) ui::getCtrlVal(panelHandleVar, VAR_FILTERED, on);
    return on;
}

// The variance graph adds the grey filtered trace only with its switch on; the spectrum graph
// always adds it. A panel that is not loaded is skipped.
void drawDataGraphs(int n) {
    if (panelHandleVar > 0) {
        ui::deleteGraphPlot(panelHandleVar, VAR_DATAGRAPH, -1);
        ui::plotY(panelHandleVar, VAR_DATAGRAPH, fp_output, n, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
        if (filteredDataSwitch())
            ui::plotY(panelHandleVar, VAR_DATAGRAPH, d_filter, n, ui::PLOT_THIN_LINE, FILTERED_GREY);
    }
    if (panelHandleSpec > 0) {
        ui::deleteGraphPlot(panelHandleSpec, SPEC_DATAGRAPH, -1);
        ui::plotY(panelHandleSpec, SPEC_DATAGRAPH, fp_output, n, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
        ui::plotY(panelHandleSpec, SPEC_DATAGRAPH, d_filter, n, ui::PLOT_THIN_LINE, FILTERED_GREY);
    }
}

// The filters that made f_filter at its last rebuild: a stage a corner
// refused passed the trace on unchanged.
struct FilterChain {
    // The sampling frequency and the two corners as the last rebuild used them; the flags say
    // which stage accepted its corners.
    double fs = 0.0, highPass = 0.0, lowPass = 0.0;
    bool highPassed = false, bandPassed = false;
};
// Read by filterAsTheTrace and lastHighPassCorner. Before any rebuild both flags are false, so
// filterAsTheTrace leaves its input unchanged and the corner reads 0.
FilterChain lastChain;

// The corner boxes of one panel and of the other.
struct CornerBoxes {
    int panel, highPass, lowPass;
};
CornerBoxes spectrumBoxes() { return {panelHandleSpec, SPEC_HIGHPASS, SPEC_LOWPASS}; }
CornerBoxes varianceBoxes() { return {panelHandleVar, VAR_HIGHPASS, VAR_LOWPASS}; }

// A panel that is not loaded leaves d_BW_lowpass and d_BW_highpass as they were.
void readCorners(const CornerBoxes& from) {
    if (from.panel <= 0) return;
    ui::getCtrlVal(from.panel, from.lowPass, d_BW_lowpass);
    ui::getCtrlVal(from.panel, from.highPass, d_BW_highpass);
}

void showCorners(const CornerBoxes& to) {
    if (to.panel <= 0) return;
    ui::setCtrlVal(to.panel, to.lowPass, d_BW_lowpass);
    ui::setCtrlVal(to.panel, to.highPass, d_BW_highpass);
}

// A low-pass corner at or past the Nyquist frequency is lowered to 1 Hz
// below it, with a popup.
bool lowPassPastNyquist() {
    // With an interval of 0.1 the Nyquist frequency is 5000; a low-pass corner of 6000 or of 5000
    // becomes 4999.
    const double nyquist = 1000.0 / (2.0 * traceInterval());
    if (d_BW_lowpass < nyquist) return false;
    ui::messagePopup("!", "Attempted cutoff frequency is past Nyquist frequency.");
    d_BW_lowpass = nyquist - 1.0;
    return true;
}

// Does nothing unless both panels are loaded, so a switch is never copied to a panel that is not
// there.
void copySwitch(int fromPanel, int fromControl, int toPanel, int toControl) {
    if (fromPanel <= 0 || toPanel <= 0) return;
    int on = 0;
    ui::getCtrlVal(fromPanel, fromControl, on);
    ui::setCtrlVal(toPanel, toControl, on);
}

// The corners of one panel go to the other; the trace is filtered again when
// there is one.
void takeCornersFrom(const CornerBoxes& from, const CornerBoxes& to) {
    // Reading comes before showing so that both panels end up holding the same corners; the
    // refilter returns at once without data, yet the boxes still match.
    readCorners(from);
    showCorners(to);
    BW_bandpass_filter();
}

}  // namespace

void BW_bandpass_filter() {
    if (!DATAPRESENT) return;
    const int n = traceLength();
    if (n == 0) return;
    // d_output starts as the raw trace and is the high-pass stage's input.
    for (int i = 0; i < n; ++i) d_output[i] = fp_output[i];
    GetVarianceFitValues();
    const double fs = samplingFrequency();
    const double nyquist = fs / 2.0;
    // A filter that refuses its corners passes the trace on unchanged, and
    // the user is told which corner to mend.
    lastChain = {fs, d_BW_highpass, d_BW_lowpass, true, false};
    // On a refused corner d_filter gets the raw trace, so the stages that follow still have a full
    // trace to work on.
    if (aal::Bw_HPF(d_output, n, fs, d_BW_highpass, FILTER_ORDER, d_filter) != aal::AAL_OK) {
        lastChain.highPassed = false;
        std::copy(d_output, d_output + n, d_filter);
        ui::messagePopup("!", "The high-pass corner frequency (" + hertz(d_BW_highpass) +
                                  ") must lie between 0 and the Nyquist frequency (" + hertz(nyquist) +
                                  "); the gray trace is not high-pass filtered.");
    }
    // From here on d_output holds the high-passed trace (or the raw copy), not fp_output; the
    // export below copies fp_output back before writing.
    std::copy(d_filter, d_filter + n, d_output);
    if (lowPassSwitch()) {
        // The band-pass reuses the high-pass corner as its lower edge and works in place on
        // d_filter.
        lastChain.bandPassed =
            aal::Bw_BPF(d_filter, n, fs, d_BW_highpass, d_BW_lowpass, FILTER_ORDER, d_filter) == aal::AAL_OK;
        if (!lastChain.bandPassed)
            ui::messagePopup("!", "The low-pass corner frequency (" + hertz(d_BW_lowpass) +
                                      ") must lie above the high-pass corner (" + hertz(d_BW_highpass) +
                                      ") and below the Nyquist frequency (" + hertz(nyquist) +
                                      "); the gray trace is not low-pass filtered.");
    }
    // The single-precision copy that the variance and spectrum analyses read.
    for (int i = 0; i < n; ++i) f_filter[i] = static_cast<float>(d_filter[i]);
    drawDataGraphs(n);
}

// Applies the same stages in the same order and in place; a stage that refused its corners at the
// last rebuild is left out here too.
void filterAsTheTrace(double* x, int n) {
    if (n < 1) return;
    if (lastChain.highPassed) aal::Bw_HPF(x, n, lastChain.fs, lastChain.highPass, FILTER_ORDER, x);
    if (lastChain.bandPassed) aal::Bw_BPF(x, n, lastChain.fs, lastChain.highPass, lastChain.lowPass, FILTER_ORDER, x);
}

double lastHighPassCorner() { return lastChain.highPassed ? lastChain.highPass : 0.0; }

// ---------------------------------------------------------------- callbacks

int FxnSHighPass(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate spectrum from high pass filtered (8-pole Butterworth) data in gray.");
    // The spectrum panel's corners are copied to the variance panel, then the trace is filtered
    // again.
    if (event == ui::EVENT_COMMIT) takeCornersFrom(spectrumBoxes(), varianceBoxes());
    return 0;
}
UI_CALLBACK(FxnSHighPass);

// The spectrum panel's low-pass box and low-pass switch.
int FxnSLowPass(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate spectrum low pass filtered (8th order Butterworth) data in gray.");
    if (event != ui::EVENT_COMMIT) return 0;
    // The switch is copied before the corners, so the refilter sees the same switch state on both
    // panels.
    copySwitch(panelHandleSpec, SPEC_LOWPASSON, panelHandleVar, VAR_LOWPASSON);
    // Clamping needs the sample interval, so a corner is checked against the Nyquist frequency
    // only while a trace is loaded.
    if (DATAPRESENT && panelHandleSpec > 0) {
        ui::getCtrlVal(panelHandleSpec, SPEC_LOWPASS, d_BW_lowpass);
        if (lowPassPastNyquist()) {
            // The lowered corner is written to both boxes; takeCornersFrom then reads it back from
            // the spectrum boxes.
            ui::setCtrlVal(panelHandleSpec, SPEC_LOWPASS, d_BW_lowpass);
            if (panelHandleVar > 0) ui::setCtrlVal(panelHandleVar, VAR_LOWPASS, d_BW_lowpass);
        }
    }
    takeCornersFrom(spectrumBoxes(), varianceBoxes());
    return 0;
}
UI_CALLBACK(FxnSLowPass);

int FxnVHighPass(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate variance from high pass filtered (8-pole Butterworth) data in gray.");
    if (event == ui::EVENT_COMMIT) takeCornersFrom(varianceBoxes(), spectrumBoxes());
    return 0;
}
UI_CALLBACK(FxnVHighPass);

int FxnVLowPass(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate variance from low pass filtered (8th order Butterworth) data in gray.");
    if (event != ui::EVENT_COMMIT) return 0;
    if (DATAPRESENT && panelHandleVar > 0) {
        ui::getCtrlVal(panelHandleVar, VAR_LOWPASS, d_BW_lowpass);
        // Only this box is corrected here; takeCornersFrom then shows the lowered value in the
        // spectrum panel.
        if (lowPassPastNyquist()) ui::setCtrlVal(panelHandleVar, VAR_LOWPASS, d_BW_lowpass);
    }
    takeCornersFrom(varianceBoxes(), spectrumBoxes());
    return 0;
}
UI_CALLBACK(FxnVLowPass);

int FxnLPVarCheck(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate variance from low pass filtered (8-pole Butterworth) data in gray.");
    if (event != ui::EVENT_COMMIT) return 0;
    // Keeps both low-pass switches equal, because BW_bandpass_filter reads only the spectrum
    // panel's switch.
    copySwitch(panelHandleVar, VAR_LOWPASSON, panelHandleSpec, SPEC_LOWPASSON);
    takeCornersFrom(varianceBoxes(), spectrumBoxes());
    return 0;
}
UI_CALLBACK(FxnLPVarCheck);

int FxnHighVar(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate variance from high pass filtered (8-pole Butterworth) data in gray.\n");
    // Filters again with the corners already held, without reading either panel's boxes.
    if (event == ui::EVENT_COMMIT) BW_bandpass_filter();
    return 0;
}
UI_CALLBACK(FxnHighVar);

// Export button of both panels: the region between the red cursors of the
// panel it sits on.
int FxnExportData(int panel, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Export filtered and unfiltered data between red cursors as three column comma "
                         "delimited ascii file (ms, data, filtered).");
    if (event != ui::EVENT_COMMIT) return 0;
    std::string path;
    if (ui::fileSelectPopup("", "*.asc", "*.asc", "Export Data between red cursors for unfiltered and filtered trace.",
                            ui::FILE_SAVE, path) == ui::FILE_CANCELLED)
        return 0;
    // The cursors are read from the graph of the panel whose button was pressed.
    const bool spectrum = panel == panelHandleSpec;
    int start = 0, length = 0;
    // No valid cursor region: nothing is written, and the file chosen is not remembered.
    if (!cursorRegion(panel, spectrum ? SPEC_DATAGRAPH : VAR_DATAGRAPH, 1, start, length)) return 0;
    clampRegion(start, length);
    runFileCommand(exportfilename, path, [start, length](const std::string& file) {
        const int n = traceLength();
        // BW_bandpass_filter left the high-passed trace in d_output, so the raw trace is copied
        // back to make the second column unfiltered.
        for (int i = 0; i < n; ++i) d_output[i] = fp_output[i];
        return twocolumndoublewrite(d_output, d_filter, file.c_str(), start, length) == 1;
    });
    return 0;
}
UI_CALLBACK(FxnExportData);

}  // namespace ivale
