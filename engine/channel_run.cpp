#include "engine/channel_run.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/allocators.h"
#include "engine/occupancy_rows.h"
#include "engine/random_numbers.h"
#include "engine/run_progress.h"

namespace ivale {

void apportionChannels(int n, const float* occupancies, bool subunits, int counts[NUM_STATES + 1]) {
    counts[0] = 0;
    if (subunits) {
        for (int s = 1; s <= NUM_STATES; ++s) {
            const float share = static_cast<float>(n) * occupancies[s];
            int c = static_cast<int>(share);
            if (share - static_cast<float>(c) >= 0.5f) c += 1;
            counts[s] = std::max(c, 0);
        }
        return;
    }
    double share[NUM_STATES + 1] = {};
    double total = 0.0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        const double w = static_cast<double>(n) * occupancies[s];
        share[s] = w > 0.0 ? w : 0.0;  // negative and NaN occupancies start nothing
        total += share[s];
    }
    if (total > n) {
        for (int s = 1; s <= NUM_STATES; ++s) share[s] *= n / total;
        total = n;
    }
    // Allow for occupancies that sum to 1 only up to their rounding.
    const int target = std::min(n, static_cast<int>(std::floor(total + 0.5 + 1e-6)));
    int given = 0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        counts[s] = static_cast<int>(std::floor(share[s] + 1e-9));
        given += counts[s];
    }
    while (given < target) {
        int best = 0;
        double bestRemainder = -1.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            const double remainder = share[s] - counts[s];
            if (remainder > bestRemainder) {
                bestRemainder = remainder;
                best = s;
            }
        }
        counts[best] += 1;
        ++given;
    }
}

namespace {

// The rates of a run in its own matrices, so that the agonist can be taken
// away between segments without touching the caller's.
struct RunRates {
    std::vector<std::vector<float>> rows;
    std::vector<const float*> k;
    RateSet set;

    explicit RunRates(const RateSet& given) : rows(NUM_STATES + 1, std::vector<float>(NUM_STATES + 1, 0.0f)) {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) rows[i][j] = given.k[i][j];
        for (auto& r : rows) k.push_back(r.data());
        set = given;
        set.k = k.data();
    }
    // Every drug-dependent rate is switched off (voltage dependence alone
    // keeps a rate).
    void removeAgonist() {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j)
                if (drugMaskOf(set, i, j) != 0) rows[i][j] = 0.0f;
    }
    void restore(const RateSet& given) {
        for (int i = 1; i <= NUM_STATES; ++i)
            for (int j = 1; j <= NUM_STATES; ++j) rows[i][j] = given.k[i][j];
    }
};

// The channels of one pass and how far they have come, for the progress
// display (none while a fit drives the run).
struct PassProgress {
    const MonteCarloInputs& in;
    int pass = 0;
    int passes = 1;
    int total = 1;  // channels of all segments of the pass
    int count = 0;  // channels begun
    double done() const {
        if (in.quiet) return -1.0;
        const double part = static_cast<double>(count) / total;
        return in.subunits ? (pass + part) / std::max(1, passes) : part;
    }
    // The part of the display one channel takes.
    double share() const { return 1.0 / total / (in.subunits ? std::max(1, passes) : 1); }
};

// The channels of one segment of a pass: n channels apportioned over the
// start states, each with its start marker, the progress served between
// them. Done, or the end of the channel that stopped the segment.
ChannelEnd segmentChannels(const MonteCarloInputs& in, const ExitLists& exits, int n, PassProgress& progress,
                           MonteCarloOutcome& out) {
    const int progressEvery = std::max(1, progress.total / 20);
    int counts[NUM_STATES + 1];
    apportionChannels(n, out.start.data(), in.subunits, counts);
    for (int s = 1; s <= NUM_STATES; ++s) {
        out.startState = s;
        out.startChannels = counts[s];
        for (int c = 0; c < counts[s]; ++c) {
            recordChannelStart();
            progress.count += 1;
            // The progress points of the count rules, and between them
            // whenever the last point is getting old.
            const bool point = (!in.quiet && n > 20 && n < 1000 && progress.count % progressEvery == 0) ||
                               (n > 20 && n >= 1000 && c % 50 == 0);
            const double done = progress.done();
            if (point ? runProgressPoint(done) : runProgressTick(done)) return ChannelEnd::Stopped;
            const ChannelEnd end = simulateChannel(s, exits, done, progress.share());
            if (end != ChannelEnd::Done) return end;
            if (OPENED_ONCE) out.channelsOpened += 1.0f;
        }
    }
    return ChannelEnd::Done;
}

void interrupted(MonteCarloOutcome& out) { out.result = MonteCarloResult::Interrupted; }

// The passes of a run, into `out`.
void runPasses(const MonteCarloInputs& in, MonteCarloOutcome& out) {
    const int length = in.channel.length;
    RunRates rates(in.channel.rates);
    const ExitLists exits = exitListsOf(rates.set.k);
    for (int s = 1; s <= NUM_STATES; ++s)
        if (exits.count[s] > 5) {
            out.warnings.push_back({"! Error", kTooManyExits});
            return;
        }
    ChannelInputs channelIn = in.channel;
    channelIn.rates = rates.set;
    float openAmp = 1.0f;
    channelIn.openAmp = &openAmp;
    const ChannelRecord& record = in.record;
    f_totaltime = static_cast<double>(in.channel.interval) * length;
    prepareChannelPaths(channelIn, record);

    const int passes = in.passes;
    for (int p = 0; p < passes; ++p) {
        // A subunit pass is one subunit: the display shows the passes done.
        if (!in.quiet && !in.subunits) runProgressShow(0.0);
        const float mean = static_cast<float>(in.channels);
        const int n = floatint(in.variableChannels
                                   ? std::fabs(mean + in.channelSpread * static_cast<float>(gaussrand()))
                                   : std::fabs(mean));
        ChannelPass& info = out.last;
        if (n > 0) openAmp = in.subunits ? 1.0f / passes : 1.0f / n;
        info.pass = p;
        info.passes = passes;
        info.channels = n;
        info.openAmp = openAmp;
        info.numChannels = in.subunits ? static_cast<float>(passes) : static_cast<float>(n);
        info.intervalSeconds = static_cast<float>((1.0 + in.intervalSegments) * length *
                                                  static_cast<double>(in.channel.interval) / 1000.0);
        out.channelsOpened = 0.0f;
        out.startState = 0;
        *record.numOpens = *record.numCloses = *record.numLatencies = 0.0f;
        *record.dwtCount = 0;
        *record.channelNumber = 1;
        PassProgress progress{in, p, passes, std::max(1, static_cast<int>(n * (1.0 + in.intervalSegments))), 0};

        for (int g = 0; g <= in.intervalSegments; ++g) {
            info.segment = g;
            if (in.hooks.segmentStarts) in.hooks.segmentStarts(info);
            clearOccupancyRows(record.y, length);
            if (runProgressTick(progress.done())) return interrupted(out);
            beginOccupancyCounts(n);
            const ChannelEnd end = segmentChannels(in, exits, n, progress, out);
            // A segment that ends early keeps what its channels counted.
            finishOccupancyCounts();
            if (end == ChannelEnd::Stopped) return interrupted(out);
            if (end == ChannelEnd::NoExit) {
                out.result = MonteCarloResult::Failed;
                // The walk stopped in the state it could not leave (i_state).
                out.warnings.push_back({"!", "Error with model.\nState " + std::to_string(i_state) +
                                                 " has no exit (no rate out of it above 0): a simulated channel "
                                                 "that reaches it cannot go on. Give the state a rate out."});
                return;
            }
            recordSegmentEnd();

            if (g == 0) {  // the response segment
                if (in.hooks.responseDone) in.hooks.responseDone(info);
                rates.removeAgonist();
                if (runProgressTick(progress.done())) return interrupted(out);
            }
            if (in.carryOver || in.intervalSegments > 0) {
                // The occupancies 100 samples before the end (the first
                // column of a shorter record) start the next segment.
                const int column = std::max(1, length - 100);
                for (int s = 1; s <= NUM_STATES; ++s) out.start[s] = record.y[s][column];
                if (in.hooks.startCarried) in.hooks.startCarried(out.start.data());
            }
            if (g == in.intervalSegments) rates.restore(in.channel.rates);
            if (p == passes - 1) break;  // the last pass has only its response segment
        }
        if (in.subunits && in.subunitTrace != nullptr) {
            const float f = in.subunitTraceCounts ? info.numChannels : 1.0f;
            for (int s = 1; s <= NUM_STATES; ++s) {
                if (!in.channel.monitored[s]) continue;
                for (int c = 1; c <= length; ++c) in.subunitTrace[c - 1] += f * record.y[s][c];
            }
        }
        if (runProgressTick(progress.done())) return interrupted(out);
    }
    out.result = MonteCarloResult::Complete;
}

}  // namespace

MonteCarloOutcome runMonteCarlo(const MonteCarloInputs& in) {
    MonteCarloOutcome out;
    for (int s = 0; s <= NUM_STATES; ++s) out.start[s] = s == 0 ? 0.0f : in.start[s];
    try {
        runPasses(in, out);
    } catch (const std::bad_alloc& e) {
        // No memory for the run's stores (or for what its hooks do): the run
        // ends there, as a failed one does.
        out.result = MonteCarloResult::Failed;
        out.warnings.push_back(outOfMemory(e));
    }
    return out;
}

}  // namespace ivale
