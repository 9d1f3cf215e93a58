// What a file writer hands back: whether the file was saved and, when not,
// at which step and why. Writers show nothing; the command that asked for
// the file shows the result in its own words (shared/write_reports.h).
#pragma once

#include <string>

#include "fileio/safe_write.h"

namespace ivale {

struct WriteResult {
    enum Stage {
        Saved,        // the file holds everything written
        NotOpened,    // the file could not be opened (or its target was refused)
        NotWritten,   // a write failed; any file of that name is as it was
    };
    Stage stage = Saved;
    bool refused = false;   // NotOpened: the target itself was refused (not a writable regular file)
    std::string path;       // the file as named
    std::string error;      // why it was not opened or not written
    std::string changes;    // Saved: what of the old file's owner, group and attributes was not kept

    explicit operator bool() const { return stage == Saved; }
    bool opened() const { return stage != NotOpened; }

    // A file that did not open.
    template <class File>
    static WriteResult notOpened(const File& file) {
        WriteResult r;
        r.stage = NotOpened;
        r.refused = file.refused();
        r.path = file.path();
        r.error = file.error();
        return r;
    }
    // Commits the file (a replacement is renamed over its target, an append
    // kept) and says how it went.
    static WriteResult committed(ReplacingFile& file) {
        WriteResult r = commit(file);
        if (r) r.changes = file.changes();
        return r;
    }
    static WriteResult committed(AppendingFile& file) { return commit(file); }

private:
    template <class File>
    static WriteResult commit(File& file) {
        WriteResult r;
        r.path = file.path();
        if (!file.commit()) {
            r.stage = NotWritten;
            r.error = file.error();
        }
        return r;
    }
};

}  // namespace ivale
