// File-error reports and the launch of the external trace converter.
#include "shared/io_error.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shared/interface_state.h"
#include "fileio/safe_write.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Any code other than these four gives null, and both io_error overloads then show nothing.
const char* codeText(int code) {
    switch (code) {
    case 100: return "IO Error 100: FileOpen failed";
    case 101: return "IO Error 101: HeaderClear failed";
    case 102: return "IO Error 102: FileMove failed";
    case 103: return "IO Error 103: Wrong File Format";
    default: return nullptr;
    }
}

// A target the writer refused gets the refusal message with its reason; any other open failure is
// reported as error 100.
void reportOpenFailure(bool refused, const std::string& path, const std::string& reason) {
    if (refused)
        reportRefusedTarget(path, reason);
    else
        io_error(100, path, reason);
}

}  // namespace

// An empty `changes` means nothing needs reporting, so no popup appears.
void reportChangedOwnership(const std::string& path, const std::string& changes) {
    if (!changes.empty()) ui::messagePopup("! Warning", "The file was saved, but " + changes + ":\n" + path);
}

void io_error(int code) {
    if (const char* text = codeText(code)) ui::messagePopup("! File error", text);
}

void io_error(int code, const std::string& path, const std::string& reason) {
    const char* text = codeText(code);
    if (!text) return;
    std::string message = text;
    // Path and reason are joined with ": " only when both are present; with one empty the other
    // stands alone on the new line, and with both empty the code text stands alone. Example: code
    // 103, path "/a.dat", empty reason gives "IO Error 103: Wrong File Format" then "/a.dat".
    if (!path.empty() && !reason.empty())
        message += "\n" + path + ": " + reason;
    else if (!path.empty() || !reason.empty())
        message += "\n" + path + reason;
    ui::messagePopup("! File error", message);
}

// An empty reason becomes "the write failed", so the parentheses never stand empty.
void reportWriteFailure(const std::string& path, const std::string& reason) {
    ui::messagePopup("! File error", "The file could not be written (" +
                                         (reason.empty() ? std::string("the write failed") : reason) +
                                         "); nothing was saved and any file of that name is unchanged:\n" + path);
}

void reportWriteFailure(const ReplacingFile& file) { reportWriteFailure(file.path(), file.error()); }
void reportWriteFailure(const AppendingFile& file) { reportWriteFailure(file.path(), file.error()); }

void reportRefusedTarget(const std::string& path, const std::string& refusal) {
    // With no path there is no file to name, so the message says that none was named.
    if (path.empty())
        ui::messagePopup("! File error", "No file is named; nothing was saved.");
    else
        ui::messagePopup("! File error", "Nothing was saved: " + path + " " + refusal + ", and it is left as it was.");
}

void reportOpenFailure(const ReplacingFile& file) { reportOpenFailure(file.refused(), file.path(), file.error()); }
void reportOpenFailure(const AppendingFile& file) { reportOpenFailure(file.refused(), file.path(), file.error()); }

void reportChangedOwnership(const ReplacingFile& file) { reportChangedOwnership(file.path(), file.changes()); }

// True only when the commit succeeded, after any changes were reported; on failure the write
// failure is shown and false returned.
bool commitOrReport(ReplacingFile& file) {
    if (!file.commit()) {
        reportWriteFailure(file);
        return false;
    }
    reportChangedOwnership(file);
    return true;
}

// Returns 0 when the program started, or the errno of the pipe, fork or exec that failed.
int launchDetached(const char* path) {
    // The grandchild runs the program and is adopted by init, so nothing has
    // to wait for it; a close-on-exec pipe tells whether its exec succeeded.
    // The argument vector is made before the fork: the child allocates nothing.
    std::string program = path;
    int fds[2];
    // Close-on-exec shuts the grandchild's write end at a successful exec, so the parent then
    // reads end-of-file.
    if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return e;
    }
    if (child == 0) {
        ::close(fds[0]);
        // The middle child exits at once after this fork, so the parent waits only for it, never
        // for the launched program.
        const pid_t grandchild = ::fork();
        if (grandchild < 0) {
            const int e = errno;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &e, sizeof e);
            ::_exit(1);
        }
        if (grandchild == 0) {
            ::setsid();
            char* const argv[] = {program.data(), nullptr};
            ::execv(path, argv);
            const int e = errno;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &e, sizeof e);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    int status = 0;
    // The wait is retried when a signal interrupts it; it ends when the middle child exits.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        // The read blocks until an errno arrives or every write end is closed, which happens at
        // the exec or the exits.
        n = ::read(fds[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(fds[0]);
    // Only a whole errno counts as a failure; end-of-file after a successful exec gives 0.
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

void FxnFileConversion(int, int, void*, int) {
    const std::string path = ui::fullPathInProgramDirectory(CONVERTER_PROGRAM);
    // The path goes into pathName first and is refused rather than cut when it does not fit.
    if (!copyToBuffer(pathName, path)) {
        ui::messagePopup("! Error", "The path of the converter program is too long:\n" + path);
        return;
    }
    // F_OK checks only that the file exists; a file that cannot run is caught by the exec and
    // reported through its errno.
    if (::access(pathName, F_OK) != 0) {
        ui::messagePopup("! Error", std::string("The converter program ") + CONVERTER_PROGRAM +
                                        " was not found in " + ui::programDirectory() + ".");
        return;
    }
    const int error = launchDetached(pathName);
    if (error != 0)
        ui::messagePopup("! Error", std::string("The converter program ") + pathName +
                                        " could not be started: " + std::strerror(error));
}
UI_MENU_CALLBACK(FxnFileConversion);

// True only for Saved; every other outcome shows its own message, Cancelled none, and returns
// false.
bool showWriteResult(const WriteResult& r) {
    switch (r.outcome) {
        case WriteResult::Outcome::Saved: reportChangedOwnership(r.path, r.changes); return true;
        case WriteResult::Outcome::TargetRefused: reportRefusedTarget(r.path, r.reason); break;
        case WriteResult::Outcome::OpenFailed: io_error(100, r.path, r.reason); break;
        case WriteResult::Outcome::WriteFailed: reportWriteFailure(r.path, r.reason); break;
        case WriteResult::Outcome::Refused: ui::messagePopup(r.refusal.title, r.refusal.text); break;
        case WriteResult::Outcome::Cancelled: break;
    }
    return false;
}

void reportOpenFailure(const WriteResult& r) {
    // TargetRefused gets the refusal message; every other outcome is reported as open failure 100.
    reportOpenFailure(r.outcome == WriteResult::Outcome::TargetRefused, r.path, r.reason);
}

void reportWriteFailure(const WriteResult& r) { reportWriteFailure(r.path, r.reason); }

void reportChangedOwnership(const WriteResult& r) { reportChangedOwnership(r.path, r.changes); }

bool showExportResult(const WriteResult& r) {
    // Only WriteFailed gets the export's own wording; the rest go through showWriteResult, so true
    // still means Saved.
    if (r.outcome != WriteResult::Outcome::WriteFailed) return showWriteResult(r);
    ui::messagePopup("! File error", "Could not write " + r.path + " completely (" + r.reason +
                                         "); any file of that name is unchanged.");
    return false;
}

// On success each note is shown in order; on failure an IO error code takes precedence over a
// refusal text, and with neither nothing is shown.
bool showReadResult(const ReadResult& r) {
    if (r.ok) {
        for (const ReadMessage& n : r.notes) ui::messagePopup(n.title, n.text);
        return true;
    }
    // A refused file gets one message, its reason: what was noted on the way
    // (a file announced, samples cut) no longer matters.
    if (r.ioErrorCode != 0)
        io_error(r.ioErrorCode, r.path, r.reason());
    else if (!r.refusal.text.empty())
        ui::messagePopup(r.refusal.title, r.refusal.text);
    return false;
}

}  // namespace ivale
