#include "core/montecarlo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/rate_matrix.h"
#include "core/shared_state.h"

namespace ivale {

int i_state = 1;
int nextstate = 1;
int ipath[5] = {0, 0, 0, 0, 0};
float k_exit = 0.0f;
char TRAPPED = 0;
int RATECONSTANTS = 0;
int ul_xtime = 0;
double f_xtime = 0.0;
double f_lastxtime = 0.0;
char MULTISTATEDONE = 0;
char OPENED_ONCE = 0;
int LAST_OPEN = 0;
double f_totaltime = 0.0;
int i_numdwt_segments = 1;

namespace {

// Dependence of each pair, taken once per run from the dependence matrices.
std::uint8_t drugMask[NUM_STATES + 1][NUM_STATES + 1];  // bit c: drug c flagged
int voltMode[NUM_STATES + 1][NUM_STATES + 1];

// Effective rate i -> j at sample t (the definition of the working matrix).
inline float pathRate(int i, int j, long t) {
    float f = 1.0f;
    const std::uint8_t m = drugMask[i][j];
    if (m != 0)
        for (int c = 1; c <= 6; ++c)
            if ((m >> c) & 1u) f = f * stimAt(c, t);
    if (voltMode[i][j] == 1) f = static_cast<float>(f * voltageFactor(kvolt1[i][j], stimAt(0, t)));
    return f * k[i][j];
}

int dependenceOf(const int* e, int n) {
    int count = 0;
    bool volt = false;
    for (int m = 0; m < n; ++m) {
        if (drugMask[i_state][e[m]] != 0) ++count;
        if (voltMode[i_state][e[m]] == 1) volt = true;
    }
    return count + (volt ? 1 : 0);
}

// First sample whose time is not before x ms (allowing for the rounding of x).
long firstSampleAtOrAfter(double x) {
    const double q = x / static_cast<double>(adinterval) - 1e-7;
    if (!(q > 0.0)) return 0;
    if (q >= static_cast<double>(ul_length)) return ul_length;
    return static_cast<long>(std::ceil(q));
}

void dispatch(const int* e, int n);

void pathStep(const int* e, int n) {
    TRAPPED = 0;
    nextstate = e[n - 1];
    for (int m = 0; m < 5; ++m) ipath[m] = m < n ? e[m] : 0;
    float r[5];
    float sum = 0.0f;
    int negligible = 0;
    for (int m = 0; m < n; ++m) {
        r[m] = pathRate(i_state, e[m], ul_xtime);
        sum = sum + r[m];
        if (!(r[m] > zero)) ++negligible;
    }
    k_exit = sum;
    if (negligible == 0) {
        if (n > 1) {
            const double u = strandom(1);
            d_randnum = u;
            float cumulative = 0.0f;
            for (int m = 0; m < n - 1; ++m) {
                cumulative = cumulative + r[m];
                if (cumulative / k_exit > u) {
                    nextstate = e[m];
                    break;
                }
            }
        }
    } else if (negligible == n) {
        TRAPPED = 1;
        RATECONSTANTS = 0;
        for (int m = 0; m < n; ++m)
            if (k[i_state][e[m]] > zero) RATECONSTANTS = 1;
    } else if (n == 2) {
        nextstate = r[0] > zero ? e[0] : e[1];
    } else {
        // Leave the negligible exits out in exit order until none is left or
        // only two exits remain, and hand the step to the member for the rest.
        int kept[5];
        int nk = 0;
        int remaining = n;
        for (int m = 0; m < n; ++m) {
            if (!(r[m] > zero) && remaining > 2) {
                --remaining;
                continue;
            }
            kept[nk++] = e[m];
        }
        dispatch(kept, nk);
        return;
    }
    dwelltime(dependenceOf(e, n));
}

void dispatch(const int* e, int n) {
    switch (n) {
        case 1: onepath(e[0]); break;
        case 2: twopath(e[0], e[1]); break;
        case 3: threepath(e[0], e[1], e[2]); break;
        case 4: fourpath(e[0], e[1], e[2], e[3]); break;
        default: fivepath(e[0], e[1], e[2], e[3], e[4]); break;
    }
}

void recordDwell(double x0, double d) {
    if (monitoredstate[i_state] != 0) {
        if (f_numopens < MAX_DWELLS && f_numcloses < MAX_DWELLS) {
            if (OPENED_ONCE && LAST_OPEN == 0) {  // a closed period between two openings ends
                const float closed = static_cast<float>(x0 - f_lastxtime);
                f_closedtimes[static_cast<int>(f_numcloses)] = closed;
                dwtAppend(closed, DWT_CLOSED);
                f_numcloses += 1.0f;
            }
            f_lastxtime = x0 + d;
            if (LAST_OPEN == 0) {
                f_opentimes[static_cast<int>(f_numopens)] = static_cast<float>(d);
                f_numopens += 1.0f;
            } else {  // the opening goes on in another open state
                f_opentimes[static_cast<int>(f_numopens) - 1] += static_cast<float>(d);
            }
            dwtAppend(static_cast<float>(d), static_cast<float>(i_class_amp[i_state]));
            LAST_OPEN = 1;
        }
        if (!OPENED_ONCE) {
            if (f_numlatencies < MAX_DWELLS) {
                f_latencies[static_cast<int>(f_numlatencies)] = static_cast<float>(x0);
                f_numlatencies += 1.0f;
            }
            OPENED_ONCE = 1;
        }
    } else {
        LAST_OPEN = 0;
    }
}

}  // namespace

void prepareChannelPaths() {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            std::uint8_t m = 0;
            for (int c = 1; c <= 6; ++c)
                if ((*kconc[c])[i][j] != 0) m |= static_cast<std::uint8_t>(1u << c);
            drugMask[i][j] = m;
            voltMode[i][j] = kivolt[i][j];
        }
}

void startChannel(int state) {
    OPENED_ONCE = 0;
    LAST_OPEN = 0;
    ul_xtime = 0;
    f_xtime = 0.0;
    f_lastxtime = 0.0;
    i_state = state;
    MULTISTATEDONE = 0;
}

void onepath(int e1) {
    const int e[1] = {e1};
    pathStep(e, 1);
}
void twopath(int e1, int e2) {
    const int e[2] = {e1, e2};
    pathStep(e, 2);
}
void threepath(int e1, int e2, int e3) {
    const int e[3] = {e1, e2, e3};
    pathStep(e, 3);
}
void fourpath(int e1, int e2, int e3, int e4) {
    const int e[4] = {e1, e2, e3, e4};
    pathStep(e, 4);
}
void fivepath(int e1, int e2, int e3, int e4, int e5) {
    const int e[5] = {e1, e2, e3, e4, e5};
    pathStep(e, 5);
}

void dwelltime(int dependence) {
    const long t0 = ul_xtime;
    const double x0 = f_xtime;
    const double dt = static_cast<double>(adinterval);
    double d = 0.0;   // ms
    long s = 0;       // samples filled
    bool leave = false;

    if (!TRAPPED && dependence == 0) {
        // Constant rates: one exponential draw, whatever the length.
        const double u = strandom(1);
        d_randnum = u;
        d = -1000.0 * std::log(u) / static_cast<double>(k_exit);
        if (!(d >= 0.0)) d = std::numeric_limits<double>::infinity();  // no positive exit rate
        if (x0 + d > f_totaltime) MULTISTATEDONE = 1;
        const long end = MULTISTATEDONE ? ul_length : firstSampleAtOrAfter(x0 + d);
        s = std::max(0L, end - t0);
        leave = true;
    } else if (!TRAPPED) {
        // Stimulus-dependent rates, within one piece of constant stimulus:
        // every sample the channel leaves with probability
        // p = 1 - exp(-k_exit adinterval), except at the sample where a
        // stimulus value that an exit depends on changes, which ends the
        // piece without a test; or the record ends. The sample of leaving is
        // geometric with parameter p, so it is drawn at once (one uniform
        // deviate per piece) and only the stimulus is walked sample by sample.
        std::uint8_t rows = 0;  // stimulus rows the exits depend on
        for (int m = 0; m < 5 && ipath[m] != 0; ++m) {
            rows |= drugMask[i_state][ipath[m]];
            if (voltMode[i_state][ipath[m]] != 0) rows |= 1u;
        }
        float remembered[NUM_STIM_PROFILES];
        for (int row = 0; row < NUM_STIM_PROFILES; ++row) remembered[row] = stimAt(row, t0);
        // End: the first i with x0 + i dt past the record (or past its last sample).
        long end = static_cast<long>(std::max(0.0, std::floor((f_totaltime - x0) / dt))) + 1;
        while (end > 1 && x0 + static_cast<double>(end - 1) * dt > f_totaltime) --end;
        while (!(x0 + static_cast<double>(end) * dt > f_totaltime)) ++end;
        end = std::min(end, static_cast<long>(ul_length) + 1 - t0);
        if (end < 1) end = 1;
        // Leaving: the first i whose test succeeds.
        const double u = strandom(1);
        d_randnum = u;
        const double x = static_cast<double>(k_exit) * dt / 1000.0;
        const double leaveAt = x > 0.0 ? std::floor(-std::log(u) / x) + 1.0 : HUGE_VAL;
        const long leaveSample = leaveAt < static_cast<double>(end) ? static_cast<long>(leaveAt) : end + 1;
        // A change at sample t0 + i - 1 (i >= 2) ends the piece at i.
        const long scanTo = std::min(leaveSample, end);
        long change = 0;
        for (long i = 2; i <= scanTo && change == 0; ++i)
            for (int row = 0; row < NUM_STIM_PROFILES; ++row)
                if (((rows >> row) & 1u) && stimAt(row, t0 + i - 1) != remembered[row]) {
                    change = i;
                    break;
                }
        if (change != 0) {
            s = change;
        } else if (leaveSample <= end) {
            s = leaveSample;
            leave = true;
        } else {
            s = end;
            MULTISTATEDONE = 1;
        }
        d = static_cast<double>(s) * dt;
    } else if (RATECONSTANTS == 0) {
        // Absorbing state: the channel stays to the end of the record.
        d = f_totaltime - x0;
        s = std::max(0L, static_cast<long>(ul_length) - t0);
        MULTISTATEDONE = 1;
    } else {
        // Trapped by the stimulus: wait up to and including the first sample at
        // which a drug is present or the voltage that an exit depends on has
        // changed; the next step looks at the rates again one sample later.
        bool voltageExit = false;
        for (int m = 0; m < 5 && ipath[m] != 0; ++m)
            if (voltMode[i_state][ipath[m]] == 1) voltageExit = true;
        const float v0 = stimAt(0, t0);
        for (s = 1;; ++s) {
            if (t0 + s > ul_length) {
                MULTISTATEDONE = 1;
                break;
            }
            bool release = false;
            for (int c = 1; c <= 6 && !release; ++c)
                if (stimAt(c, t0 + s - 1) > 0.0f) release = true;
            if (voltageExit && stimAt(0, t0 + s - 1) != v0) release = true;
            if (release) break;
        }
        d = static_cast<double>(s) * dt;
        nextstate = i_state;
    }

    // Occupancy: column v + 1 holds sample v.
    float* row = y[i_state];
    const long last = std::min(t0 + s, static_cast<long>(ul_length));
    for (long v = t0; v < last; ++v) row[v + 1] += f_openamp;

    recordDwell(x0, d);

    f_xtime = x0 + d;
    ul_xtime = static_cast<int>(std::min(t0 + s, static_cast<long>(ul_length) + 1));
    if (leave) i_state = nextstate;
}

void dwtAppend(float value, float tag) {
    if (i_numdwt < DWT_CAPACITY) {
        f_dwtfile[0][i_numdwt] = value;
        f_dwtfile[1][i_numdwt] = tag;
        ++i_numdwt;
    }
}

void dwtChannelStart() {
    if (i_numdwt < DWT_CAPACITY) {
        dwtAppend(static_cast<float>(i_numdwt_segments), DWT_CHANNEL_START);
        ++i_numdwt_segments;
    }
}

void dwtSegmentEnd() {
    if (i_numdwt < DWT_CAPACITY) {
        f_dwtfile[0][i_numdwt] = static_cast<float>(i_numdwt);
        f_dwtfile[1][i_numdwt] = DWT_SEGMENT_END;
    }
}

}  // namespace ivale
