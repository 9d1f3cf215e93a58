// Popups: every one goes through the installed front end. The help viewer
// shows a section of a plain text help file.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <new>
#include <sstream>
#include <vector>

#include "fileio/safe_write.h"
#include "fileio/text_lines.h"
#include "platform/ui/runtime.h"

namespace ivale::ui {

using namespace detail;

namespace {
// Messages shown since the outermost MessagesOnce began (title, a unit
// separator, text), and how many scopes are open.
int messagesOnceDepth = 0;
std::set<std::string> messagesShown;
}  // namespace

MessagesOnce::MessagesOnce() {
    if (messagesOnceDepth++ == 0) messagesShown.clear();
}

MessagesOnce::~MessagesOnce() {
    if (--messagesOnceDepth == 0) messagesShown.clear();
}

int messagePopup(const std::string& title, const std::string& text) {
    if (messagesOnceDepth > 0 && !messagesShown.insert(title + '\x1f' + text).second) return UI_OK;
    frontend()->messagePopup(title, text);
    return UI_OK;
}

int confirmPopup(const std::string& title, const std::string& text) {
    return frontend()->confirmPopup(title, text) ? 1 : 0;
}

int confirmPopupDefaultNo(const std::string& title, const std::string& text) {
    return frontend()->confirmPopupDefaultNo(title, text) ? 1 : 0;
}

int promptPopup(const std::string& title, const std::string& text, std::string& response,
                int maxLength) {
    std::string answer;
    int r = frontend()->promptPopup(title, text, answer, maxLength);
    if (r != 1) return 0;
    if (maxLength >= 0 && static_cast<int>(answer.size()) > maxLength) answer.resize(maxLength);
    response = answer;
    return 1;
}

namespace {

bool isPattern(const std::string& spec) { return spec.find_first_of("*?") != std::string::npos; }

// "*.mod" -> "mod"; "" for a pattern that names no single extension.
std::string patternExtension(const std::string& list) {
    const std::size_t start = list.find_first_not_of(' ');
    if (start == std::string::npos) return {};
    std::string first = list.substr(start, list.find(';', start) - start);
    first.erase(first.find_last_not_of(' ') + 1);
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return {};
    std::string ext = first.substr(2);
    if (ext.find_first_of("*?[]./\\") != std::string::npos) return {};
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

std::string folderKey(const std::string& extension) {
    return "lastFolder/" + (extension.empty() ? std::string("any") : extension);
}

// The folder a dialog for this kind of file starts in: the caller's, else
// the one kept for the kind.
std::string startFolder(const std::string& defaultDirectory, const std::string& extension) {
    return defaultDirectory.empty() ? keptFolder(extension) : defaultDirectory;
}

void rememberFolder(const std::string& extension, const std::string& chosen) { keepFolderOf(extension, chosen); }

}  // namespace

std::string detail::keptFolder(const std::string& extension) {
    const std::string folder = setting(folderKey(extension));
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

void detail::keepFolderOf(const std::string& extension, const std::string& chosen) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(chosen, ec).parent_path();
    if (!ec && std::filesystem::is_directory(folder, ec)) storeSetting(folderKey(extension), folder.string());
}

std::string fileDialogExtension(const std::string& defaultSpec, const std::string& typeList) {
    return isPattern(defaultSpec) || defaultSpec.empty() ? patternExtension(defaultSpec.empty() ? typeList : defaultSpec)
                                                         : patternExtension(typeList);
}

namespace {

// A save dialog opened again after a protected file was chosen starts in
// the folder kept for the kind while that is not the protected file's own,
// else in the user's home folder.
std::string folderForAnotherName(const std::string& extension, const std::string& refused) {
    std::error_code ec;
    const std::filesystem::path own =
        std::filesystem::weakly_canonical(std::filesystem::absolute(refused, ec).parent_path(), ec);
    const std::string kept = startFolder("", extension);
    if (!kept.empty() && std::filesystem::weakly_canonical(kept, ec) != own) return kept;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string();
}

}  // namespace

std::string replaceQuestion(const std::string& path) {
    return std::filesystem::path(path).filename().string() + " already exists.\nDo you want to replace it?";
}

int fileSelectPopup(const std::string& defaultDirectory, const std::string& defaultSpec,
                    const std::string& typeList, const std::string& title, int mode,
                    std::string& path) {
    const std::string extension = fileDialogExtension(defaultSpec, typeList);
    std::string directory = startFolder(defaultDirectory, extension), proposed = defaultSpec;
    // A save never proposes a file it would refuse (a published model read
    // from the program's folder, proposed in the folder the dialog would
    // start in): the same name elsewhere instead.
    if (mode != FILE_OPEN && !proposed.empty() && !isPattern(proposed)) {
        std::error_code ec;
        const std::filesystem::path start =
            directory.empty() ? std::filesystem::current_path(ec) : std::filesystem::path(directory);
        const std::string where = (start / proposed).string();
        if (!protectedFileReason(where).empty()) directory = folderForAnotherName(extension, where);
    }
    for (;;) {
        std::string chosen;
        int r = frontend()->fileSelectPopup(directory, proposed, typeList, title, mode, chosen);
        if ((r != FILE_EXISTING && r != FILE_NEW) || chosen.empty()) return FILE_CANCELLED;
        std::error_code ec;
        if (mode != FILE_OPEN) {
            // A new name saved without an extension gets the kind's (the last
            // component only: a dot in a folder name does not count). A file
            // that is there was chosen as it stands.
            if (!extension.empty() && std::filesystem::path(chosen).extension().empty() && chosen.back() != '/' &&
                !std::filesystem::exists(std::filesystem::symlink_status(chosen, ec)))
                chosen += "." + extension;
            // A link to a file not there yet replaces nothing: the write makes the file.
            const bool present = std::filesystem::exists(chosen, ec);
            r = present ? FILE_EXISTING : FILE_NEW;
            const std::string name = std::filesystem::path(chosen).filename().string();
            if (const std::string reason = protectedFileReason(chosen); !reason.empty()) {
                frontend()->messagePopup("! File error", name + " is " + reason +
                                                             " and is never replaced.\nChoose another name.");
                directory = folderForAnotherName(extension, chosen);
                proposed = name;
                continue;
            }
            if (mode == FILE_SAVE && present && !frontend()->confirmPopupDefaultNo(title, replaceQuestion(chosen))) {
                directory = std::filesystem::absolute(chosen, ec).parent_path().string();
                proposed = name;
                continue;
            }
        }
        rememberFolder(extension, chosen);
        path = chosen;
        return r;
    }
}

int multiFileSelectPopup(const std::string& defaultDirectory, const std::string& defaultSpec,
                         const std::string& typeList, const std::string& title,
                         std::vector<std::string>& paths) {
    const std::string extension = fileDialogExtension(defaultSpec, typeList);
    std::vector<std::string> chosen;
    int r = frontend()->multiFileSelectPopup(startFolder(defaultDirectory, extension), defaultSpec, typeList,
                                             title, chosen);
    if (r != FILE_EXISTING || chosen.empty()) return FILE_CANCELLED;
    rememberFolder(extension, chosen.front());
    paths = chosen;
    return FILE_EXISTING;
}

// The help file is plain text; a line "[N]" starts the section of context N.
// Context 0 (or one the file lacks) shows the whole file.
int showHelp(const std::string& helpFile, int context) {
    const std::string path =
        helpFile.find('/') == std::string::npos ? fullPathInProgramDirectory(helpFile) : helpFile;
    frontend()->helpRequested(path, context);
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, ec)) in.open(path);
    if (!in.is_open()) {
        frontend()->messagePopup("Help", "The help file \"" + path + "\" could not be opened.");
        return UI_ERR_FILE_NOT_FOUND;
    }
    // A file without line ends (or not a text at all) is refused at its
    // first long line, never held whole.
    TextLines lines(in);
    std::ostringstream all, section;
    bool inSection = false, found = false;
    std::string marker(1, '[');
    marker += std::to_string(context);
    marker += ']';
    try {
        for (std::string line; lines.next(line);) {
            all << line << '\n';
            if (context == 0) continue;
            if (!line.empty() && line.front() == '[' && line.back() == ']') {
                inSection = line == marker;
                found = found || inSection;
                continue;
            }
            if (inSection) section << line << '\n';
        }
        if (lines.refused()) {
            frontend()->messagePopup("Help", "The help file \"" + path + "\" could not be read: " +
                                                 lines.whyRefused() + ".");
            return UI_ERR_FILE_NOT_FOUND;
        }
        frontend()->helpPopup("Help", found ? section.str() : all.str());
    } catch (const std::bad_alloc&) {
        frontend()->messagePopup("Help", "The help file \"" + path + "\" is too large to be shown.");
        return UI_ERR_FILE_NOT_FOUND;
    }
    return UI_OK;
}

}  // namespace ivale::ui
