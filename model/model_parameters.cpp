/*
 * Declares the kinetic model's parts of the parameter file and the steps that follow a read. Each
 * section function adds a header and one line per record to the LayoutBuilder, binding each field
 * to the global it fills. Hooks run after a line is scanned: they either adjust a value (a switch
 * kept as a flag, a rate made non-negative) or return a range message for a bad state number,
 * where an empty string means the line is fine. Once the file is read, the steps carry the read
 * values into the working state and the panels, then read them back.
 */
#include "model/model_parameters.h"

#include <cmath>
#include <string>

#include "model/conductances.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "shared/model_state.h"
#include "shared/parameter_file_parts.h"

namespace ivale::paramfile {

namespace {

// Only one of gridStateNamesFirst and gridStateNamesLast calls this for a given version, so the
// names appear once in any layout.
void gridNames(LayoutBuilder& b) {
    b.header("[State1-20: labels]");
    for (int s = 1; s <= NUM_STATES; ++s) b.name(stateLabel[s], STATE_LABEL_SIZE);
}

void states(LayoutBuilder& b) {
    b.header("[State1-20: onoff]");
    for (int s = 1; s <= NUM_STATES; ++s) {
        // The reference is captured by the hook, so keepFlag acts on the switch that was just
        // scanned into.
        int& on = *stateSwitch[s];
        b.values({I(on), I(monitoredstate[s]), F(conductance[s]), F(f_initialconditions[s])})
            .afterScan = [&on] {
            keepFlag(on, 1);
            return std::string();
        };
    }
    b.header("[Drug dependence labels]");
    for (int c = 1; c <= 6; ++c) b.name(drugName[c], DRUG_NAME_SIZE);
}

// The four sub-blocks of one direction of the grid rates: rate, dependence
// flags, voltage steepness, second voltage value.
void gridRates(LayoutBuilder& b, bool forward) {
    b.header(forward ? "[K1-31on]" : "[K1-31off]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        // A rate read as -2.5 is stored as 2.5; the hook runs on the same global the line wrote.
        double& rate = forward ? *gridRateOn[n] : *gridRateOff[n];
        b.values({D(rate)}).afterScan = [&rate] {
            rate = std::fabs(rate);
            return std::string();
        };
    }
    // A forward rate goes from a link's lower state to its higher one, so the Kon rows index the
    // dependence matrices [lower][higher] and the Koff rows index them [higher][lower].
    auto from = [forward](int n) { return forward ? gridLinks[n].lower : gridLinks[n].higher; };
    auto to = [forward](int n) { return forward ? gridLinks[n].higher : gridLinks[n].lower; };
    b.header(forward ? "[Kon concentration/voltage dependent]" : "[Koff concentration/voltage dependent]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int i = from(n), j = to(n);
        b.values({I(kconc1[i][j]), I(kconc2[i][j]), I(kconc3[i][j]), I(kconc4[i][j]), I(kconc5[i][j]),
                  I(kconc6[i][j]), I(kivolt[i][j])});
    }
    b.header(forward ? "[Kon steepness of voltage dependence]" : "[Koff steepness of voltage dependence]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) b.values({F(kvolt1[from(n)][to(n)], "%lf")});
    b.header(forward ? "[Kon activation range for voltage dependence]"
                     : "[Koff activation range for voltage dependence]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) b.values({F(kvolt2[from(n)][to(n)], "%lf")});
}

// A state number of a constraint record: 0 (none) or a state 1..20.
std::string checkStates(const int* record, int first, int last, const char* what) {
    // Only the first out-of-range field is reported, and 0 passes as "no state".
    for (int f = first; f <= last; ++f)
        if (record[f] < 0 || record[f] > NUM_STATES) return outOfRange(what, record[f], 0, NUM_STATES);
    return std::string();
}

}  // namespace

void gridStateNamesFirst(LayoutBuilder& b, int version) {
    if (version < VERSION_4NV) gridNames(b);
}

void gridStateNamesLast(LayoutBuilder& b, int version) {
    if (version >= VERSION_4NV) gridNames(b);
}

void modelStatesAndRates(LayoutBuilder& b, int) {
    states(b);
    gridRates(b, true);
    gridRates(b, false);
}

void modelConstraints(LayoutBuilder& b, int) {
    b.header("[Constraints for rate constants for transitions]");
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        int* r = iconstraints[n];
        // Fields 1..4 are state numbers and are range-checked after the scan; the other integer
        // fields are not.
        Line& line = b.values({I(r[0]), I(r[1]), I(r[2]), I(r[3]), I(r[4]), I(r[5]), F(fconstraints[n])});
        line.trailer = " ";
        line.afterScan = [r] { return checkStates(r, 1, 4, "a state of the rate constraint"); };
    }
    b.header("[Loop Constraints for rate constants for transitions]");
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        int* r = iloopconstraints[n];
        Line& line = b.values({});
        // The 11 integers are the flag, s1..s8, i and j, in the layout evaluateLoop reads; i and j
        // are checked against 0..20 together with the states.
        for (int f = 0; f <= 10; ++f) line.values.push_back(I(r[f]));
        line.afterScan = [r] { return checkStates(r, 1, 10, "a state of the loop constraint"); };
    }
}

void takeStateSwitches() {
    // The states that run follow the switches just read, one entry per state from 1 to 20.
    for (int s = 1; s <= NUM_STATES; ++s) iSonoff[s] = *stateSwitch[s];
}

// The model's parts of the parameter file, placed by the list beside the
// reader (shared/parameter_file_parts.cpp).
PARAMETER_FILE_SECTION("grid state names (older layouts)", gridStateNamesFirst);
PARAMETER_FILE_SECTION("states and grid rates", modelStatesAndRates);
PARAMETER_FILE_SECTION("constraints", modelConstraints);
PARAMETER_FILE_SECTION("grid state names", gridStateNamesLast);
// The Set steps push the read records into the panels; the Get steps that come after SetupModel
// read the panels back into the records.
PARAMETER_FILE_STEP(takeStateSwitches);
PARAMETER_FILE_STEP(SetConstraints);
PARAMETER_FILE_STEP(SetLoopConstraints);
PARAMETER_FILE_STEP(SetInitProbs);
PARAMETER_FILE_STEP(SetConductances);
PARAMETER_FILE_STEP(SetKValues);
PARAMETER_FILE_STEP(SetupModel);
PARAMETER_FILE_STEP(GetKValues);
PARAMETER_FILE_STEP(GetConstraints);
PARAMETER_FILE_STEP(GetLoopConstraints);

}  // namespace ivale::paramfile
