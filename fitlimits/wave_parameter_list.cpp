// The waveform fit's parameter list on the fit-limits panel.
#include "fitlimits/wave_parameter_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "shared/fit_state.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "model/working_rates.h"
#include "ratetable/rate_table.h"
#include "ratetable/state_renumbering.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/ratetable_state.h"
#include "shared/panel_hooks.h"
#include "shared/model_image.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

constexpr int GREEN = 0x00FF00, BLUE = 0x0000FF, RED = 0xFF0000;

// The values of one rate in the waveform tables.
struct RateLimits {
    bool known = false;
    double lower = 0.0, upper = 0.0, seed = 0.0;
    int fixed = 0, byConstraint = 0;
};

// One entry per rate code: grid codes -31..31, then the 400 table entries.
constexpr int GRID_CODES = 2 * NUM_GRID_LINKS + 1;
RateLimits remembered[GRID_CODES + NUM_STATES * NUM_STATES];
// The rows follow the rates of the model, renumbered with its states.
KEPT_WITH_MODEL(remembered);
KEPT_WITH_MODEL(wave_limitcodes);

int entryOfCode(int code) {
    if (code >= -NUM_GRID_LINKS && code <= NUM_GRID_LINKS && code != 0) return code + NUM_GRID_LINKS;
    int from = 0, to = 0;
    if (code < 10000 || !rateOfCode(code, from, to)) return -1;
    return GRID_CODES + (from - 1) * NUM_STATES + (to - 1);
}

RateLimits rowValues(int v) {
    return {true, wave_hiloparameter[v][0], wave_hiloparameter[v][1], wave_fvparameters[v], wave_fixedvar[v],
            wave_fixedbyconstraint[v]};
}

void setRow(int v, const RateLimits& r) {
    wave_hiloparameter[v][0] = r.lower;
    wave_hiloparameter[v][1] = r.upper;
    wave_fvparameters[v] = r.seed;
    wave_fixedvar[v] = r.fixed;
    wave_fixedbyconstraint[v] = r.byConstraint;
}

bool holdsValues(const RateLimits& r) {
    return r.lower != 0.0 || r.upper != 0.0 || r.seed != 0.0 || r.fixed != 0;
}

// The table rate a code names, as (from, to); false for a grid code.
bool tableRateOfCode(int code, int& from, int& to) { return code >= 10000 && rateOfCode(code, from, to); }

int tableCode(int from, int to) { return 10000 + 100 * from + to; }

// Before the table's states are renumbered, while the waveform fit fits the
// table: what the panel shows taken in, and every row given to its rate of
// the list as it stands (rows not yet given to a rate belong to that list in
// order). Rows of the grid's links are not touched.
void takeWaveLimitsForRenumbering() {
    if (wave_ModelInterface != 0) return;
    if (fitLimitPanelGeneral == 0) GetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
    int codes[FIT_LIMIT_ROWS] = {};
    waveCandidateCodes(codes);
    keepWaveLimitsWithRates(codes);
}

// The rows and remembered values of table rates go to the rates' new
// numbers; those of a rate whose state has none are cleared.
void renumberWaveLimits(const StateRenumbering& r, std::vector<std::string>& cleared) {
    for (int v = 1; v <= WAVE_FIT_PARAMETERS; ++v) {
        int from = 0, to = 0;
        if (!tableRateOfCode(wave_limitcodes[v], from, to)) continue;
        if (r.to[from] != 0 && r.to[to] != 0) {
            wave_limitcodes[v] = tableCode(r.to[from], r.to[to]);
            continue;
        }
        if (holdsValues(rowValues(v))) {
            char text[96];
            std::snprintf(text, sizeof text, "the waveform-fit limits, seed and fixed flag of k%d,%d", from, to);
            cleared.push_back(text);
        }
        setRow(v, RateLimits{});
        wave_limitcodes[v] = 0;
    }
    RateLimits table[NUM_STATES * NUM_STATES];
    std::copy(remembered + GRID_CODES, std::end(remembered), table);
    std::fill(remembered + GRID_CODES, std::end(remembered), RateLimits{});
    for (int from = 1; from <= NUM_STATES; ++from)
        for (int to = 1; to <= NUM_STATES; ++to)
            if (r.to[from] != 0 && r.to[to] != 0)
                remembered[entryOfCode(tableCode(r.to[from], r.to[to]))] =
                    table[(from - 1) * NUM_STATES + (to - 1)];
}

// After the renumbering: the rows listed for the table as it now stands,
// and shown where the fit-limits panel shows them.
void showWaveLimitsAfterRenumbering() {
    if (wave_ModelInterface != 0) return;
    int codes[FIT_LIMIT_ROWS] = {};
    waveCandidateCodes(codes);
    keepWaveLimitsWithRates(codes);
    if (fitLimitPanelGeneral != 0) return;
    if (expmodel == 10)
        SetWaveFitLabels();
    else
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
}

[[maybe_unused]] const bool waveLimitsRenumbered = registerStateReferences(
    {takeWaveLimitsForRenumbering, renumberWaveLimits, showWaveLimitsAfterRenumbering});

}  // namespace

int waveCandidateCodes(int codes[], bool* tooMany) {
    std::fill(codes + 1, codes + 1 + WAVE_FIT_PARAMETERS, 0);
    if (tooMany) *tooMany = false;
    int count = 0;
    if (wave_ModelInterface == 0) {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) {
                if (!(Tk[i][j] > 0.0f)) continue;
                if (count < WAVE_FIT_PARAMETERS)
                    codes[++count] = 10000 + 100 * i + j;
                else if (tooMany)
                    *tooMany = true;
            }
    } else if (wave_ModelInterface == 1) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            if (*stateSwitch[gridLinks[n].lower] && *stateSwitch[gridLinks[n].higher]) {
                codes[++count] = n;
                codes[++count] = -n;
            }
        }
    }
    return count;
}

void keepWaveLimitsWithRates(const int codes[]) {
    bool assigned = false;
    for (int v = 1; v <= WAVE_FIT_PARAMETERS; ++v) {
        const int e = entryOfCode(wave_limitcodes[v]);
        if (e < 0) continue;
        remembered[e] = rowValues(v);
        assigned = true;
    }
    for (int v = 1; v <= WAVE_FIT_PARAMETERS; ++v) {
        const int e = entryOfCode(codes[v]);
        if (assigned && e >= 0) setRow(v, remembered[e].known ? remembered[e] : RateLimits{});
        wave_limitcodes[v] = codes[v];
    }
}

void listWaveLimitsForSaving() {
    if (fitLimitPanelGeneral == 0) GetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
    if (std::none_of(wave_limitcodes + 1, wave_limitcodes + 1 + WAVE_FIT_PARAMETERS, [](int c) { return c != 0; }))
        return;
    int codes[FIT_LIMIT_ROWS] = {};
    waveCandidateCodes(codes);
    keepWaveLimitsWithRates(codes);
    if (fitLimitPanelGeneral == 0) SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
}

void forgetWaveLimitRates() {
    std::fill_n(wave_limitcodes, FIT_LIMIT_ROWS, 0);
    std::fill_n(wave_fixedbyconstraint, FIT_LIMIT_ROWS, 0);
    std::fill(std::begin(remembered), std::end(remembered), RateLimits{});
}

void takeStoredWaveLimits() {
    forgetWaveLimitRates();
    if (fitLimitPanelGeneral == 0) SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
}

bool rateOfCode(int code, int& from, int& to) {
    if (code >= 10000) {
        from = (code - 10000) / 100;
        to = (code - 10000) % 100;
    } else if (code != 0 && std::abs(code) <= NUM_GRID_LINKS) {
        const GridLink& link = gridLinks[std::abs(code)];
        from = code > 0 ? link.lower : link.higher;
        to = code > 0 ? link.higher : link.lower;
    } else {
        return false;
    }
    return from >= 1 && from <= NUM_STATES && to >= 1 && to <= NUM_STATES;
}

void conversion(int v, int code, std::string& text) {
    if (FitLimXFold == 0.0f) FitLimXFold = 2.0f;
    colorvertices[v] = 0;
    int a = 0, b = 0;
    if (!rateOfCode(code, a, b)) {
        text.clear();
        return;
    }
    const float rate = code >= 10000 ? Tk[a][b] : k[a][b];
    char name[32];
    std::snprintf(name, sizeof name, "K%d,%d", a, b);
    text = name;
    // Limits never set (both 0) would hold the rate at 0 while limits are in
    // use: they follow the automatic rule, as all limits do while automatic
    // limits are on. A factor below 1 gives the same range the other way
    // round. The seed shows the rate the fit starts from (or keeps, when the
    // rate is fixed): the model's rate as it stands, whatever a file or an
    // earlier list left there.
    if (AUTOGENFITLIMS || (wave_hiloparameter[v][0] == 0.0 && wave_hiloparameter[v][1] == 0.0)) {
        const float divided = rate / FitLimXFold, multiplied = rate * FitLimXFold;
        wave_hiloparameter[v][0] = std::min(divided, multiplied);
        wave_hiloparameter[v][1] = std::max(divided, multiplied);
    }
    wave_fvparameters[v] = rate;
    // A flag only a constraint set goes with the constraint; one the user set
    // stays.
    if (wave_fixedbyconstraint[v]) wave_fixedvar[v] = 0;
    wave_fixedbyconstraint[v] = 0;
    auto fixByConstraint = [&](int colour) {
        colorvertices[v] = colour;
        if (wave_fixedvar[v] == 0) wave_fixedbyconstraint[v] = 1;
        wave_fixedvar[v] = 1;
    };
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n)
        if (iloopconstraints[n][0] == 1 && iloopconstraints[n][9] == a && iloopconstraints[n][10] == b)
            fixByConstraint(GREEN);
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n)
        if (iconstraints[n][0] == 1 && iconstraints[n][1] == a && iconstraints[n][2] == b) fixByConstraint(BLUE);
    if (code >= 10000 && wave_fixedvar[v] != 0 && colorvertices[v] == 0) colorvertices[v] = RED;
}

void SetWaveFitLabels() {
    if (expmodel != 10) return;
    callPanelHook(getWaveFitValuesHook);  // GetWaveFitValues
    GetKValues();
    kload();
    GetTableKValues();
    std::fill(colorvertices + 1, colorvertices + 1 + WAVE_FIT_PARAMETERS, 0);
    ClearFitLims(0, 0, 0, 0, 0, 0, 0, 0, 1);

    bool tooMany = false;
    waveCandidateCodes(packvertices, &tooMany);
    if (tooMany) ui::messagePopup("! Warning", "You cannot load more than 72 parameters into the waveform fitting protocol.");
    keepWaveLimitsWithRates(packvertices);

    const int panel = panelHandleFitParam;
    for (int v = 1; v <= WAVE_FIT_PARAMETERS; ++v) {
        if (packvertices[v] == 0) continue;
        const int label = FITPARAM_NAME1 + v - 1;
        ui::setCtrlAttribute(panel, label, ui::ATTR_DIMMED, 0);
        std::string text;
        conversion(v, packvertices[v], text);
        ui::setCtrlVal(panel, label, text);
        ui::setCtrlAttribute(panel, label, ui::ATTR_TEXT_COLOR, colorvertices[v]);
    }
    SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
}

}  // namespace ivale
