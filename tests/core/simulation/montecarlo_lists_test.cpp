// Monte Carlo dwell lists and series of passes: list capacities, automatic
// analysis of every pass with its accumulated mean and variance, and the
// results file that analysis writes.
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "analysis/analysis_state.h"
#include "engine/montecarlo.h"
#include "shared/dwell_list.h"
#include "core/simulation_run.h"
#include "tests/core/simulation/engine_fixture.h"
#include "tests/core/simulation/sample_stats.h"
#include "shared/files_state.h"
#include "tests/temp_folder.h"

namespace ivale::enginetest {
namespace {

class MonteCarloLists : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        i_IntegrateMonteCarlo = 1;
    }
    // Channels trapped in the monitored state 1 for good, analysed after each
    // pass: every pass gives the same trace.
    static void trappedAnalysedSeries(int passes, int channels) {
        gridLink(1, 2, 1e-9, 0.0);
        monitoredstate[1] = 1;
        f_initialconditions[1] = 1.0f;
        i_autoanalyze = 1;
        numpasses = passes;
        ul_numevents = channels;
    }
};

TEST_F(MonteCarloLists, CapacitiesStopTheListsNotTheSimulation) {
    i_numdwt = DWT_CAPACITY - 1;
    dwtAppend(1.0f, DWT_CLOSED);
    dwtAppend(2.0f, DWT_CLOSED);
    EXPECT_EQ(i_numdwt, DWT_CAPACITY);
    EXPECT_EQ(f_dwtfile[0][DWT_CAPACITY - 1], 1.0f);
    dwtSegmentEnd();  // no room: nothing written past the list
    dwtChannelStart();
    EXPECT_EQ(i_numdwt, DWT_CAPACITY);

    // A full open-time list takes no further entry; occupancies still fill.
    gridLink(1, 2, 1000.0, 1000.0);
    kload();
    monitoredstate[2] = 1;
    f_openamp = 1.0f;
    ul_length = 100;
    f_totaltime = 1.0;
    zero = k_zero;
    prepareChannelPaths(channelInputs(), channelRecord());
    for (int c = 1; c <= 100; ++c) y[2][c] = 0.0f;
    f_numopens = static_cast<float>(MAX_DWELLS);
    f_numcloses = 0.0f;
    f_numlatencies = static_cast<float>(MAX_DWELLS);
    startChannel(2);
    onepath(1);
    EXPECT_EQ(f_numopens, static_cast<float>(MAX_DWELLS));
    EXPECT_EQ(f_numlatencies, static_cast<float>(MAX_DWELLS));
    EXPECT_EQ(i_state, 1);
    float filled = 0.0f;
    for (int c = 1; c <= 100; ++c) filled += y[2][c];
    EXPECT_EQ(filled, static_cast<float>(ul_xtime));
}

TEST_F(MonteCarloLists, AutoAnalysedSeriesAccumulatesMeanAndVariance) {
    trappedAnalysedSeries(3, 4);
    ui::test::queueCancel();  // no results file
    fourstate(200);
    EXPECT_EQ(i_numanalyzedevents, 3);
    EXPECT_EQ(i_lasteventwritten, 3);
    for (int c = 1; c <= 200; ++c) {
        ASSERT_NEAR(f_ave1[c], 1.0f, 1e-6);
        ASSERT_EQ(f_var1[c], 0.0f);
    }
    EXPECT_EQ(RESULTSFILE, 0);

    // The accumulation itself: sums, then squared successive differences.
    ul_length = 2;
    f_ave1[1] = f_ave1[2] = f_var1[1] = f_var1[2] = 0.0f;
    const float traces[3][2] = {{1.0f, 2.0f}, {3.0f, 2.0f}, {0.0f, 5.0f}};
    for (int r = 0; r < 3; ++r) {
        fp_output[0] = traces[r][0];
        fp_output[1] = traces[r][1];
        i_numanalyzedevents = r + 1;
        simavevar();
    }
    EXPECT_EQ(f_ave1[1], 4.0f);
    EXPECT_EQ(f_ave1[2], 9.0f);
    EXPECT_EQ(f_var1[1], 4.0f + 9.0f);
    EXPECT_EQ(f_var1[2], 0.0f + 9.0f);
}

// A model of cooperating subunits runs one pass per subunit, and each pass
// is analysed as a response segment is (nothing is drawn before the end).
TEST_F(MonteCarloLists, EverySubunitPassIsAnalysed) {
    trappedAnalysedSeries(1, 5);
    MULTIPLESUBUNITS = 1;
    i_pApS = 3;
    ui::test::queueCancel();  // no results file
    fourstate(200);
    EXPECT_EQ(i_numanalyzedevents, 5);
    EXPECT_EQ(numpasses, 1);
    EXPECT_EQ(ul_numevents, 5);
    EXPECT_FLOAT_EQ(fp_output[100], 1.0f);  // every subunit trapped open
}

// The analysis after each pass takes its baseline window from the cursor at
// any fraction of a ms, as the analysis panel does. The channels wait in state
// 1 until the agonist arrives at 0.5 ms and then leave at once for state 2
// (monitored) for good: the trace is 0 before sample 50 and 1 after it.
TEST_F(MonteCarloLists, AutoAnalysisBaselineStartsAtAFractionOfAMs) {
    gridLink(1, 2, 1e12, 1e-9);
    kconc1[1][2] = 1;
    for (long t = 50; t <= 300; ++t) fp_stim[1][t] = 1.0f;
    monitoredstate[2] = 1;
    f_initialconditions[1] = 1.0f;
    i_autoanalyze = 1;
    ul_numevents = 5;
    const float keptPos = baselinepos;
    const int keptPoints = numbaselinepts;
    baselinepos = 0.7f;  // samples 70 .. 79
    numbaselinepts = 10;
    ui::test::queueCancel();  // no results file
    fourstate(200);
    baselinepos = keptPos;
    numbaselinepts = keptPoints;
    ASSERT_EQ(i_numanalyzedevents, 1);
    ASSERT_EQ(fp_output[49], 0.0f);
    ASSERT_EQ(fp_output[51], 1.0f);
    EXPECT_EQ(baseline, 1.0f);
}

// An event whose row could not be written to the results file is not
// counted and does not join the series' mean and variance; the failure is
// told. Here the file's folder does not exist.
TEST_F(MonteCarloLists, AutoAnalysedEventCountsOnlyWhenItsRowIsWritten) {
    trappedAnalysedSeries(3, 4);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ivale_engine_unwritable_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    i_lasteventwritten = 0;
    ui::test::queueFile((folder / "absent" / "series.res").string(), true);
    fourstate(200);
    EXPECT_EQ(i_numanalyzedevents, 0);
    EXPECT_EQ(i_lasteventwritten, 0);
    for (int c = 1; c <= 200; ++c) ASSERT_EQ(f_ave1[c], 0.0f) << c;
    EXPECT_GE(popupsTitled("! File error"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A results file that cannot be written (in a folder that is a file, which
// stops the administrator too; read-only, appended to): it is not named nor
// changed, the failure is told once (not once per run), no event counts.
TEST_F(MonteCarloLists, AResultsFileThatCannotBeWrittenIsNotTheResultsFile) {
    testing::TempFolder tmp;
    const std::string afile = tmp.writeText("afile", "a file where a folder belongs\n");
    const std::string readOnly = tmp.writeText("kept.res", "\"earlier results\"\n");
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    testing::keep(resultsfilename);
    const struct {
        const char* what;
        std::string file;
        bool append;   // the file is there: the run asks, and is told yes
    } cases[] = {{"a folder that is a file", afile + "/results.res", false},
                 {"a read-only file, appended to", readOnly, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trappedAnalysedSeries(2, 4);
        copyToBuffer(resultsfilename, "/results/before.res");
        i_lasteventwritten = 0;
        ui::test::clearPopups();
        ui::test::queueFile(c.file, true);
        if (c.append) ui::test::queueYes();
        fourstate(200);
        ui::test::clearAnswers();
        EXPECT_STREQ(resultsfilename, "/results/before.res");
        EXPECT_EQ(popupsTitled("! File error"), 1);
        EXPECT_EQ(i_numanalyzedevents + i_lasteventwritten + RESULTSFILE, 0);
        EXPECT_EQ(testing::readText(afile) + testing::readText(readOnly),
                  "a file where a folder belongs\n\"earlier results\"\n");
    }
    // A file that can be written is the results file once its rows are in.
    trappedAnalysedSeries(2, 4);
    ui::test::queueFile(tmp.path("new.res"), true);
    fourstate(200);
    EXPECT_EQ(std::string(resultsfilename), tmp.path("new.res"));
    EXPECT_EQ(i_numanalyzedevents, 2);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

// Runs that differ only by added Gaussian noise of standard deviation 1 have
// a run-to-run variance of 1 at every sample: the series' variance vector
// and the exported mean-variance file hold it (not twice it, which the mean
// squared difference of successive runs would give).
TEST_F(MonteCarloLists, AutoAnalysedSeriesExportsTheRunToRunVariance) {
    trappedAnalysedSeries(40, 1);
    i_pApS = 0;
    AUTONOISE = 1;
    f_STD = 1.0f;
    AUTOFILTER = 0;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ivale_engine_variance_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ui::test::queueFile((folder / "series.res").string(), true);
    constexpr int samples = 500;
    fourstate(samples);
    AUTONOISE = 0;
    i_autoanalyze = 0;
    ASSERT_EQ(i_numanalyzedevents, 40);
    const Stats variance = stats(f_var1 + 1, samples);
    EXPECT_NEAR(variance.mean, 1.0, 3.0 * variance.se) << "se " << variance.se;
    EXPECT_LT(variance.se, 0.05);
    const Stats mean = stats(f_ave1 + 1, samples);
    EXPECT_NEAR(mean.mean, 1.0, 3.0 * mean.se);

    // The file holds the same pairs, one line per sample.
    std::ifstream in(folder / "series.var");
    std::vector<float> exported;
    for (float m = 0, v = 0; in >> m;) {
        char comma = 0;
        in >> comma >> v >> comma;
        exported.push_back(v);
    }
    ASSERT_EQ(static_cast<int>(exported.size()), samples);
    for (int c = 1; c <= samples; ++c) ASSERT_NEAR(exported[c - 1], f_var1[c], 1e-6 * f_var1[c]) << c;
    std::filesystem::remove_all(folder);
}

TEST_F(MonteCarloLists, RecordsAtFullCapacity) {
    gridLink(1, 2, 1000.0, 500.0);
    f_initialconditions[1] = 1.0f;
    ul_numevents = 1;
    fourstate(MAXDATAPTS);  // Monte Carlo keeps one sample less
    EXPECT_EQ(ul_length, MAXDATAPTS - 1);
    EXPECT_NEAR(y[1][MAXDATAPTS - 1] + y[2][MAXDATAPTS - 1], 1.0, 1e-6);

    // Adaptive run of full length that starts late: the stimulus is read
    // past its end only up to the last sample.
    kconc1[1][2] = 1;
    for (int t = 1000; t < MAXDATAPTS; ++t) fp_stim[1][t] = 1.0f;
    i_IntegrateMonteCarlo = 2;
    fourstate(MAXDATAPTS);
    EXPECT_EQ(RK5_delay, 1000);
    EXPECT_EQ(RK5_DATA, 2);
    EXPECT_EQ(DATAPRESENT, 1);
}

TEST_F(MonteCarloLists, WaveformFitRunsQuietlyFromEquilibrium) {
    gridLink(1, 2, 300.0, 100.0);
    f_initialconditions[1] = 1.0f;
    WAVEFORMFITTING = 1;
    WAVEEQUILPROB = 1;
    i_IntegrateMonteCarlo = 0;
    fourstate(100);
    WAVEFORMFITTING = 0;
    EXPECT_NEAR(y[2][1], 0.75, 1e-7);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_EQ(DATAPRESENT, 1);
}

}  // namespace
}  // namespace ivale::enginetest
