// A refused file changes nothing: every command that reads a trace, an
// episode, a slot, a stimulus or a list is given a damaged binary file and a
// damaged text file, and the program's state afterwards (trace, record
// length, interval, slots, stimulus, lists, file names, correction flags)
// must equal a copy taken before, with one message shown. The program starts
// each case from a rich state: a three-episode recording read at episode 2
// and corrected automatically, slot 1 loaded, a stimulus, dwell lists,
// variance and spectrum points and a row in the results table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "core/file_menu.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/partial_read.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "core/table_commands.h"
#include "model_uir.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "singlechannel/sc_state.h"
#include "singlechannel/variance_state.h"
#include "tests/files/panels_fixture.h"
#include "tests/files/program_state.h"
#include "tests/sweepio/abf_writer.h"
#include "wavefit/slot_loading.h"
#include "shared/wavefit_state.h"

namespace ivale {
namespace {

namespace uit = ui::test;

int messagesShown() {
    int n = 0;
    for (const auto& p : uit::popups()) n += p.kind == uit::PopupKind::Message ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- fixture

enum class Kind { Binary, Text };

void menu(int item) { uit::fireMenu(ui::getPanelMenuBar(panelHandle), item); }
void press(int panel, int control) { uit::fireEvent(panel, control, ui::EVENT_COMMIT); }
// A text trace is imported only after the "Import File" question.
void importTextToo(Kind k) {
    if (k == Kind::Text) uit::queueYes();
}

class RefusedReadTest : public testing::PanelsTest {
public:
    void SetUp() override {
        PanelsTest::SetUp();
        AUTOSAVE = 0;
        READANDPARSE = 0;
        AUTORSCM = 1;   // a read taken for a success would correct the trace again
        ui::setCtrlVal(panelHandleAn, ANALYSIS_RSCM, 1);
        ui::setCtrlVal(panelHandleWave, WAVE_RSCM, 1);
        setPartialReadPanelRunner([] { return 1; });
        copyToBuffer(currentpanel, "AN");
        makeFiles();
        FxnClearWaveforms();
        uit::userSetValue(panelHandleFitData, FITDATA_NUMWAVES, 2);
        // Slot 1 holds a waveform and its stimulus.
        uit::queueFile(good.slotData);
        uit::queueFile(good.slotStim);
        uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
        ASSERT_EQ(1, FITDATATRACE[1]);
        // A three-episode recording, shown at episode 2 and corrected.
        readRecording(good.recording);
        for (int p = 0; p < NUM_STIM_PROFILES; ++p)
            for (int i = 0; i < 2000; ++i) fp_stim[p][i] = 0.01f * float(p + 1) + 1e-5f * float(i);
        copyToBuffer(stimulusfilename, tmp.path("shown.stm"));
        copyToBuffer(cfgfilename, tmp.path("model.mod"));
        Tk[1][2] = 123.0f;
        f_numopens = 3;
        f_numcloses = 2;
        for (int i = 0; i < 3; ++i) f_opentimes[i] = 1.5f + float(i);
        for (int i = 0; i < 2; ++i) f_closedtimes[i] = 0.5f + float(i);
        i_numdwt = 4;
        for (int i = 0; i < 4; ++i) {
            f_dwtfile[0][i] = 0.25f * float(i + 1);
            f_dwtfile[1][i] = i == 0 ? -999999.0f : 1.0f + float(i % 2);
        }
        numvardatapts = numspecdatapts = 5;
        for (int i = 0; i < 5; ++i) {
            fit_current[i] = fit_frequency[i] = float(i + 1);
            fit_variance[i] = fit_spectrum3[i] = 0.1f * float(i + 1);
        }
        setResultsRow("three.abf", 3);
        uit::clearPopups();
        uit::clearAnswers();
    }
    void TearDown() override {
        AUTORSCM = 0;
        ui::setCtrlVal(panelHandleAn, ANALYSIS_RSCM, 0);
        ui::setCtrlVal(panelHandleWave, WAVE_RSCM, 0);
        setPartialReadPanelRunner(nullptr);
        PanelsTest::TearDown();
    }

    // Reads a recording through the File menu and moves to its episode 2.
    void readRecording(const std::string& path, bool text = false) {
        uit::queueFile(path);
        if (text) uit::queueYes();   // "Import File"
        uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_FILE_READDATA);
        ASSERT_STREQ(path.c_str(), datafilename);
        uit::fireEvent(panelHandleAn, ANALYSIS_NEXTSECTION, ui::EVENT_COMMIT);
        ASSERT_EQ(2, currentsection);
        ASSERT_EQ(1, RC_CORRECTED);
    }
    static void setResultsRow(const std::string& name, int episode) {
        ClearTable();
        ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {1, 2}, name);
        ui::setTableCellVal(panelHandleAn, ANALYSIS_RESULTS, {1, 3}, episode);
        itableposition = 2;
    }

    static testing::AbfSpec threeEpisodes() {
        testing::AbfSpec s;
        s.version = 1.5f;
        s.format = 1;
        s.sweeps = 3;
        s.samplesPerChannel = 300;
        return s;
    }

    void makeFiles() {
        const testing::AbfSpec s = threeEpisodes();
        const std::vector<unsigned char> three = testing::makeAbf(s);
        good.recording = tmp.writeBytes("three.abf", three);
        testing::AbfSpec one = s;
        one.mode = 3;
        one.samplesPerChannel = 400;
        good.slotData = tmp.writeBytes("cell1.abf", testing::makeAbf(one));
        good.slotStim = tmp.writeBytes("stim1.stm", testing::stimulusFileBytes(s.intervalUs / 1000.0f, 400, 400));
        std::string atf = "ATF 1.0\n0 3\n\"Time (s)\" \"a\" \"b\"\n";
        for (int i = 0; i < 300; ++i)
            atf += std::to_string(1e-5 * i) + " " + std::to_string(0.5 * i) + " " + std::to_string(-0.25 * i) + "\n";
        good.text = tmp.writeText("two.atf", atf);

        bad.abf = tmp.writeBytes("cut.abf", std::vector<unsigned char>(three.begin(), three.begin() + 3000));
        bad.stm = tmp.writeBytes("cut.stm", testing::stimulusFileBytes(0.01f, 500, 20));
        bad.words = tmp.writeText("words.asc", "abc def\n");
        bad.huge = tmp.writeText("huge.asc", "1\n2\n1e400\n");
        bad.dwt = tmp.writeText("short.dwt", "Segment: 1 Dwells: 3\n0 1.0\n1 2.0\n");
        tmp.writeText("model.mod", "");
        bad.list = tmp.writeText("cut.lst", "LIST\nmodel.mod\n1\ncut.abf\nstim1.stm\n");
        bad.textList = tmp.writeText("words.lst", "LIST\nmodel.mod\n1\nwords.asc\nstim1.stm\n");
        std::string row = "three.abf 1 ";
        for (int m = 0; m < 18; ++m) row += "1.000000 ";
        const std::string head = "Filename Episode Base\n1\n" + row + "\n";
        bad.table = tmp.writeText("cut.tbl", "TABLE\n" + tmp.path("model.mod") + "\n" + bad.abf + "\n" + head);
        bad.textTable = tmp.writeText("huge.tbl", "TABLE\n" + tmp.path("model.mod") + "\n" + bad.huge + "\n" + head);
    }

    // The damaged file a command is given: a trace, a stimulus, a dwell
    // list, a fit list or a table of the kind.
    std::string traceFile(Kind k) const { return k == Kind::Binary ? bad.abf : bad.huge; }
    std::string stimulusFile(Kind k) const { return k == Kind::Binary ? bad.stm : bad.words; }
    std::string dwellFile(Kind k) const { return k == Kind::Binary ? bad.abf : bad.dwt; }
    std::string listFile(Kind k) const { return k == Kind::Binary ? bad.list : bad.textList; }
    std::string tableFile(Kind k) const { return k == Kind::Binary ? bad.table : bad.textTable; }

    // The data file in use becomes damaged: the binary recording, or a text
    // recording of two episodes read and then damaged.
    void damageDataFile(Kind k) {
        if (k == Kind::Text) {
            readRecording(good.text, true);
            press(panelHandleAn, ANALYSIS_HOME);   // episode 1 of 2, so that there is a next one
        }
        std::filesystem::copy_file(traceFile(k), datafilename, std::filesystem::copy_options::overwrite_existing);
        const std::string shown = datafilename;
        setResultsRow(shown.substr(shown.find_last_of('/') + 1), currentsection == 1 ? 2 : 1);
        uit::clearPopups();
    }

    struct {
        std::string recording, slotData, slotStim, text;
    } good;
    struct {
        std::string abf, stm, words, huge, dwt, list, textList, table, textTable;
    } bad;
};

// ---------------------------------------------------------------- the callers


// A command given a damaged file of a kind; `prepare` (when given) first
// makes the data file in use damaged.
struct Caller {
    const char* name;
    void (*run)(RefusedReadTest&, Kind);
    bool dataFileDamaged = false;
};

const Caller kCallers[] = {
    {"FileMenuReadData",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.traceFile(k));
         importTextToo(k);
         menu(MAINMENU_FILE_READDATA);
     }},
    {"FileMenuReadThroughThePartialReadPanel",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.traceFile(k));
         importTextToo(k);
         menu(MAINMENU_FILE_READPARSE);
         READANDPARSE = 0;
     }},
    {"FileMenuReadAscii",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(k == Kind::Binary ? t.bad.abf : t.bad.words);
         menu(MAINMENU_FILE_READASCII);
     }},
    {"ReadDataButton",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.traceFile(k));
         importTextToo(k);
         press(panelHandleVar, VAR_READDATA);
     }},
    {"CommandLine",   // the data file named at start-up
     [](RefusedReadTest& t, Kind k) {
         importTextToo(k);
         readDataFile(t.traceFile(k));
     }},
    {"SlotWaveform",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.traceFile(k));
         importTextToo(k);
         uit::userSetValue(panelHandleFitData, FITDATA_DATA2, 1);
     }},
    {"SlotStimulusReread",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.stimulusFile(k));
         uit::userSetValue(panelHandleFitData, FITDATA_STIM1, 0);
     }},
    {"NextEpisode", [](RefusedReadTest&, Kind) { press(panelHandleAn, ANALYSIS_NEXTSECTION); }, true},
    {"AnalyseNextEpisode", [](RefusedReadTest&, Kind) { press(panelHandleAn, ANALYSIS_ANALYZENEXT); }, true},
    {"ResultsTableClick",
     [](RefusedReadTest&, Kind) { uit::fireEvent(panelHandleAn, ANALYSIS_RESULTS, ui::EVENT_LEFT_DOUBLE_CLICK, 1, 3); },
     true},
    {"FitList",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.listFile(k));
         press(panelHandleFitData, FITDATA_LOADLIST);
     }},
    {"AnalysisTable",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.tableFile(k));
         importTextToo(k);
         press(panelHandleAn, ANALYSIS_READTABLE);
     }},
    {"VarianceLoad",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.traceFile(k));
         press(panelHandleVar, VAR_LOAD);
     }},
    {"SpectrumLoad",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.traceFile(k));
         press(panelHandleSpec, SPEC_LOAD);
     }},
    {"DwellTimeImport",
     [](RefusedReadTest& t, Kind k) {
         press(panelHandleSC, SC_IMPORTDWT);
         uit::queueAnswer({uit::Answer::Files, "", {t.dwellFile(k)}});
         press(panelHandleDWT, DWT_OK);
     }},
    {"IntervalListImport",
     [](RefusedReadTest& t, Kind k) {
         press(panelHandleSC, SC_IMPORTASCII);
         ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
         ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 0);
         uit::queueFile(k == Kind::Binary ? t.bad.abf : t.bad.words);
         press(panelHandleHisto, HISTO_OK);
     }},
    {"EkdistImport",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(k == Kind::Binary ? t.bad.abf : t.bad.words);
         uit::queueYes();   // bursts
         press(panelHandleSC, SC_IMPORTEKDIST);
     }},
    {"ConditionalOpenTimes",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.dwellFile(k));
         press(panelHandleCorr, CORR_IMPORT);
     }},
    {"FileMenuOpenStimulus",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.stimulusFile(k));
         menu(MAINMENU_FILE_OPENSTIM);
     }},
    {"StimulusPanelLoad",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(t.stimulusFile(k));
         press(panelHandleStim, STIM_LOAD);
     }},
    {"StimulusPanelImport",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(k == Kind::Binary ? t.bad.stm : t.bad.huge);
         press(panelHandleStim, STIM_IMPORT);
     }},
    {"WholeFileCorrection",
     [](RefusedReadTest& t, Kind k) {
         uit::queueFile(k == Kind::Binary ? t.bad.abf : t.bad.words);
         press(panelHandleRC, RC_FILECORRECT);
     }},
};

class RefusedFile : public RefusedReadTest, public ::testing::WithParamInterface<std::tuple<int, Kind>> {};

// The command runs on the refused file; the state equals the copy taken
// before it, and one message says why.
TEST_P(RefusedFile, ChangesNothingAndSaysWhy) {
    const Caller& caller = kCallers[std::get<0>(GetParam())];
    const Kind kind = std::get<1>(GetParam());
    if (caller.dataFileDamaged) damageDataFile(kind);
    uit::clearPopups();
    const ProgramState before = programState();
    caller.run(*this, kind);
    EXPECT_EQ(0, uit::pendingAnswers()) << "every question and file dialog came as expected";
    uit::clearAnswers();
    EXPECT_EQ("", differences(before, programState()));
    EXPECT_EQ(1, messagesShown()) << ::testing::PrintToString(testing::popupTexts());
}

INSTANTIATE_TEST_SUITE_P(EveryCaller, RefusedFile,
                         ::testing::Combine(::testing::Range(0, int(std::size(kCallers))),
                                            ::testing::Values(Kind::Binary, Kind::Text)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Kind>>& info) {
                             return std::string(kCallers[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == Kind::Binary ? "_Binary" : "_Text");
                         });

// ---------------------------------------------------------------- the faults one by one

// A text file that holds no number, or a number no float holds, loaded into
// a fitting slot is refused, and the slot is not marked loaded with the old
// record length's worth of zeros that a fit would then use.
TEST_F(RefusedReadTest, ARefusedTextWaveformLeavesTheSlotEmpty) {
    ul_length = 777;
    for (const std::string& file : {bad.words, bad.huge}) {
        SCOPED_TRACE(file);
        uit::clearPopups();
        uit::queueFile(file);
        uit::queueYes();   // "Import File"
        uit::userSetValue(panelHandleFitData, FITDATA_DATA2, 1);
        EXPECT_EQ(0, FITDATATRACE[2]);
        EXPECT_EQ(0, i_numcurves_to_fit[2]);
        EXPECT_EQ(0, FitDataLength[2]);
        EXPECT_EQ(1, i_totnumfitcurves) << "slot 1 alone is fitted";
        EXPECT_EQ(1, messagesShown());
        EXPECT_NE(std::string::npos, uit::lastPopup().text.find(file)) << uit::lastPopup().text;
    }
}

// File > Read data of a refused text file with the automatic correction on
// leaves the corrected trace as it was: not corrected a second time, not
// marked as a text trace, and the file read before stays the data file.
TEST_F(RefusedReadTest, ARefusedTextFileDoesNotCorrectTheTraceAgain) {
    const std::vector<float> shown(fp_output, fp_output + 300);
    const std::string file = datafilename;
    for (const std::string& text : {bad.words, bad.huge}) {
        uit::queueFile(text);
        uit::queueYes();   // "Import File"
        menu(MAINMENU_FILE_READDATA);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), fp_output)) << text;
        EXPECT_EQ(1, RC_CORRECTED);
        EXPECT_EQ(0, DATATYPE);
        EXPECT_EQ(file, datafilename);
        EXPECT_EQ(2, currentsection);
    }
}

// An episode of a text recording that became unreadable is not read: the
// trace shown stays the corrected episode, corrected once.
TEST_F(RefusedReadTest, AnUnreadableTextRecordingIsNotCorrectedAgain) {
    readRecording(good.text, true);
    const std::vector<float> shown(fp_output, fp_output + 600);
    std::filesystem::copy_file(bad.huge, good.text, std::filesystem::copy_options::overwrite_existing);
    for (int control : {ANALYSIS_NEXTSECTION, ANALYSIS_LASTSECTION, ANALYSIS_HOME, ANALYSIS_END}) {
        uit::clearPopups();
        press(panelHandleAn, control);
        EXPECT_TRUE(std::equal(shown.begin(), shown.end(), fp_output)) << control;
        EXPECT_EQ(2, currentsection);
        EXPECT_EQ(1, RC_CORRECTED);
        EXPECT_EQ(1, messagesShown());
    }
}

// Saving the trace as an ABF file over the multi-episode file just read: the
// program asks first; saved, the file holds the one trace, which is what the
// episode commands then read; not saved, its episodes stay readable. A file
// that lost its episodes behind the program's back is said to.
TEST_F(RefusedReadTest, SavingOverTheRecordingKeepsItsEpisodesReadableOrSaysWhy) {
    READANDPARSE = 0;
    const std::string recording = datafilename;
    uit::queueFile(recording);
    uit::queueYes();  // "three.abf already exists. Do you want to replace it?"
    uit::queueNo();   // "... holds 3 episodes; ... Save it?"
    menu(MAINMENU_FILE_SAVEABF);
    EXPECT_EQ(uit::PopupKind::Confirm, uit::lastPopup().kind);
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    EXPECT_EQ(3, currentsection) << "the file keeps its episodes";
    EXPECT_EQ(3, numepisodes);

    const std::vector<float> saved(fp_output, fp_output + ul_length);
    uit::clearPopups();
    uit::queueFile(recording);
    uit::queueYes();  // replace it
    uit::queueYes();  // and let its episodes go
    menu(MAINMENU_FILE_SAVEABF);
    EXPECT_EQ(1, numepisodes);
    EXPECT_EQ(1, currentsection);
    AUTORSCM = 0;   // the trace read back is the one saved
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RSCM, 0);
    uit::clearPopups();
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    EXPECT_EQ(1, currentsection);
    EXPECT_EQ(0, messagesShown()) << ::testing::PrintToString(testing::popupTexts());
    ASSERT_EQ(saved.size(), std::size_t(ul_length));
    for (std::size_t i = 0; i < saved.size(); ++i) ASSERT_FLOAT_EQ(saved[i], fp_output[i]) << i;

    // Written over by another program while its episodes were shown.
    AUTORSCM = 1;
    ui::setCtrlVal(panelHandleAn, ANALYSIS_RSCM, 1);
    tmp.writeBytes("three.abf", testing::makeAbf(threeEpisodes()));
    readRecording(good.recording);
    testing::AbfSpec gapFree;
    gapFree.version = 1.5f;
    gapFree.mode = 3;
    gapFree.samplesPerChannel = 500;
    tmp.writeBytes("three.abf", testing::makeAbf(gapFree));
    uit::clearPopups();
    press(panelHandleAn, ANALYSIS_NEXTSECTION);
    EXPECT_EQ(2, currentsection);
    EXPECT_EQ(1, messagesShown());
    EXPECT_NE(std::string::npos, uit::lastPopup().text.find("Episode 3 is not in")) << uit::lastPopup().text;
}

// What differs between two states beyond the names `allowed` (a read into
// slot 2 sets the record length to its waveform's, as every slot read does).
std::string differencesBeyond(const ProgramState& before, const ProgramState& after,
                              std::initializer_list<const char*> allowed) {
    ProgramState kept = after;
    for (const char* name : allowed) kept[name] = before.at(name);
    return differences(before, kept);
}

// A refused stimulus file after the waveform read into a slot: the slot
// keeps the recording read, without a stimulus; nothing else changes (the
// trace, its settings, the slot loaded before), and one message says why.
TEST_F(RefusedReadTest, AStimulusRefusedAfterItsWaveformKeepsTheRecordingAlone) {
    for (const Kind k : {Kind::Binary, Kind::Text}) {
        SCOPED_TRACE(k == Kind::Binary ? "binary" : "text");
        uit::userSetValue(panelHandleFitData, FITDATA_DATA2, 0);
        uit::clearPopups();
        const ProgramState before = programState();
        uit::queueFile(good.slotData);
        uit::queueFile(stimulusFile(k));
        uit::userSetValue(panelHandleFitData, FITDATA_DATA2, 1);
        EXPECT_EQ(0, uit::pendingAnswers());
        EXPECT_EQ("", differencesBeyond(before, programState(),
                                        {"slot 2 data", "slot 2 loaded", "slot 2 in fit", "slot 2 data length",
                                         "slot 2 data toggle", "slot 2 data label", "slots in fit", "slots shown",
                                         "ul_length"}));
        EXPECT_EQ(1, FITDATATRACE[2]);
        EXPECT_EQ(0, FitStimLength[2]);
        EXPECT_EQ(1, messagesShown()) << ::testing::PrintToString(testing::popupTexts());
    }
}

// A stimulus file saved with the stimulus panel's default number of points
// is longer than a slot holds: the slot takes each profile's first
// 1,000,001 samples (more than a slot's recording and a fit of it use),
// with no message; the slot loaded before and the trace's settings stay as
// they were.
TEST_F(RefusedReadTest, AStimulusLongerThanASlotGivesItsFirstSamples) {
    ui::setCtrlVal(panelHandleStim, STIM_NUMWRITEPTS, i_numstimuluswritepts);
    const std::string stimulus = tmp.path("default.stm");
    uit::queueFile(stimulus, true);
    press(panelHandleStim, STIM_SAVE);
    ASSERT_TRUE(std::filesystem::exists(stimulus));
    copyToBuffer(stimulusfilename, tmp.path("shown.stm"));
    uit::clearPopups();
    const ProgramState before = programState();
    uit::queueFile(good.slotData);
    uit::queueFile(stimulus);
    uit::userSetValue(panelHandleFitData, FITDATA_DATA2, 1);
    EXPECT_EQ("", differencesBeyond(before, programState(),
                                    {"slot 2 data", "slot 2 stimulus", "slot 2 loaded", "slot 2 in fit",
                                     "slot 2 data length", "slot 2 stimulus length", "slot 2 data toggle",
                                     "slot 2 stimulus toggle", "slot 2 data label", "slot 2 stimulus label",
                                     "slots in fit", "slots shown", "ul_length"}));
    EXPECT_EQ(1, FITDATATRACE[2]);
    EXPECT_EQ(0, messagesShown()) << ::testing::PrintToString(testing::popupTexts());
    EXPECT_EQ(SLOT_SAMPLES, FitStimLength[2]);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p)
        EXPECT_TRUE(std::equal(fp_stim[p], fp_stim[p] + 2000, fp_conc_fit[2][p])) << "profile " << p;
}

// A text file without line ends is refused at its first line by every text
// reader, which names the line, never holding the whole of it.
TEST_F(RefusedReadTest, ALineLongerThanAnyTheProgramWritesIsRefused) {
    struct Reader {
        const char* name;
        const char* firstLine;   // a good first line of the reader's format
        void (*read)(const std::string& path);
    } readers[] = {
        {"trace", "0.5", [](const std::string& p) { uit::queueFile(p), uit::queueYes(), menu(MAINMENU_FILE_READASCII); }},
        {"pairs", "1, 2", [](const std::string& p) { uit::queueFile(p), press(panelHandleVar, VAR_LOAD); }},
        {"stimulus", "0.5", [](const std::string& p) { uit::queueFile(p), press(panelHandleStim, STIM_IMPORT); }},
        {"dwell times", "Segment: 1 Dwells: 1",
         [](const std::string& p) { uit::queueFile(p), press(panelHandleCorr, CORR_IMPORT); }},
        {"fit list", "LIST", [](const std::string& p) { uit::queueFile(p), press(panelHandleFitData, FITDATA_LOADLIST); }},
        {"table", "TABLE", [](const std::string& p) { uit::queueFile(p), press(panelHandleAn, ANALYSIS_READTABLE); }},
        {"help", "[1001]", [](const std::string& p) { ui::showHelp(p, 0); }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const std::string file = tmp.writeText("endless.txt", std::string(r.firstLine) + "\n" + std::string(300000, '7'));
        uit::clearPopups();
        const ProgramState before = programState();
        r.read(file);
        uit::clearAnswers();
        EXPECT_EQ("", differences(before, programState()));
        ASSERT_EQ(1, messagesShown()) << ::testing::PrintToString(testing::popupTexts());
        EXPECT_NE(std::string::npos, uit::lastPopup().text.find("line 2 is longer than 65536 characters"))
            << uit::lastPopup().text;
    }
}

}  // namespace
}  // namespace ivale
