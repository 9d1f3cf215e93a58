// Texts of the "! File error" popups of a file that does not open or is not
// of its kind: the code's text on the first line, then the file (and the
// reason).
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

namespace ivale::testing {

inline std::string fileOpenFailed(const std::string& path, const std::string& reason) {
    return "IO Error 100: FileOpen failed\n" + path + ": " + reason;
}

// A file that is not there.
inline std::string fileOpenFailedMissing(const std::string& path) {
    return fileOpenFailed(path, std::strerror(ENOENT));
}

// A file to be written in a folder that is not there.
inline std::string fileOpenFailedNoFolder(const std::string& path) {
    return fileOpenFailed(path, "the folder " + std::filesystem::path(path).parent_path().string() + " is not there");
}

// A file whose first bytes are not those of its kind.
inline std::string wrongFileFormat(const std::string& path) { return "IO Error 103: Wrong File Format\n" + path; }

}  // namespace ivale::testing
