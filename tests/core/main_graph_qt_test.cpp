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
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <qcustomplot.h>
#include <algorithm>
#include <cmath>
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
#include "shared/shared_state.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "shared/parameter_commands.h"
#include "shared/partial_read.h"
#include "shared/datafile_state.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "tests/core/run/three_state_chain.h"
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

// Every tick label reads back as its tick, in the units the axis shows
// (data * gain + offset), to within a tenth of the tick step.
void expectTrueTicks(QCPAxis* axis, double gain, const std::string& what) {
    const QVector<double> ticks = axis->tickVector();
    const std::vector<std::string> labels = tickLabels(axis);
    ASSERT_EQ(labels.size(), static_cast<size_t>(ticks.size())) << what;
    ASSERT_GE(ticks.size(), 2) << what;
    double step = 0.0;
    for (int i = 1; i < ticks.size(); ++i) {
        const double gap = std::fabs(ticks[i] - ticks[i - 1]) * gain;
        if (step == 0.0 || gap < step) step = gap;
    }
    for (int i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(std::strtod(labels[static_cast<size_t>(i)].c_str(), nullptr), ticks[i] * gain, step / 10)
            << what << ": \"" << labels[static_cast<size_t>(i)] << "\" of" << joined(labels);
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
// the path in the file dialog it opens (and yes when asked whether the
// file may replace the model and settings shown).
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
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (box->text().contains("Replace them with") && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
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

    // A gap-free recorded current (float samples, pA) of `samples` samples
    // at `intervalUs`.
    std::string currentFile(const char* name, int samples, float intervalUs) {
        testing::AbfSpec current;
        current.mode = 3;
        current.format = 1;
        current.samplesPerChannel = samples;
        current.intervalUs = intervalUs;
        current.units = "pA";
        return abfFile(name, current);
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
    // The empty graph spans the sweep its readout gives (102.4 ms at start).
    EXPECT_EQ("1.024e+02ms", boxText(panelHandle, MAIN_SWEEPLENGTH));
    EXPECT_NEAR(102.4, graph->xAxis->range().upper * adinterval, 1e-3);
    EXPECT_NEAR(0.0, graph->xAxis->range().lower, 1e-9);
    EXPECT_NEAR(100.0, lastTick(graph), 1e-9) << joined(tickLabels(graph->xAxis));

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
    readThroughFileMenu("Read Data File", currentFile("current.abf", 4000, 100.0f));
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
    setPartialReadPanelRunner([] {
        i_parsereadpos = 0;
        i_parsereadpts = 12000;
        i_readparse = 10;
        return 1;
    });
    readThroughFileMenu("Read Part of Data File", currentFile("long.abf", 120000, 10000.0f));
    setPartialReadPanelRunner(nullptr);
    ASSERT_EQ(12000, ul_length);
    ASSERT_FLOAT_EQ(100.0f, adinterval);
    graph = plotOf(panelHandle, MAIN_GRAPH);
    EXPECT_EQ("Recorded trace", graphTitle(panelHandle, MAIN_GRAPH));
    EXPECT_EQ("1.200e+06ms", boxText(panelHandle, MAIN_SWEEPLENGTH));
    EXPECT_NEAR(1.2e6, lastTick(graph), 0.3e6) << joined(tickLabels(graph->xAxis));
    expectDistinctTicks(graph->xAxis, "the long record's time axis");
    expectTrueTicks(graph->xAxis, adinterval, "the long record's time axis");
    measure->click();
    settle();
    EXPECT_NEAR(fp_output[10], boxValue(panelHandle, MAIN_CURSORY1), 1e-3);
    EXPECT_NEAR(fp_output[90], boxValue(panelHandle, MAIN_CURSORY2), 1e-3);
    EXPECT_TRUE(ui::test::popups().empty());
}

// Axes spanning 1e-12 to 1e7 in the units shown, starting at 0 or not,
// negative, tiny and huge: every tick label reads as its tick, so that a
// cursor placed on a tick reads what the tick says.
TEST_F(MainGraphQt, EveryTickLabelReadsAsItsTick) {
    struct Range {
        const char* what;
        int axis;
        double gain, lo, hi;   // lo, hi in the units shown
    };
    const Range ranges[] = {
        {"a 1,200 s record read in part, in ms", ui::AXIS_X, 100.0, 0.0, 1.2e6},
        {"a sweep of 102.4 ms", ui::AXIS_X, 0.01, 0.0, 102.4},
        {"a tenth of a ms", ui::AXIS_X, 0.01, 0.0, 0.1},
        {"a window late in a long record", ui::AXIS_X, 0.01, 12345.6, 12345.9},
        {"the last 0.01 % of 1e7", ui::AXIS_Y, 1.0, 9.999e6, 1e7},
        {"up to 1e7", ui::AXIS_Y, 1.0, 0.0, 1e7},
        {"a negative range of millions", ui::AXIS_Y, 1.0, -1e7, -9e6},
        {"a current near -885 pA", ui::AXIS_Y, 1.0, -885.2, -884.8},
        {"currents of both signs", ui::AXIS_Y, 1.0, -1.2e6, 1.3e6},
        {"picoamperes in amperes", ui::AXIS_Y, 1.0, 1e-12, 3.5e-12},
        {"picoamperes about zero", ui::AXIS_Y, 1.0, -5e-12, 5e-12},
        {"nanoamperes below zero", ui::AXIS_Y, 1.0, -3e-9, -1e-9},
        {"a concentration step in M", ui::AXIS_Y, 1.0, 0.0, 2.5e-6},
        {"probabilities near 1e-3", ui::AXIS_Y, 1.0, 0.0012, 0.0019},
        {"a probability", ui::AXIS_Y, 1.0, -0.05, 1.05},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.what);
        const int gainAttr = r.axis == ui::AXIS_X ? ui::ATTR_XAXIS_GAIN : ui::ATTR_YAXIS_GAIN;
        ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, gainAttr, r.gain);
        ui::setAxisScalingMode(panelHandle, MAIN_GRAPH, r.axis, ui::SCALE_MANUAL, r.lo / r.gain, r.hi / r.gain);
        settle();
        QCustomPlot* graph = plotOf(panelHandle, MAIN_GRAPH);
        ASSERT_NE(graph, nullptr);
        expectTrueTicks(r.axis == ui::AXIS_X ? graph->xAxis : graph->yAxis, r.gain, r.what);
    }
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YAXIS_GAIN, 1.0);
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(adinterval));
    ui::setAxisScalingMode(panelHandle, MAIN_GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);
    ui::setAxisScalingMode(panelHandle, MAIN_GRAPH, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
}

// Ticks and boxes in the digits a person reads: the waveform-fit stimulus
// graph (six decimals asked of its voltage axis) labels its ticks with the
// digits their spacing needs ("-0.0575", not "-0.057500"; "10", not
// "10.000000"), a long record's time axis reads plainly ("250000", not
// "0.25e6"), and a readout box never shows a value that is not zero as zero.
TEST_F(MainGraphQt, TicksAndBoxesShowTheDigitsAPersonReads) {
    struct Range {
        const char* what;
        int panel, graph, axis;
        double lo, hi;
    };
    const Range ranges[] = {
        {"a voltage step in V", panelHandleFitData, FITDATA_STIMGRAPH, ui::AXIS_Y, -0.0612, -0.0488},
        {"a concentration to 10 M", panelHandleFitData, FITDATA_STIMGRAPH, ui::AXIS_Y, 0.0, 10.0},
        {"a 1,000 s record in ms", panelHandle, MAIN_GRAPH, ui::AXIS_X, 0.0, 1.0e6},
    };
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.what);
        ui::setCtrlAttribute(r.panel, r.graph, r.axis == ui::AXIS_X ? ui::ATTR_XAXIS_GAIN : ui::ATTR_YAXIS_GAIN, 1.0);
        ui::setAxisScalingMode(r.panel, r.graph, r.axis, ui::SCALE_MANUAL, r.lo, r.hi);
        settle();
        QCustomPlot* graph = plotOf(r.panel, r.graph);
        ASSERT_NE(graph, nullptr);
        QCPAxis* axis = r.axis == ui::AXIS_X ? graph->xAxis : graph->yAxis;
        expectTrueTicks(axis, 1.0, r.what);
        const std::vector<std::string> labels = tickLabels(axis);
        // Some label needs its last digit: a decimal part never ends in 0 on
        // every tick.
        bool needed = false;
        for (const std::string& l : labels)
            needed |= l.find('.') == std::string::npos || l.back() != '0';
        EXPECT_TRUE(needed) << joined(labels);
        for (const std::string& l : labels) EXPECT_EQ(l.find('e'), std::string::npos) << joined(labels);
    }
    ui::setAxisScalingMode(panelHandleFitData, FITDATA_STIMGRAPH, ui::AXIS_Y, ui::SCALE_AUTO, 0.0, 0.0);
    ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(adinterval));
    ui::setAxisScalingMode(panelHandle, MAIN_GRAPH, ui::AXIS_X, ui::SCALE_AUTO, 0.0, 0.0);

    // The cursor readouts show four decimals.
    ui::setCtrlVal(panelHandle, MAIN_CURSORY1, 1.2e-7);
    ui::setCtrlVal(panelHandle, MAIN_CURSORY2, 0.25);
    settle();
    auto shown = [](int control) {
        auto* edit = qobject_cast<QLineEdit*>(ui::qtControlWidget(panelHandle, control));
        return edit ? edit->text().toStdString() : std::string("(no box)");
    };
    EXPECT_EQ(shown(MAIN_CURSORY1), "1.2000e-07");
    EXPECT_EQ(shown(MAIN_CURSORY2), "0.2500");
}

// A flat stretch at the data's maximum (a 1e-4 M agonist step on the
// stimulus graph) and at its minimum lies inside the graph's frame, where
// it can be seen, not on the frame line.
TEST_F(MainGraphQt, PlateauAtTheMaximumLiesInsideTheFrame) {
    const int keptLength = ul_length, keptStim = current_stim;
    ul_length = 1000;
    current_stim = 1;
    std::fill(fp_stim[1], fp_stim[1] + 1000, 0.0f);
    std::fill(fp_stim[1] + 200, fp_stim[1] + 800, 1e-4f);
    ui::displayPanel(panelHandleStim);
    PlotStimulus();
    settle();
    QCustomPlot* graph = plotOf(panelHandleStim, STIM_GRAPH);
    ASSERT_NE(graph, nullptr);
    const QRect frame = graph->axisRect()->rect();
    const double plateau = graph->yAxis->coordToPixel(1e-4), floor = graph->yAxis->coordToPixel(0.0);
    EXPECT_GE(plateau, frame.top() + 3.0) << "the plateau lies on the top frame line";
    EXPECT_LE(floor, frame.bottom() - 3.0) << "the baseline lies on the bottom frame line";
    expectTrueTicks(graph->yAxis, 1.0, "the concentration axis");
    ui::hidePanel(panelHandleStim);
    std::fill(fp_stim[1], fp_stim[1] + 1000, 0.0f);
    ul_length = keptLength;
    current_stim = keptStim;
}

// After a recording was read, every later run is labelled as the simulated
// response in its own output unit (Monte Carlo with multiple subunits, the
// start-up setting, as well), and the waveform-average panel measures the
// trace in that unit.
TEST_F(MainGraphQt, TitleAndUnitFollowEveryRunAfterARead) {
    testing::AbfSpec voltage;
    voltage.mode = 3;
    voltage.format = 1;
    voltage.samplesPerChannel = 2000;
    voltage.intervalUs = 100.0f;
    voltage.units = "mV";
    readThroughFileMenu("Read Data File", abfFile("voltage.abf", voltage));
    ASSERT_EQ(2000, ul_length);
    ASSERT_EQ("Recorded trace", graphTitle(panelHandle, MAIN_GRAPH));
    ASSERT_EQ(5, i_waveanalysisunits);

    ivale::testing::typeThreeStateChain();
    userSetValue(panelHandle, MAIN_NUMPOINTS, 1000);
    // No run may ask or warn: a message would be answered and counted here.
    int messages = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++messages;
            dialog->reject();
        }
    });
    answer.start();
    struct Run {
        const char* what;
        int method, multipleSubunits, unit;
        const char* yName;
        const char* waveYName;
    };
    const Run runs[] = {
        {"Monte Carlo, multiple subunits, probability", 1, 1, 3, "Probability", "Probability (Po)"},
        {"Monte Carlo, multiple subunits, open channels", 1, 1, 0, "Number of Channels Open", "# Channels Open"},
        {"Monte Carlo, conductance", 1, 0, 1, "Total Conductance pS", "Conductance (pS)"},
        {"Monte Carlo, multiple subunits, probability again", 1, 1, 3, "Probability", "Probability (Po)"},
        {"Runge-Kutta, current", 0, 0, 2, "Macroscopic Current pA", "Current (pA)"},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        userSetValue(panelHandle, MAIN_METHOD, r.method);
        userSetValue(panelHandle, MAIN_MULTISUB, r.multipleSubunits);
        userSetValue(panelHandle, MAIN_UNITS, r.unit);
        fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        settle();
        EXPECT_EQ(messages, 0);
        QCustomPlot* graph = plotOf(panelHandle, MAIN_GRAPH);
        EXPECT_EQ("Simulated response", graphTitle(panelHandle, MAIN_GRAPH));
        EXPECT_EQ(r.yName, graph->yAxis->label().toStdString());
        int waveUnit = -1;
        ui::getCtrlVal(panelHandleWave, WAVE_UNITS, waveUnit);
        EXPECT_EQ(r.unit, waveUnit);
        std::string waveYName;
        ui::getCtrlAttribute(panelHandleWave, WAVE_GRAPH, ui::ATTR_YNAME, waveYName);
        EXPECT_EQ(r.waveYName, waveYName);
    }
    userSetValue(panelHandle, MAIN_MULTISUB, 0);
}

// The displayed time (ms) of each sample of the main graph's traces: the
// graphs' data x times what the time axis labels a data x.
double msPerDataX(QCustomPlot* plot) {
    const QVector<double> ticks = plot->xAxis->tickVector();
    const std::vector<std::string> labels = tickLabels(plot->xAxis);
    for (int i = 0; i < ticks.size(); ++i)
        if (ticks[i] != 0.0) return std::strtod(labels[static_cast<size_t>(i)].c_str(), nullptr) / ticks[i];
    return 0.0;
}

// The traces (graphs) the main graph draws, in drawing order.
std::vector<QCPGraph*> tracesOf(QCustomPlot* plot) {
    std::vector<QCPGraph*> graphs;
    for (int i = 0; i < plot->graphCount(); ++i) graphs.push_back(plot->graph(i));
    return graphs;
}

// A recording at 0.02 ms, then a parameter file whose sample interval is
// 0.01 ms and whose record is 5000 samples: the recording stays drawn at
// 0.02 ms (every sample at the time it was recorded), the Sweep readout
// and the graph's title and y axis still describe it, while the settings
// for the next run are the file's.
TEST_F(MainGraphQt, ARecordingKeepsItsIntervalAfterAParameterFileOfAnother) {
    adinterval = 0.01f;
    ul_length = 5000;
    SetModValues();
    const std::string settings = (dir_ / "fine.mod").string();
    ASSERT_TRUE(saveParameterFileAs(settings));

    readThroughFileMenu("Read Data File", currentFile("recording.abf", 4000, 20.0f));
    ASSERT_FLOAT_EQ(adinterval, 0.02f);
    QCustomPlot* graph = plotOf(panelHandle, MAIN_GRAPH);
    ASSERT_EQ(tracesOf(graph).size(), 1u);
    auto shownMs = [&](int sample) {
        QCustomPlot* g = plotOf(panelHandle, MAIN_GRAPH);
        return g->graph(0)->data()->at(sample)->key * msPerDataX(g);
    };
    const int samples[] = {0, 1000, 3500, 3999};
    std::vector<double> before;
    for (int i : samples) before.push_back(shownMs(i));
    EXPECT_NEAR(before[3], 3999 * 0.02, 1e-3);
    EXPECT_EQ("8.000e+01ms", boxText(panelHandle, MAIN_SWEEPLENGTH));

    readThroughFileMenu("Open Parameters", settings);
    ASSERT_FLOAT_EQ(adinterval, 0.01f);
    ASSERT_EQ(ul_length, 5000);
    graph = plotOf(panelHandle, MAIN_GRAPH);
    ASSERT_EQ(tracesOf(graph).size(), 1u);
    ASSERT_EQ(graph->graph(0)->data()->size(), 4000);
    for (std::size_t k = 0; k < std::size(samples); ++k)
        EXPECT_NEAR(shownMs(samples[k]), before[k], 1e-6 * (1.0 + before[k])) << "sample " << samples[k];
    EXPECT_EQ("8.000e+01ms", boxText(panelHandle, MAIN_SWEEPLENGTH));
    EXPECT_EQ("Recorded trace", graphTitle(panelHandle, MAIN_GRAPH));
    EXPECT_EQ("Current (pA)", graph->yAxis->label().toStdString());
    // Measure reads the cursors at the recording's interval too.
    ui::test::userMoveGraphCursor(panelHandle, MAIN_GRAPH, 1, 100.0, fp_output[100]);
    ui::test::userMoveGraphCursor(panelHandle, MAIN_GRAPH, 2, 600.0, fp_output[600]);
    EXPECT_NEAR(500 * 0.02, boxValue(panelHandle, MAIN_CURSORDT), 1e-4);
}

// After a recorded current, a simulated probability is not drawn on the
// current's axis: the graph starts afresh and its axis names the
// probability. A run in the recording's own unit and interval is drawn over
// it while "Show all runs" is ticked, and replaces it once the user clears
// the switch, which is open to the user with every method.
TEST_F(MainGraphQt, ARunOfAnotherUnitIsNotDrawnOnTheAxisOfTheRecording) {
    const std::string recording = currentFile("current.abf", 2000, 20.0f);
    readThroughFileMenu("Read Data File", recording);
    QCustomPlot* graph = plotOf(panelHandle, MAIN_GRAPH);
    ASSERT_EQ(tracesOf(graph).size(), 1u);
    double low = 0.0, high = 0.0;
    for (int i = 0; i < ul_length; ++i) {
        low = std::min(low, double(fp_output[i]));
        high = std::max(high, double(fp_output[i]));
    }
    ASSERT_GT(high - low, 10.0) << "a recording of several pA";

    ivale::testing::typeThreeStateChain();   // probability, Runge-Kutta
    userSetValue(panelHandle, MAIN_MULTISUB, 0);
    userSetValue(panelHandle, MAIN_SHOWALL, 1);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    graph = plotOf(panelHandle, MAIN_GRAPH);
    ASSERT_EQ(tracesOf(graph).size(), 1u) << "the probability drawn over the current";
    EXPECT_EQ("Probability", graph->yAxis->label().toStdString());
    EXPECT_EQ("Simulated response", graphTitle(panelHandle, MAIN_GRAPH));
    EXPECT_GE(graph->yAxis->range().lower, -0.2);
    EXPECT_LE(graph->yAxis->range().upper, 1.2);
    for (auto it = graph->graph(0)->data()->constBegin(); it != graph->graph(0)->data()->constEnd(); ++it)
        ASSERT_TRUE(it->value >= -1e-6 && it->value <= 1.0 + 1e-6) << it->key;

    // A current run at the recording's interval: drawn over it, then alone.
    readThroughFileMenu("Read Data File", recording);
    userSetValue(panelHandle, MAIN_UNITS, 2);   // pA
    int dimmed = 1;
    ui::getCtrlAttribute(panelHandle, MAIN_SHOWALL, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0) << "Show all runs greyed";
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    graph = plotOf(panelHandle, MAIN_GRAPH);
    EXPECT_EQ(tracesOf(graph).size(), 2u);
    EXPECT_EQ("Macroscopic Current pA", graph->yAxis->label().toStdString());
    userSetValue(panelHandle, MAIN_SHOWALL, 0);
    EXPECT_EQ(i_showalltraces, 0);
    fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
    settle();
    EXPECT_EQ(tracesOf(plotOf(panelHandle, MAIN_GRAPH)).size(), 1u) << "the recording cleared";
    userSetValue(panelHandle, MAIN_SHOWALL, 1);
    userSetValue(panelHandle, MAIN_MULTISUB, 1);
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
