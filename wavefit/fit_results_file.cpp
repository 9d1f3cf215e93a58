// The waveform-fit results file. See fit_results_file.h.
#include "wavefit/fit_results_file.h"

#include <string>
#include <vector>

#include "shared/io_error.h"
#include "files/wavefit_results.h"
#include "fileio/regular_file.h"
#include "platform/ui/ui.h"
#include "shared/sim_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

void exportwavefit(int n) {
    if (n > SLOT_SAMPLES) n = SLOT_SAMPLES;
    if (n < 0) return;
    std::string path;
    if (ui::fileSelectPopup("", "*.fit", "*.fit",
                            "Write Fitting Results to ASCII File (existing file will be overwritten)", ui::FILE_SAVE,
                            path) == ui::FILE_CANCELLED)
        return;
    std::vector<WaveFitSlotColumns> slots;
    for (int k = 1; k <= NUM_SLOTS; ++k)
        slots.push_back({i_numcurves_to_fit[k] != 0, i_wavefitnumplotpts[k], fp_fitarray[k][0], fp_fitarray[k][1],
                         fp_fitarray[k][2]});
    // The old file stays whole until this one is; a pipe, a device or a
    // read-only file is refused before anything is written.
    const WriteResult r = writeWaveFitResults(path, slots, adinterval, n);
    if (!r.opened()) {
        // A new file that cannot be made ends the export silently; an old
        // one that cannot be replaced is told, with the reason.
        if (r.outcome == WriteResult::Outcome::TargetRefused)
            reportRefusedTarget(path, r.reason);
        else if (fileIsPresent(path))
            reportOpenFailure(r);
        return;
    }
    if (r.outcome == WriteResult::Outcome::WriteFailed) {
        ui::messagePopup("! File error", "The fitting results could not be written completely to " + path + " (" +
                                             r.reason + "); any file of that name is unchanged.");
        return;
    }
    reportChangedOwnership(r);
}

}  // namespace ivale
