// Every panel of both resource files, opened as a user opens it, on a
// laptop screen under the Qt front end (offscreen): the window fits the
// screen, every visible control lies where it can be seen (inside the panel,
// or inside the area its scroll bars reach), no two controls cover each
// other (a decoration the resource file puts behind others excepted), texts
// fit their boxes, buttons, rings, table headers and cells (cells holding a
// measured value), and no text is drawn below the platform's smallest
// readable font size; with the main window maximized, as the program shows
// it, and at its smallest normal size.
//
// The screen comes from the build: IVALE_LAYOUT_SCREEN_WIDTH x
// IVALE_LAYOUT_SCREEN_HEIGHT device pixels at IVALE_LAYOUT_SCALE (1 for a
// 1280 x 800 laptop, 1.5 for 150 % scaling on 1600 x 1000), less a desktop
// bar of IVALE_LAYOUT_DESKTOP_BAR device pixels along it (the screen the
// windows get), with a title bar and borders around every window as a
// desktop draws them. A panel that fits that screen is shown whole, without
// scroll bars.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <qcustomplot.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "analysis/wave_panel.h"
#include "shared/panels.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "kemodel_uir.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/runtime.h"
#include "platform/ui/ui.h"
#include "tests/qt_program.h"
#include "shared/wavefit_state.h"

namespace ivale {
namespace {

constexpr int FRAME_TOP = 30, FRAME_SIDE = 2;   // title bar and borders of a desktop window

// Describes the screen to the offscreen platform before the application
// object exists: its size in device pixels, the scale factor and the frame
// that every window gets.
void describeScreen() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ivale_layout_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path config = dir / "screen.json";
    std::ofstream(config) << "{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": "
                          << IVALE_LAYOUT_SCREEN_WIDTH << ", \"height\": "
                          << IVALE_LAYOUT_SCREEN_HEIGHT - IVALE_LAYOUT_DESKTOP_BAR
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}],"
                          << " \"windowFrameMargins\": {\"left\": " << FRAME_SIDE << ", \"top\": " << FRAME_TOP
                          << ", \"right\": " << FRAME_SIDE << ", \"bottom\": " << FRAME_SIDE << "}}\n";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    setenv("QT_SCALE_FACTOR", IVALE_LAYOUT_SCALE, 1);
}

void settle() {
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
}

// Answers the program's own questions and messages (not the panels) while a
// panel is opened, so that opening never waits for a person.
class PopupAnswerer {
public:
    PopupAnswerer() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

QAction* menuAction(const QString& menu, const QString& item) {
    QWidget* main = ui::qtPanelWidget(panelHandle)->window();
    auto* window = qobject_cast<QMainWindow*>(main);
    if (!window) return nullptr;
    for (QAction* m : window->menuBar()->actions()) {
        if (!m->menu() || m->text().remove('&') != menu) continue;
        for (QAction* a : m->menu()->actions())
            if (a->text().remove(QLatin1Char('&')).startsWith(item)) return a;
    }
    return nullptr;
}

// How a user opens a panel: a button of a panel, a menu item, or (for the
// panels the program shows by itself during work) the program's call.
struct Opening {
    const char* name;
    int* panel;
    std::function<void()> open;
};

std::function<void()> click(int* panel, int control) {
    return [panel, control] {
        auto* b = qobject_cast<QAbstractButton*>(ui::qtControlWidget(*panel, control));
        ASSERT_NE(b, nullptr) << "no button " << control;
        ASSERT_TRUE(b->isEnabled()) << "button " << control << " is dimmed";
        b->click();
    };
}

std::function<void()> menu(const char* title, const char* item) {
    return [title, item] {
        QAction* a = menuAction(title, item);
        ASSERT_NE(a, nullptr) << title << " > " << item;
        a->trigger();
    };
}

std::function<void()> shown(int* panel) {
    return [panel] { ui::displayPanel(*panel); };
}

const std::vector<Opening>& openings() {
    static const std::vector<Opening> list = {
        {"main", &panelHandle, shown(&panelHandle)},
        {"file information", &panelHandleFileInfo, menu("File", "File Information")},
        {"stimulus", &panelHandleStim, click(&panelHandle, MAIN_STIMBUTTON)},
        {"message", &panelHandleMessage, shown(&panelHandleMessage)},
        {"analysis", &panelHandleAn, click(&panelHandle, MAIN_ANALYSISBUTTON)},
        {"waveform average", &panelHandleWave, menu("Analysis", "Waveform average...")},
        {"single channel", &panelHandleSC, menu("Tools", "Single-Channel Analysis...")},
        {"correlations", &panelHandleCorr, click(&panelHandleSC, SC_CORRELATIONS)},
        {"histogram choice", &panelHandleHisto, click(&panelHandleSC, SC_IMPORTASCII)},
        {"dwell-time import", &panelHandleDWT, click(&panelHandleSC, SC_IMPORTDWT)},
        {"waveform fitting", &panelHandleFitData, click(&panelHandle, MAIN_FITWAVES)},
        {"fit limits", &panelHandleFitParam, click(&panelHandleFitData, FITDATA_FITLIMITS)},
        {"stimulus fit limits", &panelHandleStimFitParam, click(&panelHandleFitData, FITDATA_STIMLIMITS)},
        {"variance", &panelHandleVar, menu("Tools", "Variance...")},
        {"spectrum", &panelHandleSpec, menu("Tools", "Spectrum...")},
        {"dependence", &panelHandleConc, click(&panelHandle, MAIN_DEP1ON)},
        {"series resistance", &panelHandleRC, menu("Tools", "Series Resistance...")},
        {"conductance", &panelHandleConduct, click(&panelHandle, MAIN_CONDUCTSET)},
        {"start state", &panelHandleInitCond, click(&panelHandle, MAIN_STARTSTATE)},
        {"about", &panelHandleAbout, menu("Help", "About")},
        {"filter", &panelHandleNoise, menu("Tools", "Filter...")},
        {"transform", &panelHandleTransform, menu("Analysis", "Transform trace...")},
        {"published models", &panelHandlePubMod, menu("Model", "Published models...")},
        {"q matrix", &panelHandleQ, click(&panelHandle, MAIN_QMATRIX)},
        {"constraints", &panelHandleConstraints, click(&panelHandle, MAIN_CONSTRAINTSET)},
        {"loops", &panelHandleLoop, click(&panelHandle, MAIN_LOOPSET)},
        {"partial read", &panelHandleParse, shown(&panelHandleParse)},
        {"adaptive values", &panelHandleTable, shown(&panelHandleTable)},
        {"dose response", &panelHandleDR, menu("Analysis", "Dose response...")},
        {"rate table", &panelHandleRates, menu("Model", "Rate table editor")},
    };
    return list;
}

// The smallest text the panels may use.
double smallestReadablePoints() {
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    const QFont general = QApplication::font();
    return std::min(small.pointSizeF(), general.pointSizeF() - 1.0);
}

struct Box {
    QRect rect;
    std::string name;
    bool behind;   // a decoration drawn behind the controls
};

std::string str(const QRect& r) {
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d %dx%d)", r.x(), r.y(), r.width(), r.height());
    return text;
}

// The part of the panel a user can bring into view: the whole panel when it
// sits in a scroll area, otherwise what its window shows of it.
QRect reachableArea(QWidget* content) {
    for (QWidget* w = content->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() == content) return content->rect();
    QWidget* window = content->window();
    const QRect shown(content->mapFrom(window, QPoint(0, 0)), window->size());
    QRect visible = content->rect() & shown;
    // a parent panel's frame clips a child panel shown inside it
    for (QWidget* w = content->parentWidget(); w && w != window; w = w->parentWidget())
        visible &= QRect(content->mapFrom(w, QPoint(0, 0)), w->size());
    return visible;
}

void textFits(const QFontMetrics& fm, const QString& text, int room, const std::string& what,
              std::vector<std::string>& faults) {
    if (text.isEmpty()) return;
    const int need = fm.horizontalAdvance(text);
    if (need > room)
        faults.push_back(what + ": \"" + text.toStdString() + "\" needs " + std::to_string(need) + " px, has " +
                         std::to_string(room));
}

void checkTexts(QWidget* w, const std::string& name, double minPoints, std::vector<std::string>& faults) {
    const QFontMetrics fm(w->font());
    if (w->font().pointSizeF() > 0 && w->font().pointSizeF() < minPoints - 0.01)
        faults.push_back(name + ": font of " + std::to_string(w->font().pointSizeF()) + " pt");
    if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString text = label->text();
        if (text.isEmpty()) return;
        const QRect need = fm.boundingRect(QRect(0, 0, w->width(), 100000), Qt::TextWordWrap, text);
        if (need.width() > w->width() || need.height() > w->height())
            faults.push_back(name + ": label \"" + text.toStdString() + "\" needs " + str(need) + ", has " +
                             str(w->rect()));
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (!box->text().isEmpty() && box->sizeHint().width() > w->width())
            faults.push_back(name + ": switch \"" + box->text().toStdString() + "\" needs " +
                             std::to_string(box->sizeHint().width()) + " px, has " + std::to_string(w->width()));
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        textFits(fm, button->text().remove('&'), w->width() - 6, name + " button", faults);
        if (fm.height() > w->height())
            faults.push_back(name + ": button text " + std::to_string(fm.height()) + " px high, box " +
                             std::to_string(w->height()));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = false;
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) textFits(fm, combo->itemText(i), field.width(), name + " ring", faults);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        textFits(fm, edit->text(), w->width() - 6, name + " box", faults);
    } else if (auto* table = qobject_cast<QTableView*>(w)) {
        QAbstractItemModel* m = table->model();
        const QFontMetrics hfm(table->horizontalHeader()->font());
        if (table->horizontalHeader()->isVisible())
            for (int c = 0; c < m->columnCount(); ++c)
                textFits(hfm, m->headerData(c, Qt::Horizontal).toString(), table->columnWidth(c) - 8,
                         name + " header " + std::to_string(c + 1), faults);
        const QFontMetrics cfm(table->font());
        for (int c = 0; c < m->columnCount(); ++c) {
            const int before = static_cast<int>(faults.size());
            // (the first rows stand for the rest: a column's cells share their format)
            for (int r = 0; r < std::min(m->rowCount(), 50) && static_cast<int>(faults.size()) == before; ++r)
                textFits(cfm, m->data(m->index(r, c)).toString(), table->columnWidth(c) - 6,
                         name + " cell " + std::to_string(r + 1) + "," + std::to_string(c + 1), faults);
        }
        if (table->horizontalHeader()->font().pointSizeF() < minPoints - 0.01)
            faults.push_back(name + ": header font of " +
                             std::to_string(table->horizontalHeader()->font().pointSizeF()) + " pt");
    }
}

// Puts a measured value into the first row of every number column that can
// hold it, so that the cell check sees the widest value a column shows in
// use rather than an empty table: a current of some hundred pA, and in the
// analysis results (integrals in pA ms, amplitudes of tens of nA in pA) one
// of five digits before the point.
void showMeasuredValues(int panel, const ui::detail::Control& c) {
    const double MEASURED = c.name == "RESULTS" ? -88500.123456 : -885.123456;
    const ui::detail::TableState& t = *c.table;
    if (t.numRows < 1) ui::insertTableRows(panel, c.id, -1, 1);
    for (int col = 1; col <= t.numCols; ++col) {
        const ui::detail::CellFormat& f = t.cells[0][std::size_t(col - 1)].fmt;
        const bool real = f.dataType == ui::TYPE_FLOAT || f.dataType == ui::TYPE_DOUBLE;
        if (f.cellType == ui::CELL_NUMERIC && real && f.min <= MEASURED && f.max >= MEASURED)
            ui::setTableCellVal(panel, c.id, ui::Cell{1, col}, MEASURED);
    }
    QCoreApplication::processEvents();
}

// Every tick of a graph axis reads differently (the axis range says which
// numbers the graph shows).
void checkTickLabels(QCustomPlot* plot, const std::string& name, std::vector<std::string>& faults) {
    plot->replot();
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        const QVector<QString> labels = axis->tickVectorLabels();
        const std::set<QString> distinct(labels.begin(), labels.end());
        if (distinct.size() < static_cast<size_t>(labels.size()))
            faults.push_back(name + (axis == plot->xAxis ? " x" : " y") + " axis labels repeat: " +
                             QStringList(labels.toList()).join(" ").toStdString());
    }
}

// Every fault of the panel as shown: a window off the screen, a control
// that cannot be brought into view, controls on top of each other, texts
// that do not fit, fonts below the smallest readable size.
std::vector<std::string> layoutFaults(int panel, bool windowOnScreen = true) {
    std::vector<std::string> faults;
    QWidget* content = ui::qtPanelWidget(panel);
    ui::detail::Panel* p = ui::detail::findPanel(panel);
    if (!content || !p) return {"no panel"};
    QWidget* window = content->window();
    if (!window->isVisible()) return {"not shown"};
    const QRect screen = window->screen()->availableGeometry();
    if (windowOnScreen && !screen.contains(window->frameGeometry()))
        faults.push_back("window " + str(window->frameGeometry()) + " off the screen " + str(screen));
    const QRect area = reachableArea(content);
    const double minPoints = smallestReadablePoints();

    std::vector<Box> boxes;
    for (const auto& c : p->controls) {
        QWidget* w = ui::qtControlWidget(panel, c->id);
        if (!w || !w->isVisibleTo(content)) continue;
        if (c->table) showMeasuredValues(panel, *c);
        boxes.push_back({w->geometry(), c->name, c->kind == ui::KIND_DECORATION});
        if (c->kind != ui::KIND_DECORATION && c->kind != ui::KIND_GRAPH && c->kind != ui::KIND_CANVAS)
            checkTexts(w, c->name, minPoints, faults);
        if (auto* plot = qobject_cast<QCustomPlot*>(w)) checkTickLabels(plot, c->name, faults);
        if (auto* caption = content->findChild<QLabel*>(QString::fromStdString(c->name + ".caption"),
                                                        Qt::FindDirectChildrenOnly);
            caption && caption->isVisibleTo(content)) {
            boxes.push_back({caption->geometry(), c->name + " caption", false});
            checkTexts(caption, c->name + " caption", minPoints, faults);
        }
    }
    for (const Box& b : boxes)
        if (!area.contains(b.rect)) faults.push_back(b.name + " " + str(b.rect) + " outside " + str(area));
    // scroll bars only where the panel is larger than the screen's room (the
    // main window excepted: the tests make it smaller on purpose)
    if (auto* scroll = qobject_cast<QScrollArea*>(content->parentWidget() ? content->parentWidget()->parentWidget()
                                                                          : nullptr);
        scroll && panel != panelHandle) {
        const QSize room(screen.width() - 2 * FRAME_SIDE, screen.height() - FRAME_TOP - FRAME_SIDE);
        if (p->height <= room.height() && scroll->verticalScrollBar()->maximum() > 0)
            faults.push_back("the panel, " + std::to_string(p->height) + " px high, scrolls on a screen of " +
                             std::to_string(room.height()) + " px under the title bar (window " +
                             str(window->frameGeometry()) + ")");
        if (p->width <= room.width() && scroll->horizontalScrollBar()->maximum() > 0)
            faults.push_back("the panel, " + std::to_string(p->width) + " px wide, scrolls on a screen of " +
                             std::to_string(room.width()) + " px (window " + str(window->frameGeometry()) + ")");
    }
    // every button says what it does: no two buttons of a panel read the
    // same (glyph buttons of a family, "c", "<", excepted)
    std::map<QString, std::string> buttons;
    for (const auto& c : p->controls) {
        auto* b = qobject_cast<QPushButton*>(ui::qtControlWidget(panel, c->id));
        if (!b || !b->isVisibleTo(content) || b->text().remove('&').size() <= 2) continue;
        const auto [it, added] = buttons.emplace(b->text().remove('&'), c->name);
        if (!added) faults.push_back(c->name + " and " + it->second + " both read \"" + it->first.toStdString() + "\"");
    }
    // sized to its content: no wide empty band along the right or bottom edge
    QRect used;
    for (const Box& b : boxes) used |= b.rect;
    constexpr int EMPTY_BAND = 40;
    if (p->width - used.right() - 1 > EMPTY_BAND || p->height - used.bottom() - 1 > EMPTY_BAND)
        faults.push_back("controls fill " + str(used) + " of a panel of " + std::to_string(p->width) + "x" +
                         std::to_string(p->height));
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[i].behind || boxes[j].behind) continue;
            if (boxes[i].rect.intersects(boxes[j].rect))
                faults.push_back(boxes[i].name + " " + str(boxes[i].rect) + " overlaps " + boxes[j].name + " " +
                                 str(boxes[j].rect));
        }
    return faults;
}

void startLikeTheProgram() {
    describeScreen();
    ASSERT_TRUE(ivale::testing::showMainWindowUnderQt());
    // two states and their link, so that the link's dependence button shows
    setStateSwitch(1, true);
    setStateSwitch(2, true);
    SetKValues();
    SetupModel();
    settle();
}

// Every panel with the main window as the program shows it (maximized) and
// as a desktop may keep it (its normal size, at its smallest): the panels
// opened from it are whole either way.
TEST(IVALE_LAYOUT_SUITE, EveryPanelIsWholeAndReadable) {
    startLikeTheProgram();
    PopupAnswerer answerer;
    QWidget* main = ui::qtPanelWidget(panelHandle)->window();

    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "main window maximized" : "main window at its smallest");
        if (!maximized) {
            ui::setPanelAttribute(panelHandle, ui::ATTR_WINDOW_ZOOM, ui::WINDOW_NORMAL);
            main->showNormal();
            main->resize(main->minimumSize());
            settle();
        }
        for (const Opening& o : openings()) {
            SCOPED_TRACE(o.name);
            o.open();
            settle();
            const std::vector<std::string> faults = layoutFaults(*o.panel);
            std::string all;
            for (size_t i = 0; i < faults.size() && i < 400; ++i) all += "\n  " + faults[i];
            if (faults.size() > 400) all += "\n  ... " + std::to_string(faults.size() - 400) + " more";
            EXPECT_TRUE(faults.empty()) << o.name << " panel:" << all;
            // (the Q matrix closes by its own button, which lets the main panel open it again)
            if (*o.panel == panelHandleQ) click(&panelHandleQ, QMATRIX_CLOSE)();
            if (*o.panel != panelHandle) {
                ui::removePopup(*o.panel);
                ui::hidePanel(*o.panel);
            }
            settle();
        }
    }
}

// The main window can be made smaller than its panel (it scrolls) down to a
// sensible minimum, and a larger window gives its room to the output graph;
// the work panels are windows of their own that can be moved off the main
// graph, while the dialogs the program waits on take all input.
TEST(IVALE_LAYOUT_SUITE, MainWindowResizesAndPanelsStandBesideIt) {
    startLikeTheProgram();
    QWidget* content = ui::qtPanelWidget(panelHandle);
    QWidget* main = content->window();
    const QSize minimum = main->minimumSize();
    EXPECT_GE(minimum.width(), 400);
    EXPECT_LE(minimum.width(), 800);
    EXPECT_GE(minimum.height(), 300);
    EXPECT_LE(minimum.height(), 500);
    EXPECT_GT(main->maximumWidth(), 2000);
    EXPECT_GT(main->maximumHeight(), 2000);

    QWidget* graph = ui::qtControlWidget(panelHandle, MAIN_GRAPH);
    QWidget* run = ui::qtControlWidget(panelHandle, MAIN_RUN);
    QWidget* readout = ui::qtControlWidget(panelHandle, MAIN_CURSORY2);
    int declaredWidth = 0, declaredHeight = 0, graphWidth = 0, graphHeight = 0;
    ui::getPanelAttribute(panelHandle, ui::ATTR_WIDTH, declaredWidth);
    ui::getPanelAttribute(panelHandle, ui::ATTR_HEIGHT, declaredHeight);
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_WIDTH, graphWidth);
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_HEIGHT, graphHeight);
    auto* scroll = qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    main->showNormal();
    for (const QSize& grow : {QSize(0, 0), QSize(150, 60), QSize(40, 0)}) {
        for (int pass = 0; pass < 2; ++pass) {   // the second once the scroll bars are gone
            main->resize(main->size() - scroll->viewport()->size() + QSize(declaredWidth, declaredHeight) + grow);
            settle();
        }
        const QSize extra = content->size() - QSize(declaredWidth, declaredHeight);
        SCOPED_TRACE(std::to_string(extra.width()) + " x " + std::to_string(extra.height()) + " more");
        EXPECT_EQ(extra, grow);
        // (a pixel of rounding at fractional scaling)
        EXPECT_NEAR(graph->width(), graphWidth + extra.width(), 1);
        EXPECT_NEAR(graph->height(), graphHeight + extra.height(), 1);
        EXPECT_GE(run->x(), graph->geometry().right());   // the run controls stay right of the graph
        EXPECT_GT(readout->y(), graph->geometry().bottom());   // the readouts stay under it
        // (a window made larger than the screen on purpose)
        const std::vector<std::string> faults = layoutFaults(panelHandle, false);
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
    // smaller than the panel: scroll bars reach all of it, the graph keeps its size
    main->resize(minimum);
    settle();
    EXPECT_EQ(content->size(), QSize(declaredWidth, declaredHeight));
    EXPECT_NEAR(graph->width(), graphWidth, 1);
    EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    main->showMaximized();
    settle();

    PopupAnswerer answerer;
    const std::vector<std::string> beside = {"stimulus",        "analysis",      "variance",   "spectrum",
                                             "single channel",  "waveform average", "rate table", "waveform fitting",
                                             "q matrix",        "constraints",   "loops"};
    const std::vector<std::string> answered = {"histogram choice", "dwell-time import", "partial read"};
    for (const Opening& o : openings()) {
        const bool isBeside = std::find(beside.begin(), beside.end(), o.name) != beside.end();
        const bool isAnswered = std::find(answered.begin(), answered.end(), o.name) != answered.end();
        if (!isBeside && !isAnswered) continue;
        SCOPED_TRACE(o.name);
        o.open();
        settle();
        QWidget* window = ui::qtPanelWidget(*o.panel)->window();
        EXPECT_TRUE(window->isVisible());
        EXPECT_NE(window, main);
        if (isBeside) {
            EXPECT_EQ(window->windowModality(), Qt::NonModal);
            // moved off the main graph, it stays there and the graph shows
            const QRect graphOnScreen(graph->mapToGlobal(QPoint(0, 0)), graph->size());
            window->move(graphOnScreen.right() + 1, window->y());
            settle();
            EXPECT_FALSE(window->frameGeometry().intersects(graphOnScreen));
            EXPECT_TRUE(graph->isVisible());
        } else {
            EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        }
        ui::removePopup(*o.panel);
        ui::hidePanel(*o.panel);
        settle();
    }
}

// How each panel closes: by its closing control (Done, Return, Close), which
// its window's close box and Alt+F4 must do as well; or not by its window at
// all: the dialogs the program waits on are answered by their own buttons,
// the message panel is hidden by the program, the main window asks before
// quitting (its own tests). A probe is a box whose value the closing control
// reads into the program (the panel's Get...Values).
constexpr int ANSWERED = -1, ASKS = -2;

struct Probe {
    int control;
    double typed;
    std::function<double()> read;
    std::function<void(double)> write;
};

struct Closing {
    const char* name;
    int closer;
    std::optional<Probe> probe;
};

template <class T>
Probe probe(int control, double typed, T& global) {
    return {control, typed, [&global] { return static_cast<double>(global); },
            [&global](double v) { global = static_cast<T>(v); }};
}

const std::vector<Closing>& closings() {
    static const std::vector<Closing> list = {
        {"main", ASKS, {}},
        {"file information", FILEINFO_CLOSE, {}},
        {"stimulus", STIM_CLOSE, probe(STIM_AUTOAMP, 0.125, AutoStepAmplitude)},
        {"message", ANSWERED, {}},
        {"analysis", ANALYSIS_DONE, probe(ANALYSIS_BASELINEPOS, 2.5, baselinepos)},
        {"waveform average", WAVE_DONE, probe(WAVE_BASELINEPOS, 2.5, wavebaselinepos)},
        {"single channel", SC_CLOSE, {}},
        {"correlations", CORR_CLOSE, {}},
        {"histogram choice", ANSWERED, {}},
        {"dwell-time import", ANSWERED, {}},
        {"waveform fitting", FITDATA_DONE, {}},
        {"fit limits", FITPARAM_RETURN, {}},
        {"stimulus fit limits", STIMFITPARAM_RETURN, probe(STIMFITPARAM_MINAMP1, 2e-6, MinAmp1)},
        {"variance", VAR_DONE, probe(VAR_UNITCURRENT, 1.5, var_current)},
        {"spectrum", SPEC_DONE, probe(SPEC_FC1, 123.0, f_cutoff1)},
        {"dependence", CONC_EXIT, {}},
        {"series resistance", RC_DONE, {}},
        {"conductance", CONDUCT_CLOSE, probe(CONDUCT_G1, 12.5, conductance[1])},
        {"start state", INITCOND_CLOSE, probe(INITCOND_P1, 0.75, f_initialconditions[1])},
        {"about", ABOUTBOX_EXIT, {}},
        {"filter", NOISE_DONE, probe(NOISE_STD, 0.375, f_STD)},
        {"transform", TRANSFORM_DONE, probe(TRANSFORM_ADDCONST, 2.5, f_add_constant)},
        {"published models", PUBMOD_CLOSE, {}},
        {"q matrix", QMATRIX_CLOSE, {}},
        {"constraints", CONSTRAINTS_DONE, {}},
        {"loops", LOOP_DONE, {}},
        {"partial read", ANSWERED, {}},
        {"adaptive values", VALUETABLE_CLOSE, {}},
        {"dose response", DR_DONE, probe(DR_EC50BOX, 3e-6, DR_EC50)},
        {"rate table", RATES_QUIT, {}},
    };
    return list;
}

// What closing a panel left: which panels are shown, the current work
// panel, the probe's value.
struct AfterClosing {
    std::vector<int> shown;
    std::string current;
    double probed = 0.0;
    bool operator==(const AfterClosing&) const = default;
};

AfterClosing openAndClose(const Opening& o, const Closing& c, bool byWindow) {
    std::snprintf(currentpanel, sizeof currentpanel, "MN");
    std::snprintf(lastpanel, sizeof lastpanel, "MN");
    if (c.probe) c.probe->write(-1.0);
    o.open();
    settle();
    if (c.probe) ui::setCtrlVal(*o.panel, c.probe->control, c.probe->typed);
    if (byWindow) ui::qtPanelWidget(*o.panel)->window()->close();
    else click(o.panel, c.closer)();
    settle();
    AfterClosing after;
    for (int h = 1; ui::detail::findPanel(h); ++h) {
        int visible = 0;
        ui::getPanelAttribute(h, ui::ATTR_VISIBLE, visible);
        if (visible) after.shown.push_back(h);
    }
    after.current = currentpanel;
    if (c.probe) after.probed = c.probe->read();
    return after;
}

bool windowShown(int panel) {
    int visible = 0;
    ui::getPanelAttribute(panel, ui::ATTR_VISIBLE, visible);
    return visible && ui::qtPanelWidget(panel)->window()->isVisible();
}

// A work panel's window closes as its closing control closes it: the same
// panels shown after it (the panel itself hidden), the same current work
// panel, the panel's values read into the program alike; closing the window
// of a dialog the program waits on does nothing.
TEST(IVALE_LAYOUT_SUITE, EveryPanelClosesByItsWindowAsByItsClosingControl) {
    startLikeTheProgram();
    PopupAnswerer answerer;
    // every panel of both resource files is in the table
    std::set<int> listed;
    for (const Opening& o : openings()) listed.insert(*o.panel);
    for (int h = 1; ui::detail::findPanel(h); ++h)
        EXPECT_TRUE(listed.count(h)) << ui::detail::findPanel(h)->name << " is not in the table of openings";
    ASSERT_EQ(closings().size(), openings().size());

    for (size_t i = 0; i < openings().size(); ++i) {
        const Opening& o = openings()[i];
        const Closing& c = closings()[i];
        ASSERT_STREQ(o.name, c.name);
        SCOPED_TRACE(o.name);
        if (c.closer == ASKS) continue;
        if (c.closer == ANSWERED) {
            o.open();
            settle();
            ASSERT_TRUE(windowShown(*o.panel));
            ui::qtPanelWidget(*o.panel)->window()->close();
            settle();
            EXPECT_TRUE(windowShown(*o.panel)) << "a dialog that must be answered closed by its window";
            ui::removePopup(*o.panel);
            ui::hidePanel(*o.panel);
            settle();
            continue;
        }
        const AfterClosing byControl = openAndClose(o, c, false);
        EXPECT_FALSE(windowShown(*o.panel)) << "the closing control left the panel shown";
        if (c.probe) {
            EXPECT_NEAR(byControl.probed, c.probe->typed, std::fabs(c.probe->typed) * 1e-6);
        }
        const AfterClosing byWindow = openAndClose(o, c, true);
        EXPECT_FALSE(windowShown(*o.panel)) << "the window's close left the panel shown";
        EXPECT_EQ(byWindow.shown, byControl.shown);
        EXPECT_EQ(byWindow.current, byControl.current);
        if (c.probe) {
            EXPECT_NEAR(byWindow.probed, c.probe->typed, std::fabs(c.probe->typed) * 1e-6);
        }
        ui::hidePanel(*o.panel);   // (for the next panel, whatever this one did)
        settle();
    }
}

// A dimmed closing control cannot be clicked: the window's close does nothing
// either.
TEST(IVALE_LAYOUT_SUITE, WindowCloseDoesNothingWhileTheClosingControlIsDimmed) {
    startLikeTheProgram();
    ui::displayPanel(panelHandleConduct);
    settle();
    ui::setCtrlAttribute(panelHandleConduct, CONDUCT_CLOSE, ui::ATTR_DIMMED, 1);
    ui::qtPanelWidget(panelHandleConduct)->window()->close();
    settle();
    EXPECT_TRUE(windowShown(panelHandleConduct));
    ui::setCtrlAttribute(panelHandleConduct, CONDUCT_CLOSE, ui::ATTR_DIMMED, 0);
    ui::qtPanelWidget(panelHandleConduct)->window()->close();
    settle();
    EXPECT_FALSE(windowShown(panelHandleConduct));
}

}  // namespace
}  // namespace ivale
