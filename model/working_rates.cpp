#include "model/working_rates.h"

#include <cfloat>
#include <cmath>

#include "model/grid_links.h"
#include "model/grid_model.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"

namespace ivale {

namespace {
const TrialRates* inForce = nullptr;

void loadTrial(const TrialRates& t) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) k[i][j] = t.k[i][j];
}

// The working matrix of the grid form: the link rates on(n) and off(n)
// between two switched-on states, 0 elsewhere.
template <class Matrix, class On, class Off>
void loadGridInto(Matrix&& into, On&& on, Off&& off) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) into[i][j] = 0.0f;
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower;
        const int b = gridLinks[n].higher;
        if (*stateSwitch[a] != 0 && *stateSwitch[b] != 0) {
            into[a][b] = static_cast<float>(on(n));
            into[b][a] = static_cast<float>(off(n));
        }
    }
}
}  // namespace

TrialRatesInForce::TrialRatesInForce(const TrialRates& rates) : before_(inForce) { inForce = &rates; }
TrialRatesInForce::~TrialRatesInForce() { inForce = before_; }
const TrialRates* trialRatesInForce() { return inForce; }

void TrialRates::loadGrid() {
    loadGridInto(k, [&](int n) { return on[n]; }, [&](int n) { return off[n]; });
}

TrialRates TrialRates::ofModel() {
    TrialRates t;
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        t.on[n] = *gridRateOn[n];
        t.off[n] = *gridRateOff[n];
    }
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) t.table[i][j] = Tk[i][j];
    if (i_ModelInterface == 1) {
        t.loadGrid();
    } else {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) t.k[i][j] = t.table[i][j];
    }
    return t;
}

void kload() {
    if (inForce) {
        loadTrial(*inForce);
        return;
    }
    loadGridInto(k, [](int n) { return *gridRateOn[n]; }, [](int n) { return *gridRateOff[n]; });
}

void kunload() {
    // Only links between two switched-on states are in k; the rates of every
    // other link stay as stored. A rate that k still holds as loaded keeps its
    // double value; a rate changed in k takes the new value.
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower;
        const int b = gridLinks[n].higher;
        if (*stateSwitch[a] == 0 || *stateSwitch[b] == 0) continue;
        if (k[a][b] != static_cast<float>(*gridRateOn[n])) setGridRate(n, true, k[a][b]);
        if (k[b][a] != static_cast<float>(*gridRateOff[n])) setGridRate(n, false, k[b][a]);
    }
}

void tableload() {
    // Only the matrix: a run may change k (a Monte Carlo run takes the agonist
    // rates out of it), never its dependence, which the working set reads
    // from the table itself. The grid form's dependence stays as it was.
    if (inForce) {
        loadTrial(*inForce);
        return;
    }
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) k[i][j] = Tk[i][j];
}

namespace {

// Whether `fine` holds for every rate of the active form between states
// that take part; false names the first rate it does not hold for.
template <class Fine>
bool everyRate(Fine&& fine, int& from, int& to, double& value) {
    auto held = [&](int i, int j, double v) {
        if (fine(v)) return true;
        from = i;
        to = j;
        value = v;
        return false;
    };
    if (i_ModelInterface == 1) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            const int a = gridLinks[n].lower, b = gridLinks[n].higher;
            if (*stateSwitch[a] == 0 || *stateSwitch[b] == 0) continue;
            if (!held(a, b, *gridRateOn[n]) || !held(b, a, *gridRateOff[n])) return false;
        }
        return true;
    }
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j)
            if (!held(i, j, Tk[i][j])) return false;
    return true;
}

}  // namespace

bool ratesHeldInWorkingSet(int& from, int& to, double& value) {
    return everyRate([](double v) { return v == 0.0 || !(std::fabs(v) < double(FLT_MIN)); }, from, to, value);
}

bool noRateBelowZero(int& from, int& to, double& value) {
    return everyRate([](double v) { return !(v < 0.0); }, from, to, value);
}

RateSet workingRateSet() {
    const bool grid = i_ModelInterface == 1;
    RateSet r;
    r.k = k;
    for (int c = 1; c <= 6; ++c) r.conc[c] = grid ? *kconc[c] : *Tkc[c];
    r.ivolt = grid ? kivolt : Tkvi;
    r.volt1 = grid ? kvolt1 : Tkv1;
    r.temperature = temperature;
    return r;
}

}  // namespace ivale
