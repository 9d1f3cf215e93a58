// The waveform-fit results file.
#include "files/wavefit_results.h"

#include <cstdio>
#include <string>

#include "shared/sim_settings.h"
#include "shared/io_error.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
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

// Writes the table into `out` and puts it in place; false when a write failed.
bool writeWaveFitResults(ReplacingFile& out, int n) {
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
    return out.check(ok) && out.commit();
}

}  // namespace

void exportwavefit(int n) {
    if (n > SLOT_SAMPLES) n = SLOT_SAMPLES;
    if (n < 0) return;
    std::string path;
    if (ui::fileSelectPopup("", "*.fit", "*.fit",
                            "Write Fitting Results to ASCII File (existing file will be overwritten)", ui::FILE_SAVE,
                            path) == ui::FILE_CANCELLED)
        return;
    // The old file stays whole until this one is; a pipe, a device or a
    // read-only file is refused before anything is written.
    ReplacingFile out(path, "w");
    if (out.refused()) {
        reportRefusedTarget(path, out.error());
        return;
    }
    if (!out.isOpen()) {
        // A new file that cannot be made ends the export silently; an old
        // one that cannot be replaced is told, with the reason.
        if (fileIsPresent(path)) reportOpenFailure(out);
        return;
    }
    if (!writeWaveFitResults(out, n)) {
        ui::messagePopup("! File error", "The fitting results could not be written completely to " + path + " (" +
                                             out.error() + "); any file of that name is unchanged.");
        return;
    }
    reportChangedOwnership(out);
}

}  // namespace ivale
