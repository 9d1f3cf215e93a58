// The trace of an adaptive Runge-Kutta run, every sample, against the matrix
// exponential of the piecewise-constant stimulus: brief pulses after a
// settled stretch, steps of voltage and agonist, transient peaks and output
// in pA across voltage steps, in the grid and the table form.
#include <Eigen/Dense>
#include <vector>

#include "core/integration_run.h"
#include "core/simulation_run.h"
#include "model/grid_links.h"
#include "tests/core/simulation/engine_fixture.h"
#include "tests/core/simulation/exact_occupancies.h"

namespace ivale::enginetest {
namespace {

// Rate from -> to: k (1/s, or 1/(M s) with a drug), times the concentration
// of drug `drug` (1..6, 0 none) and the voltage factor of valence z (0 none).
struct Rate {
    int from, to;
    double k;
    int drug;
    double z;
};

struct Worst {
    double error = 0.0;
    long sample = -1;
    double range = 0.0;  // of the exact output
};

class AdaptiveExact : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        i_IntegrateMonteCarlo = 2;
        i_pApS = 3;
    }

    // The rates on links of the grid (every pair of states a grid link).
    void gridScheme(int count, const std::vector<Rate>& r) {
        states = count;
        rates = r;
        for (const Rate& x : r) {
            const int a = std::min(x.from, x.to), b = std::max(x.from, x.to);
            const int n = linkOf(a, b);
            ASSERT_GT(n, 0) << a << "-" << b;
            gridLink(a, b, x.from < x.to ? x.k : *gridRateOn[n], x.from < x.to ? *gridRateOff[n] : x.k);
            if (x.drug > 0) (*kconc[x.drug])[x.from][x.to] = 1;
            kivolt[x.from][x.to] = x.z != 0.0 ? 1 : 0;
            kvolt1[x.from][x.to] = static_cast<float>(x.z);
        }
    }
    void tableScheme(int count, const std::vector<Rate>& r) {
        i_ModelInterface = 0;
        states = count;
        rates = r;
        for (const Rate& x : r) {
            Tk[x.from][x.to] = static_cast<float>(x.k);
            if (x.drug > 0) (*Tkc[x.drug])[x.from][x.to] = 1;
            Tkvi[x.from][x.to] = x.z != 0.0 ? 1 : 0;
            Tkv1[x.from][x.to] = static_cast<float>(x.z);
        }
    }
    // Stimulus row `row` at `value` over samples [from, to).
    static void stim(int row, long from, long to, float value) {
        for (long t = from; t < to; ++t) fp_stim[row][t] = value;
    }

    // Output of one occupancy at sample t in the unit of the run, written out
    // from its definition.
    double factor(int s, long t) const {
        if (!monitoredstate[s]) return 0.0;
        if (i_pApS != 2) return 1.0;
        return (static_cast<double>(fp_stim[0][t]) - f_voltage_rev / 1000.0) * i_valence * conductance[s] *
               ul_numevents;
    }

    // Runs `samples` samples at the given precision and compares every sample
    // of the trace with the exact output.
    Worst runAndCompare(long samples, float precision) {
        f_integrationsteps_RK5 = precision;
        fourstate(static_cast<int>(samples));
        Worst w;
        EXPECT_EQ(RK5_DATA, 2);
        if (RK5_DATA != 2) return w;
        expectStoredPointsSpaced(samples);
        const RateOf rate = [this](int i, int j, double v, const double* c) {
            double sum = 0.0;
            for (const Rate& x : rates)
                if (x.from == i && x.to == j)
                    sum += x.k * (x.drug > 0 ? c[x.drug] : 1.0) * (x.z != 0.0 ? voltageFactorAt(x.z, v) : 1.0);
            return sum;
        };
        Eigen::VectorXd p0(states);
        for (int s = 1; s <= states; ++s) p0(s - 1) = f_initialconditions[s];
        double lo = HUGE_VAL, hi = -HUGE_VAL;
        forEachExactSample(states, rate, p0, samples - 1, adinterval, [&](long t, const Eigen::VectorXd& p) {
            double exact = 0.0;
            for (int s = 1; s <= states; ++s) exact += factor(s, t) * p(s - 1);
            lo = std::min(lo, exact);
            hi = std::max(hi, exact);
            const double error = std::fabs(fp_output[t] - exact);
            if (error > w.error) {
                w.error = error;
                w.sample = t;
            }
        });
        w.range = hi - lo;
        return w;
    }

    // At the default precision every sample within 1e-3 of exact, at 5e-6
    // within 1e-4 (output in pA: that fraction of the trace's range).
    void expectExactAtBothPrecisions(long samples) {
        for (const auto& [precision, tolerance] : {std::pair{5e-4f, 1e-3}, std::pair{5e-6f, 1e-4}}) {
            const Worst w = runAndCompare(samples, precision);
            const double allowed = i_pApS == 2 ? tolerance * w.range : tolerance;
            EXPECT_LT(w.error, allowed) << "precision " << precision << ": at sample " << w.sample;
        }
    }

    // The stored points: the start at 0, then each more than one sample after
    // the one before, the end of the sweep last; the trace's cut keeps them.
    static void expectStoredPointsSpaced(long samples) {
        ASSERT_GE(kount, 2);
        EXPECT_EQ(fp_x[1], 0.0f);
        for (int p = 2; p < kount; ++p)
            ASSERT_GT(fp_x[p] - fp_x[p - 1], adinterval * 0.999f) << "point " << p << " at " << fp_x[p];
        EXPECT_NEAR(fp_x[kount], samples * adinterval, 1e-6 * samples * adinterval);
        EXPECT_GT(fp_x[kount], fp_x[kount - 1]);
        EXPECT_EQ(RKnumpts, kount);
    }

    int states = 0;
    std::vector<Rate> rates;
};

// C <-> O, binding 1e8 /M/s on drug 1, closing 500 /s: a 1 mM pulse at 1 ms
// and the same pulse at 80 ms, after the response has settled, from one
// sample to half a millisecond long.
TEST_F(AdaptiveExact, BriefPulseAfterASettledStretchIsFollowed) {
    gridScheme(2, {{1, 2, 1e8, 1, 0.0}, {2, 1, 500.0, 0, 0.0}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    for (const long width : {1L, 2L, 10L, 50L}) {
        SCOPED_TRACE(width);
        std::fill(fp_stim[1], fp_stim[1] + 10001, 0.0f);
        stim(1, 100, 100 + width, 1e-3f);
        stim(1, 8000, 8000 + width, 1e-3f);
        expectExactAtBothPrecisions(10000);
    }
}

// Three states in the table form with drug 3 and the voltage: after 120 ms
// at rest a one-sample agonist pulse, then a three-sample voltage pulse.
TEST_F(AdaptiveExact, OneSamplePulsesOfAgonistAndVoltageAfterRest) {
    tableScheme(3, {{1, 2, 2e8, 3, 0.0}, {2, 1, 3000.0, 0, 0.0}, {2, 3, 20000.0, 0, 0.0}, {3, 2, 800.0, 0, -0.4}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[3] = 1;
    stim(0, 0, 20001, -0.07f);
    stim(0, 16000, 16003, 0.03f);
    stim(3, 300, 305, 5e-4f);
    stim(3, 12000, 12001, 5e-4f);
    expectExactAtBothPrecisions(20000);
    EXPECT_EQ(RK5_delay, 300);
}

// The five-state agonist scheme under steps of agonist and voltage and a
// pair of brief agonist pulses: no ringing at any change, and no open
// probability below 0 before a pulse.
TEST_F(AdaptiveExact, StepsOfAgonistAndVoltageAndPairedPulsesDoNotRing) {
    fiveStateAgonist();
    states = 5;
    for (const AgonistRate& r : agonistRates) rates.push_back({r.from, r.to, r.k, r.drug ? 1 : 0, r.z});
    f_initialconditions[1] = 1.0f;
    stim(0, 0, 6001, -0.06f);
    stim(0, 1500, 4000, 0.04f);
    stim(1, 500, 2500, 1e-5f);
    stim(1, 3000, 3020, 1e-3f);
    stim(1, 3100, 3120, 1e-3f);
    expectExactAtBothPrecisions(6000);
    for (int t = 0; t < 6000; ++t) ASSERT_GE(fp_output[t], -1e-5f) << t;
}

// C -> O -> I with constant rates (2000, 100, 300, 10 /s) from closed: the
// peak stands where and as high as it is.
TEST_F(AdaptiveExact, TransientPeakIsNotClipped) {
    gridScheme(3, {{1, 2, 2000.0, 0, 0.0}, {2, 1, 100.0, 0, 0.0}, {2, 3, 300.0, 0, 0.0}, {3, 2, 10.0, 0, 0.0}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    expectExactAtBothPrecisions(2000);
    runAndCompare(2000, 5e-4f);
    const long peak = std::max_element(fp_output, fp_output + 2000) - fp_output;
    EXPECT_NEAR(peak, 110, 2);
    EXPECT_NEAR(fp_output[peak], 0.69311, 1e-3);
}

// Four states in the table form with voltage-dependent rates: a voltage step
// opens and inactivates, a step back recovers.
TEST_F(AdaptiveExact, TransientPeakOfAVoltageStep) {
    tableScheme(4, {{1, 2, 4000.0, 0, 0.6},
                    {2, 1, 300.0, 0, -0.6},
                    {2, 3, 6000.0, 0, 0.4},
                    {3, 2, 500.0, 0, -0.4},
                    {3, 4, 2500.0, 0, 0.1},
                    {4, 3, 2.0, 0, 0.0},
                    {4, 2, 20.0, 0, -0.3}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[3] = 1;
    stim(0, 0, 3001, -0.09f);
    stim(0, 300, 1500, 0.01f);
    expectExactAtBothPrecisions(3000);
}

// 1000 channels of 20 pS, reversal 0 mV, in pA across voltage steps
// -80 -> +20 -> -80 mV: the current jumps with the voltage at its sample.
TEST_F(AdaptiveExact, CurrentFollowsVoltageStepsInPicoamperes) {
    gridScheme(2, {{1, 2, 1000.0, 0, 0.8}, {2, 1, 300.0, 0, -0.8}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    conductance[2] = 20.0f;
    ul_numevents = 1000;
    f_voltage_rev = 0.0f;
    i_valence = 1;
    i_pApS = 2;
    stim(0, 0, 3001, -0.08f);
    stim(0, 500, 2000, 0.02f);
    expectExactAtBothPrecisions(3000);
}

// Two open levels (10 and 25 pS), reversal +10 mV, negative valence, 250
// channels, a drug step between the open levels and four voltage levels.
TEST_F(AdaptiveExact, CurrentOfTwoOpenLevelsAcrossVoltageAndDrugSteps) {
    tableScheme(3, {{1, 2, 800.0, 0, 0.7}, {2, 1, 200.0, 0, -0.5}, {2, 3, 3e6, 2, 0.0}, {3, 2, 600.0, 0, 0.0}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = monitoredstate[3] = 1;
    conductance[2] = 10.0f;
    conductance[3] = 25.0f;
    ul_numevents = 250;
    f_voltage_rev = 10.0f;
    i_valence = -1;
    i_pApS = 2;
    stim(0, 0, 400, -0.1f);
    stim(0, 400, 1200, -0.02f);
    stim(0, 1200, 1800, 0.04f);
    stim(0, 1800, 3501, -0.06f);
    stim(2, 800, 2200, 1e-3f);
    expectExactAtBothPrecisions(3500);
}

// C -> O 20 /s, O -> C 10 /s from closed over 5000 samples: points many
// samples apart.
TEST_F(AdaptiveExact, SlowTwoStateRise) {
    gridScheme(2, {{1, 2, 20.0, 0, 0.0}, {2, 1, 10.0, 0, 0.0}});
    f_initialconditions[1] = 1.0f;
    monitoredstate[2] = 1;
    expectExactAtBothPrecisions(5000);
}

// All 20 states and 31 links of the grid, every rate voltage dependent, two
// monitored states, under steps of the voltage.
TEST_F(AdaptiveExact, TwentyStatesUnderVoltageSteps) {
    std::vector<Rate> r;
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower, b = gridLinks[n].higher;
        r.push_back({a, b, 200.0 + 37.0 * n, 0, 0.8});
        r.push_back({b, a, 150.0 + 23.0 * n, 0, -0.6});
    }
    gridScheme(20, r);
    f_initialconditions[1] = 1.0f;
    monitoredstate[7] = monitoredstate[20] = 1;
    for (long t = 0; t <= 20000; ++t) fp_stim[0][t] = (t / 4000) % 2 == 0 ? -0.08f : 0.0f;
    expectExactAtBothPrecisions(20000);
}

}  // namespace
}  // namespace ivale::enginetest
