#include "engine/runge_kutta.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/adaptive_steps.h"
#include "engine/allocators.h"
#include "engine/occupancy_rows.h"
#include "engine/rate_matrix.h"
#include "engine/run_progress.h"

namespace ivale {

int RESET_PRECISION = 0;
double dxsav = 0.0;
int kmax = 0;
int kount = 0;

namespace {

// The occupancy equations prepared for one run: the live rates and, for each
// state that takes part, its terms in the order of the defining sum (for
// j = 1..20: + rate j -> i times P_j, then - rate i -> j times P_i). Terms of
// zero rates are left out; they would add or subtract an exact zero.
//
// The terms are laid out by rank: row r holds the r-th term of every state
// with terms, padded with zero terms (which leave a sum unchanged), so that
// one derivative is a fixed number of passes over the states without a
// branch per state.
struct Equations {
    LiveRates rates;
    std::array<bool, NUM_STATES + 1> takesPart{};
    int width = 0;                              // states with terms
    int depth = 0;                              // most terms of one state
    std::array<int, NUM_STATES> state{};        // state of each column
    std::vector<float> coef;                    // [rank * width + column]: sign * effective rate
    std::vector<double> coefDouble;             // the same, for the double derivative
    std::vector<int> from;                      // occupancy each term multiplies
    std::vector<int> slot;                      // real terms: their place in coef
    std::vector<int> rateIndex;                 //   their live rate
    std::vector<float> sign;                    //   +1 inflow, -1 outflow
    std::uint8_t rows = 0;                      // stimulus rows the terms' rates depend on
    StimulusRows stim = nullptr;                // the stimulus the rates follow
    double sampleSeconds = 0.0;                 // 0.001 adinterval
    double samplesPerSecond = 0.0;              // its inverse
    // When not negative, the sample whose rates `derivs` takes at any time:
    // an adaptive step takes the rates of the piece it lies in at every
    // stage, its end included.
    long heldSample = -1;
};

Equations& eq() {
    static Equations e;
    return e;
}

// The integration in progress: what it was given, and the settings and
// counts it changes as it goes (handed back in its outcome).
struct Run {
    IntegrationInputs in;
    float fracstep = 0.0f;     // fixed step (ms) or adaptive precision in force
    float stepControl = 0.0f;  // the fixed-step setting, halved with the step on a retry
    int retries = 0;           // fixed-step passes that left the occupancy bounds
    bool failed = false;       // the last fixed-step pass left them
    int rk5Data = 0;           // 2: the adaptive integration reached the end
    int rk5Delay = 0;          // stimulus sample at integration time 0
    int points = -1;           // adaptive points stored (-1: the integration did not count them)
};

Run& run() {
    static Run r;
    return r;
}

void refreshCoefficients(Equations& e) {
    for (std::size_t m = 0; m < e.slot.size(); ++m) {
        e.coef[e.slot[m]] = e.sign[m] * e.rates.eff[e.rateIndex[m]];
        e.coefDouble[e.slot[m]] = e.coef[e.slot[m]];
    }
}

// Stimulus sample at integration time t (s): the quotient formed in double and
// truncated, allowing a millionth of a sample for the rounding of t itself.
long sampleOfTime(double t) {
    const double q = t * eq().samplesPerSecond + 1e-6;
    if (!(q > 0.0)) return 0;
    if (q >= static_cast<double>(MAXDATAPTS)) return MAXDATAPTS;
    return static_cast<long>(q);
}

bool occupancyOutOfBounds(float v) { return !(v >= -0.01 && v <= 1.01); }

}  // namespace

void prepareDerivs(const IntegrationInputs& in) {
    run().in = in;
    Equations& e = eq();
    e.stim = in.stim;
    e.rates.build(in.rates, in.stim);
    std::array<std::array<int, NUM_STATES + 1>, NUM_STATES + 1> index;
    for (auto& row : index) row.fill(-1);
    for (int n = 0; n < e.rates.count; ++n) index[e.rates.rate[n].from][e.rates.rate[n].to] = n;
    // Terms of each state in the order of the sum: (live rate, sign, occupancy).
    struct Term {
        int rate;
        float sign;
        int from;
    };
    std::array<std::vector<Term>, NUM_STATES + 1> terms;
    e.width = 0;
    e.depth = 0;
    e.rows = 0;
    for (int i = 1; i <= NUM_STATES; ++i) {
        e.takesPart[i] = in.takesPart[i] != 0;
        if (!e.takesPart[i]) continue;
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (index[j][i] >= 0) terms[i].push_back({index[j][i], 1.0f, j});
            if (index[i][j] >= 0) terms[i].push_back({index[i][j], -1.0f, i});
        }
        for (const Term& t : terms[i]) {
            const LiveRate& r = e.rates.rate[t.rate];
            e.rows |= static_cast<std::uint8_t>(r.drugs | (r.volt ? 1u : 0u));
        }
        if (terms[i].empty()) continue;
        e.state[e.width++] = i;
        e.depth = std::max(e.depth, static_cast<int>(terms[i].size()));
    }
    const std::size_t cells = static_cast<std::size_t>(e.width) * e.depth;
    e.coef.assign(cells, 0.0f);
    e.coefDouble.assign(cells, 0.0);
    e.from.assign(cells, 1);
    e.slot.clear();
    e.rateIndex.clear();
    e.sign.clear();
    for (int c = 0; c < e.width; ++c) {
        const int i = e.state[c];
        for (int r = 0; r < e.depth; ++r) {
            const int cell = r * e.width + c;
            if (r < static_cast<int>(terms[i].size())) {
                const Term& t = terms[i][r];
                e.from[cell] = t.from;
                e.slot.push_back(cell);
                e.rateIndex.push_back(t.rate);
                e.sign.push_back(t.sign);
            } else {
                e.from[cell] = i;  // a zero term on the state's own (finite) occupancy
            }
        }
    }
    e.sampleSeconds = 0.001 * static_cast<double>(in.interval);
    e.samplesPerSecond = 1.0 / e.sampleSeconds;
    e.heldSample = -1;
}

namespace {

// One derivative with the coefficients as they stand (single or double
// precision).
template <typename T>
void evaluate(const Equations& e, const std::vector<T>& coefficients, const T yv[], T dydx[]) {
    const int width = e.width;
    T acc[NUM_STATES] = {};
    for (int r = 0; r < e.depth; ++r) {
        const T* coef = coefficients.data() + r * width;
        const int* from = e.from.data() + r * width;
        for (int c = 0; c < width; ++c) acc[c] = acc[c] + coef[c] * yv[from[c]];
    }
    for (int i = 1; i <= NUM_STATES; ++i) dydx[i] = T(0);
    for (int c = 0; c < width; ++c) dydx[e.state[c]] = acc[c];
}

// Brings the coefficients to the rates of stimulus sample t.
void ratesAt(Equations& e, long t) {
    if (e.rates.update(t)) refreshCoefficients(e);
}

}  // namespace

void derivs(double t, const float yv[], float dydx[]) {
    Equations& e = eq();
    ratesAt(e, e.heldSample >= 0 ? e.heldSample : sampleOfTime(t) + run().rk5Delay);
    evaluate(e, e.coef, yv, dydx);
}

void derivsAtSample(long sample, const double yv[], double dydx[]) {
    Equations& e = eq();
    ratesAt(e, sample);
    evaluate(e, e.coefDouble, yv, dydx);
}

void rk4(const double yv[], const double dydx[], int n, long sample, double h, double yout[]) {
    double yt[NUM_STATES + 1] = {}, dyt[NUM_STATES + 1], dym[NUM_STATES + 1];
    const double hh = h * 0.5;
    const double h6 = h / 6.0;
    for (int i = 1; i <= n; ++i) yt[i] = yv[i] + hh * dydx[i];
    derivsAtSample(sample, yt, dyt);
    for (int i = 1; i <= n; ++i) yt[i] = yv[i] + hh * dyt[i];
    derivsAtSample(sample, yt, dym);
    for (int i = 1; i <= n; ++i) {
        yt[i] = yv[i] + h * dym[i];
        dym[i] += dyt[i];
    }
    derivsAtSample(sample, yt, dyt);
    for (int i = 1; i <= n; ++i) yout[i] = yv[i] + h6 * (dydx[i] + dyt[i] + 2.0 * dym[i]);
}

long fixedStepPropagatorMinSamples = 24;

namespace {
// Highest column of each row of `y` that the current run has written.
long columnsWritten[NUM_STATES + 1];
}  // namespace

namespace {

// First sample after `from` and before `limit` at which a stimulus value that
// the equations' rates depend on differs from its value at `from`; `limit`
// when there is none.
long nextRateChange(long from, long limit) {
    const std::uint8_t rows = eq().rows;
    long end = limit;
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) {
        if (!((rows >> row) & 1u)) continue;
        // past the last sample of a row its last value holds
        const float* values = eq().stim[row];
        const float at = stimAt(eq().stim, row, from);
        const long stop = std::min(end, static_cast<long>(MAXDATAPTS));
        for (long t = from + 1; t < stop; ++t)
            if (values[t] != at) {
                end = t;
                break;
            }
    }
    return end;
}

// c = a b, w x w, column-major.
void multiply(const FixedStepper::Square& a, const FixedStepper::Square& b, FixedStepper::Square& c, int w) {
    for (int j = 0; j < w; ++j) {
        double* cj = c.data() + j * w;
        for (int i = 0; i < w; ++i) cj[i] = 0.0;
        for (int k = 0; k < w; ++k) {
            const double bkj = b[j * w + k];
            const double* ak = a.data() + k * w;
            for (int i = 0; i < w; ++i) cj[i] += ak[i] * bkj;
        }
    }
}

void addIdentity(FixedStepper::Square& a, int w) {
    for (int i = 0; i < w; ++i) a[i * w + i] += 1.0;
}

}  // namespace

FixedStepper::FixedStepper(const float vstart[], long long stepsPerSample, double h, long endSample)
    : m_(stepsPerSample), h_(h), end_(endSample) {
    for (int i = 1; i <= NUM_STATES; ++i) v_[i] = vstart[i];
}

void FixedStepper::advance(long sample) {
    Equations& e = eq();
    if (sample != next_ || sample >= pieceEnd_) {
        ratesAt(e, sample);
        pieceEnd_ = nextRateChange(sample, end_);
        fast_ = fixedStepPropagatorMinSamples > 0 && pieceEnd_ - sample >= fixedStepPropagatorMinSamples;
        if (fast_) buildMap();
    }
    next_ = sample + 1;
    if (fast_) {
        // v = v + E v over the states with terms
        const int w = w_;
        double u[NUM_STATES], out[NUM_STATES];
        for (int c = 0; c < w; ++c) out[c] = u[c] = v_[e.state[c]];
        for (int j = 0; j < w; ++j) {
            const double uj = u[j];
            const double* ej = map_.data() + j * w;
            for (int i = 0; i < w; ++i) out[i] += ej[i] * uj;
        }
        for (int c = 0; c < w; ++c) v_[e.state[c]] = out[c];
        return;
    }
    double dv[NUM_STATES + 1], vout[NUM_STATES + 1];
    for (long long j = 0; j < m_; ++j) {
        derivsAtSample(sample, v_.data(), dv);
        rk4(v_.data(), dv, NUM_STATES, sample, h_, vout);
        for (int i = 1; i <= NUM_STATES; ++i) v_[i] = vout[i];
    }
}

// For the linear equations dP/dt = A P a classical fourth-order step of size h
// is exactly P -> T P with T = I + hA + (hA)^2/2 + (hA)^3/6 + (hA)^4/24, so the
// m steps of a sample are P -> T^m P. The map is held as E = T^m - I over the
// states with terms: the small increments of fine steps keep their precision
// instead of being rounded against the identity.
void FixedStepper::buildMap() {
    const Equations& e = eq();
    const int w = w_ = e.width;
    int columnOf[NUM_STATES + 1] = {};
    for (int c = 0; c < w; ++c) columnOf[e.state[c]] = c;
    Square b{};  // hA
    for (std::size_t t = 0; t < e.slot.size(); ++t) {
        const int cell = e.slot[t];
        const int row = cell % w;
        const int col = columnOf[e.from[cell]];
        b[col * w + row] += h_ * static_cast<double>(e.sign[t] * e.rates.eff[e.rateIndex[t]]);
    }
    // T - I = B (I + B/2 (I + B/3 (I + B/4))), Horner's form.
    Square inner{}, product{};
    for (int i = 0; i < w * w; ++i) inner[i] = b[i] / 4.0;
    for (const double d : {3.0, 2.0}) {
        addIdentity(inner, w);
        multiply(b, inner, product, w);
        for (int i = 0; i < w * w; ++i) inner[i] = product[i] / d;
    }
    addIdentity(inner, w);
    Square step{};
    multiply(b, inner, step, w);
    // T^m by squaring, in the form I + X: (I + X)(I + Y) = I + X + Y + XY.
    bool first = true;
    for (long long m = m_; m > 0;) {
        if (m & 1) {
            if (first) {
                map_ = step;
                first = false;
            } else {
                multiply(map_, step, product, w);
                for (int i = 0; i < w * w; ++i) map_[i] += step[i] + product[i];
            }
        }
        m >>= 1;
        if (m > 0) {
            multiply(step, step, product, w);
            for (int i = 0; i < w * w; ++i) step[i] = 2.0 * step[i] + product[i];
        }
    }
}

int rkdumb(const float vstart[], int nvar, double x1, double x2, int nstep) {
    Run& st = run();
    float* const* y = st.in.y;
    const float interval = st.in.interval;
    const bool quiet = st.in.quiet;
    st.failed = false;
    for (int i = 1; i <= nvar; ++i) {
        y[i][1] = vstart[i];
        occupancyWritten(i, 1);
        columnsWritten[i] = std::max(columnsWritten[i], 1L);
    }
    // Substeps per output sample: the largest whole fraction of the sample
    // interval that is not below the step setting.
    long long m = 1;
    if (st.fracstep < interval) {
        const double ratio = static_cast<double>(interval / st.fracstep);
        m = ratio >= 1.0e9 ? 1000000000LL : static_cast<long long>(ratio);
        if (m == 0) m = 1;
    }
    const long long total = static_cast<long long>(nstep) * m;
    const double h = (x2 - x1) / static_cast<double>(total);
    const long progressEvery = std::max(1, nstep / 20);
    // The states whose occupancies are recorded and tested, in state order;
    // the others stay 0 after column 1.
    int recorded[NUM_STATES];
    int nrecorded = 0;
    for (int i = 1; i <= nvar; ++i)
        if (eq().takesPart[i]) {
            recorded[nrecorded++] = i;
            occupancyWritten(i, static_cast<long>(nstep) + 1);
        }
    // Columns 2 .. c - 1 of the recorded states are written, and column c of
    // the first `upTo` of them.
    auto noteWritten = [&](long c, int upTo) {
        for (int r = 0; r < nrecorded; ++r)
            columnsWritten[recorded[r]] = std::max(columnsWritten[recorded[r]], r < upTo ? c : c - 1);
    };
    const long first = sampleOfTime(x1);
    FixedStepper stepper(vstart, m, h, first + nstep);
    const double* v = stepper.occupancies();

    // The occupancies of a block of samples are gathered state by state and
    // then written row by row: the rows of `y` lie megabytes apart, and
    // writing all of them at every sample would evict each other's lines.
    constexpr int BLOCK = 256;
    float block[NUM_STATES][BLOCK];
    long blockStart = 0;  // sample whose end column is block[.][0]
    int filled = 0;
    // Writes the block: `filled` samples of the first `lastStates` recorded
    // states, one fewer of the others.
    auto flush = [&](int lastStates) {
        for (int q = 0; q < nrecorded; ++q) {
            const int count = q < lastStates ? filled : filled - 1;
            if (count > 0) std::copy(block[q], block[q] + count, y[recorded[q]] + blockStart + 2);
        }
        if (filled > 0) noteWritten(blockStart + filled + 1, lastStates);
        blockStart += filled;
        filled = 0;
    };

    runStopFlagClear();
    long nextProgress = 0;
    for (long k = 0; k < nstep; ++k) {
        if (!quiet && k == nextProgress) {
            nextProgress += progressEvery;
            flush(nrecorded);
            if (runProgressPoint(static_cast<double>(k * m) / static_cast<double>(total))) return 0;
        } else if (k % 16 == 0 &&
                   runProgressTick(quiet ? -1.0 : static_cast<double>(k * m) / static_cast<double>(total))) {
            flush(nrecorded);
            return 0;
        }
        const double x = x1 + static_cast<double>(k * m) * h;
        if (x + h == x) {
            nrerror("Step size too small in routine rkdumb");
            std::fputs("Step size too small in routine rkdumb", stdout);
        }
        stepper.advance(first + k);
        // column k + 2 holds sample k + 1, the end of interval k
        for (int r = 0; r < nrecorded; ++r) {
            const float value = static_cast<float>(v[recorded[r]]);
            block[r][filled] = value;
            if (occupancyOutOfBounds(value)) {
                // the pass ends at the first state out of bounds
                ++filled;
                flush(r + 1);
                st.failed = true;
                st.retries += 1;
                st.fracstep /= 2.0f;
                st.stepControl /= 2.0f;
                return st.retries != 5 ? st.retries : 0;
            }
        }
        if (++filled == BLOCK) flush(nrecorded);
    }
    flush(nrecorded);
    return 0;
}

void rkck(const float yv[], const float dydx[], int n, double x, double h, float yout[], float yerr[],
          DerivsFn f) {
    static constexpr float a2 = 0.2f, a3 = 0.3f, a4 = 0.6f, a5 = 1.0f, a6 = 0.875f, b21 = 0.2f,
                           b31 = 3.0f / 40.0f, b32 = 9.0f / 40.0f, b41 = 0.3f, b42 = -0.9f, b43 = 1.2f,
                           b51 = -11.0f / 54.0f, b52 = 2.5f, b53 = -70.0f / 27.0f, b54 = 35.0f / 27.0f,
                           b61 = 1631.0f / 55296.0f, b62 = 175.0f / 512.0f, b63 = 575.0f / 13824.0f,
                           b64 = 44275.0f / 110592.0f, b65 = 253.0f / 4096.0f, c1 = 37.0f / 378.0f,
                           c3 = 250.0f / 621.0f, c4 = 125.0f / 594.0f, c6 = 512.0f / 1771.0f,
                           dc5 = -277.0f / 14336.0f;
    static constexpr float dc1 = c1 - 2825.0f / 27648.0f, dc3 = c3 - 18575.0f / 48384.0f,
                           dc4 = c4 - 13525.0f / 55296.0f, dc6 = c6 - 0.25f;
    float ak2[NUM_STATES + 1] = {}, ak3[NUM_STATES + 1] = {}, ak4[NUM_STATES + 1] = {}, ak5[NUM_STATES + 1] = {},
        ak6[NUM_STATES + 1] = {}, ytemp[NUM_STATES + 1] = {};
    const float hf = static_cast<float>(h);
    for (int i = 1; i <= n; ++i) ytemp[i] = yv[i] + b21 * hf * dydx[i];
    f(x + a2 * h, ytemp, ak2);
    for (int i = 1; i <= n; ++i) ytemp[i] = yv[i] + hf * (b31 * dydx[i] + b32 * ak2[i]);
    f(x + a3 * h, ytemp, ak3);
    for (int i = 1; i <= n; ++i) ytemp[i] = yv[i] + hf * (b41 * dydx[i] + b42 * ak2[i] + b43 * ak3[i]);
    f(x + a4 * h, ytemp, ak4);
    for (int i = 1; i <= n; ++i)
        ytemp[i] = yv[i] + hf * (b51 * dydx[i] + b52 * ak2[i] + b53 * ak3[i] + b54 * ak4[i]);
    f(x + a5 * h, ytemp, ak5);
    for (int i = 1; i <= n; ++i)
        ytemp[i] = yv[i] + hf * (b61 * dydx[i] + b62 * ak2[i] + b63 * ak3[i] + b64 * ak4[i] + b65 * ak5[i]);
    f(x + a6 * h, ytemp, ak6);
    for (int i = 1; i <= n; ++i) yout[i] = yv[i] + hf * (c1 * dydx[i] + c3 * ak3[i] + c4 * ak4[i] + c6 * ak6[i]);
    for (int i = 1; i <= n; ++i)
        yerr[i] = hf * (dc1 * dydx[i] + dc3 * ak3[i] + dc4 * ak4[i] + dc5 * ak5[i] + dc6 * ak6[i]);
}

int rkqs(float yv[], const float dydx[], int n, double* x, double htry, float eps, double /*hmin*/,
         const float yscal[], double* hdid, double* hnext, DerivsFn f) {
    float yerr[NUM_STATES + 1] = {}, ytemp[NUM_STATES + 1] = {};
    double h = htry;
    double errmax = 0.0;
    for (;;) {
        rkck(yv, dydx, n, *x, h, ytemp, yerr, f);
        errmax = 0.0;
        bool finite = true;
        for (int i = 1; i <= n; ++i) {
            if (!std::isfinite(yerr[i]) || !std::isfinite(ytemp[i])) finite = false;
            errmax = std::max(errmax, std::fabs(static_cast<double>(yerr[i])) / std::max(yscal[i], 1e-6f));
        }
        // A step whose numbers are not finite cannot be mended by shrinking it.
        if (!finite || !std::isfinite(errmax)) return 1;
        errmax /= eps;
        if (errmax <= 1.0) break;
        const double htemp = 0.9 * h * std::pow(errmax, -0.25);
        h = h >= 0.0 ? std::max(htemp, 0.1 * h) : std::min(htemp, 0.1 * h);
        if (*x + h == *x) {  // step underflow: relax the precision and go on
            run().fracstep *= 10.0f;
            RESET_PRECISION = 1;
        }
    }
    *hnext = errmax > 1.89e-4 ? 0.9 * h * std::pow(errmax, -0.2) : 5.0 * h;
    *hdid = h;
    *x += h;
    for (int i = 1; i <= n; ++i) yv[i] = ytemp[i];
    return 0;
}

namespace {
void storeAdaptivePoint(const float yv[], int nvar, double x) {
    ++kount;
    run().in.times[kount] = static_cast<float>(1000.0 * x);
    for (int i = 1; i <= nvar; ++i) {
        run().in.y[i][kount] = yv[i];
        occupancyWritten(i, kount);
        columnsWritten[i] = std::max(columnsWritten[i], static_cast<long>(kount));
    }
}
}  // namespace

namespace {

// The stretch of stimulus samples over which the rates of the adaptive
// integration stay the same: samples first .. end - 1. It ends at integration
// time endTime (s), or at the end of the sweep (endTime infinite) when no
// change comes before the sweep's last sample `limit`. `derivs` takes its
// rates while it is held.
struct RatePiece {
    long first = 0;
    long end = LONG_MAX;
    double endTime = HUGE_VAL;

    // The piece of the sample at integration time x.
    void at(double x, long limit) {
        Equations& e = eq();
        const int delay = run().rk5Delay;
        first = sampleOfTime(x) + delay;
        end = nextRateChange(first, std::max(limit, first + 1));
        endTime = end < limit ? static_cast<double>(end - delay) * e.sampleSeconds : HUGE_VAL;
        e.heldSample = first;
    }
    ~RatePiece() { eq().heldSample = -1; }
};

}  // namespace

int odeint(float ystart[], int nvar, double x1, double x2, float eps, double h1, double hmin, DerivsFn f) {
    float yscal[NUM_STATES + 1] = {}, yv[NUM_STATES + 1] = {}, dydx[NUM_STATES + 1] = {};
    // The step's start, and the second derivatives at its start and end (the
    // derivative is linear in the occupancies: derivs of dP/dt is d2P/dt2).
    float ystep[NUM_STATES + 1] = {}, dystep[NUM_STATES + 1] = {};
    float d2a[NUM_STATES + 1] = {}, d2b[NUM_STATES + 1] = {};
    float *d2start = d2a, *d2end = d2b;
    bool d2startKnown = false;  // d2start holds the second derivative at the step's start
    bool continues = false;     // the record's last node is the step's start
    for (int i = 1; i <= nvar; ++i) yv[i] = ystart[i];
    double x = x1;
    double h = x2 - x1 >= 0.0 ? std::fabs(h1) : -std::fabs(h1);
    double hnext = h, hdid = 0.0;
    kount = 0;
    double xsav = x - 2.0 * dxsav;
    Run& r = run();
    const bool quiet = r.in.quiet;
    const int RK5_delay = r.rk5Delay;
    float* const fp_x = r.in.times;
    runStopFlagClear();
    if (!quiet) runProgressShow(0.025);

    // Steps end at every change of a stimulus value that the rates depend on
    // (integrating forwards), and each takes the rates of its own piece.
    const Equations& e = eq();
    const bool pieces = x2 > x1 && e.sampleSeconds > 0.0;
    const long lastSample = pieces ? sampleOfTime(x2) + RK5_delay : 0;
    RatePiece piece;
    if (pieces) piece.at(x, lastSample);
    AdaptiveSteps& record = adaptiveSteps();
    record.begin(e.state.data(), e.width, e.sampleSeconds, std::max(0, r.in.length - RK5_delay));

    const long long maxSteps = 10LL * r.in.length;
    const long long progressEvery = std::max(1LL, maxSteps / 20);
    int status = 0;
    bool reached = false;
    long long n = 1;
    f(x, yv, dydx);
    for (; n <= maxSteps; ++n) {
        if (!quiet && n % progressEvery == 0) {
            if (runProgressPoint(static_cast<double>(n) / static_cast<double>(maxSteps))) return 0;
        } else if (n % 16 == 0 && runProgressTick(quiet ? -1.0 : (x - x1) / (x2 - x1))) {
            return 0;
        }
        if (kmax > 0 && kount < kmax - 1 && std::fabs(x - xsav) > std::fabs(dxsav)) {
            storeAdaptivePoint(yv, nvar, x);
            xsav = x;
        }
        // No step past the end of the sweep or the end of the piece; the
        // error scale is that of the step tried.
        const double target = std::min(x2, piece.endTime);
        const bool clipped = pieces ? x + h > target : (x + h - x2) * (x + h - x1) > 0.0;
        if (clipped) h = (pieces ? target : x2) - x;
        for (int i = 1; i <= nvar; ++i)
            yscal[i] = static_cast<float>(std::fabs(yv[i]) + std::fabs(dydx[i] * h) + 1e-27);
        const double a = x;
        std::copy(yv, yv + nvar + 1, ystep);
        std::copy(dydx, dydx + nvar + 1, dystep);
        if (rkqs(yv, dydx, nvar, &x, h, eps, hmin, yscal, &hdid, &hnext, f) != 0) {
            status = 1;
            break;
        }
        // A whole clipped step lands exactly on the change or the end.
        if (clipped && hdid == h) x = pieces ? target : x2;
        if (RESET_PRECISION) eps = r.fracstep;
        f(x, yv, dydx);  // the slope at the step's end, with the step's rates
        if (pieces && record.covers(a, x)) {
            if (!d2startKnown) f(a, dystep, d2start);
            f(x, dydx, d2end);
            continues = record.step({a, ystep, dystep, d2start}, {x, yv, dydx, d2end}, continues);
            std::swap(d2start, d2end);
            d2startKnown = true;
        } else {
            d2startKnown = continues = false;
        }
        if ((x - x2) * (x2 - x1) >= 0.0) {
            for (int i = 1; i <= nvar; ++i) ystart[i] = yv[i];
            if (kmax != 0) storeAdaptivePoint(yv, nvar, x);
            r.rk5Data = 2;
            reached = true;
            break;
        }
        if (pieces && x >= piece.endTime) {
            // The new rates act from here on. Their response may be much
            // faster than the last one: the piece starts as the sweep did,
            // with a step of at most the first step's length.
            piece.at(x, lastSample);
            f(x, yv, dydx);
            d2startKnown = continues = false;
            hnext = std::min(hnext, std::fabs(h1));
        }
        if (std::fabs(hnext) <= hmin) {
            hnext = hmin;
            if (n == 1000001) break;
        }
        h = hnext;
    }
    // The readers of the adaptive points cut them at the first time that does
    // not increase: count exactly the stored points and end them with a 0.
    r.points = kount;
    if (kount + 1 < MAXDATAPTS) fp_x[kount + 1] = 0.0f;
    if (reached && pieces) record.finish(fp_x, kount, RK5_delay);
    return status;
}

namespace {

// First sample at which the adaptive integration can change an occupancy: a
// rate out of an occupied state that depends on no drug acts from sample 0
// (a voltage factor is never 0); a drug-dependent one from the first sample
// at which one of its drugs is present.
int adaptiveStartSample(const IntegrationInputs& in) {
    const int length = in.length;
    int delay = length;
    std::array<int, 7> firstPresent{};
    firstPresent.fill(-1);
    auto firstNonzero = [&](int c) {
        if (firstPresent[c] < 0) {
            int t = 0;
            while (t < length && t < MAXDATAPTS && in.stim[c][t] == 0.0f) ++t;
            firstPresent[c] = t;
        }
        return firstPresent[c];
    };
    for (int i = 1; i <= NUM_STATES; ++i) {
        if (!(in.start[i] > 0.0f)) continue;
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (!(in.rates.k[i][j] > 0.0f)) continue;
            bool drug = false;
            for (int c = 1; c <= 6; ++c)
                if (in.rates.conc[c][i][j] != 0) {
                    drug = true;
                    delay = std::min(delay, firstNonzero(c));
                }
            if (!drug) return 0;
        }
    }
    return delay;
}

}  // namespace

namespace {

// The integration writes its columns of `y` over whatever earlier runs left;
// when it ends, every row reads 0 beyond what this run wrote, up to `columns`.
// (A run that ends before integrating leaves every row cleared.)
void clearBeyondWritten(long columns) {
    for (int s = 1; s <= NUM_STATES; ++s) clearOccupancyRow(run().in.y, s, columnsWritten[s] + 1, columns);
}

IntegrationOutcome integrateSweep(const IntegrationInputs& in) {
    IntegrationOutcome out;
    const long columns = in.length;
    std::fill(columnsWritten, columnsWritten + NUM_STATES + 1, 0L);
    struct ClearAtEnd {
        long columns;
        bool done = false;
        void now() {
            if (!done) clearBeyondWritten(columns);
            done = true;
        }
        ~ClearAtEnd() { now(); }
    } clearAtEnd{columns};
    prepareDerivs(in);
    Run& r = run();
    r.fracstep = in.step;
    r.stepControl = in.stepControl;
    r.retries = 0;
    r.failed = false;
    r.rk5Data = 0;
    r.points = -1;
    const double x2 = 0.001 * in.length * static_cast<double>(in.interval);

    if (!in.adaptive) {
        r.rk5Delay = 0;
        while (rkdumb(in.start, NUM_STATES, 0.0, x2, in.length) != 0)
            if (in.stepHalved) in.stepHalved(r.fracstep);
        const bool stopped = runStopped();
        if (!in.quiet && !stopped) {
            if (r.retries > 0)
                out.warnings.push_back({"! Integration Warning", "Max Step Size was decreased during integration."});
            if (r.retries == 5)
                out.warnings.push_back({"! Integration Error",
                                        "Integration has failed. You need to decrease Max Step Size or increase Time "
                                        "Interval."});
        }
        r.rk5Data = 0;
        clearAtEnd.now();
        out.result = stopped ? IntegrationResult::Interrupted
                     : r.failed ? IntegrationResult::Failed
                                : IntegrationResult::Complete;
    } else {
        for (int s = 1; s <= NUM_STATES; ++s) {
            in.y[s][1] = in.start[s];
            occupancyWritten(s, 1);
            columnsWritten[s] = std::max(columnsWritten[s], 1L);
        }
        r.rk5Delay = adaptiveStartSample(in);
        dxsav = 0.001 * static_cast<double>(in.interval);
        kmax = std::min(in.length, MAXDATAPTS - 2);
        // the integration leaves the end occupancies in its start vector
        float ends[NUM_STATES + 1];
        for (int s = 1; s <= NUM_STATES; ++s) ends[s] = in.start[s];
        RESET_PRECISION = 0;
        const double h1 = 0.001 * static_cast<double>(in.interval);
        const double hmin = 1e-05 * static_cast<double>(in.interval);
        int status = odeint(ends, NUM_STATES, 0.0, x2, r.fracstep, h1, hmin, derivs);
        bool stopped = runStopped();
        if (RESET_PRECISION == 1 && r.rk5Data == 0 && status == 0 && !stopped) {
            r.fracstep *= 10.0f;
            for (int s = 1; s <= NUM_STATES; ++s) ends[s] = in.start[s];
            status = odeint(ends, NUM_STATES, 0.0, x2, r.fracstep, h1, hmin, derivs);
            stopped = runStopped();
        }
        out.precisionReduced = RESET_PRECISION == 1;
        if (out.precisionReduced && !in.quiet) out.warnings.push_back({"!", "Precision reduced during integration."});
        clearAtEnd.now();
        if (stopped)
            out.result = IntegrationResult::Interrupted;
        else if (r.rk5Data == 2)
            out.result = IntegrationResult::Complete;
        else {
            out.result = IntegrationResult::Failed;
            if (!in.quiet)
                out.failure = {"! Integration Error",
                               status != 0 ? "Integration has failed: the rates gave numbers that are not finite."
                                           : "Integration did not reach the end of the sweep."};
        }
    }
    out.step = r.fracstep;
    out.stepControl = r.stepControl;
    out.retries = r.retries;
    out.failed = r.failed;
    out.rk5Data = r.rk5Data;
    out.rk5Delay = r.rk5Delay;
    out.points = r.points;
    return out;
}

}  // namespace

IntegrationOutcome integrate(const IntegrationInputs& in) {
    try {
        return integrateSweep(in);
    } catch (const std::bad_alloc& e) {
        // No memory: the integration ends with the steps it was given, its record released.
        adaptiveSteps().release();
        IntegrationOutcome out;
        out.result = IntegrationResult::Failed;
        out.failure = outOfMemory(e);
        out.step = in.step;
        out.stepControl = in.stepControl;
        return out;
    }
}

}  // namespace ivale
