// File commands and the program's file names.
//
// A command that reads or writes a file works on the path the user chose and
// hands that path to the reader or writer. The program's name for the kind
// of file (the current parameter file, stimulus file, data file, table,
// results file, the last export) takes the path only once the read or write
// succeeded, and only then is it shown. A cancelled, refused or failed
// command leaves every name, the window title and the file boxes as they
// were.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/ui.h"

namespace ivale {

// A read or write of the file at `path`; true when it succeeded.
using FileCommand = std::function<bool(const std::string& path)>;

// Makes `path` the name held in `name` (room for size - 1 characters). The
// one step by which a file command names a file, taken after it succeeded.
// False, with nothing changed, when the path does not fit.
bool commitFileName(char* name, int size, const std::string& path) noexcept;
template <int N>
bool commitFileName(char (&name)[N], const std::string& path) noexcept {
    return commitFileName(name, N, path);
}

// Runs `command` on `path`; when it succeeds, `path` becomes the name in
// `name` and `show` (when given) shows it. A path too long for the name is
// refused with a message before anything runs. Returns whether the command
// succeeded.
bool runFileCommand(char* name, int size, const std::string& path, const FileCommand& command,
                    void (*show)() = nullptr);
template <int N>
bool runFileCommand(char (&name)[N], const std::string& path, const FileCommand& command,
                    void (*show)() = nullptr) {
    return runFileCommand(name, N, path, command, show);
}

// The file-selection popup, then runFileCommand on the file chosen. A save
// proposes the file `name` holds under the kind's extension (chooseFile). A
// cancel runs nothing and returns false.
bool chooseAndRunFileCommand(char* name, int size, const std::string& defaultSpec, const std::string& typeList,
                             const std::string& title, int mode, const FileCommand& command,
                             void (*show)() = nullptr);
template <int N>
bool chooseAndRunFileCommand(char (&name)[N], const std::string& defaultSpec, const std::string& typeList,
                             const std::string& title, int mode, const FileCommand& command,
                             void (*show)() = nullptr) {
    return chooseAndRunFileCommand(name, N, defaultSpec, typeList, title, mode, command, show);
}

// Where the names are shown. The parameter file: the main window's title,
// the main panel's file box and the stimulus panel's. The stimulus file: the
// stimulus and main panels' boxes. The data file (shared/data_file.cpp, its
// owner's): the file boxes of the variance, spectrum, analysis, wave-average,
// correction and single-channel panels.
void showParameterFileName();
void showStimulusFileName();
void showDataFileName();

// The main window's title for the parameter file `path` ("none" when empty:
// no parameter file was read or saved).
std::string mainWindowTitle(const std::string& path);

// A file name for a text that must name one: `name`, or "none" when empty.
std::string nameOrNone(const std::string& name);

}  // namespace ivale
