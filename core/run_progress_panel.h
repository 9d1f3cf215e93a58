// The progress-and-stop interface bound to the panels: the main panel's
// progress indicator, the run time's event processing, the stop toggle of the
// running work on its own panel, the busy state, and STOPRUN as the stop
// flag. Bound when the program starts.
#pragma once

#include "engine/run_progress.h"

namespace ivale {

// The hooks bound to the panels.
RunProgressHooks mainPanelProgressHooks();

}  // namespace ivale
