// Speed of the curve fits: a double-exponential fit to 17,000 points, as the
// analysis panel runs it (loader, then numrestarts + 1 simplex runs); the
// Analyze button's one-exponential fit of a long decay (evaluations and time
// per fit over ten starts); the Analyze button's two-exponential fits of
// noisy records (twenty starts per shape); a Hill fit held at its upper
// limit, Hill fits whose EC50 limit binds (48 noise draws), and Hill fits of
// exactly flat points (forty starts); a free waveform
// fit of three states under a drug pulse (ten starts), and of four states
// with desensitisation (seven starts). Every benchmark of several starts
// reports the evaluations per fit (numeval summed over the fit's runs) and
// how its starts ended; the time per fit is the time divided by the starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/fit_doubts.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "core/simulation_run.h"
#include "core/startup.h"
#include "engine/random_numbers.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "shared/model_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_command_steps.h"
#include "wavefit/wave_simplex.h"
#include "tests/analysis/bounded_hill.h"
#include "tests/analysis/long_decay_record.h"
#include "tests/analysis/two_exponential_minimum.h"
#include "tests/analysis/two_exponential_record.h"
#include "tests/run_seeds.h"
#include "tests/wavefit/four_state_scheme.h"
#include "bench/wave_fit_runs.h"

namespace {

using namespace ivale;
using benchfit::waveFitRuns;

// The analysis panel's fit settings as the program starts: no fit start or
// dual speed, 300 iterations, 2 restarts, tolerance 1e-6, limits and fixed
// parameters off.
void useDefaultFitSettings() {
    startfitpts = 0;
    DUALFIT = 0;
    numiterations = 300;
    numrestarts = 2;
    fractolerance = 1e-6;
    FITLIMITS = 0;
    FIXED = 0;
}

void prepareDoubleExponential() {
    ul_length = 20000;
    adinterval = 0.01f;
    for (int k = 0; k < ul_length; k++) {
        const double t = k * static_cast<double>(adinterval) - 1.0;
        fp_output[k] = static_cast<float>(t < -1e-6 ? 0.0 : -30.0 * std::exp(-t / 1.0) - 20.0 * std::exp(-t / 20.0) + 2.0);
    }
    baseline = 0.0f;
    expmodel = 2;
    ipeakposition = 100;
    numfitpts = MAXFITPTS;
    parse = 1;
    useDefaultFitSettings();
    AUTOFITPARMS = 0;
    fvparameters[1] = -60.0;
    fvparameters[2] = 2.0;
    fvparameters[3] = -40.0;
    fvparameters[4] = 40.0;
    fvparameters[5] = 4.0;
}

// numrestarts + 1 runs from the loaded points, as the analysis panel makes
// them; numeval summed over the runs into `evaluations`.
int fitRuns(CurveFit& fit, double& evaluations) {
    int count = 0;
    const int result = simplexRuns(fit, 2, numrestarts + 2, &count);
    evaluations += count;
    return result;
}

void BM_DoubleExponentialFit17000(benchmark::State& state) {
    double evaluations = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        prepareDoubleExponential();
        seed1 = 1234.0;
        seed2 = 5678.0;
        seed3 = 9012.0;
        state.ResumeTiming();
        CurveFit fit;
        loadfitarray(fit);
        fitRuns(fit, evaluations);
        benchmark::DoNotOptimize(tau2);
    }
    state.counters["tau1"] = tau1;
    state.counters["tau2"] = tau2;
    state.counters["points"] = numfitpts;
    state.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DoubleExponentialFit17000)->Unit(benchmark::kMillisecond);

void BM_DoubleExponentialObjective17000(benchmark::State& state) {
    prepareDoubleExponential();
    CurveFit fit;
    loadfitarray(fit);
    const auto objective = curveObjective(fit);
    std::vector<double> point = fit.start.points[0];
    for (auto _ : state) {
        double value = objective(point);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DoubleExponentialObjective17000)->Unit(benchmark::kMicrosecond);

// The long decay, measured and fitted as the Analyze button does with its
// default fit settings.
void prepareLongDecay() {
    testing::writeLongDecayRecord();
    analyzebaseline(10000, 50000);
    analyzepeak(fp_output, 5000, 99000, baseline, 1.0f);
    analyzerisetime();
    analyzefracdecay();
    expmodel = 1;
    useDefaultFitSettings();
    AUTOFITPARMS = 1;
    const double limits[4][2] = {{0.0, 0.0}, {0.01, 100000.0}, {0.01, 10000.0}, {0.01, 1000.0}};
    for (int p = 1; p <= 3; ++p) {
        hiloparameter[p][0] = limits[p][0];
        hiloparameter[p][1] = limits[p][1];
    }
}

// Ten starts of the fit (evaluations and time per fit: divide the time by
// ten); `converged` counts the starts that reported result 1, `atTheMinimum`
// those that ended with the time constant of the minimum (about 200 ms).
void longDecayFits(benchmark::State& state, int fitParse, int points) {
    prepareLongDecay();
    double evaluations = 0.0, converged = 0.0, atTheMinimum = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            testing::useRunSeeds(k);
            amplitude1 = -50.0;
            tau1 = 1.0;
            offset = 0.0;
            parse = fitParse;
            numfitpts = points;
            CurveFit fit;
            loadfitarray(fit);
            converged += fitRuns(fit, evaluations) == 1;
            atTheMinimum += std::fabs(tau1 / 200.0 - 1.0) < 0.01;
        }
    }
    state.counters["evaluations_per_fit"] = benchmark::Counter(evaluations / 10.0, benchmark::Counter::kAvgIterations);
    state.counters["converged_of_10"] = benchmark::Counter(converged, benchmark::Counter::kAvgIterations);
    state.counters["at_minimum_of_10"] = benchmark::Counter(atTheMinimum, benchmark::Counter::kAvgIterations);
}

void BM_LongDecayTenFitsParse59(benchmark::State& state) { longDecayFits(state, 59, 17000); }
BENCHMARK(BM_LongDecayTenFitsParse59)->Unit(benchmark::kMillisecond);

void BM_LongDecayTenFitsOneMillionAsked(benchmark::State& state) { longDecayFits(state, 20, 1000000); }
BENCHMARK(BM_LongDecayTenFitsOneMillionAsked)->Unit(benchmark::kMillisecond);

// The dose-response panel's Hill fit as it opens: its default limits in
// force (Max at most 2), seeds EC50 0.1 mM, slope 1, Max 1, Min 0, 1000
// iterations, 2 restarts, tolerance 1e-6.
constexpr double HILL_LIMITS[5][2] = {{0.0, 0.0}, {1e-12, 0.01}, {0.1, 5.0}, {0.0, 2.0}, {0.0, 1.0}};

void useHillFitSettings() {
    expmodel = 6;
    FITLIMITS = 1;
    FIXED = 0;
    numiterations = 1000;
    numrestarts = 2;
    fractolerance = 1e-6;
    for (int p = 1; p <= 4; ++p) {
        hiloparameter[p][0] = HILL_LIMITS[p][0];
        hiloparameter[p][1] = HILL_LIMITS[p][1];
    }
    DR_EC50 = 0.0001;
    DR_Hill_Slope = 1.0;
    DR_Maximum = 1.0;
    DR_Minimum = 0.0;
}

// Twelve points rising from 1 to about 2 (a Hill curve to 2.01 with noise),
// fitted as the dose-response panel's Fit button does (numrestarts + 3 runs)
// with the default limits, which hold Max at 2.
void BM_HillFitHeldAtItsUpperLimit(benchmark::State& state) {
    std::mt19937 generator(31);
    std::normal_distribution<double> noise(0.0, 0.003);
    numfitpts = 12;
    for (int k = 0; k < numfitpts; ++k) {
        const double conc = 1e-7 * std::pow(1e3, k / 11.0);
        fitarray[0][k] = static_cast<float>(conc);
        fitarray[1][k] = static_cast<float>(1.0 + 1.01 / (1.0 + std::pow(1e-5 / conc, 2.0)) + noise(generator));
    }
    double evaluations = 0.0;
    for (auto _ : state) {
        useHillFitSettings();
        testing::useRunSeeds(0);
        CurveFit fit;
        takeFitPoints(fit, 6);
        firstvertex(fit, 1);
        int count = 0;
        simplexRuns(fit, 1, numrestarts + 3, &count);
        evaluations += count;
        benchmark::DoNotOptimize(DR_Maximum);
    }
    state.counters["evaluations"] = benchmark::Counter(evaluations, benchmark::Counter::kAvgIterations);
    state.counters["max"] = DR_Maximum;
}
BENCHMARK(BM_HillFitHeldAtItsUpperLimit)->Unit(benchmark::kMillisecond);

// Twelve points from EC50 10 uM (slope 1, 0.1 to 0.9, noise 0.01), 48 noise
// draws, fitted as the dose-response panel's Fit button does with the EC50
// limit raised to 30 uM, which binds: `one_point_of_48` counts the fits whose
// boxes (the Hill globals) are the point the curve and SS/pt come from
// (column 0), within every limit; `within_1pct_of_48` those whose sum of
// squares at the boxes' values is within 1 % of the least within the limits
// (a grid apart from the engine, bounded_hill.h), `worst_ratio` the largest
// ratio of the two; `held_named_of_48` those whose warning names EC50 at its
// lower limit; `false_limit_of_48` those that say "iteration limit reached"
// with evaluations to spare.
void BM_HillFitBindingEc50LimitFortyEightDraws(benchmark::State& state) {
    constexpr double LOWER = 3e-5;
    double evaluations = 0.0, onePoint = 0.0, within = 0.0, worst = 0.0, named = 0.0, falseLimit = 0.0;
    for (auto _ : state) {
        for (int draw = 0; draw < 48; ++draw) {
            std::mt19937 generator(100 + draw);
            std::normal_distribution<double> noise(0.0, 0.01);
            numfitpts = 12;
            std::vector<double> x, y;
            for (int k = 0; k < numfitpts; ++k) {
                const double conc = 1e-7 * std::pow(1e3, k / 11.0);
                fitarray[0][k] = static_cast<float>(conc);
                fitarray[1][k] = static_cast<float>(0.1 + 0.8 / (1.0 + 1e-5 / conc) + noise(generator));
                x.push_back(fitarray[0][k]);
                y.push_back(fitarray[1][k]);
            }
            useHillFitSettings();
            hiloparameter[1][0] = LOWER;
            testing::useRunSeeds(draw);
            CurveFit fit;
            takeFitPoints(fit, 6);
            firstvertex(fit, 1);
            int count = 0;
            const int result = simplexRuns(fit, 1, numrestarts + 3, &count);
            evaluations += count;
            extract(fit, result);
            const int lastRun = numeval;
            const std::string warning = fitDoubtText(curveFitDoubts(fit, result, hiloparameter), 6);
            const double shown[4] = {DR_EC50, DR_Hill_Slope, DR_Maximum, DR_Minimum};
            bool same = true;
            for (int p = 1; p <= 4; ++p)
                same = same && shown[p - 1] == fit.readOut()[p - 1] && shown[p - 1] >= hiloparameter[p][0] &&
                       shown[p - 1] <= hiloparameter[p][1];
            onePoint += same;
            double squares = 0.0;
            for (int k = 0; k < numfitpts; ++k) {
                const double model = shown[3] + std::fabs(shown[2] - shown[3]) / (1.0 + std::pow(shown[0] / x[k], shown[1]));
                squares += (model - y[k]) * (model - y[k]);
            }
            const double least = fittest::leastHillWithinLimits(x, y, LOWER, hiloparameter[1][1], 60).squares;
            within += squares <= 1.01 * least;
            worst = std::max(worst, squares / least);
            named += warning.find("EC50 at its lower limit") != std::string::npos;
            falseLimit += warning.find("iteration limit reached") != std::string::npos && lastRun <= numiterations;
        }
    }
    state.counters["evaluations_per_fit"] = benchmark::Counter(evaluations / 48.0, benchmark::Counter::kAvgIterations);
    state.counters["one_point_of_48"] = benchmark::Counter(onePoint, benchmark::Counter::kAvgIterations);
    state.counters["within_1pct_of_48"] = benchmark::Counter(within, benchmark::Counter::kAvgIterations);
    state.counters["worst_ratio"] = worst;
    state.counters["held_named_of_48"] = benchmark::Counter(named, benchmark::Counter::kAvgIterations);
    state.counters["false_limit_of_48"] = benchmark::Counter(falseLimit, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HillFitBindingEc50LimitFortyEightDraws)->Unit(benchmark::kMillisecond)->Iterations(1);

// C1 <-> C2 <-> O3 with binding of drug 1 under a pulse of 100 uM, its open
// state's response at 1e6 M-1 s-1, 50, 400 and 200 s-1 in slot 1; the free
// fit of the four rates from 2.5e6, 20, 150 and 500 (three runs of at most
// 300 evaluations, tolerance 1e-5), from ten starts.
float drugPulse(int i) { return i >= 40 && i < 440 ? 1e-4f : 0.0f; }

void setThreeStates(double kon, double koff, double beta, double alpha) {
    const int first = gridLinkBetween(1, 2), second = gridLinkBetween(2, 3);
    *gridRateOn[first] = kon;
    *gridRateOff[first] = koff;
    *gridRateOn[second] = beta;
    *gridRateOff[second] = alpha;
}

void prepareThreeStates() {
    initSharedState();
    resetWaveFitSettings();
    testing::useBindingScheme(0.05f);
    for (int s = 1; s <= 3; ++s) *stateSwitch[s] = iSonoff[s] = 1;
    setThreeStates(1e6, 50.0, 400.0, 200.0);
    testing::loadPulseResponse(1000, 900, drugPulse);
    expmodel = 10;
    fractolerance = 1e-5;
    wave_numiterations = 300;
    wave_numrestarts = 3;
    FITRATE = 1;
    FITSTIM = 0;
}

void BM_FreeWaveformFitOfThreeStatesTenStarts(benchmark::State& state) {
    prepareThreeStates();
    // The slot's stimulus as the fit's working stimulus, as Start takes it.
    prepareWorkingStimulus();
    WAVEFORMFITTING = 1;
    double evaluations = 0.0, converged = 0.0, atTheTruth = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) {
            testing::useRunSeeds(k);
            setThreeStates(2.5e6, 20.0, 150.0, 500.0);
            WaveFit fit;
            converged += waveFitRuns(fit, evaluations) == 1;
            atTheTruth += std::fabs(K1on / 1e6 - 1.0) < 0.01 && std::fabs(K2off / 200.0 - 1.0) < 0.01;
        }
    }
    WAVEFORMFITTING = 0;
    state.counters["evaluations_per_fit"] = benchmark::Counter(evaluations / 10.0, benchmark::Counter::kAvgIterations);
    state.counters["converged_of_10"] = benchmark::Counter(converged, benchmark::Counter::kAvgIterations);
    state.counters["at_truth_of_10"] = benchmark::Counter(atTheTruth, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FreeWaveformFitOfThreeStatesTenStarts)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Analyze button's fit of two exponentials (default settings) on each
// record shape (two_exponential_record.h), from twenty starts:
// `converged_of_20` counts the starts that reported result 1,
// `at_minimum_of_20` those within a thousandth of the least-squares minimum
// in the sum of squares (found by variable projection), `marked_of_20` those
// whose doubts mark them not to be trusted, `false_of_20` those that reported
// result 1 away from the minimum without a mark.
void BM_TwoExponentialRecordTwentyStarts(benchmark::State& state) {
    testing::loadTwoExponentialRecord(testing::TWO_EXPONENTIAL_SHAPES[state.range(0)]);
    std::vector<double> x(fitarray[0], fitarray[0] + numfitpts), y(fitarray[1], fitarray[1] + numfitpts);
    const double least = fittest::twoExponentialMinimum(x, y).squares;
    double evaluations = 0.0, converged = 0.0, atTheMinimum = 0.0, marked = 0.0, falseClaims = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < 20; ++k) {
            testing::useRunSeeds(k);
            testing::useTwoExponentialSettings();
            offset = 0.0;
            CurveFit fit;
            loadfitarray(fit);
            const int result = fitRuns(fit, evaluations);
            const bool atMinimum = fitsumofsquares < 1.001 * least;
            const bool doubted = curveFitDoubts(fit, result, hiloparameter).any();
            converged += result == 1;
            atTheMinimum += atMinimum;
            marked += doubted;
            falseClaims += result == 1 && !atMinimum && !doubted;
        }
    }
    state.counters["evaluations_per_fit"] = benchmark::Counter(evaluations / 20.0, benchmark::Counter::kAvgIterations);
    state.counters["converged_of_20"] = benchmark::Counter(converged, benchmark::Counter::kAvgIterations);
    state.counters["at_minimum_of_20"] = benchmark::Counter(atTheMinimum, benchmark::Counter::kAvgIterations);
    state.counters["marked_of_20"] = benchmark::Counter(marked, benchmark::Counter::kAvgIterations);
    state.counters["false_of_20"] = benchmark::Counter(falseClaims, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TwoExponentialRecordTwentyStarts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// Twelve points of exactly 0.5 fitted as the dose-response panel's Fit button
// does (numrestarts + 3 runs, default limits and seeds) from forty starts:
// `held_of_40` counts the fits whose doubts name a parameter held by a limit,
// `marked_of_40` those marked not to be trusted at all.
void BM_FlatDoseResponseFortyStarts(benchmark::State& state) {
    numfitpts = 12;
    for (int k = 0; k < numfitpts; ++k) {
        fitarray[0][k] = static_cast<float>(1e-7 * std::pow(1e3, k / 11.0));
        fitarray[1][k] = 0.5f;
    }
    double evaluations = 0.0, held = 0.0, marked = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < 40; ++k) {
            useHillFitSettings();
            testing::useRunSeeds(k);
            CurveFit fit;
            takeFitPoints(fit, 6);
            firstvertex(fit, 1);
            int count = 0;
            const int result = simplexRuns(fit, 1, numrestarts + 3, &count);
            evaluations += count;
            extract(fit, result);
            const FitDoubts doubts = curveFitDoubts(fit, result, HILL_LIMITS);
            held += !doubts.held.empty();
            marked += doubts.any();
        }
    }
    state.counters["evaluations_per_fit"] = benchmark::Counter(evaluations / 40.0, benchmark::Counter::kAvgIterations);
    state.counters["held_of_40"] = benchmark::Counter(held, benchmark::Counter::kAvgIterations);
    state.counters["marked_of_40"] = benchmark::Counter(marked, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlatDoseResponseFortyStarts)->Unit(benchmark::kMillisecond)->Iterations(1);

// The free fit of the six rates of the four-state scheme
// (four_state_scheme.h) with the fit panel set to 1500 evaluations, 4
// restarts and a tolerance of 1e-10, from its seven starts under the
// two pulses: `converged_of_7` counts the starts that reported result 1,
// `at_truth_of_7` those that ended within a percent of every true rate,
// `plateau_of_7` those that ended with a rate other than the binding rate
// beyond the sampling (a time constant below the 0.1 ms sample interval),
// `unmarked_plateau_of_7` those of them whose result was not marked.
void BM_FreeWaveformFitOfFourStatesSevenStarts(benchmark::State& state) {
    double evaluations = 0.0, converged = 0.0, atTheTruth = 0.0, plateaus = 0.0, unmarked = 0.0;
    for (auto _ : state) {
        for (const testing::FourStateStart& start : testing::FOUR_STATE_STARTS) {
            initSharedState();
            resetWaveFitSettings();
            testing::writeFourStateScheme(testing::FOUR_STATE_PROTOCOLS[start.protocol]);
            expmodel = 10;
            FITRATE = 1;
            FITSTIM = 0;
            prepareWorkingStimulus();
            WAVEFORMFITTING = 1;
            testing::useRunSeeds(start.k);
            double rates[6];
            testing::fourStateStart(start.k, rates);
            testing::setFourStateRates(rates);
            WaveFit fit;
            const int result = waveFitRuns(fit, evaluations);
            testing::getFourStateRates(rates);
            bool truth = true, plateau = false;
            for (int r = 0; r < 6; ++r) {
                truth = truth && std::fabs(rates[r] / testing::FOUR_STATE_TRUTH[r] - 1.0) < 0.01;
                plateau = plateau || (r > 0 && rates[r] > 1000.0 / adinterval);
            }
            converged += result == 1;
            atTheTruth += truth;
            plateaus += plateau;
            unmarked += plateau && !waveFitVerdict(fit, result).any();
            WAVEFORMFITTING = 0;
        }
    }
    state.counters["evaluations_per_fit"] = benchmark::Counter(evaluations / 7.0, benchmark::Counter::kAvgIterations);
    state.counters["converged_of_7"] = benchmark::Counter(converged, benchmark::Counter::kAvgIterations);
    state.counters["at_truth_of_7"] = benchmark::Counter(atTheTruth, benchmark::Counter::kAvgIterations);
    state.counters["plateau_of_7"] = benchmark::Counter(plateaus, benchmark::Counter::kAvgIterations);
    state.counters["unmarked_plateau_of_7"] = benchmark::Counter(unmarked, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FreeWaveformFitOfFourStatesSevenStarts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
