// Per-state conductances, start occupancies and monitored states: their
// panels and boxes, the main panel's conductance labels and the
// start-occupancy check.
#pragma once

namespace ivale {

void SetConductances();
void GetConductances();
void SetInitProbs();
void GetInitProbs();
// The main panel's 20 monitored-state boxes into monitoredstate, and back.
void GetMonitoredStates();
void SetMonitoredStates();

// True when the start occupancies sum to more than 1 (beyond the rounding of
// single-precision sums) and the model is not one of multiple subunits.
bool initialOccupanciesTooLarge();

int FxnConductanceSet(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
int CloseConductance(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
int FxnStartState(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int CloseInitialConditions(int panel, int control, int event, void* callbackData,
                           int eventData1, int eventData2);
int ClearInitialConditions(int panel, int control, int event, void* callbackData,
                           int eventData1, int eventData2);

}  // namespace ivale
