// Printing panels as they are shown. See printing.h.
#include "core/printing.h"

#include "platform/ui/help_callbacks.h"
#include "shared/panel_printing.h"
#include "shared/panels.h"
#include "platform/ui/ui.h"

namespace ivale {

void PrintMainPanel(int showDialog) {
    // A positive active handle wins; otherwise the main panel is printed.
    const int active = ui::getActivePanel();
    printPanelOnWhite(active > 0 ? active : panelHandle, showDialog);
}

namespace {

// A print button: prints its panel after the dialog on commit.
int printButton(int event, int panel, const char* help) {
    // Right-click returns the help popup's result; commit prints with the dialog shown (1). Any
    // other event returns 0.
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup(help);
    if (event == ui::EVENT_COMMIT) printPanelOnWhite(panel, 1);
    return 0;
}

}  // namespace

int PrintMainScreen(int, int, int event, void*, int, int) {
    // The help is written out here rather than going through printButton, because commit prints
    // the active panel, not a fixed one.
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Print Modeling Panel. Print from menu to access setup options.\n"
                         "Uses default Windows Printer settings.");
    if (event == ui::EVENT_COMMIT) PrintMainPanel(1);
    return 0;
}
UI_CALLBACK(PrintMainScreen);

// The menu path behaves like the button and always shows the dialog.
void FxnPrintSetup(int, int, void*, int) { PrintMainPanel(1); }
UI_MENU_CALLBACK(FxnPrintSetup);

int PrintAnalysis(int, int, int event, void*, int, int) {
    // Prints the analysis panel whichever panel is active.
    return printButton(event, panelHandleAn,
                       "Print Analysis Panel as it appears on screen.\nUses default Windows Printer settings.");
}
UI_CALLBACK(PrintAnalysis);

int PrintStim(int, int, int event, void*, int, int) {
    return printButton(event, panelHandleStim,
                       "Print Stimulus Panel as it appears on screen.\nUses default Windows Printer settings.");
}
UI_CALLBACK(PrintStim);

int PrintSCAnalysis(int, int, int event, void*, int, int) {
    return printButton(event, panelHandleSC,
                       "Print Single Channel Analysis Panel as it appears on screen.\n"
                       "Uses default Windows Printer settings.");
}
UI_CALLBACK(PrintSCAnalysis);

}  // namespace ivale
