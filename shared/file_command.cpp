// File commands and the program's file names. See file_command.h.
#include "shared/file_command.h"

#include "model_uir.h"
#include "shared/choose_file.h"
#include "shared/interface_state.h"
#include "shared/panels.h"

namespace ivale {

bool commitFileName(char* name, int size, const std::string& path) noexcept { return copyToBuffer(name, size, path); }

bool runFileCommand(char* name, int size, const std::string& path, const FileCommand& command, void (*show)()) {
    // Checked before the command runs: a file read or written under a name
    // the program could not keep would be a file it cannot name afterwards.
    if (!pathFitsOrComplain(path, size)) return false;
    if (!command(path)) return false;
    commitFileName(name, size, path);
    if (show) show();
    return true;
}

bool chooseAndRunFileCommand(char* name, int size, const std::string& defaultSpec, const std::string& typeList,
                             const std::string& title, int mode, const FileCommand& command, void (*show)()) {
    std::string path;
    if (!chooseFile(name, defaultSpec, typeList, title, mode, path)) return false;
    return runFileCommand(name, size, path, command, show);
}

std::string mainWindowTitle(const std::string& path) {
    return "Ionvale (Right Click on any item for Help) Config filename: " + nameOrNone(path);
}

std::string nameOrNone(const std::string& name) { return name.empty() ? std::string("none") : name; }

void showParameterFileName() {
    if (panelHandle > 0) {
        ui::resetTextBox(panelHandle, MAIN_CFGFILENAME, cfgfilename);
        ui::setPanelAttribute(panelHandle, ui::ATTR_TITLE, mainWindowTitle(cfgfilename));
    }
    if (panelHandleStim > 0) ui::setCtrlVal(panelHandleStim, STIM_CFGFILE, cfgfilename);
}

void showStimulusFileName() {
    if (panelHandleStim > 0) ui::setCtrlVal(panelHandleStim, STIM_STIMFILE, stimulusfilename);
    if (panelHandle > 0) ui::setCtrlVal(panelHandle, MAIN_STIMFILE, stimulusfilename);
}

}  // namespace ivale
