// Callbacks of the rate-table panel: the 380 rate cells, the 380 dependence
// indicators and the close button. Each family is one function registered
// under the names of all its members; it finds its pair from the control id.
#include <cstdio>
#include <deque>
#include <string>

#include "engine/rate_matrix.h"
#include "shared/panels.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "model/dependence.h"
#include "model/grid_panel.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"

namespace ivale {

int fxnkRateCell(int, int control, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    // A rate below 0 is refused, naming it; the cell shows the table's rate
    // again. One at 0 or above is the table's rate from here on.
    int i = 0, j = 0;
    float typed = 0.0f;
    if (tablePairOfCell(control, i, j) && ui::getCtrlVal(panelHandleRates, control, typed) == ui::UI_OK) {
        if (typed < 0.0f) {
            ui::setCtrlVal(panelHandleRates, control, Tk[i][j]);
            ui::messagePopup("! Error", rateNegativeMessage(i, j, typed, Tk[i][j]));
            return 0;
        }
        setTableRate(i, j, typed);
    }
    IlluminateTable();
    return 0;
}

int fxndepIndicator(int, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) {
        int i = 0, j = 0;
        if (tablePairOfIndicator(control, i, j)) openTableDependence(i, j);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        FxnKconcHelp();
    }
    return 0;
}

int fxnquit(int, int, int, void*, int, int) {
    ui::hidePanel(panelHandleRates);
    return 0;
}
UI_CALLBACK(fxnquit);

namespace {

// Registers fn under prefix + II + JJ for every pair; the rate cell of the
// pair 9 -> 10 answers to "fnxk0910".
bool registerPairCallbacks(const char* prefix, ui::CtrlCallback fn) {
    static std::deque<std::string> names;  // the registry keeps the pointers
    bool ok = true;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (i == j) continue;
            char name[16];
            std::snprintf(name, sizeof name, "%s%02d%02d", prefix, i, j);
            names.emplace_back(std::string(prefix) == "fxnk" && i == 9 && j == 10 ? "fnxk0910" : name);
            ok = ui::registerCallback(names.back().c_str(), fn) && ok;
        }
    return ok;
}

[[maybe_unused]] const bool pairCallbacksRegistered =
    registerPairCallbacks("fxnk", fxnkRateCell) && registerPairCallbacks("fxndep", fxndepIndicator);

}  // namespace

}  // namespace ivale
