/*
 * Derives file names from other names: one swaps the extension of a path's last component through
 * std::filesystem, and the other cuts a name three characters past the first dot of its last
 * component.
 */
#include "fileio/file_names.h"

#include <algorithm>
#include <filesystem>

namespace ivale {

std::string derivedFileName(const std::string& path, const std::string& extension) {
    std::filesystem::path p(path);
    std::string ext = extension;
    if (!ext.empty() && ext.front() != '.') ext.insert(ext.begin(), '.');
    p.replace_extension(ext);
    return p.string();
}

std::string nameCutAfterExtension(const std::string& name) {
    const auto separator = name.find_last_of("\\/");
    // The search starts after the last separator of either kind, so dots in folder names are never
    // taken.
    const std::size_t dot = name.find('.', separator == std::string::npos ? 0 : separator + 1);
    // dot + 4 keeps the dot and three characters; std::min leaves a shorter name whole, so "a.b"
    // stays "a.b".
    return dot == std::string::npos ? name : name.substr(0, std::min(name.size(), dot + 4));
}

}  // namespace ivale
