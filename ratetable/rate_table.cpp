/*
 * Moves the 380 off-diagonal rates and the 20 state names between the rate-table panel and the
 * globals Tk and tableStateLabel, maps control ids to pairs and back, writes the table's rates and
 * dependence, and colours the rate cells. A pair's control ids are the first id of its family plus
 * its position in the pair order. The static_asserts check this at compile time. startTable must
 * run before anything reads or writes Tk or the dependence matrices, because it allocates them.
 * IlluminateTable re-reads every cell into Tk, so a typed rate reaches Tk whenever the colours are
 * refreshed.
 */
#include "ratetable/rate_table.h"

#include <cstring>
#include <string>

#include "engine/allocators.h"
#include "model/working_rates.h"
#include "shared/shared_state.h"
#include "shared/files_state.h"
#include "kemodel_uir.h"
#include "model/grid_model.h"
#include "platform/ui/ui.h"
#include "shared/ratetable_state.h"

namespace ivale {

// The cells and indicators are declared in pair order, so member p of each
// family has the id of the first member plus p.
static_assert(RATES_K2019 - RATES_K0102 == NUM_TABLE_PAIRS - 1);
// These spot-check the ids around the pair 9 -> 10: tablePairIndex(9, 10) is 8*19 + 8 = 160 and
// (9, 11) is 161, so those cells must sit 160 and 161 past RATES_K0102.
static_assert(RATES_K0910 - RATES_K0102 == tablePairIndex(9, 10));
static_assert(RATES_K0911 - RATES_K0102 == tablePairIndex(9, 11));
static_assert(RATES_DEP2019 - RATES_DEP0102 == NUM_TABLE_PAIRS - 1);
static_assert(RATES_NAME20 - RATES_NAME1 == NUM_STATES - 1);

namespace {

// Pair (i, j) at position p of the pair order.
void pairAt(int p, int& i, int& j) {
    // This is the inverse of tablePairIndex: p / 19 picks the row and p % 19 the place among its
    // 19 columns, and j steps over the diagonal. For example, p = 160 gives i = 9 and j = 9, which
    // becomes 10.
    i = p / 19 + 1;
    j = p % 19 + 1;
    if (j >= i) ++j;
}

// Calls f(i, j) for every pair in pair order.
template <typename F>
void forEachPair(F f) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j)
            if (i != j) f(i, j);
}

}  // namespace

int tableRateCell(int i, int j) {
    // A diagonal or out-of-range pair has index -1, so it maps to control 0.
    const int p = tablePairIndex(i, j);
    return p < 0 ? 0 : RATES_K0102 + p;
}

int tableDependenceIndicator(int i, int j) {
    const int p = tablePairIndex(i, j);
    return p < 0 ? 0 : RATES_DEP0102 + p;
}

int tableNameBox(int s) { return s >= 1 && s <= NUM_STATES ? RATES_NAME1 + s - 1 : 0; }

bool tablePairOfCell(int control, int& i, int& j) {
    // A control outside this family gives p outside 0..379, and i and j are then left untouched.
    const int p = control - RATES_K0102;
    if (p < 0 || p >= NUM_TABLE_PAIRS) return false;
    pairAt(p, i, j);
    return true;
}

bool tablePairOfIndicator(int control, int& i, int& j) {
    const int p = control - RATES_DEP0102;
    if (p < 0 || p >= NUM_TABLE_PAIRS) return false;
    pairAt(p, i, j);
    return true;
}

void setTableRate(int i, int j, float value) {
    // An out-of-range pair is ignored without a message; the diagonal is accepted.
    if (i < 1 || i > NUM_STATES || j < 1 || j > NUM_STATES) return;
    Tk[i][j] = value;
}

void setTableRates(const float* const* M) {
    // M must be indexable from 1 to 20 in both subscripts; the diagonal is copied too.
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) Tk[i][j] = M[i][j];
}

RateDependence tableDependence(int i, int j) { return dependenceIn({Tkc, Tkvi, Tkv1, Tkv2}, i, j); }

void setTableDependence(int i, int j, const RateDependence& d) {
    setDependenceIn({Tkc, Tkvi, Tkv1, Tkv2}, i, j, d);
}

void setTableStateName(int s, const std::string& name) {
    if (s < 1 || s > NUM_STATES) return;
    copyToField(tableStateLabel[s], STATE_LABEL_SIZE, name);
}

void clearTableRates() {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            Tk[i][j] = 0.0f;
            // The diagonal's dependence is reset as well as the 380 pairs'.
            setTableDependence(i, j, RateDependence{});
        }
}

void clearTableStateNames() {
    for (int s = 1; s <= NUM_STATES; ++s) tableStateLabel[s][0] = '\0';
}

void takeTableFromGrid() {
    // kload fills the working matrix k, which the copy below reads, so it must come first.
    kload();
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            Tk[i][j] = k[i][j];
            setTableDependence(i, j, gridDependence(i, j));
        }
    // Each whole label field is copied, terminator included.
    for (int s = 1; s <= NUM_STATES; ++s) std::memcpy(tableStateLabel[s], stateLabel[s], STATE_LABEL_SIZE);
}

void startTable() {
    // A matrix is allocated only while its pointer is null, so a second call reuses the matrices
    // and only zeroes them.
    if (!Tk) Tk = matrix(1, NUM_STATES, 1, NUM_STATES);
    if (!Tkv1) Tkv1 = matrix(1, NUM_STATES, 1, NUM_STATES);
    if (!Tkv2) Tkv2 = matrix(1, NUM_STATES, 1, NUM_STATES);
    for (int c = 1; c <= 6; ++c)
        if (!*Tkc[c]) *Tkc[c] = imatrix(1, NUM_STATES, 1, NUM_STATES);
    if (!Tkvi) Tkvi = imatrix(1, NUM_STATES, 1, NUM_STATES);
    clearTableRates();
}

void GetTableKValues() {
    // A cell that cannot be read (no panel yet) leaves its rate as it is.
    forEachPair([](int i, int j) {
        float v = 0.0f;
        if (ui::getCtrlVal(panelHandleRates, tableRateCell(i, j), v) == ui::UI_OK) Tk[i][j] = v;
    });
}

void SetTableKValues() {
    forEachPair([](int i, int j) {
        ui::setCtrlVal(panelHandleRates, tableRateCell(i, j), static_cast<double>(Tk[i][j]));
    });
}

void showTableRates(const float (*M)[NUM_STATES + 1]) {
    forEachPair([M](int i, int j) { ui::setCtrlVal(panelHandleRates, tableRateCell(i, j), static_cast<double>(M[i][j])); });
}

void GetTableStateNames() {
    for (int s = 1; s <= NUM_STATES; ++s) {
        std::string name;
        if (ui::getCtrlVal(panelHandleRates, tableNameBox(s), name) == ui::UI_OK)
            copyToField(tableStateLabel[s], STATE_LABEL_SIZE, name);
    }
}

void SetTableStateNames() {
    // Parameter files before version 4 carry no table names: the grid's are shown.
    const char* const* names = version >= 4 ? tableStateLabel : stateLabel;
    for (int s = 1; s <= NUM_STATES; ++s)
        ui::setCtrlVal(panelHandleRates, tableNameBox(s), std::string(names[s]));
}

int KTableConc(int i, int j) {
    // Any drug flag answers 1 before the voltage mode is looked at.
    for (int c = 1; c <= 6; ++c)
        if ((*Tkc[c])[i][j] != 0) return 1;
    return Tkvi[i][j] != 0 ? 1 : 0;
}

int SetupKTabkeConc() {
    forEachPair([](int i, int j) {
        ui::setCtrlVal(panelHandleRates, tableDependenceIndicator(i, j), KTableConc(i, j));
    });
    // IlluminateTable re-reads every cell into Tk, so a change to Tk must already be in the cells.
    IlluminateTable();
    return 0;
}

void IlluminateTable() {
    GetTableKValues();
    // Every cell is first reset to grey, so a cell whose rate went back to 0 loses its red.
    forEachPair([](int i, int j) {
        ui::setCtrlAttribute(panelHandleRates, tableRateCell(i, j), ui::ATTR_TEXT_BGCOLOR, TABLE_ZERO_COLOR);
    });
    // NaN compares unequal to everything, so "unequal to 0" is spelt as
    // "neither equal to 0 nor unordered": a NaN cell stays grey.
    forEachPair([](int i, int j) {
        const float v = Tk[i][j];
        // -0.0 is neither below nor above 0, so it stays grey like 0.
        if (v < 0.0f || v > 0.0f)
            ui::setCtrlAttribute(panelHandleRates, tableRateCell(i, j), ui::ATTR_TEXT_BGCOLOR,
                                 TABLE_RATE_COLOR);
    });
}

int GetTableNames(int, int, int event, void*, int, int) {
    // Only a commit re-reads the names; any other event is ignored.
    if (event == ui::EVENT_COMMIT) GetTableStateNames();
    return 0;
}
UI_CALLBACK(GetTableNames);

}  // namespace ivale
