#include "model/dependence.h"

#include <cstdio>
#include <string>

#include "shared/shared_state.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"
#include "platform/ui/callback_names.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model/model_form.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

int currenttransitionform = 1;

namespace {

constexpr int NUM_DRUGS = 6;

// One form's dependence, read and written through the model's owner, so
// that both forms share one fill and one read.
struct DependenceForm {
    bool table;
};

DependenceForm gridForm() { return {false}; }
DependenceForm tableForm() { return {true}; }

RateDependence dependenceOf(const DependenceForm& f, int i, int j) {
    return f.table ? tableDependence(i, j) : gridDependence(i, j);
}

bool dependent(const DependenceForm& f, int i, int j) {
    const RateDependence d = dependenceOf(f, i, j);
    for (int c = 1; c <= NUM_DRUGS; ++c)
        if (d.conc[c] != 0) return true;
    return d.volt != 0;
}

bool validPair(int i, int j) { return i >= 1 && i <= 20 && j >= 1 && j <= 20 && i != j; }

// Voltage switches as shown when the panel was filled: the exit keeps the
// stored mode while the user leaves them as they were.
int shownVolt1 = 0, shownVolt2 = 0;

void fillPanel(const DependenceForm& f, int i, int j) {
    const RateDependence d = dependenceOf(f, i, j);
    for (int c = 1; c <= NUM_DRUGS; ++c) ui::setCtrlVal(panelHandleConc, CONC_DRUG1 + c - 1, d.conc[c] != 0 ? 1 : 0);
    // an unknown mode (from a file) shows both switches off
    const int mode = d.volt;
    shownVolt1 = mode == 1 ? 1 : 0;
    shownVolt2 = mode == 2 ? 1 : 0;
    ui::setCtrlVal(panelHandleConc, CONC_VOLT1, shownVolt1);
    ui::setCtrlVal(panelHandleConc, CONC_VOLT2, shownVolt2);
    ui::setCtrlVal(panelHandleConc, CONC_VALENCE, d.valence);
    ui::setCtrlVal(panelHandleConc, CONC_TEMPERATURE, temperature);
    for (int c = 1; c <= NUM_DRUGS; ++c)
        ui::setCtrlVal(panelHandleConc, CONC_DRUGNAME1 + c - 1, std::string(drugName[c]));
}

void showVoltageTexts(float z) {
    char t1[80], t2[80];
    voltageFactorTexts(z, temperature, t1, sizeof t1, t2, sizeof t2);
    ui::setCtrlVal(panelHandleConc, CONC_VOLTTEXT, t1);
    ui::setCtrlVal(panelHandleConc, CONC_VOLTTEXT2, t2);
}

// Reads the panel into form f for rate i -> j and the shared temperature and
// drug names.
void readPanel(const DependenceForm& f, int i, int j) {
    RateDependence d = dependenceOf(f, i, j);
    for (int c = 1; c <= NUM_DRUGS; ++c) {
        int v = 0;
        ui::getCtrlVal(panelHandleConc, CONC_DRUG1 + c - 1, v);
        d.conc[c] = v != 0 ? 1 : 0;
    }
    int v1 = 0, v2 = 0;
    ui::getCtrlVal(panelHandleConc, CONC_VOLT1, v1);
    ui::getCtrlVal(panelHandleConc, CONC_VOLT2, v2);
    v1 = v1 != 0;
    v2 = v2 != 0;
    if (v1 != shownVolt1 || v2 != shownVolt2) d.volt = v1 ? 1 : (v2 ? 2 : 0);
    ui::getCtrlVal(panelHandleConc, CONC_VALENCE, d.valence);
    if (f.table)
        setTableDependence(i, j, d);
    else
        setGridDependence(i, j, d);
    ui::getCtrlVal(panelHandleConc, CONC_TEMPERATURE, temperature);
    for (int c = 1; c <= NUM_DRUGS; ++c) {
        std::string name;
        if (ui::getCtrlVal(panelHandleConc, CONC_DRUGNAME1 + c - 1, name) == ui::UI_OK)
            copyToField(drugName[c], DRUG_NAME_SIZE, name);
    }
}

}  // namespace

bool gridRateDependent(int i, int j) { return validPair(i, j) && dependent(gridForm(), i, j); }
bool tableRateDependent(int i, int j) { return validPair(i, j) && dependent(tableForm(), i, j); }

void voltageFactorTexts(float z, float temp, char* text1, int size1, char* text2, int size2) {
    const float a = static_cast<float>(11603.0 * z / (temp + 273.16));
    std::snprintf(text1, static_cast<std::size_t>(size1), "Voltage    kv=k exp(%.5f Vh)", a);
    // At valence 0 the rate does not depend on the voltage: there is no
    // voltage per e-fold change to show (1 / 0 would read "Vh / inf").
    if (a == 0.0f)
        std::snprintf(text2, static_cast<std::size_t>(size2), "Voltage    kv=k (no voltage dependence)");
    else
        std::snprintf(text2, static_cast<std::size_t>(size2), "Voltage    kv=k exp(Vh / %.5f)", 1.0 / a);
}

int SetConcValues(int i, int j) {
    if (!validPair(i, j)) return 0;
    currenttransitionform = 1;
    const DependenceForm f = gridForm();
    fillPanel(f, i, j);
    showVoltageTexts(gridDependence(i, j).valence);
    return dependent(f, i, j) ? 1 : 0;
}

int SetTConcValues(int i, int j) {
    if (!validPair(i, j)) return 0;
    currenttransitionform = 0;
    const DependenceForm f = tableForm();
    fillPanel(f, i, j);  // the voltage factor texts stay until FxnVolt runs
    return dependent(f, i, j) ? 1 : 0;
}

int GetTConcValues(int i, int j) {
    if (!validPair(i, j)) return 0;
    const DependenceForm f = tableForm();
    readPanel(f, i, j);
    return dependent(f, i, j) ? 1 : 0;
}

int GetConcValues(int i, int j) {
    if (!validPair(i, j)) return 0;
    if (currenttransitionform == 0) {
        GetTConcValues(i, j);
        SetupKTabkeConc();
        return -1;
    }
    const DependenceForm f = gridForm();
    readPanel(f, i, j);
    return dependent(f, i, j) ? 1 : 0;
}

void GetAllConcValues() {
    const int from = currenttransition / 100, to = currenttransition % 100;
    if (validPair(from, to)) GetConcValues(from, to);
}

void openGridDependence(int i, int j) {
    currenttransition = 100 * i + j;
    SetConcValues(i, j);
    ui::displayPanel(panelHandleConc);
}

void openTableDependence(int i, int j) {
    currenttransition = 100 * i + j;
    SetTConcValues(i, j);
    ui::displayPanel(panelHandleConc);
}

int FxnExitConc(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        ui::hidePanel(panelHandleConc);
        // A grid rate's dependence changed while the rate table runs is
        // kept in the grid but does not run: said at once.
        const int from = currenttransition / 100, to = currenttransition % 100;
        const bool grid = currenttransitionform == 1 && validPair(from, to);
        const RateDependence before = grid ? gridDependence(from, to) : RateDependence{};
        GetAllConcValues();
        SetupModel();
        if (grid && !(gridDependence(from, to) == before)) tellGridEditWhileTableRuns();
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Return to Main Modelling Panel.");
    }
    return 0;
}
UI_CALLBACK(FxnExitConc);

int FxnVolt(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        float z = 0.0f;
        ui::getCtrlVal(panelHandleConc, CONC_VALENCE, z);
        ui::getCtrlVal(panelHandleConc, CONC_TEMPERATURE, temperature);
        showVoltageTexts(z);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Constant to define voltage dependence.");
    }
    return 0;
}
UI_CALLBACK(FxnVolt);

int FxnDrugControl(int, int, int, void*, int, int) { return 0; }
// FxnDrug1Box .. FxnDrug6Box, FxnDrug1Text .. FxnDrug6Text
[[maybe_unused]] static const bool drugCallbacksRegistered =
    registerNumberedCallbacks("FxnDrug", "Box", 1, 6, FxnDrugControl) &&
    registerNumberedCallbacks("FxnDrug", "Text", 1, 6, FxnDrugControl);

}  // namespace ivale
