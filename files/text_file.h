// A text file written by an export: closed when it goes out of scope, and
// close() tells whether everything reached the disk.
#pragma once

#include <cstdio>
#include <string>

namespace ivale {

class TextFile {
public:
    TextFile(const std::string& path, const char* mode) : path_(path), file_(std::fopen(path.c_str(), mode)) {}
    ~TextFile() {
        if (file_) std::fclose(file_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    std::FILE* get() const { return file_; }

    // Closes the file; when a write failed (a full disk) shows "Could not
    // write <path> completely." under "! File error" and returns false.
    bool close();

private:
    std::string path_;
    std::FILE* file_;
};

}  // namespace ivale
