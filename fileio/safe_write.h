// Writing files so that a failed write never passes for a saved file.
//
// Every file the program writes goes through this one path. A write to a
// symbolic link goes to the file the link names (the link stays); a device,
// a pipe, a folder or any other file that is not a regular file is refused,
// and so is a read-only file or a file the program protects (the published
// models supplied with it, protectedFileReason), each with its reason,
// before anything is written.
//
// ReplacingFile writes a file that replaces another (or a new one): the text
// or bytes go to a temporary file beside the target, and only a complete,
// flushed and closed temporary file is renamed over the target. Anything
// short of that removes the temporary file and leaves the old file as it was.
// The new file keeps the old one's mode, owner, group and extended
// attributes; what of them the process may not set is told (changes()).
//
// AppendingFile adds to a file in place. A write that fails is undone once
// the file is closed: the file is cut back to the length it had (and bytes
// it rewrote are put back), and a file that the append made is removed.
//
// Their printf writes numbers with a decimal point whatever the C library's
// locale (fileio/point_numbers.h); text formatted elsewhere for a file takes
// the same path (pointSnprintf).
//
// Nothing here shows a message: the classes say what failed and why (the
// file's name and the system's reason), and the callers report it
// (files/io_error.h). A failure for want of memory (the C library's own
// allocations, for a stream or a formatted number) is no fault of the file:
// the open or the commit throws std::bad_alloc, the file as it was.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace ivale {

// Files no save may write, such as the models supplied with the program. The
// test says what `path` is when it is one of them ("a published model
// supplied with the program"), or "" when it is not; with no test set no
// file is protected.
using ProtectedFileTest = std::string (*)(const std::string& path);
void setProtectedFileTest(ProtectedFileTest test);
std::string protectedFileReason(const std::string& path);

// Where a write to a path lands, and whether it may.
struct WriteTarget {
    std::string path;      // the file itself, reached through any symbolic links
    bool exists = false;   // the file is there (then `mode`, `owner` and `group` are its own)
    unsigned mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::string refusal;   // why it may not be written; empty when it may
};
WriteTarget writeTarget(const std::string& path);

// How many files were written whole (a replacing file renamed over its
// target, an append kept) since the program started: a command that ran out
// of memory knows from it whether its file was written before it did.
long filesWrittenWhole() noexcept;

// Name of a temporary file beside `target` that fits the file-name limit of
// its folder however long the target's own name is. The six 'X' at its end
// are for mkstemp.
std::string temporaryNameBeside(const std::string& target);

// A stdio stream over a descriptor its owner keeps open, which remembers the
// system's reason for its first failed read, write or seek (a buffered write
// fails long after the fprintf that filled the buffer) and whether a write
// was reported failed.
struct WatchedStream {
    int fd = -1;
    std::FILE* fp = nullptr;
    int error = 0;     // errno of the first failed read, write or seek, 0 while none
    bool ok = true;    // no write was reported failed
    int failure = 0;   // errno of the first write reported failed

    bool open(const char* mode);
    // Records the result of one write.
    bool check(bool result);
    bool printf(const char* format, va_list args);
    bool write(const void* data, std::size_t size, std::size_t count);
    bool failed() const { return !ok || (fp && std::ferror(fp)); }
    // The errno of what failed first (0 when nothing did).
    int reason() const { return failure ? failure : error; }
    // Flushes and closes the stream (not the descriptor); false, with the
    // errno of the failure in `why`, when anything written did not reach it.
    bool close(int& why);
};

class ReplacingFile {
public:
    // Opens the temporary file; mode "w" (text) or "wb" (binary).
    ReplacingFile(const std::string& target, const char* mode);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool isOpen() const { return stream_.fp != nullptr; }
    std::FILE* fp() const { return stream_.fp; }
    // Records the result of one write (false marks the file as failed).
    bool check(bool ok) { return stream_.check(ok); }
    // printf into the file; a short or failed write marks the file as failed.
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool write(const void* data, std::size_t size, std::size_t count) { return stream_.write(data, size, count); }
    bool failed() const { return stream_.failed(); }
    // Flushes, closes and renames over the target. True when the target now
    // holds everything written; otherwise the target is untouched.
    bool commit();

    // The path as given, and why the file could not be opened or written
    // (empty while nothing failed).
    const std::string& path() const { return shown_; }
    std::string error() const;
    // True when the target itself was refused (not a regular file, read-only,
    // no name) rather than a write failing.
    bool refused() const { return refused_; }
    // After a commit that saved the file: what of the old file's owner, group
    // and extended attributes the new file could not keep, as a phrase
    // ("its owner is now user 1000 (it was user 1234)"); empty when all was kept.
    const std::string& changes() const { return changes_; }

private:
    friend int commitTogether(ReplacingFile* const* files, std::size_t n);
    // The steps of a commit: the temporary file flushed, closed and given
    // the old file's owner and mode (what can fail and ask for memory); then
    // put in place of the target, asking for none (the errno of a failure,
    // 0 when it is in place). `exchanged`, asked for (a swap with the
    // target), tells that the temporary's name then holds the old file,
    // which undo() puts back.
    bool prepare();
    int replace(bool& exchanged) noexcept;
    void undo(bool exchanged) noexcept;
    void replaced(bool exchanged) noexcept;
    void failedWith(int error);
    void discardTemporary();
    bool keepOwnership();

    std::string shown_, target_, temp_, error_, changes_;
    WatchedStream stream_;
    bool refused_ = false;
    bool existed_ = false;
    unsigned mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
};

// Commits several replacing files together, as one save: each is flushed,
// closed and made ready first, then all replace their targets in one step
// that asks for no memory, and a replacing that fails puts back the targets
// replaced before it (where the file system can swap two names at once).
// Returns -1 when every file was saved, otherwise the index of the one that
// failed (its error() says why), every target as it was. Memory running out
// (std::bad_alloc) leaves every target as it was too.
int commitTogether(ReplacingFile* const* files, std::size_t n);

// The files of one save of several (an export of a pair of files, say):
// each added and written in turn, then all committed together.
class ReplacingFiles {
public:
    ReplacingFile& add(const std::string& target, const char* mode);
    std::size_t size() const { return files_.size(); }
    ReplacingFile& operator[](std::size_t i) { return *files_[i]; }
    // commitTogether of them all: -1 when every one was saved, otherwise the
    // index of the one that failed.
    int commit();

private:
    std::vector<std::unique_ptr<ReplacingFile>> files_;
};

class AppendingFile {
public:
    enum Mode {
        Text,     // text appended at the end; the file is made when missing
        Update,   // an existing file read and written in place (binary), grown at its end
    };
    explicit AppendingFile(const std::string& path, Mode mode = Text);
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    bool isOpen() const { return stream_.fp != nullptr; }
    std::FILE* fp() const { return stream_.fp; }
    bool check(bool ok) { return stream_.check(ok); }
    // printf into the file; nothing more is written once a write failed.
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool write(const void* data, std::size_t size, std::size_t count) {
        return stream_.ok && stream_.write(data, size, count);
    }
    // Bytes the update is about to rewrite at `offset`; a failed write puts
    // them back.
    void keepForUndo(long long offset, std::vector<unsigned char> bytes);
    // Length of the file before this append.
    long long startLength() const { return start_; }
    // Flushes and closes; on a failure cuts the file back (or removes the
    // file the append made). True when saved. An append destroyed without a
    // commit is taken back the same way.
    bool commit();

    const std::string& path() const { return shown_; }
    std::string error() const;
    bool refused() const { return refused_; }

private:
    void undo();

    std::string shown_, file_, error_;
    WatchedStream stream_;
    Mode mode_;
    long long start_ = 0;
    bool refused_ = false;
    bool created_ = false;
    long long undoOffset_ = 0;
    std::vector<unsigned char> undo_;
};

// Reads a whole text line (any length) without its end of line (LF or
// CR LF). False at the end of the file with nothing read.
bool readLine(std::FILE* f, std::string& line);

}  // namespace ivale
