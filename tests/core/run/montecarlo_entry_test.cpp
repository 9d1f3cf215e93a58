// The Run button against the engine's Monte Carlo entry called directly,
// without the panels or the program's arrays: from the same seeds they give
// the same trace, occupancies and dwell lists bit for bit, for channels and
// for a model of cooperating subunits.
#include <gtest/gtest.h>

#include <vector>

#include "engine/channel_run.h"
#include "engine/random_numbers.h"
#include "core/simulation_run.h"
#include "shared/shared_state.h"
#include "tests/core/run/run_fixture.h"
#include "tests/core/run/three_state_chain.h"
#include "tests/engine/engine_model.h"

namespace ivale {
namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

constexpr int kLength = 2000;

void seed() {
    seed1 = 4321.0;
    seed2 = 8765.0;
    seed3 = 2109.0;
    gaussrand_reset();
}

class MonteCarloEntry : public RunFixture {
protected:
    // The chain typed on the main panel, run by Monte Carlo without noise,
    // filter or a varying channel count.
    static void typeMonteCarloChain(int channels, bool subunits) {
        ivale::testing::typeThreeStateChain();
        userSetValue(panelHandle, MAIN_METHOD, 1);
        userSetValue(panelHandle, MAIN_NUMCHANNELS, channels);
        userSetValue(panelHandle, MAIN_NUMPOINTS, kLength);
        userSetValue(panelHandle, MAIN_NUMRUNS, 1);
        userSetValue(panelHandle, MAIN_RUNINTERVAL, 0);
        userSetValue(panelHandle, MAIN_MULTISUB, subunits ? 1 : 0);
        userSetValue(panelHandle, MAIN_AUTONOISE, 0);
        userSetValue(panelHandle, MAIN_AUTOFILTER, 0);
        userSetValue(panelHandle, MAIN_VARAMP, 0);
        userSetValue(panelHandle, MAIN_EQUILSTART, 0);
        userSetValue(panelHandle, MAIN_AUTOANALYZE, 0);
        userSetValue(panelHandle, MAIN_AUTOSAVE, 0);
    }
    // The same chain as the engine takes it: rates, start and open state of
    // its own, no stimulus (no rate depends on one).
    struct Chain {
        Model m;
        int monitored[NUM_STATES + 1] = {0, 0, 0, 1};
        int classAmp[NUM_STATES + 1] = {};
        float start[NUM_STATES + 1] = {0.0f, 1.0f};
        Chain() {
            m.rate(1, 2, 1000.0f);
            m.rate(2, 1, 100.0f);
            m.rate(2, 3, 500.0f);
            m.rate(3, 2, 50.0f);
        }
        MonteCarloInputs inputs(ChannelArrays& arrays) {
            return monteCarloInputs(m, kLength, monitored, classAmp, start, arrays);
        }
    };
};

TEST_F(MonteCarloEntry, RunButtonAndEngineEntryGiveTheSameChannels) {
    typeMonteCarloChain(700, false);
    seed();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    ASSERT_EQ(ul_length, kLength);
    ASSERT_EQ(DATAPRESENT, 1);
    ASSERT_EQ(popupsTitled("!") + popupsTitled("! Error") + popupsTitled("! Warning"), 0);
    const double seedsAfterRun[] = {seed1, seed2, seed3};

    Chain chain;
    ChannelArrays arrays(kLength);
    MonteCarloInputs in = chain.inputs(arrays);
    in.channels = 700;
    seed();
    const MonteCarloOutcome out = runMonteCarlo(in);
    ASSERT_EQ(out.result, MonteCarloResult::Complete);

    // The trace in the probability unit is the open state's occupancy.
    for (int t = 0; t < kLength; ++t) ASSERT_EQ(fp_output[t], arrays.rows.rows[3][t + 1]) << t;
    for (int s = 1; s <= 3; ++s)
        for (int c = 1; c <= kLength; ++c) ASSERT_EQ(y[s][c], arrays.rows.rows[s][c]) << s << " " << c;
    EXPECT_GT(fp_output[kLength - 1], 0.5f);
    ASSERT_EQ(f_numopens, arrays.numOpens);
    ASSERT_EQ(f_numcloses, arrays.numCloses);
    ASSERT_EQ(f_numlatencies, arrays.numLatencies);
    ASSERT_EQ(i_numdwt, arrays.dwtCount);
    ASSERT_GT(arrays.numOpens, 100.0f);
    for (int i = 0; i < static_cast<int>(arrays.numOpens); ++i) ASSERT_EQ(f_opentimes[i], arrays.opens[i]) << i;
    for (int i = 0; i < static_cast<int>(arrays.numCloses); ++i) ASSERT_EQ(f_closedtimes[i], arrays.closes[i]) << i;
    for (int i = 0; i < static_cast<int>(arrays.numLatencies); ++i)
        ASSERT_EQ(f_latencies[i], arrays.latencies[i]) << i;
    for (int i = 0; i < arrays.dwtCount; ++i) ASSERT_EQ(f_dwtfile[0][i], arrays.dwt0[i]) << i;
    EXPECT_EQ(f_numopens_once, out.channelsOpened);
    EXPECT_EQ(d_randnum, arrays.lastUniform);
    EXPECT_EQ(seed1, seedsAfterRun[0]);
    EXPECT_EQ(seed2, seedsAfterRun[1]);
    EXPECT_EQ(seed3, seedsAfterRun[2]);
}

TEST_F(MonteCarloEntry, RunButtonAndEngineEntryGiveTheSameSubunits) {
    typeMonteCarloChain(300, true);
    seed();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    ASSERT_EQ(popupsTitled("!") + popupsTitled("! Error") + popupsTitled("! Warning"), 0);
    EXPECT_EQ(ul_numevents, 300);
    const std::vector<float> trace(fp_output, fp_output + kLength);
    const double seedsAfterRun[] = {seed1, seed2, seed3};

    Chain chain;
    ChannelArrays arrays(kLength);
    std::vector<float> subunitTrace(kLength, 0.0f);
    MonteCarloInputs in = chain.inputs(arrays);
    in.passes = 300;
    in.channels = 1;
    in.subunits = true;
    in.subunitTrace = subunitTrace.data();
    seed();
    const MonteCarloOutcome out = runMonteCarlo(in);
    ASSERT_EQ(out.result, MonteCarloResult::Complete);
    EXPECT_EQ(trace, subunitTrace);
    EXPECT_GT(subunitTrace[kLength - 1], 0.5f);
    EXPECT_EQ(seed1, seedsAfterRun[0]);
    EXPECT_EQ(seed2, seedsAfterRun[1]);
    EXPECT_EQ(seed3, seedsAfterRun[2]);
}

}  // namespace
}  // namespace ivale
