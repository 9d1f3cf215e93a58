// The average store of the waveform-average panel. See wave_average.h.
#include "analysis/wave_average.h"

#include <algorithm>
#include <limits>

#include "fileio/safe_write.h"
#include "fileio/exact_numbers.h"
#include "fileio/text_fields.h"

namespace ivale {

namespace {
// The grid of the episodes in the store; interval 0 while it holds none.
TraceGrid storeGrid;
}  // namespace

// A negative length gives 0, and a longer record is cut to the capacity.
int waveStoreLength(int length) { return std::clamp(length, 0, WAVE_AVERAGE_CAPACITY); }

int addToWaveAverage(const float* trace, int length, int shift, float subtract, float base, float peak) {
    const int n = waveStoreLength(length);
    // Store samples whose source j + shift lies in 0 .. length - 1.
    const long long first = std::max(0LL, -static_cast<long long>(shift));
    // For example, with n 1000, length 1000 and shift 5, first is 0 and end is 995, so store
    // samples 0..994 take trace samples 5..999. With shift -5, first is 5 and end is 1000. The
    // long long arithmetic keeps extreme shifts from overflowing.
    const long long end = std::min<long long>(n, static_cast<long long>(length) - shift);
    if (end <= first) return 0;
    // With peak equal to base the normalised sum is left unchanged, which avoids dividing by zero;
    // the count still grows.
    const bool normalise = peak != base;
    const double amplitude = static_cast<double>(peak) - base;
    for (long long j = first; j < end; ++j) {
        const double v = trace[j + shift];
        // Float storage; each term is formed in double and rounded once.
        waveaveragearray[j] = static_cast<float>(waveaveragearray[j] + (v - subtract));
        // The count is per sample, so an average near the edges of a shifted store covers fewer
        // episodes.
        wavecounterarray[j] += 1.0f;
        if (normalise)
            wavenormalizearray[j] = static_cast<float>(wavenormalizearray[j] + 100.0 * (v - base) / amplitude);
    }
    return static_cast<int>(end - first);
}

std::optional<int> waveAlignSearch(const float* trace, int length, const float* templ, const float* counts,
                                   int centre, int width, int tcentre, int twidth, float base, float peak) {
    if (width < 1 || twidth < 1 || length < 1) return std::nullopt;
    // Both starts are kept at 1 or above. The long long arithmetic keeps centre - width / 2 from
    // overflowing.
    const long long s0 = std::max(1LL, static_cast<long long>(centre) - width / 2);
    const long long t0 = std::max(1LL, static_cast<long long>(tcentre) - twidth / 2);
    // Every compared trace sample (up to s0 + width - 1 + twidth - 1) and
    // every template sample must lie in the record and the store.
    if (s0 + width + twidth - 1 > length) return std::nullopt;
    // The template window must fit within both the record and the store.
    if (t0 + twidth > std::min(length, WAVE_AVERAGE_CAPACITY)) return std::nullopt;

    const double amplitude = static_cast<double>(peak) - base;
    long long best = s0;
    // The strict < below keeps the first of equal sums. With amplitude 0 every sum is 0, so the
    // result is s0 + twidth / 2.
    double bestSum = std::numeric_limits<double>::infinity();
    for (long long i = s0; i < s0 + width; ++i) {
        double sum = 0.0;
        if (amplitude != 0.0) {
            for (long long j = t0; j < t0 + twidth; ++j) {
                // Store samples no episode reached carry no template value and add nothing.
                if (counts[j] == 0.0f) continue;
                const double d = 100.0 * (trace[i + j - t0] - static_cast<double>(base)) / amplitude -
                                 static_cast<double>(templ[j]) / counts[j];
                sum += d * d;
            }
        }
        if (sum < bestSum) {
            bestSum = sum;
            best = i;
        }
    }
    // For example, centre 100, width 20 and twidth 10 give candidates 90..109. A best candidate of
    // 95 then returns 100.
    return static_cast<int>(best + twidth / 2);
}

TraceGrid waveStoreGrid(const TraceGrid& trace) {
    // Once an episode has set the interval, the store's own grid is returned, whatever trace is
    // shown.
    if (storeGrid.interval > 0.0f) return storeGrid;
    return TraceGrid{trace.interval, waveStoreLength(trace.length)};
}

// The comparison is exact float equality, so an interval that differs only by rounding is refused.
bool waveStoreTakes(float intervalMs) { return storeGrid.interval <= 0.0f || storeGrid.interval == intervalMs; }

void noteWaveEpisode(float intervalMs, int length, bool first) {
    // A first episode resets the length to 0, so the grid starts from this episode alone.
    if (first) storeGrid = TraceGrid{intervalMs, 0};
    // The length only grows, so the grid reaches as far as the longest episode added.
    storeGrid.length = std::max(storeGrid.length, waveStoreLength(length));
}

// The division is done in double and rounded once to float.
float waveAverageAt(int j) {
    return wavecounterarray[j] != 0.0f ? static_cast<float>(static_cast<double>(waveaveragearray[j]) /
                                                            wavecounterarray[j])
                                       : 0.0f;
}

float waveNormalizedAt(int j) {
    return wavecounterarray[j] != 0.0f ? static_cast<float>(static_cast<double>(wavenormalizearray[j]) /
                                                            wavecounterarray[j])
                                       : 0.0f;
}

void clearWaveStore() {
    wavenumaveragetraces = 0;
    wavealignmentposition = 0;
    std::fill_n(waveaveragearray, WAVE_AVERAGE_CAPACITY, 0.0f);
    std::fill_n(wavecounterarray, WAVE_AVERAGE_CAPACITY, 0.0f);
    std::fill_n(wavenormalizearray, WAVE_AVERAGE_CAPACITY, 0.0f);
    // Interval 0 marks the store as empty for waveStoreGrid and waveStoreTakes.
    storeGrid = TraceGrid{};
}

bool appendWaveExport(const char* path, float intervalMs, int first, int n, float (*value)(int), bool* opened,
                      std::string* reason) {
    // A null path is handed to AppendingFile as an empty string.
    AppendingFile out(path ? path : "");
    if (opened) *opened = out.isOpen();
    if (out.isOpen()) {
        out.printf("%s\n", shortestFloatText(intervalMs).c_str());
        for (int i = first; i < first + n; ++i) out.printf("%.6e\n", static_cast<double>(value(i)));
        // Only a successful commit returns true. A failed open or commit falls through to report
        // out.error().
        if (out.commit()) return true;
    }
    if (reason) *reason = out.error();
    return false;
}

}  // namespace ivale
