// Popups: every one goes through the installed front end. The help viewer
// shows a section of a plain text help file.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/runtime.h"

namespace ivale::ui {

using namespace detail;

int messagePopup(const std::string& title, const std::string& text) {
    frontend()->messagePopup(title, text);
    return UI_OK;
}

int confirmPopup(const std::string& title, const std::string& text) {
    return frontend()->confirmPopup(title, text) ? 1 : 0;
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

int fileSelectPopup(const std::string& defaultDirectory, const std::string& defaultSpec,
                    const std::string& typeList, const std::string& title, int mode,
                    std::string& path) {
    std::string chosen;
    int r = frontend()->fileSelectPopup(defaultDirectory, defaultSpec, typeList, title, mode, chosen);
    if (r == FILE_EXISTING || r == FILE_NEW) path = chosen;
    else r = FILE_CANCELLED;
    return r;
}

int multiFileSelectPopup(const std::string& defaultDirectory, const std::string& defaultSpec,
                         const std::string& typeList, const std::string& title,
                         std::vector<std::string>& paths) {
    std::vector<std::string> chosen;
    int r = frontend()->multiFileSelectPopup(defaultDirectory, defaultSpec, typeList, title, chosen);
    if (r != FILE_EXISTING || chosen.empty()) return FILE_CANCELLED;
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
    std::ostringstream all, section;
    std::string line;
    bool inSection = false, found = false;
    std::string marker(1, '[');
    marker += std::to_string(context);
    marker += ']';
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        all << line << '\n';
        if (context == 0) continue;
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            inSection = line == marker;
            found = found || inSection;
            continue;
        }
        if (inSection) section << line << '\n';
    }
    frontend()->helpPopup("Help", found ? section.str() : all.str());
    return UI_OK;
}

}  // namespace ivale::ui
