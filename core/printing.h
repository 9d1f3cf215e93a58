// Printing panels as they are shown, on a white background.
#pragma once

#include "shared/panel_printing.h"   // printPanelOnWhite

namespace ivale {

// Prints the active panel (the work panel in view, not necessarily the main
// panel) on white, as printPanelOnWhite does.
void PrintMainPanel(int showDialog);

// Print button of the main panel and File > Print: the active panel, after
// the print dialog.
int PrintMainScreen(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void FxnPrintSetup(int menuBar, int menuItem, void* callbackData, int panel);
// Print buttons of the response-analysis, stimulus and single-channel panels.
int PrintAnalysis(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int PrintStim(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int PrintSCAnalysis(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
