// The waveform-fit results file.
#include "files/wavefit_results.h"

#include <cstdio>
#include <string>

#include "core/sim_settings.h"
#include "files/safe_write.h"
#include "platform/ui/ui.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

namespace {

// The slot whose sample positions make the time column of row i: the first
// slot in the fit that compared a point there (slot 1 when none is in the
// fit, as before any fit).
int timeSlot(int i) {
    int first = 0;
    for (int k = 1; k <= NUM_SLOTS; ++k) {
        if (!i_numcurves_to_fit[k]) continue;
        if (i < i_wavefitnumplotpts[k]) return k;
        if (first == 0) first = k;
    }
    return first != 0 ? first : 1;
}

}  // namespace

bool writeWaveFitResults(const std::string& path, int n) {
    ReplacingFile out(path, "w");   // the old file stays whole until this one is
    if (!out.isOpen()) return false;
    std::FILE* f = out.fp();
    bool ok = std::fputs("(ms)", f) >= 0;
    for (int k = 1; k <= NUM_SLOTS; ++k) ok = ok && std::fprintf(f, ",Data%d,Fit%d", k, k) > 0;
    ok = ok && std::fputc('\n', f) != EOF;
    for (int i = 0; i < n && ok; ++i) {
        ok = std::fprintf(f, "%f", static_cast<double>(fp_fitarray[timeSlot(i)][0][i] * adinterval)) > 0;
        for (int k = 1; k <= NUM_SLOTS && ok; ++k)
            ok = std::fprintf(f, ", %f, %f", static_cast<double>(fp_fitarray[k][1][i]),
                              static_cast<double>(fp_fitarray[k][2][i])) > 0;
        ok = ok && std::fputc('\n', f) != EOF;
    }
    return ok && out.commit();
}

void exportwavefit(int n) {
    if (n > SLOT_SAMPLES) n = SLOT_SAMPLES;
    if (n < 0) return;
    std::string path;
    if (ui::fileSelectPopup("", "*.fit", "*.fit",
                            "Write Fitting Results to ASCII File (existing file will be overwritten)", ui::FILE_SAVE,
                            path) == ui::FILE_CANCELLED)
        return;
    // A pipe, a device or a read-only file is refused before it is opened.
    const WriteTarget target = writeTarget(path);
    if (!target.refusal.empty()) {
        reportRefusedTarget(path, target.refusal);
        return;
    }
    std::FILE* probe = std::fopen(target.path.c_str(), "a");
    if (!probe) return;  // a file that cannot be created ends the export silently
    std::fclose(probe);
    if (!writeWaveFitResults(path, n))
        ui::messagePopup("! File error", "The fitting results could not be written completely to " + path + ".");
}

}  // namespace ivale
