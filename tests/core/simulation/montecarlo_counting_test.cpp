// Monte Carlo fast paths against the plain ones with the same seeds: the
// occupancies counted by difference marks in buckets (window by window)
// against the sample-by-sample count, and the kept step of constant rates
// against the step that evaluates its rates every time.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/montecarlo.h"
#include "core/simulation_run.h"
#include "tests/core/simulation/engine_fixture.h"

namespace ivale::enginetest {
namespace {

// Everything a run leaves that the counting or the step could change.
struct RunResult {
    std::vector<std::vector<float>> rows;  // states 1..5, columns 1..samples
    std::vector<float> trace;
    std::vector<float> opens, closes, latencies, dwellValues, dwellTags;
    int dwellEntries = 0;
    float channelsOpened = 0.0f;
};

// A run of `samples` samples; the rows kept are those of states first .. first + 4.
RunResult runAndKeep(int samples, int first = 1) {
    RunResult r;
    fourstate(samples);
    for (int s = first; s < first + 5; ++s) r.rows.emplace_back(y[s] + 1, y[s] + 1 + samples);
    r.trace.assign(fp_output, fp_output + samples);
    r.opens.assign(f_opentimes, f_opentimes + static_cast<int>(f_numopens));
    r.closes.assign(f_closedtimes, f_closedtimes + static_cast<int>(f_numcloses));
    r.latencies.assign(f_latencies, f_latencies + static_cast<int>(f_numlatencies));
    r.dwellEntries = i_numdwt;
    r.dwellValues.assign(f_dwtfile[0], f_dwtfile[0] + i_numdwt + 1);
    r.dwellTags.assign(f_dwtfile[1], f_dwtfile[1] + i_numdwt + 1);
    r.channelsOpened = f_numopens_once;
    return r;
}

void expectSameDwells(const RunResult& a, const RunResult& b) {
    EXPECT_EQ(a.opens, b.opens);
    EXPECT_EQ(a.closes, b.closes);
    EXPECT_EQ(a.latencies, b.latencies);
    EXPECT_EQ(a.dwellEntries, b.dwellEntries);
    EXPECT_EQ(a.dwellValues, b.dwellValues);
    EXPECT_EQ(a.dwellTags, b.dwellTags);
    EXPECT_EQ(a.channelsOpened, b.channelsOpened);
}

class MonteCarloPaths : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        i_IntegrateMonteCarlo = 1;
        // A linear five-state scheme, state 5 open: about 700 dwells per
        // channel and second.
        const double on[] = {0, 1000.0, 400.0, 200.0, 1500.0};
        const double off[] = {0, 250.0, 300.0, 75.0, 450.0};
        for (int n = 1; n <= 4; ++n) gridLink(n, n + 1, on[n], off[n]);
        monitoredstate[5] = 1;
        f_initialconditions[1] = 1.0f;
    }
    void TearDown() override {
        occupancyCounting = OccupancyCounting::Difference;
        EngineTest::TearDown();
    }
    static void seed() {
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        f_initialconditions[1] = 1.0f;
        for (int s = 2; s <= 5; ++s) f_initialconditions[s] = 0.0f;
        progressPoints = 0;
    }
};

TEST_F(MonteCarloPaths, DifferenceCountingEqualsSampleBySampleCounting) {
    struct Case {
        const char* what;
        int channels, samples, passes, stopAt;
        bool subunits;
    };
    const int window = OCCUPANCY_WINDOW;
    // 1000 channels of about 700 dwells a second (at 100 kHz) put more than
    // three buckets of marks into every window: every bucket fills and is
    // added several times, and dwells cross window boundaries.
    static_assert(1000 * 700 * OCCUPANCY_WINDOW / 100000 > 3 * OCCUPANCY_BUCKET);
    // The stopped run stops inside its second channel: every tick is a
    // progress point there, and a tick comes every 1024 dwells of a channel.
    const Case cases[] = {
        {"one channel", 1, 5 * window + 17, 1, 0, false},
        {"window boundaries and full buckets", 1000, 2 * window + window / 2, 1, 0, false},
        {"record ending on a window", 300, 3 * window - 1, 1, 0, false},
        {"stopped run", 3, 300000, 1, 6, false},
        {"multiple subunits", 4, 2 * window + 5, 6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ul_numevents = c.channels;
        numpasses = c.passes;
        MULTIPLESUBUNITS = c.subunits ? 1 : 0;
        // Subunit runs count open subunits (pS and pA are refused with subunits).
        i_pApS = c.subunits ? 0 : 3;
        conductance[1] = 10.0f;
        conductance[2] = 15.0f;
        RunProgressHooks hooks = quietHooks();
        if (c.stopAt != 0) hooks.pointInterval = 0.0;
        setRunProgressHooks(hooks);
        RunResult result[2];
        for (int way = 0; way < 2; ++way) {
            occupancyCounting = way == 0 ? OccupancyCounting::PerSample : OccupancyCounting::Difference;
            seed();
            stopAtPoint = c.stopAt;
            result[way] = runAndKeep(c.samples);
        }
        // A subunit pass is one channel; otherwise the run's channels.
        const double channels = c.subunits ? c.passes : c.channels;
        double total = 0.0;
        for (int s = 0; s < 5; ++s)
            for (int col = 0; col < c.samples; ++col) {
                const float a = result[0].rows[s][col], b = result[1].rows[s][col];
                ASSERT_EQ(std::lround(a * channels), std::lround(b * channels))
                    << "state " << s + 1 << " column " << col + 1;
                ASSERT_NEAR(a, b, 1e-5);
                total += b;
            }
        // A whole run counts every channel in every column; a stopped one
        // keeps what it counted.
        if (c.stopAt != 0) {
            EXPECT_GT(total, 0.2 * c.samples);
            EXPECT_LT(total, 0.9 * c.samples);
        } else if (!c.subunits) {
            EXPECT_NEAR(total, c.samples, 1e-2 * c.samples);
        }
        for (int t = 0; t < c.samples; ++t) ASSERT_NEAR(result[0].trace[t], result[1].trace[t], 1e-5) << t;
        if (c.subunits) {
            EXPECT_EQ(result[0].trace, result[1].trace);
            EXPECT_GE(*std::max_element(result[1].trace.begin(), result[1].trace.end()), 1.0f);
        }
        expectSameDwells(result[0], result[1]);
    }
}

TEST_F(MonteCarloPaths, KeptStepOfConstantRatesEqualsTheEvaluatedStep) {
    // The chain on the grid's second row (states 6 .. 10) with its rates
    // voltage dependent, at 0 V throughout: each step evaluates them again
    // and keeps nothing. The same chain on the first row with constant rates
    // must give the same channels bit for bit, run after run of changed
    // rates (nothing kept may outlive the rates it was taken from).
    ul_numevents = 300;
    const int samples = 12000;
    struct Rates {
        double on[5], off[5];
    };
    auto useChain = [](int first, const Rates& r, int voltageMode) {
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            *stateSwitch[s] = iSonoff[s] = 0;
            monitoredstate[s] = 0;
            f_initialconditions[s] = 0.0f;
        }
        for (int i = 1; i <= 4; ++i) {
            const int a = first + i - 1, b = a + 1;
            gridLink(a, b, r.on[i], r.off[i]);
            kivolt[a][b] = kivolt[b][a] = voltageMode;
            kvolt1[a][b] = kvolt1[b][a] = 0.4f;
        }
        monitoredstate[first + 4] = 1;
        f_initialconditions[first] = 1.0f;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
    };
    for (const Rates& r : {Rates{{0, 1000.0, 400.0, 200.0, 1500.0}, {0, 250.0, 300.0, 75.0, 450.0}},
                           Rates{{0, 1000.0, 4000.0, 50.0, 1500.0}, {0, 250.0, 100.0, 900.0, 450.0}},
                           Rates{{0, 1000.0, 400.0, 200.0, 1500.0}, {0, 250.0, 300.0, 75.0, 450.0}}}) {
        useChain(6, r, 1);
        const RunResult evaluated = runAndKeep(samples, 6);
        useChain(1, r, 0);
        const RunResult kept = runAndKeep(samples, 1);
        EXPECT_EQ(kept.rows, evaluated.rows);
        EXPECT_EQ(kept.trace, evaluated.trace);
        expectSameDwells(kept, evaluated);
        EXPECT_GT(kept.opens.size(), 500u);
    }
}

}  // namespace
}  // namespace ivale::enginetest
