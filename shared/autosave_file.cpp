/*
 * Holds the file autosave appends to; a name that fits is stored and then shown, and the main
 * panel's box is left empty while AUTOSAVE is off.
 */
#include "shared/autosave_file.h"

#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"

namespace ivale {

char autodatafilename[PATH_BUFFER_SIZE];

bool takeAutosaveFile(const std::string& path) {
    // When the name does not fit, the box is not refreshed, since the name did not change.
    if (!copyToBuffer(autodatafilename, path)) return false;
    showAutosaveFile();
    return true;
}

void showAutosaveFile() {
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_AUTOSAVEFILE, AUTOSAVE ? autodatafilename : "");
}

}  // namespace ivale
