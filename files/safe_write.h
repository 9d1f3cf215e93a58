// Writing files so that a failed write never passes for a saved file.
//
// ReplacingFile writes a file that replaces another (or a new one): the text
// or bytes go to a temporary file beside the target, and only a complete,
// flushed and closed temporary file is renamed over the target. Anything
// short of that removes the temporary file and leaves the old file as it was.
#pragma once

#include <cstdio>
#include <string>

namespace ivale {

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
        if (!ok) ok_ = false;
        return ok;
    }
    // printf into the file; a short or failed write marks the file as failed.
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool write(const void* data, std::size_t size, std::size_t count);
    bool failed() const { return !ok_ || (fp_ && std::ferror(fp_)); }
    // Flushes, closes and renames over the target. True when the target now
    // holds everything written; otherwise the target is untouched.
    bool commit();

private:
    std::string target_, temp_;
    std::FILE* fp_ = nullptr;
    bool ok_ = true;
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
    // Flushes and closes; on a failure cuts the file back. True when saved.
    bool commit();

private:
    std::FILE* fp_ = nullptr;
    long long start_ = 0;
    bool ok_ = true;
};

// "! File error" popup: `path` could not be written and nothing was saved.
void reportWriteFailure(const std::string& path);

// Reads a whole text line (any length) without its end of line (LF or
// CR LF). False at the end of the file with nothing read.
bool readLine(std::FILE* f, std::string& line);

// True when `text` holds one number (blanks around it allowed); the value
// goes to `value`. Refuses empty text, trailing words and non-finite values.
bool parseNumber(const std::string& text, double& value);
bool parseInt(const std::string& text, long long& value);

}  // namespace ivale
