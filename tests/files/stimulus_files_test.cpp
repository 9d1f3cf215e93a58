// Binary and ASCII stimulus files: round trips of all seven profiles, the
// interval and length questions, the slot reader, and refused files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/stimulus_file_commands.h"
#include "shared/wavefit_state.h"
#include "model_uir.h"
#include "tests/files/panels_fixture.h"
#include "tests/file_error_text.h"
#include "wavefit/slot_stimulus.h"

namespace ivale {
namespace {

using testing::popupShown;

float pattern(int profile, int i) { return float(profile + 1) * 0.001f * float((i * 37) % 1001) - 0.3f; }

std::vector<unsigned char> stimBytes(float interval, std::int32_t n, int values, float fill = 1.0f) {
    std::vector<unsigned char> b(8 + 4 * std::size_t(std::max(values, 0)));
    std::memcpy(b.data(), &interval, 4);
    std::memcpy(b.data() + 4, &n, 4);
    for (int i = 0; i < values; ++i) std::memcpy(b.data() + 8 + 4 * std::size_t(i), &fill, 4);
    return b;
}

class StimulusFileTest : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        SCRIPT = 0;
        adinterval = 0.02f;
        ul_length = 1000;
        current_stim = 1;
        SetModValues();
        for (int p = 0; p < NUM_STIM_PROFILES; ++p)
            for (int i = 0; i < 1001; ++i) fp_stim[p][i] = pattern(p, i);
    }
    void setPath(const std::string& path) { ASSERT_TRUE(copyToBuffer(stimulusfilename, path)); }
    // Marks the block so that a refused read can be seen to leave it alone.
    void mark() {
        for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
            fp_stim[p][0] = -5.0f;
            fp_stim[p][5000] = -6.0f;
        }
    }
    void expectMarked() {
        for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
            EXPECT_EQ(-5.0f, fp_stim[p][0]);
            EXPECT_EQ(-6.0f, fp_stim[p][5000]);
        }
        EXPECT_FLOAT_EQ(0.02f, adinterval);
        EXPECT_EQ(1000, ul_length);
    }
};

TEST_F(StimulusFileTest, BinaryRoundTripOfAllSevenProfiles) {
    setPath(tmp.path("all.stm"));
    ASSERT_EQ(1, binarystimwrite(1001));
    EXPECT_EQ(8u + 7u * 4u * 1001u, std::filesystem::file_size(tmp.path("all.stm")));
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) std::fill(fp_stim[p], fp_stim[p] + 3000, 9.0f);
    ASSERT_EQ(1, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_TRUE(ui::test::popups().empty()) << "same interval and length: no question";
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        for (int i = 0; i < 1001; ++i) ASSERT_EQ(pattern(p, i), fp_stim[p][i]) << p << " " << i;
        EXPECT_EQ(0.0f, fp_stim[p][1001]) << "the rest of each row is cleared";
        EXPECT_EQ(0.0f, fp_stim[p][2999]);
    }
    std::string shown;
    ui::getCtrlVal(panelHandleStim, STIM_STIMFILE, shown);
    EXPECT_EQ(tmp.path("all.stm"), shown);
}

TEST_F(StimulusFileTest, BinaryReadAsksAboutANewIntervalAndLength) {
    setPath(tmp.path("q.stm"));
    ASSERT_EQ(1, binarystimwrite(1001));
    adinterval = 0.05f;
    ul_length = 10240;
    ui::test::queueYes();   // new interval
    ui::test::queueYes();   // new length
    ASSERT_EQ(1, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_TRUE(popupShown("! New timeinterval specified",
                           "Replace current interval (0.050000 ms) with new stimulus interval (0.020000 ms)?"));
    EXPECT_TRUE(popupShown("! New number of points specified",
                           "Replace current number of data pts (10240) with number specified in stimulus file (1000)?"));
    EXPECT_FLOAT_EQ(0.02f, adinterval);
    EXPECT_EQ(1000, ul_length);

    // Declined: both stay.
    adinterval = 0.05f;
    ul_length = 10240;
    ui::test::queueNo();
    ui::test::queueNo();
    ASSERT_EQ(1, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_FLOAT_EQ(0.05f, adinterval);
    EXPECT_EQ(10240, ul_length);

    // During a script: told, not asked; interval and length kept.
    testing::resetHeadless();
    SCRIPT = 1;
    ASSERT_EQ(1, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    SCRIPT = 0;
    ASSERT_EQ(1u, ui::test::popups().size());
    EXPECT_EQ("!", ui::test::popups()[0].title);
    EXPECT_FLOAT_EQ(0.05f, adinterval);
    EXPECT_EQ(10240, ul_length);
}

TEST_F(StimulusFileTest, RefusedBinaryFilesChangeNothing) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* title;
    };
    const float nan = std::nanf("");
    const std::vector<Case> cases = {
        {"empty", {}, "! File error"},
        {"header cut", {0x0a, 0xd7, 0xa3}, "! File error"},
        {"truncated", stimBytes(0.02f, 100, 7 * 100 - 1), "! File error"},
        {"oversized count", stimBytes(0.02f, MAXDATAPTS + 1, 7), "! Error"},
        {"negative count", stimBytes(0.02f, -5, 0), "! File error"},
        {"zero count", stimBytes(0.02f, 0, 0), "! File error"},
        {"interval not a number", stimBytes(nan, 10, 70), "! File error"},
        {"negative interval", stimBytes(-0.01f, 10, 70), "! File error"},
        {"sample not a number", stimBytes(0.02f, 10, 70, nan), "! File error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetHeadless();
        mark();
        setPath(tmp.writeBytes("bad.stm", c.bytes));
        EXPECT_EQ(0, binarystimread(&fp_stim[0][0], MAXDATAPTS));
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ(c.title, ui::test::popups()[0].title);
        expectMarked();
    }
    testing::resetHeadless();
    setPath(tmp.path("missing.stm"));
    EXPECT_EQ(0, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedMissing(tmp.path("missing.stm"))));
    testing::resetHeadless();
    setPath(tmp.writeBytes("big.stm", stimBytes(0.02f, MAXDATAPTS + 1, 0)));
    EXPECT_EQ(0, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_TRUE(popupShown("! Error", "Stimulus file larger than current array size; cannot complete operation."));
}

TEST_F(StimulusFileTest, SlotReaderKeepsTheRestOfItsRowsAndItsOwnInterval) {
    std::vector<float> slot(std::size_t(NUM_STIM_PROFILES) * SLOT_SAMPLES, 7.0f);
    adinterval = 0.02005f;   // within 0.0001 ms of the file's: no question
    setPath(tmp.writeBytes("slot.stm", stimBytes(0.02f, 50, 7 * 50, 2.5f)));
    EXPECT_EQ(50, binaryfitstimread(slot.data(), SLOT_SAMPLES - 1));
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_FLOAT_EQ(0.02f, fitstimadinterval);
    EXPECT_FLOAT_EQ(0.02005f, adinterval);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        EXPECT_EQ(2.5f, slot[std::size_t(p) * SLOT_SAMPLES + 49]);
        EXPECT_EQ(7.0f, slot[std::size_t(p) * SLOT_SAMPLES + 50]);
    }
    setPath(tmp.writeBytes("slotbig.stm", stimBytes(0.02f, SLOT_SAMPLES + 1, 0)));
    EXPECT_EQ(0, binaryfitstimread(slot.data(), SLOT_SAMPLES - 1));
    EXPECT_TRUE(popupShown("! Error", "Stimulus file larger than current array size; reset #export pts on Stim "
                                      "panel and save new *.stm file."));
}

TEST_F(StimulusFileTest, AsciiRoundTripOfEachProfile) {
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        SCOPED_TRACE(p);
        current_stim = p;
        char name[16];
        std::snprintf(name, sizeof name, "p%d.asc", p);
        const std::string path = tmp.path(name);
        ASSERT_EQ(1, stimasciiwrite(path.c_str(), 1000));
        std::fill(fp_stim[p], fp_stim[p] + 1000, 0.0f);
        ASSERT_EQ(1, stimasciiread(&fp_stim[0][0], path.c_str(), MAXDATAPTS - 1));
        EXPECT_TRUE(ui::test::popups().empty());
        for (int i = 0; i < 1000; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%.6g", double(pattern(p, i)));
            ASSERT_EQ(float(std::strtod(text, nullptr)), fp_stim[p][i]) << i;
        }
    }
    EXPECT_EQ("0.02\n", testing::readText(tmp.path("p0.asc")).substr(0, 5));
}

// The interval line is the shortest text that reads back as the same float:
// a profile saved at an interval six digits do not hold (1/30 ms) reads back
// at that interval, without a question about a new one.
TEST_F(StimulusFileTest, AsciiIntervalReadsBackAsTheSameFloat) {
    const struct {
        float interval;
        const char* line;
    } cases[] = {{1.0f / 30.0f, "0.033333335"}, {0.01f, "0.01"}, {0.0123456789f, "0.012345679"}, {250.0f, "250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        adinterval = c.interval;
        SetModValues();
        const std::string path = tmp.path("interval.asc");
        ASSERT_EQ(1, stimasciiwrite(path.c_str(), 1000));
        const std::string text = testing::readText(path);
        EXPECT_EQ(text.substr(0, text.find('\n')), c.line);
        ui::test::clearPopups();
        ASSERT_EQ(1, stimasciiread(&fp_stim[0][0], path.c_str(), MAXDATAPTS - 1));
        EXPECT_TRUE(ui::test::popups().empty()) << ui::test::lastPopup().title << ": " << ui::test::lastPopup().text;
        EXPECT_EQ(adinterval, c.interval);
    }
}

TEST_F(StimulusFileTest, AsciiReadCountsQuestionsAndLimits) {
    auto file = [&](int values, const std::string& interval = "2.000000e-02") {
        std::string text = interval + "\r\n";   // Windows line ends are accepted
        for (int i = 0; i < values; ++i) text += std::to_string(i) + "\r\n";
        return tmp.writeText("a.txt", text);
    };
    ui::test::queueNo();
    EXPECT_EQ(1, stimasciiread(&fp_stim[0][0], file(101).c_str(), MAXDATAPTS - 1));
    ui::test::queueNo();
    EXPECT_EQ(0, stimasciiread(&fp_stim[0][0], file(100).c_str(), MAXDATAPTS - 1));
    EXPECT_EQ(99.0f, fp_stim[1][99]) << "stored either way";
    EXPECT_EQ(1000, ul_length);

    testing::resetHeadless();
    ui::test::queueYes();   // interval
    ui::test::queueYes();   // length
    EXPECT_EQ(1, stimasciiread(&fp_stim[0][0], file(200, "5e6").c_str(), MAXDATAPTS - 1));
    EXPECT_FLOAT_EQ(1e6f, adinterval);
    EXPECT_EQ(200, ul_length);
    EXPECT_TRUE(popupShown("! New time interval specified",
                           "Replace time interval (0.020000 ms) with new time interval (5000000.000000 ms)?"));
}

TEST_F(StimulusFileTest, RefusedAsciiFilesChangeNothing) {
    struct Case {
        const char* name;
        std::string text;
        int len;
    };
    const std::vector<Case> cases = {
        {"empty", "", MAXDATAPTS},
        {"interval not a number", "abc\n1\n2\n", MAXDATAPTS},
        {"interval zero", "0\n1\n2\n", MAXDATAPTS},
        {"value not a number", "0.02\n1\n2x\n3\n", MAXDATAPTS},
        {"no values", "0.02\n", MAXDATAPTS},
        {"more values than room", "0.02\n1\n2\n3\n4\n", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::resetHeadless();
        mark();
        const std::string path = tmp.writeText("bad.txt", c.text);
        EXPECT_EQ(0, stimasciiread(&fp_stim[0][0], path.c_str(), c.len));
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ("! File error", ui::test::popups()[0].title);
        expectMarked();
    }
}

TEST_F(StimulusFileTest, FileCommandsSetTheModeOnlyAfterARead) {
    setPath(tmp.path("cmd.stm"));
    ASSERT_EQ(1, binarystimwrite(1001));
    STIM_MODE = 1;
    STIMULUS_PROFILE_LOADED = 0;
    ui::test::queueCancel();
    EXPECT_EQ(0, loadstimulusfile(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_EQ(1, STIM_MODE);
    ui::test::queueFile(tmp.writeBytes("bad.stm", {}));
    EXPECT_EQ(0, loadstimulusfile(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_EQ(1, STIM_MODE);
    EXPECT_EQ(tmp.path("cmd.stm"), std::string(stimulusfilename)) << "a refused file leaves the name";
    ui::test::queueFile(tmp.path("cmd.stm"));
    EXPECT_EQ(1, loadstimulusfile(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_EQ(4, STIM_MODE);
    EXPECT_EQ(1, STIMULUS_PROFILE_LOADED);
    EXPECT_EQ(1, STIMULUS_PRESENT);
}

TEST_F(StimulusFileTest, WriterRefusesAnUnwritablePathAndKeepsTheOldFile) {
    setPath(tmp.path("no/such/folder/x.stm"));
    EXPECT_EQ(0, binarystimwrite(1001));
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(tmp.path("no/such/folder/x.stm"))));
    EXPECT_EQ(0, stimasciiwrite(tmp.path("no/such/folder/x.asc").c_str(), 10));
    // A write of no points is refused; the file already there stays.
    const std::string keep = tmp.writeText("keep.stm", "old");
    setPath(keep);
    EXPECT_EQ(0, binarystimwrite(0));
    EXPECT_EQ("old", testing::readText(keep));
}

}  // namespace
}  // namespace ivale
