// A QUB model file exported and imported in the same program keeps the
// model's meaning: the file numbers the states that have rates 1, 2, 3 ...
// without gaps, and everything else that names a state (the table's state
// names, the monitored states, the rate and loop constraints) follows its
// state to the new number, or is cleared with one message saying what. The
// published models respond as before; the Loops panel's errors name the
// loop and the state or rate at fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "model/conductances.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "platform/ui/ui_test.h"
#include "ratetable/qub_model_commands.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "tests/ratetable/loop_error_text.h"
#include "tests/ratetable/table_fixture.h"
#include "tests/temp_folder.h"

namespace ivale {
namespace {

namespace uit = ui::test;
using uit::fireEvent;

class QubRoundTrip : public TableFixture {
protected:
    testing::TempFolder tmp;

    // The states of the rate table that have a rate into or out of them, in
    // order: the file's states 1, 2, 3 ...
    static std::vector<int> statesWithRates() {
        std::vector<int> states;
        for (int s = 1; s <= NUM_STATES; ++s) {
            bool any = false;
            for (int t = 1; t <= NUM_STATES; ++t) any = any || Tk[s][t] != 0.0f || Tk[t][s] != 0.0f;
            if (any) states.push_back(s);
        }
        return states;
    }
    // Exports the rate table and imports the file again, as File > Export
    // QUB and File > Import QUB do once the file is chosen.
    void roundTrip(const char* name) {
        const std::string path = tmp.path(name);
        ASSERT_TRUE(exportQubModel(path));
        ASSERT_TRUE(importQubModel(path));
    }
    static std::vector<float> run() {
        uit::clearPopups();
        fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        EXPECT_TRUE(uit::popups().empty()) << uit::popups().front().text;
        return std::vector<float>(fp_output, fp_output + ul_length);
    }
    // The error popups of the Loops panel's Done (no correction is taken).
    static std::vector<std::string> loopErrorsAtDone() {
        fireEvent(panelHandle, MAIN_LOOPSET, ui::EVENT_COMMIT);
        uit::clearPopups();
        for (int n = 0; n < NUM_LOOP_CONSTRAINTS; ++n) uit::queueNo();
        fireEvent(panelHandleLoop, LOOP_DONE, ui::EVENT_COMMIT);
        uit::clearAnswers();
        std::vector<std::string> errors;
        for (const auto& p : uit::popups())
            if (p.title == "! Error") errors.push_back(p.text);
        return errors;
    }
    static std::string loopError(int n, const std::string& fault) { return testing::loopErrorText(n, fault + "."); }
    static int box(int panel, int control) {
        int v = -1;
        ui::getCtrlVal(panel, control, v);
        return v;
    }
    static void tableRate(int i, int j, float rate) { Tk[i][j] = rate; }
    static void loop(int n, std::initializer_list<int> states, int i, int j) {
        int* r = iloopconstraints[n];
        std::fill(r, r + 11, 0);
        r[0] = 1;
        int p = 1;
        for (int s : states) r[p++] = s;
        r[9] = i;
        r[10] = j;
    }
};

// The seven published models, chosen from their list: exported and
// imported, each responds as before to its own protocol (fixed-step
// Runge-Kutta, open probability) within 1e-4 of its peak, every state name
// stands on the state it named, the open states are still the monitored
// ones, and the Loops panel finds no error where it found none before.
TEST_F(QubRoundTrip, EachPublishedModelKeepsItsResponseNamesAndLoops) {
    const struct {
        const char* id;
        int code;
    } models[] = {{"AChR-CH82", 100},  {"AChR-CHH03", 101}, {"Glysub-BURZ04", 450}, {"NMDA-DMS96", 900},
                  {"NMDA-LJ92", 901}, {"AMPA-DMS96", 601}, {"AMPA-RT92", 602}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.id);
        ui::displayPanel(panelHandlePubMod);
        uit::clearPopups();
        uit::queueYes();   // let the changes of the model before go, if asked
        ASSERT_EQ(uit::userSetValue(panelHandlePubMod, PUBMOD_MODELLIST, m.code), 0);
        uit::clearAnswers();
        ASSERT_EQ(i_IntegrateMonteCarlo, 0);
        ASSERT_EQ(i_pApS, 3);

        const std::vector<float> before = run();
        const float peak = *std::max_element(before.begin(), before.end());
        ASSERT_GT(peak, 0.0f);
        std::map<int, std::string> names;
        std::map<int, int> monitored;
        const std::vector<int> states = statesWithRates();
        for (int s : states) {
            names[s] = tableStateLabel[s];
            monitored[s] = monitoredstate[s];
            EXPECT_FALSE(names[s].empty()) << s;
        }
        const std::vector<std::string> errorsBefore = loopErrorsAtDone();

        uit::clearPopups();
        roundTrip("model.mdl");
        EXPECT_TRUE(uit::popups().empty()) << uit::popups().front().text;
        EXPECT_EQ(i_ModelInterface, 0);

        for (std::size_t q = 0; q < states.size(); ++q) {
            const int now = static_cast<int>(q) + 1;
            EXPECT_EQ(std::string(tableStateLabel[now]), names[states[q]]) << "state " << states[q] << " is " << now;
            EXPECT_EQ(monitoredstate[now], monitored[states[q]]) << "state " << states[q] << " is " << now;
        }
        for (int s = static_cast<int>(states.size()) + 1; s <= NUM_STATES; ++s) {
            EXPECT_STREQ(tableStateLabel[s], "") << s;
            EXPECT_EQ(monitoredstate[s], 0) << s;
        }

        const std::vector<float> after = run();
        ASSERT_EQ(after.size(), before.size());
        double worst = 0.0;
        for (std::size_t t = 0; t < before.size(); ++t)
            worst = std::max(worst, std::fabs(static_cast<double>(after[t]) - before[t]));
        EXPECT_LE(worst, 1e-4 * peak) << "peak " << peak;

        EXPECT_EQ(loopErrorsAtDone(), errorsBefore);
        EXPECT_TRUE(errorsBefore.empty());
    }
}

// A table model whose states 3, 4, 7 and 8 are unused, with a rate
// constraint and a loop: after the round trip both name the renumbered
// states (1 2 5 6 9 become 1 2 3 4 5), on their panels too; what names a
// state the file does not have (a monitored state and a constraint over a
// state without rates) is cleared, and one message says so.
TEST_F(QubRoundTrip, ConstraintsLoopsNamesAndMonitoredStatesFollowTheRenumberedStates) {
    i_ModelInterface = 0;
    version = 4;
    f_voltage = -60.0f;   // class amplitudes that give the conductances
    for (auto [i, j, ij, ji] : {std::tuple{1, 2, 100.0f, 10.0f}, std::tuple{2, 5, 200.0f, 20.0f},
                                std::tuple{5, 6, 300.0f, 30.0f}, std::tuple{6, 2, 400.0f, 40.0f},
                                std::tuple{6, 9, 50.0f, 5.0f}}) {
        tableRate(i, j, ij);
        tableRate(j, i, ji);
    }
    // loop 2 5 6 balanced by 6 -> 2: 200 * 300 * k62 = 20 * 30 * 40
    tableRate(6, 2, 0.4f);
    loop(1, {2, 5, 6}, 6, 2);
    const int constraint[6] = {1, 9, 6, 6, 9, 2};   // k9,6 = 0.1 * k6,9
    std::copy(constraint, constraint + 6, iconstraints[1]);
    fconstraints[1] = 0.1f;
    const int lost[6] = {1, 7, 8, 1, 2, 2};   // over states without rates
    std::copy(lost, lost + 6, iconstraints[2]);
    fconstraints[2] = 3.0f;
    const char* names[] = {"", "C1", "C2", "", "", "O1", "O2", "X", "", "B"};   // state 7 has no rates
    for (int s = 1; s <= 9; ++s) std::snprintf(tableStateLabel[s], STATE_LABEL_SIZE, "%s", names[s]);
    monitoredstate[6] = monitoredstate[9] = monitoredstate[7] = 1;
    f_initialconditions[1] = 1.0f;
    SetTableKValues();
    SetupKTabkeConc();
    SetTableStateNames();
    SetMonitoredStates();
    SetInitProbs();
    SetConstraints();
    SetLoopConstraints();
    EXPECT_TRUE(loopErrorsAtDone().empty());

    uit::clearPopups();
    roundTrip("gaps.mdl");
    const std::vector<uit::PopupRecord> told = uit::popups();

    // the rates, as the file numbers the states
    EXPECT_EQ(Tk[3][4], 300.0f);
    EXPECT_EQ(Tk[4][3], 30.0f);
    EXPECT_EQ(Tk[4][5], 50.0f);
    EXPECT_EQ(Tk[6][9], 0.0f);
    // the rate constraint and the loop, in the records and on their panels
    EXPECT_EQ(std::vector<int>(iconstraints[1], iconstraints[1] + 6), (std::vector<int>{1, 5, 4, 4, 5, 2}));
    EXPECT_EQ(fconstraints[1], 0.1f);
    EXPECT_EQ(box(panelHandleConstraints, CONSTRAINTS_I11), 5);
    EXPECT_EQ(box(panelHandleConstraints, CONSTRAINTS_J21), 5);
    EXPECT_EQ(std::vector<int>(iloopconstraints[1], iloopconstraints[1] + 11),
              (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0, 0, 4, 2}));
    EXPECT_EQ(box(panelHandleLoop, LOOP_S1_1 + 1), 3);
    EXPECT_EQ(box(panelHandleLoop, LOOP_VI1), 4);
    EXPECT_TRUE(loopErrorsAtDone().empty());
    EXPECT_FALSE(loopOutOfBalance(evaluateLoop(iloopconstraints[1], Tk)));
    // names and monitored states, in the globals and on the panels
    const char* renamed[] = {"", "C1", "C2", "O1", "O2", "B"};
    for (int s = 1; s <= 5; ++s) {
        EXPECT_STREQ(tableStateLabel[s], renamed[s]) << s;
        EXPECT_EQ(text(panelHandleRates, tableNameBox(s)), renamed[s]) << s;
    }
    for (int s = 6; s <= NUM_STATES; ++s) EXPECT_STREQ(tableStateLabel[s], "") << s;
    for (int s = 1; s <= NUM_STATES; ++s) {
        EXPECT_EQ(monitoredstate[s], s == 4 || s == 5 ? 1 : 0) << s;
        EXPECT_EQ(box(panelHandle, MAIN_MONITOR1 + s - 1), monitoredstate[s]) << s;
    }
    // what named a state the file does not have: cleared, in one message
    EXPECT_TRUE(rateConstraintCleared(2));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].title, "! Warning");
    EXPECT_EQ(told[0].text,
              "The QUB model file numbers the states that have rates 1, 2, 3 ... without gaps (state 5 is now 3, "
              "6 is now 4, 9 is now 5). What named a state the file does not have was cleared: the name \"X\" of "
              "state 7; monitored state 7; the parameter file's open state 3; rate constraint 2 (k7,8 from k1,2).");
    EXPECT_EQ(openstate, 0);

    // a second round trip changes nothing
    uit::clearPopups();
    roundTrip("again.mdl");
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(std::vector<int>(iloopconstraints[1], iloopconstraints[1] + 11),
              (std::vector<int>{1, 2, 3, 4, 0, 0, 0, 0, 0, 4, 2}));
    EXPECT_EQ(iconstraints[1][1], 5);
    EXPECT_STREQ(tableStateLabel[5], "B");

    // the loop made inconsistent on purpose: Done names it and its rate
    loop(2, {2, 3, 5}, 5, 2);
    SetLoopConstraints();
    EXPECT_EQ(loopErrorsAtDone(), (std::vector<std::string>{loopError(2, "a rate on its forward path is 0 (k3,5 = 0)")}));
}

// Which state of the program each state of the file is: the one the export
// drew at its position, even when the rate table changed after the export;
// for a file of other positions, the states of the rate table it replaces
// when it holds them as the export numbers them; else none, and everything
// that named a state is cleared, in one message naming the file. A refused
// file changes none of them.
TEST_F(QubRoundTrip, TheFilesStatesAreTheStatesTheExportDrewThereOrThoseOfTheTableItReplaces) {
    i_ModelInterface = 0;
    version = 4;
    f_voltage = -60.0f;
    auto chain = [](std::initializer_list<int> states) {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) Tk[i][j] = 0.0f;
        const std::vector<int> s(states);
        for (std::size_t q = 0; q + 1 < s.size(); ++q) {
            tableRate(s[q], s[q + 1], 10.0f * s[q]);
            tableRate(s[q + 1], s[q], 5.0f);
        }
        SetTableKValues();
    };
    auto name = [](int s, const char* text) {
        std::snprintf(tableStateLabel[s], STATE_LABEL_SIZE, "%s", text);
        SetTableStateNames();
    };
    auto references = [](int s) {
        return std::string(tableStateLabel[s]) + (monitoredstate[s] ? "+" : "");
    };

    // exported from states 2 5 7; the table then changed to 2 3 and more
    openstate = 5;
    chain({2, 5, 7});
    name(5, "Open");
    monitoredstate[5] = 1;
    SetMonitoredStates();
    const std::string exported = tmp.path("exported.mdl");
    ASSERT_TRUE(exportQubModel(exported));
    chain({2, 3, 4, 5, 6, 7, 8});
    const std::string refused = tmp.writeText("refused.mdl", "1 Number of Channels\n");
    EXPECT_FALSE(importQubModel(refused));
    EXPECT_EQ(references(5), "Open+");
    uit::clearPopups();
    ASSERT_TRUE(importQubModel(exported));
    EXPECT_EQ(Tk[1][2], 20.0f);
    EXPECT_EQ(Tk[2][3], 50.0f);
    EXPECT_EQ(references(2), "Open+");
    EXPECT_EQ(references(5), "");
    // names that were only their state's number are the new numbers
    EXPECT_EQ(references(1), "1");
    EXPECT_EQ(references(3), "3");
    EXPECT_EQ(openstate, 2);
    EXPECT_TRUE(uit::popups().empty()) << uit::popups().front().text;   // names that are numbers only

    // a file drawn elsewhere whose connections are those of the table (its
    // third state, like the table's state 14, the one that conducts)
    const std::string other =
        "1 Number of Channels\n2 Number of Classes\nAmp Sd Color\n0.0 1.0 0\n1.2 1.0 1\n3 Number of States\n"
        "Pr Color x y\n1.0 0 100 100\n0.0 0 200 100\n0.0 1 300 100\n2 Number of Connections\n"
        "1 2 1.0 0.0 0 2.0 0.0 0\n2 3 3.0 0.0 0 4.0 0.0 0\n";
    const std::string otherPath = tmp.writeText("other.mdl", other);
    for (int s = 1; s <= NUM_STATES; ++s) tableStateLabel[s][0] = '\0';
    chain({4, 9, 14});
    conductance[14] = 20.0f;
    SetConductances();
    name(9, "Open");
    openstate = 9;
    monitoredstate[2] = 0;
    monitoredstate[9] = 1;
    SetMonitoredStates();
    uit::clearPopups();
    ASSERT_TRUE(importQubModel(otherPath));
    EXPECT_EQ(Tk[2][3], 3.0f);
    EXPECT_EQ(references(2), "Open+");
    EXPECT_EQ(openstate, 2);
    EXPECT_TRUE(uit::popups().empty()) << uit::popups().front().text;

    // the same file over a table of other connections, once a parameter
    // file was read (the export draws the grid again): nothing is known
    MDL_FILE = 0;
    chain({2, 3});
    name(2, "Open");
    loop(1, {1, 2, 3}, 3, 1);
    SetLoopConstraints();
    uit::clearPopups();
    ASSERT_TRUE(importQubModel(otherPath));
    EXPECT_EQ(references(2), "");
    EXPECT_TRUE(loopConstraintCleared(1));
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].text,
              "The states of the QUB model file " + otherPath +
                  " are not those of the model it replaces (they are neither drawn where the export draws the "
                  "model's states nor joined as the rate table's are), so what named a state of the model was "
                  "cleared: "
                  "the name \"Open\" of state 2; monitored state 2; the parameter file's open state 2; loop "
                  "constraint 1 (states 1 2 3, rate k3,1).");
}

}  // namespace
}  // namespace ivale
