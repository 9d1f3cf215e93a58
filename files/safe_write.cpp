#include "files/safe_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/ui.h"

namespace ivale {

ReplacingFile::ReplacingFile(const std::string& target, const char* mode) : target_(target) {
    if (target.empty()) return;
    // A unique name beside the target, so that the rename stays on one file system.
    std::string pattern = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    temp_ = pattern;
    fp_ = ::fdopen(fd, mode[0] == 'w' && mode[1] == 'b' ? "wb" : "w");
    if (!fp_) {
        ::close(fd);
        std::remove(temp_.c_str());
        temp_.clear();
    }
}

ReplacingFile::~ReplacingFile() {
    if (fp_) std::fclose(fp_);
    if (!temp_.empty()) std::remove(temp_.c_str());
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
    bool ok = !failed() && std::fflush(fp_) == 0 && ::fsync(::fileno(fp_)) == 0;
    ok = (std::fclose(fp_) == 0) && ok;
    fp_ = nullptr;
    if (!ok) return false;
    // A new file gets the permissions a plain fopen would have given it; a
    // replaced file keeps its own.
    std::error_code ec;
    const auto perms = std::filesystem::status(target_, ec).permissions();
    if (!ec && perms != std::filesystem::perms::unknown) {
        std::filesystem::permissions(temp_, perms, ec);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        std::filesystem::permissions(temp_, std::filesystem::perms(0666 & ~mask), ec);
    }
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    temp_.clear();
    return true;
}

AppendingFile::AppendingFile(const std::string& path) {
    if (path.empty()) return;
    fp_ = std::fopen(path.c_str(), "a");
    if (!fp_) return;
    if (std::fseek(fp_, 0, SEEK_END) != 0 || (start_ = ftello(fp_)) < 0) {
        std::fclose(fp_);
        fp_ = nullptr;
    }
}

AppendingFile::~AppendingFile() {
    if (fp_) commit();
}

bool AppendingFile::printf(const char* format, ...) {
    if (!fp_ || !ok_) return false;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(fp_, format, args);
    va_end(args);
    if (n < 0) ok_ = false;
    return ok_;
}

bool AppendingFile::commit() {
    if (!fp_) return false;
    bool ok = ok_ && !std::ferror(fp_) && std::fflush(fp_) == 0;
    if (!ok) {
        std::clearerr(fp_);
        if (::ftruncate(::fileno(fp_), off_t(start_)) != 0) {
            // Nothing more can be done; the failure is reported by the caller.
        }
    }
    ok = (std::fclose(fp_) == 0) && ok;
    fp_ = nullptr;
    return ok;
}

void reportWriteFailure(const std::string& path) {
    ui::messagePopup("! File error", "The file could not be written (no permission, no space on the disk or "
                                     "an invalid path); nothing was saved:\n" + path);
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

bool parseNumber(const std::string& text, double& value) {
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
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
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

}  // namespace ivale
