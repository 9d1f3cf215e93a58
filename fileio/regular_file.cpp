#include "fileio/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "fileio/regular_file_open.h"

namespace ivale {

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool fileIsPresent(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool opensForReading(const std::string& path) {
    std::string reason;
    const int fd = openRegularDescriptor(path.c_str(), O_RDONLY, reason);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void openForReading(std::ifstream& in, const std::string& path, std::ios::openmode mode) {
    // errno then says why `in` stayed closed, and never what an earlier call
    // left (a folder, found by stat, sets none).
    errno = 0;
    if (!isRegularFile(path)) return;
    in.open(path, mode);
    if (!in.is_open() && errno == ENOMEM) throw std::bad_alloc();
}

std::FILE* openRegularFile(const std::string& path, const char* mode) {
    std::string reason;
    const int fd = openRegularDescriptor(path.c_str(), O_RDONLY, reason);
    if (fd < 0) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        const int error = errno;
        ::close(fd);
        errno = error;
        // No memory for the stream: memory ran out, the file is sound.
        if (error == ENOMEM) throw std::bad_alloc();
    }
    return f;
}

std::string openFailureReason(const std::string& path) {
    std::string reason;
    const int fd = openRegularDescriptor(path.c_str(), O_RDONLY, reason);
    if (fd < 0) return reason;
    ::close(fd);
    return "it could not be opened";   // it opens now: it was replaced in between
}

}  // namespace ivale
