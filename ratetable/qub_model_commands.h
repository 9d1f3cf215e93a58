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
// was written; importQubModel true when the file was read and the model
// replaced (a refused file leaves the model as it was, after a message).
// The file numbers the states that have rates 1, 2, 3 ... without gaps. The
// import finds the program's state behind each (the one the export drew at
// its position, or else, when the file holds the rate table's states as the
// export numbers them, those) and carries everything else that names a
// state to the file's numbers (state_renumbering.h); what names a state the
// file does not have, or every such reference when no state of the file is
// known, is cleared, and one message says what.
bool exportQubModel(const std::string& path);
bool importQubModel(const std::string& path);

}  // namespace ivale
