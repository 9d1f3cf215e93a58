// Reading and writing fit lists.
#include "files/fit_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/interface_state.h"
#include "core/panels.h"
#include "core/sim_settings.h"
#include "files/datafile_read.h"
#include "files/file_names.h"
#include "files/parameter_file.h"
#include "files/stimulus_files.h"
#include "files/io_error.h"
#include "files/regular_file.h"
#include "files/safe_write.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_display.h"
#include "wavefit/slot_loading.h"
#include "wavefit/wavefit_settings.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

namespace {

int panel() { return panelHandleFitData; }

// Start of the last path component (either separator of a list written on
// another system).
std::size_t componentStart(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? 0 : cut + 1;
}

// The line without its line end (CR LF or LF).
std::string chomp(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// Cut before the first '.' of the last component (npos: the line has none).
std::size_t dotOfLastComponent(const std::string& line) { return line.find('.', componentStart(line)); }

bool opens(const std::string& path) {
    return isRegularFile(path) && std::ifstream(path, std::ios::binary).is_open();
}

enum class Found { Yes, Cancelled, ChosenUnopenable };

// The three tries of a name: as written, in the list's folder, then a popup.
Found findFile(const std::string& name, const std::filesystem::path& folder, char* target, const char* title,
               const char* spec, const char* types) {
    const std::string inFolder = (folder / name.substr(componentStart(name))).string();
    for (const std::string& candidate : {name, inFolder}) {
        if (opens(candidate) && copyToBuffer(target, PATH_BUFFER_SIZE, candidate)) return Found::Yes;
    }
    std::string chosen;
    if (ui::fileSelectPopup("", spec, types, title, ui::FILE_OPEN, chosen) == ui::FILE_CANCELLED)
        return Found::Cancelled;
    if (!copyToBuffer(target, PATH_BUFFER_SIZE, chosen)) {
        ui::messagePopup("! File error", "The path of the file is too long (at most 259 characters).");
        return Found::ChosenUnopenable;
    }
    return opens(chosen) ? Found::Yes : Found::ChosenUnopenable;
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

enum class Pair {
    Loaded,
    NotLoaded,   // the slot stays empty; the read goes on with the next pair
    ListEnds,    // no further pair in the list
    Abort,       // a file chosen in a popup does not open: the read ends at once
};

// Reads pair n (its two lines are taken from the list whatever becomes of
// the slot, so that the next pair goes into the next slot).
Pair readPair(int n, std::ifstream& list, const std::filesystem::path& folder) {
    std::string line, stimLine;
    if (!std::getline(list, line)) return Pair::ListEnds;   // fewer pairs than the count: the read ends
    const bool stimLineRead = static_cast<bool>(std::getline(list, stimLine));
    const Pair failed = stimLineRead ? Pair::NotLoaded : Pair::ListEnds;
    datafilename[0] = '\0';
    const std::string dataName = fitListDataName(chomp(line));
    if (!copyToBuffer(datafilename, dataName)) {
        ui::messagePopup("! File error", "The name of a data file in the list is too long (at most 259 characters).");
        slotNotRead(n);
        return failed;
    }
    Found found = findFile(dataName, folder, datafilename, "Read ASCII or Binary Data File to Fit", "*.abf",
                           "*.abf;*.dat;*.asc");
    if (found == Found::ChosenUnopenable) return Pair::Abort;
    // stfileread32 sets ul_length only when it has read samples.
    const int keptLength = ul_length;
    ul_length = 0;
    slotDataWritten[n] = true;
    stfileread32(fp_output_fit[n], SLOT_SAMPLES);
    if (ul_length <= 0) {
        ul_length = keptLength;
        slotNotRead(n);
        return failed;
    }
    i_fitwavedisplaylength = ul_length;
    FitDataLength[n] = ul_length;
    char text[400];
    std::snprintf(text, sizeof text, "  DATA File: %s length=%d adinterval=%f", datafilename, FitDataLength[n],
                  static_cast<double>(adinterval));
    waveTextAppend(text);
    i_numcurves_to_fit[n] = 1;
    ui::setCtrlVal(panel(), FITDATA_DATAFILE1 + n - 1, fileNamePart(datafilename));
    ui::setCtrlVal(panel(), FITDATA_DATA1 + n - 1, 1);
    FITDATATRACE[n] = 1;
    fitdataadinterval = adinterval;

    if (!stimLineRead) {
        slotNotRead(n);
        return Pair::ListEnds;
    }
    const std::string stimName = fitListStimulusName(chomp(stimLine));
    if (!copyToBuffer(stimulusfilename, stimName)) {
        ui::messagePopup("! File error",
                         "The name of a stimulus file in the list is too long (at most 259 characters).");
        slotNotRead(n);
        return Pair::NotLoaded;
    }
    found = findFile(stimName, folder, stimulusfilename, "Read Binary Stimulus Profile for Fitting", "*.stm", "*.stm");
    if (found == Found::ChosenUnopenable) {
        slotNotRead(n);
        return Pair::Abort;
    }
    slotStimWritten[n] = true;
    FitStimLength[n] = binaryfitstimread(slotStim(n), SLOT_SAMPLES);
    if (FitStimLength[n] == 0) {
        slotNotRead(n);
        return Pair::NotLoaded;
    }
    reportSlotStimulusFile(FitStimLength[n]);
    ui::setCtrlVal(panel(), FITDATA_STIMFILE1 + n - 1, fileNamePart(stimulusfilename));
    ui::setCtrlVal(panel(), FITDATA_STIM1 + n - 1, 1);
    i_totnumfitcurves = n;
    return Pair::Loaded;
}

}  // namespace

std::string fitListDataName(const std::string& line) { return nameCutAfterExtension(line); }

std::string fitListStimulusName(const std::string& line) {
    return line.substr(0, std::min(line.size(), dotOfLastComponent(line))) + ".stm";
}

std::string fitListParameterName(const std::string& line) {
    const std::string file = line.substr(componentStart(line));
    return file.substr(0, std::min(file.size(), file.find('.'))) + ".mod";
}

void LoadFileList() {
    // The slots are emptied only once a list has been opened and recognised:
    // a cancel or an unusable list leaves every slot as it was.
    std::string path;
    if (ui::fileSelectPopup("", "*.lst", "*.lst;*.*",
                            "Load File list from ascii file with \"stimfilename,datafilename\" on each row.",
                            ui::FILE_OPEN, path) == ui::FILE_CANCELLED)
        return;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::ifstream list;
    if (isRegularFile(path)) list.open(path);
    if (!list.is_open()) {
        io_error(100, path, openFailureReason(path));
        return;
    }
    std::string line;
    if (!std::getline(list, line) || line.compare(0, 4, "LIST") != 0) {
        io_error(103, path, "");
        return;
    }
    FxnClearWaveforms();
    ui::setCtrlVal(panel(), FITDATA_LISTPATH, path);
    std::getline(list, line);
    const std::string parameters = (folder / fitListParameterName(chomp(line))).string();
    if (copyToBuffer(cfgfilename, parameters))
        read_parameters();
    else
        ui::messagePopup("! File error", "The path of the parameter file is too long (at most 259 characters).");

    // The count as a number of any size (strtoll keeps its sign), at most the
    // slots there are. A slot that cannot be filled stays empty and the read
    // goes on with the next pair.
    long long count = 0;
    if (std::getline(list, line)) count = std::strtoll(line.c_str(), nullptr, 10);
    count = std::clamp<long long>(count, 0, NUM_SLOTS);
    for (int n = 1; n <= count; ++n) {
        const Pair pair = readPair(n, list, folder);
        if (pair == Pair::Abort) return;
        if (pair == Pair::ListEnds) break;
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
    std::string pairs;
    int count = 0;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!FITDATATRACE[n]) continue;
        std::string data, stim;
        ui::getCtrlVal(panel(), FITDATA_DATAFILE1 + n - 1, data);
        ui::getCtrlVal(panel(), FITDATA_STIMFILE1 + n - 1, stim);
        pairs += data + "\n" + stim + "\n";
        ++count;
    }
    ReplacingFile out(path, "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);   // a folder that is not there or cannot be written, a read-only file
        return;
    }
    // The count is that of the pairs written, so the list reads back whole.
    out.printf("LIST\n%s\n%d\n%s", cfgfilename, count, pairs.c_str());
    if (!out.commit())
        ui::messagePopup("! File error", "The fit list could not be written completely to " + path + " (" +
                                             out.error() + "); any file of that name is unchanged.");
    else
        reportChangedOwnership(out);
}

}  // namespace ivale
