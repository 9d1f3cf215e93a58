// The file autosave appends to (`autodatafilename`): its one writer.
#pragma once

#include <string>

namespace ivale {

// Takes `path` as the file autosave appends to. Returns false, the name
// unchanged, when the path does not fit the name buffer.
bool takeAutosaveFile(const std::string& path);

}  // namespace ivale
