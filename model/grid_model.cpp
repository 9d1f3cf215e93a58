#include "model/grid_model.h"

#include <cstring>

#include "shared/shared_state.h"
#include "platform/ui/callback_names.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

void copyToField(char* field, int size, const std::string& text) {
    if (size <= 0) return;
    std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size()
                                                                      : static_cast<std::size_t>(size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void setStateSwitch(int s, int on) {
    if (s < 1 || s > NUM_GRID_STATES) return;
    *stateSwitch[s] = on;
    iSonoff[s] = on;
}

void GetKValues() {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::getCtrlVal(panelHandle, MAIN_K1ON + n - 1, *gridRateOn[n]);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::getCtrlVal(panelHandle, MAIN_K1OFF + n - 1, *gridRateOff[n]);
    for (int s = 1; s <= NUM_GRID_STATES; ++s) {
        std::string name;
        if (ui::getCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, name) == ui::UI_OK)
            copyToField(stateLabel[s], STATE_LABEL_SIZE, name);
    }
}

void SetKValues() {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::setCtrlVal(panelHandle, MAIN_K1ON + n - 1, *gridRateOn[n]);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::setCtrlVal(panelHandle, MAIN_K1OFF + n - 1, *gridRateOff[n]);
    for (int s = 1; s <= NUM_GRID_STATES; ++s)
        ui::setCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, std::string(stateLabel[s]));
}

int FxnState(int, int, int, void*, int, int) { return 0; }

// FxnState1 .. FxnState20
[[maybe_unused]] static const bool stateCallbacksRegistered =
    registerNumberedCallbacks("FxnState", "", 1, NUM_GRID_STATES, FxnState);

}  // namespace ivale
