/*
 * Writes files so that a failed write leaves any earlier file as it was, and reads text lines and
 * whole-field numbers. writeTarget follows symbolic links, and it refuses folders, devices,
 * read-only and protected files before either writer opens anything. ReplacingFile writes to a
 * hidden temporary file beside the target. Only commit syncs that file, gives it permissions and
 * renames it over the target; otherwise the destructor deletes it. AppendingFile notes where the
 * file ended when it was opened, and closeAppended cuts a failed append back to that point.
 */
#include "files/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "files/io_error.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

namespace fs = std::filesystem;

// Links followed at most before a path counts as a loop (the kernel's own limit).
constexpr int LONGEST_LINK_CHAIN = 40;

// An errno of 0, left by a write that failed without setting it, still gives a reason.
std::string systemReason(int error) { return error ? std::strerror(error) : "the write failed"; }

// Length of the longest file name in `folder` (255 on the usual file systems).
std::size_t longestName(const fs::path& folder) {
    // A target with no folder part is looked up in the current folder. A failed query (-1) or a
    // limit of 16 or less gives 255.
    const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 16 ? std::size_t(n) : std::size_t(255);
}

}  // namespace

WriteTarget writeTarget(const std::string& given) {
    WriteTarget t;
    if (given.empty()) {
        t.refusal = "names no file";
        return t;
    }
    fs::path p(given);
    // Each link is replaced by what it points to, so the file it names is written and the link
    // itself is kept. A relative link counts from the link's folder: /data/run.mdl pointing to
    // old/run.mdl gives /data/old/run.mdl.
    for (int links = 0;; ++links) {
        struct stat st {};
        // This branch is also reached by a link to a missing file, in which case the new file is
        // made where the link points.
        if (::lstat(p.c_str(), &st) != 0) {
            // A new file (or a path that cannot be reached: the open says so).
            t.path = p.string();
            return t;
        }
        if (S_ISLNK(st.st_mode)) {
            if (links == LONGEST_LINK_CHAIN) {
                t.refusal = "is a symbolic link in a loop of links";
                return t;
            }
            std::error_code ec;
            const fs::path to = fs::read_symlink(p, ec);
            if (ec) {
                t.refusal = "is a symbolic link that cannot be read";
                return t;
            }
            p = to.is_absolute() ? to : p.parent_path() / to;
            continue;
        }
        t.path = p.string();
        t.exists = true;
        t.mode = unsigned(st.st_mode & 07777);
        if (!S_ISREG(st.st_mode))
            t.refusal = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file (a device, a pipe or a socket)";
        else if ((st.st_mode & S_IWUSR) == 0 || ::access(p.c_str(), W_OK) != 0)
            t.refusal = "is a read-only file";
        else if (const std::string what = ui::protectedFileReason(t.path); !what.empty())
            t.refusal = "is " + what;
        return t;
    }
}

// room leaves space for the ten-character suffix and the leading dot, so a 255-byte limit cuts the
// name to 244 bytes.
std::string temporaryNameBeside(const std::string& target) {
    const fs::path p(target);
    const std::string suffix = ".tmpXXXXXX";
    std::string name = p.filename().string();
    const std::size_t room = longestName(p.parent_path()) - suffix.size() - 1;
    if (name.size() > room) {
        name.resize(room);
        // Never end inside a multi-byte character.
        while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
        if (!name.empty() && (static_cast<unsigned char>(name.back()) & 0x80)) name.pop_back();
    }
    return (p.parent_path() / ("." + name + suffix)).string();
}

ReplacingFile::ReplacingFile(const std::string& target, const char* mode) : shown_(target) {
    const WriteTarget t = writeTarget(target);
    if (!t.refusal.empty()) {
        error_ = t.refusal;
        refused_ = true;
        return;
    }
    target_ = t.path;
    existed_ = t.exists;
    mode_ = t.mode;
    // A unique name beside the target, so that the rename stays on one file system.
    std::string pattern = temporaryNameBeside(target_);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error_ = systemReason(errno);
        return;
    }
    temp_ = pattern;
    fp_ = ::fdopen(fd, mode[0] == 'w' && mode[1] == 'b' ? "wb" : "w");
    if (!fp_) {
        error_ = systemReason(errno);
        ::close(fd);
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

std::string ReplacingFile::error() const {
    if (error_.empty() && !ok_) return systemReason(writeErrno_);
    return error_;
}

// Without a successful commit, the temporary is removed and the target is untouched. After a
// successful one, temp_ is empty and nothing is deleted.
ReplacingFile::~ReplacingFile() {
    if (fp_) std::fclose(fp_);
    discardTemporary();
}

void ReplacingFile::discardTemporary() {
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

bool ReplacingFile::printf(const char* format, ...) {
    if (!fp_) return check(false);
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(fp_, format, args);
    va_end(args);
    return check(n >= 0);
}

bool ReplacingFile::write(const void* data, std::size_t size, std::size_t count) {
    if (!fp_) return check(false);
    return check(count == 0 || std::fwrite(data, size, count, fp_) == count);
}

bool ReplacingFile::commit() {
    if (!fp_) return false;
    errno = 0;
    // The data are flushed and synced before the rename, so the target is replaced only by content
    // already on disk. An earlier writeErrno_ wins over errno as the reason.
    bool ok = !failed() && std::fflush(fp_) == 0 && ::fsync(::fileno(fp_)) == 0;
    int error = ok ? 0 : (writeErrno_ ? writeErrno_ : errno);
    if (std::fclose(fp_) != 0 && ok) {
        ok = false;
        error = errno;
    }
    fp_ = nullptr;
    if (!ok) {
        error_ = systemReason(error);
        discardTemporary();
        return false;
    }
    // A new file gets the permissions a plain fopen would have given it; a
    // replaced file keeps its own.
    mode_t perms = mode_t(mode_);
    if (!existed_) {
        // umask can only be read by setting it, so it is put back at once; a mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        perms = 0666 & ~mask;
    }
    // Permissions are set while the file still has its temporary name, and rename then puts it in
    // the target's place. On failure the target stays as it was.
    if (::chmod(temp_.c_str(), perms) != 0 || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = systemReason(errno);
        discardTemporary();
        return false;
    }
    temp_.clear();
    return true;
}

AppendingFile::AppendingFile(const std::string& path) : shown_(path) {
    const WriteTarget t = writeTarget(path);
    if (!t.refusal.empty()) {
        error_ = t.refusal;
        refused_ = true;
        return;
    }
    fp_ = std::fopen(t.path.c_str(), "a");
    if (!fp_) {
        error_ = systemReason(errno);
        return;
    }
    // start_ is the file's size before appending, the point closeAppended cuts back to.
    if (std::fseek(fp_, 0, SEEK_END) != 0 || (start_ = ftello(fp_)) < 0) {
        error_ = systemReason(errno);
        std::fclose(fp_);
        fp_ = nullptr;
    }
}

AppendingFile::~AppendingFile() {
    if (fp_) commit();
}

bool AppendingFile::printf(const char* format, ...) {
    // After a failure, later calls write nothing, and commit will cut the append back.
    if (!fp_ || !ok_) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(fp_, format, args);
    va_end(args);
    if (n < 0) {
        ok_ = false;
        error_ = systemReason(errno);
    }
    return ok_;
}

bool AppendingFile::commit() {
    if (!fp_) return false;
    const bool ok = closeAppended(fp_, start_, ok_, error_);
    fp_ = nullptr;
    return ok;
}

bool closeAppended(std::FILE* fp, long long start, bool writtenWhole, std::string& error) {
    errno = 0;
    // On failure the stream error is cleared and the file is truncated to start: a 1000-byte file
    // whose 80-byte append failed goes back to 1000 bytes. A message that was already set is kept.
    bool ok = writtenWhole && !std::ferror(fp) && std::fflush(fp) == 0;
    if (!ok && error.empty()) error = systemReason(errno);
    if (!ok) {
        std::clearerr(fp);
        if (::ftruncate(::fileno(fp), off_t(start)) != 0) {
            // Nothing more can be done; the failure is reported by the caller.
        }
    }
    if (std::fclose(fp) != 0 && ok) {
        ok = false;
        error = systemReason(errno);
    }
    return ok;
}

void reportWriteFailure(const std::string& path) {
    ui::messagePopup("! File error", "The file could not be written (no permission, no space on the disk or "
                                     "an invalid path); nothing was saved:\n" + path);
}

void reportWriteFailure(const std::string& path, const std::string& reason) {
    if (reason.empty()) return reportWriteFailure(path);
    ui::messagePopup("! File error", "The file could not be written (" + reason + "); nothing was saved and any "
                                     "file of that name is unchanged:\n" + path);
}

void reportWriteFailure(const ReplacingFile& file) { reportWriteFailure(file.path(), file.error()); }
void reportWriteFailure(const AppendingFile& file) { reportWriteFailure(file.path(), file.error()); }

void reportRefusedTarget(const std::string& path, const std::string& refusal) {
    if (path.empty())
        ui::messagePopup("! File error", "No file is named; nothing was saved.");
    else
        ui::messagePopup("! File error", "Nothing was saved: " + path + " " + refusal + ", and it is left as it was.");
}

namespace {

void reportOpenFailure(bool refused, const std::string& path, const std::string& reason) {
    // A refusal is shown with its reason; any other open failure goes to io_error with 100.
    if (refused)
        reportRefusedTarget(path, reason);
    else
        io_error(100);
}

}  // namespace

void reportOpenFailure(const ReplacingFile& file) { reportOpenFailure(file.refused(), file.path(), file.error()); }
void reportOpenFailure(const AppendingFile& file) { reportOpenFailure(file.refused(), file.path(), file.error()); }

// Returns true whenever a character was read, so an empty line counts and a last line without a
// newline is still returned; it returns false only at end of file. One trailing CR is dropped.
bool readLine(std::FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

bool parseNumber(const std::string& text, double& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    // strtod skips leading white space. An empty field, a value strtod flags with ERANGE, and inf
    // or nan are all refused. Only spaces, tabs and CR may follow the number, so "2.5 " reads and
    // "2.5x" does not.
    if (end == s || errno == ERANGE || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

bool parseInt(const std::string& text, long long& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Reads base 10 with an optional sign. "1.0" stops at the point and is refused, as is a value
    // beyond the range of long long.
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

}  // namespace ivale
