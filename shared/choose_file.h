// File-selection popup whose choice goes into one of the fixed path buffers
// (datafilename, resultsfilename, ...).
#pragma once

#include <string>

#include "shared/interface_state.h"
#include "platform/ui/ui.h"

namespace ivale {

// Asks for a file (cancel allowed) into `path`. The dialog starts in the
// folder last used for the kind of file; a save proposes the file `current`
// names (a program's file name, which stays as it is), under the kind's
// extension (in its own folder while it exists and is no protected file),
// and asks before a file that is there is replaced (ui::fileSelectPopup).
// True when a file was chosen.
bool chooseFile(const char* current, const std::string& defaultSpec, const std::string& typeList,
                const std::string& title, int mode, std::string& path);

// chooseFile, the choice stored in `buffer` (room for size - 1 characters),
// which is also the file a save proposes: for a command's own buffer, never
// for one of the program's file names (file_command.h). Returns true when a
// file was chosen and stored; a path too long for the buffer is refused with
// a message and leaves the buffer as it was.
bool chooseFileInto(char* buffer, int size, const std::string& defaultSpec, const std::string& typeList,
                    const std::string& title, int mode = ui::FILE_OPEN);
template <int N>
bool chooseFileInto(char (&buffer)[N], const std::string& defaultSpec, const std::string& typeList,
                    const std::string& title, int mode = ui::FILE_OPEN) {
    return chooseFileInto(buffer, N, defaultSpec, typeList, title, mode);
}

// A save to a file the program names itself (the table file named after the
// data file): a file not there is taken as named; one that is there is
// replaced only on yes to the question every save asks before replacing a
// file (ui::replaceQuestion, no by default), and no opens the save dialog on
// it, where another name can be chosen (a file there asked about again).
// True, with `path` set, when a file is to be written; false when the user
// cancelled.
bool confirmNamedSave(const std::string& named, const std::string& typeList, const std::string& title,
                      std::string& path);

// Whether `path` fits a buffer of `size` bytes; when not, shows "File name
// too long" and returns false.
bool pathFitsOrComplain(const std::string& path, int size);
// Stores `path` in `buffer`, or shows "File name too long" and returns false.
bool storePathOrComplain(char* buffer, int size, const std::string& path);

}  // namespace ivale
