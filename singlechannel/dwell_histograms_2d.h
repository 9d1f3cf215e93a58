// Two-dimensional dwell histograms of the single-channel panel: time within
// the activation against dwell duration, filled from a DWT file and written
// as .o3d and .c3d files.
#pragma once

#include <vector>

#include "files/dwell_files.h"
#include "files/state_image.h"

namespace ivale {

constexpr int DDD_TIME_BINS = 1024;       // time bins 0..i_numtimebins (at most 1023)
constexpr int DDD_DURATION_BINS = 1024;   // duration bins 0..i_num?bins - 1 (at most 1024)
extern float ohistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
extern float chistogram[DDD_TIME_BINS][DDD_DURATION_BINS];
extern int i_totopens, i_totcloses;
extern float tstart, tbin, max_activation;   // ms: 0.01, 0.2, 10000
extern int i_numtimebins;                    // 20
extern float o_istart, o_istop, o_ibin;      // ms: 0.1, 1000, 0.05
extern int i_numobins;                       // 20
extern float c_istart, c_istop, c_ibin;      // ms: 0.1, 1000, 0.05
extern int i_numcbins;                       // 20

// Fills the histograms from a DWT file with the layout on the single-channel
// panel (reset non-zero empties them first) and shows their bins and counts.
// Returns 0; -1 when refused.
int DDDdwtfile(const char* path, int reset);
// The same in steps, for a command that builds its result aside: the
// histograms filled from the segments of a DWT file read (0; -1 for a layout
// refused, said), and their bins and counts shown; and the stores the
// filling writes.
int fill2dHistograms(const std::vector<DwtSegment>& segments, int reset);
void show2dHistograms();
void addHistograms2dTo(StateImage& image);
// Writes them to `name` with its extension replaced by .o3d and .c3d.
// Returns 0 when both were saved, -1 when one was not (reported).
int DDDdwtout(const char* name);

}  // namespace ivale
