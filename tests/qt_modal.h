// Answers a modal Qt dialog (message box, file dialog) from a test: the
// handler runs once the dialog is up, inside its own event loop.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace ivale::testing {

inline void whenModal(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start(10);
}

// Runs `answer` on the next modal widget of type T once it is on top (a
// message box after a file dialog, say); another modal widget still on top
// is waited out.
template <typename T>
void whenModalOf(std::function<void(T*)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start(10);
}

// What a file dialog showed when it came up: the folder it started in and
// the name it proposed.
struct FileDialogSeen {
    std::string folder, name;
    bool shown = false;
};

// Puts `path` into a file dialog as a user types it: the filter of its kind
// shown (a filtered-out file is not taken) and the name in the name box
// (selectFile leaves that box alone while it has the focus).
inline void typeIntoFileDialog(QFileDialog* dialog, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const QString& filter : dialog->nameFilters())
        if ((!suffix.isEmpty() && filter.contains("*." + suffix)) || filter.contains("(*)")) {
            dialog->selectNameFilter(filter);
            break;
        }
    if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(path);
    else
        dialog->selectFile(path);
}

// Answers the next file dialog with `choice` (empty: cancel), noting in
// `seen` what it showed.
inline void answerFileDialog(FileDialogSeen& seen, const std::string& choice) {
    whenModal([&seen, choice](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return;
        seen.shown = true;
        seen.folder = dialog->directory().absolutePath().toStdString();
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) seen.name = name->text().toStdString();
        if (choice.empty()) {
            dialog->reject();
            return;
        }
        typeIntoFileDialog(dialog, QString::fromStdString(choice));
        static_cast<QDialog*>(dialog)->accept();
    });
}

}  // namespace ivale::testing
