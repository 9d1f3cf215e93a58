// The main panel's display of the 2D grid model: the grid panel refresh, the
// visibility of each grid transition, the state switches, and the callbacks
// of the rate boxes and dependence buttons.
#pragma once

#include <string>

namespace ivale {

// Grid panel refresh: dependence colours, Kd labels, state switches and
// visible transitions, method-dependent settings, time axes, unit titles.
void SetupModel();
// With multiple subunits: Equil. start, Reseed, Show all runs and Auto
// analyze off, one run and no interval, each control showing it and dimmed.
void forceRunOptionsForSubunits();

// The build switch INHOUSE on the variance panel: shows or hides the Popen
// normalisation selector and its three companion controls.
void showInhouseVarianceControls();

// Visibility routine of grid transition n (k1_dim .. k31_dim): dim 1 hides its
// five controls, dim 0 shows them when both of its states are on.
void k_dim(int n, int dim);

// Kd label text of transition n from its rates and dependence flags; empty
// when the label keeps its old text.
std::string kdLabelText(double forward, double backward, int forwardFlag, int backwardFlag);
// The Kd labels of the rates the grid's boxes show: the model's, or
// on[1..31] and off[1..31] (a waveform fit's trial's), with the dependence
// flags of the last refresh. Every writer of the rate boxes writes them.
void showKdLabels();
void showKdLabels(const double* on, const double* off);

// Help of the dependence buttons and indicators.
int FxnKconcHelp();

// Callbacks of the grid families, registered under their numbered names:
// OnOff_State_1 .. OnOff_State_20, FxnK1on .. FxnK31on, FxnK1off .. FxnK31off,
// FxnDepend1On .. FxnDepend31On, FxnDepend1Off .. FxnDepend31Off.
int OnOff_State(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int FxnKRate(int panel, int control, int event, void* callbackData, int eventData1,
             int eventData2);
int FxnDepend(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
int FxnMonitoredStates(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);

}  // namespace ivale
