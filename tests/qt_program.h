// Starts the program's panels under the Qt front end, as the offscreen
// drawing tests need them: shared state at its start values, the run time
// initialised with the build folder as the program's folder, every panel
// loaded from the resource files there.
#pragma once

#include <gtest/gtest.h>

#include "shared/panels.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"

namespace ivale::testing {

inline ::testing::AssertionResult startPanelsUnderQt() {
    ui::installQtFrontend();
    initSharedState();
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    if (ui::initRunTime(0, nullptr) != 0) return ::testing::AssertionFailure() << "the run time did not start";
    if (loadPanels() != 0) return ::testing::AssertionFailure() << "the panels did not load";
    return ::testing::AssertionSuccess();
}

// The same, and the main window shown maximized with the model and the
// stimulus drawn, as start-up leaves it when there is no parameter file.
inline ::testing::AssertionResult showMainWindowUnderQt() {
    if (::testing::AssertionResult started = startPanelsUnderQt(); !started) return started;
    formatTables();
    SetKValues();
    ui::setPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_MAXIMIZE);
    ui::displayPanel(panelHandle);
    SetupModel();
    SetupStimulusModel();
    return ::testing::AssertionSuccess();
}

}  // namespace ivale::testing
