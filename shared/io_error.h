// File-error reports and the launch of the external trace converter.
#pragma once

#include <string>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

class ReplacingFile;
class AppendingFile;

// Shows the popup of a file-error code under "! File error": 100 open failed,
// 101 header clear failed, 102 seek failed, 103 unrecognised file tag. Every
// other code (2 to 5 and 16 for short reads and writes) shows nothing.
void io_error(int code);
// The same, with the file and why it failed (the system's reason, such as
// "No such file or directory", or what the path names instead of a regular
// file) on a second line: "<path>: <reason>".
void io_error(int code, const std::string& path, const std::string& reason);

// Shows a result: the notes of a file that was read, or the one message of
// a refusal (nothing for a cancel). Returns r.ok.
bool showReadResult(const ReadResult& r);

// Shows a write result: the refusal or failure of a file that was not saved
// (a refused target, "IO Error 100" for a file that did not open, a failed
// write, the writer's own refusal), or what a saved file could not keep of
// the old one's ownership. Returns whether the file was saved.
bool showWriteResult(const WriteResult& r);

// "! File error" popup: `path` could not be written (for `reason`, the
// system's reason for the failed write such as "No space left on device"),
// nothing was saved and any file of that name is unchanged.
void reportWriteFailure(const std::string& path, const std::string& reason);
void reportWriteFailure(const ReplacingFile& file);
void reportWriteFailure(const AppendingFile& file);
// "! File error" popup: nothing was saved because `path` was refused
// (`refusal` is WriteTarget::refusal).
void reportRefusedTarget(const std::string& path, const std::string& refusal);
// A file that did not open: a refused target is reported with its reason,
// any other failure as "IO Error 100: FileOpen failed" with the file and the
// reason.
void reportOpenFailure(const ReplacingFile& file);
void reportOpenFailure(const AppendingFile& file);
// After a save: "! Warning" naming what of the old file's owner, group and
// extended attributes the saved file could not keep; nothing when all was kept.
void reportChangedOwnership(const ReplacingFile& file);
void reportChangedOwnership(const std::string& path, const std::string& changes);
// Commits `file`; reports a failed write (reportWriteFailure) or a changed
// owner (reportChangedOwnership). True when the file was saved.
bool commitOrReport(ReplacingFile& file);

// Menu command: starts the converter program "traceconv.exe" from the
// program's directory, with no arguments and without waiting for it.
void FxnFileConversion(int menuBar, int menuItem, void* callbackData, int panel);

// File name of the converter in the program's directory.
inline constexpr const char* CONVERTER_PROGRAM = "traceconv.exe";

// Starts `path` with no arguments, detached, without a shell and without
// waiting for it to finish. Returns 0, or the errno of the failed start.
int launchDetached(const char* path);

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

}  // namespace ivale
