// The Qt front end, offscreen: every panel of the program's resource files
// builds, a double survives the widget exactly, cursors drag and snap, and a
// 2,000,001-point graph renders.
#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "platform/ui/qt/qt_views.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/resource_parser.h"
#include "tests/pacing_clock.h"
#include "tests/qt_modal.h"
#include "ui_fixture.h"

namespace ui = ivale::ui;

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ui::installQtFrontend(); }
};
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Turns the event loop until `done` holds (or a minute passed: a fault).
template <class Done>
bool turnUntil(Done done) {
    QElapsedTimer guard;
    guard.start();
    while (!done() && guard.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
}  // namespace

// Qt hands the conversion of a large image to the threads of its global
// pool and waits for them: the front end started them all when it started,
// so painting starts no thread (one it could not start in the last
// megabytes of memory would leave the window waiting for good).
TEST_F(UiTest, PaintingStartsNoThread) {
    auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto before = threads();
    QImage image(2048, 1024, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32, QImage::Format_Grayscale8}) {
        const QImage converted = image.convertToFormat(format);
        EXPECT_EQ(converted.size(), image.size());
    }
    EXPECT_EQ(threads(), before);
}

// Iterates the panels each resource file declares, so the test grows with them.
TEST_F(UiTest, EveryPanelOfTheProgramsResourceFilesBuilds) {
    int files = 0;
    for (const char* name : {"model.uir", "KEMODEL.UIR"}) {
        const std::string path = std::string(IVALE_SOURCE_DIR) + "/resources/" + name;
        if (!std::filesystem::exists(path)) {
            std::printf("%s does not exist yet; skipped\n", path.c_str());
            continue;
        }
        ++files;
        ui::res::ResourceFile f;
        ui::res::ParseError e;
        ASSERT_TRUE(ui::res::parseResourceFile(path, f, e)) << e.message();
        // This test links no program code: its callbacks stay unbound here.
        ui::test::setUnknownCallbacksAllowed(true);
        for (const auto& decl : f.panels) {
            const int p = ui::loadPanel(0, path, decl.id);
            ASSERT_GT(p, 0) << name << " panel " << decl.name;
            EXPECT_EQ(ui::displayPanel(p), 0);
            for (const auto& c : decl.controls) {
                if (c.kind != ui::KIND_TIMER) {
                    EXPECT_NE(ui::qtControlWidget(p, c.id), nullptr) << decl.name << "_" << c.name;
                }
            }
            settle();
            ui::hidePanel(p);
        }
        ui::test::setUnknownCallbacksAllowed(false);
        ui::test::resetPanels();
        settle();
    }
    if (files == 0) GTEST_SKIP() << "no resource files in resources/ yet";
}

TEST_F(UiTest, NumericDoubleSurvivesTheWidgetExactly) {
    const int p = load(MAIN);
    ui::displayPanel(p);
    auto* edit = qobject_cast<QLineEdit*>(ui::qtControlWidget(p, MAIN_DBL));
    ASSERT_NE(edit, nullptr);
    const double v = 0.1 + 0.2;  // 0.30000000000000004
    ui::setCtrlVal(p, MAIN_DBL, v);
    settle();
    EXPECT_EQ(edit->text(), "0.30");  // shown with precision 2
    // The user enters and leaves the box without typing: nothing changes.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    emit edit->editingFinished();
    settle();
    double back = 0;
    ui::getCtrlVal(p, MAIN_DBL, back);
    EXPECT_EQ(back, v);
    EXPECT_TRUE(calls().empty());

    // A typed value lands exactly as typed, and commits.
    edit->selectAll();
    QTest::keyClicks(edit, "-1.2345678901234567");
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    ui::getCtrlVal(p, MAIN_DBL, back);
    EXPECT_EQ(back, -1.2345678901234567);
    EXPECT_EQ(edit->text(), "-1.23");
    EXPECT_EQ(eventsOf(MAIN_DBL), (std::vector<int>{ui::EVENT_VAL_CHANGED, ui::EVENT_COMMIT}));

    // Out of range: coerced to the maximum, and said; not a number: the
    // value stays.
    std::string coerced;
    ivale::testing::whenModalOf<QMessageBox>([&coerced](QMessageBox* box) {
        coerced = box->text().toStdString();
        box->accept();
    });
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    ui::getCtrlVal(p, MAIN_DBL, back);
    EXPECT_EQ(back, 5.0);
    EXPECT_EQ(edit->text(), "5.00");
    EXPECT_NE(coerced.find("The value 12 is outside what this box takes"), std::string::npos) << coerced;
    EXPECT_NE(coerced.find("it was taken as 5.00"), std::string::npos) << coerced;
    // Text that is no number: a message says why, and the value stays.
    for (const char* typed : {"abc", "0,5"}) {
        SCOPED_TRACE(typed);
        std::string said;
        ivale::testing::whenModalOf<QMessageBox>([&said](QMessageBox* box) {
            said = box->text().toStdString();
            box->accept();
        });
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        settle();
        ui::getCtrlVal(p, MAIN_DBL, back);
        EXPECT_EQ(back, 5.0);
        EXPECT_EQ(edit->text(), "5.00");
        EXPECT_EQ(said, std::string("\"") + typed + "\" was not taken: " +
                            (typed[0] == 'a' ? "it is not a number." : "numbers are typed with a decimal point, not a comma (0.5).") +
                            " The value stays 5.00.");
    }
}

// While long work runs, numbers, text boxes and graphs show their changes
// when the views catch up (a redraw asked for, or the pace of the work),
// all of them at once and each view then in line with its control: lines
// put at the top and the end, lines replaced and deleted, a value. The pace
// is kept on a clock the test holds: nothing waiting is shown before the
// pause after the last showing is over on it, and everything waiting is
// shown, together, at the next turns of the event loop once it is. A graph
// given more traces than it shows at once shows the newest of them during
// the work and every one, in its order, once the work has ended. Outside
// long work a change is shown at once.
TEST_F(UiTest, DuringLongWorkViewsCatchUpWithTheirControlsTogether) {
    ivale::testing::PacingClockHeld clock;
    const int p = load(MAIN), g = load(GRAPHS);
    ui::displayPanel(p);
    ui::displayPanel(g);
    settle();
    auto* log = qobject_cast<QPlainTextEdit*>(ui::qtControlWidget(p, MAIN_LOG));
    auto* number = qobject_cast<QLineEdit*>(ui::qtControlWidget(p, MAIN_DBL));
    auto* graph = qobject_cast<QCustomPlot*>(ui::qtControlWidget(g, GRAPHS_TRACE));
    ASSERT_TRUE(log && number && graph);
    auto lines = [&] {
        int n = 0;
        ui::getNumTextBoxLines(p, MAIN_LOG, n);
        QString all;
        for (int i = 0; i < n; ++i) {
            std::string line;
            ui::getTextBoxLine(p, MAIN_LOG, i, line);
            all += (i ? "\n" : "") + QString::fromStdString(line);
        }
        return all;
    };
    for (const char* line : {"one", "two", "three"}) ui::insertTextBoxLine(p, MAIN_LOG, -1, line);
    ASSERT_EQ(log->toPlainText(), lines());

    ui::beginBusy(p, MAIN_STOP);
    // A showing asked for: the next one the pace allows is a gap later.
    ui::setCtrlVal(p, MAIN_DBL, 0.5);
    ui::processDrawEvents();
    ASSERT_EQ(number->text(), "0.50");
    struct Step {
        const char* name;
        void (*change)(int panel);
    };
    const Step steps[] = {
        {"lines at the top and the end",
         [](int panel) {
             for (int i = 0; i < 5; ++i) ui::insertTextBoxLine(panel, MAIN_LOG, 0, "top " + std::to_string(i));
             for (int i = 0; i < 4; ++i) ui::insertTextBoxLine(panel, MAIN_LOG, -1, "end " + std::to_string(i));
             ui::insertTextBoxLine(panel, MAIN_LOG, 0, "top again");
         }},
        {"a line replaced, one deleted, one put in the middle",
         [](int panel) {
             ui::replaceTextBoxLine(panel, MAIN_LOG, 2, "replaced");
             ui::deleteTextBoxLine(panel, MAIN_LOG, 4);
             ui::insertTextBoxLine(panel, MAIN_LOG, 3, "middle");
         }},
        {"the whole text", [](int panel) { ui::resetTextBox(panel, MAIN_LOG, "new\ntext"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const QString before = log->toPlainText();
        step.change(p);
        settle();
        EXPECT_EQ(log->toPlainText(), before) << "shown before the views caught up";
        ui::processDrawEvents();
        EXPECT_EQ(log->toPlainText(), lines());
    }
    // The pace: a value and a line wait until the gap after the last
    // showing is over on the clock, and then show together.
    ui::setCtrlVal(p, MAIN_DBL, 1.5);
    ui::insertTextBoxLine(p, MAIN_LOG, 0, "paced");
    clock.moveOn(ui::qt::kShowGapMs - 1);
    settle();
    EXPECT_EQ(number->text(), "0.50") << "shown before the pause was over";
    EXPECT_NE(log->toPlainText(), lines());
    clock.moveOn(1);
    EXPECT_TRUE(turnUntil([&] { return number->text() == "1.50"; })) << "never shown once the pause was over";
    EXPECT_EQ(log->toPlainText(), lines());

    // Forty traces, each at its own level: the newest sixteen are shown.
    for (int i = 0; i < 40; ++i) {
        const double level[2] = {double(i), double(i)};
        ASSERT_GT(ui::plotY(g, GRAPHS_TRACE, level, 2, ui::PLOT_THIN_LINE, ui::COLOR_BLUE), 0);
    }
    ui::processDrawEvents();
    ASSERT_EQ(graph->plottableCount(), 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(graph->graph(k)->data()->at(0)->value, 24.0 + k) << k;

    ui::endBusy();
    settle();
    ASSERT_EQ(graph->plottableCount(), 40);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(graph->graph(k)->data()->at(0)->value, double(k)) << k;
    ui::setCtrlVal(p, MAIN_DBL, -2.25);
    ui::insertTextBoxLine(p, MAIN_LOG, 0, "at once");
    EXPECT_EQ(number->text(), "-2.25");
    EXPECT_EQ(log->toPlainText(), lines());
}

// Long work's pace starts again on a clock set anew: a pause read on the
// clock before it (an hour into a session) keeps nothing waiting on the new
// one.
TEST_F(UiTest, LongWorksPaceStartsAgainOnAClockSetAnew) {
    const int p = load(MAIN);
    ui::displayPanel(p);
    settle();
    auto* number = qobject_cast<QLineEdit*>(ui::qtControlWidget(p, MAIN_DBL));
    ASSERT_NE(number, nullptr);
    ui::beginBusy(p, MAIN_STOP);
    {
        ivale::testing::PacingClockHeld before;
        before.moveOn(3600000);
        ui::setCtrlVal(p, MAIN_DBL, 0.5);
        ui::processDrawEvents();
        ASSERT_EQ(number->text(), "0.50");
    }
    ivale::testing::PacingClockHeld clock;
    ui::setCtrlVal(p, MAIN_DBL, 1.5);
    clock.moveOn(ui::qt::kShowGapMs);
    EXPECT_TRUE(turnUntil([&] { return number->text() == "1.50"; })) << "still waiting on the clock before";
    ui::endBusy();
    settle();
}

TEST_F(UiTest, ADimmedCheckBoxShowsItsTextDimmed) {
    const int p = load(MAIN);
    ui::displayPanel(p);
    auto* box = qobject_cast<QCheckBox*>(ui::qtControlWidget(p, MAIN_STOP));
    ASSERT_NE(box, nullptr);
    // The darkest pixel of the label, right of the tick box.
    auto darkestOfText = [box] {
        settle();
        const QImage image = box->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() / 3; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    const int live = darkestOfText();
    ui::setCtrlAttribute(p, MAIN_STOP, ui::ATTR_DIMMED, 1);
    settle();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_NE(box->palette().color(QPalette::Disabled, QPalette::WindowText),
              box->palette().color(QPalette::Active, QPalette::WindowText));
    const int dimmed = darkestOfText();
    EXPECT_GT(dimmed, live + 40) << "live " << live << ", dimmed " << dimmed;
    ui::setCtrlAttribute(p, MAIN_STOP, ui::ATTR_DIMMED, 0);
    EXPECT_EQ(darkestOfText(), live);
}

// The caption drawn above a labelled box is dimmed with the box, and looks it.
TEST_F(UiTest, ADimmedBoxShowsItsCaptionDimmed) {
    const int p = load(MAIN);
    ui::displayPanel(p);
    QWidget* box = ui::qtControlWidget(p, MAIN_DBL);
    ASSERT_NE(box, nullptr);
    auto* caption = box->parentWidget()->findChild<QLabel*>("DBL.caption");
    ASSERT_NE(caption, nullptr);
    auto darkest = [caption] {
        settle();
        const QImage image = caption->grab().toImage();
        int value = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) value = std::min(value, qGray(image.pixel(x, y)));
        return value;
    };
    const int live = darkest();
    ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_DIMMED, 1);
    EXPECT_FALSE(caption->isEnabled());
    EXPECT_GT(darkest(), live + 40) << "live " << live;
    ui::setCtrlAttribute(p, MAIN_DBL, ui::ATTR_DIMMED, 0);
    EXPECT_TRUE(caption->isEnabled());
    EXPECT_EQ(darkest(), live);
}

TEST_F(UiTest, TableCellsKeepTheirValueThroughTheView) {
    const int p = load(TABLES);
    ui::displayPanel(p);
    auto* view = qobject_cast<QTableView*>(ui::qtControlWidget(p, TABLES_RESULTS));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 1000);
    ui::setTableCellVal(p, TABLES_RESULTS, {3, 2}, 1.0 / 3.0);
    const QModelIndex i = view->model()->index(2, 1);
    EXPECT_EQ(view->model()->data(i).toString(), "0.333");
    // An edit that leaves the shown text as it was keeps the very value.
    view->model()->setData(i, "0.333");
    double d = 0;
    ui::getTableCellVal(p, TABLES_RESULTS, {3, 2}, d);
    EXPECT_EQ(d, 1.0 / 3.0);
    EXPECT_TRUE(view->model()->setData(i, "0.25"));
    ui::getTableCellVal(p, TABLES_RESULTS, {3, 2}, d);
    EXPECT_EQ(d, 0.25);
    EXPECT_EQ(calls().back().event, ui::EVENT_COMMIT);
    EXPECT_EQ(calls().back().d1, 3);
    EXPECT_EQ(calls().back().d2, 2);
    // Column 1 is an indicator column.
    EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(UiTest, CursorDragSnapsAndCommitsOnRelease) {
    const int p = load(GRAPHS);
    ui::displayPanel(p);
    std::vector<double> y(101);
    for (int i = 0; i <= 100; ++i) y[i] = i % 2 ? 1.0 : 0.0;
    ui::plotY(p, GRAPHS_TRACE, y.data(), 101, ui::PLOT_THIN_LINE, ui::COLOR_WHITE);
    ui::setGraphCursor(p, GRAPHS_TRACE, 1, 20.0, 0.0);
    auto* plot = qobject_cast<QCustomPlot*>(ui::qtControlWidget(p, GRAPHS_TRACE));
    ASSERT_NE(plot, nullptr);
    plot->replot();
    settle();
    calls().clear();
    const QPoint from(int(plot->xAxis->coordToPixel(20.0)), int(plot->yAxis->coordToPixel(0.5)));
    const QPoint to(int(plot->xAxis->coordToPixel(55.2)), int(plot->yAxis->coordToPixel(0.9)));
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), plot->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, to);
    double x = 0, yy = 0;
    ui::getGraphCursor(p, GRAPHS_TRACE, 1, x, yy);
    EXPECT_EQ(x, 55.0);  // snapped onto a point of the trace
    EXPECT_EQ(yy, 1.0);
    auto ev = eventsOf(GRAPHS_TRACE);
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back(), ui::EVENT_COMMIT);
    EXPECT_EQ(std::count(ev.begin(), ev.end(), ui::EVENT_COMMIT), 1);
}

TEST_F(UiTest, TwoMillionPointGraphRendersToAPng) {
    const int p = load(GRAPHS);
    ui::displayPanel(p);
    const int n = 2000001;
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i) y[i] = static_cast<float>(std::sin(i * 1e-4) + 0.2 * std::sin(i * 0.37));
    ASSERT_GT(ui::plotY(p, GRAPHS_TRACE, y.data(), n, ui::PLOT_THIN_LINE, ui::COLOR_YELLOW), 0);
    auto* plot = qobject_cast<QCustomPlot*>(ui::qtControlWidget(p, GRAPHS_TRACE));
    ASSERT_NE(plot, nullptr);
    settle();
    double lo = 0, hi = 0;
    ui::getAxisRange(p, GRAPHS_TRACE, ui::AXIS_X, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, n - 1.0);
    EXPECT_EQ(plot->xAxis->range().upper, n - 1.0);

    QTemporaryDir dir;
    const QString png = dir.filePath("graph.png");
    ASSERT_TRUE(plot->savePng(png, 800, 500));
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    std::set<QRgb> colours;
    int yellow = 0;
    for (int yy = 0; yy < img.height(); ++yy)
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = img.pixel(x, yy);
            colours.insert(c);
            if (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80) ++yellow;
        }
    EXPECT_GT(colours.size(), 5u);
    EXPECT_GT(yellow, 2000);  // the trace covers a good part of the plot area
}
