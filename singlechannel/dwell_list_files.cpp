// The Monte Carlo dwell list in and out (see dwell_list_files.h).
#include "singlechannel/dwell_list_files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/montecarlo.h"
#include "fileio/file_names.h"
#include "fileio/regular_file.h"
#include "shared/dwell_list.h"
#include "shared/choose_file.h"
#include "files/dwell_files.h"
#include "files/dwell_lists.h"
#include "singlechannel/dwell_imports.h"
#include "shared/io_error.h"
#include "platform/ui/ui.h"
#include "shared/interface_state.h"
#include "shared/data_file.h"
#include "shared/file_command.h"
#include "shared/whole_command.h"
#include "shared/traces.h"

namespace ivale {

// ---------------------------------------------------------------- DWT export
int ExportDWTFile(const char* path) {
    // Clamping the count to 0..DWT_CAPACITY means a negative i_numdwt writes an empty list and an
    // oversized one stops at the two rows' capacity. For example, -3 becomes 0.
    const int n = std::clamp(i_numdwt, 0, DWT_CAPACITY);
    // showExportResult reports the write's outcome, and its true becomes the 1 that callers test
    // for.
    return showExportResult(writeDwtFile(path, f_dwtfile[0], f_dwtfile[1], n)) ? 1 : 0;
}

void FxnExportDWTFile(int, int, void*, int) {
    // With no dwells stored, the user is warned and no file dialog opens.
    if (i_numdwt <= 0) {
        ui::messagePopup("! Warning", "There are no dwell times to export: run a Monte Carlo simulation first.");
        return;
    }
    std::string path;
    // A cancelled dialog or an empty path returns without writing anything.
    if (ui::fileSelectPopup("", "*.dwt", "*.dwt", "Export open and shut intervals in QUB DWT ascii file",
                            ui::FILE_SAVE, path) <= ui::FILE_CANCELLED ||
        path.empty())
        return;
    ExportDWTFile(path.c_str());
}
UI_MENU_CALLBACK(FxnExportDWTFile);

// ---------------------------------------------------------------- EKDIST captures
int FxnSCImportEKDIST(int, int, int event, void*, int, int) {
    // A right click only shows help; every event other than a commit is ignored.
    if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", "Import single channel dwell time values from EKDIST screen capture text file .");
        return 0;
    }
    if (event != ui::EVENT_COMMIT) return 0;
    std::string chosen;
    // The memory message names `chosen`, which the read step below fills in, so it tells which
    // file the import was for.
    auto words = [&chosen](MemoryEnd end) { return dwellImportWords(end, chosen); };
    const bool imported = runCommand(
        [&]() -> std::optional<EkdistCapture> {
            char path[PATH_BUFFER_SIZE] = {};
            if (!chooseFileInto(path, "*.*", "*.*", "Import intervals (ms) from captured EKDIST output text file "))
                return std::nullopt;
            chosen = path;
            std::ifstream in;
            openForReading(in, chosen);
            if (!in.is_open()) {
                showReadResult(ReadResult::fileError(100, chosen, errno));
                return std::nullopt;
            }
            const char* title = "? Import EKDIST open and closed durations";
            bool bursts = true;
            // Bursts are asked about first. Declining that leads to the continuous-list question,
            // and declining both imports nothing.
            if (ui::confirmPopup(title, "Are the time intervals (in ms) separated into bursts ?") != 1) {
                if (ui::confirmPopup(title, "Are the time intervals (in ms) in one continuous list ?") != 1)
                    return std::nullopt;
                bursts = false;
            }
            // The read stops at DWT_CAPACITY entries and counts the intervals left over in
            // `unread`, which the last step reports.
            EkdistCapture capture = readEkdistCapture(in, bursts, DWT_CAPACITY);
            if (!capture.refusal.empty()) {
                ui::messagePopup("! File error", "EKDIST capture not imported:\n" + chosen + "\n" + capture.refusal +
                                                     ".\nNothing was changed.");
                return std::nullopt;
            }
            bool anyDwell = false;
            // A capture is taken only when some entry has a positive tag. Otherwise it is refused
            // and the list stays as it was.
            for (const DwtEntry& e : capture.entries) anyDwell = anyDwell || e.tag > 0.0f;
            if (!anyDwell) {
                ui::messagePopup("! File error",
                                 "No intervals found in\n" + chosen +
                                     (bursts ? "\n(lines \"index duration amplitude flag\" after \"BURST\" headings)."
                                             : "\n(lines \"index duration amplitude\").") +
                                     "\nNothing was changed.");
                return std::nullopt;
            }
            return capture;
        },
        [&chosen](const EkdistCapture& capture) noexcept {
            // This step runs only after the whole capture was read and accepted, so the dwell list
            // is either replaced in full or left untouched.
            placeDataFile(chosen);
            // Both rows are zeroed across the whole capacity, so no entry past the new count keeps
            // a value from an earlier list.
            std::fill(f_dwtfile[0], f_dwtfile[0] + DWT_CAPACITY, 0.0f);
            std::fill(f_dwtfile[1], f_dwtfile[1] + DWT_CAPACITY, 0.0f);
            for (std::size_t i = 0; i < capture.entries.size(); ++i) {
                f_dwtfile[0][i] = capture.entries[i].value;
                f_dwtfile[1][i] = capture.entries[i].tag;
            }
            i_numdwt = static_cast<int>(capture.entries.size());
            dwtSegmentEnd();
            // The counts of opens and closes are set to zero along with the new list.
            f_numopens = f_numcloses = 0.0f;
        },
        [](const EkdistCapture& capture) {
            showDataFile();
            if (capture.unread > 0)
                ui::messagePopup("! Warning", "The dwell list is full after " + std::to_string(capture.entries.size()) +
                                                  " entries: the last " + std::to_string(capture.unread) +
                                                  " intervals of the capture, from line " +
                                                  std::to_string(capture.firstUnreadLine) + " on, were not imported.");
        },
        words);
    // No export is offered when the capture was refused or cancelled.
    if (!imported) return 0;
    // The export of the list imported, offered under the capture's name: a
    // command of its own, whose file is written whole or not at all and
    // said not written when memory ended it.
    runWholeFileCommand(
        [](std::string& path) {
            // The offered name comes from datafilename, which placeDataFile set to the capture's
            // path; its folder and file name are given to the dialog separately.
            const std::filesystem::path offered(derivedFileName(datafilename, "dwt"));
            path = offered.string();
            std::string chosen;
            if (ui::fileSelectPopup(offered.parent_path().string(), offered.filename().string(), "*.dwt",
                                    "Export open and shut intervals in QUB DWT ascii file", ui::FILE_SAVE,
                                    chosen) <= ui::FILE_CANCELLED ||
                chosen.empty())
                return false;
            // The path becomes the one chosen in the dialog; before that it holds the offered
            // name.
            path = chosen;
            return true;
        },
        PATH_BUFFER_SIZE, [](const std::string& path) { return ExportDWTFile(path.c_str()) == 1; },
        [](const std::string&) noexcept {}, [] {}, "export", "exported");
    // The panel callback returns 0 whether or not anything was imported or exported.
    return 0;
}
UI_CALLBACK(FxnSCImportEKDIST);

}  // namespace ivale
