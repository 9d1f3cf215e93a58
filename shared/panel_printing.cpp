// Printing a panel on white. See panel_printing.h.
#include "shared/panel_printing.h"

#include <filesystem>
#include <string>

#include "shared/interface_state.h"
#include "platform/ui/ui.h"

namespace ivale {

int printPanelOnWhite(int panel, int showDialog) {
    int colour = ui::COLOR_WHITE;
    ui::getPanelAttribute(panel, ui::ATTR_BACKCOLOR, colour);
    ui::setPanelAttribute(panel, ui::ATTR_BACKCOLOR, ui::COLOR_WHITE);
    // A print to a PDF file proposes the parameter file's name.
    const std::string document = std::filesystem::path(cfgfilename).stem().string();
    const int result = ui::printPanel(panel, showDialog, document);
    ui::setPanelAttribute(panel, ui::ATTR_BACKCOLOR, colour);
    if (result == ui::UI_ERR_PRINT)
        ui::messagePopup("! Error", "The panel could not be printed: no printer could be used.");
    return result;
}

}  // namespace ivale
