// Shared set-up of the engine tests: the shared state at its start values, a
// quiet progress interface (optionally asking to stop at the n-th progress
// point), and helpers that build small models in either form.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/working_rates.h"
#include "core/run_progress_panel.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/ratetable_state.h"
#include "tests/program_fixture.h"

namespace ivale::enginetest {

inline int progressPoints = 0;
inline int stopAtPoint = 0;  // 0: never ask to stop

inline RunProgressHooks quietHooks() {
    RunProgressHooks h;
    h.showProgress = [](double) {};
    h.processEvents = [] { ++progressPoints; };
    h.readStopToggle = [] { return stopAtPoint != 0 && progressPoints >= stopAtPoint ? 1 : 0; };
    h.setStopToggle = [](int) {};
    h.showInterrupted = [](const char* text) { ui::messagePopup("!", text); };
    return h;
}

class EngineTest : public ::testing::Test {
protected:
    // The engine's own panel, the Q panel, is loaded; the main panel is not,
    // so the settings and model movers keep the globals each test sets.
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram({.onlyPanels = {{&panelHandleQ, QMATRIX}}}));
    }
    void SetUp() override {
        initSharedState();
        setRunProgressHooks(quietHooks());
        progressPoints = 0;
        stopAtPoint = 0;
        ui::test::clearPopups();
        ui::test::clearAnswers();
        for (int row = 0; row < NUM_STIM_PROFILES; ++row)
            std::fill(fp_stim[row], fp_stim[row] + MAXDATAPTS, 0.0f);
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            *stateSwitch[s] = iSonoff[s] = 0;
            f_initialconditions[s] = 0.0f;
            monitoredstate[s] = 0;
            conductance[s] = 0.0f;
        }
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) {
                Tk[i][j] = 0.0f;
                for (int c = 1; c <= 6; ++c) (*Tkc[c])[i][j] = 0;
                Tkvi[i][j] = 0;
                Tkv1[i][j] = Tkv2[i][j] = 0.0f;
            }
        i_ModelInterface = 1;
        adinterval = 0.01f;
        ul_length = 1000;
        f_integrationsteps = 0.005f;
        f_integrationsteps_RK5 = 0.0005f;
        NUMRETRY = 0;
        MULTIPLESUBUNITS = 0;
        CALCEQUILPROB = 0;
        WAVEFORMFITTING = 0;
        numpasses = 1;
        i_runinterval = 0;
        i_reseedsimulation = 0;
        i_autoanalyze = 0;
        AUTOSAVE = 0;
        VARIABLEAMPLITUDE = 0;
        i_pApS = 3;
        ul_numevents = 1;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        gaussrand_reset();
        conductance[0] = 45.0f;
    }
    void TearDown() override { setRunProgressHooks(mainPanelProgressHooks()); }

    // Grid link between states a < b with forward rate on and backward off.
    static void gridLink(int a, int b, double on, double off) {
        for (int n = 1; n <= 31; ++n) {
            if (gridLinksLower(n) == a && gridLinksHigher(n) == b) {
                *gridRateOn[n] = on;
                *gridRateOff[n] = off;
                *stateSwitch[a] = iSonoff[a] = 1;
                *stateSwitch[b] = iSonoff[b] = 1;
                return;
            }
        }
        ADD_FAILURE() << "no grid link " << a << "-" << b;
    }
public:
    // Five-state agonist scheme on the first grid row: R (1) - AR (2) - A2R (3)
    // - A2R* (4, open) - A2D (5, desensitised). Binding goes with drug 1, the
    // closing rate with the voltage (valence -0.5).
    struct AgonistRate {
        int from, to;
        double k;
        bool drug;
        double z;  // 0: no voltage dependence
    };
    static constexpr AgonistRate agonistRates[] = {
        {1, 2, 1e8, true, 0.0},  {2, 1, 2000.0, false, 0.0}, {2, 3, 5e7, true, 0.0},  {3, 2, 4000.0, false, 0.0},
        {3, 4, 6000.0, false, 0.0}, {4, 3, 1500.0, false, -0.5}, {4, 5, 300.0, false, 0.0}, {5, 4, 30.0, false, 0.0},
    };
    static void fiveStateAgonist() {
        for (const AgonistRate& r : agonistRates) {
            const int a = std::min(r.from, r.to), b = std::max(r.from, r.to);
            if (r.from < r.to)
                gridLink(a, b, r.k, *gridRateOff[linkOf(a, b)]);
            else
                gridLink(a, b, *gridRateOn[linkOf(a, b)], r.k);
            kconc1[r.from][r.to] = r.drug ? 1 : 0;
            kivolt[r.from][r.to] = r.z != 0.0 ? 1 : 0;
            kvolt1[r.from][r.to] = static_cast<float>(r.z);
        }
        monitoredstate[4] = 1;
    }
    // Its rates written out, at voltage v (V) and concentrations c[1..6] (M).
    static double agonistRate(int i, int j, double v, const double* c) {
        for (const AgonistRate& r : agonistRates)
            if (r.from == i && r.to == j) {
                double rate = r.k;
                if (r.drug) rate *= c[1];
                if (r.z != 0.0) rate *= std::exp(11603.0 * r.z * v / (25.0 + 273.16));
                return rate;
            }
        return 0.0;
    }
protected:
    static int linkOf(int a, int b) {
        for (int n = 1; n <= 31; ++n)
            if (gridLinksLower(n) == a && gridLinksHigher(n) == b) return n;
        return 0;
    }
    static int gridLinksLower(int n) { return gridLinks[n].lower; }
    static int gridLinksHigher(int n) { return gridLinks[n].higher; }

    static int popupsTitled(const std::string& title) {
        int n = 0;
        for (const auto& p : ui::test::popups()) n += p.title == title;
        return n;
    }
    static bool popupSaid(const std::string& text) {
        for (const auto& p : ui::test::popups())
            if (p.text.find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace ivale::enginetest
