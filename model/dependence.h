// Concentration and voltage dependence of single rates, in both model forms,
// and the dependence panel on which the user edits one rate at a time.
#pragma once

namespace ivale {

// Model form of the rate on the dependence panel: the form of the opener
// (1 the grid, 0 the rate table), remembered when the panel is filled so that
// the exit writes into the form the values came from.
extern int currenttransitionform;

// Dependence test: any drug flag or the voltage mode nonzero.
bool gridRateDependent(int i, int j);
bool tableRateDependent(int i, int j);

// The two voltage factor texts for valence z at the current temperature.
void voltageFactorTexts(float z, float temp, char* text1, int size1, char* text2, int size2);

// Panel from the grid form (SetConcValues) or the table form (SetTConcValues)
// for rate i -> j; returns 1 when the rate is dependent.
int SetConcValues(int i, int j);
int SetTConcValues(int i, int j);
// Panel into the form the panel was filled from, for rate i -> j.
int GetConcValues(int i, int j);
int GetTConcValues(int i, int j);
// Decodes currenttransition and writes the panel for that rate.
void GetAllConcValues();

// Opens the dependence panel for rate i -> j of the grid form (the grid
// dependence buttons) or of the table form (the table indicators).
void openGridDependence(int i, int j);
void openTableDependence(int i, int j);

int FxnExitConc(int panel, int control, int event, void* callbackData, int eventData1,
                int eventData2);
int FxnVolt(int panel, int control, int event, void* callbackData, int eventData1,
            int eventData2);
// FxnDrug1Box .. FxnDrug6Box and FxnDrug1Text .. FxnDrug6Text do nothing.
int FxnDrugControl(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);

}  // namespace ivale
