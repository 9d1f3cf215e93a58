// Names of files derived from another file's name (a results or table file
// named after the data file, and the like).
#pragma once

#include <string>

namespace ivale {

// `path` with the extension of its last component replaced by `extension`
// (given with or without its dot), or added when that component has none.
// Dots in folder names are left alone: "run.2/cell.abf" -> "run.2/cell.tbl".
std::string derivedFileName(const std::string& path, const std::string& extension);

// `name` cut three characters after the first '.' of its last component
// (either separator counts, for names written on another system):
// "cell7.abf.bak" -> "cell7.abf". A name without such a '.' is unchanged. Old
// lists and tables name data files so, with a three-letter extension.
std::string nameCutAfterExtension(const std::string& name);

}  // namespace ivale
