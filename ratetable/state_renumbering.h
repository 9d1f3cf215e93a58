// Renumbering the states of the model: everything the program keeps beside
// the rates that names a state by its number (the table's state names, the
// monitored states, the open and start states, the rate and loop
// constraints, and, registered from above, the waveform fit's limit rows of
// the table's rates) follows its state to its new number, or is cleared
// where its state has none. One table lists these references; one routine
// applies a renumbering to all of them.
#pragma once

#include <string>
#include <vector>

#include "engine/dimensions.h"

namespace ivale {

// to[s]: the new number of state s (1..20), 0 when state s has none. Distinct
// states take distinct numbers.
struct StateRenumbering {
    int to[NUM_STATES + 1] = {};
};

// The panel controls that are the master copy of some references (the
// monitored-state boxes, the table's name boxes) into the globals: before a
// renumbering.
void readStateReferences();
// Every reference into the controls that show it: after a renumbering.
void showStateReferences();

// Applies r to every reference. A reference to a state without a new number
// is cleared (a record of constraints as start-up leaves it, a state number
// to 0, a name or monitored flag of that state dropped). Returns what was
// cleared, in the old state numbers, one item for each reference that held
// something ("monitored state 4", "rate constraint 2 (k4,5 from k5,4)").
std::vector<std::string> renumberStateReferences(const StateRenumbering& r);

// References kept by a subsystem above the rate table join the three steps
// above through a registration made from a static object beside their
// state: `take` with readStateReferences, `renumber` with
// renumberStateReferences (appending what it cleared, as above) and `show`
// with showStateReferences.
struct StateReferenceSteps {
    void (*take)();
    void (*renumber)(const StateRenumbering& r, std::vector<std::string>& cleared);
    void (*show)();
};
bool registerStateReferences(const StateReferenceSteps& steps);

}  // namespace ivale
