// Correlations of successive dwell times: the runs test against a hand-worked
// case and against independent dwells, the text it writes, and conditional
// open times of independent dwells.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "singlechannel/dwell_imports.h"
#include "singlechannel/dwell_correlations.h"
#include "tests/singlechannel/sc_fixture.h"

namespace ivale::testing {
namespace {

class Correlations : public ScTest {};

TEST_F(Correlations, RunsTestOfAHandWorkedCase) {
    // Long, long, short, short, long at 0.5 ms: 3 long, 2 short, 3 runs,
    // mean 2*3*2/5 + 1 = 3.4, sd sqrt(12*7/(25*4)) = 0.9165, Z = -0.436.
    setList(f_opentimes, f_numopens, {1.0f, 1.0f, 0.2f, 0.3f, 1.0f});
    ui::setCtrlVal(panelHandleCorr, CORR_TCRIT, 0.5f);
    ui::test::fireEvent(panelHandleCorr, CORR_RUNSTEST, ui::EVENT_COMMIT);
    EXPECT_EQ(numruns, 3);
    const std::vector<std::string> expected = {"Results of runs test",
                                               "    Number of events greater than  critical time 3",
                                               "    Number of events less than  critical time 2",
                                               "    Number of runs 3",
                                               "    Mean number of runs 3.40",
                                               "    Standard deviation 0.917",
                                               "",
                                               "    Z-test statistsic -0.436",
                                               ""};
    EXPECT_EQ(textBoxLines(panelHandleCorr, CORR_RESULTS), expected);
    const RunsTestResult r = runsTestOf(f_opentimes, 5, 0.5f);
    EXPECT_NEAR(r.sigma, std::sqrt(0.84), 1e-6);
    EXPECT_NEAR(r.z, -0.4 / std::sqrt(0.84), 1e-6);

    // An interval equal to the critical time counts as long.
    EXPECT_EQ(runsTestOf(std::vector<float>{0.5f, 0.2f}.data(), 2, 0.5f).numLong, 1.0f);
    // All on one side, or fewer than two intervals: no test, and the box no
    // longer shows the earlier results as if they were this list's.
    const struct {
        std::vector<float> opens;
        const char* why;
    } untestable[] = {
        {{1.0f, 2.0f, 3.0f}, "    All 3 open times lie on one side of the critical time: no test."},
        {{0.1f}, "    1 open time: the test needs at least two."},
        {{}, "    0 open times: the test needs at least two."},
    };
    for (const auto& c : untestable) {
        SCOPED_TRACE(c.why);
        ui::test::fireEvent(panelHandleCorr, CORR_RUNSTEST, ui::EVENT_COMMIT);   // results of a good list
        ASSERT_EQ(textBoxLines(panelHandleCorr, CORR_RESULTS), expected);
        setList(f_opentimes, f_numopens, c.opens);
        ui::test::fireEvent(panelHandleCorr, CORR_RUNSTEST, ui::EVENT_COMMIT);
        EXPECT_EQ(runstest(), 0);
        EXPECT_EQ(textBoxLines(panelHandleCorr, CORR_RESULTS),
                  (std::vector<std::string>{"Results of runs test", c.why}));
        setList(f_opentimes, f_numopens, {1.0f, 1.0f, 0.2f, 0.3f, 1.0f});
    }
    // No critical time: the warning and no test.
    ui::setCtrlVal(panelHandleCorr, CORR_TCRIT, 0.0f);
    ui::test::fireEvent(panelHandleCorr, CORR_RUNSTEST, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupShown("!", "Specify a critical time to use in calculations of correlations using a run's test."));
}

TEST_F(Correlations, IndependentDwellsShowNoCorrelation) {
    // Independent openings: the number of runs is what chance gives (|Z|
    // small) for several critical times.
    const std::vector<float> dwells = exponentialDwells(20000, {0.3, 3.0}, {0.5, 0.5}, 99u);
    for (float critical : {0.3f, 1.0f, 3.0f}) {
        const RunsTestResult r = runsTestOf(dwells.data(), static_cast<int>(dwells.size()), critical);
        EXPECT_LT(std::fabs(r.z), 3.0f) << critical;
        EXPECT_GT(r.sigma, 10.0f);
    }
    // Openings made to alternate long and short are strongly correlated.
    std::vector<float> alternating(2000);
    for (int i = 0; i < 2000; ++i) alternating[i] = i % 2 ? 0.1f : 5.0f;
    EXPECT_GT(runsTestOf(alternating.data(), 2000, 1.0f).z, 30.0f);

    // Conditional open times of independent dwells: openings next to short
    // closings have the same mean as all openings.
    std::vector<float> opens = exponentialDwells(6000, {2.0}, {1.0}, 7u);
    std::vector<float> closes = exponentialDwells(6000, {0.2, 20.0}, {0.5, 0.5}, 8u);
    std::string text = "Segment: 1 Dwells: 12000\n";
    for (int i = 0; i < 6000; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "0\t%f\n1\t%f\n", closes[i], opens[i]);
        text += line;
    }
    const std::string path = tmp.writeText("independent.dwt", text);
    f_minclosedcorr = 0.0f;
    f_maxclosedcorr = 0.5f;
    f_corropenres = 0.0f;
    i_precedecorr = 1;
    dwtcorrelationsfile(path.c_str(), 0);
    const int n = static_cast<int>(f_numopens);
    ASSERT_GT(n, 1500);
    const double conditional = std::accumulate(f_opentimes, f_opentimes + n, 0.0) / n;
    const double all = std::accumulate(opens.begin(), opens.end(), 0.0) / opens.size();
    EXPECT_LT(std::fabs(conditional - all), 4.0 * 2.0 / std::sqrt(static_cast<double>(n)));
}

TEST_F(Correlations, PanelSettingsAndConditionalImport) {
    ui::test::fireEvent(panelHandleSC, SC_CORRELATIONS, ui::EVENT_COMMIT);
    float shown = 0.0f;
    ui::getCtrlVal(panelHandleCorr, CORR_OPENRES, shown);
    EXPECT_EQ(shown, 0.05f);
    // The limit boxes take effect at once; the others at the next import.
    ui::test::userSetValue(panelHandleCorr, CORR_MINCLOSED, 0.2);
    ui::test::userSetValue(panelHandleCorr, CORR_MAXCLOSED, 2.0);
    ui::test::userSetValue(panelHandleCorr, CORR_OPENRES, 0.5);
    EXPECT_EQ(f_minclosedcorr, 0.2f);
    EXPECT_EQ(f_maxclosedcorr, 2.0f);
    EXPECT_EQ(f_corropenres, 0.05f);
    const std::string path = tmp.writeText("c.dwt", "Segment: 1 Dwells: 4\n1 1.0\n0 1.5\n1 0.4\n0 0.3\n1 3.0\n");
    ui::test::queueFile(path);
    ui::test::fireEvent(panelHandleCorr, CORR_IMPORT, ui::EVENT_COMMIT);
    // Bad file: a dwell line too many. Refused, nothing changed.
    EXPECT_EQ(f_corropenres, 0.5f);
    EXPECT_EQ(ui::test::lastPopup().title, "! File error");
    const std::string good = tmp.writeText("g.dwt", "Segment: 1 Dwells: 5\n1 1.0\n0 1.5\n1 0.4\n0 0.3\n1 3.0\n");
    ui::test::queueFile(good);
    ui::test::fireEvent(panelHandleCorr, CORR_IMPORT, ui::EVENT_COMMIT);
    EXPECT_EQ(f_numopens, 1.0f);
    EXPECT_EQ(f_opentimes[0], 3.0f);
    double meanOpen = 0.0;
    ui::getCtrlVal(panelHandleSC, SC_MEANOPEN, meanOpen);
    EXPECT_EQ(meanOpen, 3.0);
    ui::test::fireEvent(panelHandleCorr, CORR_CLOSE, ui::EVENT_COMMIT);
    ui::test::fireEvent(panelHandleCorr, CORR_TCRIT, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().text, "Specify a critical time for the runs test.");
}

}  // namespace
}  // namespace ivale::testing
