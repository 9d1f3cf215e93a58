#include "shared/write_reports.h"

#include "shared/io_error.h"
#include "platform/ui/ui.h"

namespace ivale {

void reportOpenFailure(const WriteResult& r) {
    if (r.refused)
        reportRefusedTarget(r.path, r.error);
    else
        io_error(100, r.path, r.error);
}

void reportWriteFailure(const WriteResult& r) { reportWriteFailure(r.path, r.error); }

void reportChangedOwnership(const WriteResult& r) {
    if (!r.changes.empty()) ui::messagePopup("! Warning", "The file was saved, but " + r.changes + ":\n" + r.path);
}

bool showExportResult(const WriteResult& r) {
    switch (r.stage) {
        case WriteResult::NotOpened: reportOpenFailure(r); break;
        case WriteResult::NotWritten:
            ui::messagePopup("! File error", "Could not write " + r.path + " completely (" + r.error +
                                                 "); any file of that name is unchanged.");
            break;
        case WriteResult::Saved: reportChangedOwnership(r); break;
    }
    return bool(r);
}

bool showSaveResult(const WriteResult& r) {
    switch (r.stage) {
        case WriteResult::NotOpened: reportOpenFailure(r); break;
        case WriteResult::NotWritten: reportWriteFailure(r); break;
        case WriteResult::Saved: reportChangedOwnership(r); break;
    }
    return bool(r);
}

}  // namespace ivale
