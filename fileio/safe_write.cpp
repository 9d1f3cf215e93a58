#include "fileio/safe_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "fileio/point_numbers.h"
#include "fileio/regular_file_open.h"

namespace ivale {

namespace {

ProtectedFileTest& protectedFileTest() {
    static ProtectedFileTest test = nullptr;
    return test;
}

}  // namespace

void setProtectedFileTest(ProtectedFileTest test) { protectedFileTest() = test; }

std::string protectedFileReason(const std::string& path) {
    return protectedFileTest() && !path.empty() ? protectedFileTest()(path) : std::string();
}

namespace {

namespace fs = std::filesystem;

// Links followed at most before a path counts as a loop (the kernel's own limit).
constexpr int LONGEST_LINK_CHAIN = 40;

std::string systemReason(int error) { return error ? std::strerror(error) : "the write failed"; }

// A stream or a formatted number the C library had no memory for is memory
// running out, not a fault of the file: it goes on as std::bad_alloc (the
// file as it was, nothing left of the write).
void memoryRanOutIf(int error) {
    if (error == ENOMEM) throw std::bad_alloc();
}

// Length of the longest file name in `folder` (255 on the usual file systems).
std::size_t longestName(const fs::path& folder) {
    const long n = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return n > 16 ? std::size_t(n) : std::size_t(255);
}

// The first part of the path `folder`, from its start, that is there but is
// no folder (a file where a folder belongs); empty when there is none.
fs::path firstNonFolder(const fs::path& folder) {
    fs::path part;
    for (const fs::path& name : folder) {
        part /= name;
        struct stat st {};
        if (::stat(part.c_str(), &st) != 0) return {};
        if (!S_ISDIR(st.st_mode)) return part;
    }
    return {};
}

// Why no temporary file could be made beside `target`: the file is replaced
// through a new file in its folder, so a folder that takes no new file
// cannot have its files replaced, however writable they are. A folder that
// is a file (or lies below one) is said to be one.
std::string folderRefusal(const std::string& target, int error) {
    const fs::path parent = fs::path(target).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (error == ENOTDIR) {
        if (const fs::path file = firstNonFolder(folder); !file.empty()) {
            struct stat st {};
            const bool regular = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
            const std::string what = file.string() + (regular ? " is a file, not a folder" : " is not a folder");
            return file == fs::path(folder) ? "the folder " + what
                                            : "the folder " + folder + " is not there: " + what;
        }
    }
    std::string text = error == ENOENT || error == ENOTDIR ? "the folder " : "no new file can be made in the folder ";
    text.append(folder);
    if (error == ENOENT || error == ENOTDIR) return text.append(" is not there");
    return text.append(" (")
        .append(std::strerror(error))
        .append("), and the file is saved through a new file beside it");
}

std::string userName(uid_t uid) {
    passwd entry {}, *found = nullptr;
    char buffer[1024];
    std::string text = "user " + std::to_string(uid);
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        text += std::string(" (") + found->pw_name + ")";
    return text;
}

std::string groupName(gid_t gid) {
    group entry {}, *found = nullptr;
    char buffer[1024];
    std::string text = "group " + std::to_string(gid);
    if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        text += std::string(" (") + found->gr_name + ")";
    return text;
}

void addChange(std::string& changes, const std::string& change) {
    if (!changes.empty()) changes += "; ";
    changes += change;
}

// Copies the extended attributes of the file at `from` to the open file
// `fd`; returns the names of those that could not be copied, comma-separated.
std::string copyAttributes(const std::string& from, int fd) {
    ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP || errno == ENOSYS ? std::string() : std::string("(the list of them)");
    std::vector<char> names(std::size_t(size) + 1, '\0');
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size < 0) return "(the list of them)";
    std::string lost;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        if (!*name) continue;
        std::vector<char> value;
        ssize_t n = ::getxattr(from.c_str(), name, nullptr, 0);
        if (n >= 0) {
            value.resize(std::size_t(n));
            n = ::getxattr(from.c_str(), name, value.data(), value.size());
        }
        bool kept = n >= 0;
        if (kept) {
            value.resize(std::size_t(n));
            // A label the system gave the new file already (a security context) is left alone.
            std::vector<char> now(value.size() + 1);
            const ssize_t m = ::fgetxattr(fd, name, now.data(), now.size());
            const bool same = m == n && std::memcmp(now.data(), value.data(), value.size()) == 0;
            kept = same || ::fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
        }
        if (!kept) lost += (lost.empty() ? "" : ", ") + std::string(name);
    }
    return lost;
}

}  // namespace

// ---------------------------------------------------------------- the stream

namespace {

ssize_t streamRead(void* cookie, char* buffer, size_t size) {
    auto* s = static_cast<WatchedStream*>(cookie);
    ssize_t n;
    do {
        n = ::read(s->fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && !s->error) s->error = errno;
    return n;
}

// Writes all of `buffer`; a failure keeps its reason and returns what was
// written before it (0 tells the stream that the write failed).
ssize_t streamWrite(void* cookie, const char* buffer, size_t size) {
    auto* s = static_cast<WatchedStream*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(s->fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!s->error) s->error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += size_t(n);
    }
    return ssize_t(done);
}

int streamSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<WatchedStream*>(cookie);
    const off_t to = ::lseek(s->fd, off_t(*offset), whence);
    if (to < 0) {
        if (!s->error) s->error = errno;
        return -1;
    }
    *offset = to;
    return 0;
}

// The descriptor stays open: its owner still cuts back or renames the file.
int streamClose(void*) { return 0; }

}  // namespace

bool WatchedStream::open(const char* mode) {
    const cookie_io_functions_t functions{streamRead, streamWrite, streamSeek, streamClose};
    fp = ::fopencookie(this, mode, functions);
    return fp != nullptr;
}

bool WatchedStream::check(bool result) {
    if (!result && ok) {
        ok = false;
        failure = error ? error : errno;
    }
    return result;
}

bool WatchedStream::printf(const char* format, va_list args) {
    // Numbers are written with a point whatever the locale.
    return check(fp && pointVfprintf(fp, format, args) >= 0);
}

bool WatchedStream::write(const void* data, std::size_t size, std::size_t count) {
    return check(fp && (count == 0 || std::fwrite(data, size, count, fp) == count));
}

bool WatchedStream::close(int& why) {
    errno = 0;
    bool closed = !failed() && std::fflush(fp) == 0;
    why = closed ? 0 : reason() ? reason() : errno;
    if (std::fclose(fp) != 0 && closed) {
        closed = false;
        why = error ? error : errno;
    }
    fp = nullptr;
    return closed;
}

// ---------------------------------------------------------------- where a write lands

WriteTarget writeTarget(const std::string& given) {
    WriteTarget t;
    if (given.empty()) {
        t.refusal = "names no file";
        return t;
    }
    fs::path p(given);
    for (int links = 0;; ++links) {
        struct stat st {};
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
        t.owner = st.st_uid;
        t.group = st.st_gid;
        t.refusal = notRegularFile(st.st_mode);
        if (t.refusal.empty() && ((st.st_mode & S_IWUSR) == 0 || ::access(p.c_str(), W_OK) != 0))
            t.refusal = "is a read-only file";
        else if (const std::string what = protectedFileReason(t.path); !what.empty())
            t.refusal = "is " + what;
        return t;
    }
}

namespace {
long filesWritten = 0;
}  // namespace

long filesWrittenWhole() noexcept { return filesWritten; }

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

// ---------------------------------------------------------------- replacing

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
    owner_ = t.owner;
    group_ = t.group;
    // A unique name beside the target, so that the rename stays on one file system.
    std::string pattern = temporaryNameBeside(target_);
    stream_.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (stream_.fd < 0) {
        error_ = folderRefusal(target_, errno);
        return;
    }
    // Named before anything else can fail: the destructor then takes it away.
    temp_.swap(pattern);
    if (!stream_.open(mode[0] == 'w' && mode[1] == 'b' ? "wb" : "w")) {
        const int error = errno;
        discardTemporary();
        memoryRanOutIf(error);
        error_ = systemReason(error);
    }
}

ReplacingFile::~ReplacingFile() {
    if (stream_.fp) std::fclose(stream_.fp);
    discardTemporary();
}

void ReplacingFile::discardTemporary() {
    if (stream_.fd >= 0) ::close(stream_.fd);
    stream_.fd = -1;
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

std::string ReplacingFile::error() const {
    if (!error_.empty()) return error_;
    return stream_.failed() ? systemReason(stream_.reason()) : std::string();
}

bool ReplacingFile::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = stream_.printf(format, args);
    va_end(args);
    return ok;
}

// The old file's owner and group (as far as the process may set them) and
// extended attributes, on the temporary file before it replaces it.
bool ReplacingFile::keepOwnership() {
    struct stat st {};
    if (::fstat(stream_.fd, &st) != 0) return false;
    if (st.st_uid != owner_ || st.st_gid != group_) {
        // Only the administrator may give a file away; anyone may give it a
        // group of their own.
        if (::fchown(stream_.fd, owner_, group_) != 0 && ::fchown(stream_.fd, uid_t(-1), group_) != 0) {
            // Neither: the file stays the writer's, which is said below.
        }
        if (::fstat(stream_.fd, &st) != 0) return false;
        if (st.st_uid != owner_)
            addChange(changes_, "its owner is now " + userName(st.st_uid) + " (it was " + userName(owner_) + ")");
        if (st.st_gid != group_)
            addChange(changes_, "its group is now " + groupName(st.st_gid) + " (it was " + groupName(group_) + ")");
    }
    const std::string lost = copyAttributes(target_, stream_.fd);
    if (!lost.empty()) addChange(changes_, "it lost the extended attributes " + lost);
    return true;
}

bool ReplacingFile::prepare() {
    if (!stream_.fp) return false;
    int error = 0;
    bool ok = stream_.close(error);
    if (ok && ::fsync(stream_.fd) != 0) {
        ok = false;
        error = errno;
    }
    // A new file gets the permissions a plain fopen would have given it; a
    // replaced file keeps its own, set after the owner (a change of owner
    // clears the set-user-id bits).
    mode_t perms = mode_t(mode_);
    if (!existed_) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        perms = 0666 & ~mask;
    }
    if (ok && ((existed_ && !keepOwnership()) || ::fchmod(stream_.fd, perms) != 0)) {
        ok = false;
        error = errno;
    }
    if (ok && ::close(stream_.fd) != 0) {
        ok = false;
        error = errno;
    }
    if (ok) stream_.fd = -1;
    if (!ok) failedWith(error);
    return ok;
}

int ReplacingFile::replace(bool& exchanged) noexcept {
    // Swapped with the target where the target is there and the file system
    // can swap two names at once, so that the old file can be put back;
    // otherwise renamed over it.
    exchanged = exchanged &&
                ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0;
    if (exchanged || std::rename(temp_.c_str(), target_.c_str()) == 0) return 0;
    return errno ? errno : EIO;
}

void ReplacingFile::undo(bool exchanged) noexcept {
    if (exchanged)
        ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
    else if (!existed_)
        ::rename(target_.c_str(), temp_.c_str());
    // (A target renamed over where no swap is possible cannot be put back.)
}

void ReplacingFile::replaced(bool exchanged) noexcept {
    // The temporary's name holds the old file after a swap.
    if (exchanged) ::unlink(temp_.c_str());
    temp_.clear();
    ++filesWritten;
}

void ReplacingFile::failedWith(int error) {
    changes_.clear();
    discardTemporary();
    memoryRanOutIf(error);
    error_ = systemReason(error);
}

bool ReplacingFile::commit() {
    ReplacingFile* self = this;
    return commitTogether(&self, 1) < 0;
}

int commitTogether(ReplacingFile* const* files, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!files[i]->prepare()) return int(i);
    // Every file ready: from here on nothing asks for memory until a target
    // that could not be replaced has had the others put back. (A file saved
    // alone has nothing to put back: it is renamed over its target.)
    std::vector<char> exchanged(n, n > 1 ? 1 : 0);
    for (std::size_t i = 0; i < n; ++i) {
        bool swapped = exchanged[i] != 0;
        const int error = files[i]->replace(swapped);
        exchanged[i] = swapped;
        if (error == 0) continue;
        for (std::size_t j = i; j-- > 0;) files[j]->undo(exchanged[j] != 0);
        files[i]->failedWith(error);
        return int(i);
    }
    for (std::size_t i = 0; i < n; ++i) files[i]->replaced(exchanged[i] != 0);
    return -1;
}

ReplacingFile& ReplacingFiles::add(const std::string& target, const char* mode) {
    files_.push_back(std::make_unique<ReplacingFile>(target, mode));
    return *files_.back();
}

int ReplacingFiles::commit() {
    std::vector<ReplacingFile*> files;
    for (const std::unique_ptr<ReplacingFile>& f : files_) files.push_back(f.get());
    return commitTogether(files.data(), files.size());
}

// ---------------------------------------------------------------- appending

AppendingFile::AppendingFile(const std::string& path, Mode mode) : shown_(path), mode_(mode) {
    const WriteTarget t = writeTarget(path);
    if (!t.refusal.empty()) {
        error_ = t.refusal;
        refused_ = true;
        return;
    }
    file_ = t.path;
    std::string reason;
    if (mode == Update) {
        stream_.fd = openRegularDescriptor(file_.c_str(), O_RDWR, reason);
    } else {
        // Made here when missing, so that a failed first write can take it away again.
        stream_.fd = openRegularDescriptor(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL, reason);
        created_ = stream_.fd >= 0;
        if (stream_.fd < 0 && errno == EEXIST)
            stream_.fd = openRegularDescriptor(file_.c_str(), O_WRONLY | O_APPEND, reason);
    }
    if (stream_.fd < 0) {
        error_ = errno == ENOENT || errno == ENOTDIR ? folderRefusal(file_, errno) : reason;
        return;
    }
    struct stat st {};
    if (::fstat(stream_.fd, &st) != 0 || !stream_.open(mode == Update ? "r+b" : "w")) {
        const int error = errno;
        ::close(stream_.fd);
        stream_.fd = -1;
        if (created_) ::unlink(file_.c_str());
        memoryRanOutIf(error);
        error_ = systemReason(error);
        return;
    }
    start_ = st.st_size;
}

// An append never committed is taken back whole.
AppendingFile::~AppendingFile() {
    if (!stream_.fp) return;
    std::fclose(stream_.fp);
    stream_.fp = nullptr;
    undo();
    ::close(stream_.fd);
}

// Puts back the bytes the update rewrote and cuts off what was appended; a
// file this append made goes, but only while its name is still its own.
void AppendingFile::undo() {
    if (!undo_.empty() &&
        ::pwrite(stream_.fd, undo_.data(), undo_.size(), off_t(undoOffset_)) != ssize_t(undo_.size())) {
        // The cut below still removes everything appended.
    }
    struct stat mine {}, there {};
    const bool known = ::fstat(stream_.fd, &mine) == 0;
    if (created_ && known && ::stat(file_.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
        mine.st_ino == there.st_ino)
        ::unlink(file_.c_str());
    else if ((!known || mine.st_size != start_) && ::ftruncate(stream_.fd, off_t(start_)) != 0) {
        // Nothing more can be done; the failure is reported by the caller.
    }
    if (mode_ == Update) ::fsync(stream_.fd);
}

std::string AppendingFile::error() const {
    if (!error_.empty()) return error_;
    return stream_.failed() ? systemReason(stream_.reason()) : std::string();
}

bool AppendingFile::printf(const char* format, ...) {
    if (!stream_.ok) return false;
    va_list args;
    va_start(args, format);
    const bool ok = stream_.printf(format, args);
    va_end(args);
    return ok;
}

void AppendingFile::keepForUndo(long long offset, std::vector<unsigned char> bytes) {
    undoOffset_ = offset;
    undo_ = std::move(bytes);
}

bool AppendingFile::commit() {
    if (!stream_.fp) return false;
    // Closed first: the close writes out whatever the stream still holds, so
    // only a cut made after it leaves nothing of a failed append behind.
    int error = 0;
    bool ok = stream_.close(error);
    if (ok && mode_ == Update && ::fsync(stream_.fd) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) undo();
    if (::close(stream_.fd) != 0 && ok) {
        // The last writes were lost on the way (a network file system says
        // so only now): take the append back through the name.
        ok = false;
        error = errno;
        stream_.fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (stream_.fd >= 0) {
            undo();
            ::close(stream_.fd);
        }
    }
    stream_.fd = -1;
    if (!ok) {
        memoryRanOutIf(error);
        error_ = systemReason(error);
    }
    if (ok) ++filesWritten;
    return ok;
}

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

}  // namespace ivale
