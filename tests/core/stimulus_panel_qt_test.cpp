// The stimulus panel as the Qt front end draws it (offscreen): after a mode
// is chosen on its ring (one that is not available, one whose file dialog is
// cancelled, one whose file is read, no stimulus), the ring, the stimulus
// file boxes of the stimulus and main panels and the graph show the protocol
// in place, the one a run uses.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <qcustomplot.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/stimulus_panel.h"
#include "model_uir.h"
#include "platform/ui/qt/ui_qt.h"
#include "platform/ui/ui.h"
#include "shared/parameter_commands.h"
#include "shared/shared_state.h"
#include "tests/qt_modal.h"
#include "tests/qt_program.h"

namespace ivale {
namespace {

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class StimulusPanelQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ivale::testing::showMainWindowUnderQt());
        settle();
    }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("ivale_stimulus_qt_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        ui::hidePanel(panelHandleStim);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    static QComboBox* modeRing() {
        return qobject_cast<QComboBox*>(ui::qtControlWidget(panelHandleStim, STIM_STIMMODE));
    }
    static std::string box(int panel, int control) {
        auto* line = qobject_cast<QLineEdit*>(ui::qtControlWidget(panel, control));
        return line ? line->text().toStdString() : std::string("(no box)");
    }
    // Chooses an item of the mode ring as a user picks it from the list.
    static void chooseMode(const QString& label) {
        QComboBox* ring = modeRing();
        const int index = ring->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        ring->setCurrentIndex(index);
        emit ring->activated(index);
        settle();
    }
    // The graph draws profile current_stim of the block over the record.
    static void expectGraphShowsTheBlock(const char* when) {
        auto* plot = qobject_cast<QCustomPlot*>(ui::qtControlWidget(panelHandleStim, STIM_GRAPH));
        ASSERT_NE(plot, nullptr);
        ASSERT_GE(plot->graphCount(), 1) << when;
        const QSharedPointer<QCPGraphDataContainer> data = plot->graph(plot->graphCount() - 1)->data();
        ASSERT_EQ(data->size(), ul_length) << when;
        int differs = -1;
        for (int i = 0; i < ul_length && differs < 0; ++i)
            if (float(data->at(i)->value) != fp_stim[current_stim][i]) differs = i;
        EXPECT_EQ(differs, -1) << when << ": the graph is not the block at sample " << differs;
    }
    // The ring names the mode in place; the boxes name the stimulus file in
    // mode 4 and nothing in the others.
    static void expectShown(const char* label, const std::string& file, const char* when) {
        EXPECT_EQ(modeRing()->currentText().toStdString(), label) << when;
        EXPECT_EQ(box(panelHandleStim, STIM_STIMFILE), file) << when;
        EXPECT_EQ(box(panelHandle, MAIN_STIMFILE), file) << when;
        expectGraphShowsTheBlock(when);
    }

    std::filesystem::path dir_;
};

TEST_F(StimulusPanelQt, RingBoxesAndGraphShowTheProtocolInPlace) {
    ASSERT_TRUE(readNamedParameterFile((std::filesystem::path(IVALE_RUNTIME_DIR) / "AChR-CH82.mod").string()));
    SetupStimulusPanel();
    settle();
    ASSERT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
    expectShown("Automatic", "", "the published model");

    testing::FileDialogSeen seen;
    testing::whenModalOf<QMessageBox>([&seen](QMessageBox* box) {
        testing::answerFileDialog(seen, "");   // then no file
        box->accept();
    });
    chooseMode("Multi-sweep");
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
    expectShown("Automatic", "", "multi-sweep, no file given");

    const std::string file = (dir_ / "step.stm").string();
    {
        std::ofstream out(file, std::ios::binary);
        const float interval = adinterval;
        const std::int32_t n = ul_length + 1;
        out.write(reinterpret_cast<const char*>(&interval), 4);
        out.write(reinterpret_cast<const char*>(&n), 4);
        for (int p = 0; p < NUM_STIM_PROFILES; ++p)
            for (int i = 0; i < n; ++i) {
                const float v = p == 1 && i >= 500 && i < 1500 ? 1e-4f : 0.0f;
                out.write(reinterpret_cast<const char*>(&v), 4);
            }
    }
    testing::answerFileDialog(seen, file);
    chooseMode("From file");
    EXPECT_EQ(STIM_MODE, STIM_MODE_FILE);
    expectShown("From file", file, "from file");

    chooseMode("(none)");
    EXPECT_EQ(fp_stim[1][1000], 0.0f);
    expectShown("(none)", "", "no stimulus");
}

}  // namespace
}  // namespace ivale
