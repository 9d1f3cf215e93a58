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
    std::FILE* f = out.fp();
    bool ok = std::fputs("(ms)", f) >= 0;
    for (std::size_t k = 1; k <= slots.size(); ++k) ok = ok && std::fprintf(f, ",Data%zu,Fit%zu", k, k) > 0;
    ok = ok && std::fputc('\n', f) != EOF;
    for (int i = 0; i < n && ok && !slots.empty(); ++i) {
        ok = std::fprintf(f, "%f", static_cast<double>(slots[timeSlot(slots, i)].samples[i] * msPerSample)) > 0;
        for (std::size_t k = 0; k < slots.size() && ok; ++k)
            ok = std::fprintf(f, ", %f, %f", static_cast<double>(slots[k].data[i]),
                              static_cast<double>(slots[k].fit[i])) > 0;
        ok = ok && std::fputc('\n', f) != EOF;
    }
    if (!out.check(ok)) {
        return WriteResult::writeFailure(out.path(), out.error());
    }
    return WriteResult::committed(out);
}

}  // namespace ivale
