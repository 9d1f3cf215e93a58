#include "model/model_transfer.h"

#include <cstdio>
#include <string>

#include "model/working_rates.h"
#include "shared/shared_state.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "model/conductances.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model/model_form.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"

namespace ivale {

namespace {

// Calls f(i, j) for every entry of a 20 x 20 matrix, diagonal included.
template <typename F>
void forEachEntry(F f) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) f(i, j);
}

void zeroWorkingMatrix() {
    forEachEntry([](int i, int j) { k[i][j] = 0.0f; });
}

void emptyTableNameBoxes() {
    for (int s = 1; s <= NUM_STATES; ++s) ui::setCtrlVal(panelHandleRates, tableNameBox(s), std::string());
}

void zeroConductances() {
    for (int s = 1; s <= NUM_STATES; ++s) conductance[s] = 0.0f;
}

// The grid form with the working matrix: switches, monitored states, the 62
// rates, the dependence and the state names (globals and main-panel boxes).
void clearGridModel() {
    zeroWorkingMatrix();
    clearGridForm();
    for (int s = 1; s <= NUM_STATES; ++s) monitoredstate[s] = 0;
    SetMonitoredStates();
    for (int s = 1; s <= NUM_STATES; ++s) ui::setCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, std::string());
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

void copyGridModelToTable() { takeTableFromGrid(); }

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
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::setCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, std::string(tableStateLabel[s]));
    GetTableKValues();
    takeGridFromTable();
    // The working matrix holds the link rates, as the grid form now does.
    forEachEntry([](int i, int j) { k[i][j] = 0.0f; });
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        k[a][b] = Tk[a][b];
        k[b][a] = Tk[b][a];
    }
    const std::string lost = ratesWithoutGridLink();
    if (!lost.empty())
        ui::messagePopup("! Warning", "All rate constants for 3D model do not transfer to 2D model.\n" + lost);
    // The grid editor in view: the table's cells were read above, and the
    // grid panel shows the grid form.
    showGridEditor();
    SetKValues();
    SetupModel();
}
UI_MENU_CALLBACK(FxnSetGraphModel);

void FxnClearModel(int, int, void*, int) {
    if (!confirmed("Clear all parameters in BOTH 2D and 3D models?")) return;
    MDL_FILE = 0;
    clearTableRates();
    zeroConductances();
    emptyTableNameBoxes();
    clearTableStateNames();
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
    clearTableRates();
    emptyTableNameBoxes();
    GetTableStateNames();
    SetTableKValues();
    SetupKTabkeConc();
}
UI_MENU_CALLBACK(FxnClearTModel);

}  // namespace ivale
