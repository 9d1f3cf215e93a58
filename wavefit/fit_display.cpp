// Drawing the waveform-fitting panel and its view commands.
#include "wavefit/fit_display.h"
#include "shared/held_trace.h"
#include "shared/panel_hooks.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/interface_state.h"
#include "engine/ms_to_samples.h"
#include "model/model_form.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "fitlimits/wave_parameter_list.h"
#include "platform/ui/callback_names.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

constexpr int DARK_GREY = 0x808080;
constexpr int GREY = 0xA0A0A0;
constexpr int CYAN = 0x00FFFF;

// Simulated trace of each slot in the all-slots view, slots 1..15.
constexpr int allSlotsColour[NUM_SLOTS + 1] = {0,        0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00, 0x000000,
                                               0x000080, 0x008000, 0x008080, 0xFF00FF, 0x800000, 0x00FF00,
                                               0xFF0000, 0x0000FF, 0xFFFF00, 0x000000};
// Slots 1 to 4 take their entry of the short table; any slot above 4 gets 0x000000, so slot 7 and
// slot 12 draw alike.
int singleSlotColour(int n) {
    constexpr int first[5] = {0, 0x00FF00, 0xFF0000, 0x0000FF, 0xFFFF00};
    return n <= 4 ? first[n] : 0x000000;
}

int panel() { return panelHandleFitData; }

// The control's value is clamped so that it can index the rows of fp_conc_fit: a value of -2 shows
// row 0, and one past the last row shows the last row.
int shownProfile() {
    int r = 0;
    ui::getCtrlVal(panel(), FITDATA_PROFILE, r);
    return std::clamp(r, 0, NUM_STIM_PROFILES - 1);
}

// A time before the slot's first sample reads sample 0, and one past SLOT_SAMPLES - 1 reads the
// last, so a cursor placed off the ends still gets a height.
float stimSample(int n, int r, long long t) {
    return fp_conc_fit[n][r][std::clamp<long long>(t, 0, SLOT_SAMPLES - 1)];
}

// A position in ms as a cursor position in samples (not truncated).
double cursorAt(float ms) { return adinterval > 0.0f ? static_cast<double>(ms) / adinterval : 0.0; }

// Cursors 1 and 2 bound the baseline, 3 and 4 the alignment window, and 6 ends the fitted window;
// cursor 5, the fit start, keeps the colour it already has.
void colourFitCursors() {
    const int g = FITDATA_FITGRAPH;
    ui::setCursorAttribute(panel(), g, 1, ui::ATTR_CURSOR_COLOR, ui::COLOR_YELLOW);
    ui::setCursorAttribute(panel(), g, 2, ui::ATTR_CURSOR_COLOR, ui::COLOR_YELLOW);
    ui::setCursorAttribute(panel(), g, 3, ui::ATTR_CURSOR_COLOR, ui::COLOR_RED);
    ui::setCursorAttribute(panel(), g, 4, ui::ATTR_CURSOR_COLOR, ui::COLOR_RED);
    ui::setCursorAttribute(panel(), g, 6, ui::ATTR_CURSOR_COLOR, ui::COLOR_BLUE);
}

void colourStimCursors() {
    const int g = FITDATA_STIMGRAPH;
    ui::setCursorAttribute(panel(), g, 1, ui::ATTR_CURSOR_COLOR, ui::COLOR_YELLOW);
    ui::setCursorAttribute(panel(), g, 2, ui::ATTR_CURSOR_COLOR, ui::COLOR_YELLOW);
    ui::setCursorAttribute(panel(), g, 3, ui::ATTR_CURSOR_COLOR, ui::COLOR_RED);
    ui::setCursorAttribute(panel(), g, 4, ui::ATTR_CURSOR_COLOR, ui::COLOR_RED);
}

// Heights of the cursors: the recording at its baseline start, the profile
// shown at the simulated baseline start.
double fitCursorHeight(int n) { return slotSample(n, msToSamples(f_wavefitbaselinepos[n])); }
double stimCursorHeight(int n, int r) { return stimSample(n, r, msToSamples(f_wavefitconcbaselinepos[n])); }

// Positions are in samples: with adinterval 0.1 ms, a profile baseline at 5 ms and 20 baseline
// points, cursor 1 sits at 50 and cursor 2 at 70.
void placeStimCursors(int n, double height) {
    const int g = FITDATA_STIMGRAPH;
    const double base = cursorAt(f_wavefitconcbaselinepos[n]);
    const double align = cursorAt(f_wavefitconcalignpos[n]);
    ui::setGraphCursor(panel(), g, 1, base, height);
    ui::setGraphCursor(panel(), g, 2, base + i_wavefitnumbaselinepts[n], height);
    ui::setGraphCursor(panel(), g, 3, align, height);
    ui::setGraphCursor(panel(), g, 4, align + i_wavefitnumalignpts[n], height);
}

// Plots rows 1 and 2 of the slot's fit array against row 0, the first in GREY and the second in
// the given colour. It uses i_wavefitnumplotpts[n] - 1 points, capped at SLOT_SAMPLES, and draws
// nothing when that count is below 1.
void drawSlotFit(int n, int colour) {
    const int count = i_wavefitnumplotpts[n] - 1;
    if (count < 1) return;
    const int points = std::min(count, SLOT_SAMPLES);
    ui::plotXY(panel(), FITDATA_FITGRAPH, fp_fitarray[n][0], fp_fitarray[n][1], points, ui::PLOT_THIN_LINE, GREY);
    ui::plotXY(panel(), FITDATA_FITGRAPH, fp_fitarray[n][0], fp_fitarray[n][2], points, ui::PLOT_THIN_LINE, colour);
}

// Both graphs always share one mode: normal lets the cursors be dragged while positioning, and
// indicator locks them otherwise.
void setGraphModes(int mode) {
    ui::setCtrlAttribute(panel(), FITDATA_FITGRAPH, ui::ATTR_CTRL_MODE, mode);
    ui::setCtrlAttribute(panel(), FITDATA_STIMGRAPH, ui::ATTR_CTRL_MODE, mode);
}

// The six controls dimmed while cursor positioning is on.
constexpr int positioningDims[] = {FITDATA_START, FITDATA_ONESTEP, FITDATA_STIMFIT,
                                   FITDATA_STIMONE, FITDATA_DONE, FITDATA_QUIT};

}  // namespace

float slotSample(int n, long long t) { return fp_output_fit[n][std::clamp<long long>(t, 0, SLOT_SAMPLES - 1)]; }

void slotPeakSearch(const float* trace, int nsearch, int start, float base, float navg) {
    // The search reads up to the record length; a slot recording holds at most
    // SLOT_SAMPLES samples, so the record is held to that for the search.
    const int kept = ul_length;
    setRecordLength(std::min(ul_length, SLOT_SAMPLES));
    analyzepeak(trace, nsearch, start, base, navg);
    // The user's record length is put back after the search; the peak it found is then read from
    // ipeakposition, as UpdateWaveFittingPanel does.
    setRecordLength(kept);
}

// With a recording loaded, the stimulus drawn stops one sample past the recording's end: a
// 5000-sample stimulus with a 3000-sample recording shows 3001 samples. Without a recording, the
// whole stimulus is shown.
int slotStimulusShown(int n) {
    const int held = FitStimLength[n];
    return FITDATATRACE[n] && FitDataLength[n] > 0 ? std::min(held, FitDataLength[n] + 1) : held;
}

// Redraws the selected slot: it clears both graphs, reads the panel's settings back
// (GetWaveFitValues), plots the recording and the shown stimulus profile, places the cursors and
// marks the peak found from the fit start. FxnUpdateFitPlot and FitPositionButton write their
// settings to the panel before calling this, because the read here would otherwise overwrite them.
void UpdateWaveFittingPanel() {
    const int fit = FITDATA_FITGRAPH, stim = FITDATA_STIMGRAPH;
    ui::deleteGraphPlot(panel(), fit, -1);
    ui::deleteGraphPlot(panel(), stim, -1);
    const int n = selectedSlot();
    GetWaveFitValues();
    const int r = shownProfile();

    // wave_expand shortens what is plotted, so the axis stretches: 4000 recorded samples at 0.5
    // plot 2000.
    const int dataPoints = std::clamp(static_cast<int>(FitDataLength[n] * wave_expand), 0, SLOT_SAMPLES);
    const int stimPoints = std::clamp(static_cast<int>(slotStimulusShown(n) * wave_expand), 0, SLOT_SAMPLES);
    if (dataPoints > 0) ui::plotY(panel(), fit, fp_output_fit[n], dataPoints, ui::PLOT_THIN_LINE, DARK_GREY);
    if (stimPoints > 0) ui::plotY(panel(), stim, fp_conc_fit[n][r], stimPoints, ui::PLOT_THIN_LINE, DARK_GREY);
    // The x gain is adinterval, so the axes read in ms while every cursor position stays in
    // samples.
    ui::setCtrlAttribute(panel(), fit, ui::ATTR_XAXIS_GAIN, static_cast<double>(adinterval));
    ui::setCtrlAttribute(panel(), stim, ui::ATTR_XAXIS_GAIN, static_cast<double>(adinterval));
    colourFitCursors();

    const double height = fitCursorHeight(n);
    const double base = cursorAt(f_wavefitbaselinepos[n]);
    const double align = cursorAt(f_wavefitalignpos[n]);
    ui::setGraphCursor(panel(), fit, 1, base, height);
    ui::setGraphCursor(panel(), fit, 2, base + i_wavefitnumbaselinepts[n], height);
    ui::setGraphCursor(panel(), fit, 3, align, height);
    ui::setGraphCursor(panel(), fit, 4, align + i_wavefitnumalignpts[n], height);
    ui::setGraphCursor(panel(), fit, 5, cursorAt(f_wavefitstartpos[n]), height);
    // The fit length is taken from the FITPTS control, not from memory. An end past the display
    // length is pulled back: alignment 100, 2000 fit points and a display of 1500 put cursor 6 at
    // 1499.
    ui::getCtrlVal(panel(), FITDATA_FITPTS, i_wavefitnumfitpts[n]);
    const double end = align + i_wavefitnumfitpts[n];
    ui::setGraphCursor(panel(), fit, 6, end <= i_fitwavedisplaylength ? end : i_fitwavedisplaylength - 1.0, height);
    // Cursor 5 shows the start held before this call; from here on the start equals the alignment,
    // and the peak search below starts there.
    f_wavefitstartpos[n] = f_wavefitalignpos[n];
    placeStimCursors(n, stimCursorHeight(n, r));

    // Peak marker and the peak-search range.
    const int start = msToSamples(f_wavefitstartpos[n]);
    slotPeakSearch(fp_output_fit[n], wave_numpeaksearchpts, start, 0.0f, static_cast<float>(wave_numpeakavepts));
    ui::plotPoint(panel(), fit, ipeakposition, slotSample(n, ipeakposition), ui::POINT_CIRCLE, CYAN);
    // The search range is drawn at the height of the recording's sample 10, from the start across
    // wave_numpeaksearchpts samples.
    const double level = slotSample(n, 10);
    ui::plotLine(panel(), fit, start, level, static_cast<double>(start) + wave_numpeaksearchpts, level, CYAN);
}
// Binds the hook during static initialisation, so that callers of updateWaveFittingPanelHook reach
// this redraw.
[[maybe_unused]] static const bool updateWaveFittingPanelHookBound = (updateWaveFittingPanelHook = UpdateWaveFittingPanel, true);

// Above 1, i_showcurve is how many slots in the fit are drawn, in slot order: 3 with slots 2, 5, 9
// and 11 in the fit draws 2, 5 and 9. A value of 0 draws nothing.
void ShowCurrentFittedTrace() {
    ui::deleteGraphPlot(panel(), FITDATA_FITGRAPH, -1);
    if (i_showcurve == 1) {
        int n = 1;
        ui::getCtrlVal(panel(), FITDATA_SLOT, n);
        if (n >= 1 && n <= NUM_SLOTS) drawSlotFit(n, singleSlotColour(n));
        return;
    }
    int counter = 1;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (i_numcurves_to_fit[n] && counter <= i_showcurve) {
            drawSlotFit(n, allSlotsColour[n]);
            ++counter;
        }
    }
}

// The settings are written to the panel before the redraw, because UpdateWaveFittingPanel reads
// them back from it; the panel is maximised and shown before it is drawn.
void SetupFittingPanel() {
    expmodel = 10;
    // The 2D/3D switch shows the active form: the fit takes the form whose
    // editor is in view.
    showModelForm();
    SetWaveFitValues();
    ui::setPanelAttribute(panel(), ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::displayPanel(panel());
    UpdateWaveFittingPanel();
    SetWaveFitLabels();
}

// ---------------------------------------------------------------- callbacks

int FittTraceButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) SetupFittingPanel();
    return 0;
}
UI_CALLBACK(FittTraceButton);

void FxnFitting(int, int, void*, int) {
    expmodel = 10;
    SetupFittingPanel();
}
UI_MENU_CALLBACK(FxnFitting);

// The panel's edits are read into the settings before it is hidden, so they outlive the panel;
// currentpanel then takes lastpanel's name.
int FxnDoneWaveFit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        GetWaveFitValues();
        ui::hidePanel(panel());
        copyToBuffer(currentpanel, std::string(lastpanel));
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Close Waveform Fitting Panel");
    return 0;
}
UI_CALLBACK(FxnDoneWaveFit);

int FxnRefreshFitPanel(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) UpdateWaveFittingPanel();
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Refresh screen with data traces.");
    return 0;
}
UI_CALLBACK(FxnRefreshFitPanel);

// Each press plots 10% fewer samples, down to a floor of 0.1, which widens what remains.
int FitExpand(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        wave_expand -= 0.1f;
        if (wave_expand < 0.1f) wave_expand = 0.1f;
        SetupFittingPanel();
    }
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Expand abscissa from origin by 10% (maximum expansion is to 10% of original length)");
    return 0;
}
UI_CALLBACK(FitExpand);

// Each press plots 10% more samples, up to 1.0, the full recording.
int FitCompress(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        wave_expand += 0.1f;
        if (wave_expand > 1.0f) wave_expand = 1.0f;
        SetupFittingPanel();
    }
    if (event == ui::EVENT_RIGHT_CLICK) helpPopup("Compress abscissa by 10%; cannot compress axis beyond original length");
    return 0;
}
UI_CALLBACK(FitCompress);

int FitFullScale(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        wave_expand = 1.0f;
        SetupFittingPanel();
    }
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Replot graph showing full time range as defined by the time interval and number of data points.");
    return 0;
}
UI_CALLBACK(FitFullScale);

// FxnDisplay1 .. FxnDisplay15: show slot N.
int FxnDisplay(int, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::setCtrlVal(panel(), FITDATA_SLOT, control - FITDATA_DISPLAY1 + 1);
        UpdateWaveFittingPanel();
    }
    return 0;
}
// Registers this one handler under the numbered names FxnDisplay1 to FxnDisplayNUM_SLOTS.
[[maybe_unused]] static const bool displayCallbacksRegistered =
    registerNumberedCallbacks("FxnDisplay", "", 1, NUM_SLOTS, FxnDisplay);

// Moves the setting that belongs to the dragged cursor, converting samples to ms by x *
// adinterval: at 0.05 ms, x = 200 gives 10 ms. Cursor 5 changes nothing. The heights are taken
// before any move, so they come from the old baseline until the redraw.
int FxnUpdateFitPlot(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int r = shownProfile();
    const int n = selectedSlot();
    const double fitHeight = fitCursorHeight(n);
    const double stimHeight = stimCursorHeight(n, r);
    const double dt = adinterval;
    int active = 0;
    double x = 0.0, y = 0.0;

    ui::getCtrlAttribute(panel(), FITDATA_FITGRAPH, ui::ATTR_ACTIVE_CURSOR, active);
    ui::getGraphCursor(panel(), FITDATA_FITGRAPH, active, x, y);
    switch (active) {
        case 1:
        case 2:
            ui::setGraphCursor(panel(), FITDATA_FITGRAPH, 1, x, fitHeight);
            f_wavefitbaselinepos[n] = static_cast<float>(x * dt);
            break;
        case 3:
        case 4:
            ui::setGraphCursor(panel(), FITDATA_FITGRAPH, 3, x, fitHeight);
            f_wavefitalignpos[n] = static_cast<float>(x * dt);
            f_wavefitstartpos[n] = f_wavefitalignpos[n];
            break;
        case 6: {
            ui::setGraphCursor(panel(), FITDATA_FITGRAPH, 6, x, fitHeight);
            // whole ms from the fit start, as samples; never negative
            const double wholeMs = std::trunc(x * dt - f_wavefitstartpos[n]);
            i_wavefitnumfitpts[n] = std::clamp(msToSamples(wholeMs), 0, MAX_FIT_POINTS);
            break;
        }
        default: break;
    }

    // On the profile graph, only the alignment cursors move a setting here; the profile's baseline
    // moves only through FitPositionButton.
    ui::getCtrlAttribute(panel(), FITDATA_STIMGRAPH, ui::ATTR_ACTIVE_CURSOR, active);
    ui::getGraphCursor(panel(), FITDATA_STIMGRAPH, active, x, y);
    if (active == 3 || active == 4) {
        ui::setGraphCursor(panel(), FITDATA_STIMGRAPH, 3, x, stimHeight);
        f_wavefitconcalignpos[n] = static_cast<float>(x * dt);
    }

    SetWaveFitValues();
    UpdateWaveFittingPanel();
    return 0;
}
UI_CALLBACK(FxnUpdateFitPlot);

// abs(CURSORPOSITION - 1) flips it between 0 and 1. Turning it on unlocks the graphs, dims the run
// controls and places the cursors; turning it off reads cursors 1 and 3 of both graphs back as ms.
// Cursor 6 is not read when it turns off, so the fit length changes only through FxnUpdateFitPlot.
int FitPositionButton(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        helpPopup("Get start times (ms) for baseline determination (white cursor) and peak search range (red "
                  "cursor).\nButton toggles between initiating cursor movement and accepting cursor changes.\n");
    if (event != ui::EVENT_COMMIT) return 0;
    const int n = selectedSlot();
    CURSORPOSITION = std::abs(CURSORPOSITION - 1);
    const int fit = FITDATA_FITGRAPH, stim = FITDATA_STIMGRAPH;
    if (CURSORPOSITION == 1) {
        setGraphModes(ui::CTRL_NORMAL);
        for (int c : positioningDims) ui::setCtrlAttribute(panel(), c, ui::ATTR_DIMMED, 1);
        ui::setCtrlAttribute(panel(), FITDATA_POSITION, ui::ATTR_LABEL_TEXT, "__Done");
        const double base = cursorAt(f_wavefitbaselinepos[n]);
        const double align = cursorAt(f_wavefitalignpos[n]);
        // Indexed by cursor number; entries 0 and 5 are never used, so cursor 5 stays where it
        // was.
        const double placed[7] = {0.0,
                                  base,
                                  base + i_wavefitnumbaselinepts[n],
                                  align,
                                  align + i_wavefitnumalignpts[n],
                                  0.0,
                                  cursorAt(f_wavefitstartpos[n]) + i_wavefitnumfitpts[n]};
        for (int c : {1, 2, 3, 4, 6})
            ui::setGraphCursor(panel(), fit, c, placed[c], slotSample(n, static_cast<long long>(placed[c])));
        placeStimCursors(n, 0.0);
        for (int c : {2, 4, 5, 6}) ui::setCursorAttribute(panel(), fit, c, ui::ATTR_CURSOR_COLOR, ui::COLOR_WHITE);
        for (int c : {2, 4}) ui::setCursorAttribute(panel(), stim, c, ui::ATTR_CURSOR_COLOR, ui::COLOR_WHITE);
        return 0;
    }
    colourFitCursors();
    colourStimCursors();
    setGraphModes(ui::CTRL_INDICATOR);
    for (int c : positioningDims) ui::setCtrlAttribute(panel(), c, ui::ATTR_DIMMED, 0);
    double x = 0.0, y = 0.0;
    ui::getGraphCursor(panel(), fit, 1, x, y);
    f_wavefitbaselinepos[n] = static_cast<float>(x * adinterval);
    ui::getGraphCursor(panel(), fit, 3, x, y);
    f_wavefitalignpos[n] = static_cast<float>(x * adinterval);
    f_wavefitstartpos[n] = f_wavefitalignpos[n];
    ui::getGraphCursor(panel(), stim, 1, x, y);
    f_wavefitconcbaselinepos[n] = static_cast<float>(x * adinterval);
    ui::getGraphCursor(panel(), stim, 3, x, y);
    f_wavefitconcalignpos[n] = static_cast<float>(x * adinterval);
    SetWaveFitValues();
    ui::setCtrlAttribute(panel(), FITDATA_POSITION, ui::ATTR_LABEL_TEXT, "__VCursor");
    UpdateWaveFittingPanel();
    return 0;
}
UI_CALLBACK(FitPositionButton);

}  // namespace ivale
