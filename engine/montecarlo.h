// Monte Carlo channels: one channel at a time, dwell by dwell, through the
// working rate matrix. For the channel's state the step routine of its number
// of exits (`onepath` .. `fivepath`) evaluates the effective rates of the exits
// under the stimulus in force, chooses the next state and calls `dwelltime`,
// which draws the stay, adds the channel's share to the occupancy matrix `y`
// for every sample of the stay, and records open times, closed times, first
// latencies and the dwell-time list.
//
// The channels read the rates and the stimulus of their run and write the
// caller's occupancy matrix and dwell lists, all handed to
// `prepareChannelPaths` (by the Monte Carlo run, engine/channel_run.h).
//
// Dwells are drawn in continuous time. The stimulus holds sample k over
// [k dt, (k + 1) dt); a stay under rates that depend on it lasts at most to
// the next change of a stimulus value its exits depend on, where the next
// step draws again under the new rates.
//
// The channel keeps two clocks: `f_xtime` in ms (double) and `ul_xtime`, the
// first sample whose time is not before f_xtime, so that the samples a dwell
// fills follow the ms clock exactly and no fraction of a dwell is lost: a
// dwell over [x0, x1) fills the samples v with x0 <= v dt < x1.
#pragma once

#include "engine/dimensions.h"
#include "engine/occupancy_counts.h"
#include "engine/rate_matrix.h"

namespace ivale {

// What the channels of a run read. The rates are read where they are held
// (the run may switch some off between segments).
struct ChannelInputs {
    RateSet rates;
    StimulusRows stim = nullptr;
    float interval = 0.01f;        // ms per sample
    int length = 0;                // samples of the record
    float zero = 1e-12f;           // a rate not above it is negligible
    const int* monitored = nullptr;  // [1..20] nonzero: an open (monitored) state
    const int* classAmp = nullptr;   // [1..20] amplitude class of each state
    // The share of one channel in the occupancies, read where it is held
    // (the run sets it for each pass).
    const float* openAmp = nullptr;
};
// Where the channels leave their record: the caller's arrays.
struct ChannelRecord {
    float* const* y = nullptr;     // occupancy rows [1..20], columns 1..length + 1
    float* dwt[2] = {};            // dwell record list, value and tag, DWT_CAPACITY entries
    int* dwtCount = nullptr;       // entries in use
    float* openTimes = nullptr;    // MAX_DWELLS each, with their float counters
    float* closedTimes = nullptr;
    float* latencies = nullptr;
    float* numOpens = nullptr;
    float* numCloses = nullptr;
    float* numLatencies = nullptr;
    double* lastUniform = nullptr;  // last uniform deviate of a path
    int* channelNumber = nullptr;   // value of the next channel start marker
};

// Exits of every state: the states j, ascending, with k[s][j] > 0.
struct ExitLists {
    int count[NUM_STATES + 1] = {};
    int to[NUM_STATES + 1][NUM_STATES] = {};
};
ExitLists exitListsOf(const float* const* k);

// The channel being simulated.
extern int i_state;          // current state 1..20
extern int nextstate;        // state chosen for the end of the current dwell
// What a step that evaluates its rates hands to dwelltime:
extern int ipath[5];         // exits, 0 after the last
extern float k_exit;         // 1/s, sum of the effective rates of those exits
extern char TRAPPED;         // every exit is negligible at the current sample
extern int RATECONSTANTS;    // when trapped: 1 some exit has a rate constant above `zero`
extern int ul_xtime;         // sample clock
extern double f_xtime;       // ms clock
extern double f_lastxtime;   // ms, when the channel last left an open dwell
extern char MULTISTATEDONE;  // the channel's record is complete
extern char OPENED_ONCE;     // the channel has opened at least once
extern int LAST_OPEN;        // the previous dwell was open
// Per run.
extern double f_totaltime;   // ms, length of the record

// Dwell-list tags: markers, and a dwell's class plus 1, so that a closed
// dwell (class 0) is 1.0 and an open dwell of amplitude class c is c + 1,
// never 1.0 whatever the classes of the model (state 1 has class 1).
constexpr float DWT_CHANNEL_START = -999999.0f;
constexpr float DWT_SEGMENT_END = -2000000.0f;
constexpr float DWT_CLOSED = 1.0f;
constexpr float dwtOpenTag(int amplitudeClass) { return static_cast<float>(amplitudeClass + 1); }

// Before the channels of a segment (its rows cleared): chooses the counting
// for `channels` channels (engine/occupancy_counts.h).
void beginOccupancyCounts(int channels);
// After the channels of a segment, or when a run ends early: turns the counts
// into occupancies (count * openAmp) in the rows the segment visited.
void finishOccupancyCounts();

// Prepares the path routines for a run: its rates with their dependence and
// its stimulus (drug flags and voltage modes per pair, where the stimulus
// values the rates depend on change), and where the record goes; once per run.
void prepareChannelPaths(const ChannelInputs& in, const ChannelRecord& out);
// Starts a channel in `state` at the beginning of the record.
void startChannel(int state);

enum class ChannelEnd { Done, NoExit, Stopped };
// Simulates one channel from `state` to the end of the record, by the path
// routine of each state's number of exits (at most five). A channel of a
// long record with fast rates takes many dwells: the run's progress is
// served between them too: the display moves from `fraction` - `share`
// towards `fraction` (what it shows once the channel is done) as the
// channel's clock goes through the record. NoExit: the channel reached a
// state without exits.
ChannelEnd simulateChannel(int state, const ExitLists& exits, double fraction, double share = 0.0);

// Dwell-time list markers: a channel's start (its number, counted in the
// record's channelNumber) and, after the last channel of a segment, the end
// (not counted, so the next segment writes over it); both while there is room.
void recordChannelStart();
void recordSegmentEnd();

void onepath(int e1);
void twopath(int e1, int e2);
void threepath(int e1, int e2, int e3);
void fourpath(int e1, int e2, int e3, int e4);
void fivepath(int e1, int e2, int e3, int e4, int e5);
// One dwell of the channel in i_state towards nextstate; dependence is the
// number of exits handed on that carry a drug flag, plus 1 when some has
// voltage mode 1 (0: constant rates). A step whose exits all have constant
// rates keeps its evaluation for the rest of the segment and takes its later
// dwells without `dwelltime` (the same draws and the same dwells).
void dwelltime(int dependence);

}  // namespace ivale
