// Printing a panel as it is shown, on a white background: what the print
// buttons and menu commands of every panel use.
#pragma once

namespace ivale {

// Prints `panel` as shown with a white background (its own colour is put
// back afterwards). showDialog 1 asks for the printer first (the dialog also
// offers printing to a PDF file, proposed as the parameter file's name with
// ".pdf" in the folder last printed to). Tells the user when nothing could
// be printed. Returns the run time's result (0 printed or cancelled).
int printPanelOnWhite(int panel, int showDialog);

}  // namespace ivale
