// One Monte Carlo run: passes of single channels over the record, each pass
// a response segment and, between passes, interval segments without the
// agonist; or, for a model of cooperating subunits, one single-channel pass
// per subunit. `runMonteCarlo` is the entry a simulation run calls (through
// the panel command that builds its inputs from the program's state): inputs
// in, occupancies and warnings out, as `integrate` does for Runge-Kutta.
//
// The channels themselves are those of engine/montecarlo.h. Progress and
// stop go through engine/run_progress; what the caller shows or saves
// between segments (run text, trace, automatic analysis, start occupancies)
// it does in the hooks.
#pragma once

#include <array>
#include <functional>

#include "engine/montecarlo.h"
#include "engine/warnings.h"

namespace ivale {

// Where a run stands when it calls a hook.
struct ChannelPass {
    int pass = 0;              // from 0
    int passes = 0;
    int segment = 0;           // 0: the response segment; 1..: interval segments
    float intervalSeconds = 0.0f;  // (1 + interval segments) * record length, s
    int channels = 0;          // channels of the pass (N)
    float openAmp = 0.0f;      // occupancy of one channel (1/N; 1/passes for subunits)
    float numChannels = 0.0f;  // channels the trace counts (N; passes for subunits)
};

struct MonteCarloHooks {
    // Before the channels of a segment.
    std::function<void(const ChannelPass&)> segmentStarts;
    // After the channels of a response segment, their occupancies in the rows
    // (of a subunit pass: before they join the subunit trace): the caller
    // draws, saves or analyses the pass.
    std::function<void(const ChannelPass&)> responseDone;
    // The start occupancies [1..20] carried over from the segment just run.
    std::function<void(const float* start)> startCarried;
};

struct MonteCarloInputs {
    // What the channels read: the working set with its dependence, the
    // stimulus, the sample interval, the record length (at most
    // MAXDATAPTS - 1), the negligible rate, the open states and their classes
    // (the share of a channel is the run's own). Drug-dependent rates are
    // switched off after each response segment and back on after the last
    // interval segment, in the run's own copy of the rates.
    ChannelInputs channel;
    const float* start = nullptr;    // [1..20] start occupancies
    int passes = 1;
    int channels = 0;                // per pass; the mean when the number varies
    bool variableChannels = false;   // N = |channels + channelSpread * normal deviate| per pass
    float channelSpread = 0.0f;
    int intervalSegments = 0;        // agonist-free segments between two passes
    bool carryOver = false;          // every segment starts where the last one ended
    // A model of `passes` cooperating subunits: every pass simulates one
    // subunit (`channels` is then 1) and adds its monitored occupancy, times
    // the number of subunits when subunitTraceCounts (else 1), to
    // subunitTrace (length samples, when given).
    bool subunits = false;
    float* subunitTrace = nullptr;
    bool subunitTraceCounts = false;
    bool quiet = false;              // a fit drives the run: progress only for 1000 channels and more
    MonteCarloHooks hooks;
    ChannelRecord record;            // the occupancy rows and the dwell lists
};

enum class MonteCarloResult {
    Complete,     // every pass ran
    Interrupted,  // the user stopped it
    Failed,       // a channel reached a state without exits, or a state has more than five
};

struct MonteCarloOutcome {
    MonteCarloResult result = MonteCarloResult::Failed;
    Warnings warnings;             // why it failed, to show
    ChannelPass last;              // the last pass begun
    float channelsOpened = 0.0f;   // channels of the last pass that opened at least once
    int startState = 0;            // start state of the last channel begun
    int startChannels = 0;         // channels started in it in its segment
    std::array<float, NUM_STATES + 1> start{};  // start occupancies at the end (as carried over)
};

// The Monte Carlo channels take at most five exits a state.
inline constexpr const char* kTooManyExits =
    "No state can connect to more than five other states for Monte Carlo simulations.";

// One Monte Carlo run. A model with a state of more than five exits is
// refused (Failed, with the warning) before anything is changed; a run that
// cannot have the memory it needs ends Failed with outOfMemory among its
// warnings.
MonteCarloOutcome runMonteCarlo(const MonteCarloInputs& in);

// Channels started in each state: counts[s] for s = 1..20 from n channels and
// the start occupancies. Exactly n channels when the occupancies sum to 1 (in
// general the sum times n, rounded, at most n), apportioned by largest
// remainders with ties to the lower state. Subunit models round each state
// on its own.
void apportionChannels(int n, const float* occupancies, bool subunits, int counts[NUM_STATES + 1]);

}  // namespace ivale
