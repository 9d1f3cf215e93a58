// Rate constraints and loop constraints: their application to a set of rates
// (as the waveform fit uses it), their panels, and the loop check at closing
// and the loop report in both model forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "model/working_rates.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "tests/ratetable/loop_error_text.h"
#include "tests/ratetable/table_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

class Constraints : public TableFixture {
protected:
    static void rateConstraint(int n, int active, int i1, int j1, int op, float F, int i2, int j2) {
        const int record[6] = {active, i1, j1, i2, j2, op};
        std::copy(record, record + 6, iconstraints[n]);
        fconstraints[n] = F;
    }
    static void loop(int n, std::initializer_list<int> states, int i, int j, int active = 1) {
        int* r = iloopconstraints[n];
        std::fill(r, r + 11, 0);
        r[0] = active;
        int p = 1;
        for (int s : states) r[p++] = s;
        r[9] = i;
        r[10] = j;
    }
    // Products of the rates once around a closed cycle of states, each way,
    // formed in double from the matrix.
    static double aroundForward(float** M, const std::vector<int>& cycle) {
        double p = 1.0;
        for (std::size_t q = 0; q < cycle.size(); ++q) p *= M[cycle[q]][cycle[(q + 1) % cycle.size()]];
        return p;
    }
    static double aroundBackward(float** M, const std::vector<int>& cycle) {
        double p = 1.0;
        for (std::size_t q = 0; q < cycle.size(); ++q) p *= M[cycle[(q + 1) % cycle.size()]][cycle[q]];
        return p;
    }
    static std::vector<std::string> reportLines() {
        int n = 0;
        ui::getNumTextBoxLines(panelHandleLoop, LOOP_REPORT, n);
        std::vector<std::string> lines;
        for (int q = 0; q < n; ++q) {
            std::string line;
            ui::getTextBoxLine(panelHandleLoop, LOOP_REPORT, q, line);
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }
    static std::string line(const char* format, int n, double a, double b, double c, double d = 0.0) {
        char text[256];
        std::snprintf(text, sizeof text, format, n, a, b, c, d);
        return text;
    }
    // Square 1-2-7-6 balanced by 6 -> 1, its correction confirmed at the
    // loop panel's Done.
    static void confirmSquareCorrection() {
        loop(1, {1, 2, 7, 6}, 6, 1);
        ui::test::queueYes();
        openLoopPanel();
        pressLoopsDone();
    }
    // Opens the loop panel (it shows the records), then presses a button.
    static void openLoopPanel() { fireEvent(panelHandle, MAIN_LOOPSET, ui::EVENT_COMMIT); }
    static void pressLoopsDone() { fireEvent(panelHandleLoop, LOOP_DONE, ui::EVENT_COMMIT); }
    static void pressLoopsReport() { fireEvent(panelHandleLoop, LOOP_REPORTBUTTON, ui::EVENT_COMMIT); }
    // Table rates shown in the cells, as a user would have typed them.
    static void tableRates(std::initializer_list<std::initializer_list<double>> rates) {
        for (const auto& r : rates) {
            const double* v = r.begin();
            Tk[static_cast<int>(v[0])][static_cast<int>(v[1])] = static_cast<float>(v[2]);
        }
        SetTableKValues();
        SetupKTabkeConc();
    }
};

// ---------------------------------------------------------------- rate constraints

TEST_F(Constraints, EachOperationComputesFromTheReferenceRate) {
    const struct {
        int op;
        float F, expected;
    } cases[] = {
        {0, 3.0f, 7.0f},       // F + k2
        {1, 10.0f, 6.0f},      // F - k2, not k2 - F
        {2, 3.0f, 12.0f},      // F * k2
        {3, 8.0f, 2.0f},       // F / k2, not k2 / F
        {7, 3.0f, 5.0f},       // unknown operation: unchanged
    };
    for (const auto& c : cases) {
        Tk[1][2] = 4.0f;
        Tk[2][1] = 5.0f;
        rateConstraint(1, 1, 2, 1, c.op, c.F, 1, 2);
        applyRateConstraints(Tk);
        EXPECT_EQ(Tk[2][1], c.expected) << "operation " << c.op;
        EXPECT_EQ(Tk[1][2], 4.0f);
    }
}

TEST_F(Constraints, DefaultRecordsAndTheUnitRecordChangeNothing) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> rate(0.0f, 1000.0f);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) k[i][j] = rate(rng);
    float before[21][21];
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) before[i][j] = k[i][j];
    EXPECT_EQ(applyRateConstraints(k), 0);
    iconstraints[5][0] = 1;  // rate 1 -> 1 = 1.0 * rate 1 -> 1
    EXPECT_EQ(applyRateConstraints(k), 1);
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) ASSERT_EQ(k[i][j], before[i][j]);
}

TEST_F(Constraints, RecordsApplyInOrderAndLaterOnesSeeEarlierResults) {
    Tk[1][2] = 4.0f;
    Tk[2][1] = 1.0f;
    Tk[3][2] = 1.0f;
    rateConstraint(1, 1, 2, 1, 2, 2.0f, 1, 2);  // k21 = 2 k12 = 8
    rateConstraint(2, 1, 3, 2, 2, 1.0f, 2, 1);  // k32 = k21, the new value
    applyRateConstraints(Tk);
    EXPECT_EQ(Tk[2][1], 8.0f);
    EXPECT_EQ(Tk[3][2], 8.0f);

    // the reverse order sees the old value
    Tk[2][1] = 1.0f;
    Tk[3][2] = 1.0f;
    rateConstraint(1, 1, 3, 2, 2, 1.0f, 2, 1);
    rateConstraint(2, 2, 2, 1, 2, 2.0f, 1, 2);  // active flag 2 applies too
    applyRateConstraints(Tk);
    EXPECT_EQ(Tk[3][2], 1.0f);
    EXPECT_EQ(Tk[2][1], 8.0f);

    // two records on one rate: the later one stays
    rateConstraint(1, 1, 2, 1, 0, 1.0f, 1, 2);
    rateConstraint(2, 1, 2, 1, 0, 2.0f, 1, 2);
    applyRateConstraints(Tk);
    EXPECT_EQ(Tk[2][1], 6.0f);
}

TEST_F(Constraints, RecordsNamingNoStateAreSkipped) {
    Tk[1][2] = 4.0f;
    rateConstraint(1, 1, 0, 2, 2, 3.0f, 1, 2);
    rateConstraint(2, 1, 2, 21, 2, 3.0f, 1, 2);
    rateConstraint(3, 1, 2, 1, 2, 3.0f, -1, 2);
    rateConstraint(4, 1, 2, 1, 2, 3.0f, 1, 400);
    EXPECT_EQ(applyRateConstraints(Tk), 0);
    EXPECT_EQ(Tk[2][1], 0.0f);
    EXPECT_FALSE(rateConstraintValid(1));
    EXPECT_FALSE(rateConstraintValid(61));
}

TEST_F(Constraints, PanelShowsTheRecordsAndDoneTakesEveryRow) {
    rateConstraint(1, 1, 2, 1, 3, 0.25f, 1, 2);
    rateConstraint(60, 0, 20, 19, 1, 1.5e-3f, 19, 20);
    fireEvent(panelHandle, MAIN_CONSTRAINTSET, ui::EVENT_COMMIT);
    EXPECT_TRUE(shown(panelHandleConstraints));
    int v = 0;
    ui::getCtrlVal(panelHandleConstraints, CONSTRAINTS_OP1, v);
    EXPECT_EQ(v, 3);
    float f = 0.0f;
    ui::getCtrlVal(panelHandleConstraints, CONSTRAINTS_F60, f);
    EXPECT_EQ(f, 1.5e-3f);

    // edits of a row that is off are taken too; typed indices are kept in 1..20
    userSetValue(panelHandleConstraints, CONSTRAINTS_I130, 7);
    userSetValue(panelHandleConstraints, CONSTRAINTS_J130, 25);
    userSetValue(panelHandleConstraints, CONSTRAINTS_F30, 2.5);
    userSetValue(panelHandleConstraints, CONSTRAINTS_OP30, 9);
    userSetValue(panelHandleConstraints, CONSTRAINTS_ON2, 1);
    fireEvent(panelHandleConstraints, CONSTRAINTS_DONE, ui::EVENT_COMMIT);
    EXPECT_FALSE(shown(panelHandleConstraints));
    EXPECT_EQ(iconstraints[30][0], 0);
    EXPECT_EQ(iconstraints[30][1], 7);
    EXPECT_EQ(iconstraints[30][2], 20);
    EXPECT_EQ(iconstraints[30][5], 3);
    EXPECT_EQ(fconstraints[30], 2.5f);
    EXPECT_EQ(iconstraints[2][0], 1);
    const int first[6] = {1, 2, 1, 1, 2, 3};
    for (int q = 0; q < 6; ++q) EXPECT_EQ(iconstraints[1][q], first[q]);
    EXPECT_EQ(fconstraints[1], 0.25f);
    EXPECT_EQ(iconstraints[60][1], 20);
    EXPECT_EQ(fconstraints[60], 1.5e-3f);

    // edits not taken by Done are lost when the panel is opened again
    userSetValue(panelHandleConstraints, CONSTRAINTS_F1, 9.0);
    fireEvent(panelHandle, MAIN_CONSTRAINTSET, ui::EVENT_COMMIT);
    ui::getCtrlVal(panelHandleConstraints, CONSTRAINTS_F1, f);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(fconstraints[1], 0.25f);
}

TEST_F(Constraints, HelpTexts) {
    const struct {
        int panel, control;
        const char* text;
    } cases[] = {
        {panelHandle, MAIN_CONSTRAINTSET, "Set constraints for individual rate constants."},
        {panelHandleConstraints, CONSTRAINTS_DONE, "Exit panle for setting constraints."},
        {panelHandleConstraints, CONSTRAINTS_J245,
         "Index for the rate constant to be constrained or state number within loop(0 indicates state "
         "involved in loop)."},
        {panelHandleLoop, LOOP_S17_3,
         "Index for the rate constant to be constrained or state number within loop(0 indicates state "
         "involved in loop)."},
        {panelHandle, MAIN_EQUILSTART, "Calculate equilibrium probabilities at time=0 as starting conditions."},
        {panelHandle, MAIN_LOOPSET, "Set loop constraints so that models obey microscopic reversibility."},
        {panelHandleLoop, LOOP_DONE, "Exit panel for setting constraints."},
        {panelHandleLoop, LOOP_REPORTBUTTON, "Examine microscopic reversibility for identified loops."},
    };
    for (const auto& c : cases) {
        ui::test::clearPopups();
        fireEvent(c.panel, c.control, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(ui::test::popups().size(), 1u) << c.text;
        EXPECT_TRUE(popupShown("? Help", c.text)) << c.text;
    }
    EXPECT_FALSE(shown(panelHandleConstraints));
    EXPECT_FALSE(shown(panelHandleLoop));
    ui::test::clearPopups();
    FxnFitQ(0, 0, ui::EVENT_RIGHT_CLICK, nullptr, 0, 0);
    EXPECT_TRUE(popupShown("? Help",
                           "Calculate equilibrium probabilities at time=0 as starting conditions before each "
                           "iteration or use preset values."));
}

// ---------------------------------------------------------------- loop balancing

TEST_F(Constraints, LoopsOfThreeAndFourStatesBalanceWhicheverRateVaries) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> logRate(-1.0, 4.0);
    const std::vector<std::vector<int>> cycles = {{1, 2, 3}, {4, 9, 17}, {1, 2, 7, 6}, {12, 5, 20, 8}};
    for (const auto& cycle : cycles) {
        const int n = static_cast<int>(cycle.size());
        // every step of the cycle, either way, as the variable rate
        for (int q = 0; q < n; ++q)
            for (int dir = 0; dir < 2; ++dir) {
                for (int a : cycle)
                    for (int b : cycle)
                        if (a != b) Tk[a][b] = static_cast<float>(std::pow(10.0, logRate(rng)));
                const int a = cycle[q], b = cycle[(q + 1) % n];
                const int i = dir == 0 ? a : b, j = dir == 0 ? b : a;
                int states[8] = {};
                for (int p = 0; p < n; ++p) states[p] = cycle[p];
                loop(1, {states[0], states[1], states[2], states[3]}, i, j);
                const float others = Tk[cycle[0]][cycle[1]];
                ASSERT_GT(std::fabs(aroundForward(Tk, cycle) / aroundBackward(Tk, cycle) - 1.0), 1e-3);
                EXPECT_EQ(applyLoopConstraints(Tk), 0);
                const double f = aroundForward(Tk, cycle), r = aroundBackward(Tk, cycle);
                EXPECT_NEAR(f / r, 1.0, 1e-6) << "loop of " << n << " varying " << i << "->" << j;
                if (!(i == cycle[0] && j == cycle[1])) {
                    EXPECT_EQ(Tk[cycle[0]][cycle[1]], others);  // only the variable rate moves
                }
                const LoopEvaluation e = evaluateLoop(iloopconstraints[1], Tk);
                EXPECT_FALSE(e.error());
                EXPECT_FALSE(loopOutOfBalance(e));
            }
    }
}

TEST_F(Constraints, ClosingStepsGiveTheBalancingValues) {
    const float k12 = 2.0f, k23 = 3.0f, k31 = 5.0f, k21 = 7.0f, k32 = 11.0f, k13 = 13.0f;
    auto rates = [&] {
        Tk[1][2] = k12;
        Tk[2][3] = k23;
        Tk[3][1] = k31;
        Tk[2][1] = k21;
        Tk[3][2] = k32;
        Tk[1][3] = k13;
    };
    rates();
    loop(1, {1, 2, 3}, 3, 1);  // the closing forward step
    LoopEvaluation e = evaluateLoop(iloopconstraints[1], Tk);
    EXPECT_TRUE(e.forward);
    EXPECT_DOUBLE_EQ(e.T, double(k21 * k32 * k13) / double(k12 * k23));
    loop(1, {1, 2, 3}, 1, 3);  // the closing backward step
    e = evaluateLoop(iloopconstraints[1], Tk);
    EXPECT_FALSE(e.forward);
    EXPECT_DOUBLE_EQ(e.T, double(k12 * k23 * k31) / double(k21 * k32));

    // the worked example: F = 30, B = 240, k(6,1) = 8; then k(1,6) = F / B
    Tk[1][2] = 2;
    Tk[2][7] = 3;
    Tk[7][6] = 5;
    Tk[2][1] = 1;
    Tk[7][2] = 4;
    Tk[6][7] = 6;
    Tk[1][6] = 10;
    loop(1, {1, 2, 7, 6}, 6, 1);
    e = evaluateLoop(iloopconstraints[1], Tk);
    EXPECT_EQ(e.F, 30.0f);
    EXPECT_EQ(e.B, 240.0f);
    applyLoopConstraints(Tk);
    EXPECT_EQ(Tk[6][1], 8.0f);
    loop(1, {1, 2, 7, 6}, 1, 6);
    applyLoopConstraints(Tk);
    EXPECT_FLOAT_EQ(Tk[1][6], 2.0f * 3.0f * 5.0f * 8.0f / (1.0f * 4.0f * 6.0f));
}

TEST_F(Constraints, EightStatesCloseFromTheLastAndStatesAfterAZeroStillCount) {
    const std::vector<int> cycle = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int q = 0; q < 8; ++q) {
        Tk[cycle[q]][cycle[(q + 1) % 8]] = 1.0f + q;
        Tk[cycle[(q + 1) % 8]][cycle[q]] = 2.0f + q;
    }
    int* r = iloopconstraints[1];
    r[0] = 1;
    for (int p = 1; p <= 8; ++p) r[p] = p;
    r[9] = 8;
    r[10] = 1;  // the closing step s8 -> s1
    EXPECT_EQ(applyLoopConstraints(Tk), 0);
    EXPECT_NEAR(aroundForward(Tk, cycle) / aroundBackward(Tk, cycle), 1.0, 1e-6);

    // 1 2 3 0 5 6: the loop closes from 3 back to 1, and 5 <-> 6 joins both products
    Tk[1][2] = 2;
    Tk[2][3] = 3;
    Tk[2][1] = 5;
    Tk[3][2] = 7;
    Tk[1][3] = 11;
    Tk[5][6] = 13;
    Tk[6][5] = 17;
    loop(2, {1, 2, 3, 0, 5, 6}, 3, 1);
    const LoopEvaluation e = evaluateLoop(iloopconstraints[2], Tk);
    ASSERT_FALSE(e.error());
    EXPECT_TRUE(e.forward);
    EXPECT_EQ(e.F, 2.0f * 3.0f * 13.0f);
    EXPECT_EQ(e.B, 5.0f * 7.0f * 17.0f * 11.0f);
}

TEST_F(Constraints, FaultyLoopsShowTheErrorAndChangeNothing) {
    for (int a = 1; a <= 4; ++a)
        for (int b = 1; b <= 4; ++b)
            if (a != b) Tk[a][b] = 10.0f * a + b;
    const struct {
        std::initializer_list<int> states;
        int i, j;
        const char* fault;
    } cases[] = {
        // two states: the rate is a step both ways
        {{1, 2}, 1, 2, "its balancing rate k1,2 is not a step of the loop in one direction only"},
        {{1, 2}, 2, 1, "its balancing rate k2,1 is not a step of the loop in one direction only"},
        {{1, 2, 3}, 1, 4, "its balancing rate k1,4 is not a step of the loop in one direction only"},
        {{1, 2, 3, 5}, 1, 2, "a rate on its forward path is 0 (k3,5 = 0)"},
        {{1, 2, 25}, 1, 2, "state 25 is outside 1 to 20"},
        {{1, 2, 3}, 0, 1, "its balancing rate k0,1 names a state outside 1 to 20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ui::test::clearPopups();
        loop(3, c.states, c.i, c.j);
        const float before12 = Tk[1][2], before21 = Tk[2][1];
        EXPECT_EQ(applyLoopConstraints(Tk), 1);
        EXPECT_EQ(Tk[1][2], before12);
        EXPECT_EQ(Tk[2][1], before21);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_TRUE(popupShown("! Error", testing::loopErrorText(3, std::string(c.fault) + ".")));
        ui::test::clearPopups();
        EXPECT_EQ(applyLoopConstraints(Tk, false), 1);
        EXPECT_TRUE(ui::test::popups().empty());
    }
    // a path that only one way is 0: the rate of that way is named
    ui::test::clearPopups();
    Tk[3][5] = 35.0f;
    Tk[5][1] = 51.0f;
    loop(3, {1, 2, 3, 5}, 1, 2);
    EXPECT_EQ(applyLoopConstraints(Tk), 1);
    EXPECT_TRUE(popupShown("! Error", testing::loopErrorText(3, "a rate on its backward path is 0 (k5,3 = 0).")));
    // inactive records: nothing at all
    ui::test::clearPopups();
    loop(3, {1, 2}, 1, 2, 0);
    EXPECT_EQ(applyLoopConstraints(Tk), 0);
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(Constraints, LaterLoopsSeeEarlierCorrections) {
    // two loops sharing the rate 2 -> 3; loop 1 sets it, loop 2 uses it
    Tk[1][2] = 1;
    Tk[2][3] = 1;
    Tk[3][1] = 1;
    Tk[2][1] = 2;
    Tk[3][2] = 3;
    Tk[1][3] = 4;
    Tk[3][4] = 5;
    Tk[4][2] = 6;
    Tk[4][3] = 7;
    Tk[2][4] = 8;
    loop(1, {1, 2, 3}, 2, 3);
    loop(2, {2, 3, 4}, 4, 2);
    applyLoopConstraints(Tk);
    EXPECT_NEAR(aroundForward(Tk, {1, 2, 3}) / aroundBackward(Tk, {1, 2, 3}), 1.0, 1e-6);
    EXPECT_NEAR(aroundForward(Tk, {2, 3, 4}) / aroundBackward(Tk, {2, 3, 4}), 1.0, 1e-6);
    // the same variable rate in two loops: the later value stays
    loop(2, {2, 3, 4}, 2, 3);
    applyLoopConstraints(Tk);
    EXPECT_NEAR(aroundForward(Tk, {2, 3, 4}) / aroundBackward(Tk, {2, 3, 4}), 1.0, 1e-6);
}

TEST_F(Constraints, RatesKeptInDoubleBalanceToDoublePrecision) {
    // The rates of a parameter file's grid are double: balanced over them,
    // a loop holds to double precision, where the working rates in single
    // precision hold only to about 1e-7. Both find the same balancing value
    // to single precision, and both refuse the same faulty records.
    std::vector<std::vector<double>> rates(NUM_STATES + 1, std::vector<double>(NUM_STATES + 1, 0.0));
    std::vector<double*> M(NUM_STATES + 1);
    for (int s = 0; s <= NUM_STATES; ++s) M[s] = rates[s].data();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> logRate(-1.0, 8.0);
    const std::vector<std::vector<int>> cycles = {{1, 2, 3}, {1, 2, 7, 6}, {12, 5, 20, 8, 3, 4}};
    for (const auto& cycle : cycles) {
        const int n = static_cast<int>(cycle.size());
        for (int dir = 0; dir < 2; ++dir) {
            for (int a : cycle)
                for (int b : cycle)
                    if (a != b) rates[a][b] = std::pow(10.0, logRate(rng)), Tk[a][b] = static_cast<float>(rates[a][b]);
            const int i = dir == 0 ? cycle[n - 1] : cycle[0], j = dir == 0 ? cycle[0] : cycle[n - 1];
            int* r = iloopconstraints[1];
            std::fill(r, r + 11, 0);
            r[0] = 1;
            for (int p = 0; p < n; ++p) r[p + 1] = cycle[p];
            r[9] = i;
            r[10] = j;
            const LoopEvaluationOf<double> e = evaluateLoop(r, M.data());
            const LoopEvaluation single = evaluateLoop(r, Tk);
            ASSERT_FALSE(e.error());
            EXPECT_EQ(e.forward, dir == 0);
            EXPECT_EQ(single.forward, e.forward);
            EXPECT_NEAR(single.T / e.T, 1.0, 1e-6);
            EXPECT_EQ(applyLoopConstraints(M.data(), false), 0);
            EXPECT_EQ(rates[i][j], e.T);
            double forward = 1.0, backward = 1.0;
            for (int q = 0; q < n; ++q) {
                forward *= rates[cycle[q]][cycle[(q + 1) % n]];
                backward *= rates[cycle[(q + 1) % n]][cycle[q]];
            }
            EXPECT_NEAR(forward / backward, 1.0, 1e-14) << "loop of " << n;
        }
    }
    ui::test::clearPopups();
    loop(1, {1, 2}, 1, 2);   // a loop of two states
    const double before = rates[1][2];
    EXPECT_TRUE(evaluateLoop(iloopconstraints[1], M.data()).notInLoop);
    EXPECT_EQ(applyLoopConstraints(M.data(), false), 1);
    EXPECT_EQ(rates[1][2], before);
    EXPECT_TRUE(ui::test::popups().empty());
}

// ---------------------------------------------------------------- panel: check at closing

TEST_F(Constraints, DoneOffersTheCorrectionInTheTableForm) {
    i_ModelInterface = 0;
    tableRates({{1, 2, 100}, {2, 3, 200}, {3, 1, 300}, {2, 1, 10}, {3, 2, 20}, {1, 3, 40}});
    loop(1, {1, 2, 3}, 1, 3);  // balancing value 100*200*300 / (10*20) = 30000
    openLoopPanel();
    EXPECT_TRUE(shown(panelHandleLoop));
    ui::test::queueNo();
    pressLoopsDone();
    EXPECT_FALSE(shown(panelHandleLoop));
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_TRUE(popupShown("! Warning",
                           "The loop with constrained constant k1,3 is out of balance; constrain this constant?"));
    EXPECT_EQ(Tk[1][3], 40.0f);

    ui::test::clearPopups();
    ui::test::queueYes();
    openLoopPanel();
    pressLoopsDone();
    EXPECT_EQ(Tk[1][3], 30000.0f);
    EXPECT_EQ(cell(1, 3), 30000.0f);
    EXPECT_EQ(cellColour(1, 3), TABLE_RATE_COLOR);

    // balanced now: nothing is shown
    ui::test::clearPopups();
    openLoopPanel();
    pressLoopsDone();
    EXPECT_TRUE(ui::test::popups().empty());

    // a variable rate below its balancing value is out of balance too, and
    // a rate typed into its cell is what the check reads
    userSetValue(panelHandleRates, RATES_K0103, 0.0);
    ui::test::queueYes();
    openLoopPanel();
    pressLoopsDone();
    EXPECT_EQ(popupsTitled("! Warning"), 1);
    EXPECT_EQ(Tk[1][3], 30000.0f);
}

TEST_F(Constraints, DoneCorrectsTheGridModelThroughItsRates) {
    gridRates(1, 2, 2, 1);  // link 1
    gridRates(2, 7, 3, 4);  // link 6
    gridRates(7, 6, 5, 6);  // link 10 (6 -> 7 is its forward rate)
    gridRates(6, 1, 1, 10); // link 5: k61 = 1 (forward would be 8)
    SetKValues();
    SetupModel();
    confirmSquareCorrection();
    EXPECT_EQ(popupsTitled("! Warning"), 1);
    EXPECT_EQ(K5off, 8.0);
    double box = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K5OFF, box);
    EXPECT_EQ(box, 8.0);

    // a variable rate that is no grid link cannot be held by the grid model:
    // the loop is reported as an error and nothing changes
    ui::test::clearPopups();
    loop(1, {1, 2, 7, 6}, 1, 7);
    openLoopPanel();
    pressLoopsDone();
    EXPECT_EQ(popupsTitled("! Warning"), 0);
    EXPECT_TRUE(popupShown("! Error",
                           testing::loopErrorText(1, "its balancing rate k1,7 is not a step of the loop in one "
                                                     "direction only.")));
    // so is a loop through a switched-off state, which the message names
    ui::test::clearPopups();
    setStateSwitch(7, 0);
    SetupModel();
    loop(1, {1, 2, 7, 6}, 6, 1);
    openLoopPanel();
    pressLoopsDone();
    EXPECT_TRUE(popupShown("! Error",
                           testing::loopErrorText(1, "a rate on its forward path is 0 (k2,7 = 0: state 7 is "
                                                     "switched off).")));
    EXPECT_EQ(popupsTitled("! Error"), 1);
    EXPECT_EQ(K5off, 8.0);
}

// A confirmed correction writes back the one rate it changed: the links of a
// switched-off state keep their stored rates, every other rate its double
// value.
TEST_F(Constraints, ConfirmedGridCorrectionLeavesEveryOtherStoredRateToTheLastDigit) {
    gridRates(1, 2, 2.1, 1.3);
    gridRates(2, 7, 3.7, 4.1);
    gridRates(7, 6, 5.3, 6.9);
    gridRates(6, 1, 1.0, 10.3);
    gridRates(2, 3, 600.1, 33.3);  // link 2, kept while state 3 is off
    setStateSwitch(3, 0);
    SetKValues();
    SetupModel();
    confirmSquareCorrection();
    ASSERT_EQ(popupsTitled("! Warning"), 1);
    EXPECT_EQ(K2on, 600.1);
    EXPECT_EQ(K2off, 33.3);
    EXPECT_EQ(K1on, 2.1);
    EXPECT_EQ(K1off, 1.3);
    EXPECT_EQ(K6on, 3.7);
    EXPECT_EQ(K10off, 5.3);
    // the corrected rate balances the loop
    const double forward = K1on * K6on * K10off * K5off, backward = K1off * K6off * K10on * K5on;
    EXPECT_NEAR(forward / backward, 1.0, 1e-6);
}

// ---------------------------------------------------------------- panel: report

TEST_F(Constraints, TableReportLinesAndCorrections) {
    i_ModelInterface = 0;
    tableRates({{1, 2, 100}, {2, 3, 200}, {3, 1, 300}, {2, 1, 10}, {3, 2, 20}, {1, 3, 40}});
    loop(1, {1, 2, 3}, 3, 1);  // forward variable: T = 10*20*40 / (100*200) = 0.4
    loop(2, {1, 2, 3}, 1, 3);  // backward variable, sees loop 1's correction
    loop(3, {1, 2, 3}, 1, 3, 0);
    openLoopPanel();
    ui::test::queueYes();
    ui::test::queueNo();
    pressLoopsReport();
    EXPECT_TRUE(shown(panelHandleLoop));
    const std::vector<std::string> lines = reportLines();
    const double F1 = 100.0 * 200.0, B1 = 10.0 * 20.0 * 40.0;
    const char* U = "Loop Unbalanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e: Change to %.4e to "
                    "maintain reversibility";
    const char* C = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e (Corrected)";
    const char* A2 = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate =%.4e: Change to %.4e to "
                     "maintain reversibility";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], line(U, 1, F1 * 300.0, B1, 300.0, 0.4));
    EXPECT_EQ(lines[1], line(C, 1, F1 * double(0.4f), B1, double(0.4f)));
    // loop 2 is balanced by loop 1's correction
    EXPECT_EQ(lines[2], line(A2, 2, F1 * double(0.4f), 10.0 * 20.0 * 40.0, 40.0, 40.0));
    EXPECT_EQ(Tk[3][1], 0.4f);
    EXPECT_EQ(cell(3, 1), 0.4f);

    // a backward variable out of balance, declined: only its U2 line
    userSetValue(panelHandleRates, RATES_K0103, 50.0);
    loop(1, {1, 2, 3}, 1, 3, 0);
    openLoopPanel();
    ui::test::clearPopups();
    ui::test::queueNo();
    pressLoopsReport();
    const char* U2 = "Loop Unbalanced %d: K(forward)=%.4e K(back)=%.4e Variable rate =%.4e: Change to %.4e to "
                     "maintain reversibility";
    const std::vector<std::string> second = reportLines();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], line(U2, 2, F1 * double(0.4f), 10.0 * 20.0 * 50.0, 50.0,
                              double(F1 * 0.4f) / (10.0 * 20.0)));
    EXPECT_EQ(popupsTitled("! Warning"), 1);
    EXPECT_EQ(Tk[1][3], 50.0f);
}

TEST_F(Constraints, TableReportNamesEachFault) {
    i_ModelInterface = 0;
    tableRates({{1, 2, 100}, {2, 1, 10}});
    loop(1, {1, 2, 3}, 1, 2);  // 2 -> 3 and 3 -> 1 forward, 3 -> 2 and 1 -> 3 backward: all 0
    loop(2, {1, 2, 3}, 1, 4);
    openLoopPanel();
    pressLoopsReport();
    EXPECT_TRUE(reportLines().empty());
    const std::vector<std::string> expected = {
        "There is an error in the specification of the loop rate constants; forward rate =0.",
        "There is an error in the specification of the loop rate constants; backward rate=0.",
        "There is an error in the specification of the loop rate constants; forward rate =0.",
        "There is an error in the specification of the loop rate constants; backward rate=0.",
        "There is an error in the specification of the loop constraints; constrained rates aren't in loop.",
    };
    const auto& shownPopups = ui::test::popups();
    ASSERT_EQ(shownPopups.size(), expected.size());
    for (std::size_t q = 0; q < expected.size(); ++q) {
        EXPECT_EQ(shownPopups[q].title, "! Error");
        EXPECT_EQ(shownPopups[q].text, expected[q]);
    }
}

TEST_F(Constraints, GridReportLinesAndCorrections) {
    gridRates(1, 2, 2, 1);
    gridRates(2, 7, 3, 4);
    gridRates(7, 6, 5, 6);
    gridRates(6, 1, 1, 10);
    SetKValues();
    loop(1, {1, 2, 7, 6}, 6, 1);  // forward variable, T = 8
    openLoopPanel();
    ui::test::queueNo();
    pressLoopsReport();
    const char* U2 = "Loop Unbalanced %d: K(forward)=%.4e K(back)=%.4e Variable rate =%.4e: Change to %.4e to "
                     "maintain reversibility";
    const char* P = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e";
    std::vector<std::string> lines = reportLines();
    ASSERT_EQ(lines.size(), 1u);  // declined: the Unbalanced line stays
    EXPECT_EQ(lines[0], line(U2, 1, 30.0, 240.0, 1.0, 8.0));
    EXPECT_EQ(K5off, 1.0);

    ui::test::queueYes();
    pressLoopsReport();
    lines = reportLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], line(P, 1, 240.0, 240.0, 8.0));
    EXPECT_EQ(K5off, 8.0);

    // backward variable (1 -> 6 is the closing backward step): declined, no line
    K5on = 1.0;
    SetKValues();
    loop(1, {1, 2, 7, 6}, 1, 6);  // T = F / B = 2*3*5*8 / (1*4*6) = 10
    openLoopPanel();
    ui::test::queueNo();
    pressLoopsReport();
    EXPECT_TRUE(reportLines().empty());
    EXPECT_EQ(K5on, 1.0);
    // accepted: the Unbalanced line before, the Balanced line after
    ui::test::queueYes();
    pressLoopsReport();
    const char* A = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate=%.4e: Change to %.4e to "
                    "maintain reversibility";
    lines = reportLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line(U2, 1, 240.0, 24.0, 1.0, 10.0));
    EXPECT_EQ(lines[1], line(A, 1, 240.0, 240.0, 10.0, 10.0));
    EXPECT_EQ(K5on, 10.0);
    double box = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K5ON, box);
    EXPECT_EQ(box, 10.0);

    // balanced: an A2 line and no question
    ui::test::clearPopups();
    pressLoopsReport();
    const char* A2 = "Loop Balanced %d: K(forward)=%.4e K(back)=%.4e Variable rate =%.4e: Change to %.4e to "
                     "maintain reversibility";
    lines = reportLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], line(A2, 1, 240.0, 240.0, 10.0, 10.0));
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(Constraints, PanelMovesAllFieldsAndOpeningEmptiesTheReport) {
    loop(40, {20, 19, 14, 15, 10, 9, 4, 3}, 3, 20, 0);
    loop(7, {1, 2}, 2, 1, 0);
    openLoopPanel();
    int v = 0;
    ui::getCtrlVal(panelHandleLoop, LOOP_S40_8, v);
    EXPECT_EQ(v, 3);
    ui::getCtrlVal(panelHandleLoop, LOOP_VJ40, v);
    EXPECT_EQ(v, 20);
    userSetValue(panelHandleLoop, LOOP_S7_3, 25);  // kept in 0..20, and said
    userSetValue(panelHandleLoop, LOOP_VI7, 0);    // kept in 1..20, and said
    ASSERT_EQ(ui::test::popups().size(), 2u);
    for (const auto& p : ui::test::popups())
        EXPECT_NE(p.text.find("is outside what this box takes"), std::string::npos) << p.text;
    ui::test::clearPopups();
    ui::insertTextBoxLine(panelHandleLoop, LOOP_REPORT, -1, "old line");
    pressLoopsReport();  // every loop is off: an empty report, records read
    EXPECT_TRUE(reportLines().empty());
    EXPECT_EQ(iloopconstraints[7][3], 20);
    EXPECT_EQ(iloopconstraints[7][9], 1);
    EXPECT_EQ(iloopconstraints[40][1], 20);
    EXPECT_EQ(iloopconstraints[40][0], 0);
    ui::insertTextBoxLine(panelHandleLoop, LOOP_REPORT, -1, "old line");
    openLoopPanel();
    EXPECT_TRUE(reportLines().empty());
    EXPECT_TRUE(ui::test::popups().empty());
}

}  // namespace
}  // namespace ivale
