#include "fileio/read_result.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "fileio/regular_file.h"

namespace ivale {

ReadResult ReadResult::refused(const std::string& title, const std::string& text, long long line) {
    ReadResult r;
    r.ok = false;
    r.refusal = {title, text};
    if (line > 0) r.damagedLines.push_back(line);
    return r;
}

ReadResult ReadResult::fileError(int code, const std::string& path, int systemError) {
    // A file that did not open because the C library had no memory for it
    // is no fault of the file: memory ran out.
    if (systemError == ENOMEM) throw std::bad_alloc();
    ReadResult r;
    r.ok = false;
    r.ioErrorCode = code;
    r.path = path;
    r.systemError = systemError;
    return r;
}

std::string ReadResult::reason() const {
    // A file that did not open says why (what the path names instead of a
    // regular file, or the system's reason); other codes give the system's
    // reason where there is one.
    if (!why.empty()) return why;
    if (ioErrorCode == 100) return openFailureReason(path);
    return systemError != 0 ? std::strerror(systemError) : std::string();
}

ReadResult ReadResult::cancelled() {
    ReadResult r;
    r.ok = false;
    return r;
}

ReadResult& ReadResult::note(const std::string& title, const std::string& text) {
    notes.push_back({title, text});
    return *this;
}

ReadMessage firstItemsOnly(const std::string& file, const std::string& items, long long kept,
                           const std::string& holder) {
    const std::string n = std::to_string(kept);
    return {"!", "The " + file + " holds more than " + n + " " + items + ", the most " + holder +
                     ": only its first " + n + " were read."};
}

std::string damagedLinesText(const std::string& before, const std::string& after,
                             const std::vector<std::string>& damaged) {
    constexpr std::size_t SHOWN = 20;
    std::string text = before +
                       (damaged.size() == 1 ? std::string("one line is") : std::to_string(damaged.size()) + " lines are") +
                       after;
    for (std::size_t i = 0; i < damaged.size() && i < SHOWN; ++i) text += "\n" + damaged[i];
    if (damaged.size() > SHOWN) text += "\n... and " + std::to_string(damaged.size() - SHOWN) + " more lines.";
    return text;
}

ReadResult& ReadResult::withNotes(const std::vector<ReadMessage>& earlier) {
    notes.insert(notes.begin(), earlier.begin(), earlier.end());
    return *this;
}

}  // namespace ivale
