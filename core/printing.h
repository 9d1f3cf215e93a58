// Printing panels as they are shown, on a white background.
#pragma once

namespace ivale {

// Prints `panel` as shown with a white background (its own colour is put
// back afterwards). showDialog 1 asks for the printer first (the dialog also
// offers printing to a PDF file, proposed as the parameter file's name with
// ".pdf" in the folder last printed to). Tells the user when nothing could
// be printed. Returns the run time's result (0 printed or cancelled).
int printPanelOnWhite(int panel, int showDialog);
// Prints the active panel (the work panel in view, not necessarily the main
// panel) that way.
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
