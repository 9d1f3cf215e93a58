// Opening a path only when it names a regular file. A named pipe would block
// the opener until something wrote into it, a device may be read without end
// and a folder holds no text, so every reader and writer of files opens
// through this check. It is made on what was opened, not on the name, so a
// file swapped for a pipe in between is still refused. Header-only and free
// of anything above the operating system, so that every layer may use it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace ivale {

// What a file of `mode` is when it is not a regular file, as a phrase that
// follows its name ("is a folder"); empty for a regular file.
inline std::string notRegularFile(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder";
    return "is not a regular file (a device, a pipe or a socket)";
}

// Opens `path` with `flags` (O_RDONLY, O_RDWR, O_WRONLY | O_APPEND, with
// O_CREAT and O_EXCL when wanted; `createMode` for a new file) and returns
// the descriptor of a regular file. Returns -1, with `reason` set to the
// system's reason or to what the path names instead, when it does not open
// or is not a regular file. Never blocks on a pipe.
inline int openRegularDescriptor(const char* path, int flags, std::string& reason, mode_t createMode = 0666) {
    if (!path || !*path) {
        reason = "names no file";
        return -1;
    }
    int fd;
    do {
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, createMode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A folder opened for writing, or a pipe with no reader, fails with
        // the system's reason for that; say what the path names instead.
        struct stat st {};
        reason = ::stat(path, &st) == 0 ? notRegularFile(st.st_mode) : std::string();
        if (reason.empty()) reason = std::strerror(error);
        errno = error;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    reason = notRegularFile(st.st_mode);
    if (!reason.empty()) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace ivale
