// Fit models, the response and dose-response loaders, and recovery of known
// parameters from synthetic data through the whole fit path.
#include <cmath>

#include "platform/ui/ui.h"
#include "shared/rc_state.h"
#include "platform/ui/ui_test.h"
#include "tests/analysis/fit_fixture.h"

namespace ivale {
namespace {

using fittest::fillTrace;
using fittest::relativeError;
using fittest::resetFitState;
using fittest::runFit;

// Each test starts from the start values of every fit setting, with no popups or queued answers
// left over. The popup checks below can therefore look at the last popup or count them without
// seeing another test's.
class FitModels : public ::testing::Test {
protected:
    void SetUp() override {
        resetFitState();
        ui::test::clearPopups();
        ui::test::clearAnswers();
    }
};

// ---------------------------------------------------------------- models
// A model over the points of fitarray row 0 (numfitpts of them), with the
// switches in force.
CurveModel modelOverPoints() {
    // The span only views the first numfitpts entries of fitarray row 0, so set numfitpts and the
    // x values before calling this. A later change to numfitpts leaves this model's length as it
    // was.
    CurveModel m;
    m.x = std::span<const float>(fitarray[0], numfitpts);
    m.values.assign(numfitpts, 0.0);
    m.switches = ModelSwitches::current();
    m.interval = traceInterval();
    m.decay = newDecayGrid();
    return m;
}

// Model values are read back as float, so the checks compare at float precision, as the fit arrays
// hold.
float at(const CurveModel& m, int i) { return static_cast<float>(m.values[i]); }

TEST_F(FitModels, NegativeTimeConstantIsMadePositiveInTheVertex) {
    numfitpts = 3;
    for (int i = 0; i < 3; i++) fitarray[0][i] = static_cast<float>(i);
    // params is indexed from 1 with slot 0 unused, matching the 1-based row numbers in tauRows; a
    // tau row of 0 means the model has no second time constant.
    struct Case { void (*model)(std::span<double>, CurveModel&); int nv; double params[6]; int tauRows[2]; };
    const Case cases[] = {
        {func1, 3, {0, 2.0, -4.0, 1.0}, {2, 0}},
        {funcassoc, 3, {0, 2.0, -4.0, 1.0}, {2, 0}},
        {func2, 5, {0, 2.0, -4.0, 1.0, -8.0, 0.5}, {2, 4}},
    };
    for (const Case& c : cases) {
        // Copies params[1..nv] into a 0-based vector, so row r of the case is p[r - 1] here.
        std::vector<double> p(c.params + 1, c.params + 1 + c.nv);
        CurveModel m = modelOverPoints();
        // The model gets the vector by span and is expected to write |tau| back into it. The check
        // reads p after the call, not the values computed.
        c.model(p, m);
        for (int row : c.tauRows) {
            if (row) {
                EXPECT_EQ(p[row - 1], std::fabs(c.params[row]));
            }
        }
    }
    // func1 with tau 4 at x = 2: 2 exp(-0.5) + 1
    std::vector<double> p(cases[0].params + 1, cases[0].params + 4);
    // With p = {2, -4, 1} the model turns tau into 4. The point x = 2 lies 2 from x0 = 0, which
    // gives the exponent -2/4.
    CurveModel m = modelOverPoints();
    func1(p, m);
    EXPECT_NEAR(at(m, 2), 2.0 * std::exp(-0.5) + 1.0, 1e-6);
}

// The sums of exponentials match exp at every point, on the sample grid (as
// the loader lays points, with a change of spacing) and off it.
TEST_F(FitModels, ExponentialSumsMatchExpAtEveryPoint) {
    adinterval = 0.01f;
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Layout 0 steps 7 samples; layout 1 steps 1 sample for the first 30 points, then 7; layout 2
    // scatters x off the sample grid, unordered; layout 3 has an odd count; layouts 4 and 5 have 1
    // and 2 points.
    for (int layout = 0; layout < 6; layout++) {
        numfitpts = layout < 3 ? 17000 : (layout == 3 ? 16999 : layout - 3);   // odd counts, 1 and 2 points
        // Starting at sample 12345 puts x0 at 123.45 ms, not 0, so the models must measure time
        // from the first point.
        long long k = 12345;
        for (int i = 0; i < numfitpts; i++) {
            fitarray[0][i] = layout == 2 ? static_cast<float>(123.45 + 170.0 * uniform(generator) * i / numfitpts)
                                         : static_cast<float>(k * adinterval);
            k += (layout == 1 && i < 30) ? 1 : 7;
        }
        CurveModel m = modelOverPoints();
        // The taus run from far below the point spacing, where the exponentials underflow to 0
        // past the first point, to far above the span, where they barely fall.
        for (double tau : {0.003, 0.7, 5.0, 20.0, 3000.0}) {
            std::vector<double> p = {-30.0, tau, -20.0, 2.5 * tau, 2.0};
            func2(p, m);
            const double x0 = fitarray[0][0];
            for (int i = 0; i < numfitpts; i++) {
                const double dx = fitarray[0][i] - x0;
                const double expected = -30.0 * std::exp(-dx / tau) - 20.0 * std::exp(-dx / (2.5 * tau)) + 2.0;
                // ASSERT stops at the first mismatch instead of reporting thousands of failing
                // points.
                ASSERT_FLOAT_EQ(at(m, i), static_cast<float>(expected)) << layout << " " << tau << " " << i;
            }
        }
    }
}

TEST_F(FitModels, ExponentIsCappedAt150) {
    numfitpts = 2;
    fitarray[0][0] = 0.0f;
    fitarray[0][1] = 1.0f;
    // With amplitude 1 and offset 0, the value at x0 is exp of the capped exponent plus 0.
    std::vector<double> p = {1.0, 0.0, 0.0};   // zero time constant: undefined exponent at x0
    CurveModel m = modelOverPoints();
    func1(p, m);
    EXPECT_FLOAT_EQ(at(m, 0), static_cast<float>(std::exp(150.0)));
}

TEST_F(FitModels, HillCurveAtEc50IsHalfwayForAnySlope) {
    numfitpts = 1;
    fitarray[0][0] = 3e-6f;
    for (double slope : {0.5, 1.0, 1.4, 3.0}) {
        // Max below Min: still rises by |Max - Min|
        std::vector<double> p = {fitarray[0][0], slope, 0.2, 1.0};
        CurveModel m = modelOverPoints();
        DR_func(p, m);
        EXPECT_NEAR(at(m, 0), 1.0 + 0.8 / 2.0, 1e-6) << slope;
    }
}

TEST_F(FitModels, HillCurveAtZeroConcentration) {
    numfitpts = 3;
    fitarray[0][0] = 0.0f;
    fitarray[0][1] = 1e-6f;
    // The second zero concentration follows a nonzero point, unlike the first at index 0.
    fitarray[0][2] = 0.0f;
    // EC50 1 uM, slope 1, Max 1, Min 0: the value is 0 at zero concentration and 0.5 at the EC50.
    std::vector<double> p = {1e-6, 1.0, 1.0, 0.0};
    CurveModel m = modelOverPoints();
    DR_func(p, m);
    EXPECT_FLOAT_EQ(at(m, 0), 0.0f);   // the limit at zero concentration
    EXPECT_FLOAT_EQ(at(m, 1), 0.5f);
    EXPECT_FLOAT_EQ(at(m, 2), 0.5f);   // reuses the ratio of the point before
}

TEST_F(FitModels, VarianceModelsGuardTheirParameters) {
    numfitpts = 1;
    fitarray[0][0] = 2.0f;
    // resetFitState leaves BASEVARFIT, VAR_POPEN_CONTROL and TWOCOMPONENTLORENTZIAN untouched, so
    // these tests set them and restore them to 0 themselves.
    BASEVARFIT = 0;
    std::vector<double> parabola = {1.5, 0.0};
    CurveModel m = modelOverPoints();
    // A second parameter of 0 is replaced by 1 in the vector. The expected value at x = 2 is then
    // 2 × 1.5 − 2² = −1.
    varfunc1(parabola, m);
    EXPECT_EQ(parabola[1], 1.0);
    EXPECT_FLOAT_EQ(at(m, 0), 2.0f * 1.5f - 4.0f);

    VAR_POPEN_CONTROL = 2;
    std::vector<double> sublevel = {0.5, 0.5, 0.5, 0.0, 10.0, 10.0, 10.0, 100.0};
    CurveModel rescaled = modelOverPoints();
    // The first three parameters, 0.5 each and summing to 1.5, come back divided by that sum, so
    // they add up to 1.
    varfunc(sublevel, rescaled);
    for (int p = 0; p < 3; p++) EXPECT_NEAR(sublevel[p], 0.5 / 1.5, 1e-15);
    VAR_POPEN_CONTROL = 0;
}

TEST_F(FitModels, LorentzianOneAndTwoComponents) {
    numfitpts = 1;
    fitarray[0][0] = 2.0f;
    std::vector<double> p = {2.0, 0.4, 1.0, 0.1};
    TWOCOMPONENTLORENTZIAN = 0;
    CurveModel one = modelOverPoints();
    Lorentzfunc(p, one);
    EXPECT_FLOAT_EQ(at(one, 0), 0.2f);
    TWOCOMPONENTLORENTZIAN = 1;
    CurveModel two = modelOverPoints();
    Lorentzfunc(p, two);
    // At x = 2 the second component adds 0.02 to the first component's 0.2.
    EXPECT_FLOAT_EQ(at(two, 0), 0.2f + 0.02f);
    TWOCOMPONENTLORENTZIAN = 0;
}

// ---------------------------------------------------------------- loaders
TEST_F(FitModels, LoaderReducesPointsThatRunPastTheRecord) {
    CurveFit fit;
    fillTrace(10240, 0.01f, [](double) { return 1.0; });
    // Only 100 samples remain after sample 10140. At parse 20 that allows 100 / 20 = 5 points, the
    // last at sample 10140 + 4 × 20 = 10220.
    ipeakposition = 10140;
    numfitpts = 210;
    parse = 20;
    ASSERT_EQ(loadfitarray(fit), 0);
    EXPECT_EQ(numfitpts, 5);
    ASSERT_FALSE(ui::test::popups().empty());
    EXPECT_EQ(ui::test::lastPopup().title, "! ");
    EXPECT_EQ(ui::test::lastPopup().text, "Number of fit points has been reduced.");
    EXPECT_EQ(cursor[1], 10140);
    EXPECT_FLOAT_EQ(fitarray[0][4], static_cast<float>((10140 + 80) * 0.01));
}

TEST_F(FitModels, LoaderRefusesAWindowWithoutPoints) {
    CurveFit fit;
    fillTrace(10240, 0.01f, [](double) { return 1.0; });
    // 10240 is the end of the trace, 10239 leaves a single sample and 20000 lies past it. Each
    // start is refused with one popup, and numfitpts is left as asked.
    for (int start : {10240, 10239, 20000}) {
        ui::test::clearPopups();
        ipeakposition = start;
        numfitpts = 210;
        EXPECT_EQ(loadfitarray(fit), -1) << start;
        EXPECT_EQ(numfitpts, 210);
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::lastPopup().title, "! Analysis Error");
    }
}

TEST_F(FitModels, LoaderClampsToTheCapacityOfTheFitArray) {
    CurveFit fit;
    // 100000 samples at parse 1 hold all 20000 requested points, so the only limit reached is the
    // array's own capacity.
    fillTrace(100000, 0.01f, [](double t) { return t; });
    ipeakposition = 0;
    numfitpts = 20000;
    parse = 1;
    ASSERT_EQ(loadfitarray(fit), 0);
    EXPECT_EQ(numfitpts, MAXFITPTS);
    EXPECT_EQ(ui::test::lastPopup().text, "Number of fit points has been reduced.");
}

TEST_F(FitModels, OffsetSeedWithFewerThanFivePoints) {
    CurveFit fit;
    fillTrace(100, 0.01f, [](double t) { return 10.0 + t; });
    // Sample 50 sits at t = 0.5 ms, so the first fit point is 10.5. With 3 points the offset is
    // seeded from that first point.
    ipeakposition = 50;
    parse = 10;
    numfitpts = 3;
    ASSERT_EQ(loadfitarray(fit), 0);
    EXPECT_EQ(numfitpts, 3);
    EXPECT_FLOAT_EQ(static_cast<float>(offset), fitarray[1][0]);
    numfitpts = 8;   // 8 points fit: 50 + 8 * 10 <= 100... reduced to 5
    ASSERT_EQ(loadfitarray(fit), 0);
    // With five or more points the seed is the point five from the end. The reduced count of 5
    // makes that index 0 again.
    EXPECT_FLOAT_EQ(static_cast<float>(offset), fitarray[1][numfitpts - 5]);
}

TEST_F(FitModels, DualSpeedPointsComeFirst) {
    CurveFit fit;
    fillTrace(10240, 0.01f, [](double) { return 0.0; });
    ipeakposition = 100;
    DUALFIT = 1;
    numdualfitpts = 30;
    numfitpts = 50;
    parse = 20;
    ASSERT_EQ(loadfitarray(fit), 0);
    // With DUALFIT on, numdualfitpts + 1 points (samples 100 to 130) come one sample apart. After
    // them, points step by parse, so index 31 is at sample 150.
    for (int i = 0; i <= 30; i++) EXPECT_FLOAT_EQ(fitarray[0][i], static_cast<float>((100 + i) * 0.01)) << i;
    EXPECT_FLOAT_EQ(fitarray[0][31], static_cast<float>((130 + 20) * 0.01));
}

TEST_F(FitModels, DoseResponseLoaderClampsToItsArrays) {
    CurveFit fit;
    expmodel = 6;
    for (int i = 0; i < 100; i++) {
        doseresponse_conc[i] = static_cast<float>(1e-6 * (i + 1));
        doseresponse_data[i] = 0.5f;
    }
    // DR_num asks for 150 points, but the dose-response arrays hold 100, so the loader clamps to
    // 100 and says so. A count of 0 is refused.
    DR_num = 150.0;
    ASSERT_EQ(DRloadfitarray(fit), 0);
    EXPECT_EQ(numfitpts, 100);
    EXPECT_EQ(ui::test::lastPopup().text, "Number of fit points has been reduced.");
    DR_num = 0.0;
    EXPECT_EQ(DRloadfitarray(fit), -1);
}

// ---------------------------------------------------------------- recovery
struct ExpCase {
    const char* name;
    double noise;
};

class SingleExponential : public FitModels, public ::testing::WithParamInterface<ExpCase> {};

// Amplitude -50, tau 5 ms, offset 2, from seeds off by a factor of 2.
TEST_P(SingleExponential, RecoversItsParameters) {
    CurveFit fit;
    const double A = -50.0, tau = 5.0, C = 2.0, t0 = 1.0;
    // dt is the float 0.01 widened to double, about 0.0099999998. Sample 100 therefore lands just
    // below t0 = 1, and the 1e-6 margin puts it on the decay, where the fit starts.
    fillTrace(10240, 0.01f, [&](double t) { return t < t0 - 1e-6 ? 0.0 : A * std::exp(-(t - t0) / tau) + C; },
              GetParam().noise);
    expmodel = 1;
    ipeakposition = 100;
    // With AUTOFITPARMS 0 the seeds come from fvparameters, indexed from 1.
    AUTOFITPARMS = 0;
    fvparameters[1] = 2.0 * A;
    fvparameters[2] = 2.0 * tau;
    fvparameters[3] = 2.0 * C;
    ASSERT_EQ(loadfitarray(fit), 0);
    // numrestarts is 2 after reset, so this runs three searches. Each one continues from the
    // result extracted by the one before.
    runFit(fit, numrestarts + 1);

    if (GetParam().noise == 0.0) {
        EXPECT_LT(relativeError(amplitude1, A), 1e-3);
        EXPECT_LT(relativeError(tau1, tau), 1e-3);
        EXPECT_LT(relativeError(offset, C), 1e-3);
        EXPECT_GT(goodnessoffit, 0.999999f);
    } else {
        // Noise moves the least-squares optimum off the true values. The simplex result is
        // therefore compared with an independent reference fit to the same points, started at the
        // truth, and only loosely with the truth itself.
        std::vector<double> x, y;
        fittest::fitPoints(x, y);
        Eigen::VectorXd start(3);
        start << A, tau, C;
        const Eigen::VectorXd ref = fittest::referenceLeastSquares(
            x, y, start, [&](const Eigen::VectorXd& p, double xi) { return p(0) * std::exp(-(xi - x[0]) / p(1)) + p(2); });
        EXPECT_LT(relativeError(amplitude1, ref(0)), 2e-3);
        EXPECT_LT(relativeError(tau1, ref(1)), 2e-3);
        EXPECT_NEAR(offset, ref(2), 0.01);
        EXPECT_LT(relativeError(tau1, tau), 0.02);
    }
    // The single-exponential model leaves the second component at zero.
    EXPECT_EQ(amplitude2, 0.0);
    EXPECT_EQ(tau2, 0.0);
}

INSTANTIATE_TEST_SUITE_P(CleanAndNoisy, SingleExponential,
                         ::testing::Values(ExpCase{"clean", 0.0}, ExpCase{"noisy", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

class DoubleExponential : public FitModels, public ::testing::WithParamInterface<ExpCase> {};

// Taus 1 and 20 ms, amplitudes -30 and -20, offset 2.
TEST_P(DoubleExponential, RecoversItsParameters) {
    CurveFit fit;
    const double A1 = -30.0, T1 = 1.0, A2 = -20.0, T2 = 20.0, C = 2.0, t0 = 1.0;
    fillTrace(20480, 0.01f,
              [&](double t) {
                  return t < t0 - 1e-6 ? 0.0 : A1 * std::exp(-(t - t0) / T1) + A2 * std::exp(-(t - t0) / T2) + C;
              },
              GetParam().noise);
    expmodel = 2;
    ipeakposition = 100;
    // The dense first points sample the 1 ms component, and the wide spacing after them covers the
    // 20 ms one.
    DUALFIT = 1;
    numdualfitpts = 30;
    numfitpts = 900;
    parse = 20;
    AUTOFITPARMS = 0;
    fvparameters[1] = 2.0 * A1;
    fvparameters[2] = 2.0 * T1;
    fvparameters[3] = 2.0 * A2;
    fvparameters[4] = 2.0 * T2;
    fvparameters[5] = 2.0 * C;
    ASSERT_EQ(loadfitarray(fit), 0);
    runFit(fit, numrestarts + 1);

    if (GetParam().noise == 0.0) {
        EXPECT_LT(relativeError(amplitude1, A1), 1e-3);
        EXPECT_LT(relativeError(tau1, T1), 1e-3);
        EXPECT_LT(relativeError(amplitude2, A2), 1e-3);
        EXPECT_LT(relativeError(tau2, T2), 1e-3);
        EXPECT_LT(relativeError(offset, C), 1e-3);
    } else {
        std::vector<double> x, y;
        fittest::fitPoints(x, y);
        Eigen::VectorXd start(5);
        start << A1, T1, A2, T2, C;
        const Eigen::VectorXd ref = fittest::referenceLeastSquares(x, y, start, [&](const Eigen::VectorXd& p, double xi) {
            return p(0) * std::exp(-(xi - x[0]) / p(1)) + p(2) * std::exp(-(xi - x[0]) / p(3)) + p(4);
        });
        EXPECT_LT(relativeError(tau1, ref(1)), 5e-3);
        EXPECT_LT(relativeError(tau2, ref(3)), 5e-3);
        EXPECT_LT(relativeError(amplitude1, ref(0)), 5e-3);
        EXPECT_LT(relativeError(amplitude2, ref(2)), 5e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(CleanAndNoisy, DoubleExponential,
                         ::testing::Values(ExpCase{"clean", 0.0}, ExpCase{"noisy", 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

class RisingExponential : public FitModels, public ::testing::WithParamInterface<ExpCase> {};

// A (1 - exp(-(t - t0) / k)) + C with A 40, k 3 ms, C 2; the rise constant
// starts from the measured rise time.
TEST_P(RisingExponential, RecoversItsParameters) {
    CurveFit fit;
    const double A = 40.0, k = 3.0, C = 2.0, t0 = 1.0;
    fillTrace(10240, 0.01f, [&](double t) { return t < t0 - 1e-6 ? C : A * (1.0 - std::exp(-(t - t0) / k)) + C; },
              GetParam().noise);
    expmodel = 3;
    // The rising fit starts at i_risestartposition, not ipeakposition. The trace holds C before
    // t0, so the curve is continuous there.
    i_risestartposition = 100;
    AUTOFITPARMS = 0;
    fvparameters[1] = 2.0 * A;
    fvparameters[3] = 2.0 * C;
    // fvparameters[2] stays 0 from reset. The rise constant is seeded from risetime, 6 ms here,
    // twice the true k.
    risetime = static_cast<float>(2.0 * k);
    ASSERT_EQ(loadfitarray(fit), 0);
    runFit(fit, numrestarts + 1);
    const double tol = GetParam().noise == 0.0 ? 1e-3 : 0.02;
    EXPECT_LT(relativeError(amplitude1, A), tol);
    EXPECT_LT(relativeError(tau1, k), tol);
    // The offset tolerance is looser with noise than the amplitude and rise constant get.
    EXPECT_LT(relativeError(offset, C), GetParam().noise == 0.0 ? 1e-3 : 0.1);
}

INSTANTIATE_TEST_SUITE_P(CleanAndNoisy, RisingExponential,
                         ::testing::Values(ExpCase{"clean", 0.0}, ExpCase{"noisy", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

class HillCurve : public FitModels, public ::testing::WithParamInterface<ExpCase> {};

// EC50 3 uM, slope 1.4, max 1, min 0, from seeds off by a factor of 2.
TEST_P(HillCurve, RecoversItsParameters) {
    CurveFit fit;
    const double ec50 = 3e-6, n = 1.4, top = 1.0, bottom = 0.0;
    std::mt19937 generator(77);
    std::normal_distribution<double> noise(0.0, 1.0);
    const int points = 16;
    for (int i = 0; i < points; i++) {
        // i from 0 to 15 spaces the concentrations evenly in log from 1e-7 to 1e-7 × 10³ = 1e-4 M.
        const double x = 1e-7 * std::pow(10.0, 3.0 * i / (points - 1));   // 0.1 to 100 uM
        doseresponse_conc[i] = static_cast<float>(x);
        doseresponse_data[i] = static_cast<float>(bottom + (top - bottom) / (1.0 + std::pow(ec50 / x, n)) +
                                                  GetParam().noise * noise(generator));
    }
    DR_num = points;
    expmodel = 6;
    AUTOFITPARMS = 0;
    fvparameters[1] = 2.0 * ec50;
    fvparameters[2] = 2.0 * n;
    fvparameters[3] = 2.0 * top;
    // Min is seeded at its true 0, since doubling 0 would not move it off the truth.
    fvparameters[4] = bottom;
    ASSERT_EQ(DRloadfitarray(fit), 0);
    // Ten runs instead of three give the four-parameter Hill search more restarts.
    runFit(fit, 10);
    if (GetParam().noise == 0.0) {
        EXPECT_LT(relativeError(DR_EC50, ec50), 1e-3);
        EXPECT_LT(relativeError(DR_Hill_Slope, n), 1e-3);
        // The curve rises by |Max - Min| whichever of the two is larger.
        EXPECT_LT(relativeError(std::fabs(DR_Maximum - DR_Minimum), top - bottom), 1e-3);
        EXPECT_NEAR(DR_Minimum, bottom, 1e-3);
    } else {
        std::vector<double> x(doseresponse_conc, doseresponse_conc + points);
        std::vector<double> y(doseresponse_data, doseresponse_data + points);
        // EC50 of 3e-6 beside parameters near 1 would scale poorly in the reference fit. Working
        // in uM brings it to 3.
        for (double& xi : x) xi *= 1e6;   // the reference works in uM for scaling
        Eigen::VectorXd start(4);
        start << 3.0, n, top, 0.01;
        const Eigen::VectorXd ref = fittest::referenceLeastSquares(x, y, start, [](const Eigen::VectorXd& p, double xi) {
            // The reference uses |Max - Min|, matching the engine's Hill model, so only that
            // difference is compared, not Max and Min on their own.
            return p(3) + std::fabs(p(2) - p(3)) / (1.0 + std::pow(p(0) / xi, p(1)));
        });
        EXPECT_LT(relativeError(DR_EC50 * 1e6, ref(0)), 5e-3);
        EXPECT_LT(relativeError(DR_Hill_Slope, ref(1)), 5e-3);
        EXPECT_LT(relativeError(std::fabs(DR_Maximum - DR_Minimum), std::fabs(ref(2) - ref(3))), 5e-3);
    }
}

// The noisy Hill case uses an SD of 0.02 on data spanning 0 to 1.
INSTANTIATE_TEST_SUITE_P(CleanAndNoisy, HillCurve,
                         ::testing::Values(ExpCase{"clean", 0.0}, ExpCase{"noisy", 0.02}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ivale
