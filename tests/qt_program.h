// Starts the program's panels under the Qt front end, as the offscreen
// drawing tests need them: the program's one test start-up
// (tests/program_fixture.h) with the Qt front end installed first.
#pragma once

#include <gtest/gtest.h>

#include "shared/panels.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "tests/program_fixture.h"

namespace ivale::testing {

inline ::testing::AssertionResult startPanelsUnderQt() {
    ui::installQtFrontend();
    return startProgram();
}

// The same, and the main window shown maximized with the model and the
// stimulus drawn, as start-up leaves it when there is no parameter file.
inline ::testing::AssertionResult showMainWindowUnderQt() {
    if (::testing::AssertionResult started = startPanelsUnderQt(); !started) return started;
    SetKValues();
    ui::setPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::displayPanel(panelHandle);
    SetupModel();
    SetupStimulusModel();
    return ::testing::AssertionSuccess();
}

}  // namespace ivale::testing
