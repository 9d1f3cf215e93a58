/*
 * Puts a path into a fixed-size caller buffer: either a given one, or one the user picks in the
 * file-selection popup. A path that does not fit brings up an error popup and gives false.
 */
#include "files/choose_file.h"

namespace ivale {

bool storePathOrComplain(char* buffer, int size, const std::string& path) {
    if (copyToBuffer(buffer, size, path)) return true;
    ui::messagePopup("! File error", "File name too long (at most " + std::to_string(size - 1) +
                                         " characters):\n" + path);
    return false;
}

bool chooseFileInto(char* buffer, int size, const std::string& defaultSpec, const std::string& typeList,
                    const std::string& title, int mode) {
    std::string path;
    // A cancelled selection or an empty path returns false before the buffer is written.
    if (ui::fileSelectPopup("", defaultSpec, typeList, title, mode, path) <= ui::FILE_CANCELLED ||
        path.empty())
        return false;
    return storePathOrComplain(buffer, size, path);
}

}  // namespace ivale
