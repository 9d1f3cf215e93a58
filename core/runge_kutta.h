// Integration of the occupancy equations of the 20 states,
//   dP_i/dt = sum_j (rate j -> i) P_j - sum_j (rate i -> j) P_i,
// with the effective rates of the working matrix at the stimulus sample where
// the integration time falls: fixed-step fourth-order Runge-Kutta (`rkdumb`,
// `rk4`) or adaptive Cash-Karp Runge-Kutta (`odeint`, `rkqs`, `rkck`).
//
// Time inside the integrators runs in seconds (double); occupancies are single
// precision vectors [1..20]. `RK` is the driver that a simulation run calls.
#pragma once

namespace ivale {

// Integrator state (program lifetime).
extern int RESET_PRECISION;  // the adaptive step underflowed and the precision was relaxed
extern double dxsav;         // minimum spacing (s) between stored adaptive points
extern int kmax;             // capacity of the adaptive output in points
extern int kount;            // adaptive points stored

using DerivsFn = void (*)(double t, const float y[], float dydx[]);

// Prepares `derivs` for the working set as it stands: the live rates of `k`
// with their dependence and the states that take part (grid form `iSonoff`,
// table form `TkiSonoff`). RK calls it; tests that drive the integrators
// directly call it first.
void prepareDerivs();
// The derivative at integration time t (s): stimulus sample
// trunc(t / (0.001 adinterval)) + RK5_delay.
void derivs(double t, const float y[], float dydx[]);

// One classical fourth-order step from (x, y) with the derivative dydx known.
void rk4(const float y[], const float dydx[], int n, double x, double h, float yout[], DerivsFn derivs);
// One fixed-step pass from x1 to x2 with nstep output samples into columns
// 1 .. nstep + 1 of `y`; returns NUMRETRY when the pass left the occupancy
// bounds and fewer than 5 passes failed (the caller reruns), else 0.
int rkdumb(const float vstart[], int nvar, double x1, double x2, int nstep, DerivsFn derivs);
// One Cash-Karp step with its error estimate.
void rkck(const float y[], const float dydx[], int n, double x, double h, float yout[], float yerr[],
          DerivsFn derivs);
// One accepted adaptive step; advances *x and y. Returns 0, or 1 when the
// error estimate is not a finite number (nothing is advanced then).
int rkqs(float y[], const float dydx[], int n, double* x, double htry, float eps, double hmin,
         const float yscal[], double* hdid, double* hnext, DerivsFn derivs);
// The adaptive integration from x1 to x2; on reaching x2 it leaves the end
// occupancies in ystart and sets RK5_DATA to 2. Returns 0, or 1 when a step
// gave a result that is not a finite number.
int odeint(float ystart[], int nvar, double x1, double x2, float eps, double h1, double hmin,
           DerivsFn derivs);

enum class IntegrationResult {
    Complete,     // the whole sweep was integrated
    Declined,     // the user declined a slow integration
    Interrupted,  // the user stopped it
    Failed,       // five failing fixed-step passes, no end reached, or non-finite numbers
};
// One integration for the simulation run (methods 0 and 2).
IntegrationResult RK();

// Right-click help of the integration-step controls.
int FxnFracIntStep(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

}  // namespace ivale
