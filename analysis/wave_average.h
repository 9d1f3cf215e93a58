// The average store of the waveform-average panel: adding an aligned episode
// to the running sums, the least-squares search that aligns an episode's
// rising phase to the normalised average, the average and normalised average
// read back per sample, clearing, and the one-column exports. Plain numerics
// on the store of analysis_state.h; nothing here touches a panel.
#pragma once

#include <optional>
#include <string>

#include "analysis/analysis_state.h"
#include "shared/held_trace.h"

namespace ivale {

// Samples of the store in use for a record of `length` samples: the record,
// at most WAVE_AVERAGE_CAPACITY.
int waveStoreLength(int length);

// Adds episode `trace` (`length` samples) shifted by `shift` samples: store
// sample j takes trace sample j + shift when that lies inside the record.
// Each such sample adds trace - `subtract` to the sum, 1 to the count and,
// when `peak` differs from `base`, 100 x (trace - base) / (peak - base) to the
// normalised sum. Returns the number of store samples that received a value
// (0: the shift moves the whole episode out of the store; nothing is added).
int addToWaveAverage(const float* trace, int length, int shift, float subtract, float base, float peak);

// Least-squares alignment of the rising phase. Candidates i run from
// s0 = centre - width / 2 (at least 1) over `width` samples; each is scored by
// the sum over j = t0 .. t0 + twidth - 1 (t0 = tcentre - twidth / 2, at least
// 1) of (100 x (trace[i + j - t0] - base) / (peak - base) - templ[j] /
// counts[j])^2, skipping samples of count 0 (every sample when peak equals
// base). The first candidate with the smallest sum wins; the result is that
// candidate + twidth / 2. Empty when a candidate window or the template
// window does not lie wholly inside the record (`length` samples) and the
// store, or when either width is below 1.
std::optional<int> waveAlignSearch(const float* trace, int length, const float* templ, const float* counts,
                                   int centre, int width, int tcentre, int twidth, float base, float peak);

// The grid of the average: the sample interval of the episodes in the store
// and the store samples they reach. Every episode of an average has the
// interval of the first (averagetrace refuses another), so that each store
// sample is one time. While no episode was added (an empty or cleared
// store), the grid of `trace` (its length kept within the store).
TraceGrid waveStoreGrid(const TraceGrid& trace);
// Whether an episode sampled at intervalMs may join the store: any while it
// holds no episode, else only one of the store's interval.
bool waveStoreTakes(float intervalMs);
// An episode of `length` samples at intervalMs joined the store (`first`: as
// its first episode, which sets the store's interval).
void noteWaveEpisode(float intervalMs, int length, bool first);

// Average and normalised average at store sample j (sum / count), 0 where
// no episode contributed.
float waveAverageAt(int j);
float waveNormalizedAt(int j);

// Empties the store: sums, counts, episode count, alignment position and
// grid.
void clearWaveStore();

// Appends one block to `path`: the sample interval (the shortest text that
// reads back as the same float), then `n` values of value(i) for
// i = first .. first + n - 1, each "%.6e" on its own line. A
// failed write is cut back out of the file (a file it made is removed).
// Returns false when the file cannot be opened (opened: set to whether it
// could be) or written; `reason` then says why.
bool appendWaveExport(const char* path, float intervalMs, int first, int n, float (*value)(int),
                      bool* opened = nullptr, std::string* reason = nullptr);

}  // namespace ivale
