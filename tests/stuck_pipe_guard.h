// A named pipe that a test hands to code which must refuse it without
// opening it for reading. Code that does open it would wait for a writer for
// ever; the guard then gives it one after a few seconds, which closes at once
// (the reader sees an empty file), so that the test ends and reports the
// fault instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace ivale::testing {

class StuckPipeGuard {
public:
    explicit StuckPipeGuard(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0666) == 0;
        if (made_) watcher_ = std::thread([this] { watch(); });
    }
    ~StuckPipeGuard() {
        done_ = true;
        if (watcher_.joinable()) watcher_.join();
    }
    StuckPipeGuard(const StuckPipeGuard&) = delete;
    StuckPipeGuard& operator=(const StuckPipeGuard&) = delete;

    bool made() const { return made_; }
    // True when something opened the pipe for reading and had to be set free.
    bool wasOpened() const { return opened_; }

private:
    void watch() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Opening for writing without blocking succeeds only while a reader waits.
        while (!done_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> done_{false}, opened_{false};
    std::thread watcher_;
};

}  // namespace ivale::testing
