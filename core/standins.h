// Routines that start-up and the main window call but that other parts of the
// program own. Until their owners build them, core/standins.cpp holds minimal
// stand-ins; whoever builds a routine moves its declaration to its own header
// and deletes the stand-in.
#pragma once

#include "files/io_error.h"  // io_error
#include "model/grid_model.h"  // SetKValues
#include "model/grid_panel.h"  // SetupModel
#include "core/stimulus_panel.h"  // SetupStimulusModel
#include "ratetable/rate_table.h"  // GetTableKValues, SetupKTabkeConc

namespace ivale {

void ClearTable();           // empties the analysis results table
void read_parameters();      // reads the parameter file named by cfgfilename

void plotanalysis();         // draws fp_output on the analysis graph (old plots deleted by the caller)
void SetupAnModel();         // labels the analysis panel by i_analysisunits
void Update_Graph_Panels();  // replots fp_output on every graph panel

// Stimulus files. binarystimread reads stimulusfilename into the block (7
// profiles of capacity samples) and returns 1, or 0 after reporting a failure;
// binarystimwrite writes the first n samples of every profile to
// stimulusfilename; loadstimulusfile and importstimulusfile ask for a file
// (binary, or one ASCII profile into current_stim) and return 1 when it was
// read; stimasciiwrite writes profile current_stim as ASCII. (io_error is
// the data-file subsystem's, files/io_error.h.)
int binarystimread(float* block, int capacity);
void binarystimwrite(int n);
int loadstimulusfile(float* block, int capacity);
int importstimulusfile(float* block, int capacity);
int stimasciiwrite(const char* path, int n);

// Response analysis: reads the analysis settings; measures fp_output (baseline,
// fpeak and the other measures); shows the dose-response panel.
void GetAnValues();
void AnalyzeEvent();
void ShowDRPanel();

// Quit confirmation: close event of the main window, and File > Quit.
int FxnPanel(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void ShutDown(int menuBar, int menuItem, void* callbackData, int panel);

// Stand-in for the partial-read panel's SetParseValues (shows the window).
void SetParseValues();

// ---- Called by the simulation engine (fourstate, RK, SolveQ).
// Results-file counts of the response analysis.
extern int i_numanalyzedevents;   // events analysed in the current series (response analysis)
extern int i_lasteventwritten;    // events written (response analysis)
// Results and autosave files (data files).
void measurebackup();
void exportvariance(const char* path);
void ABFappend32(float data[], const char* path);

// ---- Called by the waveform fit.
// Slot stimulus files (data files): binaryfitstimread reads stimulusfilename
// into a 7-row slot block and returns the samples per profile (0: nothing
// read); loadfitstimulusfile asks for the file first.
int binaryfitstimread(float* block, int count);
int loadfitstimulusfile(float* block, int count);
// Writes the parameter file named by cfgfilename (data files).
void write_parameters();

}  // namespace ivale
