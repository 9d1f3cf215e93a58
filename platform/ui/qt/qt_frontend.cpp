// The Qt front end: the application object, nested event loops, routing of
// run-time changes to the panel and control views, the mouse and printing.
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSemaphore>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <new>
#include <string>

#include "platform/ui/qt/qt_popups.h"
#include "platform/ui/qt/qt_views.h"
#include "platform/ui/qt/ui_qt.h"

namespace ivale::ui::qt {
namespace {

// When set, prints go to this PDF file without a dialog (tests).
std::string& printToFile() {
    static std::string path;
    return path;
}

// The options Qt's application object takes out of the command line (those
// of the X11 platform included), with "--name" for "-name" too: those that
// take the next argument as their value, those that stand alone, and those
// written "-name=value".
constexpr const char* kQtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle", "-geometry", "-title", "-icon", "-session", "-style", "-stylesheet", "-display",
    "-name", "-visual"};
constexpr const char* kQtFlags[] = {"-reverse", "-testability", "-widgetcount", "-nograb", "-dograb"};
constexpr const char* kQtOptionsWithEquals[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

std::vector<std::string> argumentsLeftByQt(int argc, char** argv) {
    std::vector<std::string> left;
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        std::string option = argv[i];
        if (option.rfind("--", 0) == 0 && option.size() > 2) option.erase(0, 1);
        auto is = [&option](const char* name) { return option == name; };
        auto starts = [&option](const char* prefix) { return option.rfind(prefix, 0) == 0; };
        if (std::any_of(std::begin(kQtOptionsWithValue), std::end(kQtOptionsWithValue), is) && i + 1 < argc &&
            argv[i + 1]) {
            ++i;
            continue;
        }
        if (std::any_of(std::begin(kQtFlags), std::end(kQtFlags), is) ||
            std::any_of(std::begin(kQtOptionsWithEquals), std::end(kQtOptionsWithEquals), starts))
            continue;
        left.emplace_back(argv[i]);
    }
    return left;
}

// The application object. An exception thrown while an event is delivered
// (Qt's own code out of memory while a dialog's name completer works, say)
// stops here, at that event: unwound through Qt's event loops and dialogs it
// would leave them half torn down, and the next window shown would take one
// as its parent. The event is left undone, the failure written to standard
// error and, for memory, told in one message once the event loop is back;
// the dialog or window goes on.
// Qt hands parts of its painting (the conversion of a large image) to the
// threads of its global pool and waits for them. A thread the pool could not
// start then (in the last megabytes of memory) would leave the window
// waiting for good, whatever the work under way: every thread of the pool is
// started now, while there is room, and kept for the life of the program.
void keepPaintThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    // Each task holds its thread until every one has started, so that each
    // runs on a thread of its own.
    static QSemaphore started, go, done;
    for (int i = 0; i < threads; ++i)
        pool->start([] {
            started.release();
            go.acquire();
            done.release();
        });
    started.acquire(threads);
    go.release(threads);
    done.acquire(threads);
}

class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const int type = event ? static_cast<int>(event->type()) : 0;
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc& e) {
            eventFailed(type, e.what(), true);
        } catch (const std::exception& e) {
            eventFailed(type, e.what(), false);
        } catch (...) {
            eventFailed(type, "unexpected exception", false);
        }
        return false;
    }

private:
    static void eventFailed(int type, const char* what, bool memory) noexcept {
        std::fprintf(stderr, "event %d: %s\n", type, what);
        // One message for failures that come together: none while one is
        // waiting or shown. The memory kept aside is let go of at once, so
        // that the message can be posted and, once the event loop is back,
        // shown with its prepared text.
        static bool told = false;
        if (!memory || told) return;
        told = true;
        ui::letGoOfMemoryReserve();
        try {
            QTimer::singleShot(0, [] {
                ui::memoryMessage("! Error", inputOutOfMemory());
                told = false;
            });
        } catch (...) {
            told = false;
            ui::memoryMessageLost("! Error");
            ui::keepMemoryReserve();
        }
    }
    // Made at start-up (the application object's): the heap may have
    // nothing left for it when it is shown.
    static const std::string& inputOutOfMemory() {
        static const std::string text = "Not enough memory for the last input: it was left undone. Save your work.";
        return text;
    }

public:
    // Prepares what is shown when memory runs out (before it can).
    static void prepareMessages() { (void)inputOutOfMemory(); }
};

class QtFrontend : public detail::Frontend {
public:
    // The run time is a static object: this runs during static destruction,
    // when Qt's own globals may be gone. The application object is left to
    // the end of the process.
    ~QtFrontend() override { (void)app_.release(); }

    bool start(int argc, char** argv) override {
        if (QApplication::instance()) return true;
        applicationArgv_ = argv;
        static int argcKeep = 1;
        static char name[] = "ionvale";
        static char* argvFallback[] = {name, nullptr};
        char** av = argvFallback;
        if (argc > 0 && argv) {
            argcKeep = argc;
            av = argv;
        }
        app_ = std::make_unique<Application>(argcKeep, av);
        Application::prepareMessages();
        keepPaintThreads();
        app_->setStyleSheet(QString::fromUtf8(kStyleSheet));
        installBusyFilter(*app_);
        // The product's name for the desktop (and for a window whose title is
        // empty); panel titles stay as the program sets them.
        QCoreApplication::setOrganizationName(QStringLiteral("Ionvale"));
        QCoreApplication::setApplicationName(QStringLiteral("Ionvale"));
        QGuiApplication::setDesktopFileName(QStringLiteral("ionvale"));
        return true;
    }

    std::vector<std::string> programArguments(int argc, char** argv) override {
        // Qt took its own options out of the arguments it was started with;
        // before it starts, its table of options tells what it will take.
        if (!app_ || !argv || argv != applicationArgv_) return argumentsLeftByQt(argc, argv);
        std::vector<std::string> arguments;
        const QStringList left = QCoreApplication::arguments();
        for (qsizetype i = 1; i < left.size(); ++i) arguments.push_back(left[i].toStdString());
        return arguments;
    }

    int run() override {
        if (pendingQuit_) {
            pendingQuit_ = false;
            return quitCode_;
        }
        QEventLoop loop;
        loops_.push_back(&loop);
        loop.exec();
        loops_.pop_back();
        return quitCode_;
    }

    void quit(int code) override {
        // The windows' places are kept for the next start.
        for (auto& [handle, panel] : detail::panels())
            if (PanelView* v = viewOf(*panel)) v->rememberGeometry();
        quitCode_ = code;
        if (loops_.empty()) pendingQuit_ = true;
        else loops_.back()->exit(code);
    }

    void processEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
    void processDraw() override {
        showWaitingViews();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void busyEnded() override { showWaitingViewsSoon(); }

    // A panel's widgets are made when it is first shown (or asked for):
    // until then the run time's state is all there is, and the views made
    // later start from it. The program loads thirty panels and shows one at
    // start-up, so this is most of the start-up's work saved.
    void panelCreated(Panel& p) override { p.frontendData = nullptr; }

    void panelDestroyed(Panel& p) override {
        delete viewOf(p);
        p.frontendData = nullptr;
        for (auto& c : p.controls) c->frontendData = nullptr;
    }

    void panelChanged(Panel& p, Change what) override {
        PanelView* v = viewOf(p);
        if (!v) {
            const bool shows = (what == Change::PanelVisible || what == Change::PanelPopup) && p.visible;
            if (!shows) return;
            v = ensurePanelView(p);
        }
        if (v) v->sync(p, what);
    }

    void controlChanged(Panel&, Control& c, Change what, int a, int b, int cc, int d) override {
        ControlView* v = viewOf(c);
        if (!v) return;
        if (isBusy() && v->showsLater(what)) {
            v->changedMeanwhile(c, what, a);
            showLater(*v);
            return;
        }
        v->sync(c, what, a, b, cc, d);
    }

    void menuChanged(detail::MenuBar& bar, int item) override {
        Panel* p = detail::findPanel(bar.panel);
        if (p && viewOf(*p)) viewOf(*p)->syncMenu(bar, item);
    }

    void messagePopup(const std::string& title, const std::string& text) override {
        qtMessagePopup(title, text);
    }
    int confirmPopup(const std::string& title, const std::string& text) override {
        return qtConfirmPopup(title, text, QtConfirmDefault::Yes);
    }
    int confirmPopupDefaultNo(const std::string& title, const std::string& text) override {
        return qtConfirmPopup(title, text, QtConfirmDefault::No);
    }
    int promptPopup(const std::string& title, const std::string& text, std::string& response,
                    int maxLength) override {
        return qtPromptPopup(title, text, response, maxLength);
    }
    int fileSelectPopup(const std::string& directory, const std::string& spec,
                        const std::string& typeList, const std::string& title, int mode,
                        std::string& path) override {
        return qtFileSelectPopup(directory, spec, typeList, title, mode, path);
    }
    int multiFileSelectPopup(const std::string& directory, const std::string& spec,
                             const std::string& typeList, const std::string& title,
                             std::vector<std::string>& paths) override {
        return qtMultiFileSelectPopup(directory, spec, typeList, title, paths);
    }
    void helpPopup(const std::string& title, const std::string& text) override {
        qtHelpPopup(title, text);
    }

    bool mouseState(Panel& p, int& x, int& y, bool& left, bool& right) override {
        PanelView* v = ensurePanelView(p);
        if (!v || !v->content()) return false;
        QPoint pt = v->content()->mapFromGlobal(QCursor::pos());
        x = pt.x();
        y = pt.y();
        Qt::MouseButtons b = QGuiApplication::mouseButtons();
        left = b & Qt::LeftButton;
        right = b & Qt::RightButton;
        return true;
    }

    void setMouseCursor(int shape) override {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        Qt::CursorShape s = Qt::ArrowCursor;
        switch (shape) {
            case CURSOR_HSIZE: s = Qt::SizeHorCursor; break;
            case CURSOR_VSIZE: s = Qt::SizeVerCursor; break;
            case CURSOR_CROSS: s = Qt::CrossCursor; break;
            case CURSOR_HOURGLASS: s = Qt::WaitCursor; break;
            default: return;
        }
        QGuiApplication::setOverrideCursor(QCursor(s));
    }

    // Prints the panel's picture as shown, scaled to the page. The dialog
    // offers the printers of the system and printing to a PDF file; it is
    // shown when asked for and whenever there is no default printer.
    int printPanel(Panel& p, int showDialog, const std::string& pdfFile, std::string& pdfPrinted) override {
        PanelView* v = ensurePanelView(p);
        if (!v || !v->content()) return UI_ERR_NO_SUCH_PANEL;
        QPixmap shot = v->content()->grab();
        QPrinter printer(QPrinter::HighResolution);
        // The document's name is the proposed file's, without a folder: the
        // dialog builds the PDF file it offers from it.
        const QString proposed = QString::fromStdString(pdfFile);
        printer.setDocName(proposed.isEmpty() ? QString::fromStdString(p.name) : QFileInfo(proposed).completeBaseName());
        printer.setPageOrientation(shot.width() > shot.height() ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
        if (!printToFile().empty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(printToFile()));
        } else if (showDialog || QPrinterInfo::defaultPrinter().isNull()) {
            // Without a printer the PDF file is the destination: it starts as
            // the proposed one. With printers, a printer stays the first
            // choice and the file box still holds the proposed file.
            if (!proposed.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) printer.setOutputFileName(proposed);
            HeldDialog dialog(new QPrintDialog(&printer, v->frame()));
            dialog->setWindowTitle(QStringLiteral("Print"));
            if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")); file && !proposed.isEmpty())
                file->setText(proposed);
            if (!dialog.accepted()) return UI_OK;
            if (printer.outputFormat() == QPrinter::PdfFormat) pdfPrinted = printer.outputFileName().toStdString();
        }
        QPainter painter;
        if (!painter.begin(&printer)) return UI_ERR_PRINT;
        QRect page = painter.viewport();
        QSize size = shot.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(page.topLeft(), size), shot);
        return painter.end() ? UI_OK : UI_ERR_PRINT;
    }

    // Settings kept across starts: "Ionvale/Ionvale.ini" in the user's
    // configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    bool storedSetting(const std::string& key, std::string& value) override {
        const QVariant v = userSettings().value(QString::fromStdString(key));
        if (!v.isValid()) return false;
        value = v.toString().toStdString();
        return true;
    }
    void storeSetting(const std::string& key, const std::string& value) override {
        QSettings settings = userSettings();
        settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    }

private:
    static QSettings userSettings() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ionvale"),
                         QStringLiteral("Ionvale"));
    }

    std::unique_ptr<QApplication> app_;
    char** applicationArgv_ = nullptr;
    std::vector<QEventLoop*> loops_;
    int quitCode_ = 0;
    bool pendingQuit_ = false;
};

}  // namespace

PanelView* viewOf(const Panel& p) { return static_cast<PanelView*>(p.frontendData); }

PanelView* ensurePanelView(Panel& p) {
    if (PanelView* v = viewOf(p)) return v;
    if (!QApplication::instance()) return nullptr;
    QWidget* parentWindow = nullptr;
    if (p.parent) {
        Panel* parent = detail::findPanel(p.parent);
        PanelView* pv = parent ? ensurePanelView(*parent) : nullptr;
        if (pv) parentWindow = pv->frame();
    }
    auto* v = new PanelView(p, parentWindow);
    p.frontendData = v;
    // The tables' scrolling and active cells as they stand.
    for (auto& c : p.controls) {
        ControlView* cv = viewOf(*c);
        if (!cv) continue;
        if (c->kind == KIND_TABLE) {
            cv->sync(*c, Change::TableScroll, 0, 0, 0, 0);
            cv->sync(*c, Change::TableActive, 0, 0, 0, 0);
        }
    }
    return v;
}
ControlView* viewOf(const Control& c) { return static_cast<ControlView*>(c.frontendData); }

}  // namespace ivale::ui::qt

namespace ivale::ui {

void installQtFrontend() { detail::installFrontend(std::make_unique<qt::QtFrontend>()); }

QWidget* qtControlWidget(int panel, int ctrl) {
    detail::Panel* p;
    detail::Control* c;
    if (detail::lookup(panel, ctrl, p, c) != UI_OK) return nullptr;
    qt::ensurePanelView(*p);
    qt::ControlView* v = qt::viewOf(*c);
    return v ? v->widget() : nullptr;
}

void setQtPrintToFile(const std::string& pdfPath) { qt::printToFile() = pdfPath; }

QWidget* qtPanelWidget(int panel) {
    detail::Panel* p = detail::findPanel(panel);
    if (!p) return nullptr;
    qt::PanelView* v = qt::ensurePanelView(*p);
    return v ? v->content() : nullptr;
}

}  // namespace ivale::ui
