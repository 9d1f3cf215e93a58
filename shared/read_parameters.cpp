// Reading a parameter file: the file into the model and settings, then every
// panel shows them. A refused file changes nothing; a file with damaged items
// is read and the damaged lines are named afterwards.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "shared/choose_file.h"
#include "shared/file_command.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "files/parameter_file.h"
#include "fileio/regular_file.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/parameter_commands.h"
#include "shared/parameter_file_parts.h"
#include "shared/sim_settings.h"
#include "shared/whole_command.h"

namespace ivale {

static_assert(paramfile::DESCRIPTION_SIZE == CFG_DESCRIPTION_SIZE);

namespace {

// A file read aside into the model and settings: the globals its lines
// reach, its version and description, and the globals that follow from
// them. Nothing here can fail.
void takeReadFile(const paramfile::ParameterFileRead& read) noexcept {
    read.values.put();
    version = read.version;
    std::memset(cfgdescription, 0, sizeof cfgdescription);
    std::memcpy(cfgdescription, read.description.data(), std::min(read.description.size(), sizeof cfgdescription - 1));
    for (void (*step)() : parameterFileParts().afterRead) step();
}

}  // namespace

namespace paramfile {

std::string loadParameterFile(const std::string& path, std::vector<std::string>& damaged) {
    ParameterFileRead read = readParameterFile(path, parameterFileParts().sections);
    if (read.refusal.empty()) takeReadFile(read);
    damaged = std::move(read.damaged);
    return read.refusal;
}

}  // namespace paramfile

namespace {

// `first` when it opens, else the file chosen in a file-selection popup
// (offered at most twice) that opens; nothing when none does.
std::optional<std::string> parameterFileThatOpens(const std::string& first) {
    std::string path = first;
    for (int attempt = 1;; ++attempt) {
        if (opensForReading(path)) return path;   // a pipe is never opened
        if (attempt == 3) return std::nullopt;    // nothing read, nothing changed
        std::string chosen;
        if (ui::fileSelectPopup("", "*.mod", "*.mod", "Read Parameter File", ui::FILE_OPEN, chosen) !=
                ui::FILE_CANCELLED &&
            pathFitsOrComplain(chosen, PATH_BUFFER_SIZE))
            path = chosen;
    }
}

}  // namespace

std::optional<ParameterFileAside> readParameterFileAside(const std::string& first, bool offerAnother) {
    std::string path = first;
    if (offerAnother) {
        const std::optional<std::string> opens = parameterFileThatOpens(first);
        if (!opens) return std::nullopt;
        path = *opens;
    }
    if (!pathFitsOrComplain(path, PATH_BUFFER_SIZE)) return std::nullopt;
    ParameterFileAside file{path, paramfile::readParameterFile(path, parameterFileParts().sections), {}};
    file.result = paramfile::parameterReadResult(path, file.read);
    if (!file.result) {
        showReadResult(file.result);
        return std::nullopt;
    }
    return file;
}

void takeParameterFile(const ParameterFileAside& file) noexcept {
    // Read: the file is the current parameter file from here on.
    takeReadFile(file.read);
    commitFileName(cfgfilename, file.path);
    MDL_FILE = 0;
}

void showParameterFile(const ParameterFileAside& file) {
    for (int s = 0; s < 49; ++s)
        for (int p = 0; p < 6; ++p)
            ui::setTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{p + 1, s + 2}, fst[s][p]);
    for (void (*step)() : parameterFileParts().showOnPanels) step();
    showParameterFileName();
    rememberModelAsInFile();
    showReadResult(file.result);   // the damaged lines, if any
}

std::string parameterReadWords(MemoryEnd end, const std::string& path) {
    return wholeCommandWords(end, "read", "read", path.empty() ? "a parameter file" : "the parameter file " + path,
                             "the model and the settings are as they were");
}

namespace {

// The read as a command; `choose` gives the path to read first (nothing:
// none chosen, nothing read). With `asks`, the file chosen is read only once
// the model and settings in force may be replaced (the question of the
// menu's command, "Read Parameters"), asked before the file is read, as a
// published model asks before its file is read, and only about a file that
// opens: one that does not is offered another first, as readParameterFileAside
// offers it.
template <class Choose>
bool readParameterFileCommand(Choose&& choose, bool offerAnother, bool asks = false) {
    std::string path;
    return runCommand(
        [&]() -> std::optional<ParameterFileAside> {
            const std::optional<std::string> chosen = choose();
            if (!chosen) return std::nullopt;
            path = *chosen;
            if (asks) {
                const std::optional<std::string> opens = parameterFileThatOpens(path);
                if (!opens) return std::nullopt;
                path = *opens;
                if (!modelMayBeReplaced("Read Parameters", std::filesystem::path(path).filename().string()))
                    return std::nullopt;
            }
            std::optional<ParameterFileAside> file = readParameterFileAside(path, offerAnother);
            if (file) path = file->path;
            return file;
        },
        takeParameterFile, showParameterFile, [&path](MemoryEnd end) { return parameterReadWords(end, path); });
}

}  // namespace

bool readParameterFileAt(const std::string& first) {
    return readParameterFileCommand([&first] { return std::optional<std::string>(first); }, true);
}

bool chooseAndReadParameterFile() {
    return readParameterFileCommand(
        []() -> std::optional<std::string> {
            std::string path;
            if (!chooseFile(nullptr, "*.mod", "*.mod", "Read Parameters", ui::FILE_OPEN, path)) return std::nullopt;
            return path;
        },
        true, true);
}

bool modelMayBeReplaced(const std::string& title, const std::string& replacement) {
    if (!modelDiffersFromFile()) return true;
    // Only a file that was read or saved is named.
    const std::string shown = cfgfilename[0] ? "The model and settings shown differ from " +
                                                   std::filesystem::path(cfgfilename).filename().string() +
                                                   " as last read or saved."
                                             : std::string("The model and settings shown are saved in no parameter file.");
    return ui::confirmPopupDefaultNo(title, shown + "\nReplace them with " + replacement +
                                                "?\nChoose No to keep them (File > Save Parameters saves them).") == 1;
}

bool read_parameters() { return readParameterFileAt(cfgfilename); }

std::string defaultParameterFile() { return ui::fullPathInProgramDirectory("config.mod"); }

std::string parameterFileProposal() { return cfgfilename[0] ? std::string(cfgfilename) : defaultParameterFile(); }

bool readNamedParameterFile(const std::string& path) {
    return readParameterFileCommand([&path] { return std::optional<std::string>(path); }, false);
}

}  // namespace ivale
