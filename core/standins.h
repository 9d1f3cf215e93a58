// Routines that start-up and the main window call but that other parts of the
// program own. Until their owners build them, core/standins.cpp holds minimal
// stand-ins; whoever builds a routine moves its declaration to its own header
// and deletes the stand-in.
#pragma once

namespace ivale {

void ClearTable();           // empties the analysis results table
void read_parameters();      // reads the parameter file named by cfgfilename
void SetKValues();           // writes the grid model to the main panel
void SetupModel();           // refreshes the main panel from the model
void SetupStimulusModel();   // arranges the stimulus panel for the stimulus mode

// Quit confirmation: close event of the main window, and File > Quit.
int FxnPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void ShutDown(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
