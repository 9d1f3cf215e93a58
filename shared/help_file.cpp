// Opening the help file at a topic. See help_file.h.
#include "shared/help_file.h"

#include "shared/interface_state.h"
#include "platform/ui/ui.h"

namespace ivale {

void showHelpTopic(int context) {
    if (helpfilename[0] == '\0') {
        // Start-up could not store the path (see storePath): say so rather
        // than open whatever an empty name would lead to.
        ui::messagePopup("! Error", "The help file \"Ivale.hlp\" cannot be found: its path is too long.");
        return;
    }
    ui::showHelp(helpfilename, context);
}

}  // namespace ivale
