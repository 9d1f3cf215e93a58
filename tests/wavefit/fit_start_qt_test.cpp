// A rate fit as a user starts one under the Qt front end (offscreen): a
// published model chosen from the list, its own simulated response and
// stimulus loaded into slot 1, Fit rates pressed with the settings the model
// comes with. The fit either runs from the model's rates and ends within its
// limits, or is refused in one message; no popup shows twice; and a fit that
// is stopped, refused or in which every trial fails leaves the model, the
// settings and the slots as they were. Also: the fit-limits panel's
// headings stand over their own boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "shared/model_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "model/grid_links.h"
#include "core/published_model_panel.h"
#include "model/published_models.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "shared/ratetable_state.h"
#include "tests/core/run/ch82_start.h"
#include "tests/qt_program.h"
#include "tests/wavefit/fit_copy.h"
#include "wavefit/fit_display.h"
#include "wavefit/slot_loading.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {
namespace {

using Clock = std::chrono::steady_clock;
using wavefittest::FitCopy;

void settle(int milliseconds) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void click(int panel, int control) {
    QWidget* w = ui::qtControlWidget(panel, control);
    ASSERT_NE(w, nullptr) << control;
    QTest::mouseClick(w, Qt::LeftButton);
}

// Answers every popup while it lives, as a user who normalises the
// waveforms (or goes on without) and declines the log, the save and the
// export; keeps what each popup said.
struct PopupAnswers {
    bool normalise = true;
    std::map<std::string, int> shown;   // "title: text" -> times
    // The fitting panel's status when the question to save the parameter
    // file came (0: it did not come).
    int statusAtSave = 0;
    QTimer timer;
    PopupAnswers() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            const std::string text = box->text().toStdString();
            ++shown[box->windowTitle().toStdString() + ": " + text];
            if (text == "Save parameter file?") ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, statusAtSave);
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                const bool sayYes = normalise && text.find("normalize now") != std::string::npos;
                (sayYes ? yes : box->button(QMessageBox::No))->click();
            } else {
                box->accept();
            }
        });
        timer.start(10);
    }
    int titled(const std::string& title) const {
        int n = 0;
        for (const auto& [popup, count] : shown) n += popup.rfind(title + ": ", 0) == 0 ? count : 0;
        return n;
    }
    bool said(const std::string& part) const {
        for (const auto& [popup, count] : shown)
            if (popup.find(part) != std::string::npos) return true;
        return false;
    }
    void expectEachOnce() const {
        for (const auto& [popup, count] : shown) EXPECT_EQ(count, 1) << popup;
    }
};

double rateOf(int code) {
    if (code >= 10000) return Tk[(code - 10000) / 100][(code - 10000) % 100];
    return code > 0 ? *gridRateOn[code] : *gridRateOff[-code];
}

class FitStartQt : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ivale::testing::showMainWindowUnderQt());
        settle(50);
    }

    // Chooses a published model from the list, runs it once with its own
    // stimulus and loads the response and the stimulus into slot 1, then
    // opens the waveform-fitting panel: the settings are those the model
    // file brings.
    static void startFrom(int code) {
        ui::displayPanel(panelHandlePubMod);
        ui::setCtrlVal(panelHandlePubMod, PUBMOD_MODELLIST, code);
        // A model an earlier case changed is let go: the question asked
        // before it is replaced is answered yes.
        QTimer letGo;
        QObject::connect(&letGo, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->windowTitle() == "Load Published Model" && box->button(QMessageBox::Yes))
                box->button(QMessageBox::Yes)->click();
        });
        letGo.start(10);
        FxnModListbox(panelHandlePubMod, PUBMOD_MODELLIST, ui::EVENT_COMMIT, nullptr, 0, 0);
        letGo.stop();
        ASSERT_NE(std::string(cfgfilename).find(findPublishedModel(code)->file), std::string::npos);
        click(panelHandle, MAIN_RUN);
        settle(20);
        ASSERT_EQ(DATAPRESENT, 1);
        loadRunIntoSlotOne();
        settle(20);
    }

    static int status() {
        int s = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, s);
        return s;
    }
};

// Fits published model `code` in the grid form or the table form and checks
// how it ended.
void fitAndCheck(int code, int form) {
    FitStartQt::startFrom(code);
    if (form != i_ModelInterface) {
        // The form chosen on the fitting panel's 2D/3D switch, as a user
        // does: that form becomes the active one, its editor in view.
        PopupAnswers told;
        click(panelHandleFitData, FITDATA_MODEL2D);
        settle(20);
        ASSERT_EQ(i_ModelInterface, form);
        EXPECT_EQ(wave_ModelInterface, form);
    }
    // The file's windows, limits and rates; a short search (where the fit
    // starts from and the limits it keeps are what is checked here).
    ui::setCtrlVal(panelHandleFitData, FITDATA_ITERATIONS, 10);
    ui::setCtrlVal(panelHandleFitData, FITDATA_RESTARTS, 1);
    const FitCopy before = FitCopy::take();
    int codes[FIT_LIMIT_ROWS] = {};
    const int count = waveCandidateCodes(codes);
    ASSERT_GT(count, 0);
    std::map<int, double> start;
    for (int v = 1; v <= count; ++v) start[v] = rateOf(codes[v]);
    PopupAnswers answers;
    click(panelHandleFitData, FITDATA_START);
    answers.expectEachOnce();
    if (answers.titled("! Error") > 0) {
        // refused: one message, and nothing changed
        EXPECT_EQ(answers.titled("! Error"), 1);
        wavefittest::expectUnchanged(before, FitCopy::take());
        return;
    }
    EXPECT_TRUE(FitStartQt::status() == 1 || FitStartQt::status() == 2) << FitStartQt::status();
    EXPECT_TRUE(answers.said("Save parameter file?"));
    EXPECT_EQ(answers.statusAtSave, FitStartQt::status()) << "the verdict is shown before the question";
    // Every rate the fit could move ends within its limits; a rate that was
    // not 0 is not 0 now.
    for (int v = 1; v <= count; ++v) {
        const double rate = rateOf(codes[v]);
        if (start[v] > 0.0) {
            EXPECT_GT(rate, 0.0) << "row " << v;
        }
        if (wave_fixedvar[v]) continue;
        EXPECT_GE(rate, wave_hiloparameter[v][0]) << "row " << v;
        EXPECT_LE(rate, wave_hiloparameter[v][1]) << "row " << v;
    }
}

TEST_F(FitStartQt, PublishedModelsWithTheirOwnSettingsFitFromTheirRatesWithinTheirLimits) {
    int models = 0;
    for (const PublishedModel& m : publishedModels()) {
        if (m.file[0] == '\0' || !std::filesystem::exists(std::filesystem::path(IVALE_RUNTIME_DIR) / m.file)) continue;
        SCOPED_TRACE(m.file);
        ++models;
        fitAndCheck(m.code, 1);
        if (models == 1) {
            SCOPED_TRACE("the rate-table form");
            fitAndCheck(m.code, 0);
        }
    }
    EXPECT_GE(models, 1) << "no published model was built beside the program";
}

// The three ways a fit can end without a result, on the first published
// model with its own settings.
TEST_F(FitStartQt, StoppedRefusedAndFailingFitsLeaveModelSettingsAndSlotsAsTheyWere) {
    const int code = publishedModels().front().code;

    {
        SCOPED_TRACE("stopped a few hundred evaluations into a fit that would last minutes");
        startFrom(code);
        ui::setCtrlVal(panelHandleFitData, FITDATA_ITERATIONS, 100000);
        ui::setCtrlVal(panelHandleFitData, FITDATA_RESTARTS, 20);
        ui::setCtrlVal(panelHandleFitData, FITDATA_TOLERANCE, 1e-300);
        const FitCopy before = FitCopy::take();
        PopupAnswers answers;   // normalises: the recording changes, and changes back
        // Stop is clicked once the search runs (status 4: the start's modal
        // questions, which take no click, are over) and has made a few
        // hundred evaluations, so that it has moved the rates.
        Clock::time_point stopClicked{};
        bool clicked = false;
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            int evaluations = 0;
            ui::getCtrlVal(panelHandleFitData, FITDATA_EVALUATIONS, evaluations);
            if (status() != 4 || evaluations < 300) return;
            stopper.stop();
            clicked = true;
            stopClicked = Clock::now();
            click(panelHandleFitData, FITDATA_STOP);
        });
        stopper.start(50);
        click(panelHandleFitData, FITDATA_START);
        ASSERT_TRUE(clicked) << "the fit ended before the stop";
        // At once: the fit stopped would last minutes.
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - stopClicked).count(), 10.0) << "the stop was not taken";
        EXPECT_EQ(status(), 3);
        answers.expectEachOnce();
        EXPECT_FALSE(answers.said("Save parameter file?"));
        wavefittest::expectUnchanged(before, FitCopy::take());
    }
    {
        SCOPED_TRACE("refused: the first rate outside the limits typed for it");
        startFrom(code);
        click(panelHandleFitData, FITDATA_FITLIMITS);
        int codes[FIT_LIMIT_ROWS] = {};
        ASSERT_GT(waveCandidateCodes(codes), 0);
        const double rate = rateOf(codes[1]);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_LOWER1, 2.0 * rate + 1.0);
        ui::setCtrlVal(panelHandleFitParam, FITPARAM_UPPER1, 4.0 * rate + 2.0);
        click(panelHandleFitParam, FITPARAM_RETURN);
        const FitCopy before = FitCopy::take();
        PopupAnswers answers;
        click(panelHandleFitData, FITDATA_START);
        EXPECT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.titled("! Error"), 1);
        EXPECT_TRUE(answers.said("outside its limits"));
        wavefittest::expectUnchanged(before, FitCopy::take());
    }
    {
        SCOPED_TRACE("every trial fails: the integrator refuses cooperative subunits in pA");
        startFrom(code);
        ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 1);
        MULTIPLESUBUNITS = 1;
        i_pApS = 1;
        const FitCopy before = FitCopy::take();
        PopupAnswers answers;
        answers.normalise = false;
        click(panelHandleFitData, FITDATA_START);
        answers.expectEachOnce();
        EXPECT_TRUE(answers.said("Cannot run integrator for cooperative multi-subunit receptors."));
        EXPECT_TRUE(answers.said("Nothing was fitted"));
        EXPECT_FALSE(answers.said("Save parameter file?"));
        wavefittest::expectUnchanged(before, FitCopy::take());
        ui::setCtrlVal(panelHandle, MAIN_MULTISUB, 0);
        MULTIPLESUBUNITS = 0;
    }
}

// Each heading of the fit-limits panel stands over its own column of boxes.
TEST_F(FitStartQt, FitLimitHeadingsStandOverTheirBoxes) {
    ui::displayPanel(panelHandleFitParam);
    settle(20);
    struct Column {
        int heading, firstBox;
    };
    const Column columns[3][5] = {
        {{FITPARAM_HEADNAME0, FITPARAM_NAME1}, {FITPARAM_HEADSEED0, FITPARAM_SEED1}, {FITPARAM_HEADLOWER0, FITPARAM_LOWER1},
         {FITPARAM_HEADUPPER0, FITPARAM_UPPER1}, {FITPARAM_HEADFIXED0, FITPARAM_FIXED1}},
        {{FITPARAM_HEADNAME1, FITPARAM_NAME25}, {FITPARAM_HEADSEED1, FITPARAM_SEED25}, {FITPARAM_HEADLOWER1, FITPARAM_LOWER25},
         {FITPARAM_HEADUPPER1, FITPARAM_UPPER25}, {FITPARAM_HEADFIXED1, FITPARAM_FIXED25}},
        {{FITPARAM_HEADNAME2, FITPARAM_NAME49}, {FITPARAM_HEADSEED2, FITPARAM_SEED49}, {FITPARAM_HEADLOWER2, FITPARAM_LOWER49},
         {FITPARAM_HEADUPPER2, FITPARAM_UPPER49}, {FITPARAM_HEADFIXED2, FITPARAM_FIXED49}},
    };
    for (const auto& block : columns) {
        for (const Column& c : block) {
            QWidget* heading = ui::qtControlWidget(panelHandleFitParam, c.heading);
            QWidget* box = ui::qtControlWidget(panelHandleFitParam, c.firstBox);
            ASSERT_NE(heading, nullptr);
            ASSERT_NE(box, nullptr);
            const QRect h = heading->geometry(), b = box->geometry();
            // the box's middle lies under its heading, and the heading above it
            EXPECT_GE(b.center().x(), h.left()) << heading->objectName().toStdString();
            EXPECT_LE(b.center().x(), h.right()) << heading->objectName().toStdString();
            EXPECT_LT(h.bottom(), b.top());
        }
    }
    ui::hidePanel(panelHandleFitParam);
}

}  // namespace
}  // namespace ivale
