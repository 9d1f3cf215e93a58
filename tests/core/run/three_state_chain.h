// The three-state chain a new user types on the main panel: states 1 to 3
// switched on, 1 <-> 2 at 1000 / 100 /s and 2 <-> 3 at 500 / 50 /s, every
// channel starting in state 1, state 3 monitored as an open probability,
// fixed-step Runge-Kutta.
#pragma once

#include "shared/panels.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"

namespace ivale::testing {

inline void typeThreeStateChain() {
    using ui::test::fireEvent;
    using ui::test::userSetValue;
    for (int s = 1; s <= 3; ++s) userSetValue(panelHandle, MAIN_ONOFF1 + s - 1, 1);
    userSetValue(panelHandle, MAIN_K1ON, 1000.0);
    userSetValue(panelHandle, MAIN_K1OFF, 100.0);
    userSetValue(panelHandle, MAIN_K2ON, 500.0);
    userSetValue(panelHandle, MAIN_K2OFF, 50.0);
    fireEvent(panelHandle, MAIN_STARTSTATE, ui::EVENT_COMMIT);
    userSetValue(panelHandleInitCond, INITCOND_P1, 1.0);
    fireEvent(panelHandleInitCond, INITCOND_CLOSE, ui::EVENT_COMMIT);
    userSetValue(panelHandle, MAIN_MONITOR3, 1);
    userSetValue(panelHandle, MAIN_UNITS, 3);   // open probability
    userSetValue(panelHandle, MAIN_METHOD, 0);  // fixed-step Runge-Kutta
}

}  // namespace ivale::testing
