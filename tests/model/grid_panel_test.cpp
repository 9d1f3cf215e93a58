// The grid model on the main panel, driven through the headless front end:
// state switches and link visibility, rate boxes, Kd labels, the dependence
// panel in both model forms, conductances and start occupancies.
#include <gtest/gtest.h>

#include <string>

#include "shared/shared_state.h"
#include "core/startup.h"
#include "model/conductances.h"
#include "model/dependence.h"
#include "model/grid_links.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/ratetable_state.h"
#include "tests/model/panel_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

class GridPanel : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_GRID_STATES; ++s) setStateSwitch(s, 0);
        SetKValues();
        SetupModel();
    }
    bool visible(int ctrl) {
        int v = -1;
        ui::getCtrlAttribute(panelHandle, ctrl, ui::ATTR_VISIBLE, v);
        return v == 1;
    }
    bool linkShown(int n) {
        const int controls[] = {MAIN_K1ON, MAIN_K1OFF, MAIN_DEP1ON, MAIN_DEP1OFF};
        int shown = 0;
        for (int c : controls) shown += visible(c + n - 1);
        EXPECT_TRUE(shown == 0 || shown == 4) << "link " << n << " partly shown";
        return shown == 4;
    }
    void toggleState(int s) { fireEvent(panelHandle, MAIN_ONOFF1 + s - 1, ui::EVENT_COMMIT); }
    std::string text(int panel, int ctrl) {
        std::string t;
        ui::getCtrlVal(panel, ctrl, t);
        return t;
    }
};

// A rate below 0 typed into a rate box is refused, naming the rate, as a
// rate a run cannot take is: the rate and its box stay as they were.
TEST_F(GridPanel, ANegativeRateTypedIsRefusedNamingIt) {
    for (int s : {1, 2}) toggleState(s);
    ASSERT_EQ(userSetValue(panelHandle, MAIN_K1ON, 1000.0), 0);
    ASSERT_EQ(userSetValue(panelHandle, MAIN_K1OFF, 50.0), 0);
    ASSERT_EQ(*gridRateOn[1], 1000.0);
    struct Typed {
        int box;
        const char* named;
    };
    for (const Typed& t : {Typed{MAIN_K1ON, "The rate from state 1 to state 2 cannot be -5 /s: a rate is never below "
                                            "0. It stays 1e+03."},
                           Typed{MAIN_K1OFF, "The rate from state 2 to state 1 cannot be -5 /s: a rate is never below "
                                             "0. It stays 50."}}) {
        ui::test::clearPopups();
        userSetValue(panelHandle, t.box, -5.0);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::popups()[0].title, "! Error");
        EXPECT_EQ(ui::test::popups()[0].text, t.named);
        double shown = 0.0;
        ui::getCtrlVal(panelHandle, t.box, shown);
        EXPECT_EQ(shown, t.box == MAIN_K1ON ? 1000.0 : 50.0);
    }
    EXPECT_EQ(*gridRateOn[1], 1000.0);
    EXPECT_EQ(*gridRateOff[1], 50.0);
}

// A value typed that a box's range or type changes is taken as the box
// takes it, and the user is told what it was taken as.
TEST_F(GridPanel, ATypedValueTheBoxChangesIsTold) {
    struct Typed {
        int panel, box;
        const char* text;
        double taken;
        const char* said;
    };
    const Typed typed[] = {
        {panelHandle, MAIN_INTSTEP, "1e-50", 0.0, "The value 1e-50 is too small for this box to hold: it was taken as"},
        {panelHandle, MAIN_NUMPOINTS, "2.5", 2.0,
         "The value 2.5 is not a whole number, which this box takes: it was taken as 2."},
        {panelHandleNoise, NOISE_STD, "-5", 0.0, "The value -5 is outside what this box takes (0"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        ui::test::clearPopups();
        ASSERT_EQ(userSetValue(t.panel, t.box, std::string(t.text)), 0);
        double value = -1.0;
        ui::getCtrlVal(t.panel, t.box, value);
        EXPECT_EQ(value, t.taken);
        ASSERT_FALSE(ui::test::popups().empty());
        EXPECT_EQ(ui::test::popups()[0].title, "! Warning");
        EXPECT_EQ(ui::test::popups()[0].text.rfind(t.said, 0), 0u) << ui::test::popups()[0].text;
    }
    // A value the box takes as typed says nothing.
    ui::test::clearPopups();
    userSetValue(panelHandleNoise, NOISE_STD, std::string("0.25"));
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(GridPanel, SwitchingAStateHidesAndRestoresItsLinksAndKeepsTheirRates) {
    for (int s : {6, 11, 12, 16}) toggleState(s);
    EXPECT_EQ(iS11onoff, 1);
    EXPECT_EQ(iSonoff[11], 1);
    for (int n : {14, 19, 23}) EXPECT_TRUE(linkShown(n)) << n;
    EXPECT_FALSE(linkShown(15));  // 7-12: state 7 is off
    userSetValue(panelHandle, MAIN_K23ON, 5.0);  // typed: the box callback reads the panel
    userSetValue(panelHandle, MAIN_K23OFF, 0.25);
    EXPECT_EQ(K23on, 5.0);
    EXPECT_EQ(K23off, 0.25);

    toggleState(11);
    EXPECT_EQ(iS11onoff, 0);
    EXPECT_EQ(iSonoff[11], 0);
    for (int n : {14, 19, 23}) EXPECT_FALSE(linkShown(n)) << n;
    int dimmed = 0;
    ui::getCtrlAttribute(panelHandle, MAIN_STATENAME11, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    GetKValues();  // hidden boxes are read too: the rates survive
    EXPECT_EQ(K23on, 5.0);
    EXPECT_EQ(K23off, 0.25);
    SetupModel();  // a refresh keeps the links of a switched-off state hidden
    EXPECT_FALSE(linkShown(23));

    toggleState(11);
    for (int n : {14, 19, 23}) EXPECT_TRUE(linkShown(n)) << n;
    double shownRate = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K23ON, shownRate);
    EXPECT_EQ(shownRate, 5.0);
    // every link is shown exactly when both of its states are on
    SetupModel();
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        EXPECT_EQ(linkShown(n), iSonoff[gridLinks[n].lower] && iSonoff[gridLinks[n].higher]) << n;
}

TEST_F(GridPanel, RefreshFollowsTheMethodAndTheMultipleSubunitMode) {
    auto dimmed = [](int ctrl) {
        int v = -1;
        ui::getCtrlAttribute(panelHandle, ctrl, ui::ATTR_DIMMED, v);
        return v;
    };
    MULTIPLESUBUNITS = 0;
    // adaptive method with five runs: runs box dimmed, run options undimmed
    ui::setCtrlVal(panelHandle, MAIN_METHOD, 2);
    ui::setCtrlVal(panelHandle, MAIN_NUMRUNS, 5);
    SetupModel();
    EXPECT_EQ(i_IntegrateMonteCarlo, 2);
    EXPECT_EQ(numpasses, 5);
    EXPECT_EQ(dimmed(MAIN_NUMRUNS), 1);
    EXPECT_EQ(dimmed(MAIN_RESEED), 1);
    EXPECT_EQ(dimmed(MAIN_AUTOANALYZE), 0);
    EXPECT_EQ(dimmed(MAIN_SHOWALL), 0);
    EXPECT_FALSE(visible(MAIN_INTSTEP));
    EXPECT_TRUE(visible(MAIN_RK5PREC));
    EXPECT_EQ(dimmed(MAIN_RKTABLE), 0);
    // fixed step: its box shown, the table command dimmed
    ui::setCtrlVal(panelHandle, MAIN_METHOD, 0);
    SetupModel();
    EXPECT_TRUE(visible(MAIN_INTSTEP));
    EXPECT_FALSE(visible(MAIN_RK5PREC));
    EXPECT_EQ(dimmed(MAIN_RKTABLE), 1);
    EXPECT_EQ(dimmed(MAIN_AUTOANALYZE), 1);
    // multiple subunits force one run without options and dim them
    MULTIPLESUBUNITS = 1;
    CALCEQUILPROB = 1;
    ui::setCtrlVal(panelHandle, MAIN_METHOD, 1);
    SetupModel();
    EXPECT_EQ(numpasses, 1);
    EXPECT_EQ(CALCEQUILPROB, 0);
    EXPECT_EQ(i_runinterval, 0);
    EXPECT_EQ(i_reseedsimulation, 0);
    int runs = 0;
    ui::getCtrlVal(panelHandle, MAIN_NUMRUNS, runs);
    EXPECT_EQ(runs, 1);
    for (int c : {MAIN_EQUILSTART, MAIN_NUMRUNS, MAIN_RUNINTERVAL, MAIN_RESEED, MAIN_AUTOANALYZE, MAIN_SHOWALL})
        EXPECT_EQ(dimmed(c), 1) << c;
    int stop = 0;
    ui::getCtrlVal(panelHandle, MAIN_STOP, stop);
    EXPECT_EQ(stop, 1);
    // switched off again: Monte Carlo's run options and Equil. start are
    // the user's once more
    MULTIPLESUBUNITS = 0;
    SetupModel();
    for (int c : {MAIN_EQUILSTART, MAIN_RUNINTERVAL, MAIN_RESEED, MAIN_SHOWALL, MAIN_MULTISUB})
        EXPECT_EQ(dimmed(c), 0) << c;
    i_runinterval = 1;
    i_reseedsimulation = 1;
    i_showalltraces = 1;
}

TEST_F(GridPanel, MoversAreExactInversesAndNamesAreCut) {
    K23on = 1.2345678901234567;
    K23off = 3e-9;
    copyToField(State5Label, STATE_LABEL_SIZE, "nineteen characters");
    SetKValues();
    K23on = K23off = 0.0;
    State5Label[0] = '\0';
    GetKValues();
    EXPECT_EQ(K23on, 1.2345678901234567);
    EXPECT_EQ(K23off, 3e-9);
    EXPECT_STREQ(State5Label, "nineteen characters");
    ui::setCtrlVal(panelHandle, MAIN_STATENAME6, "a name of twenty-six chars");
    GetKValues();
    EXPECT_STREQ(State6Label, "a name of twenty-si");
}

TEST(GridCallbacks, EveryFamilyMemberIsRegisteredUnderItsName) {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n)
        for (const std::string& name : {"FxnK" + std::to_string(n) + "on", "FxnK" + std::to_string(n) + "off",
                                        "FxnDepend" + std::to_string(n) + "On",
                                        "FxnDepend" + std::to_string(n) + "Off"})
            EXPECT_NE(ui::findCallback(name), nullptr) << name;
    for (int s = 1; s <= NUM_GRID_STATES; ++s)
        for (const std::string& name : {"OnOff_State_" + std::to_string(s), "FxnState" + std::to_string(s)})
            EXPECT_NE(ui::findCallback(name), nullptr) << name;
    for (int c = 1; c <= 6; ++c)
        for (const std::string& name : {"FxnDrug" + std::to_string(c) + "Box", "FxnDrug" + std::to_string(c) + "Text"})
            EXPECT_NE(ui::findCallback(name), nullptr) << name;
    EXPECT_EQ(ui::findCallback("FxnK32on"), nullptr);
    EXPECT_EQ(ui::findCallback("OnOff_State_21"), nullptr);
}

TEST_F(GridPanel, RightClickHelpTexts) {
    const struct {
        int ctrl;
        const char* text;
    } cases[] = {
        {MAIN_ONOFF1 + 6, "Make State 7 available for occupancy"},
        {MAIN_K1ON + 12, "Forward rate constant in s-1 or M-1s-1"},
        {MAIN_K1OFF + 30, "Backward rate constant in s-1 or M-1s-1"},
        {MAIN_DEP1ON + 3, "Displays a panel that alows you to impose concentrations and voltage dependence."},
        {MAIN_DEP1OFF, "Displays a panel that alows you to impose concentrations and voltage dependence."},
        {MAIN_MONITOR1 + 2,
         "State(s) to be displayed during simulation as a graph. When display \nunits are set to pS or "
         "pA, only states with non-zero conductance are displayed."},
    };
    for (const auto& c : cases) {
        ui::test::clearPopups();
        fireEvent(panelHandle, c.ctrl, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::lastPopup().title, "? Help");
        EXPECT_EQ(ui::test::lastPopup().text, c.text);
    }
}

TEST_F(GridPanel, KdLabelOfABindingStep) {
    for (int s : {1, 2}) toggleState(s);
    K1on = 1.0e6;
    K1off = 10.0;
    kconc1[1][2] = 1;
    SetKValues();
    SetupModel();
    EXPECT_EQ(K1on_conc, 1);
    EXPECT_EQ(K1off_conc, 0);
    EXPECT_TRUE(visible(MAIN_KD1));
    EXPECT_EQ(text(panelHandle, MAIN_KD1), "Kd=1.0e-05M");
    int color = -1;
    ui::getCtrlAttribute(panelHandle, MAIN_DEP1ON, ui::ATTR_LABEL_COLOR, color);
    EXPECT_EQ(color, 0x00FF00);
    ui::getCtrlAttribute(panelHandle, MAIN_DEP1OFF, ui::ATTR_LABEL_COLOR, color);
    EXPECT_EQ(color, 0x000000);
    // both dependent: forward / backward
    kivolt[2][1] = 1;
    SetupModel();
    EXPECT_EQ(text(panelHandle, MAIN_KD1), "Kd=1.0e+05M");
    // a zero rate keeps the old text; independent rates hide the label
    K1off = 0.0;
    SetKValues();
    SetupModel();
    EXPECT_EQ(text(panelHandle, MAIN_KD1), "Kd=1.0e+05M");
    kconc1[1][2] = 0;
    kivolt[2][1] = 0;
    SetupModel();
    EXPECT_FALSE(visible(MAIN_KD1));
    EXPECT_EQ(kdLabelText(1.0e6, 10.0, 1, 0), "Kd=1.0e-05M");
    EXPECT_EQ(kdLabelText(1.0e6, 10.0, 0, 0), "");
}

TEST_F(GridPanel, DependenceButtonWritesBackIntoTheFormItWasOpenedFrom) {
    // grid button while the table form is active: the grid form receives it
    i_ModelInterface = 0;
    fireEvent(panelHandle, MAIN_DEP1OFF + 14, ui::EVENT_COMMIT);  // link 15 backward: 12 -> 7
    EXPECT_EQ(currenttransition, 1207);
    int shown = 0;
    ui::getPanelAttribute(panelHandleConc, ui::ATTR_VISIBLE, shown);
    EXPECT_EQ(shown, 1);
    ui::setCtrlVal(panelHandleConc, CONC_DRUG1 + 1, 1);
    ui::setCtrlVal(panelHandleConc, CONC_DRUGNAME1 + 1, "GABA");
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(kconc2[12][7], 1);
    EXPECT_EQ(Tkc2[12][7], 0);
    EXPECT_STREQ(c_drug2, "GABA");
    EXPECT_EQ(K15off_conc, 1);  // the refresh after the exit
    // table indicator while the grid form is active: the table form receives it
    i_ModelInterface = 1;
    openTableDependence(3, 4);
    ui::setCtrlVal(panelHandleConc, CONC_DRUG1 + 2, 1);
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(Tkc3[3][4], 1);
    EXPECT_EQ(kconc3[3][4], 0);
    EXPECT_TRUE(tableRateDependent(3, 4));
    EXPECT_FALSE(gridRateDependent(3, 4));
    kconc2[12][7] = 0;
    Tkc3[3][4] = 0;
}

// A grid rate's dependence changed while the rate table runs is kept in
// the grid and does not run, and the user is told at once, as for a rate or
// a state switch; the dependence panel closed without a change, or a change
// while the grid runs, says nothing.
TEST_F(GridPanel, AGridDependenceChangedWhileTheTableRunsIsTold) {
    auto told = [] {
        for (const auto& p : ui::test::popups())
            if (p.text.find("does not run") != std::string::npos) return true;
        return false;
    };
    struct Case {
        int form;
        bool change;
        bool said;
    };
    for (const Case c : {Case{0, true, true}, Case{0, false, false}, Case{1, true, false}}) {
        SCOPED_TRACE(std::to_string(c.form) + (c.change ? " changed" : " unchanged"));
        i_ModelInterface = c.form;
        ui::test::clearPopups();
        fireEvent(panelHandle, MAIN_DEP1ON, ui::EVENT_COMMIT);  // link 1: 1 -> 2
        if (c.change) ui::setCtrlVal(panelHandleConc, CONC_DRUG1 + 3, 1);
        fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
        EXPECT_EQ(kconc4[1][2], c.change ? 1 : 0);
        EXPECT_EQ(Tkc4[1][2], 0);
        EXPECT_EQ(told(), c.said);
        kconc4[1][2] = 0;
    }
    i_ModelInterface = 1;
}

TEST_F(GridPanel, TheExitWritesOnlyTheLastOpenedValidRate) {
    // a second opener replaces the first: its edits are dropped
    fireEvent(panelHandle, MAIN_DEP1ON + 4, ui::EVENT_COMMIT);  // link 5: 1 -> 6
    ui::setCtrlVal(panelHandleConc, CONC_DRUG1, 1);
    fireEvent(panelHandle, MAIN_DEP1ON + 22, ui::EVENT_COMMIT);  // link 23: 11 -> 16
    EXPECT_EQ(currenttransition, 1116);
    int flag = -1;
    ui::getCtrlVal(panelHandleConc, CONC_DRUG1, flag);
    EXPECT_EQ(flag, 0);
    ui::setCtrlVal(panelHandleConc, CONC_DRUG1 + 5, 1);
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(kconc1[1][6], 0);
    EXPECT_EQ(kconc6[11][16], 1);
    kconc6[11][16] = 0;
    // a code that names no pair of distinct states writes nothing
    for (int code : {0, 505, 2101, 121}) {
        currenttransition = code;
        ui::setCtrlVal(panelHandleConc, CONC_DRUG1, 1);
        GetAllConcValues();
    }
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) ASSERT_EQ(kconc1[i][j], 0) << i << " " << j;
}

TEST_F(GridPanel, VoltageModesSurviveOpeningAndClosing) {
    auto roundTrip = [&](int mode, void (*edit)()) {
        kivolt[1][2] = mode;
        fireEvent(panelHandle, MAIN_DEP1ON, ui::EVENT_COMMIT);
        if (edit) edit();
        fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
        return kivolt[1][2];
    };
    auto switches = [&] {
        int v1 = -1, v2 = -1;
        ui::getCtrlVal(panelHandleConc, CONC_VOLT1, v1);
        ui::getCtrlVal(panelHandleConc, CONC_VOLT2, v2);
        return std::pair{v1, v2};
    };
    EXPECT_EQ(roundTrip(2, nullptr), 2);
    EXPECT_EQ(roundTrip(1, nullptr), 1);
    EXPECT_EQ(roundTrip(0, nullptr), 0);
    // an unknown mode (from a file) shows both switches off and stays stored
    kivolt[2][1] = 1;
    fireEvent(panelHandle, MAIN_DEP1OFF, ui::EVENT_COMMIT);  // leaves switch 1 on
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    kivolt[1][2] = 7;
    fireEvent(panelHandle, MAIN_DEP1ON, ui::EVENT_COMMIT);
    EXPECT_EQ(switches(), (std::pair{0, 0}));
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(kivolt[1][2], 7);
    // the user's changes are written
    EXPECT_EQ(roundTrip(7, [] { ui::setCtrlVal(panelHandleConc, CONC_VOLT1, 1); }), 1);
    EXPECT_EQ(roundTrip(2, [] { ui::setCtrlVal(panelHandleConc, CONC_VOLT2, 0); }), 0);
    EXPECT_EQ(roundTrip(1, [] { ui::setCtrlVal(panelHandleConc, CONC_VOLT1, 0); }), 0);
    EXPECT_EQ(roundTrip(0, [] { ui::setCtrlVal(panelHandleConc, CONC_VOLT2, 1); }), 2);
    kivolt[1][2] = kivolt[2][1] = 0;
}

TEST_F(GridPanel, VoltageFactorTexts) {
    kvolt1[1][2] = 1.0f;
    temperature = 25.0f;
    fireEvent(panelHandle, MAIN_DEP1ON, ui::EVENT_COMMIT);
    // a = 11603 / 298.16 = 38.91535 per volt, its reciprocal 0.025697 V
    EXPECT_EQ(text(panelHandleConc, CONC_VOLTTEXT), "Voltage    kv=k exp(38.91535 Vh)");
    EXPECT_EQ(text(panelHandleConc, CONC_VOLTTEXT2), "Voltage    kv=k exp(Vh / 0.02570)");
    ui::setCtrlVal(panelHandleConc, CONC_VALENCE, 2.0);
    ui::setCtrlVal(panelHandleConc, CONC_TEMPERATURE, 36.84);
    fireEvent(panelHandleConc, CONC_VALENCE, ui::EVENT_COMMIT);
    EXPECT_EQ(text(panelHandleConc, CONC_VOLTTEXT), "Voltage    kv=k exp(74.85806 Vh)");
    EXPECT_FLOAT_EQ(temperature, 36.84f);
    EXPECT_EQ(kvolt1[1][2], 1.0f);  // stored only at the exit
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(kvolt1[1][2], 2.0f);
    // Valence 0: no voltage dependence, and no voltage per e-fold to show.
    fireEvent(panelHandle, MAIN_DEP1ON, ui::EVENT_COMMIT);
    ui::setCtrlVal(panelHandleConc, CONC_VALENCE, 0.0);
    fireEvent(panelHandleConc, CONC_VALENCE, ui::EVENT_COMMIT);
    EXPECT_EQ(text(panelHandleConc, CONC_VOLTTEXT), "Voltage    kv=k exp(0.00000 Vh)");
    EXPECT_EQ(text(panelHandleConc, CONC_VOLTTEXT2), "Voltage    kv=k (no voltage dependence)");
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    kvolt1[1][2] = 0.0f;
    temperature = 25.0f;
}

TEST_F(GridPanel, ConductanceLabelsFollowTheConductancePanel) {
    conductance[3] = 0.4f;
    conductance[4] = 0.0f;
    conductance[5] = 25.0f;
    fireEvent(panelHandle, MAIN_CONDUCTSET, ui::EVENT_COMMIT);
    EXPECT_TRUE(visible(MAIN_GLABEL3));  // reads 0pS but the state conducts
    EXPECT_EQ(text(panelHandle, MAIN_GLABEL3), "0pS\n");
    EXPECT_FALSE(visible(MAIN_GLABEL4));
    EXPECT_EQ(text(panelHandle, MAIN_GLABEL5), "25pS\n");
    ui::setCtrlVal(panelHandleConduct, CONDUCT_G4, 12.5f);
    fireEvent(panelHandleConduct, CONDUCT_CLOSE, ui::EVENT_COMMIT);
    EXPECT_EQ(conductance[4], 12.5f);
    EXPECT_TRUE(visible(MAIN_GLABEL4));
    EXPECT_EQ(text(panelHandle, MAIN_GLABEL4), "12pS\n");  // %.0f rounds half to even
    for (int s = 1; s <= 20; ++s) conductance[s] = 0.0f;
    SetConductances();
}

TEST_F(GridPanel, StartOccupancyCheckRunsOnTheTypedValuesAtClose) {
    MULTIPLESUBUNITS = 0;
    for (int s = 1; s <= 20; ++s) f_initialconditions[s] = 0.0f;
    const struct {
        int states;
        float value;
        int multipleSubunits;
        bool alarm;
    } cases[] = {{10, 0.1f, 0, false}, {5, 0.2f, 0, false}, {4, 0.25f, 0, false},
                 {4, 0.3f, 0, true},   {20, 0.1f, 1, false}, {20, 0.0f, 0, false}};
    for (const auto& c : cases) {
        MULTIPLESUBUNITS = c.multipleSubunits;
        ui::test::clearPopups();
        fireEvent(panelHandle, MAIN_STARTSTATE, ui::EVENT_COMMIT);
        fireEvent(panelHandleInitCond, INITCOND_CLEAR, ui::EVENT_COMMIT);
        for (int s = 1; s <= c.states; ++s) userSetValue(panelHandleInitCond, INITCOND_P1 + s - 1, double(c.value));
        EXPECT_TRUE(ui::test::popups().empty());  // nothing at opening
        fireEvent(panelHandleInitCond, INITCOND_CLOSE, ui::EVENT_COMMIT);
        EXPECT_EQ(f_initialconditions[1], c.value);
        EXPECT_EQ(ui::test::popups().size(), c.alarm ? 1u : 0u) << c.states << " x " << c.value;
        if (c.alarm) {
            EXPECT_EQ(ui::test::lastPopup().title, "! Error");
            EXPECT_EQ(ui::test::lastPopup().text, "Initial state starting proportions >1.0");
        }
    }
    for (int s = 1; s <= 20; ++s) f_initialconditions[s] = 0.0f;
    MULTIPLESUBUNITS = 1;
}

}  // namespace
}  // namespace ivale
