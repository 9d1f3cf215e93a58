// Nonstationary variance panel and its fits, driven through the panel: the
// fractions of a region, the parabola fit of a Monte Carlo channel ensemble
// (variance = i^2 N p (1 - p)), the maximum-Popen variance, the model curve,
// the Popen mesh and the variance files; the parabola with a baseline term
// ends at the least-squares minimum computed here or says it cannot, and
// with the unitary current held judges N by its own least squares. (The
// filtered variance's ringing: filter_ringing_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <Eigen/Dense>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "shared/files_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_panel.h"
#include "shared/rc_state.h"
#include "singlechannel/variance.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"
#include "tests/run_seeds.h"
#include "tests/singlechannel/fit_series.h"
#include "tests/singlechannel/panel_fixture.h"
#include "tests/singlechannel/variance_fixture.h"

namespace ivale {
namespace {

// A region of exactly F x m samples and one with a remainder give the same F
// fractions; the remainder is not used.
TEST_F(VarianceTest, FractionsOfTheRegion) {
    ul_length = 100;
    for (int i = 0; i < 100; ++i) fp_output[i] = static_cast<float>(i * i % 7);
    fp_output[18] = fp_output[19] = 1000.0f;   // after the fourth fraction of a 10-sample region
    for (int length : {8, 10}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(calculateVariance(10, length, 4, false, false));
        EXPECT_EQ(numvardatapts, 4);
        EXPECT_EQ(VARDATA, 2);
        for (int k = 0; k < 4; ++k) {
            const double a = fp_output[10 + 2 * k], b = fp_output[11 + 2 * k];
            EXPECT_FLOAT_EQ(fit_current[k], static_cast<float>((a + b) / 2.0));
            EXPECT_FLOAT_EQ(fit_variance[k], static_cast<float>((a - b) * (a - b) / 2.0));
        }
    }
}

// Too short a region for the fraction count (including fractions of a single
// sample, which have no variance) is refused and changes nothing.
TEST_F(VarianceTest, TooShortARegionIsRefused) {
    ul_length = 1000;
    std::fill_n(fp_output, 1000, 1.0f);
    ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, 4);
    region(100, 200);
    commit(panelHandleVar, VAR_CALC);
    ASSERT_EQ(numvardatapts, 4);
    const int plots = fitGraphPlots();
    for (double end : {103.0, 105.0}) {   // m = 0, then m = 1
        region(100, end);
        commit(panelHandleVar, VAR_CALC);
        EXPECT_EQ(ui::test::lastPopup().title, "! Error");
        EXPECT_EQ(ui::test::lastPopup().text, "Not enough data points selected between cursors.");
        EXPECT_EQ(fitGraphPlots(), plots);
        EXPECT_EQ(numvardatapts, 4);
    }
    // cursors beyond the trace: the region ends with the trace
    region(960, 5000);
    commit(panelHandleVar, VAR_CALC);
    EXPECT_EQ(numvardatapts, 4);
    EXPECT_FLOAT_EQ(fit_current[3], 1.0f);
}

TEST_F(VarianceTest, SubtractedAndFilteredVariances) {
    ul_length = 4000;
    std::mt19937 generator(7);
    std::normal_distribution<float> noise(0.0f, 2.0f);
    for (int i = 0; i < 4000; ++i) fp_output[i] = (i < 1000 ? 5.0f : 50.0f) + noise(generator);
    const int p = panelHandleVar;
    baselineRegion(0, 1000);
    region(1000, 4000);
    ui::setCtrlVal(p, VAR_NUMFRACTIONS, 3);
    ui::setCtrlVal(p, VAR_SUBTRACT, 1);
    commit(p, VAR_CALC);
    ASSERT_EQ(numvardatapts, 3);
    double meanSum = 0.0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(fit_current[k], 45.0, 0.3);
        EXPECT_NEAR(fit_variance[k], 0.0, 1.0);
        meanSum += fit_current[k];
    }
    EXPECT_NEAR(value<double>(p, VAR_MEANCURRENT), meanSum / 3.0, 1e-4);
    EXPECT_NEAR(value<double>(p, VAR_BASELINE), 5.0, 0.2);
    EXPECT_NEAR(value<double>(p, VAR_BASEVARIANCE), 4.0, 0.5);

    // the filtered data hold no mean: a flat filtered segment has no variance
    ui::setCtrlVal(p, VAR_SUBTRACT, 0);
    ui::setCtrlVal(p, VAR_FILTERED, 1);
    std::fill_n(f_filter, 4000, 0.0f);
    commit(p, VAR_CALC);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(fit_variance[k], 0.0f);
        EXPECT_NEAR(fit_current[k], 50.0, 0.3);
    }
}

// N independent channels of unitary current i open with probability p(t):
// each fraction's variance is i^2 N p (1 - p) = i I - I^2 / N, and the
// parabola fit gives back i and N.
TEST_F(VarianceTest, ParabolaOfAChannelEnsembleGivesBackIAndN) {
    const double unitary = 1.5;
    const int channels = 100, fractions = 20, m = 2000, start = 1000;
    ul_length = start + fractions * m + 1000;
    std::mt19937 generator(20240611u);
    for (int k = 0; k < fractions; ++k) {
        std::binomial_distribution<int> open(channels, 0.05 + 0.9 * k / (fractions - 1));
        for (int j = 0; j < m; ++j) fp_output[start + k * m + j] = static_cast<float>(unitary * open(generator));
    }
    const int p = panelHandleVar;
    region(start, start + fractions * m);
    ui::setCtrlVal(p, VAR_NUMFRACTIONS, fractions);
    commit(p, VAR_CALC);
    ASSERT_EQ(numvardatapts, fractions);
    for (int k = 0; k < fractions; ++k) {
        const double q = 0.05 + 0.9 * k / (fractions - 1);
        // within five standard errors of the mean and of the variance
        const double variance = unitary * unitary * channels * q * (1 - q);
        EXPECT_NEAR(fit_current[k], unitary * channels * q, 5.0 * std::sqrt(variance / m));
        EXPECT_NEAR(fit_variance[k], variance, 5.0 * variance * std::sqrt(2.0 / m));
    }
    sumsquarestot = 1e30f;   // as a response fit before might have left it
    commit(p, VAR_FIT1);
    EXPECT_NEAR(goodnessoffit, goodnessOfOwnPoints(), 1e-6) << "1 - SSE / SST of the fitted points";
    EXPECT_NEAR(var_current, unitary, 0.03 * unitary);
    EXPECT_NEAR(var_number, channels, 0.05 * channels);
    EXPECT_NEAR(value<float>(p, VAR_UNITCURRENT), var_current, 1e-6);
    EXPECT_EQ(value<int>(p, VAR_EVALUATIONS), numeval);
    // the fitted curve over the points, and the largest current with its Popen
    EXPECT_EQ(fitGraphPlots(), 2);
    const float largest = *std::max_element(fit_current, fit_current + fractions);
    EXPECT_FLOAT_EQ(value<float>(p, VAR_MAXCURRENT), largest);
    EXPECT_NEAR(value<double>(p, VAR_MAXPOPEN), largest / (var_current * var_number), 1e-5);
    // a parabola fit without a baseline term leaves its box dimmed and as it was
    int dimmed = 0;
    ui::getCtrlAttribute(p, VAR_BASEVAR, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    EXPECT_EQ(value<float>(p, VAR_BASEVAR), 0.0f);
    EXPECT_EQ(BASEVARFIT, 0) << "the parabola fitted without its baseline term";
}

TEST_F(VarianceTest, FitRefusalsAndTheIterationWarning) {
    const int p = panelHandleVar;
    commit(p, VAR_FIT);
    EXPECT_EQ(ui::test::lastPopup().text,
              "Sublevel fitting routine uses P(open) instead of current--you need to change the toggle switch "
              "and RERUN the simulation before fitting.");
    ui::setCtrlVal(p, VAR_POPENMODE, 1);
    commit(p, VAR_FIT);
    EXPECT_EQ(ui::test::lastPopup().text,
              "You must analyze data or load variance data from file before initiating fitting.\n");
    ui::test::clearPopups();
    commit(p, VAR_FIT1);
    EXPECT_EQ(popupsWith("!", "You must analyze data or load variance data from file before initiating fitting.\n"), 1);

    // a Popen-mode curve cannot be fitted by the parabola
    commit(p, VAR_CURVE);
    ASSERT_EQ(VARDATA, 1);
    numiterations = 40;
    ui::test::clearPopups();
    commit(p, VAR_FIT1);
    ASSERT_EQ(ui::test::popups().size(), 2u);
    EXPECT_EQ(ui::test::popups()[0].title, "! Warning");
    EXPECT_EQ(ui::test::popups()[1].text, "You can fit current-variance data but not P(open)-variance data.\n");

    // a current-mode curve is fitted after the warning
    ui::setCtrlVal(p, VAR_POPENMODE, 0);
    commit(p, VAR_CURVE);
    ASSERT_EQ(VARDATA, 2);
    ui::test::clearPopups();
    commit(p, VAR_FIT1);
    // The few-iterations warning first; a fit that then ends at the
    // iteration limit says so in a second warning.
    const bool atIterationLimit = value<int>(p, VAR_RESULTCODE) == 2;
    ASSERT_EQ(ui::test::popups().size(), atIterationLimit ? 2u : 1u);
    EXPECT_EQ(ui::test::popups()[0].title, "! Warning");
    if (atIterationLimit) {
        EXPECT_NE(ui::test::popups()[1].text.find("iteration limit reached"), std::string::npos);
    }
    EXPECT_GT(value<int>(p, VAR_EVALUATIONS), 0);
}

// Fixed i = 1 and N = 100: data whose largest current is -30 show a maximum
// fitted Popen of -0.3.
TEST_F(VarianceTest, LargestCurrentAndItsPopen) {
    std::ofstream(path("three.asc")) << "-30, 600\n20, 10\n10, 8\n";
    ui::test::queueFile(path("three.asc"));
    commit(panelHandleVar, VAR_LOAD);
    ASSERT_EQ(VARDATA, 2);
    const int fp = panelHandleFitParam;
    ui::setCtrlVal(fp, FITPARAM_USEFIXED, 1);
    ui::setCtrlVal(fp, FITPARAM_FIXED1, 1);
    ui::setCtrlVal(fp, FITPARAM_FIXED2, 1);
    ui::setCtrlVal(fp, FITPARAM_SEED1, 1.0);
    ui::setCtrlVal(fp, FITPARAM_SEED2, 100.0);
    commit(panelHandleVar, VAR_FIT1);
    EXPECT_FLOAT_EQ(value<float>(panelHandleVar, VAR_MAXCURRENT), -30.0f);
    EXPECT_NEAR(value<double>(panelHandleVar, VAR_MAXPOPEN), -0.3, 1e-3);
    ui::setCtrlVal(fp, FITPARAM_USEFIXED, 0);
}

// p = (0.333, 0.333, 0.333), g = (10, 20, 30) pS, N = 100, V = 0.1 V:
// 100 x 0.01 x (466.2 - 19.98^2) = 67.00 pA^2.
TEST_F(VarianceTest, MaximumPopenVariance) {
    QVar();
    EXPECT_NEAR(value<double>(panelHandleVar, VAR_QVAR), 67.00, 0.005);
    var_popen1 = 0.5;
    var_popen2 = 0.0;
    var_popen3 = 0.0;
    var_conductance1 = 20.0;
    var_numchannels = 10.0;
    var_voltage = 0.05;
    // one level: N V^2 g^2 p (1 - p)
    EXPECT_NEAR(maximumPopenVariance(), 10.0 * 0.0025 * 400.0 * 0.25, 1e-12);
}

TEST_F(VarianceTest, ModelCurveInBothModes) {
    const int p = panelHandleVar;
    ui::setCtrlVal(p, VAR_POPENMODE, 1);
    commit(p, VAR_CURVE);
    ASSERT_EQ(numvardatapts, 21);
    EXPECT_EQ(VARDATA, 1);
    EXPECT_FLOAT_EQ(fit_current[1], 0.04995f);
    EXPECT_FLOAT_EQ(fit_current[20], 0.999f);
    std::string name;
    ui::getCtrlAttribute(p, VAR_FITGRAPH, ui::ATTR_XNAME, name);
    EXPECT_EQ(name, "P(open)");
    // the variance of the sublevel model at x = c / 20 of the maximum Popen
    const double a = 0.333 * (100 + 400 + 900), b = 0.333 * 60;
    EXPECT_NEAR(fit_variance[10], 100 * 0.01 * (0.5 * a - 0.25 * b * b), 1e-3);
    EXPECT_NEAR(value<double>(p, VAR_QVAR), 67.00, 0.005);

    ui::setCtrlVal(p, VAR_POPENMODE, 0);
    commit(p, VAR_CURVE);
    EXPECT_EQ(VARDATA, 2);
    EXPECT_NEAR(fit_current[20], 199.8f, 1e-3);
    ui::getCtrlAttribute(p, VAR_FITGRAPH, ui::ATTR_XNAME, name);
    EXPECT_EQ(name, "Current (pA)");
}

std::vector<std::vector<double>> readRows(const std::string& file) {
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<double> row;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, ',');) row.push_back(std::stod(field));
        rows.push_back(row);
    }
    return rows;
}

// The mesh of a Popen-mode curve holds the curve's own sublevel open
// probabilities, and every line's sum of squares is the direct sum over the
// points and below 0.05.
TEST_F(VarianceTest, PopenMeshHoldsTheCurvesOpenProbabilities) {
    const int p = panelHandleVar;
    ui::setCtrlVal(p, VAR_P1, 0.2);
    ui::setCtrlVal(p, VAR_P2, 0.3);
    ui::setCtrlVal(p, VAR_P3, 0.1);
    commit(p, VAR_MESH);   // no variance data: nothing happens
    EXPECT_TRUE(ui::test::popups().empty());
    commit(p, VAR_CURVE);
    commit(p, VAR_MESH);
    EXPECT_EQ(ui::test::lastPopup().text, "Must run in Popen mode not pA mode");
    ui::setCtrlVal(p, VAR_POPENMODE, 1);
    commit(p, VAR_CURVE);
    ui::test::queueFile(path("mesh.po"), true);
    commit(p, VAR_MESH);
    const auto rows = readRows(path("mesh.po"));
    ASSERT_GT(rows.size(), 0u);
    bool truthFound = false;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_LT(row[3], 0.05);
        EXPECT_LE(row[0] + row[1] + row[2], 1.0 + 1e-5);
        truthFound |= std::fabs(row[0] - 0.2) < 2e-4 && std::fabs(row[1] - 0.3) < 2e-4 && std::fabs(row[2] - 0.1) < 2e-4;
    }
    EXPECT_TRUE(truthFound);
    for (std::size_t r = 0; r < rows.size(); r += std::max<std::size_t>(1, rows.size() / 50)) {
        double direct = 0.0;
        for (int i = 0; i < 21; ++i) {
            const double x = i / 20.0;
            const double a = rows[r][0] * 100 + rows[r][1] * 400 + rows[r][2] * 900;
            const double b = rows[r][0] * 10 + rows[r][1] * 20 + rows[r][2] * 30;
            const double model = 100 * 0.01 * (x * a - x * x * b * b);
            direct += (model - fit_variance[i]) * (model - fit_variance[i]);
        }
        EXPECT_NEAR(rows[r][3], direct, 1e-4 + 1e-4 * direct);
    }
}

// Every dialog of the variance and spectrum panels' pair files names their
// format, spelt out ("comma delimited"); a cancel writes nothing.
TEST_F(VarianceTest, PairFileDialogsNameTheirFormat) {
    VARDATA = 1;
    ui::setCtrlVal(panelHandleVar, VAR_POPENMODE, 1);
    ui::setCtrlVal(panelHandleSpec, SPEC_DISPLAY, 1);
    const struct {
        int* panel;
        int control;
    } commands[] = {{&panelHandleVar, VAR_LOAD},      {&panelHandleVar, VAR_EXPORTVAR},
                    {&panelHandleVar, VAR_EXPORTFIT}, {&panelHandleVar, VAR_MESH},
                    {&panelHandleSpec, SPEC_LOAD},    {&panelHandleSpec, SPEC_EXPORTSPEC},
                    {&panelHandleSpec, SPEC_EXPORTFIT}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.control);
        ui::test::clearPopups();
        ui::test::queueCancel();
        commit(*c.panel, c.control);
        EXPECT_EQ(ui::test::pendingAnswers(), 0);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        const std::string title = ui::test::popups()[0].title;
        EXPECT_EQ(ui::test::popups()[0].kind, ui::test::PopupKind::FileSelect);
        EXPECT_NE(title.find("comma delimited ASCII File"), std::string::npos) << title;
    }
}

TEST_F(VarianceTest, VarianceFilesAndResultsRow) {
    {
        std::ofstream big(path("big.asc"));
        for (int i = 0; i < 20000; ++i) big << i << ", " << 2 * i << "\n";
    }
    // The "Variance file" box names the pairs' file; the "Data file" box
    // the data file, which stays the recording.
    testing::keep(datafilename);
    copyToBuffer(datafilename, "/data/recording.abf");
    ui::setCtrlVal(panelHandleVar, VAR_DATAFILE, datafilename);
    ui::test::queueFile(path("big.asc"));
    commit(panelHandleVar, VAR_LOAD);
    EXPECT_EQ(numvardatapts, 16999);
    EXPECT_EQ(fit_variance[16998], 2.0f * 16998);
    EXPECT_EQ(value<std::string>(panelHandleVar, VAR_VARFILE), path("big.asc"));
    EXPECT_EQ(value<std::string>(panelHandleVar, VAR_DATAFILE), "/data/recording.abf");
    EXPECT_STREQ(datafilename, "/data/recording.abf");

    // export, and read back
    ui::test::queueFile(path("out.asc"), true);
    commit(panelHandleVar, VAR_EXPORTVAR);
    EXPECT_EQ(readRows(path("out.asc")).size(), 16999u);

    // results file: a new one without a question, an existing one after Yes
    ul_length = 2000;
    for (int i = 0; i < 2000; ++i) fp_output[i] = static_cast<float>(i % 3);
    baselineRegion(0, 500);
    region(500, 2000);
    ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, 5);
    commit(panelHandleVar, VAR_CALC);
    EXPECT_EQ(value<std::string>(panelHandleVar, VAR_VARFILE), "");   // the points are the trace's now
    ui::test::clearPopups();
    ui::test::queueFile(path("var.res"), true);
    commit(panelHandleVar, VAR_WRITEVAR);
    EXPECT_EQ(ui::test::popups().size(), 1u);   // the file selection only
    commit(panelHandleVar, VAR_WRITEVAR);      // appended without asking
    std::ifstream in(path("var.res"));
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    EXPECT_EQ(lines, 3);
    RESULTSFILE = 0;
    ui::test::queueFile(path("var.res"));
    ui::test::queueNo();
    commit(panelHandleVar, VAR_WRITEVAR);
    EXPECT_EQ(ui::test::lastPopup().text, "File Present; Append ?");
    EXPECT_EQ(RESULTSFILE, 0);
}

// The in-house controls follow the build switch on every grid refresh.
TEST_F(VarianceTest, InhouseControlsAreShown) {
    ui::setCtrlAttribute(panelHandleVar, VAR_POPENCONTROL, ui::ATTR_VISIBLE, 0);
    SetupModel();
    for (int control : {VAR_POPENCONTROL, VAR_CAPPOPENCONTROL, VAR_MESH, VAR_INHOUSEFRAME}) {
        int visible = 0;
        ui::getCtrlAttribute(panelHandleVar, control, ui::ATTR_VISIBLE, visible);
        EXPECT_EQ(visible, 1);
    }
}

// Fits the parabola with its baseline term to the first `points` pairs as
// loaded variances, from the panel's default start (i 1, N 100, baseline 0),
// with the run seeds of `seed`.
void fitParabolaWithBaseline(int points, int seed) {
    const int p = panelHandleVar;
    numvardatapts = points;
    VARDATA = 2;
    ui::setCtrlVal(p, VAR_BASEVARFIT, 1);
    ui::setCtrlVal(p, VAR_UNITCURRENT, 1.0f);
    ui::setCtrlVal(p, VAR_PARABOLAN, 100.0f);
    ui::setCtrlVal(p, VAR_BASEVAR, 0.0f);
    testing::useRunSeeds(seed);
    ui::test::clearPopups();
    ui::test::fireEvent(p, VAR_FIT1, ui::EVENT_COMMIT);
}

// The parabola with its baseline term, fitted from the panel's default start
// (i 1 pA, N 100, baseline 0) to 25 points of known truth (i -2 pA, N 150,
// baseline 0.3 pA2, noise of 3 pA2), 20 data sets and start simplices: every
// fit ends at the least-squares minimum (within 0.1 % in the sum of squares)
// or says it is not to be trusted; none reports converged away from it (a
// flat line with N run off to minus millions and the baseline at the mean).
// The minimum is computed here: the model is linear in i, 1/N and the
// baseline, so it is the linear least-squares solution (by QR of the column-
// scaled design matrix; its normal equations hold to rounding).
TEST_F(VarianceTest, ParabolaWithBaselineEndsAtTheLeastSquaresMinimumOrSaysItCannot) {
    const int p = panelHandleVar, n = 25;
    testing::FitSeries series;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 generator(seed);
        std::normal_distribution<double> noise(0.0, 3.0);
        Eigen::MatrixXd design(n, 3);
        Eigen::VectorXd variance(n);
        for (int k = 0; k < n; ++k) {
            const double I = -2.0 * 150.0 * (0.02 + 0.96 * k / (n - 1));
            fit_current[k] = static_cast<float>(I);
            fit_variance[k] = static_cast<float>(-2.0 * I - I * I / 150.0 + 0.3 + noise(generator));
            design.row(k) << fit_current[k], -static_cast<double>(fit_current[k]) * fit_current[k], 1.0;
            variance[k] = fit_variance[k];
        }
        const Eigen::Vector3d scale = design.colwise().norm().transpose();
        const Eigen::Vector3d scaled = (design * scale.cwiseInverse().asDiagonal()).colPivHouseholderQr().solve(variance);
        const Eigen::Vector3d best = scaled.cwiseQuotient(scale);   // i, 1/N, baseline
        const Eigen::VectorXd residual = design * best - variance;
        ASSERT_LT((design.transpose() * residual).cwiseQuotient(scale).norm(), 1e-9 * residual.norm())
            << "the normal equations hold";
        const double minimum = residual.squaredNorm();

        fitParabolaWithBaseline(n, seed);
        double squares = 0.0;
        for (int k = 0; k < n; ++k) {
            const double I = fit_current[k];
            const double r = var_current * I - I * I / var_number + var_baseline - fit_variance[k];
            squares += r * r;
        }
        EXPECT_TRUE(series.record(squares <= 1.001 * minimum, value<int>(p, VAR_RESULTCODE)))
            << "seed " << seed << " result " << value<int>(p, VAR_RESULTCODE) << ": sum of squares " << squares
            << " against the minimum " << minimum << " at i " << best[0] << ", N " << 1.0 / best[1] << ", baseline "
            << best[2] << "; the fit ends at i " << var_current << ", N " << var_number << ", baseline " << var_baseline;
    }
    series.report("minimum");
}

// Variances on a straight line of the current (no open probability large
// enough to bend them): the parabola cannot determine N, and every fit says
// so, naming it.
TEST_F(VarianceTest, StraightLineDataLeaveNUndeterminedAndSaySo) {
    const int p = panelHandleVar, n = 25;
    for (int k = 0; k < n; ++k) {
        const double I = -10.0 * (k + 1);
        fit_current[k] = static_cast<float>(I);
        fit_variance[k] = static_cast<float>(-0.02 * I + 0.3);
    }
    for (int seed = 1; seed <= 5; ++seed) {
        fitParabolaWithBaseline(n, seed);
        EXPECT_NE(value<int>(p, VAR_RESULTCODE), 1) << "seed " << seed;
        ASSERT_TRUE(testing::saysNotToBeTrusted()) << "seed " << seed;
        EXPECT_NE(ui::test::lastPopup().text.find("#Channels of"), std::string::npos) << ui::test::lastPopup().text;
        EXPECT_NE(ui::test::lastPopup().text.find("straight line"), std::string::npos) << ui::test::lastPopup().text;
        EXPECT_NEAR(var_current, -0.02, 1e-4) << "the line itself is fitted";
        EXPECT_NEAR(var_baseline, 0.3, 1e-3);
    }
}


// Responses that change within their fractions (a rise and decay of the
// open probability over a few fractions): the trend within each fraction adds
// variance where the current changes fastest, and the least-squares parabola
// mostly bends upward, N below 0. Such a fit is never shown as converged and
// says that the parabola does not describe the points wherever the points
// determine N; where the least-squares point of the model's linear part (i,
// 1/N, baseline) is determined, computed here, the fit says nothing of
// parameters the points do not determine. With and without the baseline.
TEST_F(VarianceTest, ResponseChangingWithinFractionsIsNeverAParabolaBelowZeroChannels) {
    int belowZero = 0, determinedBelowZero = 0, withinError = 0;
    for (unsigned seed : {2u, 5u, 11u, 24u, 31u, 53u}) {
        // the response of this case, drawn from its seed
        std::mt19937 draw(seed);
        std::uniform_real_distribution<double> u(0, 1);
        const int channels = 20 + static_cast<int>(u(draw) * 500);
        const double unitary = (u(draw) < 0.5 ? -1 : 1) * (0.3 + 2 * u(draw));
        const double rise = 0.3 + 3 * u(draw), decay = rise * (2 + 15 * u(draw));   // ms
        const int fractions = 6 + static_cast<int>(u(draw) * 20), m = 100 + static_cast<int>(u(draw) * 1500);
        const double largest = 0.2 + 0.75 * u(draw);
        const int start = 100, samples = start + fractions * m + 100;
        adinterval = 0.01f;
        auto shape = [&](int i) {
            const double t = (i - start) * 0.01;
            return t <= 0 ? 0.0 : std::exp(-t / decay) - std::exp(-t / rise);
        };
        double peak = 0.0;
        for (int i = 0; i < samples; ++i) peak = std::max(peak, shape(i));
        channelEnsemble(samples, channels, unitary, seed, [&](int i) { return largest * shape(i) / peak; });
        region(start, start + fractions * m);
        ui::setCtrlVal(panelHandleVar, VAR_NUMFRACTIONS, fractions);
        commit(panelHandleVar, VAR_CALC);
        ASSERT_EQ(numvardatapts, fractions);
        for (int base : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << (base ? ", with the baseline" : ""));
            // The least-squares point: condition of the column-scaled design,
            // and the standard error of 1/N from the residual variance.
            const int k = base ? 3 : 2;
            Eigen::MatrixXd design(fractions, k);
            Eigen::VectorXd variance(fractions);
            for (int f = 0; f < fractions; ++f) {
                const double I = fit_current[f];
                design(f, 0) = I;
                design(f, 1) = -I * I;
                if (base) design(f, 2) = 1.0;
                variance[f] = fit_variance[f];
            }
            const Eigen::VectorXd scale = design.colwise().norm().transpose();
            const Eigen::MatrixXd scaled = design * scale.cwiseInverse().asDiagonal();
            const Eigen::VectorXd sigma = scaled.jacobiSvd().singularValues();
            const bool unique = sigma[0] / sigma[k - 1] <= 1e5;
            const Eigen::MatrixXd inverse = (scaled.transpose() * scaled).inverse();
            const Eigen::VectorXd best = (inverse * scaled.transpose() * variance).cwiseQuotient(scale);
            const double residualVariance = (design * best - variance).squaredNorm() / (fractions - k);
            const double inverseN = best[1], error = std::sqrt(residualVariance * inverse(1, 1)) / scale[1];

            ui::setCtrlVal(panelHandleVar, VAR_UNITCURRENT, 1.0f);
            ui::setCtrlVal(panelHandleVar, VAR_PARABOLAN, 100.0f);
            ui::setCtrlVal(panelHandleVar, VAR_BASEVAR, 0.0f);
            ui::setCtrlVal(panelHandleVar, VAR_BASEVARFIT, base);
            ui::test::clearPopups();
            commit(panelHandleVar, VAR_FIT1);
            const std::string said = ui::test::popups().empty() ? "" : ui::test::lastPopup().text;
            if (var_number < 0.0f) {
                ++belowZero;
                EXPECT_NE(value<int>(panelHandleVar, VAR_RESULTCODE), 1) << "N " << var_number;
                EXPECT_TRUE(testing::saysNotToBeTrusted()) << "N " << var_number;
                if (unique && std::fabs(inverseN) > error) {
                    ++determinedBelowZero;
                    EXPECT_NE(said.find("is below 0: the parabola does not describe these points"), std::string::npos)
                        << said;
                }
            }
            if (unique) {
                EXPECT_EQ(said.find("determine"), std::string::npos) << said;
                withinError += std::fabs(inverseN) <= error;
            }
        }
    }
    EXPECT_GE(determinedBelowZero, 4) << "of " << belowZero << " fits with N below 0";
    EXPECT_GE(withinError, 2) << "fits whose 1/N lies within its standard error of 0";
}

// The unitary current held at its true value (the fit-limits panel's fixed
// switch): with i held the parabola is still linear in 1/N (and the
// baseline), so N is judged by its own least squares as in the free fit. Points
// whose least-squares N (computed here) is negative by many standard errors
// end at that N, said to be below 0; points of a positive N end at it,
// converged. With and without the baseline.
TEST_F(VarianceTest, HeldUnitaryCurrentJudgesNByItsOwnLeastSquares) {
    const int p = panelHandleVar, fp = panelHandleFitParam, n = 25;
    const double unitary = -2.0;
    for (const double channels : {-400.0, 400.0}) {
        for (int base : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "N " << channels << (base ? ", with the baseline" : ""));
            std::mt19937 generator(31u + static_cast<unsigned>(base));
            std::normal_distribution<double> noise(0.0, 2.0);
            Eigen::MatrixXd design(n, 1 + base);
            Eigen::VectorXd rest(n);
            for (int k = 0; k < n; ++k) {
                const double I = -300.0 * (k + 1) / n;
                fit_current[k] = static_cast<float>(I);
                fit_variance[k] = static_cast<float>(unitary * I - I * I / channels + 0.3 * base + noise(generator));
                design(k, 0) = -static_cast<double>(fit_current[k]) * fit_current[k];
                if (base) design(k, 1) = 1.0;
                rest[k] = fit_variance[k] - unitary * fit_current[k];
            }
            // 1/N (and the baseline) by least squares with i held, and the
            // standard error of 1/N
            const Eigen::MatrixXd inverse = (design.transpose() * design).inverse();
            const Eigen::VectorXd best = inverse * design.transpose() * rest;
            const double residual = (design * best - rest).squaredNorm() / (n - 1 - base);
            const double error = std::sqrt(residual * inverse(0, 0));
            ASSERT_GT(std::fabs(best[0]), 5.0 * error) << "the points determine N";
            ASSERT_EQ(best[0] < 0.0, channels < 0.0);

            numvardatapts = n;
            VARDATA = 2;
            ui::setCtrlVal(p, VAR_BASEVARFIT, base);
            ui::setCtrlVal(p, VAR_BASEVAR, 0.0f);
            ui::setCtrlVal(fp, FITPARAM_USEFIXED, 1);
            ui::setCtrlVal(fp, FITPARAM_FIXED1, 1);
            ui::setCtrlVal(fp, FITPARAM_SEED1, unitary);
            ui::setCtrlVal(fp, FITPARAM_SEED2, 100.0);
            ui::setCtrlVal(fp, FITPARAM_SEED3, 0.0);
            ui::test::clearPopups();
            commit(p, VAR_FIT1);
            const std::string said = ui::test::popups().empty() ? "" : ui::test::lastPopup().text;
            // held as the fit engine holds a fixed parameter: within 0.05 %
            EXPECT_NEAR(var_current, unitary, 0.0005 * std::fabs(unitary) + 1e-6) << "i stays held";
            EXPECT_NEAR(1.0 / var_number, best[0], 0.01 * std::fabs(best[0])) << "N " << var_number;
            EXPECT_EQ(said.find("determine"), std::string::npos) << said;
            if (channels < 0.0) {
                EXPECT_NE(value<int>(p, VAR_RESULTCODE), 1);
                EXPECT_NE(said.find("is below 0: the parabola does not describe these points"), std::string::npos)
                    << said;
            } else {
                EXPECT_EQ(value<int>(p, VAR_RESULTCODE), 1) << said;
            }
        }
    }
    ui::setCtrlVal(fp, FITPARAM_FIXED1, 0);
    ui::setCtrlVal(fp, FITPARAM_USEFIXED, 0);
}

}  // namespace
}  // namespace ivale
