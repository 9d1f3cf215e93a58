// Results files (variance rows, analysis rows, dwell-time fit blocks) and the
// analysis table file.
#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "files/datafile_read.h"
#include "analysis/results_file.h"
#include "singlechannel/sc_results_file.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "core/table_commands.h"
#include "tests/program_fixture.h"
#include "model_uir.h"
#include "singlechannel/variance_state.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_writer.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "tests/file_error_text.h"

namespace ivale {
namespace {

using testing::popupShown;
using testing::readText;

// Drives the program's results-file and table-file commands through its global state and headless
// panels, then checks the exact text on disk and what loads back. ResultsFileTest fills the
// globals that the variance, analysis and dwell-fit writers read, and clears RESULTSFILE so that
// the first variance write adds a header and sets it to 1. TableFileTest fills the analysis
// panel's results table next to a generated ABF file and an unreadable parameter file, then saves
// with SaveTable and loads with readTableFile. Failed or refused files are reported through popups
// and must leave the cells and globals unchanged.
class ResultsFileTest : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        RESULTSFILE = 0;
        i_numanalyzedevents = 0;
        // Results go into the scratch folder. The data file name need not exist, because only its
        // text is written into each row.
        ASSERT_TRUE(copyToBuffer(resultsfilename, tmp.path("r.res")));
        ASSERT_TRUE(copyToBuffer(datafilename, "/data/cell1.abf"));
        // These values fix the variance row's derived columns: 11.5-1.5 = 10.000, 2.25-0.25 =
        // 2.000, and 2.000/10.000 = 0.200.
        currentsection = 3;
        baseline = 1.5f;
        baselinevariance = 0.25f;
        f_meancurrent = 11.5f;
        f_meanvariance = 2.25f;
    }
};

// The tests compare whole files against these exact header texts, so any change of spacing or
// quoting in a writer fails them.
constexpr const char* kVarianceHeader =
    "\"Datafilename\",\"episode\",\"base current(pA)\",\"base var (pA2)\",\"current(pA)\",\"var (pA2)\","
    "\"current-base (pA)\",\"var-base (pA2)\",\" unitary current (pA)\"\n";
constexpr const char* kAnalysisHeader =
    "\"Datafilename\", \"episode\", \"num\", \"Latency to Rise(ms)\", \"Latency to Peak (ms)\", \"Amp\", "
    "\"Rise(ms)\", \"Slope(/ms)\", \"f1Dec\", \"f2Dec1\", \"f2Dec2\", \"f1Pk\", \"f2Pk1\", \"f2Pk2\", \"Offset\", "
    "\"Goodness of Fit\", \"Area(*ms)\", \"Coastline\", \"baseline\", \"basevar\", \"fracdecay\", \"fracwidth\" \n";

TEST_F(ResultsFileTest, VarianceRowsShareOneHeader) {
    // The first call writes the header and sets RESULTSFILE; the second appends only its row.
    variancebackup();
    variancebackup();
    const std::string row = "\"/data/cell1.abf\",3, 1.500, 0.250, 11.500, 2.250, 10.000, 2.000, 0.200\n";
    EXPECT_EQ(std::string(kVarianceHeader) + row + row, readText(tmp.path("r.res")));
    EXPECT_EQ(1, RESULTSFILE);

    // Mean current equal to the base current: the quotient is not a number.
    f_meancurrent = baseline;
    variancebackup();
    // With current-base at 0.000, the row keeps the 0.000 and 2.000 columns and ends with the dash
    // text instead of the quotient.
    EXPECT_NE(std::string::npos,
              readText(tmp.path("r.res")).find(", 0.000, 2.000, \"   ---\"\n"));
}

TEST_F(ResultsFileTest, AnalysisRowsByFitModel) {
    riselatency = 1.0f;
    peaklatency = 2.0f;
    fpeak = 11.5f;
    risetime = 0.5f;
    slope = 4.0f;
    tau1 = 3.0;
    tau2 = 30.0;
    amplitude1 = -5.0;
    amplitude2 = -6.0;
    offset = 0.125;
    goodnessoffit = 0.5f;
    integral = 100.0f;
    f_coastline = 20.0f;
    fdecay = 7.0f;
    f_halfwidth = 8.0f;
    // Amp is fpeak less baseline, 11.5-1.5 = 10.0000. The num column is i_numanalyzedevents, which
    // is 0 in every case.
    const std::string start = "\"/data/cell1.abf\", 3, 0, 1.0000, 2.0000, 10.0000, 0.5000, 4.0000, ";
    // The baseline and basevar set in SetUp print as 1.5000 and 0.2500, and fdecay and f_halfwidth
    // close the row.
    const std::string end = " 100.0000, 20.0000, 1.5000, 0.2500, 7.0000, 8.0000, \n";
    const std::string dash = "\"   ---\"";
    struct Case {
        int model;
        std::string middle;
    };
    // Model 0 dashes all six exponential columns as well as offset and goodness of fit. Model 1
    // puts tau1 in f1Dec and amplitude1 in f1Pk. Model 2 fills both decay columns and both peak
    // columns from tau1, tau2, amplitude1 and amplitude2, with the tab separators the writer
    // emits.
    const std::vector<Case> cases = {
        {0, dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash +
                ", "},
        {1, "3.0000, " + dash + ", " + dash + ", -5.0000, " + dash + ", " + dash + ",  0.1250, 0.500000, "},
        {2, dash + ",\t3.0000, 30.0000, " + dash + ",\t-5.0000, -6.0000,  0.1250, 0.500000, "},
        // another fit model keeps the six exponential columns, as dashes
        {7, dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ",  0.1250, 0.500000, "},
        {10, dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ", " + dash + ",  0.1250, 0.500000, "},
    };
    testing::keep(expmodel);   // put back after the test (tests/program_fixture.h)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Each case starts a new file with i_numanalyzedevents at 0, so its header is written
        // again.
        std::filesystem::remove(tmp.path("r.res"));
        expmodel = c.model;
        i_numanalyzedevents = 0;
        measurebackup();
        EXPECT_EQ(std::string(kAnalysisHeader) + start + c.middle + end, readText(tmp.path("r.res")));
    }
}

TEST_F(ResultsFileTest, HeadersOfANewSeriesAndOfMixedRows) {
    measurebackup();
    // A nonzero count continues the series, so the second row goes under the first header.
    i_numanalyzedevents = 1;
    measurebackup();
    variancebackup();   // the analysis rows started the file: no variance header
    i_numanalyzedevents = 0;   // a new series after a clear
    RESULTSFILE = 0;
    measurebackup();
    const std::string text = readText(tmp.path("r.res"));
    auto count = [&](const std::string& what) {
        int n = 0;
        // The search restarts one character past each hit, counting every occurrence of the text.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(2, count(kAnalysisHeader));
    EXPECT_EQ(0, count(kVarianceHeader));
    EXPECT_EQ(6, count("\n")) << "two headers and four rows";
}

TEST_F(ResultsFileTest, DwellTimeFitBlock) {
    // Histogram 0 is the one whose block is titled Open Time Distribution.
    i_workinghistogram = 0;
    sc_tau1 = 1.5f;
    sc_area1 = 60.0f;
    // With the third component switched on, the Tau3 and Area3 lines are included in the block.
    sc_tau3onoff = 1;
    sc_tau3 = 25.0f;
    sc_area3 = 40.0f;
    i_scnumfitevents = 812;
    // The 12.9 predicted events are written as 12, which is truncation rather than rounding.
    sc_predictedevents = 12.9f;
    sc_likelihood = -1234.5;
    SetSCFitValues();   // the writer reads the fit back from the single-channel panel
    scfitbackup();
    sc_tau3onoff = 0;
    EXPECT_EQ("\n\"Open Time Distribution\"\n"
              "\"Tau1 (ms)\",1.500000e+00\n\"Area1 (percent)\",6.000000e+01\n"
              "\"Tau3 (ms)\",2.500000e+01\n\"Area3 (percent)\",4.000000e+01\n"
              "\"Num fitted events\",812\n\"Num predicted events\",12\n\"Maximum Likelihood\",-1234.500000\n\n",
              readText(tmp.path("r.res")));
}

TEST_F(ResultsFileTest, AFileThatCannotBeOpenedIsReported) {
    // The folder does not exist, so every writer's open fails.
    ASSERT_TRUE(copyToBuffer(resultsfilename, tmp.path("no/folder/r.res")));
    variancebackup();
    measurebackup();
    EXPECT_EQ(0, RESULTSFILE) << "the header was not written";
    // There is one file-error popup per call, and the popup names the missing folder.
    EXPECT_EQ(2u, ui::test::popups().size());
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(tmp.path("no/folder/r.res"))));
}

// ---------------------------------------------------------------- table file
class TableFileTest : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        // The main panel is current; the load-from-main-panel test checks that it stays so.
        std::strcpy(currentpanel, "MN");
        READANDPARSE = 0;
        currentsection = 1;
        testing::AbfSpec s;
        // This is a version 1.5 ABF with two sweeps of 300 samples per channel. Loading a table
        // rereads it, which sets ul_length to 300.
        s.version = 1.5f;
        s.format = 1;
        s.sweeps = 2;
        s.samplesPerChannel = 300;
        dataPath = tmp.writeBytes("cell.2.abf", testing::makeAbf(s));
        ASSERT_TRUE(copyToBuffer(datafilename, dataPath));
        // The parameter file exists but cannot be parsed; a saved table records its path as it
        // stands.
        ASSERT_TRUE(copyToBuffer(cfgfilename, tmp.writeText("model.mod", "XXX unreadable on purpose\n")));
    }
    // Cells 2 and 3 hold the name and the episode. Columns 4 to 21 get r*100+c plus c%4 quarters,
    // so row 1, column 5 is 105.25. These values are exact in binary, so loaded cells can be
    // compared with EXPECT_EQ.
    void setRow(int r, const std::string& name, int episode) {
        ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 2}, name);
        ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 3}, episode);
        for (int c = 4; c <= 21; ++c)
            ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, c}, float(r * 100 + c) + 0.25f * float(c % 4));
    }
    // Overwrites the rows with values that no saved row holds, so a passing load must have
    // rewritten every cell.
    void clearRows(int n) {
        for (int r = 1; r <= n; ++r) {
            ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 2}, std::string("x"));
            ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 3}, -1);
            for (int c = 4; c <= 21; ++c) ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, c}, 0.0f);
        }
    }
    std::string dataPath;
};

TEST_F(TableFileTest, SavedTableLoadsBackIntoIdenticalCells) {
    setRow(1, "cell.2.abf", 1);
    setRow(2, "my cell with blanks.abf", 2);
    setRow(3, "cell.2.abf", 2);
    // The argument is one past the last filled row: 4 for three rows, matching the itableposition
    // the load produces.
    SaveTable(4);
    const std::string tablePath = tmp.path("cell.2.tbl");
    EXPECT_EQ(tablePath, std::string(tablefilename)) << "only the file's own extension is replaced";
    const std::string text = readText(tablePath);
    // The layout is the tag, the parameter path, the data path, a column-name line, the row count,
    // and then one line per row with six-decimal floats.
    EXPECT_EQ(0u, text.find("TABLE\n" + tmp.path("model.mod") + "\n" + dataPath + "\nFilename Episode Base "));
    EXPECT_NE(std::string::npos, text.find("Goodness-of-Fit\n3\ncell.2.abf 1 104.000000 105.250000 "));

    clearRows(3);
    itableposition = 1;
    // These values must be replaced by the load: the data file named in the table is read again,
    // giving ul_length its 300 samples.
    ul_length = 5;
    readTableFile(tablePath.c_str());
    EXPECT_EQ(4, itableposition);
    EXPECT_EQ(300, ul_length) << "the data file named in the table was read";
    EXPECT_EQ(0, DATATYPE);
    for (int r = 1; r <= 3; ++r) {
        std::string name;
        int episode = 0;
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 2}, name);
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 3}, episode);
        EXPECT_EQ(r == 2 ? "my cell with blanks.abf" : "cell.2.abf", name);
        EXPECT_EQ(r == 1 ? 1 : 2, episode);
        for (int c = 4; c <= 21; ++c) {
            float v = 0;
            ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, c}, v);
            EXPECT_EQ(float(r * 100 + c) + 0.25f * float(c % 4), v) << r << "," << c;
        }
    }
    int frame = 0;
    // After the load, the cell at row 3, column 5 carries a blue frame.
    ui::getTableCellAttribute(panelHandleAn, ANALYSIS_RESULTS, {3, 5}, ui::ATTR_CELL_FRAME_COLOR, frame);
    EXPECT_EQ(ui::COLOR_BLUE, frame);
}

// A table saved while no parameter file was read or saved names none (an
// empty line) and loads back without asking for one; a row whose trace had
// no file name loads back without one.
TEST_F(TableFileTest, ATableWithoutAParameterFileOrARowNameLoadsBack) {
    cfgfilename[0] = '\0';
    setRow(1, "", 1);
    setRow(2, "cell.2.abf", 2);
    SaveTable(3);
    const std::string tablePath = tmp.path("cell.2.tbl");
    const std::string text = readText(tablePath);
    EXPECT_EQ(0u, text.find("TABLE\n\n" + dataPath + "\nFilename Episode Base "));
    // A row with no name begins with the separator alone, as in " 1 104.000000".
    EXPECT_NE(std::string::npos, text.find("Goodness-of-Fit\n2\n 1 104.000000 "));

    clearRows(2);
    ui::test::clearPopups();
    readTableFile(tablePath.c_str());
    EXPECT_TRUE(ui::test::popups().empty()) << ui::test::lastPopup().title << ": " << ui::test::lastPopup().text;
    EXPECT_STREQ(cfgfilename, "");
    EXPECT_EQ(3, itableposition);
    for (int r = 1; r <= 2; ++r) {
        std::string name;
        int episode = 0;
        float base = 0;
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 2}, name);
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 3}, episode);
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {r, 4}, base);
        EXPECT_EQ(r == 1 ? "" : "cell.2.abf", name);
        EXPECT_EQ(r, episode);
        EXPECT_EQ(float(r * 100 + 4), base);
    }
}

// Loading a table while the main panel is shown (as the analysis panel's
// buttons do from there) keeps the trace it has just read: the main panel
// shows it instead of rebuilding a trace from the last run.
TEST_F(TableFileTest, LoadWithTheMainPanelShownKeepsTheTraceRead) {
    setRow(1, "cell.2.abf", 1);
    // The buttons are fired as events, so the read goes through the file dialog, which is answered
    // by the queued path.
    ui::test::fireEvent(panelHandleAn, ANALYSIS_SAVETABLE, ui::EVENT_COMMIT);
    // fp_output and ul_length are set to values that only a fresh read of the ABF trace would
    // overwrite with its samples.
    std::fill(fp_output, fp_output + 300, 7.0f);
    ul_length = 5;
    ui::test::queueFile(tmp.path("cell.2.tbl"));
    ui::test::fireEvent(panelHandleAn, ANALYSIS_READTABLE, ui::EVENT_COMMIT);
    ASSERT_EQ(300, ul_length);
    for (long i = 0; i < 300; ++i) ASSERT_EQ(testing::abfFloatPattern(1, 0, i), fp_output[i]) << "sample " << i;
    EXPECT_STREQ("MN", currentpanel);
}

// Save Table onto a table file that is there asks first, as every save
// does: no (the default, and what a dismissed question answers) opens the
// save dialog on the file, where a cancel saves nothing and another name
// saves there; only yes replaces the file.
TEST_F(TableFileTest, SavingOverATableFileThatIsThereAsksFirst) {
    namespace uit = ui::test;
    const std::string table = tmp.path("cell.2.tbl");
    struct Case {
        const char* what;
        std::vector<uit::Answer> answers;
        bool replaced;           // cell.2.tbl holds the new table
        const char* savedAs;     // where the new table went ("" for nowhere)
        int dialogs;             // save dialogs opened after the question
    };
    // A dismissed question acts as no. Each no opens one save dialog: a cancel there saves
    // nothing, and a chosen name gets .tbl added, so "other" becomes other.tbl.
    const std::vector<Case> cases = {
        {"dismissed", {}, false, "", 1},
        {"no, then cancel", {{uit::Answer::No}, {uit::Answer::Cancel}}, false, "", 1},
        {"no, then another name", {{uit::Answer::No}, {uit::Answer::File, tmp.path("other"), {}, true}}, false,
         "other.tbl", 1},
        {"yes", {{uit::Answer::Yes}}, true, "cell.2.tbl", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(tmp.path("other.tbl"));
        setRow(1, "old.abf", 1);
        uit::clearAnswers();
        SaveTable(2);   // a file not there yet is saved without a question
        ASSERT_EQ(table, std::string(tablefilename));
        const std::string before = readText(table);
        ASSERT_NE(before.find("old.abf 1 "), std::string::npos);

        setRow(1, "new.abf", 7);
        // A different path shows whether a cancelled save leaves tablefilename as it was.
        ASSERT_TRUE(copyToBuffer(tablefilename, "/elsewhere/last.tbl"));
        uit::clearPopups();
        for (const uit::Answer& a : c.answers) uit::queueAnswer(a);
        SaveTable(2);
        // Every queued answer must be used, so no question or dialog was skipped.
        EXPECT_EQ(uit::pendingAnswers(), 0);
        ASSERT_FALSE(uit::popups().empty());
        const uit::PopupRecord question = uit::popups().front();
        EXPECT_EQ(question.kind, uit::PopupKind::Confirm);
        EXPECT_EQ(question.text, ui::replaceQuestion(table));
        int dialogs = 0;
        for (const uit::PopupRecord& p : uit::popups())
            if (p.kind == uit::PopupKind::FileSelect) {
                ++dialogs;
                EXPECT_EQ(p.mode, ui::FILE_SAVE);
                EXPECT_EQ(p.text, "cell.2.tbl");
                EXPECT_EQ(std::filesystem::path(p.directory), tmp.dir());
            }
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(readText(table) == before, !c.replaced) << "the table file there is replaced only on yes";
        if (*c.savedAs) {
            EXPECT_EQ(std::string(tablefilename), tmp.path(c.savedAs));
            EXPECT_NE(readText(tmp.path(c.savedAs)).find("new.abf 7 "), std::string::npos);
        } else {
            EXPECT_STREQ(tablefilename, "/elsewhere/last.tbl") << "a cancelled save names no table file";
        }
        // Removing the file lets the next case's first save meet no file and ask nothing.
        std::filesystem::remove(table);
    }
}

TEST_F(TableFileTest, EmptyTableWritesFiveLines) {
    // With no rows, the file has the tag, the two paths, the column names and a count of 0.
    SaveTable(1);
    const std::string text = readText(tmp.path("cell.2.tbl"));
    EXPECT_EQ(5, std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ("\n0\n", text.substr(text.size() - 3));
    itableposition = 9;
    readTableFile(tmp.path("cell.2.tbl").c_str());
    // Loading zero rows sets the next row position to 1.
    EXPECT_EQ(1, itableposition);
}

TEST_F(TableFileTest, RefusedTableFilesChangeNothing) {
    const std::string head = "TABLE\n" + tmp.path("model.mod") + "\n" + dataPath + "\nFilename Episode\n";
    // A valid row holds a name, an episode and 18 values, for columns 4 to 21.
    std::string row = "a.abf 1";
    for (int c = 0; c < 18; ++c) row += " 1.000000";
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> popup;
    };
    // Only the format and missing-file cases fix the popup text; the others check only that one
    // popup appears. The "word for a number" case drops the last value's eight characters and puts
    // 1.0e0x in their place.
    const std::vector<Case> cases = {
        {"empty", "", testing::wrongFileFormat(tmp.path("bad.tbl"))},
        {"wrong tag", "TABEL\nx\ny\nh\n0\n", testing::wrongFileFormat(tmp.path("bad.tbl"))},
        {"no count", head, std::nullopt},
        {"count not a number", head + "three\n", std::nullopt},
        {"negative count", head + "-2\n", std::nullopt},
        {"rows missing", head + "2\n" + row + "\n", std::nullopt},
        {"row with a word for a number", head + "1\n" + row.substr(0, row.size() - 8) + "1.0e0x\n", std::nullopt},
        {"row too short", head + "1\na.abf 1 2 3\n", std::nullopt},
        {"data file missing", "TABLE\nm.mod\n" + tmp.path("gone.abf") + "\nh\n0\n",
         testing::fileOpenFailedMissing(tmp.path("gone.abf"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no popups, a known row 1, itableposition 2 and ul_length 55, and
        // all of these must survive the refusal.
        testing::resetHeadless();
        setRow(1, "keep.abf", 7);
        itableposition = 2;
        ul_length = 55;
        readTableFile(tmp.writeText("bad.tbl", c.text).c_str());
        ASSERT_EQ(1u, ui::test::popups().size());
        if (c.popup) {
            EXPECT_EQ(*c.popup, ui::test::popups()[0].text);
        }
        std::string name;
        ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {1, 2}, name);
        EXPECT_EQ("keep.abf", name);
        EXPECT_EQ(2, itableposition);
        EXPECT_EQ(55, ul_length);
    }
}

TEST_F(TableFileTest, MoreThanAThousandRowsLoadsTheFirstThousand) {
    // The table has an empty parameter line and 1001 rows, one more than the table holds.
    std::string text = "TABLE\n\n" + dataPath + "\nh\n1001\n";
    for (int r = 1; r <= 1001; ++r) {
        text += "f.abf " + std::to_string(r);
        for (int c = 0; c < 18; ++c) text += " 0.5";
        text += " \n";
    }
    readTableFile(tmp.writeText("big.tbl", text).c_str());
    EXPECT_TRUE(popupShown("!", "Table resutls file exceeds current Table size."));
    // The position ends one past the 1000 rows that were loaded.
    EXPECT_EQ(1001, itableposition);
    int episode = 0;
    ui::getTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {1000, 3}, episode);
    EXPECT_EQ(1000, episode);
}

}  // namespace
}  // namespace ivale
