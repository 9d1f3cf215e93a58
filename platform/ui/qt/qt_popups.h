// Popups of the Qt front end: message boxes, input and file dialogs, help.
#pragma once

#include <string>
#include <vector>

namespace ivale::ui::qt {

void qtMessagePopup(const std::string& title, const std::string& text);
// The button Enter presses: yes, or no for a question whose yes loses
// something (a file replaced).
enum class QtConfirmDefault { Yes, No };
int qtConfirmPopup(const std::string& title, const std::string& text, QtConfirmDefault defaultButton);
int qtPromptPopup(const std::string& title, const std::string& text, std::string& response,
                  int maxLength);
int qtFileSelectPopup(const std::string& directory, const std::string& spec,
                      const std::string& typeList, const std::string& title, int mode,
                      std::string& path);
int qtMultiFileSelectPopup(const std::string& directory, const std::string& spec,
                           const std::string& typeList, const std::string& title,
                           std::vector<std::string>& paths);
void qtHelpPopup(const std::string& title, const std::string& text);
// "*.mod;*.txt" -> "*.mod (*.mod);;*.txt (*.txt);;All files (*)"
std::string fileFilters(const std::string& typeList);

}  // namespace ivale::ui::qt
