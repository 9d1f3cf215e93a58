#include "engine/montecarlo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/occupancy_counts.h"
#include "engine/random_numbers.h"
#include "engine/rate_matrix.h"
#include "engine/run_progress.h"
#include "engine/uniform_stream.h"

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

namespace {

// The run the channels belong to: what they read and the caller's arrays
// they write.
struct ChannelRun {
    ChannelInputs in;
    ChannelRecord out;
    double reciprocalDt = 0.0;   // samples per ms
    double lengthAsDouble = 0.0; // the record length in samples
};
ChannelRun mc;

// A channel as its dwells work on it: its state, clocks and flags, the counts
// of the dwell lists and the rows counted in the segment, taken from
// where they are kept before a series of dwells and written back after it,
// so that within the series they stay in registers (a store to a list or a
// mark could otherwise be one to any of them).
struct Walk {
    int state = 0;          // i_state
    int next = 0;           // nextstate
    long t = 0;             // ul_xtime
    double x = 0.0;         // f_xtime
    double lastOpenEnd = 0.0;  // f_lastxtime
    char opened = 0;        // OPENED_ONCE
    char done = 0;          // MULTISTATEDONE
    int lastOpen = 0;       // LAST_OPEN
    double lastUniform = 0.0;
    int opens = 0, closes = 0, latencies = 0;  // the lists' float counts, whole numbers
    int entries = 0;
    std::uint32_t visited = 0;
    bool differences = false;  // counts.differences(), which no dwell changes

    static Walk load();
    void store() const;
};

// The occupancy counts of the current segment, and the rows it has visited
// (Walk::visited while a channel walks).
OccupancyCounts counts;
std::uint32_t visitedRows = 0;

// Dependence of each pair, taken once per run from the dependence matrices.
std::uint8_t drugMask[NUM_STATES + 1][NUM_STATES + 1];  // bit c: drug c flagged
int voltMode[NUM_STATES + 1][NUM_STATES + 1];

// Effective rate i -> j at sample t (the definition of the working matrix).
inline float pathRate(int i, int j, long t) {
    return effectiveRateOf(
        mc.in.rates.k[i][j], drugMask[i][j], voltMode[i][j] == 1, [&](int c) { return stimAt(mc.in.stim, c, t); },
        [&] { return voltageFactor(mc.in.rates.volt1[i][j], stimAt(mc.in.stim, 0, t), mc.in.rates.temperature); });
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

// x ms in samples: x times the reciprocal of the sample interval. It differs
// from x / dt at most in the last bit, far inside the allowance both
// conversions below make for the rounding of x, and every conversion of a
// time to samples goes through it, so the samples of a dwell are the same
// wherever they are taken.
inline double inSamples(double x) { return x * mc.reciprocalDt; }

// First sample whose time is not before x ms (allowing for the rounding of x).
long firstSampleAtOrAfter(double x) {
    const double q = inSamples(x) - 1e-7;
    if (!(q > 0.0)) return 0;
    if (q >= mc.lengthAsDouble) return mc.in.length;
    const long whole = static_cast<long>(q);  // q > 0: the ceiling without a library call
    return static_cast<double>(whole) < q ? whole + 1 : whole;
}

// Stimulus sample in force at x ms: the stimulus holds sample k over
// [k dt, (k + 1) dt) (allowing for the rounding of x as above).
long stimulusSampleAt(double x) {
    const double q = inSamples(x) + 1e-7;
    if (!(q > 0.0)) return 0;
    if (q >= static_cast<double>(MAXDATAPTS - 1)) return MAXDATAPTS - 1;
    return static_cast<long>(q);
}

// Stimulus rows that some rate of the working set depends on, and for every
// sample t of the record the next sample after t at which one of them
// changes (mc.in.length when none does): built once per run, so that a dwell
// finds the end of its piece of constant stimulus without walking the record.
std::uint8_t rowsOfAnyRate = 0;
std::vector<int> nextChange;

// Rows the exits handed on depend on.
std::uint8_t rowsOfExits() {
    std::uint8_t rows = 0;
    for (int m = 0; m < 5 && ipath[m] != 0; ++m) {
        rows |= drugMask[i_state][ipath[m]];
        if (voltMode[i_state][ipath[m]] != 0) rows |= 1u;
    }
    return rows;
}

// First sample after `from` at which one of `rows` changes; mc.in.length when
// none does before the end of the record.
long nextChangeOf(std::uint8_t rows, long from) {
    const long end = mc.in.length;
    if (from < 0) from = 0;
    if (from >= end) return end;
    long t = nextChange[from];
    while (t < end) {
        for (int row = 0; row < NUM_STIM_PROFILES; ++row)
            if (((rows >> row) & 1u) && !(stimAt(mc.in.stim, row, t) == stimAt(mc.in.stim, row, t - 1))) return t;
        t = nextChange[t];
    }
    return end;
}

// Mean dwell in ms (1000 / rate) for an exit rate: kept per state with the
// rate it was taken for, so that a dwell multiplies instead of dividing while
// the state's exit rate stays the same (a NaN rate is never kept: it is
// taken again, giving NaN again). The entries start as the pair of rate 0.
constexpr std::array<double, NUM_STATES + 1> allInfinite() {
    std::array<double, NUM_STATES + 1> a{};
    for (double& x : a) x = std::numeric_limits<double>::infinity();
    return a;
}
float rateOfMeanDwell[NUM_STATES + 1];
std::array<double, NUM_STATES + 1> meanDwell = allInfinite();
inline double meanDwellOf(float rate) {
    if (rate != rateOfMeanDwell[i_state]) {
        rateOfMeanDwell[i_state] = rate;
        meanDwell[i_state] = 1000.0 / static_cast<double>(rate);
    }
    return meanDwell[i_state];
}

void dispatch(const int* e, int n);

// The step of a state whose exits all have constant rates, none negligible,
// kept from its first evaluation in a segment: the mean dwell and the
// cumulative fractions the choice compares with, exactly as evaluated. The
// rates change only between segments and runs, where every entry is dropped.
// An entry fills one cache line.
struct alignas(64) ConstantStep {
    int n = 0;                // exits; 0: nothing kept
    int e[5] = {};            // the exits, 0 after the last
    double meanDwell = 0.0;   // ms, 1000 / (sum of the rates)
    // (r_1 + .. + r_m) / sum for the exits m = 1 .. n - 1, as evaluated in
    // float, held as the double the choice compares with.
    double fraction[4] = {};
};
static_assert(sizeof(ConstantStep) == 64);
ConstantStep constantSteps[NUM_STATES + 1];

void forgetConstantSteps() {
    for (ConstantStep& c : constantSteps) c.n = 0;
}

// The first of the exits m < width whose cumulative fraction exceeds u, else
// the exit `last`: scanned from the end, so that the first one found is
// chosen, without a branch on the random number.
inline int chooseExit(const int* e, int last, const double* fraction, int width, double u) {
    int chosen = e[last];
    for (int m = width - 1; m >= 0; --m) chosen = fraction[m] > u ? e[m] : chosen;
    return chosen;
}

// Appends to the dwell-time list holding `entries` entries while there is room.
inline void appendDwell(int& entries, float value, float tag) {
    if (entries < DWT_CAPACITY) {
        mc.out.dwt[0][entries] = value;
        mc.out.dwt[1][entries] = tag;
        ++entries;
    }
}

// A list's count as the whole number it is (at most the list's capacity).
inline int countOf(float count) {
    return count >= 0.0f && count <= MAX_DWELLS ? static_cast<int>(count) : MAX_DWELLS;
}

[[gnu::always_inline]] inline Walk Walk::load() {
    Walk w;
    w.state = i_state;
    w.next = nextstate;
    w.t = ul_xtime;
    w.x = f_xtime;
    w.lastOpenEnd = f_lastxtime;
    w.opened = OPENED_ONCE;
    w.done = MULTISTATEDONE;
    w.lastOpen = LAST_OPEN;
    w.lastUniform = *mc.out.lastUniform;
    w.opens = countOf(*mc.out.numOpens);
    w.closes = countOf(*mc.out.numCloses);
    w.latencies = countOf(*mc.out.numLatencies);
    w.entries = *mc.out.dwtCount;
    w.visited = visitedRows;
    w.differences = counts.differences();
    return w;
}

[[gnu::always_inline]] inline void Walk::store() const {
    i_state = state;
    nextstate = next;
    ul_xtime = static_cast<int>(t);
    f_xtime = x;
    f_lastxtime = lastOpenEnd;
    OPENED_ONCE = opened;
    MULTISTATEDONE = done;
    LAST_OPEN = lastOpen;
    *mc.out.lastUniform = lastUniform;
    *mc.out.numOpens = static_cast<float>(opens);
    *mc.out.numCloses = static_cast<float>(closes);
    *mc.out.numLatencies = static_cast<float>(latencies);
    *mc.out.dwtCount = entries;
    visitedRows = visited;
}

// The dwell lists after a dwell of d ms that began at x0 ms in the channel's
// state.
[[gnu::always_inline]] inline void recordDwell(Walk& w, double x0, double d) {
    if (mc.in.monitored[w.state] == 0) {
        w.lastOpen = 0;
        return;
    }
    const ChannelRecord& out = mc.out;
    if (w.opens < MAX_DWELLS && w.closes < MAX_DWELLS) {
        const float open = static_cast<float>(d);
        if (w.lastOpen == 0) {
            if (w.opened) {  // a closed period between two openings ends
                const float closed = static_cast<float>(x0 - w.lastOpenEnd);
                out.closedTimes[w.closes++] = closed;
                appendDwell(w.entries, closed, DWT_CLOSED);
            }
            out.openTimes[w.opens++] = open;
        } else {  // the opening goes on in another open state
            out.openTimes[w.opens - 1] += open;
        }
        w.lastOpenEnd = x0 + d;
        appendDwell(w.entries, open, dwtOpenTag(mc.in.classAmp[w.state]));
        w.lastOpen = 1;
    }
    if (!w.opened) {
        if (w.latencies < MAX_DWELLS) out.latencies[w.latencies++] = static_cast<float>(x0);
        w.opened = 1;
    }
}

// The end of a dwell that began at sample t0 and x0 ms and fills s samples
// up to x1 ms: its occupancy (up to w.next from the sample after it, when it
// leaves), its entries in the dwell lists and the clocks. `differences` is
// w.differences, given where it is known when the code is built.
[[gnu::always_inline]] inline void closeDwell(Walk& w, long t0, double x0, double x1, long s, bool leaves,
                                              bool differences) {
    const long last = std::min(t0 + s, static_cast<long>(mc.in.length));
    if (differences) {
        if (leaves && last < mc.in.length) counts.change(w.visited, last, w.state, w.next);
    } else if (last > t0) {
        counts.samples(w.visited, w.state, t0, last);
    }
    recordDwell(w, x0, x1 - x0);
    w.x = x1;
    w.t = std::min(t0 + s, static_cast<long>(mc.in.length) + 1);
}

// Samples from t0 on that a stay ending at x1 ms fills before the channel
// leaves; a stay beyond the record completes the channel.
inline long samplesBeforeLeaving(Walk& w, long t0, double x1) {
    if (x1 > f_totaltime) w.done = 1;
    const long end = w.done ? mc.in.length : firstSampleAtOrAfter(x1);
    return std::max(0L, end - t0);
}

// The shared generator, number by number: for single steps, and for seeds
// that are not whole numbers.
struct SharedDraws {
    double next() { return strandom(1); }
    bool load() { return true; }
    void store() const {}
};

// A dwell by a kept step: the draws, the choice and the dwell that the step
// and `dwelltime` give for constant rates, without looking at the rates or
// the stimulus. This is the path of nearly every dwell of most runs.
template <bool differences, class Draws>
[[gnu::always_inline]] inline void keptDwell(Walk& w, Draws& draws, const ConstantStep& c) {
    int next = c.e[c.n - 1];
    if (c.n > 1) {  // the choice is drawn before the stay
        const double u = draws.next();
        next = chooseExit(c.e, c.n - 1, c.fraction, c.n - 1, u);
    }
    const double u = draws.next();
    double d = -std::log(u) * c.meanDwell;
    if (!(d >= 0.0)) d = std::numeric_limits<double>::infinity();
    w.lastUniform = u;
    w.next = next;
    const long t0 = w.t;
    const double x0 = w.x;
    const double x1 = x0 + d;
    closeDwell(w, t0, x0, x1, samplesBeforeLeaving(w, t0, x1), true, differences);
    w.state = next;
}

// The step that evaluates the exits' rates under the stimulus in force
// (kept out of the path routines, so that they stay small).
[[gnu::noinline]] void evaluatedStep(const int* e, int n);

// Whether the step kept for the state was taken for these exits.
inline bool keptFor(const ConstantStep& kept, const int* e, int n) {
    if (kept.n != n) return false;
    for (int m = 0; m < n; ++m)
        if (kept.e[m] != e[m]) return false;
    return true;
}

// One step of the channel by the path routine of n exits.
template <int n>
void pathStep(const int* e) {
    const ConstantStep& kept = constantSteps[i_state];
    if (keptFor(kept, e, n)) {
        Walk w = Walk::load();
        SharedDraws draws;
        if (w.differences)
            keptDwell<true>(w, draws, kept);
        else
            keptDwell<false>(w, draws, kept);
        w.store();
    } else {
        evaluatedStep(e, n);
    }
}

// A channel that ends before the end of the record: out of its state from
// where it stands.
void leaveRecord(Walk& w) {
    if (w.differences && w.t < mc.in.length) counts.change(w.visited, w.t, w.state, 0);
}

// How far the walk of a channel has come, for the progress of the run.
struct ChannelProgress {
    double fraction = 0.0;  // what the progress display shows once the channel is done
    double share = 0.0;     // the part of the display the channel takes: shown as its clock goes on
    unsigned dwells = 1;    // the channel's dwells, from 1
    bool served = false;    // the progress of this dwell was served
};

// The states whose kept step was taken for their exits (bit s). Within a
// walk an entry, once kept for a state's exits, stays: the walk takes that
// state by its kept step from then on and evaluates it no more.
std::uint32_t keptStates(const ExitLists& exits) {
    std::uint32_t kept = 0;
    for (int s = 1; s <= NUM_STATES; ++s)
        if (exits.count[s] > 0 && keptFor(constantSteps[s], exits.to[s], exits.count[s])) kept |= 1u << s;
    return kept;
}

// The dwells of a channel from where it stands to the end of the record,
// counted on in `progress`, with the channel and the generator in registers:
// kept steps inline, the others by evaluatedStep with everything written
// back. Every 1024 dwells the run's progress is served. No result when the
// generator cannot be taken up again after a step out of the loop (its seeds
// were set to fractions meanwhile): the caller goes on with the shared one.
// Built for each way of counting (w.differences), which no step changes.
template <bool differences, class Draws>
std::optional<ChannelEnd> walkChannel(Draws& given, const ExitLists& exits, ChannelProgress& progress) {
    // The generator in a local of its own: the caller's could be written by
    // any call out of the loop, so it would be stored at every draw.
    Draws draws = given;
    Walk w = Walk::load();
    std::uint32_t kept = keptStates(exits);
    unsigned dwells = progress.dwells;
    bool served = progress.served;
    std::optional<ChannelEnd> end = ChannelEnd::Done;
    while (!w.done) {
        // The kept dwells up to the next progress point: the path of nearly
        // every dwell of most runs.
        while ((dwells & 1023u) != 0 && ((kept >> w.state) & 1u)) {
            keptDwell<differences>(w, draws, constantSteps[w.state]);
            ++dwells;
            if (w.done) break;
        }
        if (w.done) break;
        if ((dwells & 1023u) == 0 && !served) {
            w.store();
            draws.store();
            served = true;
            // The display moves with the channel's clock through the record,
            // also while one channel takes long (fast rates).
            const double clock = f_totaltime > 0.0 ? std::min(1.0, w.x / f_totaltime) : 1.0;
            if (runProgressTick(progress.fraction - progress.share * (1.0 - clock))) {
                leaveRecord(w);
                end = ChannelEnd::Stopped;
                break;
            }
            if (!draws.load()) {
                end = std::nullopt;
                break;
            }
        }
        const int state = w.state;
        const int n = exits.count[state];
        if ((kept >> state) & 1u) {
            keptDwell<differences>(w, draws, constantSteps[state]);
        } else if (n == 0) {
            leaveRecord(w);
            end = ChannelEnd::NoExit;
            break;
        } else {
            w.store();
            draws.store();
            evaluatedStep(exits.to[state], n);
            w = Walk::load();
            if (keptFor(constantSteps[state], exits.to[state], n)) kept |= 1u << state;
            if (!draws.load()) {
                ++dwells;
                served = false;
                end = std::nullopt;
                break;
            }
        }
        ++dwells;
        served = false;
    }
    // Where the walk stands, for the caller (a walk without result goes on
    // from there, with the seeds as they were set).
    w.store();
    if (end) draws.store();
    given = draws;
    progress.dwells = dwells;
    progress.served = served;
    return end;
}

void evaluatedStep(const int* e, int n) {
    ConstantStep& kept = constantSteps[i_state];
    TRAPPED = 0;
    nextstate = e[n - 1];
    for (int m = 0; m < 5; ++m) ipath[m] = m < n ? e[m] : 0;
    // the stimulus sample matters only to exits that depend on the stimulus
    const int dependence = dependenceOf(e, n);
    const long t = dependence != 0 ? stimulusSampleAt(f_xtime) : 0;
    float r[5];
    float sum = 0.0f;
    int negligible = 0;
    for (int m = 0; m < n; ++m) {
        r[m] = pathRate(i_state, e[m], t);
        sum = sum + r[m];
        if (!(r[m] > mc.in.zero)) ++negligible;
    }
    k_exit = sum;
    if (negligible == 0) {
        double fraction[5];  // each a float quotient
        float cumulative = 0.0f;
        for (int m = 0; m < n; ++m) {
            cumulative = cumulative + r[m];
            fraction[m] = cumulative / k_exit;
        }
        if (dependence == 0) {
            kept.n = n;
            std::copy(ipath, ipath + 5, kept.e);
            kept.meanDwell = 1000.0 / static_cast<double>(k_exit);  // as meanDwellOf takes it
            std::copy(fraction, fraction + n - 1, kept.fraction);
        }
        if (n > 1) {
            const double u = strandom(1);
            *mc.out.lastUniform = u;
            nextstate = chooseExit(e, n - 1, fraction, n - 1, u);
        }
    } else if (negligible == n) {
        TRAPPED = 1;
        RATECONSTANTS = 0;
        for (int m = 0; m < n; ++m)
            if (mc.in.rates.k[i_state][e[m]] > mc.in.zero) RATECONSTANTS = 1;
    } else if (n == 2) {
        nextstate = r[0] > mc.in.zero ? e[0] : e[1];
    } else {
        // Leave the negligible exits out in exit order until none is left or
        // only two exits remain, and hand the step to the member for the rest.
        int kept[5];
        int nk = 0;
        int remaining = n;
        for (int m = 0; m < n; ++m) {
            if (!(r[m] > mc.in.zero) && remaining > 2) {
                --remaining;
                continue;
            }
            kept[nk++] = e[m];
        }
        dispatch(kept, nk);
        return;
    }
    dwelltime(dependence);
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

}  // namespace

void prepareChannelPaths(const ChannelInputs& in, const ChannelRecord& out) {
    mc.in = in;
    mc.out = out;
    counts.use(out.y, in.length, in.openAmp);
    mc.reciprocalDt = 1.0 / static_cast<double>(in.interval);
    mc.lengthAsDouble = static_cast<double>(in.length);
    forgetConstantSteps();
    rowsOfAnyRate = 0;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            const std::uint8_t m = drugMaskOf(in.rates, i, j);
            drugMask[i][j] = m;
            voltMode[i][j] = in.rates.ivolt[i][j];
            if (mc.in.rates.k[i][j] != 0.0f) {
                rowsOfAnyRate |= m;
                if (in.rates.ivolt[i][j] != 0) rowsOfAnyRate |= 1u;
            }
        }
    const long end = std::max(mc.in.length, 1);
    nextChange.assign(static_cast<std::size_t>(end), static_cast<int>(end));
    if (rowsOfAnyRate == 0) return;  // no rate depends on the stimulus
    for (long t = end - 2; t >= 0; --t) {
        bool changes = false;
        for (int row = 0; row < NUM_STIM_PROFILES && !changes; ++row)
            if ((rowsOfAnyRate >> row) & 1u) changes = !(stimAt(mc.in.stim, row, t + 1) == stimAt(mc.in.stim, row, t));
        nextChange[t] = changes ? static_cast<int>(t + 1) : nextChange[t + 1];
    }
}

void beginOccupancyCounts(int channels) {
    forgetConstantSteps();
    visitedRows = 0;
    counts.begin(channels);
}

void finishOccupancyCounts() { counts.finish(visitedRows); }

ExitLists exitListsOf(const float* const* k) {
    ExitLists lists;
    for (int s = 1; s <= NUM_STATES; ++s)
        for (int j = 1; j <= NUM_STATES; ++j)
            if (k[s][j] > 0.0f) lists.to[s][lists.count[s]++] = j;
    return lists;
}

void recordChannelStart() {
    int& entries = *mc.out.dwtCount;
    if (entries >= DWT_CAPACITY) return;
    appendDwell(entries, static_cast<float>(*mc.out.channelNumber), DWT_CHANNEL_START);
    ++*mc.out.channelNumber;
}

void recordSegmentEnd() {
    const int entries = *mc.out.dwtCount;
    if (entries >= DWT_CAPACITY) return;
    mc.out.dwt[0][entries] = static_cast<float>(entries);
    mc.out.dwt[1][entries] = DWT_SEGMENT_END;
}

ChannelEnd simulateChannel(int state, const ExitLists& exits, double fraction, double share) {
    startChannel(state);
    ChannelProgress progress{fraction, fraction >= 0.0 ? share : 0.0};
    const bool differences = counts.differences();
    for (;;) {
        UniformStream stream;
        if (!stream.load()) break;
        const auto end = differences ? walkChannel<true>(stream, exits, progress)
                                     : walkChannel<false>(stream, exits, progress);
        if (end) return *end;
    }
    SharedDraws shared;
    return differences ? *walkChannel<true>(shared, exits, progress) : *walkChannel<false>(shared, exits, progress);
}

void startChannel(int state) {
    if (counts.differences() && mc.in.length > 0) counts.change(visitedRows, 0, 0, state);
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
    pathStep<1>(e);
}
void twopath(int e1, int e2) {
    const int e[2] = {e1, e2};
    pathStep<2>(e);
}
void threepath(int e1, int e2, int e3) {
    const int e[3] = {e1, e2, e3};
    pathStep<3>(e);
}
void fourpath(int e1, int e2, int e3, int e4) {
    const int e[4] = {e1, e2, e3, e4};
    pathStep<4>(e);
}
void fivepath(int e1, int e2, int e3, int e4, int e5) {
    const int e[5] = {e1, e2, e3, e4, e5};
    pathStep<5>(e);
}

void dwelltime(int dependence) {
    Walk w = Walk::load();
    const long t0 = w.t;
    const double x0 = w.x;
    const double dt = static_cast<double>(mc.in.interval);
    double x1 = x0;    // ms, end of the dwell
    long s = 0;        // samples filled
    bool leave = false;

    if (!TRAPPED) {
        // One exponential draw for the stay under the rates of this piece.
        // Constant rates hold to the end of the record; stimulus-dependent
        // ones until the next change of a stimulus value an exit depends on,
        // where the stay ends without leaving and the next step draws again
        // under the new rates (the exponential has no memory, so the dwell is
        // exact in continuous time across the pieces).
        const double u = strandom(1);
        w.lastUniform = u;
        double d = -std::log(u) * meanDwellOf(k_exit);
        if (!(d >= 0.0)) d = std::numeric_limits<double>::infinity();  // no positive exit rate
        const long change = dependence == 0 ? mc.in.length : nextChangeOf(rowsOfExits(), stimulusSampleAt(x0));
        const double pieceEnd = static_cast<double>(change) * dt;
        if (change < mc.in.length && !(x0 + d < pieceEnd)) {
            x1 = pieceEnd;
            s = std::max(0L, change - t0);
        } else {
            x1 = x0 + d;
            s = samplesBeforeLeaving(w, t0, x1);
            leave = true;
        }
    } else if (RATECONSTANTS == 0) {
        // Absorbing state: the channel stays to the end of the record.
        x1 = f_totaltime;
        s = std::max(0L, static_cast<long>(mc.in.length) - t0);
        w.done = 1;
    } else {
        // Trapped by the stimulus: the channel stays until a stimulus value
        // that an exit depends on changes; the next step looks at the rates
        // again from there.
        const long change = nextChangeOf(rowsOfExits(), stimulusSampleAt(x0));
        if (change < mc.in.length) {
            x1 = static_cast<double>(change) * dt;
            s = std::max(0L, change - t0);
        } else {
            x1 = std::max(x0, f_totaltime);
            s = std::max(0L, static_cast<long>(mc.in.length) - t0);
            w.done = 1;
        }
        w.next = w.state;
    }

    closeDwell(w, t0, x0, x1, s, leave, w.differences);
    if (leave) w.state = w.next;
    w.store();
}

}  // namespace ivale
