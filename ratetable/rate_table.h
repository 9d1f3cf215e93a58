// The rate-table panel and the table form of the model: moving the 380 rates
// and the 20 state names between the panel and the globals, the dependence
// indicators and the colouring of the rate cells.
//
// The panel is the master copy of the rates while the editor is in use:
// code that computes with, converts or saves the table reads the cells first
// (GetTableKValues); code that changes Tk in memory writes it to the cells
// (SetTableKValues) and only then refreshes indicators and colours
// (SetupKTabkeConc), which re-reads every cell into Tk.
//
// The functions here that change the table (its rates, dependence and state
// names) are, with those of model/grid_model.h and model/model_form.h, the
// only writers of the model (scripts/owners, owner MODEL).
#pragma once

#include <string>

#include "engine/dimensions.h"
#include "model/grid_model.h"

namespace ivale {

// Pairs (i, j), i != j, are visited in one order everywhere: i from 1 to 20,
// then j from 1 to 20 skipping j = i. tablePairIndex gives the position of a
// pair in that order (0..379), or -1 for a diagonal or out-of-range pair.
constexpr int NUM_TABLE_PAIRS = 380;
constexpr int tablePairIndex(int i, int j) {
    if (i < 1 || i > 20 || j < 1 || j > 20 || i == j) return -1;
    return (i - 1) * 19 + (j < i ? j - 1 : j - 2);
}
// Controls of pair (i, j) and of state s on the rate-table panel; 0 when the
// pair or the state has none.
int tableRateCell(int i, int j);
int tableDependenceIndicator(int i, int j);
int tableNameBox(int s);
// Pair (i, j) of a rate cell or a dependence indicator; false for any other
// control.
bool tablePairOfCell(int control, int& i, int& j);
bool tablePairOfIndicator(int control, int& i, int& j);

// Colours of the rate cells (their text background): zero and non-zero rates.
constexpr int TABLE_ZERO_COLOR = 0xC0C0C0;
constexpr int TABLE_RATE_COLOR = 0xFF0000;

// Rate cells into Tk[i][j] (i != j); nothing else changes.
void GetTableKValues();
// Tk[i][j] (i != j) into the rate cells; indicators and colours stay.
void SetTableKValues();
// The rates M[i][j] (i != j; a waveform fit's trial's) into the rate cells,
// the table left as it is.
void showTableRates(const float (*M)[NUM_STATES + 1]);
// Name boxes into TState1Label .. TState20Label (at most 19 characters).
void GetTableStateNames();
// Name boxes from TState1Label .. TState20Label when the last parameter file
// had version 4 or more, else from the grid names State1Label .. State20Label.
void SetTableStateNames();

// ---- the table's writers

// Rate i -> j (1..20 each, the diagonal included).
void setTableRate(int i, int j, float value);
// Every rate of the table from M[1..20][1..20].
void setTableRates(const float* const* M);
// The dependence of rate i -> j.
RateDependence tableDependence(int i, int j);
void setTableDependence(int i, int j, const RateDependence& d);
// The name of state s (1..20), cut to 19 characters.
void setTableStateName(int s, const std::string& name);
// Every rate and all dependence 0 (the names stay).
void clearTableRates();
// Every state name empty.
void clearTableStateNames();
// The grid form into the table: the working matrix as kload leaves it (the
// rates of the links between switched-on states), the grid's dependence and
// its state names.
void takeTableFromGrid();
// The table's matrices allocated (once per process) and zeroed: start-up.
void startTable();

// 1 when rate i -> j of the table depends on a drug or on voltage (Tkc1 ..
// Tkc6 or Tkvi non-zero; the valences are not looked at), else 0.
int KTableConc(int i, int j);
// Sets all 380 dependence indicators, then IlluminateTable. Returns 0.
int SetupKTabkeConc();
// Reads every rate cell into Tk, then colours each cell grey, and red where
// its rate compares unequal to 0 (NaN and -0.0 stay grey).
void IlluminateTable();

// Callback of the name boxes: on commit, GetTableStateNames.
int GetTableNames(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);

// Callbacks of the panel. Rate cells (fxnk0102 .. fxnk2019, with fnxk0910 for
// the pair 9 -> 10): commit recolours the table. Dependence indicators
// (fxndep0102 .. fxndep2019): commit opens the dependence panel for the
// pair, right click shows its help. fxnquit hides the panel on any event.
int fxnkRateCell(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
int fxndepIndicator(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int fxnquit(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
