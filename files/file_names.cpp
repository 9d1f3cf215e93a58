/*
 * Builds a file name from another by replacing its last component's extension, through
 * std::filesystem::path.
 */
#include "files/file_names.h"

#include <filesystem>

namespace ivale {

std::string derivedFileName(const std::string& path, const std::string& extension) {
    std::filesystem::path p(path);
    std::string ext = extension;
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    p.replace_extension(ext);
    return p.string();
}

}  // namespace ivale
