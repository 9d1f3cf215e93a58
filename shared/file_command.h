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
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "fileio/safe_write.h"
#include "platform/ui/ui.h"
#include "shared/choose_file.h"
#include "shared/whole_command.h"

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
// succeeded. It commits whole (runWholeFileCommand).
bool runFileCommand(char* name, int size, const std::string& path, const FileCommand& command,
                    void (*show)() = nullptr);
template <int N>
bool runFileCommand(char (&name)[N], const std::string& path, const FileCommand& command,
                    void (*show)() = nullptr) {
    return runFileCommand(name, N, path, command, show);
}

// The file-selection popup, then runFileCommand on the file chosen. A save
// proposes the file `name` holds under the kind's extension (chooseFile). A
// cancel runs nothing and returns false. (The texts are taken as views, so
// that nothing of the command asks for memory before it runs.)
bool chooseAndRunFileCommand(char* name, int size, std::string_view defaultSpec, std::string_view typeList,
                             std::string_view title, int mode, const FileCommand& command,
                             void (*show)() = nullptr);
template <int N>
bool chooseAndRunFileCommand(char (&name)[N], std::string_view defaultSpec, std::string_view typeList,
                             std::string_view title, int mode, const FileCommand& command,
                             void (*show)() = nullptr) {
    return chooseAndRunFileCommand(name, N, defaultSpec, typeList, title, mode, command, show);
}

// A file command as a command that commits whole (shared/whole_command.h):
// `choose` gives the path (asking the user; false: none chosen), `command`
// writes (or reads) the file there and shows what it says of it; then
// `take()` takes the file's name and what goes with it (it cannot
// fail) and `show()` shows them. Memory running out before the file was
// written whole leaves the file and every name as they were, and the message
// says "it was not <done>"; once the file was written whole, its name is
// taken all the same and the message says it was <done>.
// What memory running out in a file command left.
std::string fileCommandWords(MemoryEnd end, const char* verb, const char* done, const std::string& path);

// A choice of a file: the path chosen (false: none).
using FileChoice = std::function<bool(std::string& path)>;

// `take` is given the path. (Steps are taken as they are given: nothing of
// the command asks for memory before it runs.)
template <class Choose, class Command, class Take, class Show>
bool runWholeFileCommand(Choose&& choose, int size, Command&& command, Take&& take, Show&& show,
                         const char* verb = "save", const char* done = "saved") {
    std::string path;
    auto words = [&](MemoryEnd end) { return fileCommandWords(end, verb, done, path); };
    bool memoryAfterTheFile = false;
    return runCommand(
        [&]() -> std::optional<bool> {
            if (!choose(path)) return std::nullopt;
            // Checked before the command runs: a file read or written under
            // a name the program could not keep would be a file it cannot
            // name afterwards.
            if (!pathFitsOrComplain(path, size)) return std::nullopt;
            const long written = filesWrittenWhole();
            try {
                if (!command(path)) return std::nullopt;
            } catch (const std::bad_alloc&) {
                // Nothing written: the command was not done. Written whole
                // (what memory then ended was a report of it): it was.
                if (filesWrittenWhole() == written) throw;
                memoryAfterTheFile = true;
            }
            return true;
        },
        [&](bool&) noexcept { take(path); },
        [&] {
            show();
            if (memoryAfterTheFile) {
                memoryAfterTheFile = false;
                ui::memoryMessage("! Warning", [&] { return words(MemoryEnd::ShownAgain); });
            }
        },
        words);
}

// A choice of the path `path`.
struct ThePath {
    const std::string& path;
    bool operator()(std::string& chosen) const {
        chosen = path;
        return true;
    }
};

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
