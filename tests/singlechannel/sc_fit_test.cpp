// Maximum-likelihood fit of dwell-time distributions: one and two exponential
// components drawn with fixed seeds are recovered within a few standard
// errors (from the curvature of an independently computed likelihood), and
// the likelihood the fit reports equals the independent one; three components
// in a fit range end at the maximum computed here or say they cannot, and a
// time constant below half the range's start is reached.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <functional>
#include <vector>

#include "shared/panels.h"
#include "singlechannel/dwell_fit.h"
#include "tests/run_seeds.h"
#include "tests/singlechannel/dwell_likelihood_maximum.h"
#include "tests/singlechannel/fit_series.h"
#include "tests/singlechannel/sc_fixture.h"

namespace ivale::testing {
namespace {

// Log-likelihood of the intervals t with xmin <= t <= xmax under a mixture of
// exponentials (areas in percent), each term ln(1000 f(t) / P), P the
// mixture's fraction inside the range: the quantity the panel reports.
double logLikelihood(const std::vector<float>& dwells, const std::vector<double>& taus,
                     const std::vector<double>& areas, double xmin, double xmax) {
    double P = 0.0;
    for (std::size_t i = 0; i < taus.size(); ++i)
        P += areas[i] / 100.0 * (std::exp(-xmin / taus[i]) - std::exp(-xmax / taus[i]));
    double L = 0.0;
    for (float t : dwells) {
        if (!(xmin <= t && t <= xmax)) continue;
        double f = 0.0;
        for (std::size_t i = 0; i < taus.size(); ++i) f += areas[i] / 100.0 / taus[i] * std::exp(-t / taus[i]);
        L += std::log(1000.0 * f / P);
    }
    return L;
}

int countInside(const std::vector<float>& dwells, double xmin, double xmax) {
    int n = 0;
    for (float t : dwells) n += xmin <= t && t <= xmax;
    return n;
}

// Standard errors of the parameters at p from the inverse of the observed
// information (finite-difference Hessian of the log-likelihood).
Eigen::VectorXd standardErrors(const std::function<double(const Eigen::VectorXd&)>& L, const Eigen::VectorXd& p) {
    const int n = static_cast<int>(p.size());
    Eigen::MatrixXd H(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double hi = 1e-3 * std::max(1.0, std::fabs(p[i])), hj = 1e-3 * std::max(1.0, std::fabs(p[j]));
            auto at = [&](double di, double dj) {
                Eigen::VectorXd q = p;
                q[i] += di;
                q[j] += dj;
                return L(q);
            };
            H(i, j) = (at(hi, hj) - at(hi, -hj) - at(-hi, hj) + at(-hi, -hj)) / (4.0 * hi * hj);
        }
    const Eigen::MatrixXd covariance = (-H).inverse();
    return covariance.diagonal().cwiseSqrt();
}

void runFitFromPanel() {
    ui::test::fireEvent(panelHandleSC, SC_FIT, ui::EVENT_COMMIT);
}

class DwellFit : public ScTest {};

TEST_F(DwellFit, OneExponentialIsRecoveredWithTheIndependentLikelihood) {
    const std::vector<float> dwells = exponentialDwells(5000, {2.0}, {1.0}, 71u);
    setList(f_opentimes, f_numopens, dwells);
    ui::setCtrlVal(panelHandleSC, SC_TAU1, 1.0f);
    ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.0001f);
    runFitFromPanel();

    // The fit range shrank to the data, and every dwell is fitted: the
    // shortest and the longest lie on its ends.
    const auto [lo, hi] = std::minmax_element(dwells.begin(), dwells.end());
    EXPECT_EQ(sc_xmin, *lo);
    EXPECT_EQ(sc_xmax, *hi);
    const int n = countInside(dwells, sc_xmin, sc_xmax);
    EXPECT_EQ(i_scnumfitevents, n);
    EXPECT_EQ(n, 5000);

    // Independent maximum: golden-section search of the likelihood over tau.
    auto L = [&](double tau) { return logLikelihood(dwells, {tau}, {100.0}, sc_xmin, sc_xmax); };
    double a = 0.5, b = 8.0;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int k = 0; k < 200; ++k) {
        const double c = b - g * (b - a), d = a + g * (b - a);
        (L(c) > L(d) ? b : a) = (L(c) > L(d) ? d : c);
    }
    const double tauHat = (a + b) / 2.0;
    EXPECT_NEAR(sc_tau1, tauHat, 0.005 * tauHat);
    EXPECT_EQ(sc_area1, 100.0f);
    const double se = tauHat / std::sqrt(static_cast<double>(n));
    EXPECT_LT(std::fabs(sc_tau1 - 2.0), 4.0 * se) << "tau " << sc_tau1 << " se " << se;

    // The reported likelihood is the likelihood of the result, and it is the
    // maximum (to the simplex tolerance).
    double shown = 0.0;
    ui::getCtrlVal(panelHandleSC, SC_MAXLIK, shown);
    EXPECT_NEAR(shown, L(sc_tau1), 1e-6 * std::fabs(shown));
    EXPECT_GT(shown, L(tauHat) - 0.05);
    // Predicted events: the fitted count over the fraction inside the range.
    const double P = std::exp(-sc_xmin / sc_tau1) - std::exp(-sc_xmax / sc_tau1);
    EXPECT_NEAR(sc_predictedevents, n / P, 1e-3 * n);
    // The fit ends with the settings as they were asked for and the panel free.
    int restarts = 0, dimmed = 1;
    ui::getCtrlVal(panelHandleSC, SC_RESTARTS, restarts);
    ui::getCtrlAttribute(panelHandleSC, SC_FIT, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(restarts, 5);
    EXPECT_EQ(sc_numrestarts, 5);
    EXPECT_EQ(dimmed, 0);
    EXPECT_EQ(expmodel, 8);
    EXPECT_EQ(STOPRUN, 1);
    EXPECT_TRUE(ui::test::popups().empty());
    // The final curve is drawn in blue over the open-time histogram.
    int plots = 0;
    ui::getNumGraphPlots(panelHandleSC, SC_OPENGRAPH, plots);
    EXPECT_EQ(plots, 2);
}

// The panel's fit-limits button opens the limits of the dwell-time fit; a
// limit typed there reaches the fit and is shown again at the next opening.
TEST_F(DwellFit, FitLimitsButtonReachesTheDwellTimeFitAndComesBack) {
    const std::vector<float> dwells = exponentialDwells(5000, {2.0}, {1.0}, 71u);
    setList(f_opentimes, f_numopens, dwells);
    ui::setCtrlVal(panelHandleSC, SC_TAU1, 1.0f);
    ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.0001f);
    expmodel = 1;
    const int fp = panelHandleFitParam;
    ui::test::fireEvent(panelHandleSC, SC_FITLIMITS, ui::EVENT_COMMIT);
    EXPECT_EQ(expmodel, 8);
    int shownPanel = 0;
    ui::getPanelAttribute(fp, ui::ATTR_VISIBLE, shownPanel);
    EXPECT_EQ(shownPanel, 1);
    std::string name;
    ui::getCtrlVal(fp, FITPARAM_NAME1, name);
    EXPECT_EQ(name, "Tau1");
    double upper = 0.0;
    ui::getCtrlVal(fp, FITPARAM_UPPER1, upper);
    EXPECT_EQ(upper, sc_hiloparameter[1][1]);
    int dimmed = 1;
    ui::getCtrlAttribute(fp, FITPARAM_UPPER1, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);

    ui::test::userSetValue(fp, FITPARAM_LOWER1, 0.5);
    ui::test::userSetValue(fp, FITPARAM_UPPER1, 1.5);
    ui::test::fireEvent(fp, FITPARAM_RETURN, ui::EVENT_COMMIT);
    EXPECT_EQ(sc_hiloparameter[1][0], 0.5);
    EXPECT_EQ(sc_hiloparameter[1][1], 1.5);

    runFitFromPanel();
    EXPECT_LE(sc_tau1, 1.5f) << "the fit keeps the typed limit";
    EXPECT_GT(sc_tau1, 1.45f) << "and ends against it (the free maximum is near 2)";
    // A result held by its limit says so and is marked.
    ASSERT_FALSE(ui::test::popups().empty());
    EXPECT_EQ(ui::test::lastPopup().title, "! Warning");
    EXPECT_NE(ui::test::lastPopup().text.find("Tau1 at its upper limit"), std::string::npos)
        << ui::test::lastPopup().text;
    int colour = 0;
    ui::getCtrlAttribute(panelHandleSC, SC_FITSTATUS, ui::ATTR_TEXT_COLOR, colour);
    EXPECT_EQ(colour, ui::COLOR_RED);

    ui::setCtrlVal(fp, FITPARAM_UPPER1, 99.0);
    ui::test::fireEvent(panelHandleSC, SC_FITLIMITS, ui::EVENT_COMMIT);
    ui::getCtrlVal(fp, FITPARAM_UPPER1, upper);
    EXPECT_EQ(upper, 1.5);
    ui::test::fireEvent(panelHandleSC, SC_FITLIMITS, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ui::test::lastPopup().title, "? Help");

    // A time constant held fixed there stays at its value through the fit.
    ui::test::userSetValue(fp, FITPARAM_USEFIXED, 1);
    ui::test::userSetValue(fp, FITPARAM_FIXED1, 1);
    ui::test::userSetValue(fp, FITPARAM_SEED1, 1.2);
    ui::test::fireEvent(fp, FITPARAM_RETURN, ui::EVENT_COMMIT);
    EXPECT_EQ(FIXED, 1);
    EXPECT_EQ(fixedvar[1], 1);
    runFitFromPanel();
    EXPECT_NEAR(sc_tau1, 1.2f, 0.0005 * 1.2) << "the fixed time constant is kept";
    ui::getCtrlAttribute(panelHandleSC, SC_FITSTATUS, ui::ATTR_TEXT_COLOR, colour);
    EXPECT_EQ(colour, ui::COLOR_BLACK) << "a fixed parameter is no doubt";
    fixedvar[1] = 0;
}

TEST_F(DwellFit, TwoExponentialsAreRecoveredWithinTheirStandardErrors) {
    // Closed times: 30 % of 0.5 ms, 70 % of 5 ms.
    const std::vector<float> dwells = exponentialDwells(20000, {0.5, 5.0}, {0.3, 0.7}, 2024u);
    setList(f_closedtimes, f_numcloses, dwells);
    ui::setCtrlVal(panelHandleSC, SC_WORKHIST, 1);
    ui::setCtrlVal(panelHandleSC, SC_TAU1, 1.0f);
    ui::setCtrlVal(panelHandleSC, SC_TAU2, 10.0f);
    ui::test::userSetValue(panelHandleSC, SC_TAUON2, 1);
    ui::test::userSetValue(panelHandleSC, SC_AREA1, 50.0);
    runFitFromPanel();

    auto L = [&](const Eigen::VectorXd& p) {
        return logLikelihood(dwells, {p[0], p[2]}, {p[1], 100.0 - p[1]}, sc_xmin, sc_xmax);
    };
    Eigen::VectorXd fit(3);
    fit << sc_tau1, sc_area1, sc_tau2;
    EXPECT_NEAR(sc_area1 + sc_area2, 100.0f, 1e-4f);
    const Eigen::VectorXd se = standardErrors(L, fit);
    const Eigen::Vector3d truth(0.5, 30.0, 5.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(std::fabs(fit[i] - truth[i]), 4.0 * se[i]) << "parameter " << i << " = " << fit[i] << " se " << se[i];
    // Standard errors of a useful size: the data do determine the parameters.
    EXPECT_LT(se[0], 0.05);
    EXPECT_LT(se[1], 2.0);
    EXPECT_LT(se[2], 0.15);

    double shown = 0.0;
    ui::getCtrlVal(panelHandleSC, SC_MAXLIK, shown);
    EXPECT_NEAR(shown, L(fit), 1e-6 * std::fabs(shown));
    EXPECT_GE(shown, L(truth) - 1e-6 * std::fabs(shown));
    // No better point nearby: the likelihood falls along each parameter.
    for (int i = 0; i < 3; ++i)
        for (double s : {-1.0, 1.0}) {
            Eigen::VectorXd q = fit;
            q[i] += s * 0.5 * se[i];
            EXPECT_LT(L(q), shown + 0.05);
        }
    EXPECT_EQ(i_scnumfitevents, countInside(dwells, sc_xmin, sc_xmax));
}

TEST_F(DwellFit, ExpMaxlikOfAColumnMatchesTheIndependentLikelihood) {
    const std::vector<float> dwells = exponentialDwells(3000, {0.3, 3.0, 30.0}, {0.2, 0.5, 0.3}, 5u);
    setList(f_opentimes, f_numopens, dwells);
    sc_tau2onoff = sc_tau3onoff = 1;
    sc_xmin = 0.1f;
    sc_xmax = 200.0f;
    // tau1, a1, tau2, a2, tau3; negative values are reflected
    std::vector<double> point = {-0.25, -25.0, -2.5, -45.0, -40.0};
    const double L = -exp_maxlik(point);
    EXPECT_NEAR(L, logLikelihood(dwells, {0.25, 2.5, 40.0}, {25.0, 45.0, 30.0}, 0.1, 200.0), 1e-9 * std::fabs(L));
    EXPECT_EQ(point[1], 25.0);
    EXPECT_EQ(point[3], 45.0);
    EXPECT_EQ(i_scnumfitevents, countInside(dwells, 0.1, 200.0));

    // Areas summing past 100 are scaled to 99 and the last takes the rest.
    sc_tau3onoff = 0;
    std::vector<double> two = {1.0, 130.0, 5.0};
    exp_maxlik(two);
    EXPECT_NEAR(two[1], 99.0, 1e-12);
}

TEST_F(DwellFit, AVanishingDensityNeverScoresBetterThanAFit) {
    // Long closed times (tau 5 s): the density stays below 1/1000 per ms, so
    // each fitted interval's term ln(1000 f / P) is negative. A time constant
    // at the lower edge makes the density vanish at every interval; that must
    // not come out as the better fit.
    const std::vector<float> dwells = exponentialDwells(2000, {5000.0}, {1.0}, 9u);
    setList(f_closedtimes, f_numcloses, dwells);
    i_workinghistogram = 1;
    sc_xmin = 0.05f;
    sc_xmax = 100000.0f;
    std::vector<double> fitting = {5000.0}, vanishing = {0.03};
    const double good = exp_maxlik(fitting), degenerate = exp_maxlik(vanishing);
    EXPECT_LT(good, degenerate);
    EXPECT_NEAR(degenerate, -std::log(1e-12) * countInside(dwells, 0.05, 100000.0), 1e-6 * degenerate);
}

TEST_F(DwellFit, RefusalsLeaveTheSettingsAsTheyWere) {
    // No intervals in the chosen list.
    runFitFromPanel();
    EXPECT_TRUE(testing::popupShown("! Warning", "No intervals loaded into histogram."));
    EXPECT_EQ(sc_xmax, 1000.0f);
    // Typed areas that sum to more than 100: no run.
    setList(f_opentimes, f_numopens, {1.0f, 2.0f, 3.0f, 4.0f});
    ui::setCtrlVal(panelHandleSC, SC_TAUON2, 1);
    ui::setCtrlVal(panelHandleSC, SC_AREA1, 70.0f);
    ui::setCtrlVal(panelHandleSC, SC_AREA2, 40.0f);
    ui::setCtrlVal(panelHandleSC, SC_MAXLIK, 123.0);
    ui::test::clearPopups();
    runFitFromPanel();
    EXPECT_TRUE(testing::popupShown("! Warning", " Areas sum to more than 100%"));
    double shown = 0.0;
    ui::getCtrlVal(panelHandleSC, SC_MAXLIK, shown);
    EXPECT_EQ(shown, 123.0);
    int dimmed = 1;
    ui::getCtrlAttribute(panelHandleSC, SC_PDF, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);
    // Areas that add up to 100 only up to the rounding of their boxes are fine.
    ui::setCtrlVal(panelHandleSC, SC_TAUON3, 1);
    ui::setCtrlVal(panelHandleSC, SC_AREA1, 33.3f);
    ui::setCtrlVal(panelHandleSC, SC_AREA2, 33.3f);
    ui::setCtrlVal(panelHandleSC, SC_AREA3, 33.4f);
    ui::setCtrlVal(panelHandleSC, SC_RESTARTS, 1);
    ui::setCtrlVal(panelHandleSC, SC_ITERATIONS, 20);
    ui::test::clearPopups();
    runFitFromPanel();
    EXPECT_FALSE(testing::popupShown("! Warning", " Areas sum to more than 100%"));
}

TEST_F(DwellFit, SimulateDrawsTheExpectedCountPerBin) {
    setList(f_opentimes, f_numopens, exponentialDwells(1000, {2.0}, {1.0}, 3u));
    PlotHistogram();
    // Before any fit the typed number of fitted intervals is used.
    ui::setCtrlVal(panelHandleSC, SC_TAU1, 2.0f);
    ui::setCtrlVal(panelHandleSC, SC_NUMFITTED, 500.0f);
    ui::test::fireEvent(panelHandleSC, SC_SIMULATE, ui::EVENT_COMMIT);
    EXPECT_EQ(i_scnumfitevents, 500);
    float predicted = 0.0f;
    ui::getCtrlVal(panelHandleSC, SC_PREDICTED, predicted);
    EXPECT_EQ(predicted, 500.0f);
    const double P = std::exp(-0.05 / 2.0) - std::exp(-1000.0 / 2.0);
    for (int i : {0, 100, 5000, 16999}) {
        const double x = fitarray[0][i];
        EXPECT_NEAR(x, 0.05 + (1000.0 - 0.05) * i / 17000.0, 1e-3);
        EXPECT_NEAR(fitarray[2][i], 500.0 / P * f_openbinsize * 0.5 * std::exp(-x / 2.0), 1e-4 * 500.0);
    }
    // With no number of fitted intervals there is nothing to draw.
    i_scnumfitevents = 0;
    ui::setCtrlVal(panelHandleSC, SC_NUMFITTED, 0.0f);
    ui::test::fireEvent(panelHandleSC, SC_SIMULATE, ui::EVENT_COMMIT);
    EXPECT_EQ(ui::test::lastPopup().title, "! Warning");
}

// A fit of three components over a fit range of 0.2 to 50 ms, started from
// the panel's defaults; the fit's result as a mixture.
Mixture fitThreeComponents(const std::vector<float>& dwells) {
    setList(f_opentimes, f_numopens, dwells);
    ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.2f);
    ui::setCtrlVal(panelHandleSC, SC_XMAX, 50.0f);
    ui::test::userSetValue(panelHandleSC, SC_TAUON2, 1);
    ui::test::userSetValue(panelHandleSC, SC_TAUON3, 1);
    ui::test::clearPopups();
    runFitFromPanel();
    return {{sc_tau1, sc_tau2, sc_tau3}, {sc_area1 / 100.0, sc_area2 / 100.0, sc_area3 / 100.0}};
}

// Three components (0.1, 1 and 10 ms with 20, 30 and 50 % of the openings),
// 10,000 open times fitted between 0.2 and 50 ms, from the panel's default
// start, 20 data sets and start simplices: every fit ends within 0.5 of the
// maximum log-likelihood computed here (EM for truncated data and Newton's
// method from several starts, which agree), or says it is not to be trusted;
// none reports converged away from it.
TEST_F(DwellFit, ThreeComponentsEndAtTheMaximumLikelihoodOrSayTheyCannot) {
    const Mixture truth{{0.1, 1.0, 10.0}, {0.2, 0.3, 0.5}};
    FitSeries series;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        resetSingleChannel();
        useRunSeeds(seed);
        const std::vector<float> dwells = exponentialDwells(10000, truth.taus, truth.weights, seed);
        const TruncatedMixtureLikelihood likelihood(dwells, 0.2, 50.0);
        const auto maximum = likelihood.maximum(spreadStarts(truth, 0.2, 50.0, 3, seed));
        ASSERT_NEAR(maximum.byEm, maximum.byNewton, 0.05) << "the two methods agree; seed " << seed;

        const Mixture fit = fitThreeComponents(dwells);
        const double L = likelihood.logLikelihood(fit);
        int status = 0;
        ui::getCtrlVal(panelHandleSC, SC_FITSTATUS, status);
        EXPECT_TRUE(series.record(L > maximum.logLikelihood - 0.5, status))
            << "seed " << seed << " status " << status << ": log-likelihood " << L << " against the maximum "
            << maximum.logLikelihood << "; taus " << fit.taus[0] << ", " << fit.taus[1] << ", " << fit.taus[2]
            << " ms (maximum at " << maximum.best.taus[0] << ", " << maximum.best.taus[1] << ", "
            << maximum.best.taus[2] << ")";
    }
    series.report("maximum");
}

// Open times whose maximum likelihood has its fastest time constant near
// 0.08 ms, below half the fit range's start (0.2 ms): the fit reaches it,
// from each of five start simplices, and says nothing against it. A
// trial that leaves the limit table's range (0.01 to 100,000 ms) is drawn
// again just inside it; one inside the range is left where it is.
TEST_F(DwellFit, ATimeConstantBelowHalfTheRangeStartIsReached) {
    const Mixture truth{{0.1, 1.0, 10.0}, {0.2, 0.3, 0.5}};
    const std::vector<float> dwells = exponentialDwells(10000, truth.taus, truth.weights, 1u);
    const TruncatedMixtureLikelihood likelihood(dwells, 0.2, 50.0);
    const auto maximum = likelihood.maximum(spreadStarts(truth, 0.2, 50.0, 3, 1u));
    const double fastest = *std::min_element(maximum.best.taus.begin(), maximum.best.taus.end());
    ASSERT_LT(fastest, 0.09) << "the case: a maximum below half the range's start";

    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(::testing::Message() << "run " << run);
        resetSingleChannel();
        useRunSeeds(run);
        const Mixture fit = fitThreeComponents(dwells);
        EXPECT_GT(likelihood.logLikelihood(fit), maximum.logLikelihood - 0.5);
        EXPECT_NEAR(*std::min_element(fit.taus.begin(), fit.taus.end()), fastest, 0.1 * fastest);
        EXPECT_FALSE(saysNotToBeTrusted()) << ui::test::lastPopup().text;
    }

    // The redraw keeps trials inside the limits, and only there.
    ASSERT_EQ(sc_hiloparameter[1][0], 0.01);
    ASSERT_EQ(FITLIMITS, 1);
    const std::vector<double> inside = {0.03, 20.0, 1.0, 30.0, 10.0};
    std::vector<double> point = inside;
    sc_sumofsquares(point);
    for (int r = 1; r <= 5; r += 2) EXPECT_EQ(point[r - 1], inside[r - 1]) << "row " << r;
    point = {0.001, 20.0, 1.0, 30.0, 1e6};
    const double objective = sc_sumofsquares(point);
    EXPECT_GE(point[0], 0.01);
    EXPECT_LE(point[0], 0.01 * 1.02);
    EXPECT_EQ(point[2], 1.0);
    EXPECT_LE(point[4], 100000.0);
    EXPECT_GE(point[4], 0.8 * 100000.0);
    EXPECT_LT(objective, 1e5) << "no limit penalty: the trial is inside";
}

// What the fitted intervals leave undetermined, case by case, for three
// components in a fit range of 0.2 to 50 ms: two time constants equal, one
// more than 100 times the range's end, one whose component leaves less than
// one interval in the range; and the words that name them.
TEST_F(DwellFit, UndeterminedTimeConstantsAreNamed) {
    setList(f_opentimes, f_numopens, exponentialDwells(10000, {0.1, 1.0, 10.0}, {0.2, 0.3, 0.5}, 3u));
    sc_tau2onoff = sc_tau3onoff = 1;
    sc_xmin = 0.2f;
    sc_xmax = 50.0f;
    struct Case {
        const char* what;
        double column[6];   // rows 1..5: tau1, area1, tau2, area2, tau3
        int row, sameAs;
        const char* words;
    };
    const Case cases[] = {
        {"the generating mixture", {0, 0.1, 20.0, 1.0, 30.0, 10.0}, 0, 0, ""},
        {"two equal", {0, 9.9, 40.0, 1.0, 30.0, 9.85}, 5, 1, "Tau1 and Tau3 equal (9.9 and 9.85 ms)"},
        {"two a tenth apart", {0, 9.0, 40.0, 1.0, 30.0, 9.9}, 0, 0, ""},
        {"one far beyond the range", {0, 0.1, 20.0, 1.0, 30.0, 7000.0}, 5,
         0, "Tau3 of 7000 ms is more than 100 times the fit range's end (50 ms)"},
        {"one far below its start", {0, 0.001, 20.0, 1.0, 30.0, 10.0}, 1, 0,
         "Tau1 of 0.001 ms leaves its component less than one of the fitted intervals"},
        {"one with no area", {0, 0.1, 0.0, 1.0, 30.0, 10.0}, 1, 0, "less than one of the fitted intervals"},
    };
    for (const Case& c : cases) {
        std::vector<double> point(c.column + 1, c.column + 6);
        exp_maxlik(point);   // counts the fitted intervals
        const UndeterminedParameter u = undeterminedDwellParameter(point, i_scnumfitevents);
        EXPECT_EQ(u.row, c.row) << c.what;
        EXPECT_EQ(u.sameAs, c.sameAs) << c.what;
        const std::string text = undeterminedDwellText(point, i_scnumfitevents);
        if (*c.words)
            EXPECT_NE(text.find(c.words), std::string::npos) << c.what << ": " << text;
        else
            EXPECT_EQ(text, "") << c.what;
    }
}

// One exponential of 2 ms, 5000 intervals, its time constant kept by the
// limit table to 3 ms or more: every fit, from several starts, ends at the
// limit and says the limit holds it, and not that the intervals leave it
// undetermined (they determine it to a few percent). A result in doubt is
// never shown as converged: the status is 2.
TEST_F(DwellFit, ATimeConstantHeldByItsLimitIsSaidToBeHeldNotUndetermined) {
    keep(sc_hiloparameter);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(::testing::Message() << "start " << k);
        setList(f_opentimes, f_numopens, exponentialDwells(5000, {2.0}, {1.0}, 71u + k));
        ui::setCtrlVal(panelHandleSC, SC_TAU1, 5.0f);
        ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.0001f);
        ASSERT_EQ(FITLIMITS, 1);
        sc_hiloparameter[1][0] = 3.0;
        useRunSeeds(k);
        ui::test::clearPopups();
        runFitFromPanel();
        EXPECT_NEAR(sc_tau1, 3.0, 3e-4);
        ASSERT_TRUE(saysNotToBeTrusted());
        const std::string& said = ui::test::lastPopup().text;
        EXPECT_NE(said.find("Tau1 at its lower limit"), std::string::npos) << said;
        EXPECT_EQ(said.find("do not determine"), std::string::npos) << said;
        int status = 0;
        ui::getCtrlVal(panelHandleSC, SC_FITSTATUS, status);
        EXPECT_EQ(status, 2);
    }
}

// Open times of 0.1 ms and slower components (40 % at 0.1 and 60 % at 2.5
// ms; or 30 % each at 0.1 and 1 ms and 40 % at 10 ms), 5,000 to 8,000 of
// them fitted from 0.05 to 100 ms with every time constant kept by the limit
// table to 0.4 ms or more (so that the limit holds the fastest component in
// whichever row it ends): the fit ends with Tau1 on that limit, and
// the verdict names it there and nothing else. The intervals determine the
// other parameters well with Tau1 held (standard errors here from the
// curvature of the likelihood computed apart from the fit, Tau1 fixed: ln
// tau within 0.3, areas within 10 points). Without the mend each of these
// fits also said that the fitted intervals do not determine them: the
// curvature the check measured with the held row, indefinite, counted as a
// flat direction.
TEST_F(DwellFit, ATimeConstantHeldByItsLimitLeavesTheOthersDetermined) {
    keep(sc_hiloparameter);
    struct Case {
        const char* what;
        std::vector<double> taus, weights;
        int intervals;
        unsigned seed;
        int start;
    };
    const Case cases[] = {
        {"two components, 5,000 intervals", {0.1, 2.5}, {0.4, 0.6}, 5000, 300u, 0},
        {"two components, 8,000 intervals", {0.1, 2.5}, {0.4, 0.6}, 8000, 303u, 3},
        {"three components, 6,000 intervals", {0.1, 1.0, 10.0}, {0.3, 0.3, 0.4}, 6000, 301u, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetSingleChannel();
        const std::vector<float> dwells = exponentialDwells(c.intervals, c.taus, c.weights, c.seed);
        setList(f_opentimes, f_numopens, dwells);
        ui::setCtrlVal(panelHandleSC, SC_XMIN, 0.05f);
        ui::setCtrlVal(panelHandleSC, SC_XMAX, 100.0f);
        ui::test::userSetValue(panelHandleSC, SC_TAUON2, 1);
        if (c.taus.size() == 3) ui::test::userSetValue(panelHandleSC, SC_TAUON3, 1);
        for (int row = 1; row <= 5; row += 2) sc_hiloparameter[row][0] = 0.4;
        useRunSeeds(c.start);
        ui::test::clearPopups();
        runFitFromPanel();
        ASSERT_NEAR(sc_tau1, 0.4, 1e-4) << "the case: Tau1 ends on its limit";
        ASSERT_TRUE(saysNotToBeTrusted());
        const std::string& said = ui::test::lastPopup().text;
        EXPECT_EQ(said, "Fit result not to be trusted: Tau1 at its lower limit.");

        // The others with Tau1 held: areas and the slower time constants.
        const int k = static_cast<int>(c.taus.size());
        const double xmin = sc_xmin, xmax = sc_xmax, tau1 = sc_tau1;
        Eigen::VectorXd p(2 * k - 2);
        const double fittedAreas[3] = {sc_area1, sc_area2, sc_area3}, fittedTaus[3] = {sc_tau1, sc_tau2, sc_tau3};
        for (int i = 1; i < k; ++i) {
            p(2 * i - 2) = fittedAreas[i - 1];
            p(2 * i - 1) = fittedTaus[i];
        }
        auto L = [&](const Eigen::VectorXd& q) {
            std::vector<double> taus{tau1}, areas;
            double sum = 0.0;
            for (int i = 1; i < k; ++i) {
                areas.push_back(q(2 * i - 2));
                sum += q(2 * i - 2);
                taus.push_back(q(2 * i - 1));
            }
            areas.push_back(100.0 - sum);
            return logLikelihood(dwells, taus, areas, xmin, xmax);
        };
        const Eigen::VectorXd se = standardErrors(L, p);
        for (int i = 1; i < k; ++i) {
            EXPECT_LT(se(2 * i - 2), 10.0) << "area " << i;
            EXPECT_LT(se(2 * i - 1) / p(2 * i - 1), 0.3) << "tau " << i + 1;
        }
    }
}

}  // namespace
}  // namespace ivale::testing
