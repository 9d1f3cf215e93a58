// The kinetic model's sections of the parameter file: the grid's state
// names, the states (switch, monitor, conductance, start occupancy) with the
// drug names, the grid rates with their dependence, and the rate and loop
// constraints.
#pragma once

#include "files/parameter_layout.h"

namespace ivale::paramfile {

// "[State1-20: labels]" and the grid's state names: right after the tag line
// in the older layouts, at the end of the file in the newest.
void gridStateNamesFirst(LayoutBuilder& b, int version);
void gridStateNamesLast(LayoutBuilder& b, int version);
// The states, the drug names and the grid rates, both directions.
void modelStatesAndRates(LayoutBuilder& b, int version);
// The rate constraints and the loop constraints.
void modelConstraints(LayoutBuilder& b, int version);

// After a file was read whole: the states switched on follow their switches.
void takeStateSwitches();

}  // namespace ivale::paramfile
