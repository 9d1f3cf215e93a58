// Speed of the simulation engine: fixed-step and adaptive Runge-Kutta over a
// million samples, Monte Carlo channels, the Gaussian filter of a full-length
// trace, and the Q-matrix solution. Every run is timed after a first,
// untimed one, so that the memory of the traces is in place; the first run
// after start-up, the first run of the program's own process, pays for that
// memory (run the program with --benchmark_filter=Run/ to see it against later
// runs). The FirstRunFastGrid benchmarks time a first run at every iteration,
// each in a process of its own.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/noise_filter.h"
#include "engine/channel_run.h"
#include "engine/gaussian_filter.h"
#include "engine/montecarlo.h"
#include "core/q_panel.h"
#include "engine/random_numbers.h"
#include "engine/uniform_stream.h"
#include "engine/run_progress.h"
#include "shared/shared_state.h"
#include "core/simulation_run.h"
#include "core/startup.h"
#include "model/grid_links.h"

namespace ivale {
namespace {

void quietProgress() {
    RunProgressHooks h;
    h.showProgress = [](double) {};
    h.processEvents = [] {};
    h.readStopToggle = [] { return 0; };
    h.setStopToggle = [](int) {};
    setRunProgressHooks(h);
}

void baseState() {
    static bool ready = false;
    if (!ready) {
        initSharedState();
        ready = true;
    }
    quietProgress();
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) std::fill(fp_stim[row], fp_stim[row] + MAXDATAPTS, 0.0f);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        *stateSwitch[s] = iSonoff[s] = 0;
        f_initialconditions[s] = 0.0f;
        monitoredstate[s] = 0;
    }
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            for (int c = 1; c <= 6; ++c) (*kconc[c])[i][j] = 0;
            kivolt[i][j] = 0;
        }
    i_ModelInterface = 1;
    adinterval = 0.01f;
    f_integrationsteps = 0.005f;
    MULTIPLESUBUNITS = 0;
    CALCEQUILPROB = 0;
    numpasses = 1;
    i_runinterval = 0;
    i_reseedsimulation = 0;
    i_autoanalyze = 0;
    AUTOSAVE = 0;
    i_pApS = 3;
    f_initialconditions[1] = 1.0f;
}

// A linear five-state scheme 1-2-3-4-5 on the first grid row: about 700
// dwells per channel and second.
void fiveStateScheme() {
    baseState();
    const double on[] = {0, 1000.0, 400.0, 200.0, 1500.0};
    const double off[] = {0, 250.0, 300.0, 75.0, 450.0};
    for (int n = 1; n <= 4; ++n) {
        *gridRateOn[n] = on[n];
        *gridRateOff[n] = off[n];
    }
    for (int s = 1; s <= 5; ++s) *stateSwitch[s] = iSonoff[s] = 1;
    monitoredstate[5] = 1;
}

// All 20 states and 31 links, every rate voltage dependent, under a voltage
// protocol of steps.
void fullGridVoltage(int samples) {
    baseState();
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        *gridRateOn[n] = 200.0 + 37.0 * n;
        *gridRateOff[n] = 150.0 + 23.0 * n;
        kivolt[a][b] = kivolt[b][a] = 1;
        kvolt1[a][b] = 0.8f;
        kvolt1[b][a] = -0.6f;
    }
    for (int s = 1; s <= NUM_STATES; ++s) *stateSwitch[s] = iSonoff[s] = 1;
    monitoredstate[20] = 1;
    for (int t = 0; t <= samples; ++t) fp_stim[0][t] = (t / 100000) % 2 == 0 ? -0.08f : 0.0f;
}

// A three-state chain 1-2-3.
void threeStateChain() {
    baseState();
    const double on[] = {0, 1000.0, 500.0};
    const double off[] = {0, 100.0, 50.0};
    for (int n = 1; n <= 2; ++n) {
        *gridRateOn[n] = on[n];
        *gridRateOff[n] = off[n];
    }
    for (int s = 1; s <= 3; ++s) *stateSwitch[s] = iSonoff[s] = 1;
    monitoredstate[3] = 1;
}

// Set once this process has run a simulation: its memory is no longer that
// of a program that has just started.
bool ranHere = false;

// Times runs of `samples` samples, after one untimed run unless `cold`.
void timeRuns(benchmark::State& state, int samples, bool cold = false) {
    ranHere = true;
    if (!cold) fourstate(samples);
    for (auto _ : state) fourstate(samples);
    benchmark::DoNotOptimize(fp_output[samples - 1]);
}

// The first run of a program, every iteration: each runs in a child process
// forked from this one before it has run any simulation, so that the
// traces, the occupancy matrix and the integrator's own record are memory no
// run has touched, as after start-up. The time is that of the child's first
// run; the counter later_ms that of a second, identical run in the same
// child (memory in place). Run these before any other benchmark of the
// program (they are registered first); after one they stop with an error.
void timeFirstRunInChild(benchmark::State& state, int samples) {
    if (ranHere) {
        state.SkipWithError("a simulation has run in this program: no first run to time");
        return;
    }
    double later = 0.0;
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            double seconds[2];
            for (double& s : seconds) {
                const auto start = std::chrono::steady_clock::now();
                fourstate(samples);
                s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            const bool sent = write(channel[1], seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
            _exit(sent ? 0 : 1);
        }
        close(channel[1]);
        double seconds[2] = {-1.0, -1.0};
        const bool received = child > 0 && read(channel[0], seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
        close(channel[0]);
        if (child > 0) waitpid(child, nullptr, 0);
        if (!received) {
            state.SkipWithError("the child process gave no time");
            break;
        }
        state.SetIterationTime(seconds[0]);
        later += seconds[1];
    }
    state.counters["later_ms"] = benchmark::Counter(1000.0 * later, benchmark::Counter::kAvgIterations);
}

// The twenty-state grid with rates ten times those above (up to about
// 80,000 /s): the adaptive steps are held to a few samples by stability, some
// 230,000 steps over 1,000,000 samples.
void fastGridVoltage() {
    fullGridVoltage(1000001);
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        *gridRateOn[n] *= 10.0;
        *gridRateOff[n] *= 10.0;
    }
}

// Adaptive at a precision of the argument times 1e-6 (500: the default).
void BM_FirstRunFastGridAdaptive(benchmark::State& state) {
    fastGridVoltage();
    i_IntegrateMonteCarlo = 2;
    f_integrationsteps_RK5 = static_cast<float>(state.range(0)) * 1e-6f;
    timeFirstRunInChild(state, 1000000);
}
BENCHMARK(BM_FirstRunFastGridAdaptive)->Arg(500)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstRunFastGridFixedStep(benchmark::State& state) {
    fastGridVoltage();
    i_IntegrateMonteCarlo = 0;
    timeFirstRunInChild(state, 1000000);
}
BENCHMARK(BM_FirstRunFastGridFixedStep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The first run of the program: fixed-step Runge-Kutta of the three-state
// chain over 2,000,000 samples, then the same run again.
void BM_FirstRun(benchmark::State& state) {
    threeStateChain();
    i_IntegrateMonteCarlo = 0;
    timeRuns(state, 2000000, true);
}
BENCHMARK(BM_FirstRun)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LaterRun(benchmark::State& state) {
    threeStateChain();
    i_IntegrateMonteCarlo = 0;
    timeRuns(state, 2000000);
}
BENCHMARK(BM_LaterRun)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FixedStepFiveStates(benchmark::State& state) {
    fiveStateScheme();
    i_IntegrateMonteCarlo = 0;
    timeRuns(state, 1000000);
}
BENCHMARK(BM_FixedStepFiveStates)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FixedStepTwentyStateGridWithVoltage(benchmark::State& state) {
    fullGridVoltage(1000001);
    i_IntegrateMonteCarlo = 0;
    timeRuns(state, 1000000);
}
BENCHMARK(BM_FixedStepTwentyStateGridWithVoltage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same grid under a voltage that changes at every sample: the rates are
// new at every sample, so each step is taken stage by stage.
void BM_FixedStepTwentyStateGridVoltageRamp(benchmark::State& state) {
    fullGridVoltage(100001);
    for (int t = 0; t <= 100001; ++t) fp_stim[0][t] = -0.08f + 0.08f * static_cast<float>(t) / 100000.0f;
    i_IntegrateMonteCarlo = 0;
    timeRuns(state, 100000);
}
BENCHMARK(BM_FixedStepTwentyStateGridVoltageRamp)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AdaptiveTwentyStateGridWithVoltage(benchmark::State& state) {
    fullGridVoltage(1000001);
    i_IntegrateMonteCarlo = 2;
    f_integrationsteps_RK5 = 0.0005f;
    timeRuns(state, 1000000);
}
BENCHMARK(BM_AdaptiveTwentyStateGridWithVoltage)->Unit(benchmark::kMillisecond)->Iterations(1);

// Monte Carlo of the five-state scheme: channels and samples as arguments.
void BM_MonteCarloFiveStates(benchmark::State& state) {
    fiveStateScheme();
    i_IntegrateMonteCarlo = 1;
    ul_numevents = static_cast<int>(state.range(0));
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
    timeRuns(state, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_MonteCarloFiveStates)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The engine's Monte Carlo entry alone: the runs above without the command
// around them (the trace is not drawn).
void BM_MonteCarloEntryFiveStates(benchmark::State& state) {
    fiveStateScheme();
    i_IntegrateMonteCarlo = 1;
    ul_numevents = 10;
    fourstate(static_cast<int>(state.range(1)));  // the working rates and the record's length
    MonteCarloInputs in;
    in.channel = channelInputs();
    in.start = f_initialconditions;
    in.channels = static_cast<int>(state.range(0));
    in.record = channelRecord();
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
    runMonteCarlo(in);
    for (auto _ : state) runMonteCarlo(in);
    benchmark::DoNotOptimize(y[5][1]);
}
BENCHMARK(BM_MonteCarloEntryFiveStates)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A first yardstick of the Monte Carlo runs above (slower over long records
// than the runs themselves: its counts fall on a new cache line of megabytes
// of rows at nearly every dwell; see BM_PlainLoopFiveStates below): a plain
// difference-array loop over the same model and the same random numbers,
// written here. Every
// channel goes dwell by dwell from state 1 (one draw for the next state where
// there is a choice, one for the stay; the clock in samples), adds +1 at a
// dwell's first sample and -1 after its last in its state's row of counts,
// and the rows are summed once into the occupancies of the five states.
struct PlainModel {
    int exitCount[NUM_STATES + 1];
    int exitTo[NUM_STATES + 1][5];
    double cumulative[NUM_STATES + 1][5];  // fraction of the exit rate up to each exit
    double meanDwell[NUM_STATES + 1];      // ms
};

PlainModel plainModel() {
    PlainModel m{};
    for (int s = 1; s <= NUM_STATES; ++s) {
        double sum = 0.0;
        for (int j = 1; j <= NUM_STATES; ++j)
            if (k[s][j] > 0.0f && m.exitCount[s] < 5) {
                m.exitTo[s][m.exitCount[s]++] = j;
                sum += k[s][j];
            }
        double c = 0.0;
        for (int e = 0; e < m.exitCount[s]; ++e) m.cumulative[s][e] = (c += k[s][m.exitTo[s][e]]) / sum;
        m.meanDwell[s] = 1000.0 / sum;
    }
    return m;
}

// The five-state scheme as the yardsticks take it, from the working rates
// of a short Monte Carlo run (the runs timed against them are of the same
// scheme).
PlainModel fiveStatePlainModel() {
    fiveStateScheme();
    i_IntegrateMonteCarlo = 1;
    ul_numevents = 10;
    fourstate(1000);
    return plainModel();
}

void plainDifferenceRun(const PlainModel& m, int channels, int samples, std::vector<std::vector<int>>& rows,
                        std::vector<float>& occupancy) {
    const double perMs = 1.0 / adinterval;
    const double end = static_cast<double>(samples);
    for (int s = 1; s <= 5; ++s) std::fill(rows[s].begin(), rows[s].end(), 0);
    for (int c = 0; c < channels; ++c) {
        int s = 1;
        double x = 0.0;  // in samples
        long first = 0;  // first sample of the dwell
        for (;;) {
            const int n = m.exitCount[s];
            int next = m.exitTo[s][n - 1];
            if (n > 1) {
                const double u = strandom(1);
                for (int e = 0; e < n - 1; ++e)
                    if (m.cumulative[s][e] > u) {
                        next = m.exitTo[s][e];
                        break;
                    }
            }
            x -= std::log(strandom(1)) * m.meanDwell[s] * perMs;
            if (x >= end) {
                rows[s][first] += 1;
                rows[s][samples] -= 1;
                break;
            }
            const long last = static_cast<long>(x) + 1;  // first sample after the dwell
            rows[s][first] += 1;
            rows[s][last] -= 1;
            first = last;
            s = next;
        }
    }
    const float amp = 1.0f / channels;
    for (int s = 1; s <= 5; ++s) {
        int count = 0;
        float* out = occupancy.data() + static_cast<std::size_t>(s) * samples;
        for (int t = 0; t < samples; ++t) {
            count += rows[s][t];
            out[t] = static_cast<float>(count) * amp;
        }
    }
}

// The yardstick above places the end of a dwell by truncating a clock in
// samples; the engine keeps its clock in ms and takes the first sample not
// before the end, allowing 1e-7 samples for rounding, so that about one
// boundary in ten million falls on the next sample. The loops below draw the
// engine's dwells exactly: the same clock and the same boundaries, checked
// below to give the engine's counts. With `keepLists` they also keep, as the
// engine does for the open state (5), the open times, the closed times between
// openings, the first latencies and the dwell-time list (a marker for each
// channel, then a value and a tag per entry), within the engine's capacities.
struct PlainLists {
    std::vector<float> opens, closes, latencies, dwellValue, dwellTag;
    int numOpens = 0, numCloses = 0, numLatencies = 0, entries = 0;
    PlainLists()
        : opens(MAX_DWELLS), closes(MAX_DWELLS), latencies(MAX_DWELLS), dwellValue(DWT_CAPACITY),
          dwellTag(DWT_CAPACITY) {}
    void append(float value, float tag) {
        if (entries < DWT_CAPACITY) {
            dwellValue[entries] = value;
            dwellTag[entries] = tag;
            ++entries;
        }
    }
};

template <bool keepLists>
void plainSameDwellsRun(const PlainModel& m, int channels, int samples, std::vector<std::vector<int>>& rows,
                        std::vector<float>& occupancy, PlainLists& lists) {
    const int open = 5;
    const float openTag = dwtOpenTag(i_class_amp[open]);
    const double perMs = 1.0 / static_cast<double>(adinterval);
    const double total = static_cast<double>(adinterval) * samples;  // ms
    const double end = static_cast<double>(samples);
    for (int s = 1; s <= 5; ++s) std::fill(rows[s].begin(), rows[s].end(), 0);
    lists.numOpens = lists.numCloses = lists.numLatencies = lists.entries = 0;
    for (int c = 0; c < channels; ++c) {
        if (keepLists) lists.append(static_cast<float>(c + 1), DWT_CHANNEL_START);
        int s = 1;
        double x = 0.0;  // ms
        double lastOpenEnd = 0.0;
        bool openedOnce = false, lastOpen = false;
        long first = 0;  // first sample of the dwell
        for (;;) {
            const int n = m.exitCount[s];
            int next = m.exitTo[s][n - 1];
            if (n > 1) {
                const double u = strandom(1);
                for (int e = 0; e < n - 1; ++e)
                    if (m.cumulative[s][e] > u) {
                        next = m.exitTo[s][e];
                        break;
                    }
            }
            const double x1 = x - std::log(strandom(1)) * m.meanDwell[s];
            if (keepLists) {
                if (s == open) {
                    if (lists.numOpens < MAX_DWELLS && lists.numCloses < MAX_DWELLS) {
                        const float stay = static_cast<float>(x1 - x);
                        if (!lastOpen) {
                            if (openedOnce) {
                                const float closed = static_cast<float>(x - lastOpenEnd);
                                lists.closes[lists.numCloses++] = closed;
                                lists.append(closed, DWT_CLOSED);
                            }
                            lists.opens[lists.numOpens++] = stay;
                        } else {
                            lists.opens[lists.numOpens - 1] += stay;
                        }
                        lastOpenEnd = x1;
                        lists.append(stay, openTag);
                        lastOpen = true;
                    }
                    if (!openedOnce) {
                        if (lists.numLatencies < MAX_DWELLS) lists.latencies[lists.numLatencies++] = static_cast<float>(x);
                        openedOnce = true;
                    }
                } else {
                    lastOpen = false;
                }
            }
            x = x1;
            if (x > total) {
                rows[s][first] += 1;
                rows[s][samples] -= 1;
                break;
            }
            // first sample not before the end of the dwell
            const double q = x * perMs - 1e-7;
            long last = 0;
            if (q >= end)
                last = samples;
            else if (q > 0.0)
                last = static_cast<long>(std::ceil(q));
            rows[s][first] += 1;
            rows[s][last] -= 1;
            first = last;
            s = next;
        }
    }
    const float amp = 1.0f / channels;
    for (int s = 1; s <= 5; ++s) {
        int count = 0;
        float* out = occupancy.data() + static_cast<std::size_t>(s) * samples;
        for (int t = 0; t < samples; ++t) {
            count += rows[s][t];
            out[t] = static_cast<float>(count) * amp;
        }
    }
}

void setSeeds() {
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
}

// The yardsticks draw the engine's dwells: from the same seeds they count
// the same channels in every column of the five states, and the one with
// lists keeps the engine's lists. A benchmark whose yardstick differs stops
// with an error instead of timing other work.
bool sameAsEngine(int channels, int samples, const PlainLists* lists, const std::vector<float>& occupancy) {
    setSeeds();
    ul_numevents = channels;
    fourstate(samples);
    for (int s = 1; s <= 5; ++s)
        for (int t = 0; t < samples; ++t)
            if (std::lround(y[s][t + 1] * channels) !=
                std::lround(occupancy[static_cast<std::size_t>(s) * samples + t] * channels))
                return false;
    if (lists == nullptr) return true;
    const auto same = [](const std::vector<float>& a, int n, const float* b, float count) {
        return n == static_cast<int>(count) && std::equal(a.begin(), a.begin() + n, b);
    };
    return same(lists->opens, lists->numOpens, f_opentimes, f_numopens) &&
           same(lists->closes, lists->numCloses, f_closedtimes, f_numcloses) &&
           same(lists->latencies, lists->numLatencies, f_latencies, f_numlatencies) &&
           same(lists->dwellValue, lists->entries, f_dwtfile[0], static_cast<float>(i_numdwt)) &&
           same(lists->dwellTag, lists->entries, f_dwtfile[1], static_cast<float>(i_numdwt));
}

void BM_PlainDifferenceFiveStates(benchmark::State& state) {
    const PlainModel m = fiveStatePlainModel();
    const int channels = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    std::vector<std::vector<int>> rows(6, std::vector<int>(samples + 1));
    std::vector<float> occupancy(6 * static_cast<std::size_t>(samples));
    plainDifferenceRun(m, channels, samples, rows, occupancy);
    seed1 = 1234.0;
    seed2 = 5678.0;
    seed3 = 9012.0;
    for (auto _ : state) plainDifferenceRun(m, channels, samples, rows, occupancy);
    benchmark::DoNotOptimize(occupancy.data());
}
BENCHMARK(BM_PlainDifferenceFiveStates)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

template <bool keepLists>
void BM_PlainSameDwellsFiveStates(benchmark::State& state) {
    const PlainModel m = fiveStatePlainModel();
    const int channels = static_cast<int>(state.range(0));
    const int samples = static_cast<int>(state.range(1));
    std::vector<std::vector<int>> rows(6, std::vector<int>(samples + 1));
    std::vector<float> occupancy(6 * static_cast<std::size_t>(samples));
    static PlainLists lists;
    setSeeds();
    plainSameDwellsRun<keepLists>(m, channels, samples, rows, occupancy, lists);
    if (!sameAsEngine(channels, samples, keepLists ? &lists : nullptr, occupancy))
        state.SkipWithError("not the engine's dwells");
    setSeeds();
    for (auto _ : state) plainSameDwellsRun<keepLists>(m, channels, samples, rows, occupancy, lists);
    benchmark::DoNotOptimize(occupancy.data());
    benchmark::DoNotOptimize(lists.dwellValue.data());
}
BENCHMARK(BM_PlainSameDwellsFiveStates<false>)
    ->Name("BM_PlainSameDwellsFiveStates")
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PlainSameDwellsFiveStates<true>)
    ->Name("BM_PlainSameDwellsFiveStatesWithLists")
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The yardstick of the Monte Carlo runs above: a plain difference-array loop
// over the engine's own dwells. Every channel goes dwell by dwell from state 1
// with the engine's generator and draws (one for the next state where there
// is a choice, one for the stay), its clock in ms and the engine's boundary
// rule (the first sample not before the end of a dwell, allowing 1e-7 samples
// for rounding). At each end of a dwell it counts -1 for the state left and
// +1 for the state entered (0: none), and the counts are summed once into the
// occupancies of the five states.
//
// A channel walks the whole record, so over a long record each count would
// fall on a new cache line of megabytes of counts: the counts wait, as the
// column and the two states in one word, in a bucket per window of the
// record, and a full bucket is counted at once into its window, which stays
// in the cache meanwhile (without it the loop is several times slower over a
// million samples than over a hundred thousand).
struct PlainCounts {
    static constexpr int window = 1024, bucket = 2048;
    int samples = 0;
    std::vector<int> counts;             // rows 0 (none) .. 5, samples + 1 columns each
    std::vector<std::uint32_t> marks;    // `bucket` per window: column << 8 | left << 4 | entered
    std::vector<int> fill;

    explicit PlainCounts(int n)
        : samples(n), counts(6 * static_cast<std::size_t>(n + 1)),
          marks(static_cast<std::size_t>(n / window + 1) * bucket), fill(n / window + 1) {}
    void count(std::size_t w) {
        for (int i = 0; i < fill[w]; ++i) {
            const std::uint32_t mark = marks[w * bucket + i];
            const std::size_t column = mark >> 8;
            counts[((mark >> 4) & 15u) * (samples + 1) + column] -= 1;
            counts[(mark & 15u) * (samples + 1) + column] += 1;
        }
        fill[w] = 0;
    }
    void mark(long column, int left, int entered) {
        const std::size_t w = static_cast<std::size_t>(column) / window;
        marks[w * bucket + fill[w]] = static_cast<std::uint32_t>(column) << 8 | left << 4 | entered;
        if (++fill[w] == bucket) count(w);
    }
};

void plainLoopRun(const PlainModel& m, int channels, PlainCounts& counts, std::vector<float>& occupancy) {
    UniformStream g;
    if (!g.load()) return;
    const int samples = counts.samples;
    const double perMs = 1.0 / static_cast<double>(adinterval);
    const double total = static_cast<double>(adinterval) * samples;  // ms
    const double end = static_cast<double>(samples);
    std::fill(counts.counts.begin(), counts.counts.end(), 0);
    for (int c = 0; c < channels; ++c) {
        int s = 1;
        double x = 0.0;  // ms
        counts.mark(0, 0, s);
        for (;;) {
            const int n = m.exitCount[s];
            int next = m.exitTo[s][n - 1];
            if (n > 1) {
                const double u = g.next();
                for (int e = n - 2; e >= 0; --e) next = m.cumulative[s][e] > u ? m.exitTo[s][e] : next;
            }
            x -= std::log(g.next()) * m.meanDwell[s];
            if (x > total) {
                counts.mark(samples, s, 0);
                break;
            }
            const double q = x * perMs - 1e-7;  // the first sample not before x
            long last = 0;
            if (q >= end) {
                last = samples;
            } else if (q > 0.0) {
                last = static_cast<long>(q);
                last += static_cast<double>(last) < q;
            }
            counts.mark(last, s, next);
            s = next;
        }
    }
    g.store();
    for (std::size_t w = 0; w < counts.fill.size(); ++w) counts.count(w);
    const float amp = 1.0f / channels;
    for (int s = 1; s <= 5; ++s) {
        int count = 0;
        const int* row = counts.counts.data() + static_cast<std::size_t>(s) * (samples + 1);
        float* out = occupancy.data() + static_cast<std::size_t>(s) * samples;
        for (int t = 0; t < samples; ++t) {
            count += row[t];
            out[t] = static_cast<float>(count) * amp;
        }
    }
}

void BM_PlainLoopFiveStates(benchmark::State& state) {
    const PlainModel m = fiveStatePlainModel();
    const int channels = static_cast<int>(state.range(0));
    PlainCounts counts(static_cast<int>(state.range(1)));
    std::vector<float> occupancy(6 * static_cast<std::size_t>(counts.samples));
    setSeeds();
    plainLoopRun(m, channels, counts, occupancy);
    if (!sameAsEngine(channels, counts.samples, nullptr, occupancy)) state.SkipWithError("not the engine's dwells");
    setSeeds();
    for (auto _ : state) plainLoopRun(m, channels, counts, occupancy);
    benchmark::DoNotOptimize(occupancy.data());
}
BENCHMARK(BM_PlainLoopFiveStates)
    ->Args({1000, 100000})
    ->Args({10000, 100000})
    ->Args({1000, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MonteCarloTwentyStateGridVoltageSteps(benchmark::State& state) {
    fullGridVoltage(100001);
    for (int t = 0; t <= 100001; ++t) fp_stim[0][t] = (t / 20000) % 2 == 0 ? -0.08f : 0.0f;
    // The grid's states have up to four exits: fit for Monte Carlo.
    i_IntegrateMonteCarlo = 1;
    ul_numevents = 1000;
    timeRuns(state, 100000);
}
BENCHMARK(BM_MonteCarloTwentyStateGridVoltageSteps)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Gaussian filter of a full-length trace (2,000,001 samples) at a cut-off
// in Hz (the argument) and a sample interval in microseconds: from a
// three-sample kernel at 20 kHz to the widest accepted half-width.
void BM_GaussianFilterFullTrace(benchmark::State& state) {
    baseState();
    adinterval = static_cast<float>(state.range(1)) / 1000.0f;
    const float fc = static_cast<float>(state.range(0)) / 1000.0f;
    static std::vector<float> source;
    if (source.empty())
        for (int t = 0; t < MAXDATAPTS; ++t)
            source.push_back(static_cast<float>(std::sin(0.001 * t) + 0.3 * std::cos(0.37 * t) + (t / 250000) % 2));
    static std::vector<float> trace(MAXDATAPTS);
    for (auto _ : state) {
        state.PauseTiming();
        trace = source;
        ul_length = MAXDATAPTS;
        state.ResumeTiming();
        GaussianFilter(trace.data(), fc);
    }
    benchmark::DoNotOptimize(trace[1000000]);
}
BENCHMARK(BM_GaussianFilterFullTrace)
    ->Args({20000, 10})
    ->Args({6310, 10})
    ->Args({4240, 10})
    ->Args({3230, 10})
    ->Args({2000, 10})
    ->Args({200, 10})
    ->Args({54, 10})
    ->Args({50, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_SolveQTwentyStates(benchmark::State& state) {
    fullGridVoltage(10);
    for (auto _ : state) benchmark::DoNotOptimize(SolveQ(0, 1));
}
BENCHMARK(BM_SolveQTwentyStates)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ivale
