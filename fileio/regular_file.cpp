#include "fileio/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::FILE* openRegularFile(const std::string& path, const char* mode) {
    std::string reason;
    const int fd = openRegularDescriptor(path.c_str(), O_RDONLY, reason);
    if (fd < 0) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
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
