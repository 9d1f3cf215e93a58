// Renumbering the states of the model. See state_renumbering.h.
#include "ratetable/state_renumbering.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "model/conductances.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/panels.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"

namespace ivale {

namespace {

bool isState(int s) { return s >= 1 && s <= NUM_STATES; }

// One reference to states: records 1..records whose fields hold state
// numbers (0 and numbers outside 1..20 name no state), or, when records is
// 0, an entry of `size` bytes for each state that goes with its state (all
// bytes 0 when empty).
struct StateReference {
    int records;
    std::vector<int*> (*fields)(int n);
    void (*clear)(int n);  // record n, when a state it names has no new number
    char* (*entry)(int s);
    std::size_t size;
    // What clearing record n, or the entry of state n, loses; "" when nothing.
    std::string (*lost)(int n);
    void (*fromPanel)();  // the controls that are the master copy, into the globals
    void (*toPanel)();
    // After the entry of state `from` went to state `to` (may be null).
    void (*moved)(int from, int to) = nullptr;
};

std::string text(const char* format, int a, int b = 0, int c = 0, int d = 0, int e = 0) {
    char out[160];
    std::snprintf(out, sizeof out, format, a, b, c, d, e);
    return out;
}

// The table's state names while they are renumbered: a copy, which the
// table takes back through its owner once every reference moved.
char renumberedNames[NUM_STATES + 1][STATE_LABEL_SIZE];

void showTableNames() {
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::setCtrlVal(panelHandleRates, tableNameBox(s), std::string(tableStateLabel[s]));
}

const StateReference REFERENCES[] = {
    // the table's state names (a name that is only the state's own number,
    // as at start-up, tells nothing the number does not)
    {0, nullptr, nullptr, [](int s) { return renumberedNames[s]; }, STATE_LABEL_SIZE,
     [](int s) {
         const std::string name = renumberedNames[s];
         return name.empty() || name == std::to_string(s) ? std::string()
                                                           : "the name \"" + name + "\" of state " + std::to_string(s);
     },
     GetTableStateNames, showTableNames,
     // a name that is only its state's number becomes the new number
     [](int from, int to) {
         if (std::to_string(from) == renumberedNames[to])
             std::snprintf(renumberedNames[to], STATE_LABEL_SIZE, "%d", to);
     }},
    // the monitored states
    {0, nullptr, nullptr, [](int s) { return reinterpret_cast<char*>(&monitoredstate[s]); }, sizeof(int),
     [](int s) { return monitoredstate[s] ? text("monitored state %d", s) : std::string(); }, GetMonitoredStates,
     SetMonitoredStates},
    // the open state and the start state of the parameter file
    {1, [](int) { return std::vector<int*>{&openstate}; }, [](int) { openstate = 0; }, nullptr, 0,
     [](int) { return text("the parameter file's open state %d", openstate); }, nullptr, nullptr},
    {1, [](int) { return std::vector<int*>{&i_startstate}; }, [](int) { i_startstate = 0; }, nullptr, 0,
     [](int) { return text("the parameter file's start state %d", i_startstate); }, nullptr, nullptr},
    // the rate constraints: constrained rate i1 -> j1, reference rate i2 -> j2
    {NUM_RATE_CONSTRAINTS,
     [](int n) {
         int* r = iconstraints[n];
         return std::vector<int*>{r + 1, r + 2, r + 3, r + 4};
     },
     clearRateConstraint, nullptr, 0,
     [](int n) {
         const int* r = iconstraints[n];
         return rateConstraintCleared(n) ? std::string()
                                         : text("rate constraint %d (k%d,%d from k%d,%d)", n, r[1], r[2], r[3], r[4]);
     },
     nullptr, SetConstraints},
    // the loop constraints: states s1 .. s8, variable rate i -> j
    {NUM_LOOP_CONSTRAINTS,
     [](int n) {
         std::vector<int*> f;
         for (int p = 1; p <= 10; ++p) f.push_back(iloopconstraints[n] + p);
         return f;
     },
     clearLoopConstraint, nullptr, 0,
     [](int n) {
         if (loopConstraintCleared(n)) return std::string();
         const int* r = iloopconstraints[n];
         int last = 8;
         while (last > 1 && r[last] == 0) --last;
         std::string states = std::to_string(r[1]);
         for (int p = 2; p <= last; ++p) states.append(" ").append(std::to_string(r[p]));
         char out[160];
         std::snprintf(out, sizeof out, "loop constraint %d (states %s, rate k%d,%d)", n, states.c_str(), r[9],
                       r[10]);
         return std::string(out);
     },
     nullptr, SetLoopConstraints},
};

// Entries by state: each goes to its state's new number; those of states
// without one are dropped.
void moveEntries(const StateReference& ref, const StateRenumbering& r, std::vector<std::string>& cleared) {
    std::vector<char> before((NUM_STATES + 1) * ref.size);
    for (int s = 1; s <= NUM_STATES; ++s) {
        std::memcpy(&before[s * ref.size], ref.entry(s), ref.size);
        if (r.to[s] == 0)
            if (std::string lost = ref.lost(s); !lost.empty()) cleared.push_back(lost);
    }
    for (int s = 1; s <= NUM_STATES; ++s) std::memset(ref.entry(s), 0, ref.size);
    for (int s = 1; s <= NUM_STATES; ++s)
        if (r.to[s] != 0) {
            std::memcpy(ref.entry(r.to[s]), &before[s * ref.size], ref.size);
            if (ref.moved) ref.moved(s, r.to[s]);
        }
}

// Records: each state number takes its new number; a record that names a
// state without one is cleared. A record that holds nothing (as start-up
// leaves it, its placeholder states 1) is left as it is.
void renumberRecords(const StateReference& ref, const StateRenumbering& r, std::vector<std::string>& cleared) {
    for (int n = 1; n <= ref.records; ++n) {
        if (ref.lost(n).empty()) continue;
        const std::vector<int*> fields = ref.fields(n);
        bool kept = true;
        for (const int* f : fields) kept = kept && !(isState(*f) && r.to[*f] == 0);
        if (!kept) {
            if (std::string lost = ref.lost(n); !lost.empty()) cleared.push_back(lost);
            ref.clear(n);
            continue;
        }
        for (int* f : fields)
            if (isState(*f)) *f = r.to[*f];
    }
}

std::vector<StateReferenceSteps>& registered() {
    static std::vector<StateReferenceSteps> steps;
    return steps;
}

}  // namespace

bool registerStateReferences(const StateReferenceSteps& steps) {
    registered().push_back(steps);
    return true;
}

void readStateReferences() {
    for (const StateReference& ref : REFERENCES)
        if (ref.fromPanel) ref.fromPanel();
    for (const StateReferenceSteps& steps : registered()) steps.take();
}

void showStateReferences() {
    for (const StateReference& ref : REFERENCES)
        if (ref.toPanel) ref.toPanel();
    for (const StateReferenceSteps& steps : registered()) steps.show();
}

std::vector<std::string> renumberStateReferences(const StateRenumbering& r) {
    std::vector<std::string> cleared;
    for (int s = 1; s <= NUM_STATES; ++s) std::memcpy(renumberedNames[s], tableStateLabel[s], STATE_LABEL_SIZE);
    for (const StateReference& ref : REFERENCES) {
        if (ref.records == 0)
            moveEntries(ref, r, cleared);
        else
            renumberRecords(ref, r, cleared);
    }
    for (int s = 1; s <= NUM_STATES; ++s) setTableStateName(s, renumberedNames[s]);
    for (const StateReferenceSteps& steps : registered()) steps.renumber(r, cleared);
    return cleared;
}

}  // namespace ivale
