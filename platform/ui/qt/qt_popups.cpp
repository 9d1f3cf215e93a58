// Popups of the Qt front end.
#include "platform/ui/qt/qt_popups.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/ui/ui.h"

namespace ivale::ui::qt {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QWidget* activeParent() { return QApplication::activeWindow(); }

// Directory and initial file name or filter for a file dialog.
void dialogStart(const std::string& directory, const std::string& spec, QString& start,
                 QString& filters, QString& selected, const std::string& typeList) {
    filters = q(fileFilters(typeList.empty() ? spec : typeList));
    const bool pattern = spec.find_first_of("*?") != std::string::npos;
    start = q(directory);
    if (!spec.empty() && !pattern) start = directory.empty() ? q(spec) : q(directory) + "/" + q(spec);
    // The filter offered first: the one of the pattern, or of the proposed
    // name's extension.
    const QString wanted = pattern ? q(spec) : "*." + QFileInfo(q(spec)).suffix();
    for (const QString& f : filters.split(";;"))
        if (selected.isEmpty() && f.contains(wanted, Qt::CaseInsensitive)) selected = f;
}

}  // namespace

std::string fileFilters(const std::string& typeList) {
    std::string out;
    size_t pos = 0;
    while (pos <= typeList.size()) {
        size_t semi = typeList.find(';', pos);
        std::string pat = typeList.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        size_t a = pat.find_first_not_of(' ');
        if (a != std::string::npos) {
            pat = pat.substr(a, pat.find_last_not_of(' ') - a + 1);
            if (!out.empty()) out += ";;";
            out += pat + " (" + pat + ")";
        }
        if (semi == std::string::npos) break;
        pos = semi + 1;
    }
    if (!out.empty()) out += ";;";
    out += "All files (*)";
    return out;
}

void qtMessagePopup(const std::string& title, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, q(title), q(text), QMessageBox::Ok, activeParent());
    box.exec();
}

int qtConfirmPopup(const std::string& title, const std::string& text, QtConfirmDefault defaultButton) {
    QMessageBox box(QMessageBox::Question, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                    activeParent());
    box.setDefaultButton(defaultButton == QtConfirmDefault::No ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int qtPromptPopup(const std::string& title, const std::string& text, std::string& response,
                  int maxLength) {
    QInputDialog dialog(activeParent());
    dialog.setWindowTitle(q(title));
    dialog.setLabelText(q(text));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(q(response));
    if (auto* edit = dialog.findChild<QLineEdit*>(); edit && maxLength > 0) edit->setMaxLength(maxLength);
    if (dialog.exec() != QDialog::Accepted) return 0;
    response = dialog.textValue().toStdString();
    return 1;
}

int qtFileSelectPopup(const std::string& directory, const std::string& spec,
                      const std::string& typeList, const std::string& title, int mode,
                      std::string& path) {
    QString start, filters, selected;
    dialogStart(directory, spec, start, filters, selected, typeList);
    QString chosen;
    if (mode != FILE_OPEN) {
        // The run time asks before a file is replaced (with the extension a
        // name typed without one gets), and callers that append ask "File
        // Present; Append".
        chosen = QFileDialog::getSaveFileName(activeParent(), q(title), start, filters, &selected,
                                              QFileDialog::DontConfirmOverwrite);
    } else {
        chosen = QFileDialog::getOpenFileName(activeParent(), q(title), start, filters, &selected);
    }
    if (chosen.isEmpty()) return FILE_CANCELLED;
    path = chosen.toStdString();
    return QFileInfo::exists(chosen) ? FILE_EXISTING : FILE_NEW;
}

int qtMultiFileSelectPopup(const std::string& directory, const std::string& spec,
                           const std::string& typeList, const std::string& title,
                           std::vector<std::string>& paths) {
    QString start, filters, selected;
    dialogStart(directory, spec, start, filters, selected, typeList);
    const QStringList chosen =
        QFileDialog::getOpenFileNames(activeParent(), q(title), start, filters, &selected);
    if (chosen.isEmpty()) return FILE_CANCELLED;
    paths.clear();
    for (const QString& s : chosen) paths.push_back(s.toStdString());
    return FILE_EXISTING;
}

void qtHelpPopup(const std::string& title, const std::string& text) {
    QDialog dialog(activeParent());
    dialog.setWindowTitle(q(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(q(text), &dialog);
    view->setReadOnly(true);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 420);
    dialog.exec();
}

}  // namespace ivale::ui::qt
