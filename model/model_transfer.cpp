#include "model/model_transfer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "model/working_rates.h"
#include "shared/shared_state.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "model/conductances.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"

namespace ivale {

namespace {

constexpr int NUM_DRUGS = 6;

// Calls f(i, j) for every entry of a 20 x 20 matrix, diagonal included.
template <typename F>
void forEachEntry(F f) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) f(i, j);
}

void zeroWorkingSet() {
    forEachEntry([](int i, int j) {
        k[i][j] = 0.0f;
        for (int c = 1; c <= NUM_DRUGS; ++c) (*kconc[c])[i][j] = 0;
        kivolt[i][j] = 0;
        kvolt1[i][j] = 0.0f;
        kvolt2[i][j] = 0.0f;
    });
}

void zeroTable() {
    forEachEntry([](int i, int j) {
        Tk[i][j] = 0.0f;
        for (int c = 1; c <= NUM_DRUGS; ++c) (*Tkc[c])[i][j] = 0;
        Tkvi[i][j] = 0;
        Tkv1[i][j] = 0.0f;
        Tkv2[i][j] = 0.0f;
    });
}

void emptyTableNameBoxes() {
    for (int s = 1; s <= NUM_STATES; ++s) ui::setCtrlVal(panelHandleRates, tableNameBox(s), std::string());
}

void zeroConductances() {
    for (int s = 1; s <= NUM_STATES; ++s) conductance[s] = 0.0f;
}

// The grid form apart from the working set: switches, monitored states,
// the 62 rates and the state names (globals and main-panel boxes).
void clearGridModel() {
    for (int s = 1; s <= NUM_STATES; ++s) setStateSwitch(s, 0);
    for (int s = 1; s <= NUM_STATES; ++s) monitoredstate[s] = 0;
    SetMonitoredStates();
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        ui::setCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, std::string());
        stateLabel[s][0] = '\0';
    }
}

// A cleared model is in no parameter file: the boxes and the window title
// say none.
void clearParameterFileName() {
    cfgdescription[0] = '\0';
    cfgfilename[0] = '\0';
    ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, cfgdescription);
    showParameterFileName();
}

bool confirmed(const char* question) { return ui::confirmPopup("?", question) == 1; }

// The non-zero table rates (either sign, the diagonal included) that no grid
// link carries, named "from -> to (rate)"; empty when there are none. The
// list names the first few and counts the rest.
std::string ratesWithoutGridLink() {
    constexpr int NAMED = 8;
    std::string list;
    int count = 0;
    forEachEntry([&](int i, int j) {
        if (Tk[i][j] == 0.0f || (i != j && gridLinkBetween(i, j) != 0)) return;
        if (++count > NAMED) return;
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s%d -> %d (%g)", list.empty() ? "" : ", ", i, j, double(Tk[i][j]));
        list += entry;
    });
    if (count == 0) return {};
    if (count > NAMED) list += " and " + std::to_string(count - NAMED) + " more";
    return std::string(count == 1 ? "Not carried into the grid: the rate " : "Not carried into the grid: the rates ") +
           list + ".";
}

}  // namespace

void copyGridModelToTable() {
    kload();
    forEachEntry([](int i, int j) {
        Tk[i][j] = k[i][j];
        for (int c = 1; c <= NUM_DRUGS; ++c) (*Tkc[c])[i][j] = (*kconc[c])[i][j];
        Tkvi[i][j] = kivolt[i][j];
        Tkv1[i][j] = kvolt1[i][j];
        Tkv2[i][j] = kvolt2[i][j];
    });
    for (int s = 1; s <= NUM_STATES; ++s) std::memcpy(tableStateLabel[s], stateLabel[s], STATE_LABEL_SIZE);
}

void FxnGetGraphModel(int, int, void*, int) {
    copyGridModelToTable();
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::setCtrlVal(panelHandleRates, tableNameBox(s), std::string(tableStateLabel[s]));
    GetTableStateNames();
    SetTableKValues();
    SetupKTabkeConc();
}
UI_MENU_CALLBACK(FxnGetGraphModel);

void FxnSetGraphModel(int, int, void*, int) {
    GetTableStateNames();
    for (int s = 1; s <= NUM_STATES; ++s) {
        ui::setCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, std::string(tableStateLabel[s]));
        copyToField(stateLabel[s], STATE_LABEL_SIZE, tableStateLabel[s]);
    }
    GetTableKValues();
    forEachEntry([](int i, int j) {
        k[i][j] = 0.0f;
        for (int c = 1; c <= NUM_DRUGS; ++c) (*kconc[c])[i][j] = (*Tkc[c])[i][j];
        kivolt[i][j] = Tkvi[i][j];
        kvolt1[i][j] = Tkv1[i][j];
        kvolt2[i][j] = Tkv2[i][j];
    });
    for (int s = 1; s <= NUM_STATES; ++s) setStateSwitch(s, 0);
    // A state takes part when a non-zero link rate enters or leaves it, as
    // in the table form: a state with exits only (the start of an
    // irreversible scheme) keeps its link.
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        *gridRateOn[n] = Tk[a][b];
        k[a][b] = Tk[a][b];
        *gridRateOff[n] = Tk[b][a];
        k[b][a] = Tk[b][a];
        if (Tk[a][b] != 0.0f || Tk[b][a] != 0.0f) {
            setStateSwitch(a, 1);
            setStateSwitch(b, 1);
        }
    }
    const std::string lost = ratesWithoutGridLink();
    if (!lost.empty())
        ui::messagePopup("! Warning", "All rate constants for 3D model do not transfer to 2D model.\n" + lost);
    GetTableKValues();
    i_ModelInterface = 1;
    ui::hidePanel(panelHandleRates);
    SetKValues();
    SetupModel();
}
UI_MENU_CALLBACK(FxnSetGraphModel);

void FxnClearModel(int, int, void*, int) {
    if (!confirmed("Clear all parameters in BOTH 2D and 3D models?")) return;
    MDL_FILE = 0;
    zeroTable();
    zeroWorkingSet();
    zeroConductances();
    emptyTableNameBoxes();
    for (int s = 1; s <= NUM_STATES; ++s) tableStateLabel[s][0] = '\0';
    clearGridModel();
    clearParameterFileName();
    SetConductances();
    SetTableKValues();
    SetupKTabkeConc();
    SetKValues();
    SetupModel();
}
UI_MENU_CALLBACK(FxnClearModel);

void FxnClear2DModel(int, int, void*, int) {
    if (!confirmed("Clear all parameters in the 2D model?")) return;
    MDL_FILE = 0;
    zeroWorkingSet();
    zeroConductances();
    clearGridModel();
    clearParameterFileName();
    SetConductances();
    SetupKTabkeConc();
    SetKValues();
    SetupModel();
}
UI_MENU_CALLBACK(FxnClear2DModel);

// The conductances are left alone: the grid form uses them too, and the
// question speaks only of the table's rates and dependence.
void FxnClearTModel(int, int, void*, int) {
    if (!confirmed("Are you sure you want to clear all Table rate constants and concentation dependence?")) return;
    MDL_FILE = 0;
    zeroTable();
    emptyTableNameBoxes();
    GetTableStateNames();
    SetTableKValues();
    SetupKTabkeConc();
}
UI_MENU_CALLBACK(FxnClearTModel);

}  // namespace ivale
