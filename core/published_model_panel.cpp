// The published-model panel. See published_model_panel.h.
#include "core/published_model_panel.h"

#include <filesystem>
#include <string>

#include "core/stimulus_panel.h"
#include "fileio/regular_file.h"
#include "files/parameter_file.h"
#include "shared/parameter_commands.h"
#include "model/published_models.h"
#include "model_uir.h"
#include "platform/ui/help_callbacks.h"
#include "platform/ui/ui.h"
#include "shared/help_file.h"
#include "shared/interface_state.h"
#include "shared/panels.h"

namespace ivale {

namespace {

void refuse(const std::string& text) {
    ui::messagePopup("! File error", text + "\nThe model and settings are unchanged.");
}

// Full path of an entry's model file in the program folder, or "" after a
// message when the entry cannot be read (no file, path too long, file
// missing or unreadable).
std::string modelFilePath(const PublishedModel& model) {
    if (model.file[0] == '\0') {
        refuse("No model file belongs to list entry " + std::to_string(model.code) + ".");
        return std::string();
    }
    const std::string path = ui::fullPathInProgramDirectory(model.file);
    if (path.size() >= static_cast<std::size_t>(PATH_BUFFER_SIZE)) {
        refuse("The path of the model file is longer than " + std::to_string(PATH_BUFFER_SIZE - 1) +
               " characters and cannot be used:\n" + path);
        return std::string();
    }
    if (!opensForReading(path)) {
        refuse("The model file " + std::string(model.file) +
               " is missing or cannot be read in the program folder\n" + ui::programDirectory() +
               "\nCopy the model's parameter file there to use it.");
        return std::string();
    }
    return path;
}

// Reads the model of list entry `code` as the current parameter file, after
// asking when the model shown would be lost.
void loadPublishedModel(int code) {
    if (code <= 0) return;   // a family heading
    std::string path;
    runCommand(
        [&]() -> std::optional<ParameterFileAside> {
            // The file is checked first, and becomes the current parameter
            // file only once it was read: a refused entry changes nothing
            // (not even the name).
            std::string replacement = std::filesystem::path(cfgfilename).filename().string();
            // A code without an entry reads the current parameter file again
            // (and with none there is nothing to read).
            path = cfgfilename;
            if (const PublishedModel* model = findPublishedModel(code)) {
                path = modelFilePath(*model);
                if (path.empty()) return std::nullopt;
                replacement = model->file;
            } else if (path.empty()) {
                refuse("No model file belongs to list entry " + std::to_string(code) + ".");
                return std::nullopt;
            }
            if (!modelMayBeReplaced("Load Published Model", replacement)) return std::nullopt;
            return readParameterFileAside(path, true);
        },
        takeParameterFile,
        [](const ParameterFileAside& file) {
            showParameterFile(file);
            SetupStimulusModel();
            ui::hidePanel(panelHandlePubMod);
        },
        [&path](MemoryEnd end) { return parameterReadWords(end, path); });
}

bool panelShown(int panel) {
    int visible = 0;
    return ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, visible) == ui::UI_OK && visible != 0;
}

}  // namespace

void FxnLoadPubMod(int, int, void*, int) { ui::displayPanel(panelHandlePubMod); }
UI_MENU_CALLBACK(FxnLoadPubMod);

int FxnModListbox(int panel, int control, int event, void*, int, int) {
    // A double-click loads the entry under it, also the one chosen before
    // (which a click does not choose again); the first click of a double-click
    // that loaded a model has hidden the panel.
    if (event != ui::EVENT_COMMIT && !(event == ui::EVENT_LEFT_DOUBLE_CLICK && panelShown(panel))) return 0;
    int code = 0;
    ui::getCtrlVal(panel, control, code);
    loadPublishedModel(code);
    return 0;
}
UI_CALLBACK(FxnModListbox);

int FxnLoadPubModel(int panel, int, int event, void*, int, int) {
    return onCommit(event, "Loads the model chosen in the list (a double-click on it does the same).", [panel] {
        int code = 0;
        ui::getCtrlVal(panel, PUBMOD_MODELLIST, code);
        loadPublishedModel(code);
    });
}
UI_CALLBACK(FxnLoadPubModel);

int FxnQuitPubMod(int, int, int event, void*, int, int) {
    return onCommit(event, "Close the list of published models.", [] { ui::hidePanel(panelHandlePubMod); });
}
UI_CALLBACK(FxnQuitPubMod);

int FxnUploadModel(int, int, int event, void*, int, int) {
    return onCommit(event, "Opens the help topic on adding your own model to the published models.",
                    [] { showHelpTopic(HELP_ADD_PUBLISHED_MODEL); });
}
UI_CALLBACK(FxnUploadModel);

int GetPubMed(int, int, int event, void*, int, int) {
    return onCommit(event, "Closes the list and opens the help topic on the published models.", [] {
        ui::hidePanel(panelHandlePubMod);
        showHelpTopic(HELP_PUBLISHED_MODELS);
    });
}
UI_CALLBACK(GetPubMed);

}  // namespace ivale
