// The waveform-fit results file.
#include "files/wavefit_results.h"

#include <cstdio>

#include "fileio/safe_write.h"

namespace ivale {

namespace {

// The slot whose sample positions make the time column of row i: the first
// slot in the fit that compared a point there (the first slot when none is
// in the fit, as before any fit).
std::size_t timeSlot(const std::vector<WaveFitSlotColumns>& slots, int i) {
    std::size_t first = slots.size();
    for (std::size_t k = 0; k < slots.size(); ++k) {
        if (!slots[k].inFit) continue;
        if (i < slots[k].comparedPoints) return k;
        if (first == slots.size()) first = k;
    }
    return first != slots.size() ? first : 0;
}

}  // namespace

WriteResult writeWaveFitResults(const std::string& path, const std::vector<WaveFitSlotColumns>& slots,
                                float msPerSample, int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    bool ok = out.printf("(ms)");
    for (std::size_t k = 1; k <= slots.size(); ++k) ok = ok && out.printf(",Data%zu,Fit%zu", k, k);
    ok = ok && out.printf("\n");
    for (int i = 0; i < n && ok && !slots.empty(); ++i) {
        ok = out.printf("%f", static_cast<double>(slots[timeSlot(slots, i)].samples[i] * msPerSample));
        for (std::size_t k = 0; k < slots.size() && ok; ++k)
            ok = out.printf(", %f, %f", static_cast<double>(slots[k].data[i]), static_cast<double>(slots[k].fit[i]));
        ok = ok && out.printf("\n");
    }
    if (!out.check(ok)) {
        return WriteResult::writeFailure(out.path(), out.error());
    }
    return WriteResult::committed(out);
}

}  // namespace ivale
