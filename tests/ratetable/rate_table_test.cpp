// The rate-table panel: moving the table between its cells and the globals,
// state names, dependence indicators and cell colours, and the panel's
// callbacks (rate cells, dependence indicators, close).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "model/dependence.h"
#include "tests/ratetable/table_fixture.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

using RateTable = TableFixture;

// The fixed seed gives the same rates every run.
TEST_F(RateTable, RatesRoundTripThroughTheCellsAndTheDiagonalStays) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> rate(-5.0f, 5.0f);
    float expected[21][21] = {};
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            // widely spread magnitudes, in single precision
            expected[i][j] = i == j ? 7.5f : std::pow(10.0f, rate(rng));
            Tk[i][j] = expected[i][j];
        }
    SetTableKValues();
    // Zeroing the off-diagonal entries before the read back shows that GetTableKValues takes every
    // value from the cells and not from memory.
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) Tk[i][j] = i == j ? 7.5f : 0.0f;
    GetTableKValues();
    // Exact equality: a cell holds a single-precision rate without rounding it.
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) ASSERT_EQ(Tk[i][j], expected[i][j]) << i << "->" << j;
    // every pair has its own cell
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j)
            if (i != j) {
                ASSERT_EQ(cell(i, j), expected[i][j]) << i << "->" << j;
            }
    // The diagonal and the out-of-range state 0 have no cell, and both give 0.
    EXPECT_EQ(tableRateCell(3, 3), 0);
    EXPECT_EQ(tableRateCell(0, 3), 0);
    EXPECT_EQ(tableRateCell(9, 10), RATES_K0910);
    EXPECT_EQ(tableRateCell(20, 19), RATES_K2019);
    EXPECT_EQ(tableDependenceIndicator(12, 3), RATES_DEP1203);
}

TEST_F(RateTable, ATypedRateReachesTheTableAtItsCommitAndTurnsRed) {
    EXPECT_EQ(cellColour(12, 3), TABLE_ZERO_COLOR);
    userSetValue(panelHandleRates, RATES_K1203, 250.0);
    EXPECT_EQ(Tk[12][3], 250.0f);
    EXPECT_EQ(cellColour(12, 3), TABLE_RATE_COLOR);
    // This cell's callback name is spelt fnxk where every other is fxnk; the registration test
    // below checks both spellings.
    userSetValue(panelHandleRates, RATES_K0910, 4.0);  // the member spelt fnxk0910
    EXPECT_EQ(Tk[9][10], 4.0f);
    EXPECT_EQ(cellColour(9, 10), TABLE_RATE_COLOR);
    userSetValue(panelHandleRates, RATES_K1203, 0.0);
    EXPECT_EQ(cellColour(12, 3), TABLE_ZERO_COLOR);
    // a right click on a rate cell shows nothing
    fireEvent(panelHandleRates, RATES_K1203, ui::EVENT_RIGHT_CLICK);
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(RateTable, CellColourFollowsItsOwnRate) {
    // Each case puts one edge value in its own pair; all other pairs stay at the fixture's zero.
    const struct {
        int i, j;
        float rate;
        int colour;
    } cases[] = {
        {1, 2, 100.0f, TABLE_RATE_COLOR},
        {2, 1, -0.0f, TABLE_ZERO_COLOR},
        {1, 3, std::numeric_limits<float>::quiet_NaN(), TABLE_ZERO_COLOR},
        {3, 1, -4.0f, TABLE_RATE_COLOR},
        {4, 5, 1e-40f, TABLE_RATE_COLOR},  // subnormal
        {5, 4, std::numeric_limits<float>::infinity(), TABLE_RATE_COLOR},
        {20, 19, 0.0f, TABLE_ZERO_COLOR},
    };
    for (const auto& c : cases) Tk[c.i][c.j] = c.rate;
    SetTableKValues();
    SetupKTabkeConc();
    for (const auto& c : cases) EXPECT_EQ(cellColour(c.i, c.j), c.colour) << c.i << "->" << c.j;
    // every cell matches its rate, and every rate still holds what its cell shows
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            if (i == j) continue;
            const float v = Tk[i][j];
            // A cell is coloured as a rate only when its rate is below or above zero, so -0 and
            // NaN get the zero colour while a subnormal or an infinity gets the rate colour.
            EXPECT_EQ(cellColour(i, j), (v < 0.0f || v > 0.0f) ? TABLE_RATE_COLOR : TABLE_ZERO_COLOR);
            // NaN never equals itself, so a NaN rate matches its cell only when both are NaN.
            EXPECT_TRUE(v == cell(i, j) || (std::isnan(v) && std::isnan(cell(i, j))));
        }
    // The subnormal is not flushed to zero, and the sign of -0 survives the trip through the cell.
    EXPECT_EQ(Tk[4][5], 1e-40f);
    EXPECT_TRUE(std::signbit(Tk[2][1]));
}

TEST_F(RateTable, RefreshWithoutWritingFirstPutsThePanelValuesBack) {
    Tk[1][2] = 10.0f;
    SetTableKValues();
    // SetupKTabkeConc reads the cells back into the table, so this change, never written to the
    // panel, is replaced by the 10 already in the cell.
    Tk[1][2] = 99.0f;  // changed in memory only
    SetupKTabkeConc();
    EXPECT_EQ(Tk[1][2], 10.0f);
}

TEST_F(RateTable, IndicatorsShowDrugAndVoltageModesButNotValences) {
    // An indicator is on when any drug flag or the voltage mode is set; a valence alone (Tkv1,
    // Tkv2) never turns it on.
    Tkv1[1][2] = 1.5f;   // valence alone: no dependence
    Tkvi[2][1] = 2;      // mode 2 alone: a dependence
    Tkc3[3][4] = 1;      // drug 3 on a rate of 0
    Tkc6[4][3] = 1;
    Tk[4][3] = 2.0f;
    Tkv2[5][6] = 3.0f;
    SetTableKValues();
    SetupKTabkeConc();
    EXPECT_EQ(indicator(1, 2), 0);
    EXPECT_EQ(indicator(2, 1), 1);
    EXPECT_EQ(indicator(3, 4), 1);
    EXPECT_EQ(cellColour(3, 4), TABLE_ZERO_COLOR);
    // The indicator does not depend on the rate: 3 -> 4 has rate 0 and 4 -> 3 has rate 2, and both
    // are on.
    EXPECT_EQ(indicator(4, 3), 1);
    EXPECT_EQ(cellColour(4, 3), TABLE_RATE_COLOR);
    EXPECT_EQ(indicator(5, 6), 0);
    int on = 0;
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j)
            if (i != j) on += indicator(i, j);
    // Exactly the pairs 2 -> 1, 3 -> 4 and 4 -> 3 are on.
    EXPECT_EQ(on, 3);
    // KTableConc gives the same on/off value as the indicator control.
    EXPECT_EQ(KTableConc(2, 1), 1);
    EXPECT_EQ(KTableConc(1, 2), 0);
}

TEST_F(RateTable, DependenceIndicatorOpensThePanelAndItsCloseWritesTheTable) {
    i_ModelInterface = 0;
    Tk[12][3] = 5.0f;
    Tkc2[12][3] = 1;
    SetTableKValues();
    SetupKTabkeConc();
    // A commit on an indicator stores its pair as the current transition and shows the dependence
    // panel loaded with that pair's flags.
    fireEvent(panelHandleRates, RATES_DEP1203, ui::EVENT_COMMIT);
    EXPECT_EQ(currenttransition, 1203);
    EXPECT_TRUE(shown(panelHandleConc));
    int drug2 = 0;
    ui::getCtrlVal(panelHandleConc, CONC_DRUG2, drug2);
    EXPECT_EQ(drug2, 1);

    // Edits for a first pair are lost when a second indicator is operated.
    userSetValue(panelHandleConc, CONC_DRUG5, 1);
    // Drug 5 was set for 12 -> 3 but the panel was never closed, so opening 1 -> 2 drops it and
    // Tkc5[12][3] stays 0.
    fireEvent(panelHandleRates, RATES_DEP0102, ui::EVENT_COMMIT);
    EXPECT_EQ(currenttransition, 102);
    userSetValue(panelHandleConc, CONC_DRUG4, 1);
    userSetValue(panelHandleConc, CONC_VOLT1, 1);
    userSetValue(panelHandleConc, CONC_VALENCE, 0.8);
    // The close writes the panel's flags into the arrays of the current pair only, here 1 -> 2.
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_FALSE(shown(panelHandleConc));
    EXPECT_EQ(Tkc4[1][2], 1);
    EXPECT_EQ(Tkvi[1][2], 1);
    EXPECT_FLOAT_EQ(Tkv1[1][2], 0.8f);
    EXPECT_EQ(Tkc5[12][3], 0);
    EXPECT_EQ(Tkc5[1][2], 0);
    EXPECT_EQ(indicator(1, 2), 1);
    EXPECT_EQ(indicator(1, 2), KTableConc(1, 2));
    // The indicator of 12 -> 3 is still on from its drug 2 flag.
    EXPECT_EQ(indicator(12, 3), 1);
    // the grid form's dependence is untouched
    EXPECT_EQ(kconc4[1][2], 0);
    EXPECT_EQ(kivolt[1][2], 0);

    // Clearing every flag turns the indicator off at the close.
    fireEvent(panelHandleRates, RATES_DEP1203, ui::EVENT_COMMIT);
    userSetValue(panelHandleConc, CONC_DRUG2, 0);
    fireEvent(panelHandleConc, CONC_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(Tkc2[12][3], 0);
    EXPECT_EQ(indicator(12, 3), 0);
    // The close writes only the dependence flags and leaves the rate alone.
    EXPECT_EQ(Tk[12][3], 5.0f);
}

TEST_F(RateTable, RightClickOnAnIndicatorShowsHelpAndChangesNothing) {
    fireEvent(panelHandleRates, RATES_DEP0307, ui::EVENT_RIGHT_CLICK);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_TRUE(popupShown("? Help",
                           "Displays a panel that alows you to impose concentrations and voltage dependence."));
    // Help alone: no pair is stored and the dependence panel stays hidden.
    EXPECT_EQ(currenttransition, 0);
    EXPECT_FALSE(shown(panelHandleConc));
}

TEST_F(RateTable, StateNamesFollowTheParameterFileVersion) {
    copyToField(State3Label, STATE_LABEL_SIZE, "Grid three");
    copyToField(TState3Label, STATE_LABEL_SIZE, "Table three");
    // Version 1 shows the grid's state names in the name cells; the table's names change only when
    // GetTableStateNames reads the cells back.
    version = 1;  // no parameter file yet: the grid names are shown
    SetTableStateNames();
    EXPECT_EQ(text(panelHandleRates, RATES_NAME3), "Grid three");
    // The fixture cleared every grid name, so state 1 shows empty.
    EXPECT_EQ(text(panelHandleRates, RATES_NAME1), "");
    EXPECT_STREQ(TState3Label, "Table three");  // until the names are read back
    GetTableStateNames();
    EXPECT_STREQ(TState3Label, "Grid three");

    copyToField(TState3Label, STATE_LABEL_SIZE, "Table three");
    version = 4;
    SetTableStateNames();
    // From version 4 on the table's own names are shown.
    EXPECT_EQ(text(panelHandleRates, RATES_NAME3), "Table three");
    // the other table names were replaced by the (empty) grid names read back
    EXPECT_EQ(text(panelHandleRates, RATES_NAME20), "");

    // 19 characters survive a write and a read; a typed name reaches the
    // globals at its commit.
    const std::string nineteen = "Open-blocked state1";
    // The length is checked so the round trip below really uses 19 characters.
    ASSERT_EQ(nineteen.size(), 19u);
    userSetValue(panelHandleRates, RATES_NAME7, nineteen);
    EXPECT_EQ(std::string(TState7Label), nineteen);
    SetTableStateNames();
    GetTableStateNames();
    EXPECT_EQ(std::string(TState7Label), nineteen);
}

TEST_F(RateTable, CloseHidesThePanelAndTheTableStaysActive) {
    i_ModelInterface = 0;
    ui::displayPanel(panelHandleRates);
    ASSERT_TRUE(shown(panelHandleRates));
    // The quit callback hides the panel whatever event reaches it, and it does not change the
    // active model form.
    fireEvent(panelHandleRates, RATES_QUIT, ui::EVENT_RIGHT_CLICK);  // any event
    EXPECT_FALSE(shown(panelHandleRates));
    EXPECT_EQ(i_ModelInterface, 0);
}

TEST_F(RateTable, EveryMemberOfBothFamiliesIsRegisteredAndBound) {
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            if (i == j) continue;
            char rate[16], dep[16];
            // For example 3 -> 14 gives "fxnk0314" and "fxndep0314"; only 9 -> 10 takes the fnxk
            // spelling.
            std::snprintf(rate, sizeof rate, i == 9 && j == 10 ? "fnxk%02d%02d" : "fxnk%02d%02d", i, j);
            std::snprintf(dep, sizeof dep, "fxndep%02d%02d", i, j);
            EXPECT_NE(ui::findCallback(rate), nullptr) << rate;
            EXPECT_NE(ui::findCallback(dep), nullptr) << dep;
            std::string bound;
            // Each cell's bound callback name must equal the registered name, and the reverse
            // lookups must give back the same pair.
            ui::getCtrlAttribute(panelHandleRates, tableRateCell(i, j), ui::ATTR_CALLBACK_NAME, bound);
            EXPECT_EQ(bound, rate);
            ui::getCtrlAttribute(panelHandleRates, tableDependenceIndicator(i, j), ui::ATTR_CALLBACK_NAME, bound);
            EXPECT_EQ(bound, dep);
            int pi = 0, pj = 0;
            ASSERT_TRUE(tablePairOfCell(tableRateCell(i, j), pi, pj));
            // Comparing i * 100 + j reports a wrong pair as one number.
            EXPECT_EQ(pi * 100 + pj, i * 100 + j);
            ASSERT_TRUE(tablePairOfIndicator(tableDependenceIndicator(i, j), pi, pj));
            EXPECT_EQ(pi * 100 + pj, i * 100 + j);
        }
    // The regular spelling for 9 -> 10 is not registered, so the odd spelling is the only one.
    EXPECT_EQ(ui::findCallback("fxnk0910"), nullptr);
    EXPECT_NE(ui::findCallback("fxnquit"), nullptr);
    EXPECT_NE(ui::findCallback("GetTableNames"), nullptr);
}

}  // namespace
}  // namespace ivale
