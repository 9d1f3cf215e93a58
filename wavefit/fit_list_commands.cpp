// The fit-list commands (see fit_list_commands.h).
#include "wavefit/fit_list_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

int panel() { return panelHandleFitData; }

bool opens(const std::string& path) {
    return isRegularFile(path) && std::ifstream(path, std::ios::binary).is_open();
}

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

void endOfRead() {
    i_showcurve = i_totnumfitcurves;
    ui::setCtrlVal(panel(), FITDATA_SHOWCURVE, i_showcurve);
    ui::setCtrlVal(panel(), FITDATA_LISTLED, 1);
}

void slotNotRead(int n) {
    FITDATATRACE[n] = 0;
    i_numcurves_to_fit[n] = 0;
    ui::setCtrlVal(panel(), FITDATA_DATA1 + n - 1, 0);
    ui::setCtrlVal(panel(), FITDATA_STIM1 + n - 1, 0);
    ui::setCtrlVal(panel(), FITDATA_DATAFILE1 + n - 1, "");
    ui::setCtrlVal(panel(), FITDATA_STIMFILE1 + n - 1, "");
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
    std::string dataPath, stimPath;
    TraceRead trace;
    StimulusRead stimulus;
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
    Found found = findFile(dataNames, folder, p.dataPath, "Read ASCII or Binary Data File to Fit", "*.abf",
                           "*.abf;*.dat;*.asc");
    if (found == Found::ChosenUnopenable) {
        r = ReadResult::fileError(100, p.dataPath);
        return PairEnd::Refused;
    }
    if (found == Found::Cancelled) {
        // The file is not there and the user did not say where: the slot is
        // left empty and the list goes on.
        showReadResult(ReadResult::fileError(100, p.dataPath));
        p.skipped = true;
        return stimLineRead ? PairEnd::Read : PairEnd::Last;
    }
    r = readBinaryTrace(p.dataPath, currentsection, SLOT_SAMPLES, p.trace);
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
    found = findFile({stimName}, folder, p.stimPath, "Read Binary Stimulus Profile for Fitting", "*.stm", "*.stm");
    if (found == Found::ChosenUnopenable) {
        r = ReadResult::fileError(100, p.stimPath);
        return PairEnd::Refused;
    }
    if (found == Found::Cancelled) {
        showReadResult(ReadResult::fileError(100, p.stimPath));
        p.skipped = true;
        return PairEnd::Read;
    }
    const std::vector<ReadMessage> notes = r.notes;
    r = readSlotStimulus(p.stimPath, p.stimulus);
    r.withNotes(notes);
    return r ? PairEnd::Read : PairEnd::Refused;
}

// Fills slot n with a pair read.
void takePair(int n, const PairRead& p) {
    slotDataWritten[n] = true;
    commitSlotTrace(p.trace, fp_output_fit[n]);
    i_fitwavedisplaylength = ul_length;
    FitDataLength[n] = ul_length;
    char text[400];
    std::snprintf(text, sizeof text, "  DATA File: %s length=%d adinterval=%f", p.dataPath.c_str(), FitDataLength[n],
                  static_cast<double>(adinterval));
    waveTextAppend(text);
    i_numcurves_to_fit[n] = 1;
    ui::setCtrlVal(panel(), FITDATA_DATAFILE1 + n - 1, fileNamePart(p.dataPath));
    ui::setCtrlVal(panel(), FITDATA_DATA1 + n - 1, 1);
    FITDATATRACE[n] = 1;
    fitdataadinterval = adinterval;

    slotStimWritten[n] = true;
    FitStimLength[n] = takeSlotStimulus(p.stimulus, slotStim(n));
    reportSlotStimulusFile(p.stimPath, p.stimulus);
    ui::setCtrlVal(panel(), FITDATA_STIMFILE1 + n - 1, fileNamePart(p.stimPath));
    ui::setCtrlVal(panel(), FITDATA_STIM1 + n - 1, 1);
    i_totnumfitcurves = n;
}

}  // namespace

void LoadFileList() {
    // The whole list is read aside first: a list that cannot be used, or one
    // that names a file that is refused, changes nothing (not the slots, the
    // parameters or the trace's settings).
    std::string path;
    if (ui::fileSelectPopup("", "*.lst", "*.lst;*.*",
                            "Load File list from ascii file with \"stimfilename,datafilename\" on each row.",
                            ui::FILE_OPEN, path) == ui::FILE_CANCELLED)
        return;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    FitList list;
    if (!showReadResult(readFitList(path, NUM_SLOTS, list))) return;
    // A list saved while no parameter file was read or saved names none.
    const bool namesParameters = list.parameterLine.find_first_not_of(" \t") != std::string::npos;
    const std::string parameters = (folder / fitListParameterName(list.parameterLine)).string();

    // A slot whose files are not found stays empty and the read goes on with
    // the next pair.
    std::vector<PairRead> pairs;
    for (const FitListPair& pair : list.pairs) {
        PairRead p;
        ReadResult r;
        const PairEnd end = readPair(pair, folder, p, r);
        if (end == PairEnd::Refused) {
            showReadResult(r);
            return;
        }
        showReadResult(r);   // the notes of a pair read ("truncated to fit into memory")
        pairs.push_back(std::move(p));
        if (end == PairEnd::Last) break;
    }
    if (list.cut) {
        showReadResult(list.cutResult);
        return;
    }

    FxnClearWaveforms();
    ui::setCtrlVal(panel(), FITDATA_LISTPATH, path);
    if (namesParameters) readParameterFileAt(parameters);   // the current parameter file only when it is read
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const int n = int(i) + 1;
        if (pairs[i].skipped)
            slotNotRead(n);
        else
            takePair(n, pairs[i]);
    }
    endOfRead();
    UpdateWaveFittingPanel();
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
