// Starts the program's panels under the Qt front end, as the offscreen
// drawing tests need them: shared state at its start values, the run time
// initialised with the build folder as the program's folder, every panel
// loaded from the resource files there.
#pragma once

#include <gtest/gtest.h>

#include "core/startup.h"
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

}  // namespace ivale::testing
