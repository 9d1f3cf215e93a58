// Speed of the single-channel panel's fits, as its Fit buttons run them on
// the program's panels (headless): the dwell-time fit of three components
// to 10,000 open times (0.1, 1 and 10 ms; 20, 30 and 50 %) between 0.2 and
// 50 ms from the panel's defaults, free (its limits far from the maximum)
// and with Tau1 kept to 0.4 ms or more (a limit that binds the component in
// the order the start gives); and the two-Lorentzian fit of a spectrum of
// 512 points (corners of 0.05 and 1 kHz, the scatter of 50 segments), free
// and with Fc2 kept to 0.13 kHz or less. Eight starts each (data sets and
// start simplices): the time per fit is the time divided by eight, and
// `evaluations_per_fit` the evaluations box's count at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/program_start.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/fit_state.h"
#include "shared/panels.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "singlechannel/variance_state.h"
#include "tests/run_seeds.h"

namespace {

using namespace ivale;

constexpr int STARTS = 8;

std::vector<float> exponentialDwells(int n, unsigned seed) {
    const double taus[3] = {0.1, 1.0, 10.0}, weights[3] = {0.2, 0.3, 0.5};
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        double u = uniform(generator), acc = 0.0;
        int c = 0;
        while (c < 2 && u > (acc += weights[c])) ++c;
        std::exponential_distribution<double> dwell(1.0 / taus[c]);
        out.push_back(static_cast<float>(dwell(generator)));
    }
    return out;
}

void dwellFits(benchmark::State& state, double tau1Lower) {
    benchstart::startProgramOnce(nullptr);
    double evaluations = 0.0;
    for (auto _ : state) {
        for (int start = 0; start < STARTS; ++start) {
            const std::vector<float> dwells = exponentialDwells(10000, 40u + start);
            std::copy(dwells.begin(), dwells.end(), f_opentimes);
            f_numopens = static_cast<float>(dwells.size());
            for (int r = 1; r <= 5; ++r) {
                sc_hiloparameter[r][0] = r % 2 ? 0.01 : 0.001;
                sc_hiloparameter[r][1] = r % 2 ? 100000.0 : 100.0;
            }
            sc_hiloparameter[1][0] = tau1Lower;
            FITLIMITS = 1;
            FIXED = 0;
            for (int i = 1; i <= MAX_SC_COMPONENTS; ++i) {
                *sc_taus[i] = 0.0f;
                *sc_areas[i] = 0.0f;
            }
            sc_numiterations = 500;
            sc_numrestarts = 5;
            sc_tolerance = 1e-6f;
            i_workinghistogram = 0;
            SetSCFitValues();
            const int h = panelHandleSC;
            ui::setCtrlVal(h, SC_WORKHIST, 0);
            ui::setCtrlVal(h, SC_XMIN, 0.2f);
            ui::setCtrlVal(h, SC_XMAX, 50.0f);
            ui::test::userSetValue(h, SC_TAUON2, 1);
            ui::test::userSetValue(h, SC_TAUON3, 1);
            testing::useRunSeeds(start);
            ui::test::fireEvent(h, SC_FIT, ui::EVENT_COMMIT);
            int shown = 0;
            ui::getCtrlVal(h, SC_EVALS, shown);
            evaluations += shown;
        }
    }
    state.counters["evaluations_per_fit"] =
        benchmark::Counter(evaluations / STARTS, benchmark::Counter::kAvgIterations);
}

void BM_DwellFitThreeComponentsFree(benchmark::State& state) { dwellFits(state, 0.01); }
BENCHMARK(BM_DwellFitThreeComponentsFree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DwellFitThreeComponentsTau1AtLeast04(benchmark::State& state) { dwellFits(state, 0.4); }
BENCHMARK(BM_DwellFitThreeComponentsTau1AtLeast04)->Unit(benchmark::kMillisecond)->Iterations(1);

void lorentzianFits(benchmark::State& state, double fc2Upper) {
    benchstart::startProgramOnce(nullptr);
    constexpr int M = 512;
    double evaluations = 0.0;
    for (auto _ : state) {
        for (int start = 0; start < STARTS; ++start) {
            std::mt19937 generator(21 + start);
            std::gamma_distribution<double> scatter(50.0, 1.0 / 50.0);
            for (int j = 0; j < M; ++j) {
                const double x = 0.01 * (j + 1);
                fit_frequency[j] = static_cast<float>(x);
                fit_spectrum3[j] =
                    static_cast<float>((0.05 / (1.0 + (x / 0.05) * (x / 0.05)) + 0.002 / (1.0 + x * x)) * scatter(generator));
            }
            const double limits[5][2] = {{0, 0}, {0.001, 10.0}, {1e-12, 1.0}, {0.001, fc2Upper}, {1e-12, 1.0}};
            for (int p = 1; p <= 4; ++p) {
                spec_hiloparameter[p][0] = limits[p][0];
                spec_hiloparameter[p][1] = limits[p][1];
            }
            FITLIMITS = 1;
            FIXED = 0;
            expmodel = -8;
            numiterations = 300;
            fractolerance = 1e-6;
            SetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
            const int sp = panelHandleSpec;
            numspecdatapts = i_numspectralpts = M;
            firstspecfitentry = 0;
            SPECDATA = 2;
            ui::setCtrlVal(sp, SPEC_DISPLAY, 3);
            ui::setCtrlVal(sp, SPEC_TWOCOMP, 1);
            ui::setCtrlVal(sp, SPEC_FC1, 0.1f);
            ui::setCtrlVal(sp, SPEC_FC2, 2.0f);
            ui::setCtrlVal(sp, SPEC_G01, 0.1f);
            ui::setCtrlVal(sp, SPEC_G02, 0.1f);
            testing::useRunSeeds(start);
            ui::test::fireEvent(sp, SPEC_FIT, ui::EVENT_COMMIT);
            evaluations += numeval;
        }
    }
    state.counters["evaluations_last_run"] =
        benchmark::Counter(evaluations / STARTS, benchmark::Counter::kAvgIterations);
}

void BM_TwoLorentzianFitFree(benchmark::State& state) { lorentzianFits(state, 10.0); }
BENCHMARK(BM_TwoLorentzianFitFree)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwoLorentzianFitFc2AtMost013(benchmark::State& state) { lorentzianFits(state, 0.13); }
BENCHMARK(BM_TwoLorentzianFitFc2AtMost013)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
