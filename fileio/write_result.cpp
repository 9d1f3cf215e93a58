/*
 * Builds WriteResult values from the file writers. openFailure copies a file's refusal, path and
 * error. Each committed overload commits a single replacing or appending file and turns success or
 * failure into Saved or WriteFailed. committedTogether commits a ReplacingFiles set as one and
 * returns either a single WriteFailed result or one Saved result per file.
 */
#include "fileio/write_result.h"

#include "fileio/safe_write.h"

namespace ivale {

namespace {

template <typename File>
WriteResult openFailureOf(const File& file) {
    WriteResult r;
    // A target the writer refused is told apart from a target the system failed to open.
    r.outcome = file.refused() ? WriteResult::Outcome::TargetRefused : WriteResult::Outcome::OpenFailed;
    r.path = file.path();
    r.reason = file.error();
    return r;
}

}  // namespace

WriteResult WriteResult::openFailure(const ReplacingFile& file) { return openFailureOf(file); }
WriteResult WriteResult::openFailure(const AppendingFile& file) { return openFailureOf(file); }

WriteResult WriteResult::committed(ReplacingFile& file) {
    WriteResult r;
    r.path = file.path();
    if (!file.commit()) {
        r.outcome = Outcome::WriteFailed;
        r.reason = file.error();
        return r;
    }
    // Ownership changes are reported only for a replacing file that committed.
    r.changes = file.changes();
    return r;
}

std::vector<WriteResult> WriteResult::committedTogether(ReplacingFiles& files) {
    // A negative value means every file committed; otherwise it is the index of the file that
    // failed.
    const int failed = files.commit();
    if (failed >= 0) {
        ReplacingFile& f = files[std::size_t(failed)];
        // On failure the vector holds only the failing file's result.
        return {writeFailure(f.path(), f.error())};
    }
    std::vector<WriteResult> results(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        results[i].path = files[i].path();
        results[i].changes = files[i].changes();
    }
    return results;
}

WriteResult WriteResult::committed(AppendingFile& file) {
    WriteResult r;
    r.path = file.path();
    if (!file.commit()) {
        r.outcome = Outcome::WriteFailed;
        r.reason = file.error();
    }
    return r;
}

WriteResult WriteResult::writeFailure(const std::string& path, const std::string& reason) {
    WriteResult r;
    r.outcome = Outcome::WriteFailed;
    r.path = path;
    r.reason = reason;
    return r;
}

WriteResult WriteResult::refused(const std::string& title, const std::string& text) {
    WriteResult r;
    r.outcome = Outcome::Refused;
    r.refusal = {title, text};
    return r;
}

WriteResult WriteResult::cancelled() {
    WriteResult r;
    r.outcome = Outcome::Cancelled;
    return r;
}

}  // namespace ivale
