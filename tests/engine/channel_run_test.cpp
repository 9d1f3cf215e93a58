// The Monte Carlo run of the engine on its own (runMonteCarlo): rates,
// stimulus, start occupancies and arrays of its own, no program state and no
// panel. Many channels of a three-state scheme under an agonist step against
// the exact occupancies (matrix exponential, Eigen) within three standard
// errors, for channels and for subunits; the run's warnings; the caller's
// rates kept while interval segments run without the agonist. Fixed seeds.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <unsupported/Eigen/MatrixFunctions>
#include <vector>

#include "engine/channel_run.h"
#include "engine/random_numbers.h"
#include "tests/engine/engine_model.h"

namespace ivale {
namespace {

constexpr float kInterval = 0.01f;  // ms
constexpr int kStep = 100;          // the agonist arrives at this sample
constexpr double kAgonist = 1e-4;   // M

// R (1) - AR (2) - AR* (3, open): binding 1e7 /M/s with the agonist (1000/s
// at 100 uM), unbinding 500/s, opening 2000/s, closing 800/s. No agonist
// before sample kStep, then kAgonist.
struct AgonistStep {
    Model m;
    int monitored[NUM_STATES + 1] = {0, 0, 0, 1};
    int classAmp[NUM_STATES + 1] = {0, 1, 1, 2};
    float start[NUM_STATES + 1] = {0.0f, 1.0f};

    explicit AgonistStep(int length) {
        m.rate(1, 2, 1e7f);
        m.concRows[1][1][2] = 1;
        m.rate(2, 1, 500.0f);
        m.rate(2, 3, 2000.0f);
        m.rate(3, 2, 800.0f);
        for (int t = kStep; t <= length + 1; ++t) m.stim[1][t] = static_cast<float>(kAgonist);
    }
    MonteCarloInputs inputs(int length, ChannelArrays& arrays) {
        MonteCarloInputs in = monteCarloInputs(m, length, monitored, classAmp, start, arrays);
        in.channel.interval = kInterval;
        return in;
    }
    // Exact occupancies at sample k (time k * interval): all in R before the
    // step, then exp(Q^T t) from R.
    static Eigen::Vector3d exact(int k) {
        Eigen::Vector3d p(1.0, 0.0, 0.0);
        if (k <= kStep) return p;
        Eigen::Matrix3d q;
        const double bind = 1e7 * kAgonist;
        q << -bind, bind, 0.0, 500.0, -2500.0, 2000.0, 0.0, 800.0, -800.0;
        const double seconds = (k - kStep) * static_cast<double>(kInterval) / 1000.0;
        return (q.transpose() * seconds).exp() * p;
    }
};

void seed() {
    seed1 = 1234.0;
    seed2 = 2345.0;
    seed3 = 3456.0;
    gaussrand_reset();
}

const int kSamples[] = {50, 101, 103, 110, 130, 200, 350, 599};

TEST(ChannelRun, MeanOverManyChannelsIsTheExactOccupancy) {
    const int length = 600, channels = 20000;
    AgonistStep scheme(length);
    ChannelArrays arrays(length);
    MonteCarloInputs in = scheme.inputs(length, arrays);
    in.channels = channels;
    seed();
    const MonteCarloOutcome out = runMonteCarlo(in);
    ASSERT_EQ(out.result, MonteCarloResult::Complete);
    EXPECT_TRUE(out.warnings.empty());
    EXPECT_EQ(out.last.channels, channels);
    EXPECT_EQ(out.last.openAmp, 1.0f / channels);
    for (const int k : kSamples) {
        const Eigen::Vector3d p = AgonistStep::exact(k);
        for (int s = 1; s <= 3; ++s) {
            const double se = std::sqrt(std::max(p(s - 1) * (1.0 - p(s - 1)), 1e-12) / channels);
            EXPECT_NEAR(arrays.rows.rows[s][k + 1], p(s - 1), 3.0 * se) << "state " << s << " sample " << k;
        }
    }
    // Nothing binds before the agonist arrives.
    EXPECT_EQ(arrays.rows.rows[1][kStep], 1.0f);
    // One opening at least for most channels, each with its first latency.
    EXPECT_GT(out.channelsOpened, 0.9f * channels);
    EXPECT_EQ(arrays.numLatencies, out.channelsOpened);
    for (int i = 0; i < static_cast<int>(arrays.numLatencies); ++i)
        ASSERT_GE(arrays.latencies[i], kStep * kInterval - 1e-4f) << i;
}

TEST(ChannelRun, SubunitFractionIsTheExactOpenOccupancy) {
    // One subunit per pass; the trace is the fraction of open subunits.
    const int length = 400, subunits = 4000;
    AgonistStep scheme(length);
    ChannelArrays arrays(length);
    std::vector<float> trace(length, 0.0f);
    MonteCarloInputs in = scheme.inputs(length, arrays);
    in.passes = subunits;
    in.channels = 1;
    in.subunits = true;
    in.subunitTrace = trace.data();
    seed();
    const MonteCarloOutcome out = runMonteCarlo(in);
    ASSERT_EQ(out.result, MonteCarloResult::Complete);
    EXPECT_EQ(out.last.pass, subunits - 1);
    EXPECT_EQ(out.last.numChannels, static_cast<float>(subunits));
    for (const int k : kSamples) {
        if (k >= length) continue;
        const double p = AgonistStep::exact(k)(2);
        const double se = std::sqrt(std::max(p * (1.0 - p), 1e-12) / subunits);
        EXPECT_NEAR(trace[k], p, 3.0 * se) << "sample " << k;
    }
    for (int k = 0; k < length; ++k) {
        const float open = trace[k] * subunits;  // a sum of fractions in float
        ASSERT_NEAR(open, std::nearbyint(open), 0.05f) << k;
    }
    // Counted as subunits instead of their fraction.
    std::vector<float> counted(length, 0.0f);
    in.subunitTrace = counted.data();
    in.subunitTraceCounts = true;
    seed();
    runMonteCarlo(in);
    for (int k = 0; k < length; ++k) ASSERT_NEAR(counted[k], trace[k] * subunits, 1e-3f * subunits) << k;
}

TEST(ChannelRun, IntervalSegmentsRunWithoutTheAgonistAndLeaveTheCallersRates) {
    // Two passes with an interval segment between them, the occupancies
    // carried over: in the interval nothing binds, so the bound channels
    // return to R as the equations without binding say, and the caller's
    // binding rate stays as given.
    const int length = 300;
    AgonistStep scheme(length);
    for (int t = 0; t <= length + 1; ++t) scheme.m.stim[1][t] = static_cast<float>(kAgonist);
    ChannelArrays arrays(length);
    MonteCarloInputs in = scheme.inputs(length, arrays);
    in.channels = 2000;
    in.passes = 2;
    in.intervalSegments = 1;
    int segments = 0, responses = 0, carried = 0;
    std::vector<Eigen::Vector3d> starts;
    in.hooks.segmentStarts = [&](const ChannelPass& pass) {
        ++segments;
        EXPECT_EQ(pass.passes, 2);
        EXPECT_FLOAT_EQ(pass.intervalSeconds, 2 * length * kInterval / 1000.0f);
    };
    in.hooks.responseDone = [&](const ChannelPass& pass) {
        ++responses;
        EXPECT_EQ(pass.segment, 0);
    };
    in.hooks.startCarried = [&](const float* start) {
        ++carried;
        starts.emplace_back(start[1], start[2], start[3]);
    };
    seed();
    const MonteCarloOutcome out = runMonteCarlo(in);
    ASSERT_EQ(out.result, MonteCarloResult::Complete);
    EXPECT_EQ(segments, 3);  // the last pass has only its response segment
    EXPECT_EQ(responses, 2);
    EXPECT_EQ(carried, 3);
    // The interval starts where the response left the channels (sample
    // length - 100) and is carried over from the same sample.
    Eigen::Matrix3d q;
    q << 0.0, 0.0, 0.0, 500.0, -2500.0, 2000.0, 0.0, 800.0, -800.0;
    const double seconds = (length - 101) * static_cast<double>(kInterval) / 1000.0;
    const Eigen::Vector3d p = (q.transpose() * seconds).exp() * starts[0];
    for (int s = 0; s < 3; ++s) {
        const double se = std::sqrt(std::max(p(s) * (1.0 - p(s)), 1e-12) / in.channels);
        EXPECT_NEAR(starts[1](s), p(s), 3.0 * se) << "state " << s + 1;
    }
    EXPECT_GT(starts[1](0), starts[0](0) + 0.1);  // unbound channels stay unbound
    EXPECT_EQ(scheme.m.kRows[1][2], 1e7f);
    EXPECT_EQ(scheme.start[1], 1.0f);  // the caller's start occupancies stay
}

TEST(ChannelRun, ModelsItCannotRunComeBackWithTheirWarnings) {
    const int length = 100;
    {
        // State 2 has no exit: the first channel to reach it ends the run.
        Model m;
        m.rate(1, 2, 5000.0f);
        int monitored[NUM_STATES + 1] = {0, 0, 1};
        int classAmp[NUM_STATES + 1] = {};
        float start[NUM_STATES + 1] = {0.0f, 1.0f};
        ChannelArrays arrays(length);
        MonteCarloInputs in = monteCarloInputs(m, length, monitored, classAmp, start, arrays);
        in.channels = 10;
        seed();
        const MonteCarloOutcome out = runMonteCarlo(in);
        EXPECT_EQ(out.result, MonteCarloResult::Failed);
        ASSERT_EQ(out.warnings.size(), 1u);
        EXPECT_EQ(out.warnings[0].title, "!");
        EXPECT_EQ(out.warnings[0].text,
                  "Error with model.\nState 2 has no exit (no rate out of it above 0): a simulated channel that "
                  "reaches it cannot go on. Give the state a rate out.");
        // The state named is the one the channel could not leave, whichever
        // it is: 1 <-> 2 -> 4 with the channels starting in 2.
        Model chain;
        chain.rate(1, 2, 5000.0f);
        chain.rate(2, 1, 3000.0f);
        chain.rate(2, 4, 2000.0f);
        float fromTwo[NUM_STATES + 1] = {0.0f, 0.0f, 1.0f};
        arrays.dwtCount = 0;
        MonteCarloInputs chainIn = monteCarloInputs(chain, length, monitored, classAmp, fromTwo, arrays);
        chainIn.channels = 10;
        const MonteCarloOutcome trapped = runMonteCarlo(chainIn);
        EXPECT_EQ(trapped.result, MonteCarloResult::Failed);
        ASSERT_EQ(trapped.warnings.size(), 1u);
        EXPECT_NE(trapped.warnings[0].text.find("\nState 4 has no exit"), std::string::npos)
            << trapped.warnings[0].text;
        // and six exits of one state are refused before any channel runs
        for (int j = 2; j <= 7; ++j) m.rate(1, j, 10.0f);
        for (int j = 2; j <= 7; ++j) m.rate(j, 1, 10.0f);
        arrays.dwtCount = 0;
        const MonteCarloOutcome refused = runMonteCarlo(in);
        EXPECT_EQ(refused.result, MonteCarloResult::Failed);
        ASSERT_EQ(refused.warnings.size(), 1u);
        EXPECT_EQ(refused.warnings[0].title, "! Error");
        EXPECT_EQ(refused.warnings[0].text, kTooManyExits);
        EXPECT_EQ(arrays.dwtCount, 0);
    }
}

}  // namespace
}  // namespace ivale
