/*
 * Moves the grid form of the model between its globals and the main panel, and writes it. Rate
 * boxes and name boxes are read into, or filled from, the per-link rate pointers and the state
 * labels. State switches are set together with their iSonoff copies, and the dependence of either
 * form goes through one DependenceMatrices view of four matrix sets. takeGridFromTable rebuilds
 * the grid from the table's globals. startGridDependence has to run before any grid dependence is
 * read or written, because it allocates the grid's matrices.
 */
#include "model/grid_model.h"

#include <cstring>

#include "engine/allocators.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "platform/ui/callback_names.h"
#include "model/grid_links.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"

namespace ivale {

// With size 20 and a 26-character text, n is 19: 19 characters are copied and field[19] gets the
// terminator. A size of 0 or less writes nothing, not even the terminator.
void copyToField(char* field, int size, const std::string& text) {
    if (size <= 0) return;
    std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size()
                                                                      : static_cast<std::size_t>(size - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void setStateSwitch(int s, int on) {
    if (s < 1 || s > NUM_GRID_STATES) return;
    *stateSwitch[s] = on;
    // Both copies are written here, so a switch changed through this function leaves stateSwitch
    // and iSonoff equal.
    iSonoff[s] = on;
}

void setGridRate(int n, bool forward, double value) {
    if (n < 1 || n > NUM_GRID_LINKS) return;
    *(forward ? gridRateOn[n] : gridRateOff[n]) = value;
}

void setGridStateName(int s, const std::string& name) {
    if (s < 1 || s > NUM_GRID_STATES) return;
    copyToField(stateLabel[s], STATE_LABEL_SIZE, name);
}

// Unlike setDependenceIn there is no range check here, so i and j must already lie in
// 1..NUM_STATES and the matrices must be allocated.
RateDependence dependenceIn(const DependenceMatrices& m, int i, int j) {
    RateDependence d;
    for (int c = 1; c <= 6; ++c) d.conc[c] = (*m.conc[c])[i][j];
    d.volt = m.volt[i][j];
    d.valence = m.valence[i][j];
    d.second = m.second[i][j];
    return d;
}

void setDependenceIn(const DependenceMatrices& m, int i, int j, const RateDependence& d) {
    if (i < 1 || i > NUM_STATES || j < 1 || j > NUM_STATES) return;
    for (int c = 1; c <= 6; ++c) (*m.conc[c])[i][j] = d.conc[c];
    m.volt[i][j] = d.volt;
    m.valence[i][j] = d.valence;
    m.second[i][j] = d.second;
}

// The brace list fills DependenceMatrices in field order: conc, volt, valence, second.
RateDependence gridDependence(int i, int j) { return dependenceIn({kconc, kivolt, kvolt1, kvolt2}, i, j); }

void setGridDependence(int i, int j, const RateDependence& d) {
    setDependenceIn({kconc, kivolt, kvolt1, kvolt2}, i, j, d);
}

void clearGridForm() {
    for (int s = 1; s <= NUM_GRID_STATES; ++s) {
        setStateSwitch(s, 0);
        stateLabel[s][0] = '\0';
    }
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) setGridDependence(i, j, RateDependence{});
}

void takeGridFromTable() {
    for (int s = 1; s <= NUM_GRID_STATES; ++s) copyToField(stateLabel[s], STATE_LABEL_SIZE, tableStateLabel[s]);
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) setGridDependence(i, j, dependenceIn({Tkc, Tkvi, Tkv1, Tkv2}, i, j));
    // Switches are cleared after the names and dependence are copied and before the link loop, so
    // a state ends up on only if one of its links carries a rate.
    for (int s = 1; s <= NUM_GRID_STATES; ++s) setStateSwitch(s, 0);
    // A state takes part when a non-zero link rate enters or leaves it, as
    // in the table form: a state with exits only (the start of an
    // irreversible scheme) keeps its link.
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        *gridRateOn[n] = Tk[a][b];
        *gridRateOff[n] = Tk[b][a];
        // Example: Tk[1][2] = 5 and Tk[2][1] = 0 give link 1 the rates 5 and 0 and switch states 1
        // and 2 on. A link whose two rates are 0 switches nothing off that another link turned on.
        if (Tk[a][b] != 0.0f || Tk[b][a] != 0.0f) {
            setStateSwitch(a, 1);
            setStateSwitch(b, 1);
        }
    }
}

void startGridDependence() {
    for (int c = 1; c <= 6; ++c)
        if (!*kconc[c]) *kconc[c] = imatrix(1, NUM_STATES, 1, NUM_STATES);
    if (!kivolt) kivolt = imatrix(1, NUM_STATES, 1, NUM_STATES);
    if (!kvolt1) kvolt1 = matrix(1, NUM_STATES, 1, NUM_STATES);
    if (!kvolt2) kvolt2 = matrix(1, NUM_STATES, 1, NUM_STATES);
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) setGridDependence(i, j, RateDependence{});
}

void GetKValues() {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::getCtrlVal(panelHandle, MAIN_K1ON + n - 1, *gridRateOn[n]);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::getCtrlVal(panelHandle, MAIN_K1OFF + n - 1, *gridRateOff[n]);
    for (int s = 1; s <= NUM_GRID_STATES; ++s) {
        std::string name;
        // A name box that fails to read leaves the stored label as it was.
        if (ui::getCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, name) == ui::UI_OK)
            copyToField(stateLabel[s], STATE_LABEL_SIZE, name);
    }
}

// Only the panel changes; the rate globals keep their values, and the Kd labels come from on and
// off, both indexed 1..31.
void showGridRates(const double* on, const double* off) {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) ui::setCtrlVal(panelHandle, MAIN_K1ON + n - 1, on[n]);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) ui::setCtrlVal(panelHandle, MAIN_K1OFF + n - 1, off[n]);
    showKdLabels(on, off);
}

void SetKValues() {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::setCtrlVal(panelHandle, MAIN_K1ON + n - 1, *gridRateOn[n]);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        ui::setCtrlVal(panelHandle, MAIN_K1OFF + n - 1, *gridRateOff[n]);
    for (int s = 1; s <= NUM_GRID_STATES; ++s)
        ui::setCtrlVal(panelHandle, MAIN_STATENAME1 + s - 1, std::string(stateLabel[s]));
    // This runs after the boxes are filled, so the Kd labels use the rates just written.
    showKdLabels();
}

// Returns 0 for every event.
int FxnState(int, int, int, void*, int, int) { return 0; }

// FxnState1 .. FxnState20
[[maybe_unused]] static const bool stateCallbacksRegistered =
    registerNumberedCallbacks("FxnState", "", 1, NUM_GRID_STATES, FxnState);

}  // namespace ivale
