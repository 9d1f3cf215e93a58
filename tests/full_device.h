// A scratch folder whose device can be made full, for the failed-write paths
// of the exports. Where the test process may mount (it then works in a mount
// namespace of its own, so nothing outside the process sees the mount), the
// folder is a small tmpfs that fill() fills with a filler file: writes then
// fail with "no space left on device". Elsewhere the folder is an ordinary
// one and fill() makes writes fail through the process's file-size limit set
// to the size of the largest file already there (an injected failure of the
// same kind: nothing more fits).
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ivale::testing {

class FullDevice {
public:
    FullDevice() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("ivale_full_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(dir_);
        mounted_ = privateMounts() &&
                   ::mount("ivale_full", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=256k") == 0;
    }
    ~FullDevice() {
        release();
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FullDevice(const FullDevice&) = delete;
    FullDevice& operator=(const FullDevice&) = delete;

    // True when the folder is a real device (tmpfs) that fill() fills.
    bool realDevice() const { return mounted_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes a file while there is still room (before fill()).
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Leaves no room on the device for one more byte.
    void fill() {
        if (mounted_) {
            const int fd = ::open(path(".filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::vector<char> block(4096, 'x');
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
            }
            while (fd >= 0 && ::write(fd, block.data(), 1) > 0) {
            }
            if (fd >= 0) ::close(fd);
            return;
        }
        std::uintmax_t largest = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.is_regular_file()) largest = std::max(largest, entry.file_size());
        ::getrlimit(RLIMIT_FSIZE, &oldLimit_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = oldLimit_;
        limit.rlim_cur = static_cast<rlim_t>(largest);
        limited_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Makes room again.
    void release() {
        if (mounted_) {
            std::error_code ec;
            std::filesystem::remove(path(".filler"), ec);
        }
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
            std::signal(SIGXFSZ, oldSignal_);
            limited_ = false;
        }
    }
    // Names in the folder other than the filler.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename() != ".filler") out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    // Mounts made from here on stay inside this process.
    static bool privateMounts() {
        static const bool ok = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return ok;
    }

    std::filesystem::path dir_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit oldLimit_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

}  // namespace ivale::testing
