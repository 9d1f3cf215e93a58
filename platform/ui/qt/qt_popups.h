// Popups of the Qt front end: message boxes, input and file dialogs, help.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

class QWidget;

namespace ivale::ui::qt {

// The window a dialog is shown over: the modal dialog on top, else the
// active window, each taken only while it is one of the application's
// windows and shown; else none, and the dialog stands on its own. A window
// that is gone, or hidden, is never a dialog's parent.
QWidget* dialogParent();

// A dialog made on the heap, held by a guarded pointer: a parent destroyed
// while the dialog is up takes the dialog with it (get() is then null and
// exec() has answered Rejected); otherwise the dialog is deleted here.
template <class Dialog>
class HeldDialog {
public:
    explicit HeldDialog(Dialog* dialog) : dialog_(dialog) {}
    ~HeldDialog() { delete dialog_.data(); }
    HeldDialog(const HeldDialog&) = delete;
    HeldDialog& operator=(const HeldDialog&) = delete;
    Dialog* get() const { return dialog_.data(); }
    Dialog* operator->() const { return dialog_.data(); }
    // Runs the dialog; true when it was accepted and is still there to be read.
    bool accepted() {
        const int result = dialog_->exec();
        return dialog_ && result == QDialog::Accepted;
    }

private:
    QPointer<Dialog> dialog_;
};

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
