#include "core/engine_warnings.h"

#include <new>

#include "core/simulation_run.h"
#include "shared/sim_settings.h"
#include "platform/ui/ui.h"

namespace ivale {

void showWarnings(const Warnings& warnings) {
    for (const Warning& w : warnings) {
        // A fit's trial that memory ended ends the fit, which leaves the
        // model as it was before it and says so (and so does the run a
        // command takes into its result).
        if (w.memory && runEndsItsCommandOnMemory()) throw std::bad_alloc();
        if (w.memory) {
            lastRunOutOfMemory = true;
            // The command that ran it tells it.
            if (runMemoryToldByCaller) continue;
        }
        // Memory that ended the run may still be short: the message is made
        // and shown with the memory kept for it let go of.
        if (w.memory)
            ui::memoryMessage(w.title.c_str(), [&w] { return w.text + whatTheRunKept(); });
        else
            ui::messagePopup(w.title, w.text);
    }
}

}  // namespace ivale
