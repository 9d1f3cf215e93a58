// The working rate matrix `k` of the shared state: filled from the active
// model form and handed to the numerics with its dependence.
//
// `kload` fills `k` from the 2D grid model, `kunload` writes it back; callers
// pair them as kload, change k, kunload. `kunload` touches only the links
// whose two states are switched on, and only the rates changed in `k`: a rate
// left as loaded keeps its double value. `tableload` fills `k` from the table
// form. The two forms keep their own dependence: the grid form in kconc1..6,
// kivolt, kvolt1 and kvolt2, the table form in Tkc1..6, Tkvi, Tkv1 and Tkv2;
// neither load writes them, so a run of one form never changes the other.
//
// A waveform fit's trial runs with rates of its own (TrialRates), built
// aside from the model form in use: while they are in force, kload and
// tableload fill k from them, and the user's grid and table stay as they
// are.
#pragma once

#include "engine/dimensions.h"
#include "engine/rate_matrix.h"
#include "model/grid_links.h"

namespace ivale {

void kload();
void kunload();
void tableload();

// The rates of one trial: the grid's link rates (the grid form) or the rate
// table (the table form) as the trial sets them, and the working matrix the
// loads give from them.
struct TrialRates {
    double on[NUM_GRID_LINKS + 1] = {}, off[NUM_GRID_LINKS + 1] = {};
    float table[NUM_STATES + 1][NUM_STATES + 1] = {};
    float k[NUM_STATES + 1][NUM_STATES + 1] = {};
    // The model form in use as it stands, its working matrix loaded.
    static TrialRates ofModel();
    // The working matrix as kload gives it from on and off (the grid form).
    void loadGrid();
};

// While one lives, the loads of the working matrix take the trial's.
class TrialRatesInForce {
public:
    explicit TrialRatesInForce(const TrialRates& rates);
    ~TrialRatesInForce();
    TrialRatesInForce(const TrialRatesInForce&) = delete;
    TrialRatesInForce& operator=(const TrialRatesInForce&) = delete;

private:
    const TrialRates* before_;
};
// The trial rates in force, or null.
const TrialRates* trialRatesInForce();

// The working set as it stands: k with the dependence of the active form
// (i_ModelInterface: the grid's kconc1..6, kivolt, kvolt1, or the table's
// Tkc1..6, Tkvi, Tkv1) and the temperature.
RateSet workingRateSet();

// Whether every rate of the active form between states that take part is 0
// or large enough for the working matrix to hold it (a float's smallest
// normal number): the grid's rates are doubles, and one below that would
// count as 0 (or lose its digits) without a word. false names the first
// other one, from state `from` to state `to`, with its value.
bool ratesHeldInWorkingSet(int& from, int& to, double& value);
// Whether no rate of the active form between states that take part is
// below 0; false names the first, from state `from` to state `to`, with
// its value.
bool noRateBelowZero(int& from, int& to, double& value);

}  // namespace ivale
