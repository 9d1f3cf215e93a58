// Writing files so that a failed write never passes for a saved file.
//
// Every file the program writes goes through this one path. A write to a
// symbolic link goes to the file the link names (the link stays); a device,
// a pipe, a folder or any other file that is not a regular file is refused,
// and so is a read-only file or a file the program protects (the published
// models supplied with it, ui::protectedFileReason), each with its reason,
// before anything is written.
//
// ReplacingFile writes a file that replaces another (or a new one): the text
// or bytes go to a temporary file beside the target, and only a complete,
// flushed and closed temporary file is renamed over the target. Anything
// short of that removes the temporary file and leaves the old file as it was.
#pragma once

#include <cerrno>
#include <cstdio>
#include <string>

namespace ivale {

// Where a write to a path lands, and whether it may.
struct WriteTarget {
    std::string path;      // the file itself, reached through any symbolic links
    bool exists = false;   // the file is there (then `mode` holds its permissions)
    unsigned mode = 0;
    std::string refusal;   // why it may not be written; empty when it may
};
WriteTarget writeTarget(const std::string& path);

// Name of a temporary file beside `target` that fits the file-name limit of
// its folder however long the target's own name is. The six 'X' at its end
// are for mkstemp.
std::string temporaryNameBeside(const std::string& target);

class ReplacingFile {
public:
    // Opens the temporary file; mode "w" (text) or "wb" (binary).
    ReplacingFile(const std::string& target, const char* mode);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool isOpen() const { return fp_ != nullptr; }
    std::FILE* fp() const { return fp_; }
    // Records the result of one write (false marks the file as failed).
    bool check(bool ok) {
        if (!ok && ok_) {
            ok_ = false;
            writeErrno_ = errno;
        }
        return ok;
    }
    // printf into the file; a short or failed write marks the file as failed.
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool write(const void* data, std::size_t size, std::size_t count);
    bool failed() const { return !ok_ || (fp_ && std::ferror(fp_)); }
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

private:
    void discardTemporary();

    std::string shown_, target_, temp_, error_;
    std::FILE* fp_ = nullptr;
    bool ok_ = true;
    int writeErrno_ = 0;
    bool refused_ = false;
    bool existed_ = false;
    unsigned mode_ = 0;
};

// AppendingFile appends text to a file (created when missing). A write that
// fails is undone: the file is cut back to the length it had, so that no
// half record stays in it.
class AppendingFile {
public:
    explicit AppendingFile(const std::string& path);
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    bool isOpen() const { return fp_ != nullptr; }
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Length of the file before this append.
    long long startLength() const { return start_; }
    // Flushes and closes; on a failure cuts the file back. True when saved.
    bool commit();

    const std::string& path() const { return shown_; }
    const std::string& error() const { return error_; }
    bool refused() const { return refused_; }

private:
    std::string shown_, error_;
    std::FILE* fp_ = nullptr;
    long long start_ = 0;
    bool ok_ = true;
    bool refused_ = false;
};

// Flushes and closes a file appended to from `start` on; when the append was
// not written whole (`writtenWhole` false, or a write or the flush failed)
// the file is cut back to `start` and `error` says why. True when saved.
bool closeAppended(std::FILE* fp, long long start, bool writtenWhole, std::string& error);

// "! File error" popup: `path` could not be written and nothing was saved.
void reportWriteFailure(const std::string& path);
// The same with the reason (a refused target, or the system's reason for a
// failed write such as "No space left on device").
void reportWriteFailure(const std::string& path, const std::string& reason);
void reportWriteFailure(const ReplacingFile& file);
void reportWriteFailure(const AppendingFile& file);
// "! File error" popup: nothing was saved because `path` was refused
// (`refusal` is WriteTarget::refusal).
void reportRefusedTarget(const std::string& path, const std::string& refusal);
// A file that did not open: a refused target is reported with its reason,
// any other failure as "IO Error 100: FileOpen failed".
void reportOpenFailure(const ReplacingFile& file);
void reportOpenFailure(const AppendingFile& file);

// Reads a whole text line (any length) without its end of line (LF or
// CR LF). False at the end of the file with nothing read.
bool readLine(std::FILE* f, std::string& line);

// True when `text` holds one number (blanks around it allowed); the value
// goes to `value`. Refuses empty text, trailing words and non-finite values.
bool parseNumber(const std::string& text, double& value);
bool parseInt(const std::string& text, long long& value);

}  // namespace ivale
