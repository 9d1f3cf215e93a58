// The fit-list commands (see fit_list_commands.h).
#include "wavefit/fit_list_commands.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/trace_commands.h"
#include "shared/files_state.h"
#include "files/fit_list.h"
#include "shared/io_error.h"
#include "files/parameter_file.h"
#include "wavefit/slot_stimulus.h"
#include "files/trace_read.h"
#include "shared/commit_trace.h"
#include "fileio/file_names.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/parameter_commands.h"
#include "shared/sim_settings.h"
#include "wavefit/fit_display.h"
#include "wavefit/slot_loading.h"
#include "wavefit/wavefit_settings.h"
#include "shared/model_image.h"
#include "shared/whole_command.h"
#include "files/state_image.h"
#include "core/stimulus_file_commands.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

int panel() { return panelHandleFitData; }

bool opens(const std::string& path) { return opensForReading(path); }

enum class Found { Yes, Cancelled, ChosenUnopenable };

// The tries of a file: each name (the first is the one the list gives) as
// written, then in the list's folder; then a popup.
Found findFile(const std::vector<std::string>& names, const std::filesystem::path& folder, std::string& found,
               const char* title, const char* spec, const char* types) {
    const std::string& name = names.front();
    for (const std::string& each : names) {
        const std::string inFolder = (folder / fitListFileName(each)).string();
        for (const std::string& candidate : {each, inFolder}) {
            if (opens(candidate) && candidate.size() < std::size_t(PATH_BUFFER_SIZE)) {
                found = candidate;
                return Found::Yes;
            }
        }
    }
    std::string chosen;
    if (ui::fileSelectPopup("", spec, types, title, ui::FILE_OPEN, chosen) == ui::FILE_CANCELLED) {
        found = name;
        return Found::Cancelled;
    }
    found = chosen;
    return opens(chosen) && chosen.size() < std::size_t(PATH_BUFFER_SIZE) ? Found::Yes : Found::ChosenUnopenable;
}

ReadResult nameTooLong(const char* what) {
    return ReadResult::refused("! File error",
                               std::string("The name of a ") + what + " in the list is too long (at most 259 characters).");
}

// One pair of the list read aside: the waveform and the stimulus of a slot.
// A pair whose files were not found (the question cancelled) is skipped:
// its slot stays empty.
struct PairRead {
    bool skipped = false;
    SlotWaveform waveform;
    SlotStimulus stimulus;
};

// Read: a pair and more may follow; Last: a pair and the list ends after it;
// Refused: a file cannot be used.
enum class PairEnd { Read, Last, Refused };

// Reads the files of a pair of the list into p. A file that cannot be used
// ends the whole read, which then changes nothing (r says why).
PairEnd readPair(const FitListPair& pair, const std::filesystem::path& folder, PairRead& p, ReadResult& r) {
    const bool stimLineRead = pair.hasStimulus;
    if (fitListGap(pair)) {
        // A slot that was empty when the list was saved stays empty.
        p.skipped = true;
        return stimLineRead ? PairEnd::Read : PairEnd::Last;
    }
    const std::string& dataName = pair.dataLine;
    if (dataName.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        r = nameTooLong("data file");
        return PairEnd::Refused;
    }
    std::vector<std::string> dataNames{dataName};
    if (fitListDataName(dataName) != dataName) dataNames.push_back(fitListDataName(dataName));
    Found found = findFile(dataNames, folder, p.waveform.path, "Read ASCII or Binary Data File to Fit", "*.abf",
                           "*.abf;*.dat;*.asc");
    if (found == Found::ChosenUnopenable) {
        r = ReadResult::fileError(100, p.waveform.path);
        return PairEnd::Refused;
    }
    if (found == Found::Cancelled) {
        // The file is not there and the user did not say where: the slot is
        // left empty and the list goes on.
        showReadResult(ReadResult::fileError(100, p.waveform.path));
        p.skipped = true;
        return stimLineRead ? PairEnd::Read : PairEnd::Last;
    }
    r = readBinaryTrace(p.waveform.path, currentsection, SLOT_SAMPLES, p.waveform.trace);
    if (!r) return PairEnd::Refused;
    if (!stimLineRead) {
        p.skipped = true;
        return PairEnd::Last;
    }
    const std::string stimName = fitListStimulusName(pair.stimulusLine);
    if (stimName.size() >= std::size_t(PATH_BUFFER_SIZE)) {
        r = nameTooLong("stimulus file");
        return PairEnd::Refused;
    }
    found = findFile({stimName}, folder, p.stimulus.path, "Read Binary Stimulus Profile for Fitting", "*.stm", "*.stm");
    if (found == Found::ChosenUnopenable) {
        r = ReadResult::fileError(100, p.stimulus.path);
        return PairEnd::Refused;
    }
    if (found == Found::Cancelled) {
        showReadResult(ReadResult::fileError(100, p.stimulus.path));
        p.skipped = true;
        return PairEnd::Read;
    }
    const std::vector<ReadMessage> notes = r.notes;
    r = readSlotStimulus(p.stimulus.path, p.stimulus.file);
    r.withNotes(notes);
    return r ? PairEnd::Read : PairEnd::Refused;
}

// A list read aside: the parameter file it names (when that was read) and
// its pairs, pair N for slot N.
struct ListRead {
    std::string path;
    std::optional<ParameterFileAside> parameters;
    std::vector<PairRead> pairs;
    int textLines = 0;   // the text box's lines before the list's
};

// Asks for a list and reads it, and every file it names, aside; asks the
// questions of the stimuli's intervals in the order the pairs are taken.
// Nothing when cancelled or refused (said).
std::optional<ListRead> readListAside(std::string& path) {
    if (ui::fileSelectPopup("", "*.lst", "*.lst;*.*",
                            "Load File list from ascii file with \"stimfilename,datafilename\" on each row.",
                            ui::FILE_OPEN, path) == ui::FILE_CANCELLED)
        return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    FitList list;
    if (!showReadResult(readFitList(path, NUM_SLOTS, list))) return std::nullopt;
    // A slot whose files are not found stays empty and the read goes on with
    // the next pair.
    ListRead l;
    l.path = path;
    for (const FitListPair& pair : list.pairs) {
        PairRead p;
        ReadResult r;
        const PairEnd end = readPair(pair, folder, p, r);
        if (end == PairEnd::Refused) {
            showReadResult(r);
            return std::nullopt;
        }
        showReadResult(r);   // the notes of a pair read (a file longer than a slot)
        l.pairs.push_back(std::move(p));
        if (end == PairEnd::Last) break;
    }
    if (list.cut) {
        showReadResult(list.cutResult);
        return std::nullopt;
    }
    // A list saved while no parameter file was read or saved names none; the
    // one it names becomes the current parameter file only when it is read.
    if (list.parameterLine.find_first_not_of(" \t") != std::string::npos)
        l.parameters = readParameterFileAside((folder / fitListParameterName(list.parameterLine)).string(), true);
    // The interval each stimulus is asked about is the one in force when it
    // is taken: the parameter file's, then each waveform's, or a stimulus's
    // taken in its place.
    float interval = adinterval;
    if (l.parameters)
        interval = withStoresPutBack(modelImage(), [&l] {
            l.parameters->read.values.put();
            return adinterval;
        });
    for (PairRead& p : l.pairs) {
        if (p.skipped) continue;
        if (p.waveform.trace.intervalMs) interval = *p.waveform.trace.intervalMs;
        p.waveform.interval = interval;
        p.stimulus.newInterval = askSlotStimulusInterval(p.stimulus.file, interval);
        if (p.stimulus.newInterval) interval = stimulusIntervalTaken(p.stimulus.file.interval);
    }
    l.textLines = waveTextLines();
    return l;
}

// Every slot emptied, the parameter file taken, pair N into slot N.
void takeList(const ListRead& l) noexcept {
    clearSlots();
    if (l.parameters) takeParameterFile(*l.parameters);
    for (std::size_t i = 0; i < l.pairs.size(); ++i) {
        const PairRead& p = l.pairs[i];
        if (p.skipped) continue;
        const int n = int(i) + 1;
        placeWaveformInSlot(n, p.waveform);
        fitdataadinterval = adinterval;
        placeStimulusInSlot(n, p.stimulus);
        i_totnumfitcurves = n;
    }
    i_showcurve = i_totnumfitcurves;
}

void showList(const ListRead& l) {
    showSlotsCleared();
    ui::setCtrlVal(panel(), FITDATA_LISTPATH, l.path);
    if (l.parameters) showParameterFile(*l.parameters);
    waveTextCutTo(l.textLines);
    for (std::size_t i = 0; i < l.pairs.size(); ++i) {
        if (l.pairs[i].skipped) continue;
        const int n = int(i) + 1;
        showWaveformInSlot(n, l.pairs[i].waveform);
        showStimulusInSlot(n, l.pairs[i].stimulus);
    }
    showSlotCount();
    ui::setCtrlVal(panel(), FITDATA_LISTLED, 1);
    UpdateWaveFittingPanel();
}

}  // namespace

void LoadFileList() {
    // The whole list is read aside first: a list that cannot be used, or one
    // that names a file that is refused, changes nothing (not the slots, the
    // parameters or the trace's settings), and neither does memory running
    // out before the list is taken.
    std::string path;
    runCommand([&path] { return readListAside(path); }, takeList, showList, [&path](MemoryEnd end) {
        return wholeCommandWords(end, "load", "loaded", path.empty() ? "a fit list" : "the fit list " + path,
                                 "the slots, the model and the settings are as they were");
    });
}

void ExportFittingListFile() {
    std::string path;
    if (ui::fileSelectPopup("", "*.lst", "*.lst;*.*", "Export waveform files as List file.", ui::FILE_SAVE, path) ==
        ui::FILE_CANCELLED) {
        ui::setCtrlVal(panel(), FITDATA_LISTLED, 0);
        return;
    }
    // Slot N is pair N: an empty slot before the last loaded one is a pair
    // of empty lines, so that each slot reads back into its own place (and
    // takes its own windows of the parameter file).
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        std::string data, stim;
        if (FITDATATRACE[n]) {
            ui::getCtrlVal(panel(), FITDATA_DATAFILE1 + n - 1, data);
            ui::getCtrlVal(panel(), FITDATA_STIMFILE1 + n - 1, stim);
        }
        pairs.emplace_back(data, stim);
    }
    while (!pairs.empty() && pairs.back().first.empty()) pairs.pop_back();
    const WriteResult r = writeFitList(path, cfgfilename, pairs);
    if (!r.opened())
        reportOpenFailure(r);   // a folder that is not there or cannot be written, a read-only file
    else if (r.outcome == WriteResult::Outcome::WriteFailed)
        ui::messagePopup("! File error", "The fit list could not be written completely to " + path + " (" +
                                             r.reason + "); any file of that name is unchanged.");
    else
        reportChangedOwnership(r);
}

}  // namespace ivale
