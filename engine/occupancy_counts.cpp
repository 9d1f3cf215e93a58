#include "engine/occupancy_counts.h"

namespace ivale {

OccupancyCounting occupancyCounting = OccupancyCounting::Difference;

void OccupancyCounts::begin(int channels) {
    differences_ = occupancyCounting == OccupancyCounting::Difference && channels <= (1 << 24);
    if (!differences_) return;
    // Marks go up to column length_.
    const std::size_t windows = (static_cast<std::size_t>(length_) >> WINDOW_SHIFT) + 1;
    if (marks_.size() < windows * OCCUPANCY_BUCKET) marks_.resize(windows * OCCUPANCY_BUCKET);
    fill_.assign(windows, 0);
}

void OccupancyCounts::addBucket(std::size_t window) {
    // The rows by number from the window's first column on; a mark without a
    // row left or entered (0) adds to a spare window that is never read.
    static float spare[OCCUPANCY_WINDOW];
    const long base = static_cast<long>(window) << WINDOW_SHIFT;
    float* rows[32];
    for (int s = 0; s < 32; ++s) rows[s] = s >= 1 && s <= NUM_STATES ? y_[s] + base : spare;
    const std::uint32_t* marks = marks_.data() + window * OCCUPANCY_BUCKET;
    const int n = fill_[window];
    for (int m = 0; m < n; ++m) {
        const std::uint32_t d = marks[m];
        const long column = static_cast<long>(d >> MARK_SHIFT) - base;
        rows[(d >> 5) & 31u][column] -= 1.0f;
        rows[d & 31u][column] += 1.0f;
    }
    fill_[window] = 0;
}

void OccupancyCounts::finish(std::uint32_t visited) {
    if (!differences_) return;
    differences_ = false;
    for (std::size_t w = 0; w < fill_.size(); ++w) addBucket(w);
    const float amp = *openAmp_;
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (!((visited >> s) & 1u)) continue;
        float* row = y_[s];
        // The counts are whole numbers below 2^24: summed exactly as integers.
        int count = 0;
        for (long c = 1; c <= length_; ++c) {
            count += static_cast<int>(row[c]);
            row[c] = static_cast<float>(count) * amp;
        }
        row[length_ + 1] = 0.0f;
    }
}

}  // namespace ivale
