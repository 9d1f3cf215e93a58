// A text file written by an export, through the safe-write path: the text
// goes to a temporary file that replaces the target only when close() finds
// every write done, so a failed export never leaves a half-written file in
// place of the old one.
#pragma once

#include <cstdio>
#include <string>

#include "fileio/safe_write.h"

namespace ivale {

class TextFile {
public:
    // `mode` is "w" (text) or "wb".
    TextFile(const std::string& path, const char* mode) : file_(path, mode) {}
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    explicit operator bool() const { return file_.isOpen(); }
    std::FILE* get() const { return file_.fp(); }

    // The reason a file did not open: the refusal of a target that is not a
    // writable regular file, else "IO Error 100: FileOpen failed".
    void reportOpenFailure() const;

    // Puts the file in place; when a write failed (a full disk) shows "Could
    // not write <path> completely." under "! File error", leaves any old file
    // as it was and returns false. A saved file whose old owner or group
    // could not be kept is named under "! Warning".
    bool close();

private:
    ReplacingFile file_;
};

}  // namespace ivale
