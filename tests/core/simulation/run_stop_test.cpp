// Every mode of a simulation run serves the user interface while it works,
// also where the run's own counting rules have no progress point at all
// (few channels, one pass per subunit, a fine fixed step): a stop asked at
// the first progress point ends the run there with its popup, no data, and
// the user's settings and start occupancies as they were. A run that cannot
// have its memory ends the same way, with a message, and the program goes on.
#include <gtest/gtest.h>

#include <cmath>

#include "core/simulation_run.h"
#include "engine/adaptive_steps.h"
#include "engine/allocators.h"
#include "tests/core/simulation/engine_fixture.h"

namespace ivale::enginetest {
namespace {

struct Mode {
    const char* name;
    int method;         // 0 fixed step, 1 Monte Carlo, 2 adaptive
    int multiSubunit;
    int channels;       // ul_numevents
    int passes;         // numpasses
    int interval;       // i_runinterval
    int samples;
    float fixedStep;    // ms
};

// Each would take a good fraction of a second or more if nothing stopped it.
const Mode kModes[] = {
    {"fixed step, 100 steps per sample", 0, 0, 1, 1, 0, 20000, 0.0001f},
    {"adaptive step", 2, 0, 1, 1, 0, 1000000, 0.005f},
    {"Monte Carlo, ten channels", 1, 0, 10, 1, 0, 2000000, 0.005f},
    {"Monte Carlo, one pass per subunit", 1, 1, 5000, 1, 0, 100000, 0.005f},
    {"Monte Carlo, passes with interval segments", 1, 0, 10, 40, 2, 200000, 0.005f},
};

class RunStop : public EngineTest {};

TEST_F(RunStop, EveryModeStopsAtItsFirstProgressPointAndRestoresTheSettings) {
    for (const Mode& m : kModes) {
        SetUp();
        gridLink(1, 2, 1000.0, 500.0);
        kconc1[1][2] = 1;   // agonist rate, switched off in interval segments
        for (int t = 0; t < m.samples; ++t) {
            fp_stim[1][t] = 1.0f;
            fp_stim[0][t] = t % 2 == 0 ? -0.06f : -0.05f;   // a voltage the adaptive step must follow
        }
        kivolt[1][2] = 1;
        kvolt1[1][2] = 0.5f;
        f_initialconditions[1] = 1.0f;
        monitoredstate[2] = 1;
        i_IntegrateMonteCarlo = m.method;
        MULTIPLESUBUNITS = m.multiSubunit;
        ul_numevents = m.channels;
        numpasses = m.passes;
        i_runinterval = m.interval;
        f_integrationsteps = m.fixedStep;
        stopAtPoint = 1;
        fourstate(m.samples);
        EXPECT_EQ(progressPoints, 1) << m.name;
        EXPECT_TRUE(popupSaid("Simulation Interrupted by User")) << m.name;
        EXPECT_EQ(DATAPRESENT, 0) << m.name;
        EXPECT_EQ(ul_numevents, m.channels) << m.name;
        EXPECT_EQ(numpasses, m.passes) << m.name;
        EXPECT_EQ(f_initialconditions[1], 1.0f) << m.name;
        EXPECT_EQ(f_initialconditions[2], 0.0f) << m.name;
        EXPECT_EQ(k[1][2], 1000.0f) << m.name;
        EXPECT_EQ(STOPRUN, 1) << m.name;
    }
}

// The adaptive record grows block by block with the sweep: a block the
// system refuses (at the first step, or half way) ends the run with a message
// naming the allocation, no data, the model, the settings and the start
// occupancies as they were; the program goes on and the next run works.
TEST_F(RunStop, ARunThatCannotHaveItsMemoryEndsWithAMessageAndTheNextRunWorks) {
    const int samples = 300000;
    for (long blocksGiven : {0L, 2L}) {
        SCOPED_TRACE(blocksGiven);
        SetUp();
        gridLink(1, 2, 1000.0, 500.0);
        // A voltage that changes every sample: every step of the record ends
        // at a sample, and the record takes several blocks.
        for (int t = 0; t < samples; ++t) fp_stim[0][t] = t % 2 == 0 ? -0.06f : -0.05f;
        kivolt[1][2] = 1;
        kvolt1[1][2] = 0.5f;
        f_initialconditions[1] = 1.0f;
        monitoredstate[2] = 1;
        i_IntegrateMonteCarlo = 2;
        const float precision = f_integrationsteps_RK5, step = f_integrationsteps;
        // The record of earlier runs is let go: this run's record asks for its blocks.
        adaptiveSteps().release();
        failAllocationAfter(blocksGiven);
        ::testing::internal::CaptureStderr();
        fourstate(samples);
        const std::string said = ::testing::internal::GetCapturedStderr();
        failAllocationAfter(-1);
        EXPECT_NE(said.find("allocation failure in largePageBlock()"), std::string::npos) << said;
        ASSERT_EQ(ui::test::popups().size(), 1u);
        EXPECT_EQ(ui::test::popups().front().title, "! Error");
        EXPECT_TRUE(popupSaid("Not enough memory for this run: allocation failure in largePageBlock()"))
            << ui::test::popups().front().text;
        EXPECT_FALSE(lastRunComplete);
        EXPECT_EQ(DATAPRESENT, 0);
        EXPECT_EQ(RK5_DATA, 0);
        EXPECT_EQ(ul_length, samples);
        EXPECT_EQ(i_IntegrateMonteCarlo, 2);
        EXPECT_EQ(f_integrationsteps_RK5, precision);
        EXPECT_EQ(f_integrationsteps, step);
        EXPECT_EQ(f_initialconditions[1], 1.0f);
        EXPECT_EQ(f_initialconditions[2], 0.0f);
        EXPECT_EQ(*gridRateOn[1], 1000.0);
        EXPECT_EQ(k[1][2], 1000.0f);

        // The next run has its memory and runs to the end.
        ui::test::clearPopups();
        fourstate(samples);
        EXPECT_TRUE(lastRunComplete);
        EXPECT_EQ(DATAPRESENT, 1);
        EXPECT_EQ(RK5_DATA, 2);
        EXPECT_TRUE(ui::test::popups().empty());
        // The open state fills from 0 towards its equilibrium under the
        // alternating voltage: every sample a probability.
        EXPECT_GT(fp_output[samples - 1], 0.1f);
        for (int t = 0; t < samples; t += 997) ASSERT_TRUE(fp_output[t] >= 0.0f && fp_output[t] <= 1.0f) << t;
    }
}

}  // namespace
}  // namespace ivale::enginetest
