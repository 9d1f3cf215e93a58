// Routines that start-up and the main window call but that other parts of the
// program own. Until their owners build them, core/standins.cpp holds minimal
// stand-ins; whoever builds a routine moves its declaration to its own header
// and deletes the stand-in.
#pragma once

#include "model/grid_model.h"  // SetKValues
#include "model/grid_panel.h"  // SetupModel

namespace ivale {

void ClearTable();           // empties the analysis results table
void read_parameters();      // reads the parameter file named by cfgfilename
void SetupStimulusModel();   // arranges the stimulus panel for the stimulus mode

int SetupKTabkeConc();       // rate table: dependence indicators and cell colours
void plotanalysis();         // draws fp_output on the analysis graph (old plots deleted by the caller)
void SetupAnModel();         // labels the analysis panel by i_analysisunits
void Update_Graph_Panels();  // replots fp_output on every graph panel

// Quit confirmation: close event of the main window, and File > Quit.
int FxnPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void ShutDown(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
