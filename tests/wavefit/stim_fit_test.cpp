// The stimulus-profile fit: the drug-1 profile built from a vertex, and a fit
// that gives back a known exponential profile from a waveform simulated with
// it.
#include <algorithm>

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
    // Slot 1 holds the response of a binding step (1e5 M-1 s-1, 100 s-1) to
    // a drug-1 profile decaying from `amplitude` with `tau` (ms), from sample
    // 100 on, where the profile fit's windows start.
    static void loadProfileResponse(double amplitude, double tau) {
        gridLink(1, 2, 1e5, 100.0);
        kconc1[1][2] = 1;
        setWindows(100 * adinterval, 400, 0);
        float s = 0.0f;
        for (int t = 100; t < 2000; ++t) {
            fp_stim[1][t] = static_cast<float>(amplitude * std::exp(-s / tau));
            s += adinterval;
        }
        WAVEFORMFITTING = 1;
        fourstate(600);
        WAVEFORMFITTING = 0;
        std::vector<float> truth(fp_output, fp_output + 600);
        loadSlot(1, 600, [&](double t) { return truth[static_cast<int>(std::lround(t / adinterval))]; });
    }
};

TEST_F(StimFitTest, ProfileStartsAtItsSampleInTheWorkingStimulusAndLeavesTheSlotsAlone) {
    adinterval = 0.01f;
    f_wavefitconcalignpos[1] = 4.5f;
    i_wavefitnumalignpts[1] = 40;  // start 450 + 20
    for (int n = 1; n <= 3; ++n) {
        slotStimWritten[n] = true;
        std::fill_n(fp_conc_fit[n][1], 1000, 5e-6f * n);  // each slot's own drug-1 profile
    }
    std::vector<double> profile = {1e-3, 2.0};
    wave_stimfunc(profile);
    EXPECT_EQ(fp_fitstim[1][469], 0.0f);
    EXPECT_FLOAT_EQ(fp_fitstim[1][470], 1e-3f);
    EXPECT_NEAR(fp_fitstim[1][570], 1e-3 * std::exp(-0.5), 1e-8);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(fp_conc_fit[n][1][570], 5e-6f * n) << n;

    // A rise tau equal to the decay tau gives no profile at all.
    exponential_rise = 1;
    profile.push_back(2.0);
    wave_stimfunc(profile);
    for (int t : {470, 500, 900}) EXPECT_EQ(fp_fitstim[1][t], 0.0f) << t;
}

// The profile model itself, against its closed form: it stays a concentration
// (never below 0) whichever of the two time constants is the larger, and it
// runs to the end of the record, not to 1,000,000 samples less its start.
TEST_F(StimFitTest, ProfileStaysAConcentrationAndRunsToTheRecordsEnd) {
    adinterval = 0.01f;
    f_wavefitconcalignpos[1] = 4.5f;
    i_wavefitnumalignpts[1] = 40;
    const int t0 = 470;
    exponential_rise = 1;
    struct Case {
        double decay, rise;
    } cases[] = {{2.0, 0.5}, {0.5, 2.0}};  // rise tau below, then above the decay tau
    for (const Case& c : cases) {
        const std::vector<double> profile = {1e-3, c.decay, c.rise};
        wave_stimfunc(profile);
        const double slow = std::max(c.decay, c.rise), fast = std::min(c.decay, c.rise);
        for (int t : {t0 + 1, t0 + 50, t0 + 300, t0 + 2000}) {
            const double s = (t - t0) * 0.01;
            EXPECT_NEAR(fp_fitstim[1][t], 1e-3 * (std::exp(-s / slow) - std::exp(-s / fast)), 1e-7)
                << c.decay << " " << c.rise << " " << t;
        }
        const float lowest = *std::min_element(fp_fitstim[1], fp_fitstim[1] + SLOT_SAMPLES);
        EXPECT_EQ(lowest, 0.0f) << c.decay << " " << c.rise;
    }
    // A slow decay still reaches the last sample of the record.
    exponential_rise = 0;
    const std::vector<double> slow = {1e-3, 1e6};
    wave_stimfunc(slow);
    EXPECT_GT(fp_fitstim[1][1000000 - t0 + 10], 0.0f);
    EXPECT_GT(fp_fitstim[1][SLOT_SAMPLES - 1], 0.0f);
}

TEST_F(StimFitTest, PenaltyDoublesTheScoreOfAVariableJustAboveItsLimit) {
    loadSlot(1, 600, [](double) { return 0.5; });
    gridLink(1, 2, 1e5, 100.0);
    kconc1[1][2] = 1;
    i_numcurves = 1;
    stim_hiloparameter[1][0] = 0.0;
    stim_hiloparameter[1][1] = 2e-3;
    stim_hiloparameter[2][0] = 0.05;
    stim_hiloparameter[2][1] = 1000.0;
    LoadWaveFitArrays();
    WAVE_FITLIMITS = 1;
    const double plain = wave_stimsumofsquares(std::vector<double>{2e-3, 5.0});
    ASSERT_GT(plain, 0.0);
    const std::vector<double> beyond = {2e-3 + 0.001, 5.0};
    const double penalised = wave_stimsumofsquares(beyond);
    // the profile itself changed too, so compare with the plain score of that point
    WAVE_FITLIMITS = 0;
    const double unpenalised = wave_stimsumofsquares(beyond);
    EXPECT_NEAR(penalised, 2.0 * unpenalised, 1e-6 * unpenalised);  // the distance is rounded to float
}

TEST_F(StimFitTest, FitGivesBackAKnownExponentialDrugProfile) {
    const double amplitude = 2e-3, tau = 5.0;
    loadProfileResponse(amplitude, tau);
    ExpAmplitude1 = static_cast<float>(2.0 * amplitude);
    ExpTau1 = static_cast<float>(0.5 * tau);
    wave_numiterations = 150;
    wave_numrestarts = 3;
    showSettings();
    const int mode = STIM_MODE;
    const std::vector<float> protocol(fp_stim[1], fp_stim[1] + 2000);
    pressFit(FITDATA_STIMFIT);
    EXPECT_EQ(FITSTIM, 1);
    EXPECT_EQ(FITRATE, 0);
    // The trial profiles ran on the fit's working stimulus: the protocol in
    // place is as it was.
    EXPECT_EQ(STIM_MODE, mode);
    EXPECT_TRUE(std::equal(protocol.begin(), protocol.end(), fp_stim[1]));
    EXPECT_LT(relative(ExpAmplitude1, amplitude), 1e-3) << ExpAmplitude1;
    EXPECT_LT(relative(ExpTau1, tau), 1e-3) << ExpTau1;
    EXPECT_EQ(WAVEFORMFITTING, 0);
}

// The same fit with the profile's amplitude limited to 1.5 mM, below the 2
// mM the waveform was simulated with: the fit ends on the limit, never
// beyond it, the profile given to the slot and the sum-of-squares box
// belong to the values shown, and their sum of squares is within 1 % of
// the least with the amplitude on its limit (a scan of the decay tau apart
// from the fit, in the fit's own objective). Before the mend the penalty, a
// multiple of the sum of squares growing with the distance in M, vanished
// with it at the true profile, and the fit ended there, a third beyond the
// limit.
TEST_F(StimFitTest, ProfileFitWhoseAmplitudeLimitBindsEndsOnIt) {
    const double amplitude = 2e-3, tau = 5.0, limit = 1.5e-3;
    loadProfileResponse(amplitude, tau);
    MaxAmp1 = limit;
    SetWaveStimFitValues();
    ExpAmplitude1 = 1e-3f;
    ExpTau1 = static_cast<float>(0.5 * tau);
    wave_numiterations = 100;
    wave_numrestarts = 2;
    showSettings();
    pressFit(FITDATA_STIMFIT);
    EXPECT_LE(ExpAmplitude1, static_cast<float>(limit));   // shown in single precision
    EXPECT_GT(ExpAmplitude1, 0.999 * limit) << "the limit binds";

    // The fit's own objective (limits off: no penalty) at the values shown,
    // and the least over the decay tau with the amplitude on its limit.
    WAVE_FITLIMITS = 0;
    const double shown = objectiveAt(wave_stimsumofsquares, {ExpAmplitude1, ExpTau1});
    double least = HUGE_VAL;
    for (double t = 2.0; t <= 20.0; t *= 1.01) least = std::min(least, objectiveAt(wave_stimsumofsquares, {limit, t}));
    EXPECT_LT(shown, 1.01 * least);
    double box = 0.0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_SSQ, box);
    EXPECT_NEAR(box * 400.0, shown, 1e-3 * shown);
}

// The profile commands as the panel runs them: a single evaluation changes no
// slot and simulates each slot with its own stimulus, whatever an earlier fit
// left; a fit gives its profile to the slots it fitted and to no other; a
// fit declined at its questions changes nothing.
class ProfileCommandTest : public StimFitTest {
protected:
    static constexpr double KON = 1e5, KOFF = 100.0;

    void SetUp() override {
        StimFitTest::SetUp();
        gridLink(1, 2, KON, KOFF);
        kconc1[1][2] = 1;
        setWindows(100 * adinterval, 400, 0);
        wave_numiterations = 4;
        wave_numrestarts = 1;
        ExpAmplitude1 = 2e-3f;
        ExpTau1 = 5.0f;
    }
    // One slot's drug-1 profile as a vector.
    static std::vector<float> drugOne(int n) { return {fp_conc_fit[n][1], fp_conc_fit[n][1] + 2000}; }
    static void press(int control) {
        showSettings();
        pressFit(control);
    }
};

TEST_F(ProfileCommandTest, OneEvaluationSimulatesEachSlotWithItsOwnStimulusAndChangesNoSlot) {
    // A fit of slot 1 alone leaves the count of one slot behind it.
    loadSlot(1, 600, [](double) { return 0.5; }, 1e-4f);
    press(FITDATA_STIMFIT);
    ASSERT_EQ(i_numcurves, 1);

    // Slot 2 joins; the scheme also binds drug 2, which only slot 2 carries.
    loadSlot(2, 600, [](double) { return 0.5; }, 1e-4f);
    kconc2[1][2] = 1;
    for (int n = 1; n <= 2; ++n) std::fill_n(fp_conc_fit[n][2], 600, n == 1 ? 0.0f : 1.0f);
    ExpAmplitude1 = 0.0f;  // becomes 1.0 M: the profile alone drives the binding
    const std::vector<float> before1 = drugOne(1), before2 = drugOne(2);
    press(FITDATA_STIMONE);
    EXPECT_EQ(drugOne(1), before1);
    EXPECT_EQ(drugOne(2), before2);
    // Slot 1 has no drug 2: nothing binds. Slot 2 has it: its simulated trace rises.
    const int last = i_wavefitnumplotpts[2] - 1;
    ASSERT_GT(last, 100);
    EXPECT_NEAR(fp_fitarray[1][2][last], 0.0, 1e-6);
    EXPECT_GT(fp_fitarray[2][2][last], 0.05);
}

TEST_F(ProfileCommandTest, FitGivesItsProfileToTheSlotsItFittedOnly) {
    loadSlot(1, 600, [](double) { return 0.5; }, 1e-4f);
    // Slot 3 holds a stimulus of its own but no waveform.
    slotStimWritten[3] = true;
    std::fill_n(fp_conc_fit[3][1], 2000, 3e-4f);
    FitStimLength[3] = 2000;
    const std::vector<float> before1 = drugOne(1), before3 = drugOne(3);

    // Declined at its question (the stimulus's sample interval is not the
    // recording's: proceed?): nothing changes.
    showSettings();
    fitstimadinterval = 2.0f * adinterval;
    ui::test::queueNo();
    ui::test::fireEvent(panelHandleFitData, FITDATA_STIMFIT, ui::EVENT_COMMIT);
    ui::test::clearAnswers();
    fitstimadinterval = fitdataadinterval;
    EXPECT_EQ(drugOne(1), before1);
    EXPECT_EQ(drugOne(3), before3);

    press(FITDATA_STIMFIT);
    EXPECT_EQ(drugOne(3), before3);
    // slot 1 now holds the fitted profile, as the stimulus panel shows it
    const int t0 = static_cast<int>(f_wavefitconcalignpos[1] / adinterval + 0.5f * i_wavefitnumalignpts[1]);
    EXPECT_EQ(fp_conc_fit[1][1][t0 - 1], 0.0f);
    EXPECT_FLOAT_EQ(fp_conc_fit[1][1][t0], ExpAmplitude1);
    EXPECT_NEAR(fp_conc_fit[1][1][t0 + 200], ExpAmplitude1 * std::exp(-200 * adinterval / ExpTau1),
                1e-6 * ExpAmplitude1);
}

}  // namespace
}  // namespace ivale::wavefittest
