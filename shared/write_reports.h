// How the commands show a WriteResult: the file-error popups every panel
// uses for a file that did not open, a write that failed and a saved file
// that could not keep its old owner.
#pragma once

#include "fileio/write_result.h"

namespace ivale {

// A file that did not open: a refused target with its reason, any other
// failure as "IO Error 100: FileOpen failed" with the file and the reason.
void reportOpenFailure(const WriteResult& r);
// "! File error": the file could not be written, nothing was saved.
void reportWriteFailure(const WriteResult& r);
// "! Warning" naming what of the old file's owner, group and attributes the
// saved file could not keep; nothing when all was kept.
void reportChangedOwnership(const WriteResult& r);

// An export's result: an open failure, "Could not write <path> completely
// (<reason>); any file of that name is unchanged." or the changed owner.
// Returns r.ok.
bool showExportResult(const WriteResult& r);
// A save's result: an open failure, reportWriteFailure or the changed owner.
// Returns r.ok.
bool showSaveResult(const WriteResult& r);

}  // namespace ivale
