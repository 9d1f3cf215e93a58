// The 2D grid model on the main panel: moving its 62 rates and 20 state names
// between the panel and the globals, and the state switches.
//
// The functions here that change the grid form (its rates, switches, names
// and dependence) are, with those of ratetable/rate_table.h and
// model/model_form.h, the only writers of the model (scripts/owners, owner
// MODEL): every other file reads the globals and calls them.
#pragma once

#include <string>

namespace ivale {

// The dependence of one rate of either form: multiplied by the concentration
// of drug c when conc[c] is non-zero (c = 1..6), its voltage mode and
// valence, and the second voltage value that only the parameter file keeps.
struct RateDependence {
    int conc[7] = {};
    int volt = 0;
    float valence = 0.0f;
    float second = 0.0f;
    bool operator==(const RateDependence&) const = default;
};

// Panel to globals: the 31 forward rate boxes into K1on .. K31on, the 31
// backward boxes into K1off .. K31off, the 20 name boxes into State1Label ..
// State20Label (names cut to 19 characters). Hidden and dimmed boxes too.
void GetKValues();
// Globals to panel, the exact inverse of GetKValues; the Kd labels follow
// the rates shown.
void SetKValues();
// The rates on[1..31] and off[1..31] (a waveform fit's trial's) into the
// rate boxes, and the Kd labels of them, the model left as it is.
void showGridRates(const double* on, const double* off);

// Sets the switch of state s (1..20) and its copy iSonoff[s] together.
void setStateSwitch(int s, int on);

// ---- the grid form's writers

// The forward (K<n>on) or backward (K<n>off) rate of grid link n (1..31).
void setGridRate(int n, bool forward, double value);
// The name of state s (1..20), cut to 19 characters.
void setGridStateName(int s, const std::string& name);
// The dependence matrices of one form, [1..20][1..20] each: the grid's
// kconc1..6, kivolt, kvolt1 and kvolt2, or the table's Tkc1..6, Tkvi, Tkv1
// and Tkv2 (conc[c] points at the matrix of drug c).
struct DependenceMatrices {
    int*** const* conc;
    int** volt;
    float** valence;
    float** second;
};
RateDependence dependenceIn(const DependenceMatrices& m, int i, int j);
void setDependenceIn(const DependenceMatrices& m, int i, int j, const RateDependence& d);
// The dependence of the grid's rate i -> j (1..20 each; the working set's
// dependence is the grid form's).
RateDependence gridDependence(int i, int j);
void setGridDependence(int i, int j, const RateDependence& d);
// The grid form emptied: every rate 0, every state off, every name empty,
// no dependence.
void clearGridForm();
// The table form, as the table holds it, into the grid form: the table's
// state names, all its dependence, the rates of the 31 links, a state
// switched on when a non-zero link rate enters or leaves it. (The table's
// other rates have no place in the grid.)
void takeGridFromTable();
// The grid form's dependence matrices allocated (once per process) and
// zeroed: start-up.
void startGridDependence();

// Copies text into a fixed zero-terminated field of `size` bytes, cut to
// size - 1 characters.
void copyToField(char* field, int size, const std::string& text);

// FxnState1 .. FxnState20: callbacks of the 20 state name boxes; they do
// nothing for any event. Registered under those names from a loop.
int FxnState(int panel, int control, int event, void* callbackData, int eventData1,
             int eventData2);

}  // namespace ivale
