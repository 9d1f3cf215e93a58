// Fit-limit tables at start, the 72 rows of the fit-limits panel, the
// fit-mode text, and the measure readouts of the analysis panel.
#include <gtest/gtest.h>

#include <string>

#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

// Fixture that starts the program once for the whole suite with only the main, analysis and
// fit-parameter panels loaded, so every test shares those panels and the global fit switches;
// SetUp puts the generic switches and expmodel back before each test, while the waveform switches
// are left for the tests themselves to restore.
class FitLimitPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(testing::startProgram(
            {.onlyPanels = {{&panelHandle, MAIN}, {&panelHandleAn, ANALYSIS}, {&panelHandleFitParam, FITPARAM}}}));
    }
    // Zeroes the analysis and fit-parameter handles once the suite ends; the main panel's handle
    // is left as it is.
    static void TearDownTestSuite() {
        panelHandleAn = 0;
        panelHandleFitParam = 0;
    }
    // Each test starts with limits and fixed both off, automatic seeds on, and expmodel 1.
    void SetUp() override {
        FITLIMITS = 0;
        FIXED = 0;
        AUTOFITPARMS = 1;
        expmodel = 1;
    }

    static std::string fitMode() {
        std::string text;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_FITMODE, text);
        return text;
    }
    static int dimmed(int control) {
        int value = -1;
        ui::getCtrlAttribute(panelHandleFitParam, control, ui::ATTR_DIMMED, value);
        return value;
    }
    static int colour(int control) {
        int value = -1;
        ui::getCtrlAttribute(panelHandleFitParam, control, ui::ATTR_TEXT_COLOR, value);
        return value;
    }
};

// Samples rows of each limit table, where row r holds [r][0] as the low limit and [r][1] as the
// high; some rows start at 0.0 for both. The waveform switches start at 1, 1, 0, unlike the
// generic ones that SetUp sets to 0, 0, 1.
TEST_F(FitLimitPanel, TablesStartWithTheirDefaults) {
    struct Entry { double (*table)[2]; int row; double lo, hi; };
    const Entry entries[] = {
        {an_hiloparameter, 1, 0.01, 100000.0},  {an_hiloparameter, 2, 0.01, 10000.0},
        {an_hiloparameter, 3, 0.01, 1000.0},    {an_hiloparameter, 4, 0.001, 100000.0},
        {an_hiloparameter, 5, 0.01, 10000.0},   {an_hiloparameter, 6, 0.0, 0.0},
        {varsub_hiloparameter, 4, 0.0, 1.0},    {varsub_hiloparameter, 7, 0.0, 100.0},
        {varsub_hiloparameter, 8, 0.0, 10000.0}, {var1_hiloparameter, 1, -10.0, 10.0},
        {var1_hiloparameter, 2, 0.0, 5000.0},   {var1_hiloparameter, 3, 0.0, 10.0},
        {sc_hiloparameter, 9, 0.01, 100000.0},  {sc_hiloparameter, 10, 0.001, 100.0},
        {sc_hiloparameter, 11, 0.05, 100000.0}, {sc_hiloparameter, 12, 0.0, 0.0},
        {spec_hiloparameter, 2, 1e-12, 1.0},    {spec_hiloparameter, 3, 0.001, 1.0},
        {DR_hiloparameter, 1, 0.0, 0.0},        {wave_hiloparameter, 1, 0.0, 0.0},
        {hiloparameter, 1, 0.0, 0.0},
    };
    for (const Entry& e : entries) {
        EXPECT_EQ(e.table[e.row][0], e.lo) << e.row;
        EXPECT_EQ(e.table[e.row][1], e.hi) << e.row;
    }
    EXPECT_EQ(WAVE_FITLIMITS, 1);
    EXPECT_EQ(WAVE_FIXED, 1);
    EXPECT_EQ(WAVE_AUTOFITPARMS, 0);
}

// Writes 100 distinct rows and reads them back. Row 4, for example, goes in as lower
// -2.000000000001, upper 4000.1, seed 1.2 and fixed 0 (4 % 3 is 1), and it must come back exactly.
// Rows 1 to 72 round-trip, and rows 0, 73 and 99 keep their sentinels, so the panel maps to
// indices 1..72 only.
TEST_F(FitLimitPanel, RowsGiveBackWhatWasWritten) {
    double limits[100][2] = {}, seeds[100] = {}, back[100][2] = {}, backSeeds[100] = {};
    int fixed[100] = {}, backFixed[100] = {};
    for (int v = 0; v < 100; v++) {
        limits[v][0] = -0.5 * v - 1e-12;
        limits[v][1] = 1000.0 * v + 0.1;
        seeds[v] = v * 0.3;
        fixed[v] = v % 3 == 0;
        // The 777.0 and 7 sentinels show any entry that GetFitLimitValues writes to.
        back[v][0] = back[v][1] = backSeeds[v] = 777.0;
        backFixed[v] = 7;
    }
    ClearFitLims(1, 1, 1, 1, 1, 1, 1, 1, 1);   // every row dimmed and unnamed
    SetFitLimitValues(limits, fixed, seeds, 1);
    GetFitLimitValues(back, backFixed, backSeeds, 1);
    for (int v = 1; v <= 72; v++) {
        EXPECT_EQ(back[v][0], limits[v][0]) << v;
        EXPECT_EQ(back[v][1], limits[v][1]) << v;
        EXPECT_EQ(backSeeds[v], seeds[v]) << v;
        EXPECT_EQ(backFixed[v], fixed[v]) << v;
    }
    for (int v : {0, 73, 99}) {
        EXPECT_EQ(back[v][0], 777.0);
        EXPECT_EQ(backSeeds[v], 777.0);
        EXPECT_EQ(backFixed[v], 7);
    }
}

// With the generic set (last argument 1), reading the panel copies its three switches into
// FITLIMITS, FIXED and AUTOFITPARMS and rewrites the mode text. Limits outranks fixed, so limits
// 1, fixed 1, auto 1 reads "Limits, Automatic".
TEST_F(FitLimitPanel, FitModeFollowsTheSwitches) {
    struct Case { int limits, fixed, autoSeeds; const char* text; };
    const Case cases[] = {
        {0, 0, 1, "Free, Automatic"},  {0, 0, 0, "Free, Manual"},
        {0, 1, 1, "Fixed, Automatic"}, {0, 1, 0, "Fixed, Manual"},
        {1, 0, 1, "Limits, Automatic"}, {1, 0, 0, "Limits, Manual"},
        {1, 1, 1, "Limits, Automatic"}, {1, 1, 0, "Limits, Manual"},
    };
    double limits[100][2] = {}, seeds[100] = {};
    int fixed[100] = {};
    for (const Case& c : cases) {
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, c.limits);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_USEFIXED, c.fixed);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_AUTOSEEDS, c.autoSeeds);
        GetFitLimitValues(limits, fixed, seeds, 1);
        EXPECT_EQ(fitMode(), c.text);
        EXPECT_EQ(FITLIMITS, c.limits);
        EXPECT_EQ(FIXED, c.fixed);
        EXPECT_EQ(AUTOFITPARMS, c.autoSeeds);
    }

    // The waveform set leaves the generic switches and the text alone.
    const std::string before = fitMode();
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, 0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_USEFIXED, 0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_AUTOSEEDS, 1);
    // With the waveform set (last argument 0), the switches go to the WAVE_ globals instead, and
    // FITLIMITS keeps the 1 from the last case above.
    GetFitLimitValues(limits, fixed, seeds, 0);
    EXPECT_EQ(fitMode(), before);
    EXPECT_EQ(FITLIMITS, 1);
    EXPECT_EQ(WAVE_FITLIMITS, 0);
    EXPECT_EQ(WAVE_FIXED, 0);
    EXPECT_EQ(WAVE_AUTOFITPARMS, 1);
    // Puts the waveform switches back to their start values, because SetUp resets only the generic
    // ones and a later test may still expect 1, 1, 0.
    WAVE_FITLIMITS = 1;
    WAVE_FIXED = 1;
    WAVE_AUTOFITPARMS = 0;
}

// With the generic set, every fixed and seed box stays black even where the row is fixed. With the
// waveform set and expmodel 10, only fixed rows 2 and 5 turn red.
TEST_F(FitLimitPanel, FixedRowsAreRedOnlyInTheWaveformContext) {
    double limits[100][2] = {}, seeds[100] = {};
    int fixed[100] = {};
    fixed[2] = fixed[5] = 1;
    expmodel = 7;
    SetFitLimitValues(limits, fixed, seeds, 1);
    for (int v = 1; v <= 72; v++) {
        EXPECT_EQ(colour(FITPARAM_FIXED1 + v - 1), ui::COLOR_BLACK);
        EXPECT_EQ(colour(FITPARAM_SEED1 + v - 1), ui::COLOR_BLACK);
    }
    expmodel = 10;
    SetFitLimitValues(limits, fixed, seeds, 0);
    for (int v = 1; v <= 72; v++) {
        const int expected = (v == 2 || v == 5) ? ui::COLOR_RED : ui::COLOR_BLACK;
        EXPECT_EQ(colour(FITPARAM_FIXED1 + v - 1), expected) << v;
        EXPECT_EQ(colour(FITPARAM_SEED1 + v - 1), expected) << v;
    }
    // After a waveform write, the limits switch shows WAVE_FITLIMITS and not FITLIMITS.
    int switchValue = -1;
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, switchValue);
    EXPECT_EQ(switchValue, WAVE_FITLIMITS);
}

TEST_F(FitLimitPanel, ClearingDimsColumnsAndBlanksNames) {
    // The first call dims some columns. The calls that follow check what a reset undoes and what
    // it keeps.
    ClearFitLims(1, 0, 1, 0, 1, 0, 1, 0, 0);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_NAME1 + 2, "Tau1");
    ui::setCtrlAttribute(panelHandleFitParam, FITPARAM_NAME1 + 2, ui::ATTR_TEXT_COLOR, ui::COLOR_RED);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_SEED1 + 2, 4.5);

    ClearFitLims(0, 1, 0, 1, 0, 1, 0, 1, 1);   // only reset
    std::string name = "x";
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_NAME1 + 2, name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(colour(FITPARAM_NAME1 + 2), ui::COLOR_BLACK);
    // After the second call the seed box is not dimmed, and the 4.5 typed into it survives, so
    // clearing blanks names and colours but not values.
    EXPECT_EQ(dimmed(FITPARAM_SEED1 + 2), 0);
    double seed = 0.0;
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_SEED1 + 2, seed);
    EXPECT_EQ(seed, 4.5);

    // These flags dim every fixed and seed box over all 72 rows and leave the upper and lower
    // boxes enabled.
    ClearFitLims(1, 1, 0, 0, 0, 0, 1, 1, 0);
    for (int v = 1; v <= 72; v++) {
        EXPECT_EQ(dimmed(FITPARAM_FIXED1 + v - 1), 1);
        EXPECT_EQ(dimmed(FITPARAM_SEED1 + v - 1), 1);
        EXPECT_EQ(dimmed(FITPARAM_UPPER1 + v - 1), 0);
        EXPECT_EQ(dimmed(FITPARAM_LOWER1 + v - 1), 0);
    }
}

TEST_F(FitLimitPanel, MeasuresAndFitStatisticsReachTheAnalysisPanel) {
    ul_length = 100;
    adinterval = 0.01f;
    for (int k = 0; k < 100; k++) fp_output[k] = k < 50 ? 1.0f : 3.0f;
    // Sets the global baseline that analyzepeak takes on the next line.
    analyzebaseline(0, 10);
    analyzepeak(fp_output, 40, 10, baseline, 1.0f);
    double value = 0.0;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_BASELINE, value);
    EXPECT_EQ(value, 1.0);
    ui::getCtrlVal(panelHandleAn, ANALYSIS_AMPLITUDE, value);
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(analyzeintegral(fp_output, 0, 10, 1.0f), 0.0f);
    ui::getCtrlVal(panelHandleAn, ANALYSIS_INTEGRAL, value);
    EXPECT_EQ(value, 0.0);
}

}  // namespace
}  // namespace ivale
