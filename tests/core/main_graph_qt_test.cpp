// The graphs as the Qt front end draws them (offscreen) describe the trace
// they show: every axis tick reads differently (the empty main graph, a
// spectrum of small values), the main graph's title and y axis name what the
// trace holds, its time axis and the Sweep readout follow every read (the
// whole file and part of a file, through the File menu and its file dialog),
// and Measure reports both cursors from the trace shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <qcustomplot.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "files/datafile_read.h"
#include "files/datafile_state.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "tests/run/three_state_chain.h"
#include "tests/qt_modal.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "singlechannel/variance_state.h"
#include "tests/qt_program.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {

void FxnSpectralMenu(int, int, void*, int);

namespace {

using ui::test::fireEvent;
using ui::test::userSetValue;

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

QCustomPlot* plotOf(int panel, int control) {
    auto* plot = qobject_cast<QCustomPlot*>(ui::qtControlWidget(panel, control));
    if (plot) plot->replot();
    return plot;
}

std::vector<std::string> tickLabels(QCPAxis* axis) {
    std::vector<std::string> labels;
    for (const QString& l : axis->tickVectorLabels()) labels.push_back(l.toStdString());
    return labels;
}

std::string joined(const std::vector<std::string>& labels) {
    std::string all;
    for (const std::string& l : labels) all += " " + l;
    return all;
}

// Every tick of the axis reads differently.
void expectDistinctTicks(QCPAxis* axis, const char* what) {
    const std::vector<std::string> labels = tickLabels(axis);
    EXPECT_GE(labels.size(), 2u) << what;
    EXPECT_EQ(std::set<std::string>(labels.begin(), labels.end()).size(), labels.size())
        << what << " reads" << joined(labels);
}

// The largest number the x axis labels.
double lastTick(QCustomPlot* plot) {
    double last = 0.0;
    for (const std::string& l : tickLabels(plot->xAxis)) last = std::max(last, std::strtod(l.c_str(), nullptr));
    return last;
}

std::string graphTitle(int panel, int control) {
    QWidget* graph = ui::qtControlWidget(panel, control);
    auto* caption = graph->parentWidget()->findChild<QLabel*>(graph->objectName() + ".caption",
                                                             Qt::FindDirectChildrenOnly);
    return caption ? caption->text().toStdString() : std::string("(no title)");
}

std::string boxText(int panel, int control) {
    std::string text;
    ui::getCtrlVal(panel, control, text);
    return text;
}

double boxValue(int panel, int control) {
    double value = 0.0;
    ui::getCtrlVal(panel, control, value);
    return value;
}

QAction* menuAction(const QString& menu, const QString& item) {
    auto* window = qobject_cast<QMainWindow*>(ui::qtPanelWidget(panelHandle)->window());
    if (!window) return nullptr;
    for (QAction* m : window->menuBar()->actions()) {
        if (!m->menu() || m->text().remove('&') != menu) continue;
        for (QAction* a : m->menu()->actions())
            if (a->text().remove('&').startsWith(item)) return a;
    }
    return nullptr;
}

// Chooses a file from the File menu as a user does: the menu item, then
// the path in the file dialog it opens.
void readThroughFileMenu(const QString& item, const std::string& path) {
    QTimer answer;
    answer.setInterval(20);
    bool answered = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // Answered again at every tick while the dialog is still open: an
        // accept that came before the dialog took the name is not lost.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ivale::testing::typeIntoFileDialog(dialog, QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            answered = true;
        }
    });
    answer.start();
    QAction* action = menuAction("File", item);
    ASSERT_NE(action, nullptr) << item.toStdString();
    action->trigger();
    settle();
    EXPECT_TRUE(answered) << "no file dialog for " << item.toStdString();
}

class MainGraphQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ivale::testing::showMainWindowUnderQt());
        settle();
    }

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("ivale_graph_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string abfFile(const char* name, const testing::AbfSpec& spec) {
        const std::string path = (dir_ / name).string();
        const std::vector<unsigned char> bytes = testing::makeAbf(spec);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }

    std::filesystem::path dir_;
};

// From the empty graph through a simulation to a recorded current read whole
// and then in part: what the main graph and its readouts say at each step.
TEST_F(MainGraphQt, TitleAxesSweepAndCursorsFollowTheTraceShown) {
    QCustomPlot* graph = plotOf(panelHandle, MAIN_GRAPH);
    ASSERT_NE(graph, nullptr);
    expectDistinctTicks(graph->xAxis, "the empty main graph's time axis");
    expectDistinctTicks(graph->yAxis, "the empty main graph's y axis");

    // A simulated probability: states 1 to 3, state 3 monitored.
    ivale::testing::typeThreeStateChain();
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    graph = plotOf(panelHandle, MAIN_GRAPH);
    EXPECT_EQ("Simulated response", graphTitle(panelHandle, MAIN_GRAPH));
    EXPECT_EQ("Probability", graph->yAxis->label().toStdString());
    ASSERT_GT(ul_length, 100);
    ui::test::userMoveGraphCursor(panelHandle, MAIN_GRAPH, 1, 10.0, fp_output[10]);
    ui::test::userMoveGraphCursor(panelHandle, MAIN_GRAPH, 2, 90.0, fp_output[90]);

    // A recorded current of 4000 samples at 0.1 ms, read whole.
    testing::AbfSpec current;
    current.mode = 3;
    current.format = 1;
    current.samplesPerChannel = 4000;
    current.intervalUs = 100.0f;
    current.units = "pA";
    readThroughFileMenu("Read Data File", abfFile("current.abf", current));
    ASSERT_EQ(4000, ul_length);
    ASSERT_FLOAT_EQ(0.1f, adinterval);
    graph = plotOf(panelHandle, MAIN_GRAPH);
    EXPECT_EQ("Recorded trace", graphTitle(panelHandle, MAIN_GRAPH));
    EXPECT_EQ("Current (pA)", graph->yAxis->label().toStdString());
    EXPECT_EQ("4.000e+02ms", boxText(panelHandle, MAIN_SWEEPLENGTH));
    EXPECT_NEAR(400.0, lastTick(graph), 100.0) << joined(tickLabels(graph->xAxis));
    expectDistinctTicks(graph->xAxis, "the recorded trace's time axis");

    // Measure: both cursors on the trace now shown.
    auto* measure = qobject_cast<QAbstractButton*>(ui::qtControlWidget(panelHandle, MAIN_CURSORBUTTON));
    ASSERT_NE(measure, nullptr);
    measure->click();
    settle();
    EXPECT_NEAR(fp_output[10], boxValue(panelHandle, MAIN_CURSORY1), 1e-3);
    EXPECT_NEAR(fp_output[90], boxValue(panelHandle, MAIN_CURSORY2), 1e-3);
    EXPECT_NEAR(80 * 0.1, boxValue(panelHandle, MAIN_CURSORDT), 1e-4);

    // A 1200 s record at 10 ms, read in part: every 10th sample of all of it.
    testing::AbfSpec record = current;
    record.samplesPerChannel = 120000;
    record.intervalUs = 10000.0f;
    setPartialReadPanelRunner([] {
        i_parsereadpos = 0;
        i_parsereadpts = 12000;
        i_readparse = 10;
        return 1;
    });
    readThroughFileMenu("Read Part of Data File", abfFile("long.abf", record));
    setPartialReadPanelRunner(nullptr);
    ASSERT_EQ(12000, ul_length);
    ASSERT_FLOAT_EQ(100.0f, adinterval);
    graph = plotOf(panelHandle, MAIN_GRAPH);
    EXPECT_EQ("Recorded trace", graphTitle(panelHandle, MAIN_GRAPH));
    EXPECT_EQ("1.200e+06ms", boxText(panelHandle, MAIN_SWEEPLENGTH));
    EXPECT_NEAR(1.2e6, lastTick(graph), 0.3e6) << joined(tickLabels(graph->xAxis));
    expectDistinctTicks(graph->xAxis, "the long record's time axis");
    measure->click();
    settle();
    EXPECT_NEAR(fp_output[10], boxValue(panelHandle, MAIN_CURSORY1), 1e-3);
    EXPECT_NEAR(fp_output[90], boxValue(panelHandle, MAIN_CURSORY2), 1e-3);
    EXPECT_TRUE(ui::test::popups().empty());
}

// The spectrum of a small current (a few fA of noise): its values lie far
// below two decimals, and every graph of the panel still labels each tick
// with a number of its own.
TEST_F(MainGraphQt, SpectrumOfASmallCurrentLabelsEveryTick) {
    adinterval = 0.01f;
    ul_length = 60000;
    std::mt19937 generator(5);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    for (int i = 0; i < ul_length; ++i) fp_output[i] = noise(generator);
    DATAPRESENT = 1;
    FxnSpectralMenu(0, 0, nullptr, 0);
    const int s = panelHandleSpec;
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 1, 10000, 0);
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 2, 50000, 0);
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 3, 50000, 0);
    ui::setGraphCursor(s, SPEC_DATAGRAPH, 4, 59000, 0);
    fireEvent(s, SPEC_SPECTRUM, ui::EVENT_COMMIT);
    ASSERT_EQ(SPECDATA, 2);
    settle();
    for (const auto& [control, what] : {std::pair{SPEC_DATAGRAPH, "the trace"}, {SPEC_SPECTRAGRAPH, "the spectrum"}}) {
        QCustomPlot* plot = plotOf(s, control);
        ASSERT_NE(plot, nullptr);
        expectDistinctTicks(plot->xAxis, what);
        expectDistinctTicks(plot->yAxis, what);
    }
}

}  // namespace
}  // namespace ivale
