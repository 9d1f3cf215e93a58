// Names of files derived from another file's name (a results or table file
// named after the data file, and the like).
#pragma once

#include <string>

namespace ivale {

// `path` with the extension of its last component replaced by `extension`
// (given with or without its dot), or added when that component has none.
// Dots in folder names are left alone: "run.2/cell.abf" -> "run.2/cell.tbl".
std::string derivedFileName(const std::string& path, const std::string& extension);

}  // namespace ivale
