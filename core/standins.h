// Routines that start-up and the main window call but that other parts of the
// program own. Until their owners build them, core/standins.cpp holds minimal
// stand-ins; whoever builds a routine moves its declaration to its own header
// and deletes the stand-in.
#pragma once

#include "files/io_error.h"  // io_error
#include "files/parameter_file.h"  // read_parameters, write_parameters
#include "wavefit/fit_display.h"  // UpdateWaveFittingPanel
#include "model/grid_model.h"  // SetKValues
#include "model/grid_panel.h"  // SetupModel
#include "core/stimulus_panel.h"  // SetupStimulusModel
#include "ratetable/rate_table.h"  // GetTableKValues, SetupKTabkeConc

namespace ivale {

void ClearTable();           // empties the analysis results table

void plotanalysis();         // draws fp_output on the analysis graph (old plots deleted by the caller)
void SetupAnModel();         // labels the analysis panel by i_analysisunits
void Update_Graph_Panels();  // replots fp_output on every graph panel


// Response analysis: sets up the analysis panel on the current trace.
void SetupAnalysisPanel();

// Response analysis: reads the analysis settings; measures fp_output (baseline,
// fpeak and the other measures); shows the dose-response panel.
void GetAnValues();
void AnalyzeEvent();
void ShowDRPanel();

// Quit confirmation: close event of the main window, and File > Quit.
int FxnPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void ShutDown(int menuBar, int menuItem, void* callbackData, int panel);

// ---- Called by the parameter-file reader and writer (files/parameter_file.h).
void SetAnValues();            // analysis settings -> analysis panel
void SetWaveValues();          // wave-average settings -> wave-average panel

// ---- Called by the simulation engine (fourstate, RK, SolveQ).
// Results-file counts of the response analysis.
extern int i_numanalyzedevents;   // events analysed in the current series (response analysis)
extern int i_lasteventwritten;    // events written (response analysis)
// Analysis results table: next free row (1 after a clear).
extern int itableposition;


// Fitted curve of the analysis panel: x in samples, y in trace units, and
// the number of points drawn (response analysis).
constexpr int FIT_PLOT_POINTS = 17000;
extern float xarray[FIT_PLOT_POINTS];
extern float yarray[FIT_PLOT_POINTS];
extern int i_numfitplotpts;

}  // namespace ivale
