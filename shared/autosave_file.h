// The file autosave appends to (`autodatafilename`): its one writer, and the
// main panel's box that shows it.
#pragma once

#include <string>

namespace ivale {

// Takes `path` as the file autosave appends to, and shows it. Returns false,
// the name unchanged, when the path does not fit the name buffer.
bool takeAutosaveFile(const std::string& path);

// The main panel's autosave file box: the file while autosave is on, empty
// while it is off.
void showAutosaveFile();

}  // namespace ivale
