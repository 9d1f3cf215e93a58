// Single-channel dialogs: the DWT import dialog, the histogram dialog for
// ASCII list imports and histogram exports, the fitted-curve export, the
// results file and the 3-D export.
//
// Both dialogs are modal popups; the command that opens one finishes when its
// OK button is pressed (the histogram dialog has no other exit).
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/help_callbacks.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/traces.h"
#include "singlechannel/sc_exports.h"
#include "singlechannel/dwell_histograms_2d.h"
#include "files/dwell_files.h"
#include "singlechannel/dwell_imports.h"
#include "shared/choose_file.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "singlechannel/sc_results_file.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "shared/io_error.h"

namespace ivale {

namespace {

// The DWT options and their controls.
struct DwtOption {
    // Control ID on the DWT panel.
    int control;
    // Global option that the control is loaded from and read back into.
    int* flag;
};
// One table drives both directions, so the options always move together: FxnSCImportLDT writes
// each flag to its control as 1 or 0, and FxnExitImportDWT reads each control back into its flag.
const DwtOption dwtOptions[] = {{DWT_APPEND, &DWT_Append}, {DWT_FIRST, &DWT_First}, {DWT_LAST, &DWT_Last},
                                {DWT_ALL, &DWT_All},       {DWT_PO, &DWT_Po},       {DWT_ACT, &DWT_Act},
                                {DWT_INITIAL, &DWT_IO},    {DWT_FINAL, &DWT_LO}};

// What the histogram dialog's OK goes on with.
enum class HistoCommand { None, ImportAscii, ExportHistograms };
// Set by whichever command opens the histogram dialog. FxnExitExportHisto takes it and resets it
// to None, so an OK with nothing pending does nothing.
HistoCommand pendingHistoCommand = HistoCommand::None;

// Imports one list at a time: when two or more choices are set, only a warning is shown. With open
// or closed chosen, that list is read, and a nonzero his_destination is passed on as the third
// argument. With neither chosen, nothing happens.
void importAsciiLists() {
    if (exportopenhisto + exportclosedhisto + exportmischisto > 1) {
        ui::messagePopup("! Warning", "You must import each array of channel open/closed/burst/etc times individually.");
        return;
    }
    if (exportopenhisto)
        importIntervalList("Import Open Time Histograms from Single Column Ascii file ", true, his_destination != 0);
    if (exportclosedhisto)
        importIntervalList("Import Closed Time Histograms from Single Column Ascii file ", false, his_destination != 0);
}

// Adapts an exporter that takes a C string to the path-taking commands and returns the exporter's
// result unchanged.
bool exportTo(const std::string& path, bool (*exporter)(const char*)) { return exporter(path.c_str()); }

// Passes exportfilename and the "*.sc" filter to chooseAndRunFileCommand; the path it yields goes
// to exporthistogram, which writes the histograms chosen in the dialog.
void exportHistograms() {
    chooseAndRunFileCommand(exportfilename, "*.sc", "*.sc", "Export Histograms and Bin Frequencies to Ascii files ",
                            ui::FILE_SAVE, [](const std::string& path) { return exportTo(path, exporthistogram); });
}

}  // namespace

// ---------------------------------------------------------------- DWT import
int FxnSCImportLDT(int, int, int event, void*, int, int) {
    // Loads the controls from the current options and the delay before installing the popup. The
    // dialog therefore opens showing what was last used.
    return onCommit(event, "Import ascii data from DWT file generated using QuB single channel analysis suite.", [] {
        for (const DwtOption& o : dwtOptions) ui::setCtrlVal(panelHandleDWT, o.control, *o.flag ? 1 : 0);
        ui::setCtrlVal(panelHandleDWT, DWT_TIMEDELAY, DWT_DELAY);
        ui::installPopup(panelHandleDWT);
    });
}
UI_CALLBACK(FxnSCImportLDT);

int FxnCancelImportDWT(int, int, int event, void*, int, int) {
    // Removes the popup without reading the controls back, so the options stay as they were.
    return onCommit(event, nullptr, [] { ui::removePopup(panelHandleDWT); });
}
UI_CALLBACK(FxnCancelImportDWT);

namespace {

// The DWT files chosen into the dwell lists, one after the other (each
// asked for its derived files), taken together, the first of them then the
// data file. Every file is read before any is taken, so that a bad one
// changes nothing (not the lists, nor the data file's name).
void importDwtFiles() {
    // Kept outside the lambdas so that the commit step and the memory-message step see the same
    // selection.
    std::vector<std::string> paths;
    runCommand(
        [&]() -> std::optional<DwellListsAside> {
            char first[PATH_BUFFER_SIZE] = {};
            // Returns nullopt on cancel, on an empty selection, or when storePathOrComplain
            // returns false for the first path with PATH_BUFFER_SIZE. In each case nothing has
            // been read.
            if (ui::multiFileSelectPopup("", "*.dwt;*.all", "*.dwt",
                                         "Import time intervals from QUB analysis file (*.dwt)", paths) <=
                    ui::FILE_CANCELLED ||
                paths.empty() || !storePathOrComplain(first, PATH_BUFFER_SIZE, paths.front()))
                return std::nullopt;
            // Every file is read into its own segment list before any is imported; the first read
            // that showReadResult reports as failed ends the command.
            std::vector<std::vector<DwtSegment>> files(paths.size());
            for (std::size_t f = 0; f < paths.size(); ++f)
                if (!showReadResult(readDwtSegments(paths[f], files[f]))) return std::nullopt;
            // DWT_Append decides whether the first file adds to the existing lists or starts new
            // ones.
            DwellListsAside lists(DWT_Append != 0);
            // Only the first file is imported under the copy kept in first; later files use their
            // own paths.
            importDwtSegmentsAside(files[0], first, lists);
            // The files after the first add to it.
            for (std::size_t f = 1; f < paths.size(); ++f) importDwtSegmentsAside(files[f], paths[f].c_str(), lists);
            lists.dataFile = first;
            return lists;
        },
        [&paths](DwellListsAside& lists) noexcept {
            // Runs only when the read-aside step returned lists, so a failed read never reaches
            // the shared lists.
            takeDwellListsAside(lists);
            // Files imported together leave the next import adding to them.
            if (paths.size() > 1) DWT_Append = 0;
        },
        [](DwellListsAside& lists) {
            // Updates the Append control because the commit step may have just cleared DWT_Append.
            ui::setCtrlVal(panelHandleDWT, DWT_APPEND, DWT_Append);
            showDwellListsAside(lists);
        },
        [&paths](MemoryEnd end) { return dwellImportWords(end, paths.empty() ? "" : paths.front()); });
}

}  // namespace

int FxnExitImportDWT(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        // All options, the delay and both resolutions are read before importDwtFiles, so the
        // import uses what the dialogs show now.
        for (const DwtOption& o : dwtOptions) ui::getCtrlVal(panelHandleDWT, o.control, *o.flag);
        ui::getCtrlVal(panelHandleDWT, DWT_TIMEDELAY, DWT_DELAY);
        ui::getCtrlVal(panelHandleSC, SC_OPENRES, f_openres);
        ui::getCtrlVal(panelHandleSC, SC_CLOSEDRES, f_closedres);
        ui::setCtrlVal(panelHandleSC, SC_WORKLIST, 0);

        // The popup is removed after the import, whether it ran, was cancelled or failed.
        importDwtFiles();
        ui::removePopup(panelHandleDWT);
    });
}
UI_CALLBACK(FxnExitImportDWT);

// These controls only show help text and do no work.
IVALE_HELP_ONLY_CALLBACK(FxnAppend, "Create new histogram or add new intervals to existing histogram.");
IVALE_HELP_ONLY_CALLBACK(FxnAllName, "Append all intervals to new DWT file (filename.all).");
IVALE_HELP_ONLY_CALLBACK(FxnInclude1, "Include the first interval in new appended DWT file (filename.all).");
IVALE_HELP_ONLY_CALLBACK(FxnInclude2, "Include the last interval in new appended DWT file (filename.all).");
IVALE_HELP_ONLY_CALLBACK(FxnPoName, "Write burst open probability to a new ATF file (filename.Po).");
IVALE_HELP_ONLY_CALLBACK(FxnDurName, "Write burst durations to a new ATF file (filename.act).");
IVALE_HELP_ONLY_CALLBACK(Fxn1OpenName, "Write the initial open and closed intervals to new ATF files (filename.io,ic).");
IVALE_HELP_ONLY_CALLBACK(FxnLOpenName, "Write the last open and closed interval to new ATF files (filename.lo,lc).");
IVALE_HELP_ONLY_CALLBACK(FxnTimeDelay,
                         "Add time to the 1st interval; e.g., to correct for stimulus artifact omitted from LDT.");

// ---------------------------------------------------------------- histogram dialog
int FxnSCImportAscii(int, int, int event, void*, int, int) {
    return onCommit(event,
                    "Import single channel dwell time values from ascii file (either ATF or headerless format).", [] {
                        // Stays 0 until FxnExitExportHisto sets it on OK.
                        close_histo = 0;
                        ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, exportopenhisto ? 1 : 0);
                        ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, exportclosedhisto ? 1 : 0);
                        ui::setCtrlVal(panelHandleHisto, HISTO_DESTINATION, his_destination ? 1 : 0);
                        // Destination applies only to imports, so it is enabled here and dimmed
                        // for the export.
                        ui::setCtrlAttribute(panelHandleHisto, HISTO_DESTINATION, ui::ATTR_DIMMED, 0);
                        pendingHistoCommand = HistoCommand::ImportAscii;
                        ui::installPopup(panelHandleHisto);
                    });
}
UI_CALLBACK(FxnSCImportAscii);

int FxnExportSCHisto(int, int, int event, void*, int, int) {
    return onCommit(event, "Export the stairstepped histogram waveform to an ascii file (ATF format).", [] {
        // Clears every choice, including exportmischisto, so the export starts with nothing chosen
        // and the user has to tick what to write.
        close_histo = exportmischisto = exportclosedhisto = exportopenhisto = 0;
        ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 0);
        ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 0);
        ui::setCtrlAttribute(panelHandleHisto, HISTO_DESTINATION, ui::ATTR_DIMMED, 1);
        pendingHistoCommand = HistoCommand::ExportHistograms;
        ui::installPopup(panelHandleHisto);
    });
}
UI_CALLBACK(FxnExportSCHisto);

int FxnExitExportHisto(int, int, int event, void*, int, int) {
    return onCommit(event, nullptr, [] {
        ui::getCtrlVal(panelHandleHisto, HISTO_OPEN, exportopenhisto);
        ui::getCtrlVal(panelHandleHisto, HISTO_CLOSED, exportclosedhisto);
        ui::getCtrlVal(panelHandleHisto, HISTO_DESTINATION, his_destination);
        ui::removePopup(panelHandleHisto);
        close_histo = 1;
        // The command is taken and reset before it runs, so it cannot run a second time from a
        // later OK.
        const HistoCommand command = pendingHistoCommand;
        pendingHistoCommand = HistoCommand::None;
        if (command == HistoCommand::ImportAscii) importAsciiLists();
        if (command == HistoCommand::ExportHistograms) exportHistograms();
    });
}
UI_CALLBACK(FxnExitExportHisto);

// ---------------------------------------------------------------- exports and results
int FxnExportSCSim(int, int, int event, void*, int, int) {
    // Uses the same exportfilename and "*.sc" filter as the histogram export.
    return onCommit(event, "Export the simulated waveform as 1000 pts to an ascii file (ATF format).", [] {
        chooseAndRunFileCommand(exportfilename, "*.sc", "*.sc", "Export Simulation to 2-col Ascii file (ATF format).",
                                ui::FILE_SAVE, [](const std::string& path) { return exportTo(path, exportscfit); });
    });
}
UI_CALLBACK(FxnExportSCSim);

int FxnSCWriteResults(int, int, int event, void*, int, int) {
    return onCommit(event, "Write results for exponential fitting to ascii results file.", [] {
        std::string path;
        // Cancel or an empty path ends the command before any file is touched.
        if (ui::fileSelectPopup("", "*.res", "*.res", "Export Fitted Results to Ascii file", ui::FILE_APPEND, path) <=
                ui::FILE_CANCELLED ||
            path.empty())
            return;
        // Asks only for a file that already exists; any answer but 1 abandons the write.
        if (fileIsPresent(path) && ui::confirmPopup("", "File Present; Append ?") != 1) return;
        // The name is taken only once the summary reached the file, so that
        // later results never go to a file the user declined or that failed.
        runFileCommand(resultsfilename, path, [](const std::string& file) { return scfitbackup(file); },
                       [] { ui::setCtrlVal(panelHandleSC, SC_RESULTSFILE, resultsfilename); });
    });
}
UI_CALLBACK(FxnSCWriteResults);

// The 2-D histograms of the last DWT file imported, filled aside and written
// from there, and taken with the export's name once the files were written.
int Fxn3DPlot(int, int, int event, void*, int, int) {
    // Kept outside the lambdas so that the commit step can put the filled histograms in place
    // again.
    return onCommit(event, nullptr, [] {
        std::optional<StateImage> filled;
        runWholeFileCommand(
            [](std::string& path) {
                return chooseFile(exportfilename, "*.3d", "*.3d", "Export time intervals for 3D plot", ui::FILE_SAVE,
                                  path);
            },
            PATH_BUFFER_SIZE,
            [&filled](const std::string& path) {
                // The 2-D histograms are rebuilt from lastdwtimportpath, so with no import yet
                // there is nothing to build and no file is written.
                if (lastdwtimportpath.empty()) {
                    ui::messagePopup("! Warning", "The 3-D histograms are built from the last "
                                                  "DWT file imported: import a DWT file first.");
                    return false;
                }
                std::vector<DwtSegment> segments;
                // The file is read again from disk rather than taken from memory.
                if (!showReadResult(readDwtSegments(lastdwtimportpath, segments))) return false;
                // before holds the current 2-D histograms. computedAside gets before and a
                // callback that runs fill2dHistograms(segments, 1), a result of 0 counting as
                // success.
                StateImage before;
                addHistograms2dTo(before);
                filled = computedAside(before, [&segments] { return fill2dHistograms(segments, 1) == 0; });
                if (!filled) return false;
                // DDDdwtout writes from the filled histograms, which are put in place only inside
                // withStoresPutBack, called with before.now(); a nonzero write result makes the
                // command fail.
                return withStoresPutBack(before.now(), [&] {
                    filled->put();
                    return DDDdwtout(path.c_str()) == 0;
                });
            },
            [&filled](const std::string& path) {
                // Puts the filled histograms in place again after a successful write, then records
                // the path as exportfilename.
                if (filled) filled->put();
                commitFileName(exportfilename, path);
            },
            [] { show2dHistograms(); }, "export", "exported");
    });
}
UI_CALLBACK(Fxn3DPlot);

}  // namespace ivale
