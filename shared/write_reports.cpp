/*
 * Turns a WriteResult into the popups the commands show. An open failure goes to
 * reportRefusedTarget when the target was refused and to io_error 100 otherwise; a saved result
 * warns only when its changes text is not empty. showExportResult and showSaveResult differ only
 * in the message for a failed write, and both return the result's own bool conversion, so a caller
 * can test it directly.
 */
#include "shared/write_reports.h"

#include "shared/io_error.h"
#include "platform/ui/ui.h"

namespace ivale {

void reportOpenFailure(const WriteResult& r) {
    if (r.outcome == WriteResult::Outcome::TargetRefused)
        reportRefusedTarget(r.path, r.reason);
    else
        io_error(100, r.path, r.reason);
}

// Forwards the path and reason to the two-argument reportWriteFailure; it does not call itself.
void reportWriteFailure(const WriteResult& r) { reportWriteFailure(r.path, r.reason); }

void reportChangedOwnership(const WriteResult& r) {
    if (!r.changes.empty()) ui::messagePopup("! Warning", "The file was saved, but " + r.changes + ":\n" + r.path);
}

bool showExportResult(const WriteResult& r) {
    switch (r.outcome) {
        case WriteResult::Outcome::TargetRefused:
        case WriteResult::Outcome::OpenFailed: reportOpenFailure(r); break;
        case WriteResult::Outcome::WriteFailed:
            ui::messagePopup("! File error", "Could not write " + r.path + " completely (" + r.reason +
                                                 "); any file of that name is unchanged.");
            break;
        case WriteResult::Outcome::Saved: reportChangedOwnership(r); break;
        // Any other outcome shows nothing, and the return value alone tells the caller.
        default: break;
    }
    return bool(r);
}

bool showSaveResult(const WriteResult& r) {
    switch (r.outcome) {
        case WriteResult::Outcome::TargetRefused:
        case WriteResult::Outcome::OpenFailed: reportOpenFailure(r); break;
        case WriteResult::Outcome::WriteFailed: reportWriteFailure(r); break;
        case WriteResult::Outcome::Saved: reportChangedOwnership(r); break;
        default: break;
    }
    return bool(r);
}

}  // namespace ivale
