// How the Monte Carlo channels of a segment add their share to the occupancy
// rows: by differences (the default, while a segment has at most 2^24
// channels) or sample by sample. Both give the same channel counts in every
// column.
//
// By differences, the columns are summed once at the end of the segment. A
// channel's dwells follow each other without a gap, and it is in one state at
// every sample: only its changes of state are counted. It counts +1 in its
// first state at the start of the record, and at each change of state one
// mark carries the column where the new state begins, the row left (-1) and
// the row entered (+1), 0 for none; a channel that ends before the end of the
// record (a stopped run) takes itself out of its state where it stands. The
// differences are whole numbers held exactly in the float rows while no
// column counts more than 2^24 channels, so the order in which they are
// added does not matter.
//
// Each channel walks the whole record, so the marks of one channel would fall
// on a new cache line of megabytes of rows nearly every time. They wait
// instead in a bucket per window of OCCUPANCY_WINDOW columns, and a bucket is
// added to its window at once when OCCUPANCY_BUCKET marks wait in it (or at
// the end of the segment): its marks then land on the few hundred cache lines
// of that window of the visited rows, many marks to a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/dimensions.h"
#include "engine/occupancy_rows.h"

namespace ivale {

enum class OccupancyCounting { PerSample, Difference };
extern OccupancyCounting occupancyCounting;
constexpr int OCCUPANCY_WINDOW = 1024;
constexpr int OCCUPANCY_BUCKET = 2048;

// The counts of one segment in the rows of a run. `visited` (bit s: row s
// holds counts of the segment) is handed in by the caller, which may keep it
// in a register while a channel walks.
class OccupancyCounts {
public:
    // The rows of the run [1..20] with columns 1 .. length, and the share of
    // one channel, read where it is held when it is added.
    void use(float* const* y, int length, const float* openAmp) {
        y_ = y;
        length_ = length;
        openAmp_ = openAmp;
    }
    // Before the channels of a segment (its rows cleared): the number of
    // channels chooses the counting.
    void begin(int channels);
    // After the channels of a segment, or when it ends early: turns the counts
    // into occupancies (count * openAmp) in the rows visited.
    void finish(std::uint32_t visited);
    bool differences() const { return differences_; }

    // Row s holds values of this segment from now on.
    void enter(std::uint32_t& visited, int s) const {
        if ((visited >> s) & 1u) return;
        visited |= 1u << s;
        occupancyWritten(s, static_cast<long>(length_) + 1);
    }
    // By differences: the channel counted in `left` (0: none) up to sample
    // t - 1 and in `entered` (0: none) from sample t on (column v + 1 holds
    // sample v; t at most the length).
    void change(std::uint32_t& visited, long t, int left, int entered) {
        if (entered != 0) enter(visited, entered);
        mark(t + 1, static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(entered));
    }
    // Sample by sample: the channel's share in state s over samples first ..
    // last - 1.
    void samples(std::uint32_t& visited, int s, long first, long last) const {
        enter(visited, s);
        float* row = y_[s];
        const float amp = *openAmp_;
        for (long v = first; v < last; ++v) row[v + 1] += amp;
    }

private:
    static constexpr int WINDOW_SHIFT = 10;
    static_assert(OCCUPANCY_WINDOW == 1 << WINDOW_SHIFT);
    static constexpr int MARK_SHIFT = 10;  // mark: column << 10 | row left << 5 | row entered
    static_assert(MAXDATAPTS + 1 < 1 << (32 - MARK_SHIFT));

    void mark(long column, std::uint32_t left, std::uint32_t entered) {
        const std::uint32_t mark = static_cast<std::uint32_t>(column) << MARK_SHIFT | left << 5 | entered;
        const std::size_t window = static_cast<std::size_t>(column) >> WINDOW_SHIFT;
        // the fill is read once: the store of the mark could otherwise be one to it
        const int fill = fill_[window];
        marks_[window * OCCUPANCY_BUCKET + static_cast<std::size_t>(fill)] = mark;
        fill_[window] = fill + 1;
        if (fill + 1 == OCCUPANCY_BUCKET) addBucket(window);
    }
    void addBucket(std::size_t window);

    float* const* y_ = nullptr;
    int length_ = 0;
    const float* openAmp_ = nullptr;
    bool differences_ = false;
    // Kept from run to run, so that a run takes no fresh memory once they
    // have grown.
    std::vector<std::uint32_t> marks_;  // OCCUPANCY_BUCKET marks per window
    std::vector<int> fill_;             // marks waiting in each bucket
};

}  // namespace ivale
