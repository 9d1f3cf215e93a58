// Opening files for reading: only regular files. A named pipe would block
// the program until something wrote into it, and a device or a folder is
// never a file of the program's, so every reader opens through these and
// takes anything else as a file that does not open.
#pragma once

#include <cstdio>
#include <string>

namespace ivale {

// True when `path` names a regular file (through symbolic links), found
// without opening anything that could block.
bool isRegularFile(const std::string& path);

// True when something of that name is there (the "File Present; Append ?"
// question), found without opening it.
bool fileIsPresent(const std::string& path);

// fopen for reading of a regular file; nullptr (as for a missing file) when
// `path` names anything else or does not open.
std::FILE* openRegularFile(const std::string& path, const char* mode);

// Why `path` does not open for reading, for the report of a reader whose
// open failed: the system's reason ("No such file or directory",
// "Permission denied") or what the path names instead of a regular file
// ("is a folder").
std::string openFailureReason(const std::string& path);

}  // namespace ivale
