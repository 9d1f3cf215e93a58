#include "core/engine_warnings.h"

#include "core/simulation_run.h"
#include "platform/ui/ui.h"

namespace ivale {

void showWarnings(const Warnings& warnings) {
    for (const Warning& w : warnings) {
        // Memory that ended the run may still be short: the message is made
        // and shown with the memory kept for it let go of.
        if (w.memory)
            ui::memoryMessage(w.title.c_str(), [&w] { return w.text + whatTheRunKept(); });
        else
            ui::messagePopup(w.title, w.text);
    }
}

}  // namespace ivale
