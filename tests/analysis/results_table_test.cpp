// The results table: capacity, clearing, deleting the last row, the frame of
// the newest row and the re-display of a row by its episode number.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analyze_event.h"
#include "analysis/results_table.h"
#include "tests/analysis/analysis_fixture.h"
#include "analysis/analysis_state.h"
#include "analysis/analysis_panel.h"
#include "shared/rc_state.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

using ui::test::fireEvent;

// Each test starts from an emptied table holding one loaded response, with the data file name set
// to a Windows path whose last component, cell2.abf, is what new rows record in column 2.
class ResultsTableTest : public AnalysisFixture {
protected:
    void SetUp() override {
        AnalysisFixture::SetUp();
        ClearTable();
        copyToBuffer(datafilename, "C:\\data\\cell2.abf");
        currentsection = 1;
        numepisodes = 1;
        loadResponse();
        expmodel = 0;
        SetAnValues();
    }
    // Reads the frame colour of one cell of the results table; the tests expect BLUE on the newest
    // row and GREY on every other.
    static int frame(int row, int column) {
        int colour = 0;
        ui::getTableCellAttribute(panelHandleAn, ANALYSIS_RESULTS, {row, column}, ui::ATTR_CELL_FRAME_COLOR, colour);
        return colour;
    }
    // Colours as 0xRRGGBB: pure blue and a light grey.
    static constexpr int BLUE = 0x0000FF, GREY = 0xC0C0C0;
};

TEST_F(ResultsTableTest, RowsUpToTheLastButOneAreWrittenThenTheTableIsFull) {
    // Starting at row 998, two analyses write rows 998 and 999 and leave itableposition at 1000,
    // so row 999 is the last row an analysis can fill even though row 1000 exists.
    itableposition = 998;
    AnalyzeEvent();
    AnalyzeEvent();
    EXPECT_EQ(cell<int>(999, 3), 1);
    EXPECT_FLOAT_EQ(cell<float>(999, 5), RESPONSE_AMP);
    EXPECT_EQ(itableposition, 1000);
    EXPECT_EQ(popupsTitled("!"), 0);
    // The 1000th analysis is measured but refused a row.
    AnalyzeEvent();
    EXPECT_TRUE(popupShown(
        "!", "You have exceeded the capacity of the table. Clear table before analyzing more events."));
    EXPECT_EQ(cell<float>(1000, 5), 0.0f);
    EXPECT_EQ(itableposition, 1000);
    // Deleting the last measurement frees row 999 for the next analysis.
    fireEvent(panelHandleAn, ANALYSIS_DELETEMEAS, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 999);
    EXPECT_EQ(cell<float>(999, 5), 0.0f);
    // Cleared so that the count below sees only popups from the next analysis.
    ui::test::clearPopups();
    AnalyzeEvent();
    EXPECT_EQ(popupsTitled("!"), 0);
    EXPECT_FLOAT_EQ(cell<float>(999, 5), RESPONSE_AMP);
}

TEST_F(ResultsTableTest, NewestRowIsFramedAndDeletingMovesTheFrameBack) {
    // Rows 1 to 3 are written and itableposition names the next free row, 4; the frame covers all
    // 21 columns of the newest row.
    for (int n = 0; n < 3; ++n) AnalyzeEvent();
    EXPECT_EQ(itableposition, 4);
    for (int c = 1; c <= 21; ++c) {
        EXPECT_EQ(frame(3, c), BLUE) << c;
        EXPECT_EQ(frame(2, c), GREY) << c;
        EXPECT_EQ(frame(1, c), GREY) << c;
    }
    // Deleting row 3 resets it (name empty, column 3 back to 1, measures zero), moves the blue
    // frame up to row 2 and closes the results file.
    fireEvent(panelHandleAn, ANALYSIS_DELETEMEAS, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 3);
    EXPECT_EQ(frame(3, 5), GREY);
    EXPECT_EQ(frame(2, 5), BLUE);
    EXPECT_EQ(cell<std::string>(3, 2), "");
    EXPECT_EQ(cell<int>(3, 3), 1);
    for (int c = 4; c <= 21; ++c) EXPECT_EQ(cell<float>(3, c), 0.0f) << c;
    EXPECT_FLOAT_EQ(cell<float>(2, 5), RESPONSE_AMP);
    // The results file is let go.
    EXPECT_EQ(RESULTSFILE, 0);
    std::string text;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RESULTSFILETEXT, text);
    EXPECT_EQ(text, "Results file: none open");
}

TEST_F(ResultsTableTest, DeletingFromAnEmptyTableKeepsTheFirstRow) {
    // With nothing written, deleting does not step below row 1, and row 1 keeps its number.
    fireEvent(panelHandleAn, ANALYSIS_DELETEMEAS, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 1);
    EXPECT_EQ(cell<int>(1, 1), 1);
}

TEST_F(ResultsTableTest, ClearEmptiesEveryRowAndNumbersThem) {
    AnalyzeEvent();
    AnalyzeEvent();
    // Clearing resets the position to 1, renumbers every row by its index in column 1, puts 1 back
    // in column 3 and greys every frame; rows 1, 2, 500 and 1000 stand for the rest.
    fireEvent(panelHandleAn, ANALYSIS_CLEARTABLE, ui::EVENT_COMMIT);
    EXPECT_EQ(itableposition, 1);
    for (int row : {1, 2, 500, 1000}) {
        EXPECT_EQ(cell<int>(row, 1), row);
        EXPECT_EQ(cell<std::string>(row, 2), "");
        EXPECT_EQ(cell<int>(row, 3), 1);
        EXPECT_EQ(cell<float>(row, 5), 0.0f);
        EXPECT_EQ(frame(row, 4), GREY);
    }
    // Starts at -1 rather than 0 so that 0 must come from the control.
    int offset = -1;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET, offset);
    EXPECT_EQ(offset, 0);
}

TEST_F(ResultsTableTest, TableScrollsSoTheNewestRowIsInView) {
    // Writing row 400 should scroll the table so the first visible row lies between 391 and 400;
    // max above 0 confirms the table is taller than its view.
    itableposition = 400;
    AnalyzeEvent();
    int first = 0, height = 0, max = 0;
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_RESULTS, ui::ATTR_FIRST_VISIBLE_ROW, first);
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_RESULTS, ui::ATTR_HEIGHT, height);
    ui::getCtrlAttribute(panelHandleAn, ANALYSIS_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET_MAX, max);
    ASSERT_GT(max, 0);
    EXPECT_LE(first, 400);
    EXPECT_GT(first, 390);
}

TEST_F(ResultsTableTest, FileNameIsTheLastPathComponent) {
    // The name is whatever follows the last '/' or '\'; a dot in a directory name does not matter,
    // and a name with no separator gives "".
    copyToBuffer(datafilename, "/home/lab/run.1/cell9.abf");
    EXPECT_EQ(tableFileName(), "cell9.abf");
    copyToBuffer(datafilename, "C:\\data\\cell2.abf");
    EXPECT_EQ(tableFileName(), "cell2.abf");
    copyToBuffer(datafilename, "bare.abf");
    EXPECT_EQ(tableFileName(), "");
}

TEST_F(ResultsTableTest, ClickOnAnEpisodeRedisplaysItsRowInPlace) {
    // Column 3 holds the episode; a click there measures the changed trace again into the same
    // row, so the amplitude doubles while itableposition stays 2 and the active cell moves to
    // column 2.
    AnalyzeEvent();
    ASSERT_EQ(cell<std::string>(1, 2), "cell2.abf");
    // The trace changes (twice the response); the click measures it again.
    for (int i = 0; i < ul_length; ++i) fp_output[i] = 2.0f * fp_output[i];
    fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_CLICK, 1, 3);
    EXPECT_FLOAT_EQ(cell<float>(1, 5), 2.0f * RESPONSE_AMP);
    EXPECT_EQ(itableposition, 2);
    ui::Cell active{};
    ui::getActiveTableCell(panelHandleAn, ANALYSIS_RESULTS, active);
    EXPECT_EQ(active.column, 2);
}

TEST_F(ResultsTableTest, ClickOnARowOfAnotherFileAsksForThatFile) {
    AnalyzeEvent();
    // The row names cell2.abf but cell3.abf is loaded, so the double click is refused and row 1
    // keeps its first amplitude.
    copyToBuffer(datafilename, "C:\\data\\cell3.abf");
    for (int i = 0; i < ul_length; ++i) fp_output[i] = 2.0f * fp_output[i];
    fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_DOUBLE_CLICK, 1, 3);
    EXPECT_TRUE(popupShown("!", "Re-load the datafile you want to view."));
    EXPECT_FLOAT_EQ(cell<float>(1, 5), RESPONSE_AMP);
    // Other columns do nothing.
    ui::test::clearPopups();
    copyToBuffer(datafilename, "C:\\data\\cell2.abf");
    fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_CLICK, 1, 4);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_FLOAT_EQ(cell<float>(1, 5), RESPONSE_AMP);
}

// A click re-reads the row's episode as the analysis read it (with the
// automatic series-resistance correction) and only from the file the row
// names, by its whole name; a read that fails keeps the row.
TEST_F(ResultsTableTest, ClickRereadsTheRowsEpisodeAsTheAnalysisDid) {
    // Two files of two 4000-sample sweeps; the second differs only in its instrument scale, and
    // its name begins with the first's, so a match on a prefix would wrongly accept it.
    testing::AbfSpec s;
    s.format = 1;
    s.sweeps = 2;
    s.samplesPerChannel = 4000;
    const std::string recorded = path("cell2.abf"), other = path("cell2x.abf");
    ASSERT_TRUE(testing::writeBytes(recorded, testing::makeAbf(s)));
    s.instrumentScale = 0.5f;
    ASSERT_TRUE(testing::writeBytes(other, testing::makeAbf(s)));
    baselinepos = 0.0f;
    numbaselinepts = 100;
    analysispos = 1.0f;
    // With automatic correction on, HOME loads episode 1 corrected, and Analyze then Analyze Next
    // write rows 1 and 2, leaving episode 2 loaded.
    AUTORSCM = 1;   // the panel's automatic-correction switch
    SetAnValues();
    READANDPARSE = 0;
    DATATYPE = 0;
    copyToBuffer(datafilename, recorded);
    numepisodes = 2;
    currentsection = 2;
    fireEvent(panelHandleAn, ANALYSIS_HOME, ui::EVENT_COMMIT);   // episode 1, corrected
    ASSERT_EQ(currentsection, 1);
    ASSERT_EQ(RC_CORRECTED, 1);
    fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
    fireEvent(panelHandleAn, ANALYSIS_ANALYZENEXT, ui::EVENT_COMMIT);
    ASSERT_EQ(currentsection, 2);
    ASSERT_EQ(cell<std::string>(1, 2), "cell2.abf");
    // Columns 4 to 21 hold the measures of a row.
    auto row = [](int r) {
        std::vector<float> values;
        for (int c = 4; c <= 21; ++c) values.push_back(cell<float>(r, c));
        return values;
    };
    const std::vector<float> first = row(1), second = row(2);

    // Episode 1 again: the same measures as its analysis, from the corrected trace.
    fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_CLICK, 1, 3);
    EXPECT_EQ(currentsection, 1);
    EXPECT_EQ(RC_CORRECTED, 1);
    EXPECT_EQ(row(1), first);
    // The loaded trace differs from the raw sample written to the file, so the re-read went
    // through the correction.
    EXPECT_NE(fp_output[0], testing::abfFloatPattern(1, 0, 0)) << "corrected";

    // Another file whose name begins with the row's: refused, the row kept.
    copyToBuffer(datafilename, other);
    fireEvent(panelHandleAn, ANALYSIS_HOME, ui::EVENT_COMMIT);
    ui::test::clearPopups();
    fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_CLICK, 2, 3);
    EXPECT_TRUE(popupShown("!", "Re-load the datafile you want to view."));
    EXPECT_EQ(row(2), second);
    EXPECT_EQ(cell<std::string>(2, 2), "cell2.abf");

    // The row's file, but its episode cannot be read: nothing changes.
    copyToBuffer(datafilename, recorded);
    fireEvent(panelHandleAn, ANALYSIS_END, ui::EVENT_COMMIT);   // episode 2 of cell2.abf
    ASSERT_EQ(currentsection, 2);
    const std::vector<float> trace(fp_output, fp_output + 4000);
    std::filesystem::remove(recorded);
    fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_CLICK, 1, 3);
    EXPECT_EQ(currentsection, 2);
    EXPECT_EQ(row(1), first);
    EXPECT_EQ(row(2), second);
    EXPECT_TRUE(std::equal(trace.begin(), trace.end(), fp_output));
    // Switched off again so later tests do not read with correction.
    AUTORSCM = 0;
    SetAnValues();
}

}  // namespace
}  // namespace ivale
