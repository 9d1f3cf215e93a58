// Clearing the model (either form or both, after a "?" question) and copying
// it between the grid and the rate table; a model simulated in the table
// form gives the trace of the same model in the grid form, and a run of one
// form leaves the other as it was.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/main_panel.h"
#include "core/q_panel.h"
#include "engine/random_numbers.h"
#include "model/working_rates.h"
#include "core/settings_panels.h"
#include "core/simulation_run.h"
#include "model/conductances.h"
#include "model/dependence.h"
#include "model/model_transfer.h"
#include "tests/ratetable/table_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

class Transfer : public TableFixture {
protected:
    // A populated model in both forms, shown on the panels.
    void populate() {
        gridRates(1, 2, 100.0, 20.0);
        gridRates(2, 3, 50.0, 5.0);
        kconc2[1][2] = 1;
        kivolt[2][3] = 1;
        kvolt1[2][3] = 0.5f;
        kvolt2[3][2] = 0.25f;
        copyToField(State1Label, STATE_LABEL_SIZE, "C1");
        copyToField(State2Label, STATE_LABEL_SIZE, "C2");
        copyToField(State3Label, STATE_LABEL_SIZE, "O");
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j)
                if (i != j && (i + j) % 5 == 0) Tk[i][j] = 1.0f + i * j;
        Tkc6[4][11] = 1;
        Tkvi[11][4] = 2;
        Tkv1[11][4] = 1.25f;
        Tkv2[4][11] = 0.5f;
        copyToField(TState4Label, STATE_LABEL_SIZE, "table four");
        for (int s = 1; s <= 20; ++s) conductance[s] = s == 3 ? 20.0f : 0.0f;
        monitoredstate[3] = 1;
        ui::setCtrlVal(panelHandle, MAIN_MONITOR3, 1);
        copyToBuffer(cfgfilename, std::string("/tmp/model.mod"));
        copyToField(cfgdescription, CFG_DESCRIPTION_SIZE, "three-state test");
        ui::resetTextBox(panelHandle, MAIN_CFGFILENAME, cfgfilename);
        ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, cfgdescription);
        MDL_FILE = 1;
        version = 4;
        SetKValues();
        SetupModel();
        SetConductances();
        SetTableKValues();
        SetupKTabkeConc();
        SetTableStateNames();
        kload();
    }

    // Everything a clear may touch, grid form and table form apart, as text.
    static std::string gridState() {
        std::ostringstream s;
        s.precision(9);
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) {
                s << k[i][j] << ' ' << kivolt[i][j] << ' ' << kvolt1[i][j] << ' ' << kvolt2[i][j];
                for (int c = 1; c <= 6; ++c) s << ' ' << (*kconc[c])[i][j];
                s << ';';
            }
        for (int n = 1; n <= 31; ++n) s << *gridRateOn[n] << ' ' << *gridRateOff[n] << ';';
        for (int st = 1; st <= 20; ++st) {
            s << *stateSwitch[st] << iSonoff[st] << monitoredstate[st] << stateLabel[st] << '|'
              << text(panelHandle, MAIN_STATENAME1 + st - 1) << '|';
            int mon = -1;
            ui::getCtrlVal(panelHandle, MAIN_MONITOR1 + st - 1, mon);
            s << mon << ';';
        }
        s << cfgfilename << '|' << cfgdescription << '|' << text(panelHandle, MAIN_CFGFILENAME) << '|'
          << text(panelHandle, MAIN_CFGDESCRIPTION);
        return s.str();
    }
    static std::string tableState() {
        std::ostringstream s;
        s.precision(9);
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) {
                s << Tk[i][j] << ' ' << Tkvi[i][j] << ' ' << Tkv1[i][j] << ' ' << Tkv2[i][j];
                for (int c = 1; c <= 6; ++c) s << ' ' << (*Tkc[c])[i][j];
                if (i != j) s << ' ' << cell(i, j) << ' ' << indicator(i, j) << ' ' << cellColour(i, j);
                s << ';';
            }
        for (int st = 1; st <= 20; ++st)
            s << tableStateLabel[st] << '|' << text(panelHandleRates, RATES_NAME1 + st - 1) << ';';
        return s.str();
    }
    static std::string sharedState() {
        std::ostringstream s;
        for (int st = 1; st <= 20; ++st) {
            float shownG = -1.0f;
            ui::getCtrlVal(panelHandleConduct, CONDUCT_G1 + st - 1, shownG);
            s << conductance[st] << ' ' << shownG << ';';
        }
        s << MDL_FILE;
        return s.str();
    }
    static void menu(void (*command)(int, int, void*, int)) { command(0, 0, nullptr, 0); }
};

// ---------------------------------------------------------------- clearing

TEST_F(Transfer, AnsweringNoLeavesEverything) {
    populate();
    const std::string grid = gridState(), table = tableState(), shared = sharedState();
    for (auto command : {FxnClearModel, FxnClear2DModel, FxnClearTModel}) {
        ui::test::clearPopups();
        ui::test::queueNo();
        menu(command);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::popups()[0].title, "?");
        EXPECT_TRUE(gridState() == grid);
        EXPECT_TRUE(tableState() == table);
        EXPECT_TRUE(sharedState() == shared);
    }
}

// The question speaks of the table's rates and dependence only: the state
// conductances, which the grid form uses too, stay (globals and panel).
TEST_F(Transfer, ClearingTheTableLeavesTheGridAndTheConductances) {
    populate();
    const std::string grid = gridState();
    const std::string shared = sharedState();
    ASSERT_EQ(conductance[3], 20.0f);
    ui::test::queueYes();
    menu(FxnClearTModel);
    EXPECT_TRUE(popupShown("?", "Are you sure you want to clear all Table rate constants and concentation dependence?"));
    EXPECT_TRUE(gridState() == grid);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            ASSERT_EQ(Tk[i][j], 0.0f);
            ASSERT_FALSE(KTableConc(i, j));
            ASSERT_EQ(Tkv1[i][j], 0.0f);
            ASSERT_EQ(Tkv2[i][j], 0.0f);
            if (i != j) {
                ASSERT_EQ(cell(i, j), 0.0f);
                ASSERT_EQ(indicator(i, j), 0);
                ASSERT_EQ(cellColour(i, j), TABLE_ZERO_COLOR);
            }
        }
    for (int s = 1; s <= 20; ++s) {
        EXPECT_STREQ(tableStateLabel[s], "");
        EXPECT_EQ(text(panelHandleRates, RATES_NAME1 + s - 1), "");
    }
    EXPECT_EQ(conductance[3], 20.0f);
    EXPECT_EQ(MDL_FILE, 0);
    EXPECT_EQ(sharedState(), shared.substr(0, shared.rfind(';') + 1) + "0") << "conductances kept, shown as before";
}

TEST_F(Transfer, ClearingTheGridLeavesTheTable) {
    populate();
    const std::string table = tableState();
    ui::test::queueYes();
    menu(FxnClear2DModel);
    EXPECT_EQ(popupsTitled("?"), 1);
    EXPECT_TRUE(tableState() == table);
    for (int n = 1; n <= 31; ++n) EXPECT_EQ(*gridRateOn[n] + *gridRateOff[n], 0.0);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) ASSERT_FALSE(gridRateDependent(i, j) || k[i][j] != 0.0f || kvolt2[i][j] != 0.0f);
    for (int s = 1; s <= 20; ++s) {
        EXPECT_EQ(*stateSwitch[s] + iSonoff[s] + monitoredstate[s], 0);
        EXPECT_STREQ(stateLabel[s], "");
        EXPECT_EQ(text(panelHandle, MAIN_STATENAME1 + s - 1), "");
        EXPECT_EQ(conductance[s], 0.0f);
    }
    EXPECT_STREQ(cfgfilename, "");
    EXPECT_STREQ(cfgdescription, "");
    EXPECT_EQ(text(panelHandle, MAIN_CFGFILENAME), "");
    EXPECT_EQ(MDL_FILE, 0);
}

TEST_F(Transfer, ClearingBothEmptiesEverything) {
    populate();
    ui::test::queueYes();
    menu(FxnClearModel);
    EXPECT_TRUE(popupShown("?", "Clear all parameters in BOTH 2D and 3D models?"));
    const std::string cleared = gridState() + tableState() + sharedState();
    // the same text as a model that never held anything, with empty names
    SetUp();
    for (int s = 1; s <= 20; ++s) tableStateLabel[s][0] = '\0';
    version = 4;
    SetTableStateNames();
    EXPECT_TRUE(gridState() + tableState() + sharedState() == cleared);
    EXPECT_STREQ(cfgfilename, "");
    EXPECT_EQ(popupsTitled("?"), 0);
}

// ---------------------------------------------------------------- transfer

TEST_F(Transfer, GridIntoTableTakesTheLiveLinksAndAllDependence) {
    populate();
    gridRates(3, 8, 7.0, 9.0);
    setStateSwitch(8, 0);  // a link to a switched-off state: 0 in the table
    kconc1[8][3] = 1;      // ... while its dependence is copied
    i_ModelInterface = 1;
    menu(FxnGetGraphModel);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_EQ(Tk[1][2], 100.0f);
    EXPECT_EQ(Tk[2][1], 20.0f);
    EXPECT_EQ(Tk[2][3], 50.0f);
    EXPECT_EQ(Tk[3][2], 5.0f);
    EXPECT_EQ(Tk[3][8], 0.0f);
    EXPECT_EQ(Tk[8][3], 0.0f);
    EXPECT_EQ(Tk[4][11], 0.0f);  // the old table is replaced whole
    EXPECT_EQ(Tkc2[1][2], 1);
    EXPECT_EQ(Tkvi[2][3], 1);
    EXPECT_EQ(Tkv1[2][3], 0.5f);
    EXPECT_EQ(Tkv2[3][2], 0.25f);
    EXPECT_EQ(Tkc6[4][11], 0);
    EXPECT_EQ(Tkc1[8][3], 1);
    EXPECT_EQ(indicator(8, 3), 1);
    EXPECT_EQ(cellColour(8, 3), TABLE_ZERO_COLOR);
    EXPECT_EQ(cell(1, 2), 100.0f);
    EXPECT_EQ(cellColour(1, 2), TABLE_RATE_COLOR);
    EXPECT_EQ(indicator(1, 2), 1);
    EXPECT_STREQ(TState3Label, "O");
    EXPECT_EQ(text(panelHandleRates, RATES_NAME2), "C2");
    EXPECT_STREQ(TState4Label, "");
    EXPECT_EQ(i_ModelInterface, 1);
    EXPECT_EQ(iS8onoff, 0);
    EXPECT_EQ(conductance[3], 20.0f);
}

TEST_F(Transfer, TableIntoGridKeepsEveryLinkRateAndWarnsOfTheRest) {
    i_ModelInterface = 0;
    Tk[1][2] = 1000.0f;  // state 1 has exits only: it stays in the model
    Tk[2][7] = 30.0f;
    Tk[7][2] = 40.0f;
    Tk[1][3] = -5.0f;    // negative, no grid link: dropped, and the warning names it
    Tkc3[2][7] = 1;
    Tkvi[7][2] = 1;
    Tkv1[7][2] = -0.75f;
    Tkv2[1][2] = 2.0f;
    Tkc5[1][3] = 1;
    SetTableKValues();
    SetupKTabkeConc();
    userSetValue(panelHandleRates, RATES_NAME7, "Open");  // typed, not yet read back
    ui::setCtrlVal(panelHandleRates, RATES_NAME2, std::string("Closed"));
    ui::displayPanel(panelHandleRates);
    menu(FxnSetGraphModel);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_TRUE(popupShown("! Warning", "All rate constants for 3D model do not transfer to 2D model.\n"
                                        "Not carried into the grid: the rate 1 -> 3 (-5)."));
    EXPECT_EQ(K1on, 1000.0);
    EXPECT_EQ(K1off, 0.0);
    EXPECT_EQ(K6on, 30.0);   // link 6 joins 2 and 7
    EXPECT_EQ(K6off, 40.0);
    for (int s = 1; s <= 20; ++s) {
        EXPECT_EQ(*stateSwitch[s], (s == 1 || s == 2 || s == 7) ? 1 : 0) << s;
        EXPECT_EQ(iSonoff[s], *stateSwitch[s]);
    }
    EXPECT_EQ(k[1][3], 0.0f);
    EXPECT_EQ(k[1][2], 1000.0f);
    EXPECT_EQ(kconc3[2][7], 1);
    EXPECT_EQ(kivolt[7][2], 1);
    EXPECT_EQ(kvolt1[7][2], -0.75f);
    EXPECT_EQ(kvolt2[1][2], 2.0f);
    EXPECT_EQ(kconc5[1][3], 1);
    EXPECT_STREQ(State7Label, "Open");
    EXPECT_STREQ(State2Label, "Closed");
    EXPECT_STREQ(State3Label, "");  // the box showed the (empty) grid name
    EXPECT_EQ(text(panelHandle, MAIN_STATENAME7), "Open");
    double box = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K6OFF, box);
    EXPECT_EQ(box, 40.0);
    EXPECT_EQ(i_ModelInterface, 1);
    EXPECT_FALSE(shown(panelHandleRates));
    // the working matrix leaves no grid link out
    kload();
    EXPECT_EQ(k[1][2], 1000.0f);
    EXPECT_EQ(Tk[1][2], 1000.0f);  // the table stays as it was

    // rates with no place in the grid: one warning naming each
    ui::test::clearPopups();
    i_ModelInterface = 0;
    Tk[1][3] = 5.0f;
    Tk[4][4] = 2.0f;  // a diagonal entry counts as well
    Tk[20][1] = -3.0f;
    SetTableKValues();
    menu(FxnSetGraphModel);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_TRUE(popupShown("! Warning", "All rate constants for 3D model do not transfer to 2D model.\n"
                                        "Not carried into the grid: the rates 1 -> 3 (5), 4 -> 4 (2), 20 -> 1 (-3)."));
    EXPECT_EQ(k[1][3], 0.0f);
    EXPECT_EQ(iS3onoff, 0);
    EXPECT_EQ(iS20onoff, 0);
}

TEST_F(Transfer, GridTableGridRoundTripPreservesTheModel) {
    // rates that single precision holds exactly, on links across the lattice
    gridRates(1, 2, 1500.0, 125.5);
    gridRates(2, 7, 0.25, 3.0e4);
    gridRates(7, 6, 62.0, 8.0);
    gridRates(6, 1, 2.0, 0.0);
    gridRates(19, 20, 0.0009765625, 7.0);
    kconc1[1][2] = 1;
    kconc6[19][20] = 1;
    kivolt[2][7] = 1;
    kvolt1[2][7] = 0.8f;
    kivolt[7][2] = 2;
    kvolt2[6][7] = 1.5f;
    for (int s = 1; s <= 20; ++s) std::snprintf(stateLabel[s], STATE_LABEL_SIZE, "S%d", s * 3);
    SetKValues();
    SetupModel();
    kload();
    std::vector<double> on(32), off(32);
    for (int n = 1; n <= 31; ++n) {
        on[n] = *gridRateOn[n];
        off[n] = *gridRateOff[n];
    }
    const std::string before = gridState();

    menu(FxnGetGraphModel);
    ui::test::queueYes();
    menu(FxnClear2DModel);
    for (int n = 1; n <= 31; ++n) ASSERT_EQ(*gridRateOn[n], 0.0);
    i_ModelInterface = 0;
    menu(FxnSetGraphModel);
    EXPECT_EQ(popupsTitled("! Warning"), 0);
    for (int n = 1; n <= 31; ++n) {
        EXPECT_EQ(*gridRateOn[n], on[n]) << n;
        EXPECT_EQ(*gridRateOff[n], off[n]) << n;
    }
    // the clear emptied the parameter file's name; all else is as before
    kload();
    EXPECT_TRUE(gridState() == before);
}

// ---------------------------------------------------------------- separate forms

// The two forms keep their own rates and dependence: a published grid model
// (its binding rates flagged for drug 1) responds the same after a model
// entered in the rate table was run and its Q matrix solved, and keeps every
// rate, flag and valence, so that a parameter file saved then holds it whole.
TEST_F(Transfer, ARateTableRunBetweenTwoGridRunsLeavesTheGridModelAsItWas) {
    auto run = [] {
        ui::test::clearPopups();
        fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        EXPECT_TRUE(ui::test::popups().empty()) << ui::test::lastPopup().text;
        return std::vector<float>(fp_output, fp_output + ul_length);
    };
    auto drugFlags = [] {
        int n = 0;
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= 20; ++j) n += kconc1[i][j] != 0;
        return n;
    };
    ui::displayPanel(panelHandlePubMod);
    ui::test::queueYes();
    ASSERT_EQ(ui::test::userSetValue(panelHandlePubMod, PUBMOD_MODELLIST, 100), 0);   // AChR-CH82
    ui::test::clearAnswers();
    ASSERT_EQ(i_ModelInterface, 1);
    ASSERT_EQ(drugFlags(), 3);
    const std::vector<float> before = run();
    ASSERT_TRUE(std::all_of(before.begin(), before.end(), [](float v) { return std::isfinite(v); }));
    ASSERT_GT(*std::max_element(before.begin(), before.end()), 0.0f);
    kload();
    const std::string grid = gridState();

    // The rate table: a two-state model of its own, with no dependence.
    menu(FxnTableModel);
    ASSERT_EQ(i_ModelInterface, 0);
    ui::test::queueYes();
    menu(FxnClearTModel);
    userSetValue(panelHandleRates, tableRateCell(1, 2), 1000.0);
    userSetValue(panelHandleRates, tableRateCell(2, 1), 100.0);
    const std::vector<float> table = run();
    EXPECT_NE(table, before);
    EXPECT_EQ(SolveQ(0, 1), 0);
    menu(FxnMainModel);
    ASSERT_EQ(i_ModelInterface, 1);

    EXPECT_EQ(drugFlags(), 3);
    EXPECT_EQ(run(), before);
    kload();
    EXPECT_TRUE(gridState() == grid);

    // And the other way round: a table model with a drug-flagged rate and a
    // voltage-dependent one responds the same, and keeps every rate, flag
    // and valence, after a run of the published grid model between.
    menu(FxnTableModel);
    userSetValue(panelHandleRates, tableRateCell(2, 3), 300.0);
    userSetValue(panelHandleRates, tableRateCell(3, 2), 50.0);
    Tkc1[1][2] = 1;
    Tkvi[3][2] = 1;
    Tkv1[3][2] = 0.8f;
    SetupKTabkeConc();
    conductance[3] = 20.0f;
    monitoredstate[3] = 1;
    SetConductances();
    const std::vector<float> tableBefore = run();
    ASSERT_GT(*std::max_element(tableBefore.begin(), tableBefore.end()), 0.0f);
    const std::string tableModel = tableState();
    menu(FxnMainModel);
    EXPECT_EQ(run(), before);
    menu(FxnTableModel);
    EXPECT_TRUE(tableState() == tableModel);
    EXPECT_EQ(run(), tableBefore);
}

// ---------------------------------------------------------------- simulation

// A four-state loop 1 - 2 - 7 - 6 with a drug on 1 -> 2 and voltage on 7 -> 6.
class SameModelBothForms : public Transfer {
protected:
    static constexpr float DRUG = 2.0e-6f;   // M
    static constexpr float VOLTS = -0.06f;
    void SetUp() override {
        Transfer::SetUp();
        gridRates(1, 2, 5.0e8, 200.0);
        gridRates(2, 7, 800.0, 150.0);
        gridRates(7, 6, 300.0, 60.0);
        gridRates(6, 1, 40.0, 90.0);
        kconc1[1][2] = 1;
        kivolt[7][6] = 1;
        kvolt1[7][6] = 0.7f;
        SetKValues();
        SetupModel();
        for (int s = 1; s <= 20; ++s) f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
        conductance[7] = 10.0f;
        monitoredstate[7] = 1;
        SetConductances();
        ul_numevents = 200;
        plainRunSettings(2000, 0.01f);
        for (int t = 0; t < ul_length + 2; ++t) {
            fp_stim[0][t] = VOLTS;
            fp_stim[1][t] = DRUG;
        }
    }
    struct Trace {
        std::vector<float> out;
        std::vector<std::vector<float>> occ;
    };
    static Trace run(int method) {
        i_IntegrateMonteCarlo = method;
        SetModValues();
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        gaussrand_reset();
        fourstate(ul_length);
        Trace t;
        t.out.assign(fp_output, fp_output + ul_length);
        for (int s : {1, 2, 6, 7}) t.occ.emplace_back(y[s] + 1, y[s] + 1 + ul_length);
        return t;
    }
};

TEST_F(SameModelBothForms, TableFormRunGivesTheGridFormTrace) {
    for (int method : {0, 1, 2}) {
        i_ModelInterface = 1;
        ui::test::clearPopups();
        const Trace grid = run(method);
        EXPECT_EQ(DATAPRESENT, 1);
        EXPECT_TRUE(ui::test::popups().empty()) << ui::test::lastPopup().text;

        menu(FxnGetGraphModel);
        i_ModelInterface = 0;
        const Trace table = run(method);
        EXPECT_EQ(DATAPRESENT, 1);
        EXPECT_TRUE(ui::test::popups().empty()) << ui::test::lastPopup().text;
        ASSERT_EQ(grid.out.size(), table.out.size());
        EXPECT_EQ(grid.out, table.out) << "method " << method;
        EXPECT_EQ(grid.occ, table.occ) << "method " << method;
        // and back: the grid model that the table gives runs the same again
        menu(FxnSetGraphModel);
        EXPECT_EQ(i_ModelInterface, 1);
        const Trace back = run(method);
        EXPECT_EQ(back.out, grid.out) << "method " << method;
    }
}

TEST_F(SameModelBothForms, TableFormTraceIsTheSolutionOfItsQMatrix) {
    menu(FxnGetGraphModel);
    i_ModelInterface = 0;
    f_integrationsteps = 0.0005f;
    const Trace table = run(0);
    // The Q matrix of the four states under the constant stimulus, in double.
    const int states[4] = {1, 2, 6, 7};
    Eigen::Matrix4d q = Eigen::Matrix4d::Zero();
    auto rate = [](int a, int b) {
        double r = Tk[a][b];
        if (Tkc1[a][b]) r *= DRUG;
        if (Tkvi[a][b] == 1) r *= std::exp(11603.0 * Tkv1[a][b] * VOLTS / (25.0 + 273.16));
        return r;
    };
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
            if (a != b) q(a, b) = rate(states[a], states[b]);
    for (int a = 0; a < 4; ++a) q(a, a) = -q.row(a).sum();
    const Eigen::Vector4d p0(1.0, 0.0, 0.0, 0.0);
    for (int sample : {100, 500, 1999}) {
        const Eigen::Vector4d p = (q.transpose() * (sample * 0.01 / 1000.0)).exp() * p0;
        for (int a = 0; a < 4; ++a)
            EXPECT_NEAR(table.occ[a][sample], p(a), 2e-5) << "state " << states[a] << " sample " << sample;
        EXPECT_NEAR(table.out[sample], p(3), 2e-5);
    }
}

}  // namespace
}  // namespace ivale
