/*
 * Adds noise to the held trace, runs the Gaussian filter over it, and handles the noise/filter
 * panel. filterAt is the common path: GaussianFilter runs it on the settings' grid, and
 * filterTrace runs it on the held trace through writeTraceSamples. The callbacks read panel
 * controls into shared globals (f_filt_mean, f_STD, Fc_cutoff). They then either change the trace
 * and redraw it, or copy the cutoff or the standard deviation between the noise panel and its
 * mirrors on the main panel. Each callback's work is the lambda it hands to onCommit, together
 * with its help text.
 */
#include "core/noise_filter.h"

#include "analysis/trace_transforms.h"
#include "core/engine_warnings.h"
#include "engine/gaussian_filter.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/help_callbacks.h"

namespace ivale {

namespace {

// Returns 1 only when gaussianFilter reports that it filtered. Warnings pop up only while
// WAVEFORMFITTING is 0, so a fit's repeated runs raise no popups.
int filterAt(float* x, int length, float fc, float interval) {
    const GaussFilterResult result = gaussianFilter(x, length, fc, interval);
    if (WAVEFORMFITTING == 0) showWarnings(result.warnings);
    return result.filtered ? 1 : 0;
}

}  // namespace

// Works at ul_length and adinterval from the settings, not at the held trace's own length and
// interval.
int GaussianFilter(float* x, float fc) { return filterAt(x, ul_length, fc, adinterval); }

int filterTrace(float fc) {
    int filtered = 0;
    // The length is read once, so the buffer requested and the filter both cover the same sample
    // count.
    const int length = traceLength();
    writeTraceSamples(length, [&filtered, fc, length](float* trace) {
        // filtered stays 0 unless writeTraceSamples runs this lambda.
        filtered = filterAt(trace, length, fc, traceInterval());
    });
    return filtered;
}

void addRectangularNoise(float* x, int n, float mean) {
    // strandom(1) - 0.5 centres the deviate on zero before mean is added. For example, strandom
    // 0.8 with mean 2 adds 2.3 to the sample.
    for (int i = 0; i < n; ++i)
        x[i] += static_cast<float>(strandom(1) - 0.5) + mean;
}

void addGaussianNoise(float* x, int n, float sd, float mean) {
    // For example, sd 0.5, a deviate of 1.2 and mean 0 add 0.6 to the sample.
    for (int i = 0; i < n; ++i) x[i] += static_cast<float>(gaussrand()) * sd + mean;
}

namespace {

constexpr const char* FILTER_HELP =
    "Filter the main data display with a Gaussian Filter corrected for a phase shift.";

// The flags pick which mirror to write, so a caller skips the control it has just read from;
// MAIN_FC2 is always written.
void showCutoffs(bool panelBox, bool autoBox) {
    if (panelBox) ui::setCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
    if (autoBox) ui::setCtrlVal(panelHandle, MAIN_AUTOFC, Fc_cutoff);
    ui::setCtrlVal(panelHandle, MAIN_FC2, Fc_cutoff);
}

}  // namespace

void FxnGaussNoise(int, int, void*, int) {
    // The panel is loaded from the globals before it is shown, so it shows the values in use, not
    // stale entries.
    ui::setCtrlVal(panelHandleNoise, NOISE_MEAN, f_filt_mean);
    ui::setCtrlVal(panelHandleNoise, NOISE_STD, f_STD);
    ui::setCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
    ui::displayPanel(panelHandleNoise);
}
UI_MENU_CALLBACK(FxnGaussNoise);

int FxnRectNoise(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        setTracePresent(true);
        // Only the mean comes from the panel; the width stays fixed at 1.
        ui::getCtrlVal(panelHandleNoise, NOISE_MEAN, f_filt_mean);
        writeTraceSamples(traceLength(), [](float* trace) { addRectangularNoise(trace, traceLength(), f_filt_mean); });
        Update_Graph_Panels();
    });
}
UI_CALLBACK(FxnRectNoise);

int FxnCreateGaussNoise(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        setTracePresent(true);
        ui::getCtrlVal(panelHandleNoise, NOISE_MEAN, f_filt_mean);
        // Both mean and STD are read fresh at each press, so noise follows the entries even if
        // they were never committed on their own.
        ui::getCtrlVal(panelHandleNoise, NOISE_STD, f_STD);
        writeTraceSamples(traceLength(),
                          [](float* trace) { addGaussianNoise(trace, traceLength(), f_STD, f_filt_mean); });
        Update_Graph_Panels();
    });
}
UI_CALLBACK(FxnCreateGaussNoise);

int FxnApplyFilter(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        // Fc_cutoff is stored before filtering, so automatic filtering on later builds uses the
        // same cutoff.
        ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
        filterTrace(Fc_cutoff);
        Update_Graph_Panels();
    });
}
UI_CALLBACK(FxnApplyFilter);

int FxnFilterButton(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
        filterTrace(Fc_cutoff);
        // Only the main trace is redrawn, in black. It passes false, as buildAndDraw does when it
        // replaces the graph.
        drawMainGraphTrace(fp_output, traceLength(), ui::COLOR_BLACK, false);
    });
}
UI_CALLBACK(FxnFilterButton);

int FxnDoneFilter(int, int, int event, void*, int, int) {
    return onCommit(event, "Close filter panel.", [] {
        // All three entries are read back before hiding, so values typed but not committed survive
        // in the globals.
        ui::getCtrlVal(panelHandleNoise, NOISE_MEAN, f_filt_mean);
        ui::getCtrlVal(panelHandleNoise, NOISE_STD, f_STD);
        ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
        ui::hidePanel(panelHandleNoise);
    });
}
UI_CALLBACK(FxnDoneFilter);

int FxnFc(int, int, int event, void*, int, int) {
    return onCommit(event, FILTER_HELP, [] {
        ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
        // The cutoff came from the noise panel, so only the main-panel mirrors are written.
        showCutoffs(false, true);
    });
}
UI_CALLBACK(FxnFc);

int FxnAutoFc(int, int, int event, void*, int, int) {
    return onCommit(event, FILTER_HELP, [] {
        ui::getCtrlVal(panelHandle, MAIN_AUTOFC, Fc_cutoff);
        // The reverse direction: the main-panel entry is copied to the noise panel and MAIN_FC2.
        showCutoffs(true, false);
    });
}
UI_CALLBACK(FxnAutoFc);

int FxnAutoFilter(int, int, int event, void*, int, int) {
    return onCommit(event,
                    "Automatically impose Gaussian Filter; Cutoff Frequency is from the Tools/Filter menu.",
                    [] {
                        int on = 0;
                        ui::getCtrlVal(panelHandle, MAIN_AUTOFILTER, on);
                        // Any nonzero control value is stored as 1. The cutoff is then copied from
                        // the noise panel to the main panel, so the two agree when filtering turns
                        // on.
                        AUTOFILTER = static_cast<char>(on != 0);
                        ui::getCtrlVal(panelHandleNoise, NOISE_FC, Fc_cutoff);
                        ui::setCtrlVal(panelHandle, MAIN_AUTOFC, Fc_cutoff);
                    });
}
UI_CALLBACK(FxnAutoFilter);

int FxnNoiseSTD(int, int, int event, void*, int, int) {
    return onCommit(event,
                    "Enter the standard Deviatoin of noise (Gaussian) that is to be added to the trace.",
                    [] {
                        ui::getCtrlVal(panelHandleNoise, NOISE_STD, f_STD);
                        // The noise-panel STD is mirrored to the main panel's field.
                        ui::setCtrlVal(panelHandle, MAIN_NOISESTD, f_STD);
                    });
}
UI_CALLBACK(FxnNoiseSTD);

int FxnAutoNoise(int, int, int event, void*, int, int) {
    return onCommit(event, "Automatically add Gaussian Noise; STD of selected units.", [] {
        ui::getCtrlVal(panelHandle, MAIN_NOISESTD, f_STD);
        // The reverse mirror, from the main panel to the noise panel.
        ui::setCtrlVal(panelHandleNoise, NOISE_STD, f_STD);
    });
}
UI_CALLBACK(FxnAutoNoise);

int FxnNoiseMean(int, int, int event, void*, int, int) {
    return onCommit(event,
                    "Enter the mean of noise (Gaussian or Rectangular) that is to be added to the trace.",
                    [] {});
}
UI_CALLBACK(FxnNoiseMean);

int FxnAmpSTD(int, int, int event, void*, int, int) {
    return onCommit(event, "Make the number of channels a Gaussian distribution with the indicated STD.",
                    [] {});
}
UI_CALLBACK(FxnAmpSTD);

}  // namespace ivale
