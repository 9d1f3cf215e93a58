#include "ratetable/ratetable_parameters.h"

#include <cstdio>
#include <string>

#include "ratetable/rate_table.h"
#include "shared/model_state.h"
#include "shared/parameter_file_parts.h"
#include "shared/ratetable_state.h"

namespace ivale::paramfile {

void rateTable(LayoutBuilder& b, int) {
    b.header("[Rate constants for transitions between all states]");
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j)
            // Row and column numbers before each cell, read and dropped.
            b.values({label(i), label(j), F(Tk[i][j]), I(Tkc1[i][j]),
                      I(Tkc2[i][j]), I(Tkc3[i][j]), I(Tkc4[i][j]), I(Tkc5[i][j]), I(Tkc6[i][j]), I(Tkvi[i][j]),
                      F(Tkv1[i][j]), F(Tkv2[i][j])})
                .afterScan = [i, j] {
                // A channel leaves a state at no negative rate: such a rate
                // would be left out of the model without a word.
                if (!(Tk[i][j] < 0.0f)) return std::string();
                char value[32];
                std::snprintf(value, sizeof value, "%g", double(Tk[i][j]));
                return "the rate from state " + std::to_string(i) + " to state " + std::to_string(j) + " is " + value +
                       " /s, below 0: a rate is never negative";
            };
}

void tableStateNames(LayoutBuilder& b, int version) {
    if (version < VERSION_4NV) return;
    b.namesMarker("20 [TState1-20: labels]");
    for (int s = 1; s <= NUM_STATES; ++s) b.name(tableStateLabel[s], STATE_LABEL_SIZE);
}

void takeTableReachedStates() {
    for (int i = 1; i <= NUM_STATES; ++i) {
        TkiSonoff[i] = 0;
        for (int j = 1; j <= NUM_STATES; ++j)
            if (Tk[j][i] > 0.0f) TkiSonoff[i] = 1;
    }
}

namespace {

// After a read: the table's dependence indicators and colours (the count
// SetupKTabkeConc returns is of no use there).
void SetupTableDependence() { SetupKTabkeConc(); }

}  // namespace

// The rate table's parts of the parameter file, placed by the list beside
// the reader (shared/parameter_file_parts.cpp).
PARAMETER_FILE_SECTION("rate table", rateTable);
PARAMETER_FILE_SECTION("rate table state names", tableStateNames);
PARAMETER_FILE_STEP(takeTableReachedStates);
PARAMETER_FILE_STEP(SetTableKValues);
PARAMETER_FILE_STEP(SetupTableDependence);
PARAMETER_FILE_STEP(SetTableStateNames);
PARAMETER_FILE_STEP(GetTableStateNames);
PARAMETER_FILE_STEP(GetTableKValues);

}  // namespace ivale::paramfile
