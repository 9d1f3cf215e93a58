// Reading a parameter file: the file into the model and settings, then every
// panel shows them. A refused file changes nothing; a file with damaged items
// is read and the damaged lines are named afterwards.
#include <algorithm>
#include <cstring>
#include <new>
#include <fstream>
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

// What the read of a file gives beside the globals its lines reach: its
// version and description, and the globals that follow from them. Nothing
// here can fail.
void takeReadFile(const paramfile::ParameterFileRead& read) noexcept {
    version = read.version;
    std::memset(cfgdescription, 0, sizeof cfgdescription);
    std::memcpy(cfgdescription, read.description.data(), std::min(read.description.size(), sizeof cfgdescription - 1));
    for (void (*step)() : parameterFileParts().afterRead) step();
}

// The read into the globals; when the file was read, its version and
// description are taken and the globals that follow from it are set.
paramfile::ParameterFileRead readIntoGlobals(const std::string& path) {
    const ParameterFileParts& parts = parameterFileParts();
    paramfile::ParameterFileRead read = paramfile::readParameterFile(path, parts.sections);
    if (read.refusal.empty()) takeReadFile(read);
    return read;
}

// What a read that memory ended is told.
std::string readWords(MemoryEnd end, const std::string& path) {
    return wholeCommandWords(end, "read", "read", path.empty() ? "a parameter file" : "the parameter file " + path,
                             "the model and the settings are as they were");
}

}  // namespace

namespace paramfile {

std::string loadParameterFile(const std::string& path, std::vector<std::string>& damaged) {
    ParameterFileRead read = readIntoGlobals(path);
    damaged = std::move(read.damaged);
    return read.refusal;
}

}  // namespace paramfile

bool readParameterFileAt(const std::string& first) {
    std::string path;
    try {
        path = first;
        for (int attempt = 1;; ++attempt) {
            if (isRegularFile(path) && std::ifstream(path)) break;   // a pipe is never opened
            if (attempt == 3) return false;   // nothing read, nothing changed
            std::string chosen;
            if (ui::fileSelectPopup("", "*.mod", "*.mod", "Read Parameter File", ui::FILE_OPEN, chosen) !=
                    ui::FILE_CANCELLED &&
                pathFitsOrComplain(chosen, PATH_BUFFER_SIZE))
                path = chosen;
        }
    } catch (const std::bad_alloc&) {
        // Nothing was read yet.
        ui::memoryMessage("! Error", [] { return readWords(MemoryEnd::NotDone, ""); });
        return false;
    }
    return readNamedParameterFile(path);
}

bool chooseAndReadParameterFile() {
    std::string path;
    try {
        if (!chooseFile(nullptr, "*.mod", "*.mod", "Read Parameters", ui::FILE_OPEN, path)) return false;
    } catch (const std::bad_alloc&) {
        ui::memoryMessage("! Error", [] { return readWords(MemoryEnd::NotDone, ""); });
        return false;
    }
    return readParameterFileAt(path);
}

bool read_parameters() { return readParameterFileAt(cfgfilename); }

std::string defaultParameterFile() { return ui::fullPathInProgramDirectory("config.mod"); }

std::string parameterFileProposal() { return cfgfilename[0] ? std::string(cfgfilename) : defaultParameterFile(); }

bool readNamedParameterFile(const std::string& path) {
    ReadResult result;
    return runWholeCommand(
        [&] {
            if (!pathFitsOrComplain(path, PATH_BUFFER_SIZE)) return false;
            // Every global a file reaches, put back as it was when memory
            // runs out before the file was taken whole.
            const paramfile::GlobalsSnapshot before(paramfile::parameterLayout(paramfile::NEWEST_VERSION));
            try {
                const paramfile::ParameterFileRead read =
                    paramfile::readParameterFile(path, parameterFileParts().sections);
                result = paramfile::parameterReadResult(path, read);
                if (!result) return showReadResult(result);
                // Read: the file is the current parameter file from here on.
                takeReadFile(read);
                commitFileName(cfgfilename, path);
                MDL_FILE = 0;
                return true;
            } catch (const std::bad_alloc&) {
                before.restore();
                throw;
            }
        },
        [] {},
        [&] {
            for (int s = 0; s < 49; ++s)
                for (int p = 0; p < 6; ++p)
                    ui::setTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{p + 1, s + 2}, fst[s][p]);
            for (void (*step)() : parameterFileParts().showOnPanels) step();
            showParameterFileName();
            rememberModelAsInFile();
            showReadResult(result);   // the damaged lines, if any
        },
        [&path](MemoryEnd end) { return readWords(end, path); });
}

}  // namespace ivale
