// Trace slots and the files of the waveform fit: loading through the slot
// rows (good and bad files), the fit list round trip and its reading rules,
// the results file, the settings movers and the fit arrays.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../files/files_test_util.h"
#include "analysis/analysis_state.h"
#include "files/datafile_read.h"
#include "files/fit_list.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "shared/trace_commands.h"
#include "tests/sweepio/abf_writer.h"
#include "shared/parameter_commands.h"
#include "wavefit/fit_results_file.h"
#include "wavefit/fit_arrays.h"
#include "wavefit/fit_display.h"
#include "wavefit_fixture.h"

namespace ivale::wavefittest {
namespace {

using ivale::testing::TempFolder;

// A "KDW" binary data file of the given samples.
std::string writeKdw(const TempFolder& dir, const std::string& name, const std::vector<float>& samples,
                     float interval) {
    std::vector<unsigned char> bytes(kdw::DATA_OFFSET + 4 * samples.size(), 0);
    std::memcpy(bytes.data(), "KDW", 3);
    const std::int32_t passes = 1, points = static_cast<std::int32_t>(samples.size());
    std::memcpy(bytes.data() + kdw::PASSES_OFFSET, &passes, 4);
    std::memcpy(bytes.data() + kdw::POINTS_OFFSET, &points, 4);
    std::memcpy(bytes.data() + kdw::INTERVAL_OFFSET, &interval, 4);
    std::memcpy(bytes.data() + kdw::DATA_OFFSET, samples.data(), 4 * samples.size());
    return dir.writeBytes(name, bytes);
}

// A binary stimulus file: interval, count n, then 7 profiles of n samples
// (profile r holds r + sample / 1000).
std::string writeStm(const TempFolder& dir, const std::string& name, std::int32_t n, float interval,
                     std::int32_t samplesWritten = -1) {
    if (samplesWritten < 0) samplesWritten = n;
    std::vector<unsigned char> bytes(8 + 4 * 7 * static_cast<std::size_t>(samplesWritten));
    std::memcpy(bytes.data(), &interval, 4);
    std::memcpy(bytes.data() + 4, &n, 4);
    for (int r = 0; r < 7; ++r)
        for (int i = 0; i < samplesWritten; ++i) {
            const float v = r + i / 1000.0f;
            std::memcpy(bytes.data() + 8 + 4 * (static_cast<std::size_t>(r) * samplesWritten + i), &v, 4);
        }
    return dir.writeBytes(name, bytes);
}

std::vector<float> ramp(int n, float scale) {
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = scale * i;
    return v;
}

class SlotTest : public WaveFitTest {
protected:
    TempFolder dir;
    void loadThroughRow(int n, const std::string& data, const std::string& stim) {
        ui::test::queueFile(data);
        ui::test::queueFile(stim);
        ui::test::userSetValue(panelHandleFitData, FITDATA_DATA1 + n - 1, 1);
    }
    std::string labelOf(int ctrl) {
        std::string text;
        ui::getCtrlVal(panelHandleFitData, ctrl, text);
        return text;
    }
};

TEST_F(SlotTest, RowLoadsAWaveformAndItsStimulus) {
    const std::string data = writeKdw(dir, "cell1.dat", ramp(300, 0.5f), 0.05f);
    const std::string stim = writeStm(dir, "stim1.stm", 300, 0.05f);
    const int mode = STIM_MODE;
    const std::string stimulusFile = stimulusfilename;
    loadThroughRow(1, data, stim);
    EXPECT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(i_numcurves_to_fit[1], 1);
    EXPECT_EQ(FitDataLength[1], 300);
    EXPECT_EQ(FitStimLength[1], 300);
    EXPECT_FLOAT_EQ(fp_output_fit[1][10], 5.0f);
    EXPECT_FLOAT_EQ(fp_conc_fit[1][3][20], 3.02f);
    EXPECT_EQ(labelOf(FITDATA_DATAFILE1), "cell1.dat");
    EXPECT_EQ(labelOf(FITDATA_STIMFILE1), "stim1.stm");
    EXPECT_EQ(i_totnumfitcurves, 1);
    // The slot has its own stimulus: the main protocol and its file stay.
    EXPECT_EQ(STIM_MODE, mode);
    EXPECT_EQ(std::string(stimulusfilename), stimulusFile);
}

// A slot's waveform file is the slot's: the data file held keeps its name and
// its count of episodes (a table saved next is named after it and an episode
// read next is its), whatever the slot's file holds.
TEST_F(SlotTest, ASlotReadLeavesTheDataFileHeldAndItsEpisodes) {
    testing::AbfSpec spec;
    spec.sweeps = 10;
    spec.samplesPerChannel = 300;
    const std::string held = dir.writeBytes("held.abf", testing::makeAbf(spec));
    ASSERT_TRUE(copyToBuffer(datafilename, held));
    currentsection = 1;
    ASSERT_TRUE(stfileread32(fp_output, MAXDATAPTS));
    ASSERT_EQ(numepisodes, 10);
    spec.sweeps = 3;
    const std::string slotFile = dir.writeBytes("slot.abf", testing::makeAbf(spec));
    loadThroughRow(1, slotFile, writeStm(dir, "stim1.stm", 300, 0.01f));
    ASSERT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(labelOf(FITDATA_DATAFILE1), "slot.abf");
    EXPECT_EQ(std::string(datafilename), held);
    EXPECT_EQ(numepisodes, 10);
}

// A slot's stimulus is its own: loading it leaves the main protocol (a
// file protocol here) and its file as they are. A fit runs on the slots'
// stimuli, copied into a working stimulus of its own: declined at a
// question or run, it leaves the file protocol in place. (The panels that
// show the protocol are the run tests'.)
TEST_F(SlotTest, FitsRunOnTheirOwnStimulusAndSlotLoadsLeaveTheMainProtocol) {
    ASSERT_TRUE(copyToBuffer(stimulusfilename, std::string("/data/main.stm")));
    STIM_MODE = 4;
    STIMULUS_PROFILE_LOADED = 1;
    std::fill_n(fp_stim[3], 300, 0.25f);
    gridLink(1, 2, 200.0, 100.0);
    loadThroughRow(1, writeKdw(dir, "cell1.dat", ramp(300, 0.5f), 0.05f), writeStm(dir, "stim1.stm", 300, 0.05f));
    ASSERT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(STIM_MODE, 4);
    EXPECT_STREQ(stimulusfilename, "/data/main.stm");
    EXPECT_EQ(fp_stim[3][20], 0.25f);

    // Declined at its question (the stimulus's sample interval is not the
    // recording's: proceed?).
    showSettings();
    const float interval = fitstimadinterval;
    fitstimadinterval = 2.0f * fitdataadinterval;
    ui::test::queueNo();
    ui::test::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
    ui::test::clearAnswers();
    fitstimadinterval = interval;
    EXPECT_EQ(STIM_MODE, 4);
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 1);
    EXPECT_EQ(fp_stim[3][20], 0.25f);

    pressOneStep();
    ui::test::clearAnswers();
    EXPECT_EQ(STIM_MODE, 4);
    EXPECT_EQ(STIMULUS_PROFILE_LOADED, 1);
    EXPECT_STREQ(stimulusfilename, "/data/main.stm");
    EXPECT_EQ(fp_stim[3][20], 0.25f);
    EXPECT_FLOAT_EQ(fp_fitstim[3][20], 3.02f);   // slot 1's stimulus, the one the fit ran
}

// The stimulus question that follows a waveform read into a slot, cancelled
// or given a file that is refused: the slot keeps the recording, without a
// stimulus (its stimulus box off, no stimulus left from before), and a fit
// says which slot lacks one, changing nothing. The stimulus box then reads
// it, and the slot goes into a fit.
TEST_F(SlotTest, AStimulusCancelledOrRefusedAfterItsWaveformKeepsTheRecording) {
    SetWaveFitValues();  // the fixture's windows on the panel, which every redraw reads
    const std::string data = writeKdw(dir, "cell1.dat", ramp(300, 0.5f), 0.05f);
    struct Case {
        const char* what;
        std::string stimulus;   // empty: the question is cancelled
        const char* message;
    } cases[] = {
        {"cancelled", "", nullptr},
        {"missing", dir.path("nothing.stm"), "IO Error 100: FileOpen failed"},
        {"short", writeStm(dir, "short.stm", 500, 0.05f, 20), "truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxnClearWaveforms();
        slotStimWritten[1] = true;
        slotStim(1)[5] = 9.0f;   // left from an earlier stimulus
        FitStimLength[1] = 300;
        ui::test::clearPopups();
        ui::test::queueFile(data);
        if (c.stimulus.empty())
            ui::test::queueCancel();
        else
            ui::test::queueFile(c.stimulus);
        ui::test::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
        if (c.message) EXPECT_TRUE(popupSaid(c.message));
        std::string text;
        ui::getCtrlVal(panelHandleFitData, FITDATA_TEXTBOX, text);
        EXPECT_NE(text.find("No stimulus read for slot 1: tick its stimulus box"), std::string::npos) << text;
        EXPECT_EQ(FITDATATRACE[1], 1);
        EXPECT_EQ(i_numcurves_to_fit[1], 1);
        EXPECT_EQ(i_totnumfitcurves, 1);
        EXPECT_EQ(FitDataLength[1], 300);
        EXPECT_FLOAT_EQ(fp_output_fit[1][10], 5.0f);
        EXPECT_EQ(labelOf(FITDATA_DATAFILE1), "cell1.dat");
        EXPECT_EQ(FitStimLength[1], 0);
        EXPECT_EQ(slotStim(1)[5], 0.0f);
        EXPECT_EQ(labelOf(FITDATA_STIMFILE1), "");
        int toggle = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_DATA1, toggle);
        EXPECT_EQ(toggle, 1);
        ui::getCtrlVal(panelHandleFitData, FITDATA_STIM1, toggle);
        EXPECT_EQ(toggle, 0);
    }
    // A fit without the stimulus: refused in one message, nothing run.
    gridLink(1, 2, 200.0, 100.0);
    SetWaveFitValues();
    ui::test::clearPopups();
    i_wavefitnumplotpts[1] = 0;
    ui::test::fireEvent(panelHandleFitData, FITDATA_ONESTEP, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupSaid("Slot 1 holds a recording but no stimulus"));
    EXPECT_EQ(i_wavefitnumplotpts[1], 0);
    // its stimulus box reads it, and the slot goes into a fit
    ui::test::queueFile(writeStm(dir, "stim1.stm", 300, 0.05f));
    ui::test::userSetValue(panelHandleFitData, FITDATA_STIM1, 1);
    EXPECT_EQ(FitStimLength[1], 300);
    EXPECT_EQ(labelOf(FITDATA_STIMFILE1), "stim1.stm");
    pressOneStep();
    EXPECT_GT(i_wavefitnumplotpts[1], 0);
}

// A stimulus file longer than a slot holds (as File > Save Stimulus and the
// Stimulus panel's default "Points to write" save it) gives the slot each
// profile's first 1,000,001 samples, the text box says so, and the
// stimulus graph shows the recording's span.
TEST_F(SlotTest, AStimulusLongerThanASlotGivesItsFirstSamples) {
    SetWaveFitValues();
    const std::string data = writeKdw(dir, "cell1.dat", ramp(300, 0.5f), 0.05f);
    loadThroughRow(1, data, writeStm(dir, "long.stm", SLOT_SAMPLES + 2, 0.05f));
    EXPECT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(FitStimLength[1], SLOT_SAMPLES);
    EXPECT_FLOAT_EQ(fp_conc_fit[1][3][20], 3.02f);
    EXPECT_FLOAT_EQ(fp_conc_fit[1][6][SLOT_SAMPLES - 1], 6.0f + (SLOT_SAMPLES - 1) / 1000.0f);
    EXPECT_EQ(labelOf(FITDATA_STIMFILE1), "long.stm");
    std::string text;
    ui::getCtrlVal(panelHandleFitData, FITDATA_TEXTBOX, text);
    EXPECT_NE(text.find("the first 1000001 of the file's 1000003 points per profile"), std::string::npos) << text;
    EXPECT_EQ(slotStimulusShown(1), 301);
}

TEST_F(SlotTest, BadSlotFilesAreRefusedAndLeaveTheSlotEmpty) {
    const std::string data = writeKdw(dir, "cell1.dat", ramp(300, 0.5f), 0.05f);
    // slot 2 before slot 1
    ui::test::userSetValue(panelHandleFitData, FITDATA_NUMWAVES, 2);
    ui::test::userSetValue(panelHandleFitData, FITDATA_DATA2, 1);
    EXPECT_TRUE(popupSaid("Load data waveform-1 first."));
    EXPECT_EQ(FITDATATRACE[2], 0);
    // a data file that cannot be opened, and a cancelled popup
    ui::test::clearPopups();
    ui::test::queueFile(dir.path("nodata.dat"));
    ui::test::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
    EXPECT_TRUE(popupSaid("IO Error 100: FileOpen failed"));
    EXPECT_EQ(FITDATATRACE[1], 0);
    ui::test::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
    EXPECT_EQ(FITDATATRACE[1], 0);
    EXPECT_EQ(fp_output_fit[1][10], 0.0f);
}

// A list of slots 1 and 3 reads back into slots 1 and 3 (slot 2 stays
// empty, and each recording has the windows of its own slot), and names
// with dots before their extension read back as written, though a file of
// the name cut at the first dot lies beside them.
TEST_F(SlotTest, FitListRoundTripRefillsEachSlotInItsPlace) {
    const std::string a = writeKdw(dir, "cell.1.dat", ramp(300, 1.0f), 0.05f);
    const std::string b = writeKdw(dir, "cell.3.dat", ramp(200, 2.0f), 0.05f);
    writeKdw(dir, "cell.1.d", ramp(50, 9.0f), 0.05f);
    writeStm(dir, "jump.10ms.stm", 300, 0.05f);
    writeStm(dir, "jump.stm", 120, 0.05f);
    writeStm(dir, "ramp.5ms.stm", 200, 0.05f);
    loadThroughRow(1, a, dir.path("jump.10ms.stm"));
    ui::test::userSetValue(panelHandleFitData, FITDATA_NUMWAVES, 3);
    loadThroughRow(3, b, dir.path("ramp.5ms.stm"));
    ASSERT_EQ(FITDATATRACE[3], 1);
    ASSERT_EQ(FITDATATRACE[2], 0);
    // The list's parameter file, in the list's folder (read when the list is).
    ASSERT_TRUE(saveParameterFileAs(dir.path("model.v2.mod")));
    ASSERT_TRUE(copyToBuffer(cfgfilename, std::string("/elsewhere/run.2/model.v2.mod")));

    ui::test::queueFile(dir.path("slots.lst"), true);
    ui::test::fireEvent(panelHandleFitData, FITDATA_SAVELIST, ui::EVENT_COMMIT);
    EXPECT_EQ(ivale::testing::readText(dir.path("slots.lst")),
              "LIST\n/elsewhere/run.2/model.v2.mod\n3\ncell.1.dat\njump.10ms.stm\n\n\ncell.3.dat\nramp.5ms.stm\n");

    // Read back from another folder: the files are found in the list's folder.
    ui::test::clearPopups();
    ui::test::queueFile(dir.path("slots.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    int dialogs = 0;
    for (const auto& p : ui::test::popups()) dialogs += p.kind == ui::test::PopupKind::FileSelect;
    EXPECT_EQ(dialogs, 1) << "the list's own dialog only";
    EXPECT_EQ(std::string(cfgfilename), (dir.dir() / "model.v2.mod").string());
    EXPECT_EQ(i_totnumfitcurves, 3);
    EXPECT_EQ(i_showcurve, 3);
    int waveforms = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_NUMWAVES, waveforms);
    EXPECT_EQ(waveforms, 3) << "the Waveforms box counts the slots the list filled";
    EXPECT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(FITDATATRACE[2], 0);
    EXPECT_EQ(FITDATATRACE[3], 1);
    EXPECT_EQ(FitDataLength[1], 300);
    EXPECT_EQ(FitStimLength[1], 300) << "jump.10ms.stm, not jump.stm";
    EXPECT_EQ(FitDataLength[3], 200);
    EXPECT_FLOAT_EQ(fp_output_fit[3][10], 20.0f);
    EXPECT_EQ(FitStimLength[3], 200);
    EXPECT_EQ(fp_output_fit[2][10], 0.0f);
    EXPECT_EQ(labelOf(FITDATA_DATAFILE1), "cell.1.dat");
    EXPECT_EQ(labelOf(FITDATA_STIMFILE1), "jump.10ms.stm");
    EXPECT_EQ(labelOf(FITDATA_DATAFILE2), "");
    EXPECT_EQ(labelOf(FITDATA_STIMFILE2), "");
    EXPECT_EQ(labelOf(FITDATA_DATAFILE3), "cell.3.dat");
    EXPECT_EQ(labelOf(FITDATA_STIMFILE3), "ramp.5ms.stm");
    int led = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_LISTLED, led);
    EXPECT_EQ(led, 1);

    // Saved again, the list is the same.
    ui::test::queueFile(dir.path("again.lst"), true);
    ui::test::fireEvent(panelHandleFitData, FITDATA_SAVELIST, ui::EVENT_COMMIT);
    std::string again = ivale::testing::readText(dir.path("again.lst"));
    EXPECT_EQ(again.substr(again.find('\n', 5)), "\n3\ncell.1.dat\njump.10ms.stm\n\n\ncell.3.dat\nramp.5ms.stm\n");
}

// A list saved while no parameter file was read or saved names none, and
// loads back without asking for one: the model and settings stay.
TEST_F(SlotTest, AFitListWithoutAParameterFileLoadsBackWithoutAskingForOne) {
    const std::string a = writeKdw(dir, "cellA.dat", ramp(300, 1.0f), 0.05f);
    writeStm(dir, "stimA.stm", 300, 0.05f);
    loadThroughRow(1, a, dir.path("stimA.stm"));
    cfgfilename[0] = '\0';
    ui::test::queueFile(dir.path("slots.lst"), true);
    ui::test::fireEvent(panelHandleFitData, FITDATA_SAVELIST, ui::EVENT_COMMIT);
    EXPECT_EQ(ivale::testing::readText(dir.path("slots.lst")), "LIST\n\n1\ncellA.dat\nstimA.stm\n");

    ui::test::clearPopups();
    ui::test::queueFile(dir.path("slots.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    int dialogs = 0;
    for (const auto& p : ui::test::popups()) dialogs += p.kind == ui::test::PopupKind::FileSelect;
    EXPECT_EQ(dialogs, 1) << "the list's own dialog only";
    EXPECT_STREQ(cfgfilename, "");
    EXPECT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(FitDataLength[1], 300);
}

TEST_F(SlotTest, FitListReadingRules) {
    EXPECT_EQ(fitListDataName("cell7.abf.bak"), "cell7.abf");
    EXPECT_EQ(fitListDataName("trace.at"), "trace.at");
    EXPECT_EQ(fitListDataName("run.1/cell.abf"), "run.1/cell.abf");
    EXPECT_EQ(fitListStimulusName("stim1.txt"), "stim1.stm");
    EXPECT_EQ(fitListStimulusName("C:\\run.1\\stim1.txt"), "C:\\run.1\\stim1.stm");
    EXPECT_EQ(fitListParameterName("C:\\other\\model.txt"), "model.mod");
    EXPECT_EQ(fitListStimulusName("jump.10ms.stm"), "jump.10ms.stm");
    EXPECT_EQ(fitListStimulusName("run.1/jump"), "run.1/jump.stm");
    EXPECT_EQ(fitListStimulusName("run.1/.stm"), "run.1/.stm.stm");
    EXPECT_EQ(fitListParameterName("C:\\run.1\\model.v2.mod"), "model.v2.mod");
    EXPECT_EQ(fitListParameterName("/a/model"), "model.mod");

    writeKdw(dir, "c.dat", ramp(100, 1.0f), 0.05f);
    writeStm(dir, "s.stm", 100, 0.05f);
    ASSERT_TRUE(saveParameterFileAs(dir.path("model.mod")));
    ASSERT_TRUE(copyToBuffer(cfgfilename, std::string("/elsewhere/model.mod")));
    std::string many = "LISTING\r\nC:\\other\\model.txt\r\n20\r\n";
    for (int i = 0; i < 20; ++i) many += "c.dat\r\ns.txt\r\n";
    dir.writeText("many.lst", many);
    ui::test::queueFile(dir.path("many.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    EXPECT_EQ(i_totnumfitcurves, 15);
    for (int n = 1; n <= NUM_SLOTS; ++n) EXPECT_EQ(FITDATATRACE[n], 1) << n;
    EXPECT_EQ(std::string(cfgfilename), (dir.dir() / "model.mod").string());

    // a list of another format is refused and the slots stay as they were
    ui::test::clearPopups();
    dir.writeText("lower.lst", "list\nmodel.mod\n1\nc.dat\ns.stm\n");
    ui::test::queueFile(dir.path("lower.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupSaid("IO Error 103: Wrong File Format"));
    EXPECT_EQ(i_totnumfitcurves, 15);
    EXPECT_EQ(FITDATATRACE[15], 1);

    // a count above the pairs that follow stops at the last pair
    dir.writeText("short.lst", "LIST\nmodel.mod\n3\nc.dat\ns.stm\n");
    ui::test::queueFile(dir.path("short.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    EXPECT_EQ(i_totnumfitcurves, 1);
    EXPECT_EQ(FITDATATRACE[2], 0);
}

// A pair whose data file is missing (the file question cancelled) leaves its
// slot empty, and the read goes on: the next pair goes into the next slot.
TEST_F(SlotTest, FitListReadsOnPastAMissingDataFile) {
    writeKdw(dir, "cell1.dat", ramp(100, 1.0f), 0.05f);
    writeKdw(dir, "cell3.dat", ramp(150, 3.0f), 0.05f);
    for (const char* stim : {"st1.stm", "st2.stm", "st3.stm"}) writeStm(dir, stim, 150, 0.05f);
    dir.writeText("three.lst", "LIST\nmodel.mod\n3\ncell1.dat\nst1.stm\nmissing.dat\nst2.stm\ncell3.dat\nst3.stm\n");
    ui::test::queueFile(dir.path("three.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupSaid("IO Error 100: FileOpen failed"));
    EXPECT_EQ(FITDATATRACE[1], 1);
    EXPECT_EQ(FITDATATRACE[2], 0);
    EXPECT_EQ(labelOf(FITDATA_DATAFILE2), "");
    EXPECT_EQ(FITDATATRACE[3], 1);
    EXPECT_EQ(FitDataLength[3], 150);
    EXPECT_FLOAT_EQ(fp_output_fit[3][10], 30.0f);
    EXPECT_EQ(FitStimLength[3], 150);
    EXPECT_EQ(labelOf(FITDATA_DATAFILE3), "cell3.dat");
    EXPECT_EQ(labelOf(FITDATA_STIMFILE3), "st3.stm");
    EXPECT_EQ(i_totnumfitcurves, 3);
    int led = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_LISTLED, led);
    EXPECT_EQ(led, 1);

    // A count too large for an int is as many as there are slots, not what
    // it would wrap round to (1).
    dir.writeText("wide.lst", "LIST\nmodel.mod\n4294967297\ncell1.dat\nst1.stm\ncell3.dat\nst3.stm\n");
    FxnClearWaveforms();
    ui::test::queueFile(dir.path("wide.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    EXPECT_EQ(i_totnumfitcurves, 2);
    EXPECT_EQ(FITDATATRACE[2], 1);
}

TEST_F(SlotTest, ResultsFileHoldsTheHeaderAndOneRowPerComparedPoint) {
    for (int k = 1; k <= NUM_SLOTS; ++k)
        for (int i = 0; i < 3; ++i) {
            fp_fitarray[k][1][i] = k + i / 10.0f;
            fp_fitarray[k][2][i] = -k - i / 10.0f;
        }
    for (int i = 0; i < 3; ++i) fp_fitarray[1][0][i] = 100.0f + i;
    const std::string path = dir.writeText("old.fit", "old contents");
    ui::test::queueFile(path);
    ui::test::queueYes();   // replace it
    exportwavefit(2);
    const std::string text = ivale::testing::readText(path);
    std::string header = "(ms)";
    for (int k = 1; k <= 15; ++k) header += ",Data" + std::to_string(k) + ",Fit" + std::to_string(k);
    ASSERT_EQ(text.substr(0, header.size() + 1), header + "\n");
    const std::string row1 = text.substr(header.size() + 1, text.find('\n', header.size() + 1) - header.size() - 1);
    EXPECT_EQ(row1.substr(0, 40), "5.000000, 1.000000, -1.000000, 2.000000,");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

    ui::test::queueFile(path);
    ui::test::queueYes();
    exportwavefit(0);
    EXPECT_EQ(ivale::testing::readText(path), header + "\n");
    // a negative count asks for nothing
    ui::test::clearPopups();
    exportwavefit(-1);
    EXPECT_TRUE(ui::test::popups().empty());
}

TEST_F(SlotTest, SettingsMoveBetweenPanelAndSlots) {
    EXPECT_EQ(i_alignrange, 2);
    ui::setCtrlVal(panelHandleFitData, FITDATA_FITPTS, 2000000);
    ui::setCtrlVal(panelHandleFitData, FITDATA_BASEPOS, 7.5f);
    GetWaveFitValues();
    EXPECT_EQ(i_alignrange, 1);
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        EXPECT_EQ(i_wavefitnumfitpts[n], 1000000) << n;
        EXPECT_FLOAT_EQ(f_wavefitbaselinepos[n], 7.5f) << n;
    }
    int shown = 0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_FITPTS, shown);
    EXPECT_EQ(shown, 1000000);

    // own windows: only the slot shown takes the panel's windows
    WAVEALIGNCHOICE = 1;
    SetWaveFitValues();
    ui::setCtrlVal(panelHandleFitData, FITDATA_SLOT, 4);
    ui::setCtrlVal(panelHandleFitData, FITDATA_BASEPOS, 1.25f);
    GetWaveFitValues();
    EXPECT_FLOAT_EQ(f_wavefitbaselinepos[4], 1.25f);
    EXPECT_FLOAT_EQ(f_wavefitbaselinepos[3], 7.5f);

    i_wavefitnumfitpts[4] = 2000000;
    SetWaveFitValues();
    EXPECT_EQ(i_wavefitnumfitpts[4], 1000000);
}

TEST_F(SlotTest, FitArraysTakeTheDecimatedWindow) {
    adinterval = 0.01f;
    for (int i = 0; i < 2000; ++i) fp_output_fit[1][i] = static_cast<float>(i);
    slotDataWritten[1] = true;
    i_numcurves_to_fit[1] = 1;
    f_wavefitalignpos[1] = 4.5f;
    i_wavefitnumfitpts[1] = 500;
    f_wavefitbaselinepos[1] = 0.0f;
    i_wavefitnumbaselinepts[1] = 3;  // baseline 1.0
    wave_numdualfitpts = 0;
    wave_parse = 2;
    LoadWaveFitArrays();
    ASSERT_EQ(i_wavefitnumplotpts[1], 250);
    EXPECT_EQ(fp_fitarray[1][0][0], 450.0f);
    EXPECT_EQ(fp_fitarray[1][0][249], 948.0f);
    EXPECT_EQ(fp_fitarray[1][1][249], 947.0f);

    wave_numdualfitpts = 3;
    wave_parse = 4;
    i_wavefitnumfitpts[1] = 20;
    LoadWaveFitArrays();
    const float expected[] = {450, 451, 452, 453, 457, 461, 465, 469};
    ASSERT_EQ(i_wavefitnumplotpts[1], 8);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(fp_fitarray[1][0][k], expected[k]) << k;

    i_wavefitnumfitpts[1] = 0;
    LoadWaveFitArrays();
    EXPECT_EQ(i_wavefitnumplotpts[1], 0);

    // a window reaching past the recording's end stops there
    f_wavefitalignpos[1] = 9999.0f;
    i_wavefitnumfitpts[1] = 500;
    wave_parse = 1;
    wave_numdualfitpts = 0;
    LoadWaveFitArrays();
    EXPECT_EQ(i_wavefitnumplotpts[1], 101);
}

TEST_F(SlotTest, NormalisationScalesEverySlotToTheBaselineFreePeakOfSlotOne) {
    adinterval = 0.01f;
    const float peaks[3] = {0.0f, 2.0f, 1.25f};
    for (int n = 1; n <= 2; ++n) {
        std::fill_n(fp_output_fit[n], 1000, 0.5f);
        std::fill_n(fp_output_fit[n] + 500, 20, peaks[n]);
        slotDataWritten[n] = true;
        i_numcurves_to_fit[n] = 1;
        FITDATATRACE[n] = 1;
        f_wavefitbaselinepos[n] = 0.0f;
        i_wavefitnumbaselinepts[n] = 30;
        f_wavefitalignpos[n] = 4.5f;
        i_wavefitnumfitpts[n] = 500;
    }
    i_totnumfitcurves = 2;
    wave_numpeakavepts = 3;
    ul_length = 1000;
    SetWaveFitValues();
    ui::setCtrlVal(panelHandleFitData, FITDATA_NORMALIZE, 1);
    FitNormalize();
    EXPECT_FLOAT_EQ(fp_output_fit[1][505], 1.0f);
    EXPECT_FLOAT_EQ(fp_output_fit[2][505], 0.5f);
    EXPECT_FLOAT_EQ(fp_output_fit[1][10], 0.0f);
    int dimmed = 0;
    ui::getCtrlAttribute(panelHandleFitData, FITDATA_NORMALIZE, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);

    // peak order: slot 3 above slot 1 is refused by name
    std::fill_n(fp_output_fit[3], 1000, 0.0f);
    std::fill_n(fp_output_fit[3] + 500, 20, 1.1f);
    slotDataWritten[3] = true;
    i_numcurves_to_fit[3] = 1;
    FITDATATRACE[3] = 1;
    f_wavefitstartpos[1] = f_wavefitstartpos[2] = f_wavefitstartpos[3] = 4.5f;
    ui::test::clearPopups();
    EXPECT_EQ(check_peakfit_order(), 0);
    EXPECT_TRUE(popupSaid("Peak for waveform 3 is larger than first waveform"));
}

TEST_F(SlotTest, ClearEmptiesEverySlotAndCountsNothing) {
    loadSlot(1, 300, [](double t) { return t; });
    loadSlot(2, 300, [](double t) { return t; });
    ui::test::fireEvent(panelHandleFitData, FITDATA_CLEAR, ui::EVENT_COMMIT);
    EXPECT_EQ(i_totnumfitcurves, 0);
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        EXPECT_EQ(FITDATATRACE[n], 0);
        EXPECT_EQ(i_numcurves_to_fit[n], 0);
    }
    EXPECT_EQ(fp_output_fit[2][100], 0.0f);
    EXPECT_EQ(fp_conc_fit[2][1][100], 0.0f);
}

// ---------------------------------------------------------------- a cancel or a failed read changes nothing

TEST_F(SlotTest, CancelledListOrStimulusReReadKeepsEverySlot) {
    SetWaveFitValues();  // the fixture's windows on the panel, which every redraw reads
    const std::string data = writeKdw(dir, "cell1.dat", ramp(600, 0.5f), 0.05f);
    const std::string stim = writeStm(dir, "stim1.stm", 600, 0.05f);
    loadThroughRow(1, data, stim);
    ASSERT_EQ(FITDATATRACE[1], 1);
    auto slotIsAsLoaded = [&](const char* when) {
        EXPECT_EQ(FITDATATRACE[1], 1) << when;
        EXPECT_EQ(i_totnumfitcurves, 1) << when;
        EXPECT_EQ(FitDataLength[1], 600) << when;
        EXPECT_EQ(FitStimLength[1], 600) << when;
        EXPECT_FLOAT_EQ(fp_output_fit[1][599], 299.5f) << when;
        EXPECT_FLOAT_EQ(fp_conc_fit[1][3][20], 3.02f) << when;
        EXPECT_EQ(labelOf(FITDATA_DATAFILE1), "cell1.dat") << when;
        EXPECT_EQ(labelOf(FITDATA_STIMFILE1), "stim1.stm") << when;
        int toggle = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STIM1, toggle);
        EXPECT_EQ(toggle, 1) << when;
    };

    ui::test::queueCancel();
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    slotIsAsLoaded("list question cancelled");
    ui::test::queueFile(dir.path("nolist.lst"));
    ui::test::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT);
    EXPECT_TRUE(popupSaid("IO Error 100: FileOpen failed"));
    slotIsAsLoaded("list that does not open");

    // The stimulus toggle clicked to read the slot's stimulus again.
    ui::test::queueCancel();
    ui::test::userSetValue(panelHandleFitData, FITDATA_STIM1, 0);
    slotIsAsLoaded("stimulus question cancelled");
    ui::test::queueFile(writeStm(dir, "short.stm", 500, 0.05f, 20));
    ui::test::userSetValue(panelHandleFitData, FITDATA_STIM1, 0);
    slotIsAsLoaded("stimulus file refused");

    // and the slot still goes into a fit
    gridLink(1, 2, 200.0, 100.0);
    SetWaveFitValues();
    pressOneStep();
    ASSERT_GT(i_wavefitnumplotpts[1], 0);
    const int first = static_cast<int>(f_wavefitalignpos[1] / adinterval);
    EXPECT_FLOAT_EQ(fp_fitarray[1][1][0], fp_output_fit[1][first] - slotBaseline(1));
    double ssq = 0.0;
    ui::getCtrlVal(panelHandleFitData, FITDATA_SSQ, ssq);
    EXPECT_LT(ssq * static_cast<double>(pointsInFit()), 1e10);
}

TEST_F(SlotTest, UnreadableWaveformLeavesTheSlotEmptyAndOutOfTheFit) {
    SetWaveFitValues();  // the fixture's windows on the panel, which every redraw reads
    const std::string stim = writeStm(dir, "stim1.stm", 300, 0.05f);
    std::vector<unsigned char> header(100, 0);  // ends long before the samples
    std::memcpy(header.data(), "KDW", 3);
    const std::string bad = dir.writeBytes("bad.dat", header);
    ASSERT_TRUE(copyToBuffer(datafilename, std::string("/data/earlier.abf")));
    ul_length = 777;
    loadThroughRow(1, bad, stim);
    ui::test::clearAnswers();
    EXPECT_EQ(FITDATATRACE[1], 0);
    EXPECT_EQ(i_numcurves_to_fit[1], 0);
    EXPECT_EQ(i_totnumfitcurves, 0);
    EXPECT_EQ(labelOf(FITDATA_DATAFILE1), "");
    EXPECT_STREQ(datafilename, "/data/earlier.abf");
    int toggle = 1;
    ui::getCtrlVal(panelHandleFitData, FITDATA_DATA1, toggle);
    EXPECT_EQ(toggle, 0);
    // nothing is fitted against it
    ui::test::clearPopups();
    ui::test::fireEvent(panelHandleFitData, FITDATA_ONESTEP, ui::EVENT_COMMIT);
    EXPECT_TRUE(ui::test::popups().empty());
    EXPECT_EQ(i_numcurves, 0);
}

// Inward currents: slot 1 and every loaded slot are compared by the size of
// their peaks; an empty slot takes no part.
TEST_F(SlotTest, PeakOrderComparesTheSizeOfThePeaksOfLoadedSlots) {
    gridLink(1, 2, 200.0, 100.0);
    auto inward = [](double depth) {
        return [depth](double t) { return t < 2.0 ? 0.0 : -depth * (1.0 - std::exp(-(t - 2.0) / 1.5)); };
    };
    loadSlot(1, 600, inward(1.0));
    struct Case {
        const char* what;
        double slot2;  // 0: slot 2 empty
        bool refused;
    } cases[] = {{"slot 2 empty", 0.0, false}, {"slot 2 smaller", 0.6, false}, {"slot 2 larger", 1.4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::clearPopups();
        ui::test::clearAnswers();
        if (c.slot2 > 0.0) loadSlot(2, 600, inward(c.slot2));
        SetWaveFitValues();
        ui::setCtrlVal(panelHandleFitData, FITDATA_STATUS, 0);
        pressOneStep();
        EXPECT_EQ(popupSaid("Peak for waveform 2 is larger than first waveform"), c.refused);
        int status = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STATUS, status);
        EXPECT_EQ(status, c.refused ? 0 : -1);
    }
}

TEST_F(SlotTest, WaveformLoadedAfterNormalisationIsNormalisedLikeTheOthers) {
    SetWaveFitValues();  // the fixture's windows on the panel, which every redraw reads
    // baseline at sample 0, peak of three samples inside the fitted window
    auto trace = [](float base, float peak) {
        std::vector<float> v(600, base);
        std::fill(v.begin() + 100, v.begin() + 120, peak);
        return v;
    };
    const std::string stim = writeStm(dir, "stim.stm", 600, 0.05f);
    loadThroughRow(1, writeKdw(dir, "one.dat", trace(0.5f, 2.0f), 0.05f), stim);
    ui::test::userSetValue(panelHandleFitData, FITDATA_NUMWAVES, 3);
    loadThroughRow(2, writeKdw(dir, "two.dat", trace(0.5f, 1.25f), 0.05f), stim);
    ui::test::userSetValue(panelHandleFitData, FITDATA_NORMALIZE, 1);
    ASSERT_EQ(WAVEFORM_NORMALIZED, 1);
    ASSERT_FLOAT_EQ(fp_output_fit[1][110], 1.0f);
    ASSERT_FLOAT_EQ(fp_output_fit[2][110], 0.5f);

    // slot 3 after the normalisation: its own baseline off, divided by slot 1's scale of 1.5
    ui::test::queueYes();  // load a new waveform after normalization?
    loadThroughRow(3, writeKdw(dir, "three.dat", trace(0.2f, 0.95f), 0.05f), stim);
    ASSERT_EQ(FITDATATRACE[3], 1);
    EXPECT_FLOAT_EQ(fp_output_fit[3][110], 0.5f);
    EXPECT_FLOAT_EQ(fp_output_fit[3][0], 0.0f);
    EXPECT_EQ(WAVEFORM_NORMALIZED, 1);

    // slot 1 taken out and read again: in the units of the others
    ui::test::userSetValue(panelHandleFitData, FITDATA_DATA1, 0);
    ui::test::queueYes();
    loadThroughRow(1, writeKdw(dir, "one.dat", trace(0.5f, 2.0f), 0.05f), stim);
    EXPECT_FLOAT_EQ(fp_output_fit[1][110], 1.0f);
    EXPECT_EQ(WAVEFORM_NORMALIZED, 1);
    EXPECT_FLOAT_EQ(fp_output_fit[2][110], 0.5f);
}

// ---------------------------------------------------------------- results of a fit

TEST_F(SlotTest, FitFileTakesItsTimesFromASlotInTheFitAndHoldsOnlyComparedPoints) {
    SetWaveFitValues();  // the fixture's windows on the panel, which every redraw reads
    const std::string stim = writeStm(dir, "stim.stm", 600, 0.05f);
    loadThroughRow(1, writeKdw(dir, "one.dat", ramp(600, 0.001f), 0.05f), stim);
    ui::test::userSetValue(panelHandleFitData, FITDATA_NUMWAVES, 2);
    loadThroughRow(2, writeKdw(dir, "two.dat", ramp(600, 0.0005f), 0.05f), stim);
    ui::test::userSetValue(panelHandleFitData, FITDATA_DATA1, 0);  // slot 1 leaves the fit
    ASSERT_EQ(i_numcurves_to_fit[1], 0);
    ASSERT_EQ(i_numcurves_to_fit[2], 1);
    gridLink(1, 2, 200.0, 100.0);
    wave_parse = 2;  // 400 fit points, 200 compared
    SetWaveFitValues();
    const std::string out = dir.path("run.fit");
    ui::test::queueNo();    // normalise now? (no: fitted as they are)
    ui::test::queueYes();   // export curves?
    ui::test::queueFile(out, true);
    ui::test::fireEvent(panelHandleFitData, FITDATA_ONESTEP, ui::EVENT_COMMIT);
    ASSERT_EQ(i_wavefitnumplotpts[2], 200);
    std::ifstream in(out);
    std::string line;
    std::getline(in, line);  // header
    int rows = 0;
    while (std::getline(in, line)) {
        const double t = std::stod(line.substr(0, line.find(',')));
        EXPECT_NEAR(t, (10 + 2 * rows) * 0.05, 1e-4) << rows;  // slot 2's samples 10, 12, ...
        ++rows;
    }
    EXPECT_EQ(rows, 200);
}

TEST_F(SlotTest, LogSaysInsertedAndSavedOnlyAfterTheParameterFileWasSaved) {
    loadSlot(1, 400, [](double t) { return twoState(200.0, 100.0, t); });
    gridLink(1, 2, 300.0, 100.0);
    wave_numiterations = 3;
    wave_numrestarts = 1;
    ASSERT_TRUE(copyToBuffer(cfgfilename, std::string("/data/model.mod")));
    struct Case {
        const char* what;
        std::string path;  // empty: the file question cancelled
        bool saved;
    } cases[] = {{"cancelled", "", false},
                 {"folder missing", dir.path("missing/fit.mod"), false},
                 {"saved", dir.path("fit.mod"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showSettings();
        ui::test::queueNo();   // normalise now? (no: fitted as they are)
        ui::test::queueNo();   // log?
        ui::test::queueYes();  // save parameter file?
        if (c.path.empty())
            ui::test::queueCancel();
        else
            ui::test::queueFile(c.path, true);
        ui::test::queueNo();   // export curves?
        ui::test::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT);
        EXPECT_EQ(textBoxSays("inserted and saved"), c.saved);
        EXPECT_EQ(std::string(cfgfilename), c.saved ? c.path : std::string("/data/model.mod"));
        EXPECT_EQ(std::filesystem::exists(dir.path("fit.mod")), c.saved);
    }
}

}  // namespace
}  // namespace ivale::wavefittest
