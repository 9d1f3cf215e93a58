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
// Single-channel dwell-time fit: time constants (ms), areas (percent),
// component switches, fitted histogram (0 open, 1 closed, 2 misc), events in
// the fitted range and predicted; GetSCFitValues reads them from the panel.
extern float sc_tau1, sc_tau2, sc_tau3, sc_tau4, sc_tau5, sc_tau6;
extern float sc_area1, sc_area2, sc_area3, sc_area4, sc_area5, sc_area6;
extern int sc_tau1onoff, sc_tau2onoff, sc_tau3onoff, sc_tau4onoff, sc_tau5onoff, sc_tau6onoff;
extern int i_workinghistogram;
extern int i_scnumfitevents;
extern float sc_predictedevents;
void GetSCFitValues();
// Analysis results table: next free row (1 after a clear).
extern int itableposition;

// Results and variance export files (data files).
void exportvariance(const char* path);


}  // namespace ivale
