// The waveform fit's parameter list on the fit-limits panel.
#include "fitlimits/wave_parameter_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "analysis/simplex.h"
#include "core/model_state.h"
#include "core/panels.h"
#include "core/rate_matrix.h"
#include "ratetable/rate_table.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/ratetable_state.h"
#include "wavefit/wavefit_settings.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

namespace {

constexpr int GREEN = 0x00FF00, BLUE = 0x0000FF, RED = 0xFF0000;

}  // namespace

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
    if (AUTOGENFITLIMS) {
        wave_hiloparameter[v][0] = rate / FitLimXFold;
        wave_hiloparameter[v][1] = rate * FitLimXFold;
    }
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        if (iloopconstraints[n][0] == 1 && iloopconstraints[n][9] == a && iloopconstraints[n][10] == b) {
            colorvertices[v] = GREEN;
            wave_fixedvar[v] = 1;
        }
    }
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        if (iconstraints[n][0] == 1 && iconstraints[n][1] == a && iconstraints[n][2] == b) {
            colorvertices[v] = BLUE;
            wave_fixedvar[v] = 1;
        }
    }
    if (code >= 10000 && wave_fixedvar[v] != 0 && colorvertices[v] == 0) colorvertices[v] = RED;
}

void SetWaveFitLabels() {
    if (expmodel != 10) return;
    GetWaveFitValues();
    GetKValues();
    kload();
    GetTableKValues();
    std::fill(packvertices + 1, packvertices + 1 + WAVE_FIT_PARAMETERS, 0);
    std::fill(colorvertices + 1, colorvertices + 1 + WAVE_FIT_PARAMETERS, 0);
    ClearFitLims(0, 0, 0, 0, 0, 0, 0, 0, 1);
    ui::getCtrlVal(panelHandleFitData, FITDATA_MODEL2D, wave_ModelInterface);

    int count = 0;
    if (wave_ModelInterface == 0) {
        bool tooMany = false;
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) {
                if (!(Tk[i][j] > 0.0f)) continue;
                if (count < WAVE_FIT_PARAMETERS)
                    packvertices[++count] = 10000 + 100 * i + j;
                else
                    tooMany = true;
            }
        if (tooMany)
            ui::messagePopup("! Warning", "You cannot load more than 72 parameters into the waveform fitting protocol.");
    } else if (wave_ModelInterface == 1) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            if (*stateSwitch[gridLinks[n].lower] && *stateSwitch[gridLinks[n].higher]) {
                packvertices[++count] = n;
                packvertices[++count] = -n;
            }
        }
    }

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
