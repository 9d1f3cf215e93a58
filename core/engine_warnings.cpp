#include "core/engine_warnings.h"

#include "core/simulation_run.h"
#include "platform/ui/ui.h"

namespace ivale {

void showWarnings(const Warnings& warnings) {
    for (const Warning& w : warnings) ui::messagePopup(w.title, w.memory ? w.text + whatTheRunKept() : w.text);
}

}  // namespace ivale
