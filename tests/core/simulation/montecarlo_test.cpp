// Monte Carlo channels: dwell-time statistics, the ensemble against the
// integrated equations, the dwell lists, start counts and the run's handling
// of traps, stops and failures. Fixed seeds; statistical checks within three
// standard errors.
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "analysis/analysis_state.h"
#include "engine/montecarlo.h"
#include "shared/dwell_list.h"
#include "core/simulation_run.h"
#include "tests/core/simulation/engine_fixture.h"
#include "tests/core/simulation/exact_occupancies.h"
#include "tests/core/simulation/sample_stats.h"
#include "shared/files_state.h"
#include "tests/temp_folder.h"

namespace ivale::enginetest {
namespace {

class MonteCarlo : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        i_IntegrateMonteCarlo = 1;
    }
    static double columnSum(int c) {
        double sum = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) sum += y[s][c];
        return sum;
    }
};

TEST_F(MonteCarlo, MeanOpenAndClosedTimesAreTheInverseRates) {
    gridLink(1, 2, 1000.0, 500.0);  // closed 1 -> open 2 at 1000/s, back at 500/s
    monitoredstate[2] = 1;
    f_initialconditions[1] = 1.0f;
    ul_numevents = 200;
    fourstate(10000);  // 100 ms per channel
    const Stats open = stats(f_opentimes, static_cast<int>(f_numopens));
    const Stats closed = stats(f_closedtimes, static_cast<int>(f_numcloses));
    ASSERT_GT(open.n, 3000);
    ASSERT_GT(closed.n, 3000);
    EXPECT_NEAR(open.mean, 2.0, 3.0 * open.se);
    EXPECT_NEAR(closed.mean, 1.0, 3.0 * closed.se);
    // First latencies: one per channel that opened, exponential with mean 1 ms.
    const Stats latency = stats(f_latencies, static_cast<int>(f_numlatencies));
    EXPECT_EQ(latency.n, 200);
    EXPECT_NEAR(latency.mean, 1.0, 3.0 * latency.se);
    EXPECT_EQ(f_numopens_once, 200.0f);
    EXPECT_EQ(DATAPRESENT, 1);
}

TEST_F(MonteCarlo, EnsembleFollowsTheIntegratedEquations) {
    gridLink(1, 2, 1000.0, 500.0);
    monitoredstate[2] = 1;
    f_initialconditions[1] = 1.0f;
    i_IntegrateMonteCarlo = 0;
    fourstate(300);
    std::vector<float> rk(302);
    for (int c = 1; c <= 301; ++c) rk[c] = y[2][c];

    i_IntegrateMonteCarlo = 1;
    const int n = 4000;
    ul_numevents = n;
    fourstate(300);
    int outside = 0;
    for (int c = 1; c <= 300; c += 10) {
        const double p = rk[c];
        const double se = std::sqrt(std::max(p * (1.0 - p), 1e-12) / n);
        if (std::fabs(y[2][c] - p) > 3.0 * se + 1e-6) ++outside;
        EXPECT_NEAR(columnSum(c), 1.0, 1e-4);
    }
    EXPECT_LE(outside, 1);  // 30 checks at three standard errors
}

TEST_F(MonteCarlo, StimulusDependentEnsembleFollowsTheIntegratedEquations) {
    // The opening rate rises with a voltage step to 25 mV and a drug-gated
    // closing rate appears later: the stimulus-dependent dwells at work.
    gridLink(1, 2, 1500.0, 4e5);
    kivolt[1][2] = 1;
    kvolt1[1][2] = 1.0f;
    kconc2[2][1] = 1;
    for (int t = 100; t <= 400; ++t) fp_stim[0][t] = 0.025f;
    for (int t = 200; t <= 400; ++t) fp_stim[2][t] = 1e-3f;
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    i_IntegrateMonteCarlo = 0;
    fourstate(400);
    std::vector<float> rk(402);
    for (int c = 1; c <= 401; ++c) rk[c] = y[2][c];

    i_IntegrateMonteCarlo = 1;
    const int n = 4000;
    ul_numevents = n;
    fourstate(400);
    int outside = 0;
    for (int c = 5; c <= 400; c += 10) {
        const double p = rk[c];
        const double se = std::sqrt(std::max(p * (1.0 - p), 1e-12) / n);
        if (std::fabs(y[2][c] - p) > 3.0 * se + 2e-3) ++outside;
        EXPECT_NEAR(columnSum(c), 1.0, 1e-4);
    }
    EXPECT_LE(outside, 1);
}

TEST_F(MonteCarlo, EverySampleOfTheRecordIsFilled) {
    // Dwells far shorter than a sample: the sample clock must follow the ms
    // clock so that no channel leaves the end of its record empty.
    gridLink(1, 2, 5e5, 3e5);
    gridLink(2, 3, 2e4, 7e4);
    f_initialconditions[1] = 1.0f;
    ul_numevents = 50;
    fourstate(2000);
    for (int c = 1; c <= 2000; ++c) ASSERT_NEAR(columnSum(c), 1.0, 1e-4) << "column " << c;
}

TEST_F(MonteCarlo, StartCountsApportionExactlyTheChannels) {
    float occ[21] = {};
    int counts[21];
    occ[1] = 0.25f;
    occ[2] = 0.75f;
    apportionChannels(2, occ, counts);
    EXPECT_EQ(counts[1] + counts[2], 2);
    occ[1] = occ[2] = occ[3] = 1.0f / 3.0f;
    apportionChannels(10, occ, counts);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[2], 3);
    EXPECT_EQ(counts[3], 3);
    occ[1] = occ[2] = occ[3] = 0.0f;
    occ[5] = 0.25f;
    occ[6] = 0.25f;
    apportionChannels(10, occ, counts);  // half the channels for occupancies summing to 0.5
    EXPECT_EQ(counts[5] + counts[6], 5);
    occ[5] = occ[6] = 1.0f;  // summing to 2: never more than n
    apportionChannels(7, occ, counts);
    EXPECT_EQ(counts[5] + counts[6], 7);
    for (int s = 1; s <= 20; ++s) occ[s] = 0.1f;  // sums to just above 1 in floats
    apportionChannels(1000, occ, counts);
    int total = 0;
    for (int s = 1; s <= 20; ++s) total += counts[s];
    EXPECT_EQ(total, 1000);

    // Multi-subunit models round each state on its own.
    MULTIPLESUBUNITS = 1;
    for (int s = 1; s <= 20; ++s) occ[s] = 0.0f;
    occ[1] = occ[2] = occ[3] = occ[4] = 0.5f;
    apportionChannels(1, occ, counts);
    EXPECT_EQ(counts[1] + counts[2] + counts[3] + counts[4], 4);
}

TEST_F(MonteCarlo, ProbabilityNeverExceedsOne) {
    gridLink(1, 2, 1e-3, 1e-3);
    f_initialconditions[1] = 0.25f;
    f_initialconditions[2] = 0.75f;
    ul_numevents = 2;
    fourstate(100);
    for (int c = 1; c <= 100; ++c) EXPECT_NEAR(columnSum(c), 1.0, 1e-6);
}

TEST_F(MonteCarlo, StateWithoutExitsEndsTheRunAndRestoresTheStart) {
    gridLink(1, 2, 1000.0, 0.0);
    f_initialconditions[1] = 1.0f;
    i_runinterval = 1;
    numpasses = 2;
    ul_numevents = 5;
    fourstate(1000);
    EXPECT_EQ(ui::test::lastPopup().text,
              "Error with model.\nState 2 has no exit (no rate out of it above 0): a simulated channel that reaches "
              "it cannot go on. Give the state a rate out.");
    EXPECT_EQ(DATAPRESENT, 0);
    EXPECT_EQ(f_initialconditions[1], 1.0f);
    EXPECT_EQ(f_initialconditions[2], 0.0f);
}

TEST_F(MonteCarlo, AbsorbingTrapFillsTheRestOfTheRecord) {
    gridLink(1, 2, 1000.0, 1e-8);  // the way back is below the threshold
    f_initialconditions[1] = 1.0f;
    ul_numevents = 1;
    fourstate(1000);
    EXPECT_EQ(y[2][1000], 1.0f);
    EXPECT_EQ(y[1][1], 1.0f);
}

TEST_F(MonteCarlo, DrugGatedStateWaitsForTheDrug) {
    gridLink(1, 2, 1e6, 1e-3);  // 1 -> 2 at 1e6 /M/s times drug 1
    kconc1[1][2] = 1;
    for (int t = 500; t < 2000; ++t) fp_stim[1][t] = 1e-3f;
    f_initialconditions[1] = 1.0f;
    ul_numevents = 100;
    fourstate(2000);
    // Every channel waits through sample 500, the first with the drug.
    for (int c = 1; c <= 501; ++c) ASSERT_NEAR(y[1][c], 1.0f, 1e-5) << c;
    EXPECT_LT(y[1][2000], 0.01f);
}

TEST_F(MonteCarlo, VoltageStepReleasesAChannelTrappedByTheVoltage) {
    gridLink(1, 2, 1000.0, 1e-3);
    kivolt[1][2] = 1;
    kvolt1[1][2] = 2.0f;
    for (int t = 0; t < 100; ++t) fp_stim[0][t] = -0.5f;  // factor exp(-38.9): negligible
    f_initialconditions[1] = 1.0f;
    ul_numevents = 100;
    fourstate(1000);
    for (int c = 1; c <= 100; ++c) ASSERT_NEAR(y[1][c], 1.0f, 1e-5) << c;
    EXPECT_GT(y[2][1000], 0.99f);  // 9 ms at 1000/s after the step
}

TEST_F(MonteCarlo, DwellListOfAnOpeningThroughTwoOpenStates) {
    // 1 (closed) -> 2 (open, 10 pS) -> 3 (open, 20 pS) -> 1, one way round.
    i_ModelInterface = 0;
    Tk[1][2] = 1000.0f;
    Tk[2][3] = 2000.0f;
    Tk[3][1] = 3000.0f;
    conductance[2] = 10.0f;
    conductance[3] = 20.0f;
    monitoredstate[2] = monitoredstate[3] = 1;
    f_initialconditions[1] = 1.0f;
    ul_numevents = 3;
    fourstate(5000);
    EXPECT_EQ(i_class_amp[1], 1);
    EXPECT_EQ(i_class_amp[2], 2);
    EXPECT_EQ(i_class_amp[3], 3);
    // Walk the list: start markers 1..3, then per opening a class-2 dwell and
    // a class-3 dwell (tagged class + 1) whose sum is the open time; closed
    // dwells between.
    int opening = 0, markers = 0;
    for (int i = 0; i < i_numdwt; ++i) {
        const float value = f_dwtfile[0][i], tag = f_dwtfile[1][i];
        if (tag == DWT_CHANNEL_START) {
            EXPECT_EQ(value, static_cast<float>(++markers));
        } else if (tag == dwtOpenTag(2)) {
            // Each opening starts in state 2; unless the record ended inside
            // it, it goes on in state 3 and the open time is the sum of both.
            if (i + 1 < i_numdwt && f_dwtfile[1][i + 1] == dwtOpenTag(3)) {
                EXPECT_NEAR(value + f_dwtfile[0][i + 1], f_opentimes[opening], 1e-4);
            }
            ++opening;
        } else {
            EXPECT_TRUE(tag == dwtOpenTag(3) || tag == DWT_CLOSED) << tag;
        }
    }
    EXPECT_EQ(markers, 3);
    EXPECT_EQ(opening, static_cast<int>(f_numopens));
    EXPECT_GT(opening, 50);
    EXPECT_EQ(f_dwtfile[1][i_numdwt], DWT_SEGMENT_END);
    EXPECT_EQ(f_dwtfile[0][i_numdwt], static_cast<float>(i_numdwt));
}

TEST_F(MonteCarlo, InterruptedRunRestoresTheUsersSettings) {
    gridLink(1, 2, 1000.0, 500.0);
    kconc1[1][2] = 1;  // agonist rate, removed in the interval segment
    for (int t = 0; t < 1000; ++t) fp_stim[1][t] = 1.0f;
    f_initialconditions[1] = 1.0f;
    ul_numevents = 100;
    numpasses = 2;
    i_runinterval = 1;
    stopAtPoint = 15;  // inside the interval segment of the first pass
    fourstate(1000);
    EXPECT_TRUE(popupSaid("Simulation Interrupted by User"));
    EXPECT_EQ(DATAPRESENT, 0);
    EXPECT_EQ(f_initialconditions[1], 1.0f);
    EXPECT_EQ(f_initialconditions[2], 0.0f);
    EXPECT_EQ(k[1][2], 1000.0f);
    EXPECT_EQ(RESULTSFILE, 0);
}

TEST_F(MonteCarlo, MultiSubunitRunKeepsCountsAndTheSingleConductance) {
    gridLink(1, 2, 1000.0, 500.0);
    monitoredstate[2] = 1;
    conductance[1] = 10.0f;
    f_initialconditions[1] = 1.0f;
    MULTIPLESUBUNITS = 1;
    i_pApS = 3;
    ul_numevents = 3;
    numpasses = 7;
    fourstate(500);
    EXPECT_EQ(numpasses, 7);
    EXPECT_EQ(ul_numevents, 3);
    EXPECT_EQ(conductance[0], 45.0f);
    // Each sample: the fraction of the 3 subunits that are active.
    for (int t = 0; t < 500; ++t) {
        const float v = fp_output[t] * 3.0f;
        EXPECT_NEAR(v, std::nearbyint(v), 1e-5) << fp_output[t];
        EXPECT_TRUE(v > -0.5f && v < 3.5f) << fp_output[t];
    }
    // And on a failure path too.
    gridLink(1, 2, 1000.0, 0.0);
    fourstate(500);
    EXPECT_EQ(ui::test::lastPopup().text.rfind("Error with model.\nState 2 has no exit", 0), 0u);
    EXPECT_EQ(numpasses, 7);
    EXPECT_EQ(ul_numevents, 3);
    EXPECT_EQ(conductance[0], 45.0f);
}

// The conductance of a channel made of cooperating subunits is not defined
// by the per-state conductances: in pS and pA every method gives the
// integrators' warning (by default the switch is on: a new user's first
// Monte Carlo run in pA must not give a flat zero trace without a word), and
// the trace and occupancies shown stay as they were.
TEST_F(MonteCarlo, MultiSubunitConductanceAndCurrentAreRefusedWithTheWarning) {
    gridLink(1, 2, 1000.0, 500.0);
    monitoredstate[2] = 1;
    conductance[2] = 50.0f;
    f_initialconditions[1] = 1.0f;
    MULTIPLESUBUNITS = 1;
    ul_numevents = 4;
    for (const int method : {1, 0, 2}) {
        for (const int unit : {1, 2}) {
            SCOPED_TRACE("method " + std::to_string(method) + ", unit " + std::to_string(unit));
            i_IntegrateMonteCarlo = method;
            i_pApS = unit;
            std::fill(fp_output, fp_output + 500, 7.0f);
            y[2][10] = 0.25f;
            DATAPRESENT = 1;
            ui::test::clearPopups();
            fourstate(500);
            ASSERT_EQ(ui::test::popups().size(), 1u);
            EXPECT_EQ(ui::test::lastPopup().title, "! Warning");
            // The message says what to change: Multi subunits is on at a
            // fresh start, with pS the output.
            EXPECT_EQ(ui::test::lastPopup().text,
                      "Cannot run integrator for cooperative multi-subunit receptors.\n"
                      "Untick Multi subunits to run in pS or pA, or choose # open or Probability as the output.");
            EXPECT_TRUE(std::all_of(fp_output, fp_output + 500, [](float v) { return v == 7.0f; }));
            EXPECT_EQ(y[2][10], 0.25f);
            EXPECT_EQ(DATAPRESENT, 1);
            EXPECT_EQ(ul_numevents, 4);
        }
    }
    // Without multiple subunits the same model runs in pS.
    MULTIPLESUBUNITS = 0;
    i_IntegrateMonteCarlo = 1;
    i_pApS = 1;
    ui::test::clearPopups();
    fourstate(500);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_GT(*std::max_element(fp_output, fp_output + 500), 0.0f);
}

// The multi-subunit trace in the probability unit is the fraction of active
// subunits: its mean follows the integrated open probability of one subunit.
TEST_F(MonteCarlo, MultiSubunitFractionFollowsTheIntegratedEquations) {
    gridLink(1, 2, 1000.0, 500.0);
    monitoredstate[2] = 1;
    f_initialconditions[1] = 1.0f;
    MULTIPLESUBUNITS = 1;
    i_pApS = 3;
    i_IntegrateMonteCarlo = 0;
    fourstate(300);
    std::vector<float> rk(fp_output, fp_output + 300);

    i_IntegrateMonteCarlo = 1;
    const int n = 2000;   // subunits, one pass each
    ul_numevents = n;
    fourstate(300);
    int outside = 0;
    for (int t = 5; t < 300; t += 10) {
        const double p = rk[t];
        const double se = std::sqrt(std::max(p * (1.0 - p), 1e-12) / n);
        if (std::fabs(fp_output[t] - p) > 3.0 * se + 1e-6) ++outside;
    }
    EXPECT_LE(outside, 1);  // 30 checks at three standard errors
    EXPECT_EQ(ul_numevents, n);
}

TEST_F(MonteCarlo, ShortRecordCarriesOverFromItsFirstColumn) {
    gridLink(1, 2, 100.0, 100.0);
    f_initialconditions[1] = 1.0f;
    i_reseedsimulation = 1;
    ul_numevents = 10;
    fourstate(50);
    EXPECT_EQ(f_initialconditions[1], y[1][1]);
    EXPECT_EQ(f_initialconditions[2], y[2][1]);
}

TEST_F(MonteCarlo, SixExitsOrNoneAreRefused) {
    i_ModelInterface = 0;
    for (int j = 2; j <= 7; ++j) Tk[1][j] = 10.0f;
    fourstate(100);
    EXPECT_TRUE(popupSaid("No state can connect to more than five other states"));
    for (int j = 2; j <= 7; ++j) Tk[1][j] = 0.0f;
    ui::test::clearPopups();
    fourstate(100);
    EXPECT_EQ(ui::test::lastPopup().text, "No states connected.");
}

TEST_F(MonteCarlo, ZeroChannelsGiveNoData) {
    gridLink(1, 2, 1000.0, 500.0);
    monitoredstate[2] = 1;
    f_initialconditions[1] = 1.0f;
    ul_numevents = 0;
    fourstate(100);
    EXPECT_EQ(DATAPRESENT, 0);
}

TEST_F(MonteCarlo, ResultsFileChoiceHonoursTheAnswers) {
    const std::string existing =
        (std::filesystem::temp_directory_path() / ("ivale_engine_results_" + std::to_string(::getpid()) + ".res"))
            .string();
    std::ofstream(existing) << "old\n";
    // The choice names the file the run will write; the results file is
    // named only once a row reached it.
    testing::keep(resultsfilename);
    copyToBuffer(resultsfilename, "/results/before.res");
    std::string chosen = "left over", declined = "left over";
    ui::test::queueCancel();
    EXPECT_FALSE(chooseResultsFile(chosen));
    ui::test::queueFile(existing);
    ui::test::queueNo();
    EXPECT_FALSE(chooseResultsFile(declined));
    EXPECT_EQ(chosen + declined, "");
    EXPECT_EQ(ui::test::lastPopup().text, "! File Present; Append");
    ui::test::queueFile(existing);
    ui::test::queueYes();
    EXPECT_TRUE(chooseResultsFile(chosen));
    EXPECT_EQ(chosen, existing);
    ui::test::queueFile(existing + ".new", true);
    EXPECT_TRUE(chooseResultsFile(chosen));
    EXPECT_EQ(chosen, existing + ".new");
    EXPECT_STREQ(resultsfilename, "/results/before.res");
    std::filesystem::remove(existing);
}

TEST_F(MonteCarlo, RunVarianceFileNameReplacesTheLastExtensionOnly) {
    EXPECT_EQ(runVarianceFileName("/data.2024/run.01/results.res"), "/data.2024/run.01/results.var");
    EXPECT_EQ(runVarianceFileName("/data.2024/results"), "/data.2024/results.var");
    const std::string deep = "/" + std::string(120, 'd') + ".x/" + std::string(90, 'r') + ".res";
    EXPECT_EQ(runVarianceFileName(deep), deep.substr(0, deep.size() - 4) + ".var");
}

TEST_F(MonteCarlo, AmplitudeClassesInOrderOfFirstAppearance) {
    const float g[] = {0, 0, 20, 0, 40, 20, 5, 40};
    for (int s = 1; s <= 7; ++s) conductance[s] = g[s];
    computeAmplitudeClasses();
    const int expected[] = {0, 1, 2, 1, 3, 2, 4, 3};
    for (int s = 1; s <= 7; ++s) EXPECT_EQ(i_class_amp[s], expected[s]) << s;
    EXPECT_EQ(i_class_amp[20], 1);
}


// 20,000 channels of the agonist scheme, started in R, under the protocol in
// fp_stim, against its exact occupancies at the chosen samples: the number of
// occupancies further than three standard errors (of a binomial count) off.
int agonistChannelsOutsideThreeStandardErrors(long length, const std::vector<long>& samples) {
    const int n = 20000;
    f_initialconditions[1] = 1.0f;
    ul_numevents = n;
    fourstate(static_cast<int>(length));
    Eigen::VectorXd p0 = Eigen::VectorXd::Zero(5);
    p0(0) = 1.0;
    int outside = 0;
    forEachExactSample(5, EngineTest::agonistRate, p0, length, static_cast<double>(adinterval),
                       [&](long k, const Eigen::VectorXd& p) {
                           if (std::find(samples.begin(), samples.end(), k) == samples.end()) return;
                           for (int s = 1; s <= 5; ++s) {
                               const double se = std::sqrt(std::max(p(s - 1) * (1.0 - p(s - 1)), 1e-12) / n);
                               if (std::fabs(y[s][k + 1] - p(s - 1)) > 3.0 * se) {
                                   ++outside;
                                   ADD_FAILURE() << "state " << s << " sample " << k << ": " << y[s][k + 1]
                                                 << " against " << p(s - 1) << " (se " << se << ")";
                               }
                           }
                       });
    return outside;
}

TEST_F(MonteCarlo, AgonistSchemeAtConstantConcentrationFollowsTheQMatrix) {
    // 10 uM throughout and samples of 0.1 ms, several times the mean stay in
    // the liganded closed states: their stays depend on the concentration and
    // must not be rounded to whole samples.
    fiveStateAgonist();
    adinterval = 0.1f;
    for (long t = 0; t <= 400; ++t) {
        fp_stim[1][t] = 1e-5f;
        fp_stim[0][t] = -0.06f;
    }
    EXPECT_EQ(agonistChannelsOutsideThreeStandardErrors(400, {10, 40, 150, 399}), 0);
}

TEST_F(MonteCarlo, AgonistStepTakesEffectAtItsSample) {
    // Resting channels wait in R until the agonist arrives at sample 100; the
    // first bindings follow at once, in the interval of sample 100.
    fiveStateAgonist();
    for (long t = 100; t <= 400; ++t) fp_stim[1][t] = 1e-4f;
    EXPECT_EQ(agonistChannelsOutsideThreeStandardErrors(400, {101, 102, 105, 150, 399}), 0);
    EXPECT_EQ(y[1][101], 1.0f);
}

TEST_F(MonteCarlo, DifferenceCountsEqualSampleBySampleCounts) {
    // The same seeds give the same channels whichever way their dwells are
    // counted: every column of every state holds the same number of
    // channels, for whole runs of two segments and for a run stopped in its
    // first segment.
    fiveStateAgonist();
    for (long t = 0; t <= 3000; ++t) {
        fp_stim[1][t] = t >= 200 && t < 1500 ? 1e-5f : 0.0f;
        fp_stim[0][t] = t < 700 ? -0.06f : 0.02f;
    }
    f_initialconditions[1] = 1.0f;
    ul_numevents = 1500;
    i_runinterval = 1;
    numpasses = 2;
    i_showalltraces = 1;
    for (int stopAt : {0, 7}) {
        std::vector<std::vector<float>> rows[2];
        std::vector<float> trace[2];
        for (int way = 0; way < 2; ++way) {
            occupancyCounting = way == 0 ? OccupancyCounting::PerSample : OccupancyCounting::Difference;
            seed1 = 1234.0;
            seed2 = 2345.0;
            seed3 = 3456.0;
            f_initialconditions[1] = 1.0f;
            for (int s = 2; s <= 5; ++s) f_initialconditions[s] = 0.0f;
            progressPoints = 0;
            stopAtPoint = stopAt;
            fourstate(3000);
            for (int s = 1; s <= 5; ++s) rows[way].emplace_back(y[s] + 1, y[s] + 3001);
            trace[way].assign(fp_output, fp_output + 3000);
        }
        occupancyCounting = OccupancyCounting::Difference;
        const double share = 1.0 / 1500.0;
        double total = 0.0;
        for (int s = 0; s < 5; ++s)
            for (int c = 0; c < 3000; ++c) {
                const float a = rows[0][s][c], b = rows[1][s][c];
                ASSERT_EQ(std::lround(a / share), std::lround(b / share)) << "state " << s + 1 << " column " << c + 1;
                ASSERT_NEAR(a, b, 1e-5);
                total += b;
            }
        EXPECT_GT(total, stopAt == 0 ? 2999.0 : 100.0);  // a stopped run keeps what it counted
        for (int t = 0; t < 3000; ++t) ASSERT_NEAR(trace[0][t], trace[1][t], 1e-5) << t;
    }
}

}  // namespace
}  // namespace ivale::enginetest
