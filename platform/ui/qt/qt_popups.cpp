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

// A file dialog made as QFileDialog's own static functions make theirs; the
// chosen files, none when it was cancelled.
QStringList runFileDialog(const std::string& title, const QString& start, const QString& filters, QString& selected,
                          QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
                          QFileDialog::Options options = {}) {
    HeldDialog dialog(new QFileDialog(dialogParent(), q(title), start, filters));
    dialog->setFileMode(mode);
    dialog->setOptions(options);
    dialog->setAcceptMode(accept);
    if (!selected.isEmpty()) dialog->selectNameFilter(selected);
    if (!dialog.accepted()) return {};
    selected = dialog->selectedNameFilter();
    return dialog->selectedFiles();
}

// Directory and initial file name or filter for a file dialog.
void dialogStart(const std::string& directory, const std::string& spec, QString& start,
                 QString& filters, QString& selected, const std::string& typeList) {
    // The filters come from typeList when it is given, else from spec, so a spec of "*.txt" with
    // no type list offers "*.txt (*.txt);;All files (*)".
    filters = q(fileFilters(typeList.empty() ? spec : typeList));
    // A spec with * or ? is a pattern to filter by; any other non-empty spec is a proposed file
    // name.
    const bool pattern = spec.find_first_of("*?") != std::string::npos;
    start = q(directory);
    // A proposed name is joined to the directory, so directory "/data" and spec "a.csv" start the
    // dialog at "/data/a.csv"; a pattern leaves the start at the directory alone.
    if (!spec.empty() && !pattern) start = directory.empty() ? q(spec) : q(directory) + "/" + q(spec);
    // The filter offered first: the one of the pattern, or of the proposed
    // name's extension.
    const QString wanted = pattern ? q(spec) : "*." + QFileInfo(q(spec)).suffix();
    // The first filter that contains the wanted pattern, ignoring case, is preselected, so a
    // proposed "a.CSV" picks "*.csv (*.csv)"; later matches are ignored.
    for (const QString& f : filters.split(";;"))
        if (selected.isEmpty() && f.contains(wanted, Qt::CaseInsensitive)) selected = f;
}

}  // namespace

// Prefers the active modal widget, then the active window, and takes either only if it is a
// visible top-level widget; otherwise the dialog gets no parent.
QWidget* dialogParent() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (w && windows.contains(w) && w->isVisible()) return w;
    return nullptr;
}

std::string fileFilters(const std::string& typeList) {
    std::string out;
    size_t pos = 0;
    while (pos <= typeList.size()) {
        size_t semi = typeList.find(';', pos);
        std::string pat = typeList.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
        // Entries that are empty or only spaces, as from ";;" or a trailing ';', add no filter.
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
    HeldDialog box(new QMessageBox(QMessageBox::NoIcon, q(title), q(text), QMessageBox::Ok, dialogParent()));
    box->exec();
}

int qtConfirmPopup(const std::string& title, const std::string& text, QtConfirmDefault defaultButton) {
    HeldDialog box(new QMessageBox(QMessageBox::Question, q(title), q(text), QMessageBox::Yes | QMessageBox::No,
                                   dialogParent()));
    box->setDefaultButton(defaultButton == QtConfirmDefault::No ? QMessageBox::No : QMessageBox::Yes);
    const int answer = box->exec();
    // Answers 1 only when the box still exists after exec and Yes was pressed; any other outcome
    // counts as No.
    return box.get() && answer == QMessageBox::Yes ? 1 : 0;
}

int qtPromptPopup(const std::string& title, const std::string& text, std::string& response,
                  int maxLength) {
    HeldDialog dialog(new QInputDialog(dialogParent()));
    dialog->setWindowTitle(q(title));
    dialog->setLabelText(q(text));
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setTextValue(q(response));
    // QInputDialog has no setter for the line edit's length, so its child edit is limited
    // directly; a maxLength of zero or less leaves it unlimited.
    if (auto* edit = dialog->findChild<QLineEdit*>(); edit && maxLength > 0) edit->setMaxLength(maxLength);
    // On cancel the caller's response keeps its original text.
    if (!dialog.accepted()) return 0;
    response = dialog->textValue().toStdString();
    return 1;
}

int qtFileSelectPopup(const std::string& directory, const std::string& spec,
                      const std::string& typeList, const std::string& title, int mode,
                      std::string& path) {
    QString start, filters, selected;
    dialogStart(directory, spec, start, filters, selected, typeList);
    // The run time asks before a file is replaced (with the extension a name
    // typed without one gets), and callers that append ask "File Present;
    // Append".
    const QStringList files =
        mode != FILE_OPEN ? runFileDialog(title, start, filters, selected, QFileDialog::AnyFile,
                                          QFileDialog::AcceptSave, QFileDialog::DontConfirmOverwrite)
                          : runFileDialog(title, start, filters, selected, QFileDialog::ExistingFile,
                                          QFileDialog::AcceptOpen);
    // value(0) yields an empty string when nothing was chosen, which reads as cancelled.
    const QString chosen = files.value(0);
    if (chosen.isEmpty()) return FILE_CANCELLED;
    path = chosen.toStdString();
    // Existence is checked after the choice: in a save dialog, naming a file that is already there
    // returns FILE_EXISTING, and the caller decides whether to replace or append.
    return QFileInfo::exists(chosen) ? FILE_EXISTING : FILE_NEW;
}

int qtMultiFileSelectPopup(const std::string& directory, const std::string& spec,
                           const std::string& typeList, const std::string& title,
                           std::vector<std::string>& paths) {
    QString start, filters, selected;
    dialogStart(directory, spec, start, filters, selected, typeList);
    const QStringList chosen =
        runFileDialog(title, start, filters, selected, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
    if (chosen.isEmpty()) return FILE_CANCELLED;
    // The caller's list is cleared only once files were chosen, so a cancel leaves it unchanged.
    paths.clear();
    for (const QString& s : chosen) paths.push_back(s.toStdString());
    return FILE_EXISTING;
}

void qtHelpPopup(const std::string& title, const std::string& text) {
    HeldDialog dialog(new QDialog(dialogParent()));
    dialog->setWindowTitle(q(title));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* view = new QPlainTextEdit(q(text), dialog.get());
    view->setReadOnly(true);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog.get());
    // The Close button emits rejected, which closes the dialog through reject.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttons);
    // A fixed starting size, since a plain dialog around a text view would otherwise open at the
    // layout's own size hint.
    dialog->resize(560, 420);
    dialog->exec();
}

}  // namespace ivale::ui::qt
