// Dose-response analysis: the Hill fit of points typed into the dose-response
// panel, the point count, and the template analysis of the current trace.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <vector>

#include "analysis/dose_response.h"
#include "analysis/fit_doubts.h"
#include "tests/analysis/analysis_fixture.h"
#include "tests/analysis/bounded_hill.h"
#include "tests/analysis/fit_fixture.h"
#include "tests/program_fixture.h"
#include "tests/run_seeds.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

// The Hill curve the points are drawn from.
constexpr double EC50 = 1e-5, SLOPE = 1.3, TOP = 0.9, BOTTOM = 0.05;
double hill(double c) { return BOTTOM + (TOP - BOTTOM) / (1.0 + std::pow(EC50 / c, SLOPE)); }

class DoseResponseTest : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        for (int i = 0; i < DOSE_RESPONSE_POINTS; ++i) doseresponse_conc[i] = doseresponse_data[i] = 0.0f;
        doseresponse_num = lastdoseresponse_num = 0;
        for (int p = 0; p < FIT_LIMIT_ROWS; ++p) DR_hiloparameter[p][0] = DR_hiloparameter[p][1] = 0.0;
        numrestarts = 2;
        fractolerance = 1e-10;
    }
    static void typePoint(int row, double conc, double response) {
        ui::test::userSetTableCell(panelHandleDR, DR_DRTABLE, row, 1, conc);
        ui::test::userSetTableCell(panelHandleDR, DR_DRTABLE, row, 2, response);
    }
    static double box(int control) {
        double v = 0.0;
        ui::getCtrlVal(panelHandleDR, control, v);
        return v;
    }
};

TEST_F(DoseResponseTest, HillFitOfTypedPointsRecoversTheCurve) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
    EXPECT_EQ(FITLIMITS, 1);
    EXPECT_DOUBLE_EQ(DR_hiloparameter[1][1], 0.01);
    int rows = 0;
    ui::getNumTableRows(panelHandleDR, DR_DRTABLE, rows);
    EXPECT_EQ(rows, 100);
    // Nine concentrations, two per decade, from 0.1 uM to 1 mM.
    for (int k = 0; k < 9; ++k) {
        const double c = 1e-7 * std::pow(10.0, k * 0.5);
        typePoint(k + 1, c, hill(static_cast<float>(c)));
    }
    fireEvent(panelHandleDR, DR_PLOT, ui::EVENT_COMMIT);
    EXPECT_EQ(DR_num, 9.0);
    EXPECT_EQ(expmodel, 6);
    EXPECT_EQ(numiterations, 1000);
    EXPECT_NEAR(DR_EC50 / EC50, 1.0, 2e-3);
    EXPECT_NEAR(DR_Hill_Slope, SLOPE, 2e-3);
    EXPECT_NEAR(DR_Maximum, TOP, 1e-3);
    EXPECT_NEAR(DR_Minimum, BOTTOM, 1e-3);
    // The fitted parameters and statistics on the panel.
    EXPECT_DOUBLE_EQ(box(DR_EC50BOX), DR_EC50);
    EXPECT_DOUBLE_EQ(box(DR_NUMPOINTS), 9.0);
    EXPECT_LT(box(DR_SSPERPOINT), 1e-8);
    // Points and the fitted curve are drawn.
    int plots = 0;
    ui::getNumGraphPlots(panelHandleDR, DR_GRAPH, plots);
    EXPECT_EQ(plots, 3);
}

TEST_F(DoseResponseTest, FitButtonUsesTheCountBoxAndThePanelLimits) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
    for (int k = 0; k < 9; ++k) {
        const double c = 1e-7 * std::pow(10.0, k * 0.5);
        typePoint(k + 1, c, hill(c));
    }
    typePoint(10, 1.0, 5.0);   // beyond the count: not fitted
    ui::test::userSetValue(panelHandleDR, DR_NUMPOINTS, 9.0);
    fireEvent(panelHandleDR, DR_FIT, ui::EVENT_COMMIT);
    EXPECT_EQ(numfitpts, 9);
    EXPECT_NEAR(DR_EC50 / EC50, 1.0, 5e-3);
    EXPECT_NEAR(DR_Maximum, TOP, 5e-3);
    EXPECT_DOUBLE_EQ(hiloparameter[3][1], 2.0);
}

// Plot fits under the dose-response limits even when another fit (here the
// exponential of an event analysis) put its own limits in force since.
TEST_F(DoseResponseTest, PlotAfterAnEventAnalysisFitsUnderTheHillLimits) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
    auto curve = [](double c) { return TOP / (1.0 + std::pow(EC50 / c, SLOPE)); };
    for (int k = 0; k < 8; ++k) {
        const double c = 1e-7 * std::pow(10.0, k * 0.5);
        typePoint(k + 1, c, curve(c));
    }
    fireEvent(panelHandleDR, DR_PLOT, ui::EVENT_COMMIT);
    EXPECT_NEAR(DR_EC50 / EC50, 1.0, 0.01);

    loadResponse();
    SetupAnalysisPanel();
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    ASSERT_NE(hiloparameter[1][1], DR_hiloparameter[1][1]) << "the event analysis put its own limits in force";
    fireEvent(panelHandleDR, DR_PLOT, ui::EVENT_COMMIT);
    EXPECT_NEAR(DR_EC50 / EC50, 1.0, 0.01);
    EXPECT_NEAR(DR_Hill_Slope, SLOPE, 0.01 * SLOPE);
    EXPECT_NEAR(DR_Maximum, TOP, 0.01 * TOP);
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(hiloparameter[p][0], DR_hiloparameter[p][0]) << p;
        EXPECT_EQ(hiloparameter[p][1], DR_hiloparameter[p][1]) << p;
    }
}

TEST_F(DoseResponseTest, PlotCountsThePointsUpToTheLastResponse) {
    ShowDRPanel();
    for (int row : {1, 2, 3, 4, 5, 8}) typePoint(row, 1e-6 * row, 0.1 * row);
    fireEvent(panelHandleDR, DR_PLOT, ui::EVENT_COMMIT);
    EXPECT_EQ(DR_num, 8.0);
    // A table without responses has no point and fits nothing.
    for (int row : {1, 2, 3, 4, 5, 8}) typePoint(row, 0.0, 0.0);
    numeval = 4321;
    fireEvent(panelHandleDR, DR_PLOT, ui::EVENT_COMMIT);
    EXPECT_EQ(DR_num, 0.0);
    EXPECT_EQ(numeval, 4321);
}

TEST_F(DoseResponseTest, LimitsButtonShowsTheHillRows) {
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
    fireEvent(panelHandleDR, DR_LIMITS, ui::EVENT_COMMIT);
    EXPECT_EQ(expmodel, 6);
    double upper = 0.0;
    ui::getCtrlVal(panelHandleFitParam, FITPARAM_UPPER1, upper);
    EXPECT_DOUBLE_EQ(upper, 0.01);
    fireEvent(panelHandleDR, DR_LIMITS, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().text, "Set limits for fitted parameters.");
}

// Fits with the panel's default limits (Max 0 to 2, Min 0 to 1) whose
// unbounded least-squares minimum (Levenberg-Marquardt) lies just beyond a
// limit: the fitted parameter ends at or next to that limit, and the result
// says it is held there, in the warning and in the red mark; a fit inside its
// limits says nothing.
TEST_F(DoseResponseTest, ParameterHeldAtOrNextToItsLimitIsMarked) {
    struct Case {
        const char* what;
        int points;
        double low, high, ec50, slope, noise;
        const char* says;   // null: no doubt
    };
    const Case cases[] = {
        {"data rising from 1 to 2, Max next to its upper limit", 12, 1.0, 2.01, 1e-5, 2.0, 0.003, "Max at its upper limit"},
        {"100 points whose minimum lies slightly below 0", 100, -0.01, 1.0, 1e-5, 1.0, 0.01, "Min at its lower limit"},
        {"inside the limits", 12, 0.1, 0.9, 1e-5, 1.0, 0.01, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::clearPopups();
        ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
        std::mt19937 generator(31);
        std::normal_distribution<double> noise(0.0, c.noise);
        std::vector<double> x, y;
        for (int k = 0; k < c.points; ++k) {
            const double conc = 1e-7 * std::pow(1e3, k / (c.points - 1.0));
            const double v = c.low + (c.high - c.low) / (1.0 + std::pow(c.ec50 / conc, c.slope)) + noise(generator);
            typePoint(k + 1, conc, v);
            x.push_back(static_cast<float>(conc));
            y.push_back(static_cast<float>(v));
        }
        for (int k = c.points; k < DOSE_RESPONSE_POINTS; ++k) typePoint(k + 1, 0.0, 0.0);
        ui::test::userSetValue(panelHandleDR, DR_NUMPOINTS, static_cast<double>(c.points));
        fractolerance = 1e-6;
        fireEvent(panelHandleDR, DR_FIT, ui::EVENT_COMMIT);

        auto model = [](const Eigen::VectorXd& p, double conc) {
            return p(3) + std::fabs(p(2) - p(3)) / (1.0 + std::pow(p(0) / conc, p(1)));
        };
        Eigen::VectorXd truth(4);
        truth << c.ec50, c.slope, c.high, c.low;
        const Eigen::VectorXd best = fittest::referenceLeastSquares(x, y, truth, model);
        auto squares = [&](const Eigen::VectorXd& p) {
            double s = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) s += (model(p, x[i]) - y[i]) * (model(p, x[i]) - y[i]);
            return s;
        };
        Eigen::VectorXd fitted(4);
        fitted << DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum;
        int colour = 0;
        ui::getCtrlAttribute(panelHandleDR, DR_RESULT, ui::ATTR_TEXT_COLOR, colour);
        if (!c.says) {
            EXPECT_FALSE(lastFitDoubts.any());
            EXPECT_EQ(popupsTitled("! Warning"), 0);
            EXPECT_EQ(colour, ui::COLOR_BLACK);
            continue;
        }
        EXPECT_GT(squares(fitted), 1.001 * squares(best)) << "the limit costs the fit";
        EXPECT_TRUE(lastFitDoubts.any());
        ASSERT_EQ(popupsTitled("! Warning"), 1);
        EXPECT_NE(ui::test::lastPopup().text.find(c.says), std::string::npos) << ui::test::lastPopup().text;
        EXPECT_EQ(colour, ui::COLOR_RED);
    }
}

// Twelve points from EC50 10 uM (slope 1, 0.1 to 0.9, noise 0.01) fitted with
// the EC50 limit raised to 30 uM on the fit-limits panel, from several noise
// draws: the boxes, the drawn curve and SS/pt all come from one point within
// the limits, whose sum of squares is within 1 % of the least within them (a
// grid apart from the engine); the warning names EC50 held at its lower limit,
// and says "iteration limit reached" only of a run that used up its
// evaluations. Before the mend the boxes showed EC50 clamped to 30 uM beside
// the other parameters, the curve and SS/pt of a point outside the limit.
TEST_F(DoseResponseTest, BindingLimitShowsOnePointWithinTheLimits) {
    for (double* kept : {&DR_EC50, &DR_Hill_Slope, &DR_Maximum, &DR_Minimum}) testing::keep(*kept);
    constexpr double LOWER = 3e-5, UPPER = 1e-2;
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
    fireEvent(panelHandleDR, DR_LIMITS, ui::EVENT_COMMIT);
    ui::setCtrlVal(panelHandleFitParam, FITPARAM_LOWER1, LOWER);
    fireEvent(panelHandleFitParam, FITPARAM_RETURN, ui::EVENT_COMMIT);
    ASSERT_EQ(DR_hiloparameter[1][0], LOWER);
    ASSERT_EQ(DR_hiloparameter[1][1], UPPER);
    for (int k = 12; k < DOSE_RESPONSE_POINTS; ++k) typePoint(k + 1, 0.0, 0.0);
    ui::test::userSetValue(panelHandleDR, DR_NUMPOINTS, 12.0);
    fractolerance = 1e-6;
    for (unsigned draw = 0; draw < 6; ++draw) {
        SCOPED_TRACE(::testing::Message() << "noise draw " << draw);
        std::mt19937 generator(100 + draw);
        std::normal_distribution<double> noise(0.0, 0.01);
        std::vector<double> x, y;
        for (int k = 0; k < 12; ++k) {
            const double conc = 1e-7 * std::pow(1e3, k / 11.0);
            typePoint(k + 1, conc, 0.1 + 0.8 / (1.0 + 1e-5 / conc) + noise(generator));
            x.push_back(static_cast<float>(conc));
        }
        GetDRValues();   // the points as the fit takes them, in float
        y.assign(doseresponse_data, doseresponse_data + 12);
        DR_EC50 = 1e-4;
        DR_Hill_Slope = DR_Maximum = 1.0;
        DR_Minimum = 0.0;
        SetDRValues();
        ui::test::clearPopups();
        testing::useRunSeeds(static_cast<int>(draw));
        fireEvent(panelHandleDR, DR_FIT, ui::EVENT_COMMIT);

        const double shown[4] = {box(DR_EC50BOX), box(DR_HILL), box(DR_MAXIMUM), box(DR_MINIMUM)};
        const double limits[4][2] = {{LOWER, UPPER}, {0.1, 5.0}, {0.0, 2.0}, {0.0, 1.0}};
        for (int p = 0; p < 4; ++p) {
            EXPECT_GE(shown[p], limits[p][0]) << "parameter " << p + 1;
            EXPECT_LE(shown[p], limits[p][1]) << "parameter " << p + 1;
        }
        auto curve = [&](double conc) {
            return shown[3] + std::fabs(shown[2] - shown[3]) / (1.0 + std::pow(shown[0] / conc, shown[1]));
        };
        double squares = 0.0;
        for (int k = 0; k < 12; ++k) squares += (curve(x[k]) - y[k]) * (curve(x[k]) - y[k]);
        // The curve drawn last is the fitted one, at the points' concentrations.
        int newest = 0;
        std::vector<double> px, py;
        for (int h = 1; h < 1000; ++h)
            if (ui::getPlotData(panelHandleDR, DR_GRAPH, h, px, py) == ui::UI_OK) newest = h;
        ASSERT_EQ(ui::getPlotData(panelHandleDR, DR_GRAPH, newest, px, py), ui::UI_OK);
        ASSERT_EQ(py.size(), 12u);
        for (int k = 0; k < 12; ++k) EXPECT_NEAR(py[k], curve(x[k]), 1e-5) << "point " << k;
        EXPECT_NEAR(box(DR_SSPERPOINT), squares / 12.0, 1e-4 * squares / 12.0);

        const fittest::BoundedHill least = fittest::leastHillWithinLimits(x, y, LOWER, UPPER);
        ASSERT_LE(least.maximum, 2.0);
        ASSERT_GE(least.minimum, 0.0);
        ASSERT_LE(least.minimum, 1.0);
        EXPECT_LE(squares, 1.01 * least.squares) << "least within the limits " << least.squares << " at EC50 "
                                                 << least.ec50 << ", slope " << least.slope;

        ASSERT_EQ(popupsTitled("! Warning"), 1);
        const std::string warning = ui::test::lastPopup().text;
        EXPECT_NE(warning.find("EC50 at its lower limit"), std::string::npos) << warning;
        if (warning.find("iteration limit reached") != std::string::npos) {
            EXPECT_GT(box(DR_EVALUATIONS), 1000.0) << warning;
        }
    }
}

// Exactly flat points (twelve responses of 0.5) fitted by the panel's Fit
// button from twenty starts: every fit says once, in one line, that the data
// are flat and there is no dose-response to fit, and marks its result red;
// none names a parameter held by a limit (which limit an arbitrary
// parameter ends at is chance). Without the mend, some fits named a held
// parameter that changed from start to start, and the others said nothing.
TEST_F(DoseResponseTest, FlatDataSayOnceThatThereIsNoDoseResponseToFit) {
    // The arbitrary Hill parameters these fits end with are no seeds for
    // the next test.
    for (double* kept : {&DR_EC50, &DR_Hill_Slope, &DR_Maximum, &DR_Minimum}) testing::keep(*kept);
    ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_ANALYZE_DOSERESPONSE);
    for (int k = 0; k < 12; ++k) typePoint(k + 1, 1e-7 * std::pow(1e3, k / 11.0), 0.5);
    for (int k = 12; k < DOSE_RESPONSE_POINTS; ++k) typePoint(k + 1, 0.0, 0.0);
    ui::test::userSetValue(panelHandleDR, DR_NUMPOINTS, 12.0);
    fractolerance = 1e-6;
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        ui::test::clearPopups();
        testing::useRunSeeds(run);
        fireEvent(panelHandleDR, DR_FIT, ui::EVENT_COMMIT);
        ASSERT_EQ(popupsTitled("! Warning"), 1);
        EXPECT_EQ(ui::test::lastPopup().text, "Fit result not to be trusted: the data are flat (no dose-response to fit).");
        EXPECT_TRUE(lastFitDoubts.held.empty());
        int colour = 0;
        ui::getCtrlAttribute(panelHandleDR, DR_RESULT, ui::ATTR_TEXT_COLOR, colour);
        EXPECT_EQ(colour, ui::COLOR_RED);
    }
}

// ---------------------------------------------------------------- template

class DoseResponseTemplateTest : public DoseResponseTest {
protected:
    // A trace of plateaus of 1000 samples, plateau k holding the Hill
    // response to concentration k, and the template that measures them.
    void SetUp() override {
        DoseResponseTest::SetUp();
        adinterval = 0.01f;
        ul_length = 9000;
        std::ofstream t(path("proto.tmp"));
        t.precision(17);
        for (int k = 0; k < 9; ++k) {
            const double c = 1e-7 * std::pow(10.0, k * 0.5);
            for (int i = 0; i < 1000; ++i) fp_output[k * 1000 + i] = static_cast<float>(hill(c));
            t << k * 1000 + 100 << "," << k * 1000 + 900 << ", " << c << (k % 2 ? "\r\n" : "\n");
            if (k == 4) t << "4500, 4600, 0.0\n";   // no concentration: no point
        }
        DATAPRESENT = 1;
        copyToBuffer(stimulusfilename, path("proto.stm"));
    }
};

TEST_F(DoseResponseTemplateTest, TemplateAnalysisMeasuresAndFitsTheTrace) {
    expmodel = 2;
    FITLIMITS = 0;
    fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT);
    ASSERT_EQ(doseresponse_num, 9);
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(doseresponse_data[k], static_cast<float>(hill(doseresponse_conc[k])));
    EXPECT_NEAR(DR_EC50 / EC50, 1.0, 1e-2);
    EXPECT_NEAR(DR_Maximum, TOP, 5e-3);
    // The fit context and the limits switch are restored.
    EXPECT_EQ(expmodel, 2);
    EXPECT_EQ(FITLIMITS, 0);
    double x = 0.0, y = 0.0;
    ui::getGraphCursor(panelHandleAn, ANALYSIS_DRGRAPH, 1, x, y);
    EXPECT_DOUBLE_EQ(x, DR_EC50);
    EXPECT_DOUBLE_EQ(y, DR_Maximum / 2.0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(fit_doseresponse_data[k], doseresponse_data[k], 5e-3);
    // A second analysis of the same trace gives the same responses; the
    // first set becomes the previous one.
    const float first = doseresponse_data[3];
    fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(doseresponse_data[3], first);
    EXPECT_EQ(lastdoseresponse_num, 9);
    EXPECT_EQ(lastdoseresponse_data[3], first);
}

// The template analysis's Hill fit is judged as the dose-response panel's
// is: the analysis panel's Result box shows 1 only for a fit without
// doubts; a fit whose maximum the upper limit holds (responses rising to
// 2.2, Max limited to 2) shows 2 in red and the warning names Max. Before,
// the box showed the search's result in black and nothing was said.
TEST_F(DoseResponseTemplateTest, TemplateFitInDoubtShowsTwoInRedAndSaysWhy) {
    struct Case {
        const char* what;
        double low, high;
        int result, colour;
        const char* says;   // null: no warning
    };
    const Case cases[] = {
        {"within the limits", BOTTOM, TOP, 1, ui::COLOR_BLACK, nullptr},
        {"Max held by its upper limit", 0.5, 2.2, 2, ui::COLOR_RED, "Max at its upper limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k = 0; k < 9; ++k) {
            const double conc = 1e-7 * std::pow(10.0, k * 0.5);
            const double v = c.low + (c.high - c.low) / (1.0 + std::pow(EC50 / conc, SLOPE));
            for (int i = 0; i < 1000; ++i) fp_output[k * 1000 + i] = static_cast<float>(v);
        }
        ui::test::clearPopups();
        fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT);
        int result = 0, colour = 0;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_FITRESULT, result);
        ui::getCtrlAttribute(panelHandleAn, ANALYSIS_FITRESULT, ui::ATTR_TEXT_COLOR, colour);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(colour, c.colour);
        if (!c.says) {
            EXPECT_EQ(popupsTitled("! Warning"), 0);
            continue;
        }
        EXPECT_NEAR(DR_Maximum, 2.0, 1e-6);
        ASSERT_EQ(popupsTitled("! Warning"), 1);
        EXPECT_NE(ui::test::lastPopup().text.find(c.says), std::string::npos) << ui::test::lastPopup().text;
    }
}

TEST_F(DoseResponseTemplateTest, TemplateRulesForLinesAndWindows) {
    {
        std::ofstream t(path("edge.tmp"));
        t << "10, 10, 1e-6\n";          // empty window: response 0
        t << "100, 200, 0\n";           // no concentration: no point
        t << "not a point\n";           // skipped
        t << "-50, 50, 2e-6\n";         // only samples 0..49 lie in the record
        t << "8990, 9500, 3e-6\n";      // only samples 8990..8999
        for (int i = 0; i < 120; ++i) t << "0, 10, 1e-3\n";
    }
    fp_output[0] = 10.0f;
    EXPECT_EQ(readDoseResponseTemplate(path("edge.tmp")), 99);
    EXPECT_EQ(doseresponse_data[0], 0.0f);
    EXPECT_FLOAT_EQ(doseresponse_conc[1], 2e-6f);
    EXPECT_NEAR(doseresponse_data[1], (10.0 + 49.0 * hill(1e-7)) / 50.0, 1e-6);
    EXPECT_FLOAT_EQ(doseresponse_data[2], static_cast<float>(hill(1e-3)));
    EXPECT_EQ(readDoseResponseTemplate(path("absent.tmp")), -1);
    // The template's name follows the stimulus file's, extension replaced.
    copyToBuffer(stimulusfilename, "/lab/run.3/step");
    EXPECT_EQ(doseResponseTemplateName(), "/lab/run.3/step.tmp");
    copyToBuffer(stimulusfilename, "");
    EXPECT_EQ(doseResponseTemplateName(), ".tmp");
}

// A cancelled question changes nothing: not the curve, nor the previous one.
TEST_F(DoseResponseTemplateTest, MissingTemplateAsksForOneAndCancelKeepsTheCurve) {
    copyToBuffer(stimulusfilename, path("other.stm"));
    doseresponse_data[0] = 0.5f;
    doseresponse_num = 1;
    lastdoseresponse_data[0] = 0.25f;
    ui::test::queueCancel();
    fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().title, "Read Dose Response Analysis Template");
    EXPECT_EQ(doseresponse_num, 1);
    EXPECT_EQ(doseresponse_data[0], 0.5f);
    EXPECT_EQ(lastdoseresponse_data[0], 0.25f) << "the previous curve as it was";
    // A chosen template is read.
    ui::test::queueFile(path("proto.tmp"));
    fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT);
    EXPECT_EQ(doseresponse_num, 9);
}

}  // namespace
}  // namespace ivale
