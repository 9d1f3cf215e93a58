// The rate table's sections of the parameter file: every rate between two
// states with its dependence, and the table's state names.
#pragma once

#include "files/parameter_layout.h"

namespace ivale::paramfile {

// "[Rate constants for transitions between all states]": 400 cells, each
// after its row and column number.
void rateTable(LayoutBuilder& b, int version);
// The newest layout's names block: "20 [TState1-20: labels]" and the table's
// state names.
void tableStateNames(LayoutBuilder& b, int version);

// After a file was read whole: a state is reached in the table when a rate
// leads into it.
void takeTableReachedStates();

}  // namespace ivale::paramfile
