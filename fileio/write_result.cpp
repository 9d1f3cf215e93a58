#include "fileio/write_result.h"

#include "fileio/safe_write.h"

namespace ivale {

namespace {

template <typename File>
WriteResult openFailureOf(const File& file) {
    WriteResult r;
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
    r.changes = file.changes();
    return r;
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
