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
#include "shared/panels.h"
#include "shared/wavefit_state.h"
#include "model_uir.h"
#include "tests/files/panels_fixture.h"
#include "tests/file_error_text.h"
#include "wavefit/slot_stimulus.h"

namespace ivale {
namespace {

using testing::popupShown;

// Exercises the binary and ASCII stimulus readers and writers over the fp_stim block of
// NUM_STIM_PROFILES rows, with adinterval and ul_length as the interval and length a file may
// offer to replace. Files are either written from a known pattern or built byte by byte. A binary
// file holds a float interval, a 32-bit count, and then each profile's samples one after another.
// When a reader finds a different interval or length, it asks before changing it, or only tells
// during a script. Any refused file raises one popup and leaves the marked block, the interval and
// the length as they were.
float pattern(int profile, int i) { return float(profile + 1) * 0.001f * float((i * 37) % 1001) - 0.3f; }

// Builds a binary stimulus file: the interval and the count as raw host-order bytes, then the
// given number of copies of fill. The count and the number of values are independent, so a header
// can disagree with its data. A negative number of values gives the header alone.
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
        // No script is running, so readers ask their questions rather than only telling.
        SCRIPT = 0;
        adinterval = 0.02f;
        ul_length = 1000;
        current_stim = 1;
        SetModValues();
        // Each profile gets its own pattern, (p+1)*0.001*((i*37)%1001)-0.3, over 1001 samples, so
        // a swapped or shifted row fails the comparisons.
        for (int p = 0; p < NUM_STIM_PROFILES; ++p)
            for (int i = 0; i < 1001; ++i) fp_stim[p][i] = pattern(p, i);
    }
    void setPath(const std::string& path) { ASSERT_TRUE(copyToBuffer(stimulusfilename, path)); }
    // Marks the block so that a refused read can be seen to leave it alone.
    void mark() {
        for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
            // Index 5000 lies past every sample these files hold.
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
    // The size is 8 header bytes plus 1001 four-byte samples for each of the 7 profiles.
    EXPECT_EQ(8u + 7u * 4u * 1001u, std::filesystem::file_size(tmp.path("all.stm")));
    // The 9.0 fill shows that a read clears each row past the file's samples, at least up to index
    // 2999.
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) std::fill(fp_stim[p], fp_stim[p] + 3000, 9.0f);
    ASSERT_EQ(1, binarystimread());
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

// The forms that name the block read into take the stimulus block, as the
// forms without it do, and refuse any other block without reading.
TEST_F(StimulusFileTest, TheFormsNamingTheBlockTakeOnlyTheStimulusBlock) {
    setPath(tmp.path("all.stm"));
    ASSERT_EQ(1, binarystimwrite(1001));
    std::vector<float> other(7 * 2000, 4.0f);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) std::fill(fp_stim[p], fp_stim[p] + 3000, 9.0f);
    // A block other than fp_stim is refused with 0: fp_stim keeps its 9.0 and the other buffer
    // keeps its 4.0.
    EXPECT_EQ(0, binarystimread(other.data(), 2000));
    EXPECT_EQ(0, binarystimread(tmp.path("all.stm"), other.data(), 2000));
    EXPECT_EQ(9.0f, fp_stim[3][10]);
    EXPECT_EQ(4.0f, other[10]);
    // Passing &fp_stim[0][0] with MAXDATAPTS names the stimulus block itself, and the read behaves
    // like the plain form.
    ASSERT_EQ(1, binarystimread(&fp_stim[0][0], MAXDATAPTS));
    EXPECT_EQ(pattern(3, 10), fp_stim[3][10]);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) std::fill(fp_stim[p], fp_stim[p] + 3000, 9.0f);
    ASSERT_EQ(1, binarystimread(tmp.path("all.stm"), &fp_stim[0][0], MAXDATAPTS));
    EXPECT_EQ(pattern(3, 10), fp_stim[3][10]);
    EXPECT_EQ(0, loadstimulusfile(other.data(), 2000));
    EXPECT_EQ(0, importstimulusfile(other.data(), 2000));
    EXPECT_EQ(0, stimasciiread(other.data(), tmp.path("all.stm").c_str(), 2000));
}

TEST_F(StimulusFileTest, BinaryReadAsksAboutANewIntervalAndLength) {
    setPath(tmp.path("q.stm"));
    ASSERT_EQ(1, binarystimwrite(1001));
    // Both values differ from the file's 0.02 interval and 1000 length, so two questions are
    // asked, interval first.
    adinterval = 0.05f;
    ul_length = 10240;
    ui::test::queueYes();   // new interval
    ui::test::queueYes();   // new length
    ASSERT_EQ(1, binarystimread());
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
    ASSERT_EQ(1, binarystimread());
    EXPECT_FLOAT_EQ(0.05f, adinterval);
    EXPECT_EQ(10240, ul_length);

    // During a script: told, not asked; interval and length kept.
    testing::resetHeadless();
    SCRIPT = 1;
    ASSERT_EQ(1, binarystimread());
    SCRIPT = 0;
    // A single popup titled "!" tells of the difference, and nothing is asked.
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
    // "header cut" has 3 of the 8 header bytes. "truncated" declares 100 points but holds 7*100-1
    // values. The oversized count alone gets the "! Error" title.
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
        EXPECT_EQ(0, binarystimread());
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ(c.title, ui::test::popups()[0].title);
        expectMarked();
    }
    testing::resetHeadless();
    setPath(tmp.path("missing.stm"));
    EXPECT_EQ(0, binarystimread());
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedMissing(tmp.path("missing.stm"))));
    testing::resetHeadless();
    // A count past MAXDATAPTS with no samples behind it gives the size error, not a file error
    // about missing samples.
    setPath(tmp.writeBytes("big.stm", stimBytes(0.02f, MAXDATAPTS + 1, 0)));
    EXPECT_EQ(0, binarystimread());
    EXPECT_TRUE(popupShown("! Error", "Stimulus file larger than current array size; cannot complete operation."));
}

TEST_F(StimulusFileTest, SlotReaderKeepsTheRestOfItsRowsAndItsOwnInterval) {
    std::vector<float> slot(std::size_t(NUM_STIM_PROFILES) * SLOT_SAMPLES, 7.0f);
    adinterval = 0.02005f;   // within 0.0001 ms of the file's: no question
    setPath(tmp.writeBytes("slot.stm", stimBytes(0.02f, 50, 7 * 50, 2.5f)));
    // The read returns the 50 samples it read. The file's interval goes to fitstimadinterval, and
    // adinterval keeps its own value.
    EXPECT_EQ(50, binaryfitstimread(slot.data(), SLOT_SAMPLES - 1));
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_FLOAT_EQ(0.02f, fitstimadinterval);
    EXPECT_FLOAT_EQ(0.02005f, adinterval);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        // Slot rows are SLOT_SAMPLES long: sample 49 takes 2.5, and sample 50 keeps the slot's
        // 7.0.
        EXPECT_EQ(2.5f, slot[std::size_t(p) * SLOT_SAMPLES + 49]);
        EXPECT_EQ(7.0f, slot[std::size_t(p) * SLOT_SAMPLES + 50]);
    }
    // A file longer than a slot (as saved with the default number of points)
    // gives each profile's first SLOT_SAMPLES samples, and the fitting
    // panel's text box says how many of the file's; one whose samples end
    // early is refused whole.
    ui::test::clearPopups();
    ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
    // The expected text puts SLOT_SAMPLES at 1000001, so this file holds 1000004 points per
    // profile.
    const std::int32_t n = SLOT_SAMPLES + 3;
    std::vector<unsigned char> big = stimBytes(0.02f, n, 0);
    big.resize(8 + 4 * std::size_t(NUM_STIM_PROFILES) * std::size_t(n));
    // Samples 0 and SLOT_SAMPLES-1 get p+0.25. Sample SLOT_SAMPLES, the first past the slot, gets
    // p+0.5. The resize left every other sample at 0.
    for (int p = 0; p < NUM_STIM_PROFILES; ++p)
        for (int i : {0, SLOT_SAMPLES - 1, SLOT_SAMPLES}) {
            const float v = float(p) + (i == SLOT_SAMPLES ? 0.5f : 0.25f);
            std::memcpy(big.data() + 8 + 4 * (std::size_t(p) * std::size_t(n) + std::size_t(i)), &v, 4);
        }
    setPath(tmp.writeBytes("slotbig.stm", big));
    EXPECT_EQ(SLOT_SAMPLES, binaryfitstimread(slot.data(), SLOT_SAMPLES - 1));
    EXPECT_TRUE(ui::test::popups().empty());
    std::string told;
    ui::getCtrlVal(panelHandleFitData, FITDATA_TEXTBOX, told);
    EXPECT_NE(told.find("STM File: " + std::string(stimulusfilename) + " length=1000001"), std::string::npos) << told;
    EXPECT_NE(told.find("the first 1000001 of the file's 1000004 points per profile"), std::string::npos) << told;
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        EXPECT_EQ(float(p) + 0.25f, slot[std::size_t(p) * SLOT_SAMPLES]) << p;
        EXPECT_EQ(float(p) + 0.25f, slot[std::size_t(p) * SLOT_SAMPLES + SLOT_SAMPLES - 1]) << p;
        // Sample 1 is the file's 0, not the 2.5 left from the earlier read, so the whole slot row
        // was overwritten.
        EXPECT_EQ(0.0f, slot[std::size_t(p) * SLOT_SAMPLES + 1]) << p;
    }
    // Dropping the last 4 bytes cuts the seventh profile short. The whole file is refused even
    // though each profile still has more samples than a slot takes.
    big.resize(big.size() - 4);
    setPath(tmp.writeBytes("slotbigcut.stm", big));
    EXPECT_EQ(0, binaryfitstimread(slot.data(), SLOT_SAMPLES - 1));
    ASSERT_EQ(1u, ui::test::popups().size());
    EXPECT_NE(std::string::npos, ui::test::popups()[0].text.find("is truncated")) << ui::test::popups()[0].text;
}

TEST_F(StimulusFileTest, AsciiRoundTripOfEachProfile) {
    for (int p = 0; p < NUM_STIM_PROFILES; ++p) {
        SCOPED_TRACE(p);
        // stimasciiwrite and stimasciiread work on the current_stim profile.
        current_stim = p;
        char name[16];
        std::snprintf(name, sizeof name, "p%d.asc", p);
        const std::string path = tmp.path(name);
        ASSERT_EQ(1, stimasciiwrite(path.c_str(), 1000));
        std::fill(fp_stim[p], fp_stim[p] + 1000, 0.0f);
        ASSERT_EQ(1, stimasciiread(path.c_str(), MAXDATAPTS - 1));
        EXPECT_TRUE(ui::test::popups().empty());
        for (int i = 0; i < 1000; ++i) {
            char text[32];
            // Values are written with six significant digits, so each is compared with its own
            // %.6g text parsed back, not with the original float.
            std::snprintf(text, sizeof text, "%.6g", double(pattern(p, i)));
            ASSERT_EQ(float(std::strtod(text, nullptr)), fp_stim[p][i]) << i;
        }
    }
    // The first line is the interval, adinterval 0.02, in exponent form with six decimals.
    EXPECT_EQ("2.000000e-02\n", testing::readText(tmp.path("p0.asc")).substr(0, 13));
}

// An interval that six digits do not hold reads back as the float written all
// the same; the values keep their six significant digits.
TEST_F(StimulusFileTest, AsciiExportReadsBackTheIntervalItWrote) {
    current_stim = 2;
    adinterval = 1.0f / 30.0f;
    ul_length = 200;
    for (int i = 0; i < 200; ++i) fp_stim[2][i] = 1.0f / 3.0f + static_cast<float>(i) * 1.234567e-5f;
    const std::vector<float> written(fp_stim[2], fp_stim[2] + 200);
    const std::string path = tmp.path("third.asc");
    ASSERT_EQ(1, stimasciiwrite(path.c_str(), 200));
    std::fill(fp_stim[2], fp_stim[2] + 200, 0.0f);
    adinterval = 0.02f;
    ui::test::queueYes();   // the file's interval (its length is the record's)
    ASSERT_EQ(1, stimasciiread(path.c_str(), MAXDATAPTS - 1));
    EXPECT_EQ(1.0f / 30.0f, adinterval);
    for (int i = 0; i < 200; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", double(written[i]));
        ASSERT_EQ(float(std::strtod(text, nullptr)), fp_stim[2][i]) << i;
    }
}

TEST_F(StimulusFileTest, AsciiReadCountsQuestionsAndLimits) {
    auto file = [&](int values, const std::string& interval = "2.000000e-02") {
        std::string text = interval + "\r\n";   // Windows line ends are accepted
        for (int i = 0; i < values; ++i) text += std::to_string(i) + "\r\n";
        return tmp.writeText("a.txt", text);
    };
    ui::test::queueNo();
    // One question is declined each time. With 101 values the read returns 1, and with 100 it
    // returns 0; ul_length stays 1000 in both cases.
    EXPECT_EQ(1, stimasciiread(file(101).c_str(), MAXDATAPTS - 1));
    ui::test::queueNo();
    EXPECT_EQ(0, stimasciiread(file(100).c_str(), MAXDATAPTS - 1));
    EXPECT_EQ(99.0f, fp_stim[1][99]) << "stored either way";
    EXPECT_EQ(1000, ul_length);

    testing::resetHeadless();
    ui::test::queueYes();   // interval
    ui::test::queueYes();   // length
    // The question offers 5000000 ms, yet adinterval ends at 1e6. The 200 values become the new
    // length.
    EXPECT_EQ(1, stimasciiread(file(200, "5e6").c_str(), MAXDATAPTS - 1));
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
    // "more values than room" passes a limit of 3 with four values; a zero interval is refused
    // just as the empty file is.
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
        EXPECT_EQ(0, stimasciiread(path.c_str(), c.len));
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ("! File error", ui::test::popups()[0].title);
        expectMarked();
    }
}

TEST_F(StimulusFileTest, FileCommandsSetTheModeOnlyAfterARead) {
    setPath(tmp.path("cmd.stm"));
    ASSERT_EQ(1, binarystimwrite(1001));
    // STIM_MODE starts at 1, so a change to 4 marks the one successful load.
    STIM_MODE = 1;
    STIMULUS_PROFILE_LOADED = 0;
    // Cancelling the file dialog returns 0 and leaves the mode unchanged.
    ui::test::queueCancel();
    EXPECT_EQ(0, loadstimulusfile());
    EXPECT_EQ(1, STIM_MODE);
    ui::test::queueFile(tmp.writeBytes("bad.stm", {}));
    EXPECT_EQ(0, loadstimulusfile());
    EXPECT_EQ(1, STIM_MODE);
    EXPECT_EQ(tmp.path("cmd.stm"), std::string(stimulusfilename)) << "a refused file leaves the name";
    ui::test::queueFile(tmp.path("cmd.stm"));
    EXPECT_EQ(1, loadstimulusfile());
    EXPECT_EQ(4, STIM_MODE);
    EXPECT_EQ(1, STIMULUS_PROFILE_LOADED);
    EXPECT_EQ(1, STIMULUS_PRESENT);
}

TEST_F(StimulusFileTest, WriterRefusesAnUnwritablePathAndKeepsTheOldFile) {
    setPath(tmp.path("no/such/folder/x.stm"));
    // The missing folder makes the open fail with a file-error popup that names the path.
    EXPECT_EQ(0, binarystimwrite(1001));
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(tmp.path("no/such/folder/x.stm"))));
    // The ASCII writer refuses the same missing folder with 0.
    EXPECT_EQ(0, stimasciiwrite(tmp.path("no/such/folder/x.asc").c_str(), 10));
    // A write of no points is refused; the file already there stays.
    const std::string keep = tmp.writeText("keep.stm", "old");
    setPath(keep);
    EXPECT_EQ(0, binarystimwrite(0));
    EXPECT_EQ("old", testing::readText(keep));
}

}  // namespace
}  // namespace ivale
