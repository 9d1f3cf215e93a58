// What a file writer hands back: whether the file was saved and, when not,
// why (the target refused, the file not opened, a write that failed, or the
// format's own refusal), with what the saved file could not keep of the old
// one's ownership. Writers show nothing; the command that wrote the file
// shows the result in its own words.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"

namespace ivale {

class ReplacingFile;
class ReplacingFiles;
class AppendingFile;

struct WriteResult {
    enum class Outcome {
        Saved,
        TargetRefused,   // not a writable regular file (reason: the refusal)
        OpenFailed,      // the file did not open (reason: the system's)
        WriteFailed,     // a write failed; nothing was saved (reason: the system's)
        Refused,         // the writer refused the data or the file (refusal)
        Cancelled,       // nothing was written and there is nothing more to say
    };
    Outcome outcome = Outcome::Saved;
    std::string path;
    std::string reason;
    std::string changes;   // saved: what of the old file's ownership was not kept
    ReadMessage refusal;

    explicit operator bool() const { return outcome == Outcome::Saved; }
    // False when the file never opened (its target refused or the open failed).
    bool opened() const { return outcome != Outcome::TargetRefused && outcome != Outcome::OpenFailed; }

    static WriteResult openFailure(const ReplacingFile& file);
    static WriteResult openFailure(const AppendingFile& file);
    // Commits the file: Saved (with its ownership changes) or WriteFailed.
    static WriteResult committed(ReplacingFile& file);
    // Commits the files together: the result of each (Saved, with its
    // ownership changes), or the one result of the file that failed, every
    // target as it was.
    static std::vector<WriteResult> committedTogether(ReplacingFiles& files);
    static WriteResult committed(AppendingFile& file);
    // A write that failed before the commit; any file of that name is as it was.
    static WriteResult writeFailure(const std::string& path, const std::string& reason);
    static WriteResult refused(const std::string& title, const std::string& text);
    static WriteResult cancelled();
};

}  // namespace ivale
