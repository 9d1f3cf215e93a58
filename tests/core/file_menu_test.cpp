// The File menu and the read buttons through the panels: the dialogs, the
// data-file reader and its flags and refreshes, text traces, parameter and
// stimulus files, exports, the autosave refusal, and files that cannot be
// read or written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "core/file_menu.h"
#include "core/output_trace.h"
#include "shared/shared_state.h"
#include "core/stimulus_panel.h"
#include "shared/partial_read.h"
#include "shared/parameter_commands.h"
#include "core/model_table_export.h"
#include "shared/datafile_state.h"
#include "shared/held_trace.h"
#include "shared/files_state.h"
#include "model_uir.h"
#include "shared/rc_state.h"
#include "singlechannel/rscm.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_writer.h"
#include "tests/file_error_text.h"

namespace ivale {
namespace {

using testing::popupShown;
using testing::readText;

// A "KDW" binary data file of one pass holding `values`, interval in ms.
std::vector<unsigned char> kdwFile(const std::vector<float>& values, float interval) {
    std::vector<unsigned char> b(2048 + values.size() * 4, 0);
    std::memcpy(b.data(), "KDW", 3);
    const std::int32_t passes = 1, points = std::int32_t(values.size());
    std::memcpy(b.data() + 32, &passes, 4);
    std::memcpy(b.data() + 48, &points, 4);
    std::memcpy(b.data() + 128, &interval, 4);
    std::memcpy(b.data() + 2048, values.data(), values.size() * 4);
    return b;
}

std::string textTrace(int n, float interval) {
    std::string s = std::to_string(interval) + "\n";
    for (int i = 0; i < n; ++i) s += std::to_string(0.5 * i) + "\n";
    return s;
}

class FileMenuTest : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        AUTOSAVE = 0;
        AUTORSCM = 0;
        DATAPRESENT = 0;
        DATATYPE = 5;
        SIMULATED = 1;
        RC_CORRECTED = 1;
        RC_FILTERED = 1;
        PARSE = 1;
        currentsection = 3;
        copyToBuffer(currentpanel, "MN");
        ul_length = 50;
        adinterval = 0.01f;
        writeTraceSamples(1000, [](float* trace) { std::fill(trace, trace + 1000, 9.0f); });
        menuBar = ui::getPanelMenuBar(panelHandle);
    }
    void fire(int item) { ASSERT_EQ(0, ui::test::fireMenu(menuBar, item)); }
    // Flags untouched since SetUp.
    void expectFlagsUntouched() {
        EXPECT_EQ(0, DATAPRESENT);
        EXPECT_EQ(5, DATATYPE);
        EXPECT_EQ(1, SIMULATED);
        EXPECT_EQ(1, RC_CORRECTED);
        EXPECT_EQ(1, RC_FILTERED);
        EXPECT_EQ(1, PARSE);
    }
    void expectTraceUntouched() {
        EXPECT_EQ(50, ul_length);
        EXPECT_TRUE(std::all_of(fp_output, fp_output + 1000, [](float v) { return v == 9.0f; }));
    }
    static std::string text(int panel, int ctrl) {
        std::string s;
        ui::getCtrlVal(panel, ctrl, s);
        return s;
    }
    int menuBar = 0;
};

// ---------------------------------------------------------------- dialogs

TEST_F(FileMenuTest, EveryCommandAsksWithItsOwnDialogAndACancelChangesNothing) {
    struct Case {
        int item;
        const char* title;
        const char* spec;   // a save proposes the current file under the kind's extension
        const char* types;
        int mode;
    };
    const Case cases[] = {
        {MAINMENU_FILE_OPENPARAMS, "Read Parameters", "*.mod", "*.mod", ui::FILE_OPEN},
        {MAINMENU_FILE_SAVEPARAMS, "Save Parameters", "model.mod", "*.mod", ui::FILE_SAVE},
        {MAINMENU_FILE_OPENSTIM, "Read Stimulus Profile", "*.stm", "*.stm", ui::FILE_OPEN},
        {MAINMENU_FILE_SAVESTIM, "Save Stimulus Profile as binary File", "stim.stm", "*.stm", ui::FILE_SAVE},
        {MAINMENU_FILE_READDATA, "Read ASCII, ABF, ATF, or KDW Data File", "*.abf", "*.dat;*.atf;*.asc;*.abf;*.ave",
         ui::FILE_OPEN},
        {MAINMENU_FILE_READPARSE, "Read ASCII, ABF, ATF, or KDW Data File", "*.abf",
         "*.dat;*.atf;*.asc;*.abf;*.ave", ui::FILE_OPEN},
        {MAINMENU_FILE_READASCII, "Read ASCII Data File", "*.asc;*.ATF;*.ave;*.nrm", "*.asc", ui::FILE_OPEN},
        {MAINMENU_FILE_SAVEASCII, "Save ASCII Data File", "data.asc", "*.asc; *.atf", ui::FILE_SAVE},
        {MAINMENU_FILE_SAVEABF, "Save Data as Binary File", "data.abf", "*.abf", ui::FILE_SAVE},
        {MAINMENU_FILE_EXPORTLAT, "Export Latencies as ATF ASCII File", "data.lat", "*.lat", ui::FILE_SAVE},
        {MAINMENU_FILE_EXPORTOPEN, "Export Open Times as ATF ASCII File", "data.ops", "*.ops", ui::FILE_SAVE},
        {MAINMENU_FILE_EXPORTCLOSED, "Export Closed Times as ATF ASCII File", "data.sht", "*.sht", ui::FILE_SAVE},
    };
    copyToBuffer(cfgfilename, "/keep/model.mod");
    copyToBuffer(datafilename, "/keep/data.abf");
    copyToBuffer(stimulusfilename, "/keep/stim.stm");
    copyToBuffer(exportfilename, "/keep/data.txt");
    const int mode = STIM_MODE;
    for (const Case& c : cases) {
        ui::test::clearPopups();
        ui::test::queueCancel();
        fire(c.item);
        ASSERT_FALSE(ui::test::popups().empty()) << c.title;
        const auto& p = ui::test::popups().front();
        EXPECT_EQ(ui::test::PopupKind::FileSelect, p.kind);
        EXPECT_EQ(c.title, p.title);
        EXPECT_EQ(c.spec, p.text) << c.title;
        EXPECT_EQ(c.types, p.typeList) << c.title;
        EXPECT_EQ(c.mode, p.mode) << c.title;
    }
    EXPECT_STREQ("/keep/model.mod", cfgfilename);
    EXPECT_STREQ("/keep/data.abf", datafilename);
    EXPECT_STREQ("/keep/stim.stm", stimulusfilename);
    EXPECT_STREQ("/keep/data.txt", exportfilename);
    EXPECT_EQ(mode, STIM_MODE);
    expectFlagsUntouched();
    expectTraceUntouched();
}

// Every save of the File menu onto a file that is there asks first; no
// opens the dialog again (cancelled here) and leaves the file byte for byte
// and the current file names as they were; yes replaces it.
TEST_F(FileMenuTest, EverySaveOverAFileThatIsThereAsksAndNoLeavesItByteForByte) {
    const struct {
        int item;
        const char* name;
        const char* title;
        bool yesReplaces;   // a yes is tried too (the stimulus file, 56 MB, is saved in a test of its own)
    } cases[] = {
        {MAINMENU_FILE_SAVEPARAMS, "model.mod", "Save Parameters", true},
        {MAINMENU_FILE_SAVESTIM, "stim.stm", "Save Stimulus Profile as binary File", false},
        {MAINMENU_FILE_SAVEASCII, "data.asc", "Save ASCII Data File", false},
        {MAINMENU_FILE_SAVEABF, "data.abf", "Save Data as Binary File", false},
        {MAINMENU_FILE_EXPORTLAT, "data.lat", "Export Latencies as ATF ASCII File", false},
        {MAINMENU_FILE_EXPORTOPEN, "data.ops", "Export Open Times as ATF ASCII File", false},
        {MAINMENU_FILE_EXPORTCLOSED, "data.sht", "Export Closed Times as ATF ASCII File", false},
        {MAINMENU_FILE_EXPORTMODELTABLE, "table.txt", "Export Model Parameters as ASCII Table", false},
        {MAINMENU_FILE_EXPORTQUB, "model.mdl", "Export rate constants for 3-D model as QUB model file (*.mdl)", false},
    };
    const std::string old = "old contents\n\x01\x02 kept byte for byte\r\n";
    copyToBuffer(cfgfilename, "/keep/model.mod");
    copyToBuffer(datafilename, "/keep/data.abf");
    copyToBuffer(stimulusfilename, "/keep/stim.stm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = tmp.writeText(c.name, old);
        ui::test::clearPopups();
        ui::test::queueFile(file);
        ui::test::queueNo();
        fire(c.item);
        EXPECT_EQ(readText(file), old);
        const auto& shown = ui::test::popups();
        ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown.size());
        EXPECT_EQ(shown[1].kind, ui::test::PopupKind::Confirm);
        EXPECT_EQ(shown[1].title, c.title);
        EXPECT_EQ(shown[1].text, std::string(c.name) + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(shown[2].kind, ui::test::PopupKind::FileSelect);   // again, on the same name
        EXPECT_EQ(shown[2].text, c.name);
        EXPECT_EQ(shown[2].directory, tmp.dir().string());
        if (c.yesReplaces) {
            ui::test::queueFile(file);
            ui::test::queueYes();
            fire(c.item);
            EXPECT_NE(readText(file), old);
            EXPECT_GT(readText(file).size(), 100u);
        }
    }
    EXPECT_STREQ(datafilename, "/keep/data.abf");
}

// The published models supplied with the program are never replaced: a save
// onto one is refused with a message and the dialog opens again elsewhere;
// and after such a model was read, a save proposes its name away from the
// program's folder.
TEST_F(FileMenuTest, APublishedModelSuppliedWithTheProgramIsNeverReplaced) {
    ui::setProgramDirectory(tmp.dir().string());
    const std::string shipped = tmp.writeText("AChR-CH82.mod", "4NV shipped model\n");
    const std::string before = readText(shipped);
    copyToBuffer(cfgfilename, shipped);
    ui::test::queueFile(shipped);
    ui::test::queueYes();   // never reached: no replace question comes
    fire(MAINMENU_FILE_SAVEPARAMS);
    ui::test::clearAnswers();
    EXPECT_EQ(readText(shipped), before);
    const auto& shown = ui::test::popups();
    ASSERT_EQ(shown.size(), 3u);
    // The proposal is the model's name, not in the program's folder.
    EXPECT_EQ(shown[0].text, "AChR-CH82.mod");
    EXPECT_NE(shown[0].directory, tmp.dir().string());
    EXPECT_EQ(shown[1].title, "! File error");
    EXPECT_EQ(shown[1].text,
              "AChR-CH82.mod is a published model supplied with the program and is never replaced.\n"
              "Choose another name.");
    EXPECT_EQ(shown[2].kind, ui::test::PopupKind::FileSelect);
    EXPECT_NE(shown[2].directory, tmp.dir().string());
    EXPECT_EQ(std::string(cfgfilename), shipped);

    // Nor through a link to it, nor by a writer handed its name.
    const std::string link = (tmp.dir() / "sub" / "mine.mod").string();
    std::filesystem::create_directories(tmp.dir() / "sub");
    std::filesystem::create_symlink(shipped, link);
    ui::test::clearPopups();
    ui::test::queueFile(link);
    fire(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_EQ(ui::test::popups().at(1).title, "! File error");
    EXPECT_FALSE(write_parameters());
    EXPECT_EQ(readText(shipped), before);
    // A model of another name in the same folder is the user's own.
    const std::string own = tmp.writeText("mymodel.mod", "x\n");
    ui::test::clearPopups();
    ui::test::queueFile(own);
    ui::test::queueYes();
    fire(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_EQ(readText(own).substr(0, 4), "4NV ");
    ui::setProgramDirectory(IVALE_RUNTIME_DIR);
}

TEST_F(FileMenuTest, ModelTableExportOffersTheParameterFileNameWithTxt) {
    // Only the extension of the file's own name is replaced, even when a
    // folder name holds a dot.
    copyToBuffer(cfgfilename, "/data/run.2/gaba.mod");
    ui::test::queueCancel();
    fire(MAINMENU_FILE_EXPORTMODELTABLE);
    EXPECT_EQ("Export Model Parameters as ASCII Table", ui::test::lastPopup().title);
    EXPECT_EQ("/data/run.2/gaba.txt", ui::test::lastPopup().text);
}

// ---------------------------------------------------------------- autosave

TEST_F(FileMenuTest, DataCommandsRefuseWhileAutosaveIsOn) {
    AUTOSAVE = 1;
    for (int item : {MAINMENU_FILE_READDATA, MAINMENU_FILE_READPARSE, MAINMENU_FILE_READASCII,
                     MAINMENU_FILE_SAVEASCII, MAINMENU_FILE_SAVEABF, MAINMENU_FILE_EXPORTLAT,
                     MAINMENU_FILE_EXPORTOPEN, MAINMENU_FILE_EXPORTCLOSED}) {
        ui::test::clearPopups();
        currentsection = 3;
        fire(item);
        ASSERT_EQ(1u, ui::test::popups().size());
        EXPECT_EQ("! Error", ui::test::lastPopup().title);
        EXPECT_EQ("Turn off autosave before reading or writing other datafiles.", ui::test::lastPopup().text);
        EXPECT_EQ(3, currentsection) << "the episode shown is still the one read before";
    }
    expectFlagsUntouched();
    expectTraceUntouched();
    AUTOSAVE = 0;
}

// ---------------------------------------------------------------- data-file reader

TEST_F(FileMenuTest, BinaryTagIsReadAsARecordingWhateverTheExtension) {
    std::vector<float> values(300);
    for (int i = 0; i < 300; ++i) values[std::size_t(i)] = float(i) - 100.0f;
    const std::string path = tmp.writeBytes("trace.asc", kdwFile(values, 0.05f));
    ui::test::queueFile(path);
    fire(MAINMENU_FILE_READDATA);
    EXPECT_EQ(0, READANDPARSE);
    EXPECT_EQ(1, currentsection);
    EXPECT_EQ(300, ul_length);
    EXPECT_FLOAT_EQ(0.05f, adinterval);
    EXPECT_TRUE(std::equal(values.begin(), values.end(), fp_output));
    EXPECT_TRUE(std::all_of(fp_output + 300, fp_output + 1000, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(0, DATATYPE);
    EXPECT_EQ(1, DATAPRESENT);
    EXPECT_EQ(0, SIMULATED);
    EXPECT_EQ(0, RC_CORRECTED);
    EXPECT_EQ(0, RC_FILTERED);
    EXPECT_EQ(0, PARSE);
    for (const auto& p : ui::test::popups()) EXPECT_NE("Import File", p.title);
    // The boxes show the file, its interval and its length; the status texts
    // say uncorrected; the main graph shows the trace.
    EXPECT_EQ(path, text(panelHandleVar, VAR_DATAFILE));
    EXPECT_EQ(path, text(panelHandleSpec, SPEC_DATAFILE));
    float interval = 0;
    ui::getCtrlVal(panelHandleSpec, SPEC_ADINTERVAL, interval);
    EXPECT_FLOAT_EQ(0.05f, interval);
    int points = 0;
    ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, points);
    EXPECT_EQ(300, points);
    EXPECT_EQ("RsCm UnCorrected", text(panelHandleAn, ANALYSIS_RSCMSTATUS));
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(1, plots);
}

TEST_F(FileMenuTest, RecordedAbfFileIsReadFromItsFirstEpisode) {
    const std::string path = testing::fixturePath("130618-1-12.abf");
    IVALE_REQUIRE_FIXTURE(path);
    ui::test::queueFile(path);
    fire(MAINMENU_FILE_READDATA);   // currentsection was 3
    EXPECT_EQ(1, currentsection);
    ASSERT_EQ(50000, ul_length);
    EXPECT_NEAR(-188.3302, fp_output[0], 1e-3);
    EXPECT_NEAR(0.02, adinterval, 1e-7);
    EXPECT_EQ(0, DATATYPE);
    EXPECT_EQ(1, DATAPRESENT);
    EXPECT_EQ(0.0f, fp_output[50000]);
    // The file-information panel, opened from the menu, describes the file.
    fire(MAINMENU_FILE_FILEINFO);
    std::string info;
    ui::getCtrlVal(panelHandleFileInfo, FILEINFO_INFO, info);
    EXPECT_NE(std::string::npos, info.find("Episodic Mode")) << info;
    ui::hidePanel(panelHandleFileInfo);
}

TEST_F(FileMenuTest, TextFileIsReadOnlyAfterTheImportQuestion) {
    const std::string path = tmp.writeText("trace.abf", textTrace(150, 0.2f));
    ui::test::queueFile(path);
    ui::test::queueNo();
    fire(MAINMENU_FILE_READDATA);
    EXPECT_TRUE(popupShown("Import File", "Import ATF or Ascii File of Floating Point Numbers in pA or pS ?"));
    expectFlagsUntouched();   // declining keeps the trace and its flags
    expectTraceUntouched();

    ui::test::queueFile(path);
    ui::test::queueYes();
    ui::test::queueYes();   // the first line is the interval
    fire(MAINMENU_FILE_READDATA);
    EXPECT_EQ(150, ul_length);
    EXPECT_FLOAT_EQ(0.2f, adinterval);
    EXPECT_FLOAT_EQ(74.5f, fp_output[149]);
    EXPECT_EQ(0.0f, fp_output[150]);
    EXPECT_EQ(1, DATATYPE);
    EXPECT_EQ(1, DATAPRESENT);
    EXPECT_EQ(0, SIMULATED);
    EXPECT_EQ(0, PARSE);
}

TEST_F(FileMenuTest, ShortTextTracesAndTinyFilesAreTreatedAsText) {
    // Two bytes: no tag, so the import question comes.
    ui::test::queueFile(tmp.writeText("tiny.dat", "1\n"));
    ui::test::queueNo();
    fire(MAINMENU_FILE_READDATA);
    EXPECT_EQ("Import File", ui::test::lastPopup().title);

    // 20 values: the binary read marks them present.
    ui::test::queueFile(tmp.writeText("short.asc", textTrace(20, 0.1f)));
    ui::test::queueYes();
    ui::test::queueYes();
    fire(MAINMENU_FILE_READDATA);
    EXPECT_EQ(20, ul_length);
    EXPECT_EQ(1, DATAPRESENT);
}

TEST_F(FileMenuTest, UnreadableFilesLeaveTheTraceAndItsFlags) {
    // No such file: the open error and nothing else.
    ui::test::queueFile(tmp.path("missing.abf"));
    fire(MAINMENU_FILE_READDATA);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedMissing(tmp.path("missing.abf"))));
    // A damaged recording (tag, but no header).
    ui::test::queueFile(tmp.writeText("damaged.abf", "KDW and nothing more"));
    fire(MAINMENU_FILE_READDATA);
    // An empty text file.
    ui::test::queueFile(tmp.writeText("empty.asc", ""));
    ui::test::queueYes();
    fire(MAINMENU_FILE_READDATA);
    expectFlagsUntouched();
    expectTraceUntouched();
}

TEST_F(FileMenuTest, CancelledDialogStillRefreshesThePanelInView) {
    copyToBuffer(currentpanel, "AN");
    ui::hidePanel(panelHandleAn);
    ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    ui::test::queueCancel();
    fire(MAINMENU_FILE_READDATA);
    int visible = 0;
    ui::getPanelAttribute(panelHandleAn, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(1, visible);
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(1, plots);
    EXPECT_EQ(3, currentsection);   // the trace is still that episode
    expectFlagsUntouched();
    expectTraceUntouched();
}

TEST_F(FileMenuTest, AutomaticCorrectionAppliesToATraceThatWasRead) {
    AUTORSCM = 1;
    f_Rs = 1e7f;
    f_Cm = 1e-11f;
    f_RC_voltage = -0.1f;
    f_RC_Vreversal = 0.0f;
    SetRCValues();
    std::vector<float> values(300, -200.0f);
    const std::string path = tmp.writeBytes("cell.abf", kdwFile(values, 0.01f));
    ui::test::queueFile(path);
    fire(MAINMENU_FILE_READDATA);
    EXPECT_EQ(1, RC_CORRECTED);
    EXPECT_EQ(1, DATAPRESENT);
    EXPECT_NE(-200.0f, fp_output[150]);   // the voltage error was corrected
    EXPECT_EQ("RsCm Corrected", text(panelHandleAn, ANALYSIS_RSCMSTATUS));

    // No correction after a cancelled dialog.
    RC_CORRECTED = 0;
    std::fill(fp_output, fp_output + 300, -200.0f);
    ui::test::queueCancel();
    fire(MAINMENU_FILE_READDATA);
    EXPECT_EQ(0, RC_CORRECTED);
    EXPECT_EQ(-200.0f, fp_output[150]);
    AUTORSCM = 0;
}

TEST_F(FileMenuTest, ReadButtonAutoscalesAndPutsTheSampleAxesInMs) {
    RESCALE = 0;
    ZOOM = 1;
    READANDPARSE = 1;
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RESCALESW, 0);
    ui::setAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, ui::SCALE_MANUAL, 5.0, 10.0);
    const std::string path = tmp.writeBytes("cell.abf", kdwFile(std::vector<float>(200, 1.0f), 0.25f));
    ui::test::queueFile(path);
    ui::test::fireEvent(panelHandleVar, VAR_READDATA, ui::EVENT_COMMIT);
    EXPECT_EQ(0, READANDPARSE);
    EXPECT_EQ(1, RESCALE);
    EXPECT_EQ(0, ZOOM);
    int on = 0;
    ui::getCtrlVal(panelHandleAn, ANALYSIS_RESCALESW, on);
    EXPECT_EQ(1, on);
    int mode = 0;
    double lo = 0, hi = 0;
    ui::getAxisScalingMode(panelHandleAn, ANALYSIS_GRAPH, ui::AXIS_X, mode, lo, hi);
    EXPECT_EQ(ui::SCALE_AUTO, mode);
    for (auto [panel, graph] : {std::pair{panelHandleVar, VAR_DATAGRAPH}, std::pair{panelHandleSpec, SPEC_DATAGRAPH}}) {
        double gain = 0;
        ui::getCtrlAttribute(panel, graph, ui::ATTR_XAXIS_GAIN, gain);
        EXPECT_DOUBLE_EQ(0.25, gain);
    }
    // The partial-read command leaves the flag set for the reader.
    ui::test::queueCancel();
    fire(MAINMENU_FILE_READPARSE);
    EXPECT_EQ(1, READANDPARSE);
    READANDPARSE = 0;
}

// ---------------------------------------------------------------- the trace shown

// What the main graph says it shows after a read, through each read command
// and with each work panel last in view: the time axis in ms of the file's
// interval, the sweep length, a recorded trace in the channel's unit.
TEST_F(FileMenuTest, MainGraphDescribesTheTraceReadWhateverPanelIsInView) {
    testing::AbfSpec spec;
    spec.mode = 3;
    spec.format = 1;
    spec.samplesPerChannel = 12000;
    spec.intervalUs = 20.0f;
    spec.units = "mV";
    const std::string path = tmp.writeBytes("cell.abf", testing::makeAbf(spec));
    int points = 0;   // the main panel's length box, put back at the end
    ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, points);
    struct Read {
        const char* what;
        int item;
        const char* panel;
        int expectedLength;
        float expectedInterval;
    };
    const Read reads[] = {
        {"whole file, main panel in view", MAINMENU_FILE_READDATA, "MN", 12000, 0.02f},
        {"whole file, analysis panel in view", MAINMENU_FILE_READDATA, "AN", 12000, 0.02f},
        {"part of the file, analysis panel in view", MAINMENU_FILE_READPARSE, "AN", 1000, 0.1f},
        {"part of the file, variance panel in view", MAINMENU_FILE_READPARSE, "VR", 1000, 0.1f},
    };
    setPartialReadPanelRunner([] {
        i_parsereadpos = 2000;
        i_parsereadpts = 1000;
        i_readparse = 5;
        return 1;
    });
    for (const Read& r : reads) {
        SCOPED_TRACE(r.what);
        copyToBuffer(currentpanel, r.panel);
        ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XAXIS_GAIN, 0.5);
        ui::setCtrlVal(panelHandle, MAIN_SWEEPLENGTH, "old");
        ui::setCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_LABEL_TEXT, "Simulated response");
        ui::test::queueFile(path);
        fire(r.item);
        READANDPARSE = 0;
        ASSERT_EQ(r.expectedLength, ul_length);
        ASSERT_FLOAT_EQ(r.expectedInterval, adinterval);
        double gain = 0;
        ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XAXIS_GAIN, gain);
        EXPECT_DOUBLE_EQ(double(adinterval), gain);
        char sweep[64];
        std::snprintf(sweep, sizeof sweep, "%.3ems", double(static_cast<long double>(adinterval) * ul_length));
        EXPECT_EQ(sweep, text(panelHandle, MAIN_SWEEPLENGTH));
        std::string title, yname;
        ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_LABEL_TEXT, title);
        ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, yname);
        EXPECT_EQ("Recorded trace", title);
        EXPECT_EQ("Voltage (mV)", yname);
    }
    setPartialReadPanelRunner(nullptr);

    // A text trace is a recorded trace too, and the main graph draws it.
    copyToBuffer(currentpanel, "AN");
    ui::test::queueFile(tmp.writeText("trace.asc", textTrace(150, 0.2f)));
    fire(MAINMENU_FILE_READASCII);
    EXPECT_EQ(0, SIMULATED);
    std::string title;
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_LABEL_TEXT, title);
    EXPECT_EQ("Recorded trace", title);
    int plots = 0;
    ui::getNumGraphPlots(panelHandle, MAIN_GRAPH, plots);
    EXPECT_EQ(1, plots);
    double gain = 0;
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_XAXIS_GAIN, gain);
    EXPECT_DOUBLE_EQ(double(adinterval), gain);

    // A simulation's trace is a simulated response in the output unit.
    i_pApS = 2;
    PlotMainPanel(1);
    EXPECT_EQ(1, SIMULATED);
    std::string yname;
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_LABEL_TEXT, title);
    ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, yname);
    EXPECT_EQ("Simulated response", title);
    EXPECT_EQ("Macroscopic Current pA", yname);
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, points);
}

// Measure puts both cursors on the trace shown and reports them from it,
// also when the trace changed since they were dropped.
TEST_F(FileMenuTest, MeasureReportsTheCursorsOnTheTraceShown) {
    for (int i = 0; i < 50; ++i) fp_output[i] = 0.5f * float(i);
    ui::deleteGraphPlot(panelHandle, MAIN_GRAPH, -1);
    ui::plotY(panelHandle, MAIN_GRAPH, fp_output, 50, ui::PLOT_THIN_LINE, ui::COLOR_BLACK);
    ui::test::userMoveGraphCursor(panelHandle, MAIN_GRAPH, 1, 10.0, 5.0);
    ui::test::userMoveGraphCursor(panelHandle, MAIN_GRAPH, 2, 40.0, 20.0);
    // a new trace of 300 samples at 0.05 ms replaces it
    std::vector<float> values(300);
    for (int i = 0; i < 300; ++i) values[std::size_t(i)] = 100.0f - float(i);
    ui::test::queueFile(tmp.writeBytes("new.abf", kdwFile(values, 0.05f)));
    fire(MAINMENU_FILE_READDATA);
    ASSERT_EQ(300, ul_length);
    ui::test::fireEvent(panelHandle, MAIN_CURSORBUTTON, ui::EVENT_COMMIT);
    const struct {
        int box;
        double expected;
    } readouts[] = {
        {MAIN_CURSORT1, 10 * 0.05}, {MAIN_CURSORT2, 40 * 0.05}, {MAIN_CURSORY1, 90.0}, {MAIN_CURSORY2, 60.0},
        {MAIN_CURSORDT, 30 * 0.05}, {MAIN_CURSORDY, -30.0},
    };
    for (const auto& r : readouts) {
        double value = 0;
        ui::getCtrlVal(panelHandle, r.box, value);
        EXPECT_NEAR(r.expected, value, 1e-6) << r.box;
    }
    double mean = 0;
    ui::getCtrlVal(panelHandle, MAIN_CURSORMEAN, mean);
    EXPECT_NEAR(100.0 - 24.5, mean, 1e-4);   // samples 10..39
}

// ---------------------------------------------------------------- text traces

// Every trace read is marked as the file's, however short: flags that still
// described the trace before would call the new one simulated or corrected.
TEST_F(FileMenuTest, AsciiReadSetsTheFlagsForEveryTraceItReads) {
    ui::test::queueFile(tmp.writeText("long.asc", textTrace(150, 0.2f)));
    ui::test::queueYes();   // the first line is the interval
    fire(MAINMENU_FILE_READASCII);
    EXPECT_EQ(150, ul_length);
    EXPECT_EQ(1, DATATYPE);
    EXPECT_EQ(1, DATAPRESENT);
    EXPECT_EQ(0, RC_CORRECTED);
    EXPECT_EQ(0, RC_FILTERED);
    EXPECT_EQ(0, PARSE);
    EXPECT_EQ(0, SIMULATED);       // the trace is the file's now
    EXPECT_EQ(3, currentsection);  // not touched by this command

    DATAPRESENT = 0;
    DATATYPE = 5;
    ui::test::queueFile(tmp.writeText("short.asc", textTrace(20, 0.2f)));
    ui::test::queueYes();
    fire(MAINMENU_FILE_READASCII);
    EXPECT_EQ(1, DATAPRESENT);
    EXPECT_EQ(1, DATATYPE);
    EXPECT_EQ(20, ul_length);
    EXPECT_EQ(0.0f, fp_output[20]);
}

TEST_F(FileMenuTest, AsciiAndAbfWritersGetTheChosenFile) {
    ul_length = 120;
    ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, 120);   // the writers take the length from the panel
    for (int i = 0; i < ul_length; ++i) fp_output[i] = float(i);
    const std::string asc = tmp.path("out.asc");
    ui::test::queueFile(asc, true);
    ui::test::queueNo();   // not as ATF
    fire(MAINMENU_FILE_SAVEASCII);
    EXPECT_STREQ(asc.c_str(), datafilename);
    EXPECT_NE(std::string::npos, readText(asc).find("1.190000e+02"));

    const std::string abf = tmp.path("out.abf");
    ui::test::queueFile(abf, true);
    fire(MAINMENU_FILE_SAVEABF);
    EXPECT_STREQ(abf.c_str(), datafilename);
    if (std::filesystem::exists(std::string(IVALE_RUNTIME_DIR) + "/SAMPLABF.DAT")) {
        EXPECT_GT(std::filesystem::file_size(abf), 120u * 4u);
    }

    // A folder that does not exist: the writer reports it, nothing is made.
    const std::string bad = tmp.path("no/such/folder/out.asc");
    ui::test::clearPopups();
    ui::test::queueFile(bad, true);
    ui::test::queueNo();
    fire(MAINMENU_FILE_SAVEASCII);
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_FALSE(ui::test::popups().size() < 2u) << "the failure was not reported";
}

// ---------------------------------------------------------------- exports

TEST_F(FileMenuTest, DwellListsAreExportedBesideTheChosenName) {
    f_numopens = 2;
    f_opentimes[0] = 1.5f;
    f_opentimes[1] = 2.5f;
    f_numcloses = 1;
    f_closedtimes[0] = 7.0f;
    f_numlatencies = 1;
    f_latencies[0] = 0.25f;
    ui::test::queueFile(tmp.path("cell.ops"), true);
    fire(MAINMENU_FILE_EXPORTOPEN);
    EXPECT_TRUE(std::filesystem::exists(tmp.path("cell.ops")));
    EXPECT_TRUE(std::filesystem::exists(tmp.path("cell.sht")));
    EXPECT_TRUE(std::filesystem::exists(tmp.path("cell.lat")));

    ui::test::queueFile(tmp.path("only.lat"), true);
    fire(MAINMENU_FILE_EXPORTLAT);
    EXPECT_NE(std::string::npos, readText(tmp.path("only.lat")).find("Latencies (ms)"));
    ui::test::queueFile(tmp.path("only.sht"), true);
    fire(MAINMENU_FILE_EXPORTCLOSED);
    EXPECT_NE(std::string::npos, readText(tmp.path("only.sht")).find("Closed Times (ms)"));

    ui::test::clearPopups();
    ui::test::queueFile(tmp.path("none/x.lat"), true);
    fire(MAINMENU_FILE_EXPORTLAT);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedNoFolder(tmp.path("none/x.lat"))));
    f_numopens = f_numcloses = f_numlatencies = 0;
}

// ---------------------------------------------------------------- parameter files

TEST_F(FileMenuTest, ParametersSavedAndReadBackThroughTheMenu) {
    ui::setCtrlVal(panelHandle, MAIN_K1ON, 4321.0);
    const std::string path = tmp.path("saved.mod");
    ui::test::queueFile(path, true);
    fire(MAINMENU_FILE_SAVEPARAMS);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_STREQ(path.c_str(), cfgfilename);

    // The rate changed since the save: asked first, yes reads the file.
    ui::setCtrlVal(panelHandle, MAIN_K1ON, 1.0);
    K1on = 1.0;
    ui::test::clearPopups();
    ui::test::queueFile(path);
    ui::test::queueYes();
    fire(MAINMENU_FILE_OPENPARAMS);
    EXPECT_EQ(ui::test::pendingAnswers(), 0);
    EXPECT_TRUE(ui::test::lastPopup().text.find("differ from saved.mod") != std::string::npos)
        << ui::test::lastPopup().text;
    EXPECT_DOUBLE_EQ(4321.0, K1on);
    double shownRate = 0;
    ui::getCtrlVal(panelHandle, MAIN_K1ON, shownRate);
    EXPECT_DOUBLE_EQ(4321.0, shownRate);

    // A file that is not a parameter file changes nothing.
    ui::test::queueFile(tmp.writeText("other.mod", "not a parameter file\n"));
    fire(MAINMENU_FILE_OPENPARAMS);
    EXPECT_DOUBLE_EQ(4321.0, K1on);

    // A folder that does not exist: reported, nothing written.
    ui::test::clearPopups();
    const std::string bad = tmp.path("missing/x.mod");
    ui::test::queueFile(bad, true);
    fire(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_GE(ui::test::popups().size(), 2u);
}

TEST_F(FileMenuTest, SaveProposesTheCurrentFileAndAddsTheExtensionLeftOff) {
    // The parameter file read last is proposed in its own folder.
    const std::string current = tmp.writeText("gaba.mod", "MOD\n");
    copyToBuffer(cfgfilename, current);
    ui::test::queueCancel();
    fire(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_EQ("gaba.mod", ui::test::lastPopup().text);
    EXPECT_EQ(tmp.dir().string(), ui::test::lastPopup().directory);

    // "threestate" typed without ".mod" is saved as threestate.mod, which the
    // *.mod filter then shows, and it is the current file.
    std::filesystem::create_directories(tmp.dir() / "models");
    const std::string typed = tmp.path("models/threestate");
    ui::test::queueFile(typed, true);
    fire(MAINMENU_FILE_SAVEPARAMS);
    EXPECT_FALSE(std::filesystem::exists(typed));
    ASSERT_TRUE(std::filesystem::exists(typed + ".mod"));
    EXPECT_EQ(typed + ".mod", std::string(cfgfilename));

    // Reading starts in the folder of the last parameter file chosen; other
    // kinds of file are not moved there.
    ui::test::queueCancel();
    fire(MAINMENU_FILE_OPENPARAMS);
    EXPECT_EQ((tmp.dir() / "models").string(), ui::test::lastPopup().directory);
    ui::test::queueCancel();
    fire(MAINMENU_FILE_OPENSTIM);
    EXPECT_EQ("", ui::test::lastPopup().directory);

    // A data export proposes the last export's name under its own
    // extension; a dot in a folder name is left alone.
    copyToBuffer(exportfilename, "/no/such/run.2/cell");
    ui::test::queueCancel();
    fire(MAINMENU_FILE_EXPORTLAT);
    EXPECT_EQ("cell.lat", ui::test::lastPopup().text);
    EXPECT_EQ("", ui::test::lastPopup().directory);
    EXPECT_STREQ("/no/such/run.2/cell", exportfilename);
}

// ---------------------------------------------------------------- stimulus files

TEST_F(FileMenuTest, StimulusSavedAndReadBackBecomesAFileProtocol) {
    for (int t = 0; t < 1000; ++t) fp_stim[0][t] = -0.06f + 1e-5f * float(t);
    const std::string path = tmp.path("protocol.stm");
    ui::test::queueFile(path, true);
    fire(MAINMENU_FILE_SAVESTIM);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_STREQ(path.c_str(), stimulusfilename);

    STIM_MODE = 1;
    STIMULUS_PRESENT = 0;
    STIMULUS_PROFILE_LOADED = 0;
    std::fill(fp_stim[0], fp_stim[0] + 1000, 0.0f);
    ui::test::queueFile(path);
    ui::test::queueNo();   // keep the record length
    fire(MAINMENU_FILE_OPENSTIM);
    EXPECT_EQ(STIM_MODE_FILE, STIM_MODE);
    EXPECT_EQ(1, STIMULUS_PRESENT);
    EXPECT_EQ(1, STIMULUS_PROFILE_LOADED);
    EXPECT_FLOAT_EQ(-0.06f + 1e-5f * 999.0f, fp_stim[0][999]);
    EXPECT_EQ("", text(panelHandle, MAIN_SWEEPLENGTH));
    int mode = 0;
    ui::getCtrlVal(panelHandleStim, STIM_STIMMODE, mode);
    EXPECT_EQ(STIM_MODE_FILE, mode);

    // A file that cannot be read leaves the mode and the flags.
    STIM_MODE = 1;
    STIMULUS_PRESENT = 0;
    ui::test::clearPopups();
    ui::test::queueFile(tmp.path("missing.stm"));
    fire(MAINMENU_FILE_OPENSTIM);
    EXPECT_EQ(1, STIM_MODE);
    EXPECT_EQ(0, STIMULUS_PRESENT);
    EXPECT_TRUE(popupShown("! File error", testing::fileOpenFailedMissing(tmp.path("missing.stm"))));
}

}  // namespace
}  // namespace ivale
