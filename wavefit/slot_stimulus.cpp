// Stimulus files of the trace slots of waveform fitting. See slot_stimulus.h.
#include "wavefit/slot_stimulus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/stimulus_file_commands.h"
#include "platform/ui/ui.h"
#include "shared/io_error.h"
#include "shared/shared_state.h"
#include "shared/wavefit_state.h"
#include "wavefit/slot_loading.h"

namespace ivale {

// The read is capped at SLOT_SAMPLES samples per profile, taken from the start of the file.
ReadResult readSlotStimulus(const std::string& path, StimulusRead& out) {
    return readBinaryStimulusStart(path, SLOT_SAMPLES, out);
}

// Asks only when the file's interval differs from `interval` by more than 0.0001, because the &&
// skips the popup otherwise. For example, 0.1 against 0.1 gives false with no question. The result
// is true only when the user confirms (popup result 1).
bool askSlotStimulusInterval(const StimulusRead& file, float interval) {
    return std::fabs(double(file.interval) - double(interval)) > 0.0001 &&
           ui::confirmPopup("! New time interval specified",
                            stimulusMessage("Replace current interval (%f ms) with new stimulus interval (%f ms)?",
                                            interval, file.interval)) == 1;
}

// fitstimadinterval always takes the file's interval, even when the new interval was declined.
// Profile p is copied from values[p*n ..] into row p at stim[p*SLOT_SAMPLES]. For example, n = 500
// copies values[1000..1499] into row 2 and leaves that row's samples from 500 on as they were.
int placeSlotStimulus(const StimulusRead& file, float* stim, bool newInterval) noexcept {
    fitstimadinterval = file.interval;
    if (newInterval) setStimulusInterval(file.interval);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p)
        std::copy_n(file.values.begin() + std::ptrdiff_t(p) * file.n, file.n,
                    stim + std::size_t(p) * std::size_t(SLOT_SAMPLES));
    return file.n;
}

int takeSlotStimulus(const std::string& path, const StimulusRead& file, float* stim) {
    // The file's interval is compared with adinterval, the sample interval in force.
    const bool newInterval = askSlotStimulusInterval(file, adinterval);
    const int n = placeSlotStimulus(file, stim, newInterval);
    if (newInterval) showStimulusInterval();
    reportSlotStimulusFile(path, file);
    return n;
}

// The n argument is unused, and a null stim returns 0 before any file is read.
int binaryfitstimread(float* stim, int /*n*/) {
    if (!stim) return 0;
    StimulusRead file;
    if (!showReadResult(readSlotStimulus(stimulusfilename, file))) return 0;
    return takeSlotStimulus(stimulusfilename, file, stim);
}

ReadResult chooseSlotStimulus(std::string& path, StimulusRead& out) {
    if (ui::fileSelectPopup("", "*.stm", "*.stm", "Read Binary Stimulus Profile", ui::FILE_OPEN, path) ==
        ui::FILE_CANCELLED)
        return ReadResult::cancelled();
    // A path of PATH_BUFFER_SIZE characters or more is refused before any read.
    if (path.size() >= std::size_t(PATH_BUFFER_SIZE))
        return ReadResult::refused("! File error", "File name too long (at most 259 characters):\n" + path);
    return readSlotStimulus(path, out);
}

int loadfitstimulusfile(float* stim, int /*n*/) {
    std::string path;
    StimulusRead file;
    if (!showReadResult(chooseSlotStimulus(path, file))) return 0;
    return takeSlotStimulus(path, file, stim);
}

}  // namespace ivale
