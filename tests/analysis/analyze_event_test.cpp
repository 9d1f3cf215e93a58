// Analysing an event from the analysis panel: a synthetic response measured
// and fitted end to end, its row in the results table, the markers, the
// results file and the analysis buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "analysis/analyze_event.h"
#include "analysis/fit_doubts.h"
#include "analysis/results_table.h"
#include "core/file_menu.h"
#include "shared/trace_commands.h"
#include "tests/sweepio/abf_writer.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/analysis/fit_fixture.h"
#include "tests/analysis/long_decay_record.h"
#include "tests/analysis/two_exponential_minimum.h"
#include "tests/analysis/two_exponential_record.h"
#include "tests/run_seeds.h"
#include "analysis/analysis_state.h"
#include "analysis/analysis_panel.h"
#include "tests/file_error_text.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

class AnalyzeEventTest : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        ClearTable();
        copyToBuffer(datafilename, "/data/run.2/cell2.abf");
        currentsection = 1;
        RESULTSFILE = 0;
        i_numanalyzedevents = 0;
        i_lasteventwritten = 0;
        AUTOSAVEMEASURES = 0;
        VERIFYMEASURES = 0;
        loadResponse();
    }
};

// Independent values of the synthetic response: the trapezoid area of the
// response over the analysis window, and the time from the peak to 38 % of
// the amplitude.
double windowIntegral(int first, int n) {
    double sum = 0.0;
    for (int i = first; i < first + n; ++i)
        sum += 0.5 * ((responseAt(i) - RESPONSE_BASE) + (responseAt(i + 1) - RESPONSE_BASE));
    return sum * 0.01;
}

// The sum of squares the one-exponential fit reached on its points, and the
// least one (Levenberg-Marquardt from amplitude, tau and plateau) with its
// time constant.
struct DecaySquares {
    double reached, least, leastTau;
};
DecaySquares decaySquares(double amplitude, double tau, double plateau) {
    std::vector<double> x, y;
    fittest::fitPoints(x, y);
    const double x0 = x[0];
    auto decay = [x0](const Eigen::VectorXd& p, double t) { return p(0) * std::exp(-(t - x0) / p(1)) + p(2); };
    Eigen::VectorXd start(3);
    start << amplitude, tau, plateau;
    const Eigen::VectorXd best = fittest::referenceLeastSquares(x, y, start, decay);
    Eigen::VectorXd fitted(3);
    fitted << amplitude1, tau1, offset;
    auto squares = [&](const Eigen::VectorXd& p) {
        double s = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i) s += (decay(p, x[i]) - y[i]) * (decay(p, x[i]) - y[i]);
        return s;
    };
    return {squares(fitted), squares(best), best(1)};
}

TEST_F(AnalyzeEventTest, SyntheticResponseIsMeasuredFittedAndTabulated) {
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(popupsTitled("! Analysis Error") + popupsTitled("! Analysis Warning"), 0);

    EXPECT_FLOAT_EQ(baseline, RESPONSE_BASE);
    EXPECT_FLOAT_EQ(baselinevariance, 0.0f);
    EXPECT_EQ(ipeakposition, RESPONSE_PEAK);
    EXPECT_FLOAT_EQ(fpeak, RESPONSE_BASE + RESPONSE_AMP);
    // 10 % to 90 % of a 10-sample linear fall: 8 samples.
    EXPECT_NEAR(risetime, 0.08, 1e-5);
    EXPECT_EQ(slopecounter, 7);
    EXPECT_NEAR(slope, RESPONSE_AMP / 0.1, 1e-2);
    EXPECT_NEAR(integral, windowIntegral(900, 200 * 20), 1e-3 * 505.0);
    // Decay to 38 % of the amplitude: tau * ln(1 / 0.38).
    EXPECT_NEAR(fdecay, RESPONSE_TAU * std::log(1.0 / 0.38), 0.03);
    // The exponential fit from the peak recovers the decay.
    EXPECT_NEAR(tau1, RESPONSE_TAU, 1e-3);
    EXPECT_NEAR(amplitude1, RESPONSE_AMP, 0.02);
    EXPECT_NEAR(offset, 0.0, 0.02);
    EXPECT_EQ(amplitude2, 0.0);
    EXPECT_GT(goodnessoffit, 0.99999f);

    // Row 1 of the table, the frame on it, and the next row to write.
    EXPECT_EQ(itableposition, 2);
    EXPECT_EQ(cell<std::string>(1, 2), "cell2.abf");
    EXPECT_EQ(cell<int>(1, 3), 1);
    const float expected[18] = {baseline,        fpeak - baseline,
                                risetime,        f_halfwidth,
                                float(amplitude1), float(tau1),
                                float(amplitude2), float(tau2),
                                float(offset),   riselatency,
                                peaklatency,     integral,
                                slope,           float(slopecounter),
                                f_coastline,     fdecay,
                                baselinevariance, goodnessoffit};
    for (int c = 4; c <= 21; ++c) EXPECT_FLOAT_EQ(cell<float>(1, c), expected[c - 4]) << "column " << c;
    EXPECT_FLOAT_EQ(cell<float>(1, 5), RESPONSE_AMP);
    int frame = 0;
    ui::getTableCellAttribute(panelHandleAn, ANALYSIS_RESULTS, {1, 10}, ui::ATTR_CELL_FRAME_COLOR, frame);
    EXPECT_EQ(frame, 0x0000FF);

    // The fitted curve starts at the peak and follows the trace.
    ASSERT_EQ(i_numfitplotpts, 200);
    EXPECT_EQ(xarray[0], RESPONSE_PEAK);
    EXPECT_EQ(xarray[1], RESPONSE_PEAK + 20);
    for (int i = 0; i < i_numfitplotpts; ++i) EXPECT_NEAR(yarray[i], responseAt(int(xarray[i])), 0.02) << i;

    // Markers: the peak is a point on the trace.
    int plots = 0;
    ui::getNumGraphPlots(panelHandleAn, ANALYSIS_GRAPH, plots);
    bool peakMarked = false;
    for (int p = 1; p <= plots + 64 && !peakMarked; ++p) {
        std::vector<double> x, y;
        if (ui::getPlotData(panelHandleAn, ANALYSIS_GRAPH, p, x, y) == 0 && x.size() == 1)
            peakMarked = x[0] == RESPONSE_PEAK && y[0] == RESPONSE_BASE + RESPONSE_AMP;
    }
    EXPECT_TRUE(peakMarked);
}

// A trace whose rise has fewer than 3 points between the two levels has no
// slope: its row and the slope box say 0, never the slope of the trace
// analysed before it.
TEST_F(AnalyzeEventTest, ARiseOfFewerThanThreePointsHasNoSlopeOfTheTraceBefore) {
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    ASSERT_NEAR(cell<float>(1, 16), RESPONSE_AMP / 0.1, 1e-2);
    for (const int between : {0, 1, 2}) {
        SCOPED_TRACE(between);
        // A step from the baseline to the peak with `between` samples on the way.
        for (int i = 0; i < ul_length; ++i) {
            const int k = i - RESPONSE_STEP;
            fp_output[i] = k < 0 ? RESPONSE_BASE
                                 : (k < between ? RESPONSE_BASE + RESPONSE_AMP * (k + 1) / (between + 1.0f)
                                                : RESPONSE_BASE + RESPONSE_AMP);
        }
        holdTrace();
        const int row = itableposition;
        fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        EXPECT_EQ(slopecounter, std::max(1, between));
        EXPECT_EQ(cell<float>(row, 17), float(std::max(1, between)));
        EXPECT_EQ(slope, 0.0f);
        EXPECT_EQ(cell<float>(row, 16), 0.0f);
        double shown = -1.0;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_SLOPE, shown);
        EXPECT_EQ(shown, 0.0);
    }
}

// The fit readouts belong to the trace fitted: once another recording is
// read they are empty, not relabelled to its unit.
TEST_F(AnalyzeEventTest, FitReadoutsAreEmptiedWhenAnotherRecordingIsRead) {
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    const auto box = [](int control) {
        double v = 0.0;
        ui::getCtrlVal(panelHandleAn, control, v);
        return v;
    };
    const auto count = [](int control) {
        int v = 0;
        ui::getCtrlVal(panelHandleAn, control, v);
        return v;
    };
    ASSERT_NEAR(box(ANALYSIS_TAU1), RESPONSE_TAU, 1e-3);
    ASSERT_GT(count(ANALYSIS_EVALUATIONS), 0);
    testing::AbfSpec spec;
    spec.units = "mV";
    spec.samplesPerChannel = 2000;
    const std::string other = path("other.abf");
    std::ofstream(other, std::ios::binary).write(reinterpret_cast<const char*>(testing::makeAbf(spec).data()),
                                                 static_cast<std::streamsize>(testing::makeAbf(spec).size()));
    AUTOSAVE = 0;
    ASSERT_TRUE(readDataFile(other));
    for (int control : {ANALYSIS_AMP1, ANALYSIS_TAU1, ANALYSIS_OFFSET, ANALYSIS_SSPERPOINT})
        EXPECT_EQ(box(control), 0.0) << "readout " << control;
    EXPECT_EQ(count(ANALYSIS_EVALUATIONS), 0);
    EXPECT_EQ(count(ANALYSIS_FITRESULT), 0);
}

// A decay riding on a plateau far from the baseline with little noise, and
// responses whose sums of squares are of order 1e-10 and 1e10: the fit of the
// Analyze button ends at the least-squares minimum of its own points (found
// by Levenberg-Marquardt), its sum of squares within a thousandth of it.
TEST_F(AnalyzeEventTest, DecayFitReachesTheLeastSquaresMinimumWhateverItsPlateauAndScale) {
    struct Case {
        const char* what;
        double amplitude, plateau, noise;
    };
    const Case cases[] = {
        {"no plateau", -100.0, 0.0, 0.002},
        {"plateau 1e3 x the noise", -100.0, -2.0, 0.002},
        {"-100 pA onto -900 pA", -100.0, -900.0, 0.002},
        {"plateau 1e6 x the noise", -100.0, -2000.0, 0.002},
        {"sum of squares of order 1e-10", -2e-5, -1e-5, 7e-7},
        {"sum of squares of order 1e10", -4e5, -1e5, 7000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 generator(20240611u);
        std::normal_distribution<double> noise(0.0, c.noise);
        for (int i = 0; i < ul_length; ++i) {
            double v = 0.0;
            if (i >= RESPONSE_PEAK)
                v = c.plateau + c.amplitude * std::exp(-(i - RESPONSE_PEAK) * 0.01 / RESPONSE_TAU);
            else if (i >= RESPONSE_STEP)
                v = (c.plateau + c.amplitude) * (i - RESPONSE_STEP) / 10.0;
            fp_output[i] = static_cast<float>(v + noise(generator));
        }
        EXTRAPOLATE = 0;
        anfractolerance = 1e-5;   // an everyday tolerance
        SetAnValues();
        fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);

        ASSERT_EQ(numfitpts, 200);
        const DecaySquares d = decaySquares(c.amplitude, RESPONSE_TAU, c.plateau);
        EXPECT_LT(d.reached, 1.001 * d.least) << "tau " << tau1 << " against " << d.leastTau;
        EXPECT_NEAR(d.least / (numfitpts * c.noise * c.noise), 1.0, 0.3) << "the minimum is the noise's";
    }
}

// The long decay (long_decay_record.h), analysed
// with the panel's default fit settings (300 iterations, 2 restarts,
// tolerance 1e-6) over a window of 5 time constants (parse 59, 17000 points)
// and with 1e6 points asked (reduced to 17000 at parse 20), from ten starts.
// Every run either ends at the least-squares minimum of its points
// (Levenberg-Marquardt, within a thousandth) or is marked not to be trusted
// and says so; none reports a point away from it as converged.
TEST_F(AnalyzeEventTest, LongDecayFitNeverReportsAFalseMinimumAsConverged) {
    testing::writeLongDecayRecord();
    baselinepos = 10.0f;
    numbaselinepts = 50000;
    analysispos = 99.0f;
    numpeaksearchpts = 5000;
    numpeakavepts = 1;
    numiterations = 300;
    numrestarts = 2;
    anfractolerance = 1e-6;
    // The fit-limits panel as the program starts: the response fit's limit
    // table (not in force).
    const int fp = panelHandleFitParam;
    ui::setCtrlVal(fp, FITPARAM_USELIMITS, 0);
    const double limits[3][2] = {{0.01, 100000.0}, {0.01, 10000.0}, {0.01, 1000.0}};
    for (int row = 1; row <= 3; ++row) {
        ui::setCtrlVal(fp, FITPARAM_LOWER1 + row - 1, limits[row - 1][0]);
        ui::setCtrlVal(fp, FITPARAM_UPPER1 + row - 1, limits[row - 1][1]);
    }
    struct Case {
        int parse, points;
    };
    for (const Case c : {Case{59, 17000}, Case{20, 1000000}}) {
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE(::testing::Message() << "parse " << c.parse << ", points " << c.points << ", run " << run);
            ui::test::clearPopups();
            testing::useRunSeeds(run);
            amplitude1 = -50.0;
            tau1 = 1.0;
            offset = 0.0;
            parse = c.parse;
            numfitpts = c.points;
            SetAnValues();
            fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);

            ASSERT_EQ(numfitpts, 17000);
            const DecaySquares d = decaySquares(-100.0, 200.0, -300.0);
            int result = 0;
            ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, result);
            // At the minimum: its sum of squares and its time constant within
            // a thousandth of the independent fit's.
            if (d.reached < 1.001 * d.least && std::fabs(tau1 / d.leastTau - 1.0) < 1e-3) continue;
            EXPECT_TRUE(lastResponseFitDoubts.any()) << "result " << result << ", tau " << tau1 << " against "
                                                     << d.leastTau << ", sum of squares " << d.reached / d.least
                                                     << " x the minimum";
            EXPECT_EQ(popupsTitled("! Warning"), 1);
        }
    }
}

// Two-exponential fits of the Analyze button with the panel's default
// settings (two_exponential_record.h: components 10 times apart, 4 times
// apart, and the first pair riding on -5000 pA), twenty starts each. Every
// fit ends within a thousandth of the least-squares minimum of its points
// (found here by variable projection, two_exponential_minimum.h), or is
// marked not to be trusted (in red, with one warning) and does not report
// result 1. Without the mend, 7 of the 20 fits of the first record and 1 of
// the third reported result 1 up to 13 % above the minimum, unmarked: the
// slow component run off towards a straight line, or the two time constants
// equal with large amplitudes of opposite sign.
TEST_F(AnalyzeEventTest, TwoExponentialFitsEndAtTheMinimumOrAreMarked) {
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, 0);
    for (const testing::TwoExponentialShape& shape : testing::TWO_EXPONENTIAL_SHAPES) {
        SCOPED_TRACE(shape.what);
        testing::writeTwoExponentialRecord(shape);
        testing::useTwoExponentialSettings();
        SetAnValues();
        double least = -1.0;
        int atTheMinimum = 0;
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(::testing::Message() << "run " << run);
            ui::test::clearPopups();
            testing::useRunSeeds(run);
            offset = 0.0;
            fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);

            std::vector<double> x, y;
            fittest::fitPoints(x, y);
            ASSERT_EQ(x.size(), 210u);
            if (least < 0.0) least = fittest::twoExponentialMinimum(x, y).squares;
            Eigen::VectorXd fitted(5);
            fitted << amplitude1, tau1, amplitude2, tau2, offset;
            double reached = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                const double r = fittest::twoExponentials(fitted, x[i], x[0]) - y[i];
                reached += r * r;
            }
            int result = 0, colour = 0;
            ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, result);
            ui::getCtrlAttribute(panelHandleAn, ANALYSIS_FITRESULT, ui::ATTR_TEXT_COLOR, colour);
            // Result 1 only without a warning.
            if (popupsTitled("! Warning") > 0) {
                EXPECT_NE(result, 1) << ui::test::lastPopup().text;
            }
            if (reached <= 1.001 * least) {
                ++atTheMinimum;
                continue;
            }
            const std::string said = popupsTitled("! Warning") == 1 ? ui::test::lastPopup().text : "";
            EXPECT_NE(result, 1) << reached / least << " x the minimum, tau " << tau1 << " / " << tau2;
            EXPECT_TRUE(lastResponseFitDoubts.any()) << reached / least << " x the minimum";
            EXPECT_EQ(colour, ui::COLOR_RED);
            EXPECT_EQ(popupsTitled("! Warning"), 1);
            EXPECT_EQ(said.find("Fit result not to be trusted: "), 0u) << said;
        }
        EXPECT_GT(atTheMinimum, 0);
    }
}

// Two-exponential fits of one run (no restarts, 300 iterations) whose
// simplex stops at the iteration limit: the check of a minimum runs there
// too, with a small budget of its own. Beside the least-squares minimum the
// fit reports the minimum it reaches, converged (result 1, no warning), its
// Evaluations box counting the check's evaluations; far from it (the
// record on -5000 pA, start 3) the fit says the limit was reached. Without
// the mend each of the first five reported result 2 and "iteration limit
// reached", at 1.3 to 93 times the minimum's sum of squares.
TEST_F(AnalyzeEventTest, TwoExponentialFitsStoppedAtTheLimitBesideTheMinimumReportIt) {
    struct Case {
        int shape, run;
        bool beside;
    };
    const Case cases[] = {{0, 11, true}, {0, 15, true}, {0, 17, true}, {1, 15, true}, {2, 17, true}, {2, 3, false}};
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_USELIMITS, 0);
    for (const Case& c : cases) {
        const testing::TwoExponentialShape& shape = testing::TWO_EXPONENTIAL_SHAPES[c.shape];
        SCOPED_TRACE(::testing::Message() << shape.what << ", run " << c.run);
        testing::writeTwoExponentialRecord(shape);
        testing::useTwoExponentialSettings();
        numrestarts = 0;
        SetAnValues();
        ui::test::clearPopups();
        testing::useRunSeeds(c.run);
        offset = 0.0;
        fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);

        std::vector<double> x, y;
        fittest::fitPoints(x, y);
        const double least = fittest::twoExponentialMinimum(x, y).squares;
        int result = 0, evaluations = 0;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, result);
        ui::getCtrlVal(panelHandleAn, ANALYSIS_EVALUATIONS, evaluations);
        const SearchEnd end = lastResponseFitDoubts.end;
        EXPECT_GT(numeval, numiterations) << "the limit was reached";
        EXPECT_EQ(evaluations, numeval);
        if (c.beside) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(end, SearchEnd::ConvergedAtLimit) << "the check ran at the limit and reached the minimum";
            EXPECT_LE(fitsumofsquares, 1.001 * least);
            EXPECT_EQ(popupsTitled("! Warning"), 0);
        } else {
            EXPECT_EQ(result, 2);
            EXPECT_EQ(end, SearchEnd::EvaluationLimit);
            EXPECT_GT(fitsumofsquares, 1.001 * least);
            ASSERT_EQ(popupsTitled("! Warning"), 1);
            EXPECT_NE(ui::test::lastPopup().text.find("iteration limit reached"), std::string::npos);
        }
    }
}

TEST_F(AnalyzeEventTest, NoFitModelZeroesTheFitResultsInTheRow) {
    amplitude1 = 3.0;
    tau1 = 4.0;
    offset = 5.0;
    goodnessoffit = 0.5f;
    ui::setCtrlVal(panelHandleAn, ANALYSIS_FITMODEL, 0);
    AnalyzeEvent();
    for (int c : {8, 9, 10, 11, 12, 21}) EXPECT_EQ(cell<float>(1, c), 0.0f) << c;
    EXPECT_FLOAT_EQ(cell<float>(1, 5), RESPONSE_AMP);
}

TEST_F(AnalyzeEventTest, FitWithoutPointsSkipsTheSimplex) {
    // The peak at the last sample leaves no room for a fit point.
    for (int i = 0; i < ul_length; ++i) fp_output[i] = RESPONSE_BASE;
    fp_output[ul_length - 1] = -50.0f;
    analysispos = 100.0f;
    numpeaksearchpts = 300;
    SetAnValues();
    numeval = 12345;
    AnalyzeEvent();
    EXPECT_EQ(numeval, 12345);
    EXPECT_EQ(i_numfitplotpts, 0);
    EXPECT_EQ(tau1, 0.0);
    EXPECT_EQ(itableposition, 2);
}

TEST_F(AnalyzeEventTest, RestartsZeroRunsTheSimplexOnce) {
    numrestarts = 0;
    SetAnValues();
    AnalyzeEvent();
    int result = 0;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, result);
    EXPECT_TRUE(result == 1 || result == 2);
    EXPECT_NEAR(tau1, RESPONSE_TAU, 0.05);
}

// The result box keeps the result of the fit whose values the panel shows:
// zooming, rescaling, refreshing and moving a cursor redraw the panel but
// change neither.
TEST_F(AnalyzeEventTest, TheResultStaysWithTheFitValuesOverZoomRefreshAndCursors) {
    AnalyzeEvent();
    auto result = [] {
        int v = -1;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, v);
        return v;
    };
    auto tauShown = [] {
        double v = 0.0;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_TAU1, v);
        return v;
    };
    const int fitted = result();
    const double tau = tauShown();
    ASSERT_TRUE(fitted == 1 || fitted == 2) << fitted;
    ASSERT_NEAR(tau, RESPONSE_TAU, 0.05);
    for (const auto& [control, what] : {std::pair{ANALYSIS_ZOOMBUTTON, "zoom"}, {ANALYSIS_EXPAND, "expand"},
                                        {ANALYSIS_COMPRESS, "compress"}, {ANALYSIS_FULLSCALE, "full scale"},
                                        {ANALYSIS_REFRESH, "refresh"}, {ANALYSIS_GRAPH, "a cursor dropped"},
                                        {ANALYSIS_RESCALESW, "auto rescale"}}) {
        fireEvent(panelHandleAn, control, ui::EVENT_COMMIT);
        EXPECT_EQ(result(), fitted) << what;
        EXPECT_EQ(tauShown(), tau) << what;
    }
    // Without a fit both read 0.
    ui::setCtrlVal(panelHandleAn, ANALYSIS_FITMODEL, 0);
    AnalyzeEvent();
    EXPECT_EQ(result(), 0);
    EXPECT_EQ(tauShown(), 0.0);
}

// A fit that ends against a limit or below a goodness of fit of 0 keeps its
// values on the panel, marks its result red (never 1, converged) and says
// why in one line; a sound fit says nothing, also one that reached its
// iteration limit beside the minimum, where the check at the limit takes it.
// Automatic analysis (or a script) marks without a popup.
TEST_F(AnalyzeEventTest, FitsNotToBeTrustedAreMarkedAndSaySo) {
    struct Case {
        const char* name;
        double tauHi, offsetLo, offsetHi;
        int iterations;
        std::vector<std::string> says;   // parts of the line, empty: no warning
    };
    const Case cases[] = {
        {"sound", 1000.0, -100.0, 100.0, 1000, {}},
        {"tau held by its upper limit", 2.0, -100.0, 100.0, 1000, {"Tau1 at its upper limit"}},
        {"offset held far from the data", 1000.0, 50.0, 100.0, 1000, {"Offset at its lower limit"}},
        {"worse than the mean", 0.02, 50.0, 100.0, 1000, {"goodness of fit below 0", "Offset at its lower limit"}},
        {"too few iterations, then the check at the limit", 1000.0, -100.0, 100.0, 4, {}},
    };
    const int fp = panelHandleFitParam;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::test::clearPopups();
        ui::setCtrlVal(fp, FITPARAM_USELIMITS, 1);
        const double limits[3][2] = {{-1000.0, 1000.0}, {0.01, c.tauHi}, {c.offsetLo, c.offsetHi}};
        for (int row = 1; row <= 3; ++row) {
            ui::setCtrlVal(fp, FITPARAM_LOWER1 + row - 1, limits[row - 1][0]);
            ui::setCtrlVal(fp, FITPARAM_UPPER1 + row - 1, limits[row - 1][1]);
        }
        numiterations = c.iterations;
        SetAnValues();
        fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);

        int colour = 0, result = 0;
        ui::getCtrlAttribute(panelHandleAn, ANALYSIS_FITRESULT, ui::ATTR_TEXT_COLOR, colour);
        ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, result);
        double shownTau = 0.0, shownGoodness = 0.0;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_TAU1, shownTau);
        ui::getCtrlVal(panelHandleAn, ANALYSIS_GOODNESS, shownGoodness);
        EXPECT_FLOAT_EQ(static_cast<float>(shownTau), static_cast<float>(tau1)) << "the values stay shown";
        EXPECT_FLOAT_EQ(static_cast<float>(shownGoodness), goodnessoffit);
        if (c.says.empty()) {
            EXPECT_EQ(popupsTitled("! Warning"), 0);
            EXPECT_EQ(colour, ui::COLOR_BLACK);
            EXPECT_EQ(result, 1);
            EXPECT_GT(goodnessoffit, 0.999f);
            continue;
        }
        EXPECT_EQ(result, 2);
        ASSERT_EQ(popupsTitled("! Warning"), 1);
        const std::string line = ui::test::lastPopup().text;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        for (const std::string& part : c.says) EXPECT_NE(line.find(part), std::string::npos) << line;
        EXPECT_EQ(colour, ui::COLOR_RED);

        // The same event analysed without the button (automatic analysis, a
        // script): marked, no popup.
        ui::test::clearPopups();
        AnalyzeEvent();
        EXPECT_EQ(popupsTitled("! Warning"), 0);
        ui::getCtrlAttribute(panelHandleAn, ANALYSIS_FITRESULT, ui::ATTR_TEXT_COLOR, colour);
        EXPECT_EQ(colour, ui::COLOR_RED);
    }
    ui::setCtrlVal(fp, FITPARAM_USELIMITS, 0);
    FITLIMITS = 0;
}

TEST_F(AnalyzeEventTest, ZeroIntervalMeasuresNothing) {
    adinterval = 0.0f;
    holdTrace();
    baseline = 7.0f;
    AnalyzeEvent();
    EXPECT_EQ(baseline, 7.0f);
    EXPECT_EQ(itableposition, 1);
    adinterval = 0.01f;
}

// The baseline is measured over the window its cursors show, also when the
// window starts at a fraction of a ms (1.7 ms at 0.01 ms: from sample 170).
TEST_F(AnalyzeEventTest, BaselineIsMeasuredWhereItsCursorIs) {
    for (int i = 0; i < 1000; ++i) fp_output[i] = static_cast<float>(i);   // a ramp before the response
    for (const float start : {1.7f, 2.0f, 0.35f}) {
        SCOPED_TRACE(start);
        ui::setCtrlVal(panelHandleAn, ANALYSIS_BASELINEPOS, start);
        ui::setCtrlVal(panelHandleAn, ANALYSIS_BASELINELEN, 100.0f * 0.01f);
        GetAnValues();
        SetupAnalysisPanel();
        double x = 0.0, y = 0.0;
        ui::getGraphCursor(panelHandleAn, ANALYSIS_GRAPH, 1, x, y);
        const int first = static_cast<int>(std::lround(x));
        ASSERT_NEAR(x, start / 0.01, 1e-3);
        fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        ASSERT_EQ(numbaselinepts, 100);
        EXPECT_FLOAT_EQ(baseline, static_cast<float>(first + 49.5)) << "mean of samples " << first << " on";
    }
}

TEST_F(AnalyzeEventTest, CurvePastTheShownSpanIsCut) {
    // 400 points of 20 samples from the peak would pass the 5000 samples shown.
    numfitpts = 400;
    SetAnValues();
    i_analysislength = 5000;
    ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, 0.0, 5000.0);
    AnalyzeEvent();
    EXPECT_EQ(i_numfitplotpts, (5000 - RESPONSE_PEAK) / 20);
    // The points stored all lie in the record.
    for (int i = 0; i < 400; ++i) EXPECT_LT(xarray[i], ul_length);
}

TEST_F(AnalyzeEventTest, AutomaticSaveAsksEachTimeWithVerification) {
    const std::string resultsFile = resultsfilename;
    std::string box;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RESULTSFILETEXT, box);
    AUTOSAVEMEASURES = 1;
    VERIFYMEASURES = 1;
    SetAnValues();
    ui::test::queueYes();
    AnalyzeEvent();
    ui::test::queueNo();
    AnalyzeEvent();
    int asked = 0;
    for (const auto& p : ui::test::popups()) asked += p.title == "?" && p.text == "Save measurements to ascii file?";
    EXPECT_EQ(asked, 2);
    // The results file cannot be written (no such folder): reported, and the
    // event is not counted as written.
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder("/data/run.2/cell2.res")));
    EXPECT_EQ(i_numanalyzedevents, 0);
    EXPECT_EQ(i_lasteventwritten, 0);
    EXPECT_EQ(itableposition, 3);
    // The results file is named after the data file, extension replaced (the
    // message above names it); a file that was not written is no results
    // file: the name and its box stay as they were.
    EXPECT_EQ(std::string(resultsfilename), resultsFile);
    std::string shown;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RESULTSFILETEXT, shown);
    EXPECT_EQ(shown, box);
}

TEST_F(AnalyzeEventTest, ExistingResultsFileIsAppendedOnlyWhenConfirmed) {
    const std::string data = path("cell.abf");
    copyToBuffer(datafilename, data);
    std::ofstream(path("cell.res")) << "earlier\n";
    ui::test::queueNo();
    saveanalysisresults();
    EXPECT_TRUE(popupShown("", "File Present; Append ?"));
    EXPECT_EQ(i_numanalyzedevents, 0);
    ui::test::queueYes();
    saveanalysisresults();
    EXPECT_EQ(i_numanalyzedevents, 1);
    int shown = 0;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_EVENTSWRITTEN, shown);
    EXPECT_EQ(shown, 1);
}

// The Save button writes a row of the same columns whatever fit the context
// names, the waveform fit's among them: the six exponential columns hold
// dashes where no exponential was fitted.
TEST_F(AnalyzeEventTest, SavedRowsKeepEveryColumnWhateverTheFitContext) {
    copyToBuffer(datafilename, path("columns.abf"));
    const int models[] = {0, 1, 2, 3, 6, 8, 10};
    for (int model : models) {
        expmodel = model;
        fireEvent(panelHandleAn, ANALYSIS_SAVEMEASURES, ui::EVENT_COMMIT);
    }
    std::ifstream in(path("columns.res"));
    std::string line;
    std::vector<long> commas;
    while (std::getline(in, line))
        if (line.rfind("\"Datafilename\"", 0) != 0) commas.push_back(std::count(line.begin(), line.end(), ','));
    ASSERT_EQ(commas.size(), std::size(models));
    for (std::size_t m = 0; m < commas.size(); ++m) EXPECT_EQ(commas[m], commas[0]) << "expmodel " << models[m];
}

TEST_F(AnalyzeEventTest, ButtonsWithoutATraceOrInTheWaveformContextDoNothing) {
    DATAPRESENT = 0;
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    fireEvent(panelHandleAn, ANALYSIS_ANALYZENEXT, ui::EVENT_COMMIT);
    fireEvent(panelHandleAn, ANALYSIS_AUTOANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 1);
    EXPECT_TRUE(ui::test::popups().empty());
    DATAPRESENT = 1;
    expmodel = 10;
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().title, "!");
    EXPECT_EQ(itableposition, 1);
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().title, "? Help");
    EXPECT_EQ(ui::test::lastPopup().text, "Initiate analysis of peak, rise time, and decay times.");
}

TEST_F(AnalyzeEventTest, NextEpisodeNeedsEpisodesAndStopsAtTheLast) {
    numepisodes = 1;
    fireEvent(panelHandleAn, ANALYSIS_ANALYZENEXT, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().text,
              "This option only works on episodic data / simulations with more than one sweep.");
    numepisodes = 3;
    currentsection = 3;
    fireEvent(panelHandleAn, ANALYSIS_ANALYZENEXT, ui::EVENT_COMMIT);
    EXPECT_EQ(currentsection, 3);
    EXPECT_EQ(ui::test::lastPopup().text, "You have reached the end of the file.");
    EXPECT_EQ(itableposition, 1);
}

// Every episode analysed, the first in place again and the progress at rest.
TEST_F(AnalyzeEventTest, AutomaticAnalysisAnalysesEveryEpisodeAndEndsOnTheFirst) {
    testing::AbfSpec spec;
    spec.format = 1;
    spec.sweeps = 3;
    spec.samplesPerChannel = 300;
    const std::string file = path("three.abf");
    const std::vector<unsigned char> bytes = testing::makeAbf(spec);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    copyToBuffer(datafilename, file);
    DATATYPE = 0;
    // Each episode as the reader gives it, for reference.
    std::vector<std::vector<float>> episodes;
    for (currentsection = 1; currentsection <= 3; ++currentsection) {
        stfileread32(fp_output, MAXDATAPTS);
        episodes.emplace_back(fp_output, fp_output + ul_length);
    }
    ASSERT_EQ(numepisodes, 3);
    ASSERT_EQ(ul_length, 300);
    baselinepos = 0.0f;
    numbaselinepts = 10;
    analysispos = 0.5f;
    numpeaksearchpts = 100;
    expmodel = 0;
    SetAnValues();
    DATAPRESENT = 1;

    fireEvent(panelHandleAn, ANALYSIS_AUTOANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 4);
    for (int e = 1; e <= 3; ++e) {
        double mean = 0.0;
        for (int i = 0; i < 10; ++i) mean += episodes[e - 1][i];
        EXPECT_EQ(cell<int>(e, 3), e);
        EXPECT_NEAR(cell<float>(e, 4), mean / 10.0, 1e-3) << e;
        EXPECT_EQ(cell<std::string>(e, 2), "three.abf");
    }
    int toggle = 0;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_STOPAN, toggle);
    EXPECT_EQ(toggle, 1);
    EXPECT_EQ(STOPRUN, 1);
    EXPECT_EQ(currentsection, 1);
    for (int i = 0; i < ul_length; ++i) ASSERT_EQ(fp_output[i], episodes[0][i]) << i;
    // At rest the progress display reads its rest value, not the 2/3 of the
    // last episode begun.
    double progress = -1.0;
    ui::getCtrlVal(panelHandle, MAIN_PROGRESS, progress);
    EXPECT_EQ(progress, 0.0);
}

TEST_F(AnalyzeEventTest, AutomaticAnalysisWithoutEpisodesKeepsTheTrace) {
    numepisodes = 0;
    fireEvent(panelHandleAn, ANALYSIS_AUTOANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 1);
    EXPECT_EQ(currentsection, 1);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_FLOAT_EQ(fp_output[RESPONSE_PEAK], RESPONSE_BASE + RESPONSE_AMP);
}

// Each analysis draws the trace again between its curve's two lines; the
// copy takes the place of the one drawn for the analysis before, so the
// graph holds one copy of the trace (a long one costs its length once)
// however often an event is analysed, with the newest curve around it.
TEST_F(AnalyzeEventTest, AnalysingAgainKeepsOneCopyOfTheTraceBetweenTheCurves) {
    // The handles of the plots of the trace's length and of the curve's.
    struct Drawn {
        std::vector<int> traces, curves;
    };
    auto drawn = [] {
        Drawn d;
        for (int p = 1; p < 1000; ++p) {
            std::vector<double> x, y;
            if (ui::getPlotData(panelHandleAn, ANALYSIS_GRAPH, p, x, y) != 0) continue;
            if (static_cast<int>(y.size()) == ul_length) d.traces.push_back(p);
            if (static_cast<int>(y.size()) == i_numfitplotpts) d.curves.push_back(p);
        }
        return d;
    };
    AnalyzeEvent();
    ASSERT_GT(i_numfitplotpts, 0) << "the analysis fits a curve";
    const Drawn once = drawn();
    ASSERT_EQ(once.curves.size(), 2u);
    for (int i = 0; i < 4; ++i) AnalyzeEvent();
    const Drawn five = drawn();
    EXPECT_EQ(five.traces.size(), once.traces.size());
    ASSERT_EQ(five.curves.size(), 10u);
    // The newest copy lies between the newest curve's fat and thin lines.
    const int fat = five.curves[8], thin = five.curves[9];
    EXPECT_TRUE(std::any_of(five.traces.begin(), five.traces.end(), [&](int p) { return p > fat && p < thin; }));
}

TEST_F(AnalyzeEventTest, EraseClearsTheTraceAndRefreshKeepsTheTable) {
    AnalyzeEvent();
    fireEvent(panelHandleAn, ANALYSIS_REFRESH, ui::EVENT_COMMIT);
    int plots = 0;
    ui::getNumGraphPlots(panelHandleAn, ANALYSIS_GRAPH, plots);
    EXPECT_EQ(plots, 1);
    EXPECT_EQ(itableposition, 2);
    fireEvent(panelHandleAn, ANALYSIS_ERASE, ui::EVENT_COMMIT);
    EXPECT_EQ(DATAPRESENT, 0);
    for (int i = 0; i < ul_length; i += 97) EXPECT_EQ(fp_output[i], 0.0f);
    ui::getNumGraphPlots(panelHandleAn, ANALYSIS_GRAPH, plots);
    EXPECT_EQ(plots, 0);
}

}  // namespace
}  // namespace ivale
