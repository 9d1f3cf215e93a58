// Integration of the occupancy equations of the 20 states,
//   dP_i/dt = sum_j (rate j -> i) P_j - sum_j (rate i -> j) P_i,
// with the effective rates of the working matrix at the stimulus sample where
// the integration time falls: fixed-step fourth-order Runge-Kutta (`rkdumb`,
// `rk4`) or adaptive Cash-Karp Runge-Kutta (`odeint`, `rkqs`, `rkck`).
//
// Time inside the integrators runs in seconds (double). The fixed-step method
// carries the occupancies in double precision and stores them in the float
// matrix `y` the caller hands in; the adaptive method works on single
// precision vectors [1..20]. `integrate` is the entry a simulation run calls
// (through `RK`, the command that builds its inputs from the program's state).
#pragma once

#include <array>
#include <string>

#include "engine/dimensions.h"
#include "engine/rate_matrix.h"
#include "engine/warnings.h"

namespace ivale {

// Integrator state (program lifetime).
extern int RESET_PRECISION;  // the adaptive step underflowed and the precision was relaxed
extern double dxsav;         // minimum spacing (s) between stored adaptive points
extern int kmax;             // capacity of the adaptive output in points
extern int kount;            // adaptive points stored

using DerivsFn = void (*)(double t, const float y[], float dydx[]);

// What one integration needs and where it leaves its result.
struct IntegrationInputs {
    RateSet rates;                     // the working set with its dependence
    StimulusRows stim = nullptr;       // the stimulus rows
    const int* takesPart = nullptr;    // [1..20] nonzero: the state takes part
    const float* start = nullptr;      // [1..20] start occupancies
    float interval = 0.01f;            // ms per sample
    int length = 0;                    // samples
    bool adaptive = false;             // adaptive Cash-Karp (else fixed-step fourth order)
    float step = 0.005f;               // fixed step (ms, at least 1e-8) or adaptive precision (at least 1e-9)
    float stepControl = 0.005f;        // the fixed-step setting, halved with the step on a retry
    bool quiet = false;                // no progress display and no warnings (a fit drives the run)
    void (*stepHalved)(float step) = nullptr;  // told the new step when a fixed-step pass is repeated
    float* const* y = nullptr;         // out: occupancy rows [1..20], columns 1..length + 1
    float* times = nullptr;            // out: times (ms) of the adaptive points [1..]
};

enum class IntegrationResult {
    Complete,     // the whole sweep was integrated
    Declined,     // the user declined a slow integration
    Interrupted,  // the user stopped it
    Failed,       // five failing fixed-step passes, no end reached, or non-finite numbers
};

struct IntegrationOutcome {
    IntegrationResult result = IntegrationResult::Failed;
    Warnings warnings;          // to show when the integration ends
    Warning failure;            // why it failed, to show after the trace (empty title: none): the
                                // adaptive method's failure, or no memory for the integration (either method)
    float step = 0.0f;          // the step or precision in force at the end
    float stepControl = 0.0f;   // the fixed-step setting at the end
    int retries = 0;            // fixed step: passes that were repeated with half the step (5: gave up)
    bool failed = false;        // fixed step: the last pass left the occupancy bounds
    bool precisionReduced = false;  // adaptive: the precision was relaxed
    int rk5Data = 0;            // 2 when the adaptive integration reached the end
    int rk5Delay = 0;           // stimulus sample at integration time 0
    int points = -1;            // adaptive points stored (times[1..points]); -1 when stopped before counting
};

// One integration of the occupancy equations over `length` samples. An
// integration that cannot have the memory it needs (its adaptive record
// grows with the sweep) ends Failed with outOfMemory as its failure, its
// record released.
IntegrationOutcome integrate(const IntegrationInputs& in);

// Prepares `derivs` for the given inputs: the live rates with their
// dependence and the states that take part. `integrate` calls it; tests that
// drive the integrators directly call it first.
void prepareDerivs(const IntegrationInputs& in);
// The derivative of the adaptive method at integration time t (s), in single
// precision: stimulus sample trunc(t / (0.001 interval)) + the start delay
// (rk5Delay: the first sample at which an occupancy can change). While
// `odeint` integrates a stretch of constant rates, the rates of that stretch
// at any t (a step ending at a change takes the old rates at its end).
void derivs(double t, const float y[], float dydx[]);

// The derivative in double precision with the rates of stimulus sample
// `sample`: the stimulus is constant over each sample interval, so every
// stage of a fixed step inside interval k takes sample k.
void derivsAtSample(long sample, const double y[], double dydx[]);
// One classical fourth-order step of size h (s) from y with the derivative
// dydx known, inside the interval of stimulus sample `sample`.
void rk4(const double y[], const double dydx[], int n, long sample, double h, double yout[]);
// One fixed-step pass from x1 to x2 with nstep output samples into columns
// 1 .. nstep + 1 of `y`; returns NUMRETRY when the pass left the occupancy
// bounds and fewer than 5 passes failed (the caller reruns), else 0.
//
// While the rates stay the same for at least fixedStepPropagatorMinSamples
// samples, a pass multiplies the occupancies by the one-sample map that its
// fourth-order steps amount to (computed once per such piece); shorter pieces
// are integrated stage by stage. 0 turns the map off.
int rkdumb(const float vstart[], int nvar, double x1, double x2, int nstep);
extern long fixedStepPropagatorMinSamples;

// The integration of one fixed-step pass, in double precision: advance(k)
// takes the occupancies over the interval of stimulus sample k with m steps
// of size h, all with the rates of sample k. Samples up to endSample - 1 may
// be asked for, one after the other.
class FixedStepper {
public:
    using Square = std::array<double, NUM_STATES * NUM_STATES>;

    FixedStepper(const float vstart[], long long m, double h, long endSample);
    void advance(long sample);
    const double* occupancies() const { return v_.data(); }  // [1..20]

private:
    void buildMap();

    long long m_;
    double h_;
    long end_;
    std::array<double, NUM_STATES + 1> v_{};
    long next_ = -1;       // sample expected next
    long pieceEnd_ = -1;   // the rates hold up to this sample (excluded)
    bool fast_ = false;    // the piece is taken by the one-sample map
    int w_ = 0;            // states with terms
    Square map_{};         // T^m - I, column-major over the states with terms
};
// One Cash-Karp step with its error estimate.
void rkck(const float y[], const float dydx[], int n, double x, double h, float yout[], float yerr[],
          DerivsFn derivs);
// One accepted adaptive step; advances *x and y. The error of each component
// counts against its scale yscal, or 1e-6 where the scale is smaller (a
// component near 0 is held to an absolute error, so that a step unstable for
// it cannot pass unseen). Returns 0, or 1 when the error estimate is not a
// finite number (nothing is advanced then).
int rkqs(float y[], const float dydx[], int n, double* x, double htry, float eps, double hmin,
         const float yscal[], double* hdid, double* hnext, DerivsFn derivs);
// The adaptive integration from x1 to x2; on reaching x2 it leaves the end
// occupancies in ystart and marks the integration complete (rk5Data 2). No
// step crosses a sample at which a stimulus value that a rate of the
// equations depends on changes: each step ends at the next such change, and the next piece starts with a
// step of at most h1. The error scale of a step is formed with the step
// tried. The steps are kept in adaptiveSteps() for the trace (complete when
// the end is reached). Returns 0, or 1 when a step gave a result that is not
// a finite number.
int odeint(float ystart[], int nvar, double x1, double x2, float eps, double h1, double hmin,
           DerivsFn derivs);

}  // namespace ivale
