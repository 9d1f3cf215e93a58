// The program's panels as start-up loads them, for the benchmarks that time
// work with the program's panels in place.
#pragma once

#include <cstdlib>

#include "core/startup.h"
#include "platform/ui/ui.h"
#include "shared/panels.h"

namespace ivale::benchstart {

// Starts the run time on the front end `installFrontend` installs (the Qt
// front end, offscreen unless a platform is set; null: headless) and loads
// the panels, once per process; `shown` then shows the main window
// maximized with the model and the stimulus drawn, as start-up leaves it.
// Aborts when the panels cannot be loaded.
inline void startProgramOnce(void (*installFrontend)(), void (*shown)() = nullptr) {
    static const int started = [installFrontend, shown] {
        if (installFrontend) {
            if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
            installFrontend();
        }
        initSharedState();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        if (ui::initRunTime(0, nullptr) != 0 || loadPanels() != 0) return -1;
        formatTables();
        if (shown) shown();
        return 0;
    }();
    if (started != 0) std::abort();
}

}  // namespace ivale::benchstart
