/*
 * Connects the platform's file-selection popup to the program's fixed-size path buffers.
 * chooseFile works out the dialog's starting folder and proposed name, then returns the chosen
 * path. chooseFileInto stores that path only after pathFitsOrComplain has checked its length.
 * confirmNamedSave handles saves to a name the program picked itself: it asks before replacing a
 * file and falls back to the save dialog on no.
 */
#include "shared/choose_file.h"

#include <filesystem>

#include "fileio/file_names.h"
#include "fileio/safe_write.h"

namespace ivale {

bool pathFitsOrComplain(const std::string& path, int size) {
    // A buffer needs room for the terminator, so a size of 260 accepts at most 259 characters and
    // a 260-character path is refused.
    if (path.size() < std::size_t(size)) return true;
    ui::messagePopup("! File error", "File name too long (at most " + std::to_string(size - 1) +
                                         " characters):\n" + path);
    return false;
}

bool storePathOrComplain(char* buffer, int size, const std::string& path) {
    return pathFitsOrComplain(path, size) && copyToBuffer(buffer, size, path);
}

namespace {

// A save proposes the current file under the kind's extension: in the
// current file's folder while that file exists and may be written there,
// otherwise (a published model supplied with the program, say) in the folder
// the dialog remembers for the kind.
void proposeCurrentFile(const char* buffer, const std::string& defaultSpec, const std::string& typeList,
                        std::string& directory, std::string& spec) {
    const std::string extension = ui::fileDialogExtension(defaultSpec, typeList);
    const std::filesystem::path current(buffer);
    // Without an extension for the kind or a current file name, the dialog keeps defaultSpec and
    // the folder it remembers.
    if (extension.empty() || current.filename().empty()) return;
    spec = std::filesystem::path(derivedFileName(current.filename().string(), extension)).string();
    std::error_code ec;
    // The error_code overload does not throw; a missing or unreadable current file counts as not a
    // regular file, so the folder stays unset.
    if (std::filesystem::is_regular_file(current, ec) && protectedFileReason(current.string()).empty())
        directory = current.parent_path().string();
}

}  // namespace

bool chooseFile(const char* current, const std::string& defaultSpec, const std::string& typeList,
                const std::string& title, int mode, std::string& path) {
    std::string directory, spec = defaultSpec, chosen;
    // An open never proposes the current file, and a null current is skipped.
    if (mode != ui::FILE_OPEN && current) proposeCurrentFile(current, defaultSpec, typeList, directory, spec);
    // Cancelling and an empty choice both leave path untouched.
    if (ui::fileSelectPopup(directory, spec, typeList, title, mode, chosen) <= ui::FILE_CANCELLED || chosen.empty())
        return false;
    path = chosen;
    return true;
}

bool confirmNamedSave(const std::string& named, const std::string& typeList, const std::string& title,
                      std::string& path) {
    std::error_code ec;
    // An existing file is taken only on answer 1 (yes); any other answer opens the save dialog on
    // the same folder and name.
    if (!std::filesystem::exists(named, ec) || ui::confirmPopupDefaultNo(title, ui::replaceQuestion(named)) == 1) {
        path = named;
        return true;
    }
    const std::filesystem::path file(named);
    std::string chosen;
    if (ui::fileSelectPopup(file.parent_path().string(), file.filename().string(), typeList, title, ui::FILE_SAVE,
                            chosen) <= ui::FILE_CANCELLED ||
        chosen.empty())
        return false;
    path = chosen;
    return true;
}

bool chooseFileInto(char* buffer, int size, const std::string& defaultSpec, const std::string& typeList,
                    const std::string& title, int mode) {
    std::string path;
    return chooseFile(buffer, defaultSpec, typeList, title, mode, path) && storePathOrComplain(buffer, size, path);
}

}  // namespace ivale
