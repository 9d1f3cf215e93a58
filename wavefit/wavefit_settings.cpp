// The waveform-fit settings on the waveform-fitting panel.
#include "wavefit/wavefit_settings.h"
#include "shared/panel_hooks.h"

#include <algorithm>

#include "analysis/simplex.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// Chooses the type through which readSetting and writeSetting cast a setting's untyped global, so
// each table entry's kind must match the variable its pointer names.
enum class Kind { Int, Float, Double };

struct Setting {
    int ctrl;
    Kind kind;
    void* global;
};

// Copies control ctrl of the fit-data panel into the global; writeSetting below copies the global
// back onto the control.
void readSetting(const Setting& s) {
    const int panel = panelHandleFitData;
    switch (s.kind) {
        case Kind::Int: ui::getCtrlVal(panel, s.ctrl, *static_cast<int*>(s.global)); break;
        case Kind::Float: ui::getCtrlVal(panel, s.ctrl, *static_cast<float*>(s.global)); break;
        case Kind::Double: ui::getCtrlVal(panel, s.ctrl, *static_cast<double*>(s.global)); break;
    }
}

void writeSetting(const Setting& s) {
    const int panel = panelHandleFitData;
    switch (s.kind) {
        case Kind::Int: ui::setCtrlVal(panel, s.ctrl, *static_cast<int*>(s.global)); break;
        case Kind::Float: ui::setCtrlVal(panel, s.ctrl, *static_cast<float*>(s.global)); break;
        case Kind::Double: ui::setCtrlVal(panel, s.ctrl, *static_cast<double*>(s.global)); break;
    }
}

// Read before the slot selector, in this order.
const Setting firstSettings[] = {
    {FITDATA_PEAKSEARCH, Kind::Int, &wave_numpeaksearchpts},
    {FITDATA_PEAKAVE, Kind::Int, &wave_numpeakavepts},
    {FITDATA_SHOWCURVE, Kind::Int, &i_showcurve},
    {FITDATA_STEPSIZE, Kind::Float, &f_wave_stepsize},
    {FITDATA_PARSE, Kind::Int, &wave_parse},
    {FITDATA_DUAL, Kind::Int, &wave_numdualfitpts},
    {FITDATA_ITERATIONS, Kind::Int, &wave_numiterations},
    {FITDATA_RESTARTS, Kind::Int, &wave_numrestarts},
    {FITDATA_TOLERANCE, Kind::Double, &fractolerance},
};
// Read after the slot selector, before i_alignrange is set.
const Setting middleSettings[] = {
    {FITDATA_NORMALIZE, Kind::Int, &WAVEFORM_NORMALIZED},
    {FITDATA_LOG, Kind::Int, &PRINTLOG},
    {FITDATA_FILTERFC, Kind::Float, &f_autofilter},
    {FITDATA_FILTER, Kind::Int, &AUTOFILTER_ONOFF},
};
// Read after i_alignrange is set.
const Setting lastSettings[] = {
    {FITDATA_ALIGN, Kind::Int, &WAVEFORMALIGN},
    {FITDATA_ALIGNCHOICE, Kind::Int, &WAVEALIGNCHOICE},
    {FITDATA_EQUIL, Kind::Int, &WAVEEQUILPROB},
    {FITDATA_AUTOLIMITS, Kind::Int, &AUTOGENFITLIMS},
    {FITDATA_XFOLD, Kind::Float, &FitLimXFold},
};

// The seven window controls of a slot.
struct WindowSetting {
    int ctrl;
    Kind kind;
    // Returns the address of slot n's element, so one table entry serves every slot.
    void* (*global)(int slot);
};
const WindowSetting windowSettings[] = {
    {FITDATA_BASEPOS, Kind::Float, [](int n) -> void* { return &f_wavefitbaselinepos[n]; }},
    {FITDATA_ALIGNPOS, Kind::Float, [](int n) -> void* { return &f_wavefitalignpos[n]; }},
    {FITDATA_CONCBASEPOS, Kind::Float, [](int n) -> void* { return &f_wavefitconcbaselinepos[n]; }},
    {FITDATA_CONCALIGNPOS, Kind::Float, [](int n) -> void* { return &f_wavefitconcalignpos[n]; }},
    {FITDATA_BASEPTS, Kind::Int, [](int n) -> void* { return &i_wavefitnumbaselinepts[n]; }},
    {FITDATA_ALIGNPTS, Kind::Int, [](int n) -> void* { return &i_wavefitnumalignpts[n]; }},
    {FITDATA_FITPTS, Kind::Int, [](int n) -> void* { return &i_wavefitnumfitpts[n]; }},
};

// A fit-point count of SLOT_SAMPLES or more becomes MAX_FIT_POINTS, and the corrected value is put
// back on the control.
void capFitPoints(int n) {
    if (i_wavefitnumfitpts[n] >= SLOT_SAMPLES) {
        i_wavefitnumfitpts[n] = MAX_FIT_POINTS;
        ui::setCtrlVal(panelHandleFitData, FITDATA_FITPTS, i_wavefitnumfitpts[n]);
    }
}

void readWindows(int n) {
    for (const WindowSetting& w : windowSettings) readSetting({w.ctrl, w.kind, w.global(n)});
    capFitPoints(n);
    // Keeps peak averaging points plus the concentration align position below 1000001. For
    // example, a position of 999990 with 20 points sums to 1000010, so the points drop to 1000001
    // - 999990 - 1 = 10.
    if (wave_numpeakavepts + f_wavefitconcalignpos[n] >= 1000001.0f) {
        wave_numpeakavepts = static_cast<int>(1000001.0f - f_wavefitconcalignpos[n] - 1.0f);
        ui::setCtrlVal(panelHandleFitData, FITDATA_PEAKAVE, wave_numpeakavepts);
    }
}

}  // namespace

// Starts at 1 and clamps the control's value to 1..NUM_SLOTS, so a value of 0 gives 1.
int selectedSlot() {
    int n = 1;
    ui::getCtrlVal(panelHandleFitData, FITDATA_SLOT, n);
    return std::clamp(n, 1, NUM_SLOTS);
}

// Keeps the text after the last backslash or slash: "logs/fit.log" gives "fit.log". A path with
// neither is returned whole, and a trailing separator leaves an empty string.
std::string fileNamePart(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void waveTextTop(const std::string& line) { ui::insertTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, 0, line); }
void waveTextAppend(const std::string& line) {
    ui::insertTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, -1, line);
}

int waveTextLines() {
    int count = 0;
    ui::getNumTextBoxLines(panelHandleFitData, FITDATA_TEXTBOX, count);
    return count;
}

void waveTextCutTo(int count) {
    for (int lines = waveTextLines(); lines > count; --lines)
        ui::deleteTextBoxLine(panelHandleFitData, FITDATA_TEXTBOX, lines - 1);
}

void GetWaveFitValues() {
    for (const Setting& s : firstSettings) readSetting(s);
    const int slot = selectedSlot();
    for (const Setting& s : middleSettings) readSetting(s);
    // i_alignrange is set to 1 on every read, whatever it held before.
    i_alignrange = 1;
    for (const Setting& s : lastSettings) readSetting(s);
    // A decimation below 1 would never move through the fitted window.
    if (wave_parse < 1) wave_parse = 1;

    // With WAVEALIGNCHOICE 0, the same seven controls are read into every slot, so all slots take
    // the panel's window. Otherwise only the selected slot's entries change.
    if (WAVEALIGNCHOICE == 0) {
        for (int n = 1; n <= NUM_SLOTS; ++n) readWindows(n);
    } else {
        readWindows(slot);
    }
}
// Binds the panel hook pointer to GetWaveFitValues during static initialization; the comma
// expression assigns the hook and yields true, which the unused flag holds.
[[maybe_unused]] static const bool getWaveFitValuesHookBound = (getWaveFitValuesHook = GetWaveFitValues, true);

void SetWaveFitValues() {
    const int slot = selectedSlot();
    for (const Setting& s : firstSettings) writeSetting(s);
    for (const Setting& s : middleSettings) writeSetting(s);
    for (const Setting& s : lastSettings) writeSetting(s);
    // While logging is on, the log-name control shows only the file name of fitlogfilename;
    // otherwise it is emptied.
    ui::setCtrlVal(panelHandleFitData, FITDATA_LOGNAME, PRINTLOG ? fileNamePart(fitlogfilename) : std::string());
    // Only the selected slot is capped here. It is capped before the window loop, so the panel
    // shows the capped count; unlike capFitPoints, nothing is written to the control at this
    // point.
    if (i_wavefitnumfitpts[slot] >= SLOT_SAMPLES) i_wavefitnumfitpts[slot] = MAX_FIT_POINTS;
    for (const WindowSetting& w : windowSettings) writeSetting({w.ctrl, w.kind, w.global(slot)});
}

}  // namespace ivale
