// Targets that a write must not harm, made in a scratch folder only (never a
// system device node): a device node (or, where the machine does not allow
// one, a named pipe), a read-only file, a symbolic link, and a full file
// system (a small memory file system mounted in the scratch folder where the
// machine allows it, else the file-size limit of the process); and what a
// write left behind: the names in a folder, a file's owner, group, mode and
// user attribute.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

namespace ivale::testing {

// A character device (the null device's numbers) made with mknod where the
// machine allows it, else a named pipe: either way not a regular file.
inline std::string makeScratchDevice(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return "device";
    if (::mkfifo(path.c_str(), 0666) == 0) return "pipe";
    return "";
}

inline bool isCharacterDeviceOrPipe(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// A file the program would have to overwrite, made read-only.
inline std::string makeReadOnly(const std::string& path, const std::string& text) {
    { std::ofstream(path, std::ios::binary) << text; }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    return path;
}

// Writes fail once a file would pass `bytes`: EFBIG from the file-size limit
// (SIGXFSZ ignored while it holds). Restored when it goes out of scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
    bool ok_ = false;
};

// A full file system in the scratch folder `folder`: a small memory file
// system mounted there (in a mount namespace of the test process's own)
// where the machine allows it, filled up by fill();
// else, where it does not, the file-size limit of the process, set by
// fill() to `limit` bytes. Files made in the folder before fill() stay
// readable. Everything is undone when it goes out of scope.
class FullDisk {
public:
    FullDisk(const std::string& folder, rlim_t limit) : folder_(folder), limit_(limit) {
        std::filesystem::create_directories(folder);
        mounted_ = privateMounts() &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") == 0;
    }
    ~FullDisk() {
        sizeLimit_.reset();
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // "memory file system" or "file-size limit", for the test's trace.
    const char* kind() const { return mounted_ ? "memory file system" : "file-size limit"; }
    void fill() {
        if (!mounted_) {
            sizeLimit_ = std::make_unique<FileSizeLimit>(limit_);
            return;
        }
        std::ofstream out(folder_ + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (out.write(block.data(), std::streamsize(block.size())) && out.flush()) {
        }
    }
    void release() {
        sizeLimit_.reset();
        if (mounted_) std::filesystem::remove(folder_ + "/filler");
    }
    // Names in the folder other than the filler.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().filename() != "filler") out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    // Mounts made from here on stay inside this process, so nothing outside
    // it ever sees the small file system, even if the test dies.
    static bool privateMounts() {
        static const bool ok =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return ok;
    }

    std::string folder_;
    rlim_t limit_;
    bool mounted_ = false;
    std::unique_ptr<FileSizeLimit> sizeLimit_;
};

// The names in `folder`, sorted.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The system's reason for a write that failed on a full disk of `kind`
// (FullDisk::kind()).
inline std::string fullDiskReason(const std::string& kind) {
    return std::strerror(kind == "memory file system" ? ENOSPC : EFBIG);
}

struct Stat {
    uid_t uid = 0;
    gid_t gid = 0;
    unsigned mode = 0;
};
inline Stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return {st.st_uid, st.st_gid, unsigned(st.st_mode & 07777)};
}

// The user attribute "user.note" of a file; nothing when it has none.
inline std::optional<std::string> noteOf(const std::string& path) {
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.note", value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, std::size_t(n));
}

}  // namespace ivale::testing
