// The stimulus-profile fit: the drug-1 profile built from a vertex, and a fit
// that gives back a known exponential profile from a waveform simulated with
// it.
#include "wavefit/fit_arrays.h"
#include "wavefit/stim_fit_commands.h"
#include "wavefit/stim_objective.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

class StimFitTest : public WaveFitTest {
protected:
    void SetUp() override {
        WaveFitTest::SetUp();
        num_exponentials = 1;
        exponential_rise = 0;
    }
};

TEST_F(StimFitTest, ProfileOfOneExponentialStartsAtItsSampleInEverySlotStimulus) {
    adinterval = 0.01f;
    f_wavefitconcalignpos[1] = 4.5f;
    i_wavefitnumalignpts[1] = 40;  // start 450 + 20
    for (int n = 1; n <= 3; ++n) slotStimWritten[n] = true;
    nvar = 2;
    ndim = 3;
    vertex[1][0] = 1e-3;
    vertex[2][0] = 2.0;
    wave_stimfunc(0);
    EXPECT_EQ(fp_stim[1][469], 0.0f);
    EXPECT_FLOAT_EQ(fp_stim[1][470], 1e-3f);
    EXPECT_NEAR(fp_stim[1][570], 1e-3 * std::exp(-0.5), 1e-8);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(fp_conc_fit[n][1][570], fp_stim[1][570]) << n;

    // A rise tau equal to the decay tau gives no profile at all.
    exponential_rise = 1;
    nvar = 3;
    vertex[3][0] = 2.0;
    wave_stimfunc(0);
    for (int t : {470, 500, 900}) EXPECT_EQ(fp_stim[1][t], 0.0f) << t;
}

TEST_F(StimFitTest, PenaltyDoublesTheScoreOfAVariableJustAboveItsLimit) {
    loadSlot(1, 600, [](double) { return 0.5; });
    gridLink(1, 2, 1e5, 100.0);
    kconc1[1][2] = 1;
    i_numcurves = 1;
    nvar = 2;
    ndim = 3;
    stim_hiloparameter[1][0] = 0.0;
    stim_hiloparameter[1][1] = 2e-3;
    stim_hiloparameter[2][0] = 0.05;
    stim_hiloparameter[2][1] = 1000.0;
    LoadWaveFitArrays();
    vertex[1][0] = 2e-3;
    vertex[2][0] = 5.0;
    WAVE_FITLIMITS = 1;
    wave_stimsumofsquares(0);
    const double plain = vertex[0][0];
    ASSERT_GT(plain, 0.0);
    vertex[1][1] = 2e-3 + 0.001;
    vertex[2][1] = 5.0;
    wave_stimsumofsquares(1);
    // the profile itself changed too, so compare with the plain score of column 1
    WAVE_FITLIMITS = 0;
    vertex[1][2] = vertex[1][1];
    vertex[2][2] = vertex[2][1];
    wave_stimsumofsquares(2);
    EXPECT_NEAR(vertex[0][1], 2.0 * vertex[0][2], 1e-6 * vertex[0][2]);  // the distance is rounded to float
}

TEST_F(StimFitTest, FitGivesBackAKnownExponentialDrugProfile) {
    const double kon = 1e5;  // M-1 s-1
    const double amplitude = 2e-3, tau = 5.0;
    gridLink(1, 2, kon, 100.0);
    kconc1[1][2] = 1;
    // The profile fit's own windows: start at sample 100 on both traces.
    setWindows(100 * adinterval, 400, 0);
    const int t0 = 100;
    float s = 0.0f;
    for (int t = t0; t < 2000; ++t) {
        fp_stim[1][t] = static_cast<float>(amplitude * std::exp(-s / tau));
        s += adinterval;
    }
    WAVEFORMFITTING = 1;
    fourstate(600);
    WAVEFORMFITTING = 0;
    std::vector<float> truth(fp_output, fp_output + 600);
    loadSlot(1, 600, [&](double t) { return truth[static_cast<int>(std::lround(t / adinterval))]; });

    ExpAmplitude1 = static_cast<float>(2.0 * amplitude);
    ExpTau1 = static_cast<float>(0.5 * tau);
    wave_numiterations = 150;
    wave_numrestarts = 3;
    showSettings();
    ui::test::queueNo();   // normalise now?
    ui::test::queueYes();  // proceed without normalising?
    ui::test::queueNo();   // log?
    ui::test::queueNo();   // save parameter file?
    ui::test::queueNo();   // export curves?
    ui::test::fireEvent(panelHandleFitData, FITDATA_STIMFIT, ui::EVENT_COMMIT);
    EXPECT_EQ(FITSTIM, 1);
    EXPECT_EQ(FITRATE, 0);
    EXPECT_EQ(STIM_MODE, 2);
    EXPECT_LT(relative(ExpAmplitude1, amplitude), 1e-3) << ExpAmplitude1;
    EXPECT_LT(relative(ExpTau1, tau), 1e-3) << ExpTau1;
    EXPECT_EQ(WAVEFORMFITTING, 0);
}

}  // namespace
}  // namespace ivale::wavefittest
