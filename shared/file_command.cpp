// File commands and the program's file names. See file_command.h.
#include "shared/file_command.h"

#include "model_uir.h"
#include "shared/choose_file.h"
#include "shared/interface_state.h"
#include "shared/panels.h"

namespace ivale {

// Returns copyToBuffer's result unchanged.
bool commitFileName(char* name, int size, const std::string& path) noexcept { return copyToBuffer(name, size, path); }

std::string fileCommandWords(MemoryEnd end, const char* verb, const char* done, const std::string& path) {
    // An empty path is worded as "a file", any other as "the file" followed by the path.
    return wholeCommandWords(end, verb, done, path.empty() ? std::string("a file") : "the file " + path,
                             "the file and the program's names are as they were");
}

bool runFileCommand(char* name, int size, const std::string& path, const FileCommand& command, void (*show)()) {
    // The name buffer is written only through the commit callback given to runWholeFileCommand,
    // and the show callback does nothing when show is null.
    return runWholeFileCommand(
        ThePath{path}, size, command, [name, size](const std::string& file) { commitFileName(name, size, file); },
        [show] {
            if (show) show();
        });
}

bool chooseAndRunFileCommand(char* name, int size, std::string_view defaultSpec, std::string_view typeList,
                             std::string_view title, int mode, const FileCommand& command, void (*show)()) {
    return runWholeFileCommand(
        [&](std::string& path) {
            // The chooser only fills path; the buffer itself is changed later, by the commit
            // callback.
            return chooseFile(name, std::string(defaultSpec), std::string(typeList), std::string(title), mode, path);
        },
        size, command,
        [name, size](const std::string& file) { commitFileName(name, size, file); },
        [show] {
            if (show) show();
        });
}

std::string mainWindowTitle(const std::string& path) {
    // An empty path shows as "none" in the title.
    return "Ionvale (Right Click on any item for Help) Config filename: " + nameOrNone(path);
}

std::string nameOrNone(const std::string& name) { return name.empty() ? std::string("none") : name; }

void showParameterFileName() {
    if (panelHandle > 0) {
        // The main panel's box text is replaced, and the window title is rebuilt from the same
        // name.
        ui::resetTextBox(panelHandle, MAIN_CFGFILENAME, cfgfilename);
        ui::setPanelAttribute(panelHandle, ui::ATTR_TITLE, mainWindowTitle(cfgfilename));
    }
    if (panelHandleStim > 0) ui::setCtrlVal(panelHandleStim, STIM_CFGFILE, cfgfilename);
}

void showStimulusFileName() {
    // Each box is set only when its panel's handle is positive.
    if (panelHandleStim > 0) ui::setCtrlVal(panelHandleStim, STIM_STIMFILE, stimulusfilename);
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_STIMFILE, stimulusfilename);
}

}  // namespace ivale
