// Opening files for reading: only regular files. A named pipe would block
// the program until something wrote into it, and a device or a folder is
// never a file of the program's, so every reader opens through these and
// takes anything else as a file that does not open.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>

namespace ivale {

// True when `path` names a regular file (through symbolic links), found
// without opening anything that could block.
bool isRegularFile(const std::string& path);

// True when something of that name is there (the "File Present; Append ?"
// question), found without opening it.
bool fileIsPresent(const std::string& path);

// Whether `path` is a regular file that opens for reading (opened and closed
// again, without a stream: nothing is asked of memory).
bool opensForReading(const std::string& path);

// Opens `in` on `path` (with `mode`) when `path` is a regular file; `in`
// stays closed when it is not or does not open. A stream the library had
// no memory for throws std::bad_alloc.
void openForReading(std::ifstream& in, const std::string& path,
                    std::ios::openmode mode = std::ios::in | std::ios::binary);

// fopen for reading of a regular file; nullptr (as for a missing file) when
// `path` names anything else or does not open. A stream the C library had
// no memory for throws std::bad_alloc.
std::FILE* openRegularFile(const std::string& path, const char* mode);

// Why `path` does not open for reading, for the report of a reader whose
// open failed: the system's reason ("No such file or directory",
// "Permission denied") or what the path names instead of a regular file
// ("is a folder").
std::string openFailureReason(const std::string& path);

}  // namespace ivale
