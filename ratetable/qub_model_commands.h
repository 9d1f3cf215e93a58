// QUB model files (*.mdl) in and out of the rate table: the menu commands
// and their file work.
#pragma once

#include <string>

namespace ivale {

// Drawing positions of states 1 to 20 read from the last imported file.
extern int QUB_MDL_xcoordinates[21];
extern int QUB_MDL_ycoordinates[21];

// Menu commands: choose a file, then import it into the rate table (and make
// the rate table the active model form) or export the rate table into it.
void FxnImportQUB_MDL(int menuBar, int menuItem, void* callbackData, int panel);
void FxnExportQUB_MDL(int menuBar, int menuItem, void* callbackData, int panel);

// The file work of the commands. exportQubModel returns true when the file
// was written (and says what of the model the file cannot hold: the
// dependence on drugs 2 to 6, a valence kept with the voltage dependence
// off); importQubModel true when the file was read and the model replaced
// (a refused file leaves the model as it was, after a message). The file
// numbers its states 1, 2, 3 ... in the order of its state lines. The
// import finds the program's state behind each from what the file says of
// it (matchQubStates: its position, or else its connections) and carries
// everything else that names a state to the file's numbers
// (state_renumbering.h); what names a state the file does not have, or
// every such reference when the file does not tell its states, is cleared,
// and one message says what and why. Memory running out at any step of
// the import puts the model back as it was (and shows it), or leaves it
// imported whole, and a message says which.
bool exportQubModel(const std::string& path);
bool importQubModel(const std::string& path);

}  // namespace ivale
