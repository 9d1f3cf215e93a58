// A QUB model file means the model it was written from: states listed in
// another order are still known by their positions or connections (or the
// import says it cannot tell), the waveform fit's limit rows follow their
// rates to the file's numbers, the file holds what the model does with the
// voltage and says what it cannot hold, and small numbers come back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "files/qub_model.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/conductances.h"
#include "ratetable/qub_model_commands.h"
#include "shared/fit_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "tests/files/qub_reorder.h"
#include "tests/ratetable/table_fixture.h"
#include "tests/temp_folder.h"

namespace ivale {
namespace {

namespace uit = ui::test;

class QubMeaning : public TableFixture {
protected:
    testing::TempFolder tmp;

    void SetUp() override {
        TableFixture::SetUp();
        i_ModelInterface = 0;
        version = 4;
        f_voltage = -60.0f;
        f_voltage_rev = 0.0f;
        i_IntegrateMonteCarlo = 0;
        plainRunSettings(1000, 0.01f);
        wave_ModelInterface = 0;
        clearWaveRows();
    }
    // The waveform tables empty, their rows given to no rate.
    static void clearWaveRows() {
        forgetWaveLimitRates();
        for (int v = 0; v < FIT_LIMIT_ROWS; ++v) {
            wave_hiloparameter[v][0] = wave_hiloparameter[v][1] = 0.0;
            wave_fvparameters[v] = 0.0;
            wave_fixedvar[v] = 0;
        }
    }
    // A model of the table: rates (i, j, i -> j, j -> i), names, open
    // states of 20 pS (monitored), every channel starting in the first state.
    static void model(const std::vector<std::tuple<int, int, float, float>>& rates,
                      const std::map<int, std::string>& names, const std::vector<int>& open) {
        for (int i = 1; i <= NUM_STATES; ++i) {
            for (int j = 1; j <= NUM_STATES; ++j) Tk[i][j] = 0.0f;
            std::snprintf(tableStateLabel[i], STATE_LABEL_SIZE, "%d", i);
            conductance[i] = 0.0f;
            monitoredstate[i] = 0;
            f_initialconditions[i] = 0.0f;
        }
        for (auto [i, j, ij, ji] : rates) {
            Tk[i][j] = ij;
            Tk[j][i] = ji;
        }
        for (const auto& [s, name] : names) std::snprintf(tableStateLabel[s], STATE_LABEL_SIZE, "%s", name.c_str());
        for (int s : open) conductance[s] = 20.0f, monitoredstate[s] = 1;
        f_initialconditions[names.begin()->first] = 1.0f;
        MDL_FILE = 0;
        i_ModelInterface = 0;
        SetTableKValues();
        SetupKTabkeConc();
        SetTableStateNames();
        SetMonitoredStates();
        SetInitProbs();
        SetConductances();
    }
    // The response of the table model: the open probability.
    static std::vector<float> run() {
        for (int t = 0; t < ul_length + 2; ++t) {
            fp_stim[0][t] = -0.06f;
            fp_stim[1][t] = 1.0e-6f;
        }
        fourstate(ul_length);
        return std::vector<float>(fp_output, fp_output + ul_length);
    }
    static int stateNamed(const std::string& name) {
        for (int s = 1; s <= NUM_STATES; ++s)
            if (name == tableStateLabel[s]) return s;
        return 0;
    }
    // The exported file of the table with its states listed in `order`.
    std::string exportedReordered(const std::vector<int>& order, bool positions, float rates = 1.0f) {
        const std::string path = tmp.path("exported.mdl");
        EXPECT_TRUE(exportQubModel(path));
        QubModel w;
        EXPECT_TRUE(readQubModel(path, w));
        return tmp.writeText("reordered.mdl", testing::reorderedQubText(w, order, positions, rates));
    }
    // The row of the waveform tables listed for table rate i -> j.
    static int waveRow(int i, int j) {
        int codes[FIT_LIMIT_ROWS] = {};
        waveCandidateCodes(codes);
        keepWaveLimitsWithRates(codes);
        for (int v = 1; v <= WAVE_FIT_PARAMETERS; ++v)
            if (codes[v] == 10000 + 100 * i + j) return v;
        return 0;
    }
};

// The chain C1-C2-O and a ladder of six states, exported and listed in
// other orders, with their positions and without: each file reads back as
// the same model, its names, monitored states, conductances and rates on
// the same states, its response the same.
TEST_F(QubMeaning, StatesListedInAnotherOrderReadBackAsTheSameModel) {
    struct Scheme {
        const char* name;
        std::vector<std::tuple<int, int, float, float>> rates;
        std::map<int, std::string> names;
        std::vector<int> open;
        std::vector<std::vector<int>> orders;
    };
    const Scheme schemes[] = {
        {"chain", {{1, 2, 500.0f, 300.0f}, {2, 3, 800.0f, 100.0f}}, {{1, "C1"}, {2, "C2"}, {3, "O"}}, {3},
         {{3, 2, 1}, {2, 3, 1}}},
        {"ladder",
         {{1, 2, 2000.0f, 30.0f}, {2, 3, 1000.0f, 60.0f}, {6, 7, 2100.0f, 31.0f}, {7, 8, 1050.0f, 62.0f},
          {1, 6, 500.0f, 5.0f}, {2, 7, 1100.0f, 6.0f}, {3, 8, 1200.0f, 7.0f}},
         {{1, "C1"}, {2, "C2"}, {3, "C3"}, {6, "O1"}, {7, "O2"}, {8, "O3"}},
         {6, 7, 8},
         {{6, 5, 4, 3, 2, 1}, {4, 1, 6, 2, 5, 3}, {3, 2, 1, 6, 5, 4}}},
    };
    for (const Scheme& s : schemes)
        for (const std::vector<int>& order : s.orders)
            for (bool positions : {true, false}) {
                SCOPED_TRACE(std::string(s.name) + (positions ? " with positions, order " : " without, order ") +
                             std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
                model(s.rates, s.names, s.open);
                const std::vector<float> before = run();
                const std::string file = exportedReordered(order, positions);
                uit::clearPopups();
                ASSERT_TRUE(importQubModel(file));
                EXPECT_TRUE(uit::popups().empty()) << uit::popups().front().text;
                for (const auto& [old, name] : s.names) {
                    const int now = stateNamed(name);
                    ASSERT_NE(now, 0) << name;
                    const bool open = std::count(s.open.begin(), s.open.end(), old) > 0;
                    EXPECT_EQ(monitoredstate[now], open ? 1 : 0) << name;
                    EXPECT_EQ(conductance[now], open ? 20.0f : 0.0f) << name;
                    EXPECT_EQ(f_initialconditions[now], old == s.names.begin()->first ? 1.0f : 0.0f) << name;
                }
                for (auto [i, j, ij, ji] : s.rates) {
                    const int a = stateNamed(s.names.at(i)), b = stateNamed(s.names.at(j));
                    EXPECT_EQ(Tk[a][b], ij) << s.names.at(i) << " -> " << s.names.at(j);
                    EXPECT_EQ(Tk[b][a], ji) << s.names.at(j) << " -> " << s.names.at(i);
                }
                const std::vector<float> after = run();
                float worst = 0.0f;
                for (std::size_t t = 0; t < before.size(); ++t) worst = std::max(worst, std::fabs(after[t] - before[t]));
                EXPECT_LT(worst, 1e-5f);
                EXPECT_GT(*std::max_element(before.begin(), before.end()), 0.01f);
            }
}

// A chain C - O - C whose file draws no states and whose rates were changed
// fits the table's states both ways round: what named a state is cleared,
// and the message says the file does not tell which state is which.
TEST_F(QubMeaning, AFileThatDoesNotTellItsStatesClearsWhatNamedThemAndSaysWhy) {
    model({{1, 2, 100.0f, 10.0f}, {3, 2, 200.0f, 20.0f}}, {{1, "Ca"}, {2, "O"}, {3, "Cb"}}, {2});
    openstate = 2;
    const std::string file = exportedReordered({3, 2, 1}, false, 2.0f);
    uit::clearPopups();
    ASSERT_TRUE(importQubModel(file));
    EXPECT_EQ(stateNamed("O"), 0);
    EXPECT_EQ(monitoredstate[2], 0);
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].title, "! Warning");
    EXPECT_EQ(uit::popups()[0].text,
              "The states of the QUB model file " + file +
                  " are not known to be those of the model it replaces (they are not drawn where the export draws "
                  "the model's states, and their connections fit the rate table's states in more than one way, so "
                  "the file does not tell which state is which), so what named a state of the model was cleared: "
                  "the name \"Ca\" of state 1; the name \"O\" of state 2; the name \"Cb\" of state 3; monitored "
                  "state 2; the parameter file's open state 2.");
    // the rates are the file's, on its states
    EXPECT_EQ(Tk[1][2], 400.0f);
    EXPECT_EQ(Tk[3][2], 200.0f);
}

// States 2, 3 and 5 (C, O, D) become 1, 2 and 3, or, listed backwards, 3, 2
// and 1: the limits, fixed flag and seed of C -> O go with C -> O, whether
// the rows were already given to their rates or stand as a parameter file
// left them (in the order of the list).
TEST_F(QubMeaning, WaveformFitLimitsFollowTheirRatesToTheFilesNumbers) {
    for (bool given : {true, false})
        for (bool backwards : {false, true}) {
            SCOPED_TRACE(std::string(given ? "rows given to rates" : "rows as stored") +
                         (backwards ? ", listed backwards" : ""));
            model({{2, 3, 400.0f, 40.0f}, {3, 5, 300.0f, 30.0f}}, {{2, "C"}, {3, "O"}, {5, "D"}}, {3});
            clearWaveRows();
            // rows of the list k2,3 k3,2 k3,5 k5,3
            const int co = 1, od = 3;
            if (given) {
                ASSERT_EQ(waveRow(2, 3), co);
            }
            wave_hiloparameter[co][0] = 111.0;
            wave_hiloparameter[co][1] = 222.0;
            wave_fixedvar[co] = 1;
            wave_fvparameters[co] = 150.0;
            wave_hiloparameter[od][0] = 5.0;
            wave_hiloparameter[od][1] = 6.0;
            wave_fvparameters[od] = 5.5;
            const std::vector<int> order = backwards ? std::vector<int>{3, 2, 1} : std::vector<int>{1, 2, 3};
            uit::clearPopups();
            ASSERT_TRUE(importQubModel(exportedReordered(order, true)));
            EXPECT_TRUE(uit::popups().empty()) << uit::popups().front().text;
            const int c = stateNamed("C"), o = stateNamed("O"), d = stateNamed("D");
            ASSERT_EQ(c, backwards ? 3 : 1);
            const int rowCO = waveRow(c, o), rowOD = waveRow(o, d), rowOC = waveRow(o, c);
            ASSERT_NE(rowCO, 0);
            EXPECT_EQ(wave_hiloparameter[rowCO][0], 111.0);
            EXPECT_EQ(wave_hiloparameter[rowCO][1], 222.0);
            EXPECT_EQ(wave_fixedvar[rowCO], 1);
            EXPECT_EQ(wave_fvparameters[rowCO], 150.0);
            EXPECT_EQ(wave_hiloparameter[rowOD][0], 5.0);
            EXPECT_EQ(wave_fixedvar[rowOD], 0);
            EXPECT_EQ(wave_fvparameters[rowOD], 5.5);
            EXPECT_EQ(wave_hiloparameter[rowOC][0], 0.0);
            EXPECT_EQ(wave_fixedvar[rowOC], 0);
        }
}

// The rows shown on the fit-limits panel are taken from it and shown again
// moved; a rate whose state the file does not have loses its row, and the
// message says so.
TEST_F(QubMeaning, WaveformFitLimitsOnThePanelMoveAndThoseOfALostStateAreNamed) {
    model({{2, 3, 400.0f, 40.0f}}, {{2, "C"}, {3, "O"}}, {3});
    const std::string path = tmp.path("exported.mdl");
    ASSERT_TRUE(exportQubModel(path));
    // the table then gains state 5, whose rates have limits on the panel
    model({{2, 3, 400.0f, 40.0f}, {3, 5, 300.0f, 30.0f}}, {{2, "C"}, {3, "O"}}, {3});
    expmodel = 10;
    ui::setCtrlVal(panelHandleFitData, FITDATA_MODEL2D, 0);
    ASSERT_EQ(waveRow(5, 3), 4);
    SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
    ASSERT_EQ(fitLimitPanelGeneral, 0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_LOWER1 + 0, 111.0);   // k2,3
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_UPPER1 + 0, 222.0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_FIXED1 + 3, 1);       // k5,3
    uit::clearPopups();
    ASSERT_TRUE(importQubModel(path));
    std::string name;
    double lower = 0.0;
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_NAME1, name);
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_LOWER1, lower);
    EXPECT_EQ(name, "K1,2");
    EXPECT_EQ(lower, 111.0);
    EXPECT_EQ(waveRow(1, 2), 1);
    EXPECT_EQ(wave_hiloparameter[1][1], 222.0);
    for (int v = 1; v <= 2; ++v) EXPECT_EQ(wave_fixedvar[v], 0) << v;
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].text,
              "The QUB model file numbers the states that have rates 1, 2, 3 ... without gaps (state 2 is now 1, 3 "
              "is now 2). What named a state the file does not have was cleared: the waveform-fit limits, seed and "
              "fixed flag of k5,3.");
    expmodel = 1;
}

// Valences with the voltage dependence off (mode 0) or in the mode that
// changes no rate (2) are written as no voltage dependence, and the export
// says so, with the dependence on drugs 2 to 6 it cannot hold; the import
// gives the same response.
TEST_F(QubMeaning, TheFileHoldsWhatTheModelDoesAndTheExportSaysWhatItCannotHold) {
    model({{1, 2, 500.0f, 300.0f}, {2, 3, 800.0f, 100.0f}}, {{1, "C1"}, {2, "C2"}, {3, "O"}}, {3});
    Tkvi[1][2] = 0;
    Tkv1[1][2] = 0.8f;
    Tkvi[2][1] = 2;
    Tkv1[2][1] = 0.5f;
    Tkvi[2][3] = 1;
    Tkv1[2][3] = 0.3f;
    Tkc1[2][3] = 1;
    SetupKTabkeConc();
    const std::vector<float> before = run();
    const std::string path = tmp.path("volt.mdl");
    const std::string says = "A QUB model file holds the dependence of a rate on drug 1 and on the voltage only, so " +
                             path + " was written without ";
    uit::clearPopups();
    ASSERT_TRUE(exportQubModel(path));
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].title, "! Warning");
    EXPECT_EQ(uit::popups()[0].text, says + "the valence 0.8 of k1,2, kept while its voltage dependence is off; the "
                                            "voltage mode 2 of k2,1, which changes no rate.");
    ASSERT_TRUE(importQubModel(path));
    EXPECT_EQ(Tkvi[1][2], 0);
    EXPECT_EQ(Tkvi[2][1], 0);
    EXPECT_EQ(Tkvi[2][3], 1);
    EXPECT_EQ(Tkv1[2][3], 0.3f);
    EXPECT_EQ(Tkc1[2][3], 1);
    EXPECT_EQ(run(), before);

    // the dependence on drugs 2 to 6
    Tkc3[1][2] = 1;
    Tkc5[1][2] = 1;
    Tkc2[3][2] = 1;
    Tkc6[5][6] = 1;   // of a rate of 0: nothing to lose
    SetupKTabkeConc();
    uit::clearPopups();
    ASSERT_TRUE(exportQubModel(path));
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].text, says + "the dependence of k1,2 on drugs 3, 5; the dependence of k3,2 on drug 2.");
}

// A rate of 9.72e-5 and a conductance of 0.1234567 pS come back as the
// floats they were.
TEST_F(QubMeaning, SmallRatesAndConductancesComeBackExactly) {
    model({{1, 2, 9.72e-5f, 1.234567e-5f}, {2, 3, 800.0f, 3.0e-7f}}, {{1, "C1"}, {2, "C2"}, {3, "O"}}, {3});
    conductance[3] = 0.1234567f;
    conductance[2] = 1.0e-3f;
    SetConductances();
    f_voltage = -47.3f;
    f_voltage_rev = 12.1f;
    const std::string path = tmp.path("small.mdl");
    ASSERT_TRUE(exportQubModel(path));
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) Tk[i][j] = 0.0f;
    conductance[3] = conductance[2] = 0.0f;
    ASSERT_TRUE(importQubModel(path));
    EXPECT_EQ(Tk[1][2], 9.72e-5f);
    EXPECT_EQ(Tk[2][1], 1.234567e-5f);
    EXPECT_EQ(Tk[3][2], 3.0e-7f);
    EXPECT_EQ(conductance[3], 0.1234567f);
    EXPECT_EQ(conductance[2], 1.0e-3f);
}

}  // namespace
}  // namespace ivale
