// Saving a parameter file: the panels read into the model and settings and
// saved in the newest layout through a temporary file that replaces the old
// one only when everything was written; and the comparison of the panels
// with the current file.
#include <cstring>
#include <string>
#include <string_view>

#include "shared/autosave_file.h"
#include "shared/choose_file.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "files/parameter_file.h"
#include "fileio/safe_write.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/parameter_commands.h"
#include "shared/parameter_file_parts.h"
#include "shared/sim_settings.h"

namespace ivale {

namespace {

const char* const CANNOT_CREATE =
    "Either file cannot be created (e.g. no space on disk) or cannot overwrite Read-only file.";

void notSaved(const std::string& path, const std::string& reason) {
    ui::messagePopup("!", "The parameter file " + path + " was not saved: " + reason +
                              ".\nThe file on disk is unchanged.");
}

}  // namespace

namespace paramfile {

bool formatParameterFile(std::string& text, std::string& error) {
    return formatParameterText(parameterLayout(NEWEST_VERSION),
                               std::string_view(cfgdescription, ::strnlen(cfgdescription, sizeof cfgdescription)),
                               text, error);
}

}  // namespace paramfile

namespace {

// The file text of the model and settings as the current parameter file was
// last read or saved (at start-up: as the program started).
std::string& textOfCurrentFile() {
    static std::string text;
    return text;
}

}  // namespace

namespace paramfile {

bool panelsAsParameterText(std::string& text, std::string& reason) {
    for (void (*step)() : parameterFileParts().takeFromPanels) step();
    std::string description;
    if (ui::getCtrlVal(panelHandle, MAIN_CFGDESCRIPTION, description) == ui::UI_OK) {
        description = paramfile::asOneLine(description);
        if (description.size() >= sizeof cfgdescription) {
            reason = "the description is longer than " + std::to_string(sizeof cfgdescription - 1) +
                     " characters; shorten it and save again";
            return false;
        }
        std::memset(cfgdescription, 0, sizeof cfgdescription);
        std::memcpy(cfgdescription, description.data(), description.size());
    }
    for (int s = 0; s < 49; ++s)
        for (int p = 0; p < 6; ++p)
            ui::getTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{p + 1, s + 2}, fst[s][p]);
    return formatParameterFile(text, reason);
}

}  // namespace paramfile

namespace {

// The text a save would write now, made without changing a setting: what
// the panels' read moves into the settings is put back afterwards. Empty
// when something could not be written.
std::string textOfPanels() {
    StateImage settings = paramfile::imageOf(paramfile::parameterLayout(paramfile::NEWEST_VERSION));
    settings.add(cfgdescription);
    return withStoresPutBack(settings, [] {
        std::string text, reason;
        if (!paramfile::panelsAsParameterText(text, reason)) text.clear();
        return text;
    });
}

}  // namespace

void rememberModelAsInFile() { textOfCurrentFile() = textOfPanels(); }

bool modelDiffersFromFile() {
    if (textOfCurrentFile().empty()) return false;   // nothing taken yet to compare with
    const std::string text = textOfPanels();
    return text.empty() || text != textOfCurrentFile();
}

bool saveParameterFileCommand(const FileChoice& choose) {
    std::string text, changes;
    return runWholeFileCommand(
        choose, PATH_BUFFER_SIZE,
        [&](const std::string& shown) {
            // Through a link to the file it names; a device, a pipe or a
            // read-only file is refused; the old file stays whole until the
            // new one is.
            ReplacingFile out(shown, "w");
            if (!out.isOpen()) {
                ui::messagePopup("!", out.refused() && !protectedFileReason(out.path()).empty()
                                          ? shown + " " + out.error() + " and is never replaced."
                                          : std::string(CANNOT_CREATE) + "\n" + shown + ": " + out.error());
                return false;
            }
            for (void (*step)() : parameterFileParts().beforeSave) step();
            std::string reason;
            if (!paramfile::panelsAsParameterText(text, reason)) {
                notSaved(shown, reason);
                return false;
            }
            for (void (*step)() : parameterFileParts().afterSaveText) step();
            if (!out.write(text.data(), 1, text.size()) || !out.commit()) {
                notSaved(shown, out.error());
                return false;
            }
            changes = out.changes();
            return true;
        },
        // Saved: the file is the current parameter file from here on.
        [&text](const std::string& shown) {
            textOfCurrentFile().swap(text);
            commitFileName(cfgfilename, shown);
        },
        [&] {
            reportChangedOwnership(cfgfilename, changes);
            changes.clear();
            showAutosaveFile();
            ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, cfgdescription);
            showParameterFileName();
        });
}

bool saveParameterFileAs(const std::string& shown) {
    return saveParameterFileCommand([&shown](std::string& path) {
        path = shown;
        return true;
    });
}

bool write_parameters() { return saveParameterFileAs(cfgfilename); }

}  // namespace ivale
