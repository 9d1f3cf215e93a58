// File-error report and the launch of the external trace converter.
#pragma once

namespace ivale {

// Shows the popup of a file-error code under "! File error": 100 open failed,
// 101 header clear failed, 102 seek failed, 103 unrecognised file tag. Every
// other code (2 to 5 and 16 for short reads and writes) shows nothing.
void io_error(int code);

// Menu command: starts the converter program "traceconv.exe" from the
// program's directory, with no arguments and without waiting for it.
void FxnFileConversion(int menuBar, int menuItem, void* callbackData, int panel);

// File name of the converter in the program's directory.
inline constexpr const char* CONVERTER_PROGRAM = "traceconv.exe";

// Starts `path` with no arguments, detached, without a shell and without
// waiting for it to finish. Returns 0, or the errno of the failed start.
int launchDetached(const char* path);

}  // namespace ivale
