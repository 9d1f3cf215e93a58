// Every command that reads, loads, saves, fits or computes a result, with
// memory running out at each allocation it makes (tests/files/command_memory.h):
// the state before it or the state it gives, the message saying which, no
// temporary file left.
#include <gtest/gtest.h>

#include "tests/files/whole_commands.h"

namespace ivale {
namespace {

const std::vector<std::string> kDataNotRead = {"it was not read"};

TEST_F(WholeCommands, ReadDataOfEachKind) {
    struct Kind {
        const char* name;
        std::string path;
        std::vector<bool> answers;   // a text file is imported after questions
    };
    // ATF: imported, its times evenly spaced; text: imported, its first
    // value a sample.
    for (const Kind& k : {Kind{"ABF", files.abf, {}}, Kind{"ATF", files.atf, {true, true}},
                          Kind{"text", files.text, {true, false}}}) {
        MemoryCase c;
        c.name = std::string("Read Data, ") + k.name;
        c.before = [&] {
            oldRecording();
            uit::queueFile(k.path);
            for (bool yes : k.answers) yes ? uit::queueYes() : uit::queueNo();
        };
        c.give = [] { menu(MAINMENU_FILE_READDATA); };
        c.notDone = kDataNotRead;
        c.done = "it was read";
        checkEveryAllocation(c);
    }
}

// The next episode of a recording of two: the trace and the episode shown
// as they were, or the next episode read whole.
TEST_F(WholeCommands, NextEpisode) {
    MemoryCase c;
    c.name = "the next episode";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        uit::queueFile(files.abf);
        menu(MAINMENU_FILE_READDATA);
        ASSERT_EQ(currentsection, 1);
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_NEXTSECTION, ui::EVENT_COMMIT); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    checkEveryAllocation(c);
}


// A table file names its parameter file and its data file, and holds its
// rows: memory running out leaves the table, the model, the trace and their
// files as they were, or all of the file's. (The reading of a parameter
// file, checked allocation by allocation with Read Parameters, is the bulk
// of the table that names one.)
TEST_F(WholeCommands, ReadTable) {
    std::string row = "new.abf 1 ";
    for (int m = 0; m < 18; ++m) row += std::to_string(0.5 * m) + " ";
    const std::string rows = "\nFilename Episode Base\n2\n" + row + "\n" + row + "\n";
    for (const bool parameters : {false, true}) {
        const std::string table = tmp.writeText(
            "new.tbl", "TABLE\n" + (parameters ? programFile("AMPA-RT92.mod") : "") + "\n" + files.abf + rows);
        MemoryCase c;
        c.name = parameters ? "Read Table, with its parameter file" : "Read Table";
        c.before = [&] {
            // Twice for a table with its parameter file: the analysis
            // panel's windows, cursors and readouts then follow this model
            // and recording, whatever the panel showed before.
            for (int times = parameters ? 2 : 1; times > 0; --times) {
                copyToBuffer(currentpanel, "AN");
                tablefilename[0] = '\0';
                ClearTable();
                itableposition = 1;
                i_analysislength = MAXDATAPTS;   // the whole of the trace read next
                if (parameters) {
                    ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
                }
                oldRecording();
            }
            uit::queueFile(table);
        };
        c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_READTABLE, ui::EVENT_COMMIT); };
        c.notDone = {"it was not read"};
        c.done = "it was read";
        c.spreadOverTheBuild = parameters;
        checkEveryAllocation(c);
    }
}


// Two DWT files imported together, each with its derived activation file:
// memory running out leaves the lists, their copy of all classes, the data
// file's name and the derived files as they were, or both files' whole.
TEST_F(WholeCommands, DwtImport) {
    const std::string t1 = tmp.writeText("T1.dwt", "Segment: 1 Dwells: 4\n0 1.0\n1 2.0\n0 0.5\n1 3.5\n");
    const std::string t2 = tmp.writeText("T2.dwt", "Segment: 1 Dwells: 3\n1 0.75\n0 1.25\n1 4.0\n");
    const std::string base = tmp.path("derived.all");
    const std::string activations = tmp.path("derived.act");
    tmp.writeText("derived.act", "ATF 1.0\n2 1\n\"Type=\"\n\"Comment=\"\n\"Activation\"\n1.0e+00\n");
    const std::string kept = testing::readText(activations);
    MemoryCase c;
    c.name = "DWT import of two files";
    c.before = [&] {
        oldDwellLists(files.old);
        tmp.writeText("derived.act", kept);
        DWT_Append = 1;
        DWT_Act = 1;
        uit::fireEvent(panelHandleSC, SC_IMPORTDWT, ui::EVENT_COMMIT);
        uit::queueAnswer({uit::Answer::Files, "", {t1, t2}});
        uit::queueFile(base);   // the derived files of T1
        uit::queueFile(base);   // and of T2
    };
    c.give = [] { uit::fireEvent(panelHandleDWT, DWT_OK, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was imported";
    c.written = [activations] { return std::vector<std::string>{testing::readText(activations)}; };
    c.panelsLeftOut = {panelHandleDWT};   // the dialog the command is given in
    check(c);
    DWT_Act = 0;
}

// A one-column list of open times: the open list and its copy of all
// classes, and the data file's name, as they were or all of the file's.
TEST_F(WholeCommands, IntervalListImport) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::to_string(0.25 + 0.125 * i) + "\n";
    const std::string list = tmp.writeText("opens.txt", text);
    MemoryCase c;
    c.name = "text dwell-list import";
    c.before = [&] {
        oldDwellLists(files.old);
        uit::fireEvent(panelHandleSC, SC_IMPORTASCII, ui::EVENT_COMMIT);
        ui::setCtrlVal(panelHandleHisto, HISTO_OPEN, 1);
        ui::setCtrlVal(panelHandleHisto, HISTO_CLOSED, 0);
        ui::setCtrlVal(panelHandleHisto, HISTO_DESTINATION, 1);
        uit::queueFile(list);
    };
    c.give = [] { uit::fireEvent(panelHandleHisto, HISTO_OK, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was imported";
    c.panelsLeftOut = {panelHandleHisto};   // the dialog the command is given in
    checkEveryAllocation(c);
}



// A waveform and its stimulus into fitting slot 1: the slots, the grid and
// the panel as they were, or both files loaded.
TEST_F(WholeCommands, SlotLoad) {
    const std::string stimulus = tmp.writeBytes("slot.stm", testing::stimulusFileBytes(0.01f, 240, 240));
    MemoryCase c;
    c.name = "slot load";
    c.before = [&] {
        emptySlotsBeside();
        uit::queueFile(files.abf);
        uit::queueFile(stimulus);
        uit::queueYes();   // the stimulus's interval
    };
    c.give = [] { uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1); };
    c.notDone = {"it was not loaded"};
    c.done = "it was loaded";
    checkEveryAllocation(c);
}

// A stimulus read into fitting slot 1 by its stimulus box, over the one a
// slot load gave it: the slot, the grid and the panel as they were, or the
// new stimulus taken at its own interval.
TEST_F(WholeCommands, SlotStimulus) {
    const std::string first = tmp.writeBytes("first.stm", testing::stimulusFileBytes(0.01f, 240, 240));
    const std::string second = tmp.writeBytes("second.stm", testing::stimulusFileBytes(0.04f, 180, 180));
    MemoryCase c;
    c.name = "slot stimulus";
    c.before = [&] {
        emptySlotsBeside();
        uit::queueFile(files.abf);
        uit::queueFile(first);
        uit::queueNo();   // the first stimulus's interval
        uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
        ASSERT_EQ(FitStimLength[1], 240);
        uit::queueFile(second);
        uit::queueYes();   // the second's interval
    };
    c.give = [] { uit::userSetValue(panelHandleFitData, FITDATA_STIM1, 1); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    checkEveryAllocation(c);
}

// A fit list of two pairs (slots 1 and 3), with the parameter file it names
// or without one: the slots, the model, the settings and the panel as they
// were, or the whole list taken. (The reading of a parameter file, checked
// allocation by allocation with Read Parameters, is the bulk of the list
// that names one.)
TEST_F(WholeCommands, FitList) {
    testing::AbfSpec other;
    other.mode = 3;
    other.samplesPerChannel = 90;
    other.intervalUs = 40.0f;
    tmp.writeBytes("third.abf", testing::makeAbf(other));
    tmp.writeBytes("one.stm", testing::stimulusFileBytes(0.01f, 120, 120));
    tmp.writeBytes("three.stm", testing::stimulusFileBytes(0.05f, 90, 90));
    // The list's parameter file is found in the list's folder.
    std::filesystem::copy_file(programFile("AMPA-RT92.mod"), tmp.path("model.mod"));
    for (const bool parameters : {false, true}) {
        const std::string list =
            tmp.writeText("slots.lst", "LIST\n" + std::string(parameters ? "model.mod" : "") +
                                           "\n3\nnew.abf\none.stm\n\n\nthird.abf\nthree.stm\n");
        MemoryCase c;
        c.name = parameters ? "fit list, with its parameter file" : "fit list";
        c.before = [&] {
            if (parameters) {
                ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
            }
            emptySlotsBeside();
            uit::queueFile(files.abf);
            uit::queueFile(tmp.path("three.stm"));
            uit::queueNo();   // its interval
            uit::userSetValue(panelHandleFitData, FITDATA_DATA1, 1);
            ASSERT_EQ(FITDATATRACE[1], 1);
            uit::queueFile(list);
            uit::queueYes();   // the first stimulus's interval
            uit::queueNo();    // the second's
        };
        c.give = [] { uit::fireEvent(panelHandleFitData, FITDATA_LOADLIST, ui::EVENT_COMMIT); };
        // Given whole: the list's slots and parameter file, every question asked.
        c.before();
        c.give();
        EXPECT_EQ(uit::pendingAnswers(), 0);
        EXPECT_EQ(FITDATATRACE[1] + FITDATATRACE[2] + FITDATATRACE[3], 2);
        if (parameters) {
            EXPECT_EQ(std::string(cfgfilename), tmp.path("model.mod"));
        }
        c.notDone = {"it was not loaded"};
        c.done = "it was loaded";
        c.spreadOverTheBuild = parameters;
        checkEveryAllocation(c);
    }
}

// The two-column loads of the variance and spectrum panels, over the
// points of another file: the points, their count and the panel as they
// were, or the file's points.
TEST_F(WholeCommands, VarianceAndSpectrumLoads) {
    std::string older, newer;
    for (int i = 1; i <= 12; ++i) older += std::to_string(0.5 * i) + ", " + std::to_string(0.02 * i * i) + "\n";
    for (int i = 1; i <= 30; ++i) newer += std::to_string(0.25 * i) + ", " + std::to_string(1.0 / i) + "\n";
    const std::string before = tmp.writeText("older.asc", older);
    const std::string file = tmp.writeText("newer.asc", newer);
    struct Load {
        const char* name;
        int panel, button;
        const char* object;
    } loads[] = {{"variance load", panelHandleVar, VAR_LOAD, "the variance file"},
                 {"spectrum load", panelHandleSpec, SPEC_LOAD, "the spectrum file"}};
    for (const Load& load : loads) {
        MemoryCase c;
        c.name = load.name;
        c.before = [&] {
            uit::queueFile(before);
            uit::fireEvent(load.panel, load.button, ui::EVENT_COMMIT);
            uit::queueFile(file);
        };
        c.give = [&] { uit::fireEvent(load.panel, load.button, ui::EVENT_COMMIT); };
        c.notDone = {"it was not read"};
        c.done = "it was read";
        checkEveryAllocation(c);
    }
}


// The correction panel's current-voltage table read over another: the
// table, its file and the panel as they were, or the file's table.
TEST_F(WholeCommands, IVTableRead) {
    std::string older, newer;
    for (int i = 0; i < 6; ++i) older += std::to_string(-0.1 + 0.04 * i) + ", " + std::to_string(i - 2) + "\n";
    for (int i = 0; i < 40; ++i)
        newer += std::to_string(-0.2 + 0.01 * i) + ", " + std::to_string(std::tanh(10.0 * (0.01 * i - 0.2))) + "\n";
    const std::string before = tmp.writeText("older.iv", older);
    const std::string file = tmp.writeText("newer.iv", newer);
    MemoryCase c;
    c.name = "IV table read";
    c.before = [&] {
        SetupRCPanel();
        uit::queueFile(before);
        uit::fireEvent(panelHandleRC, RC_LOADIV, ui::EVENT_COMMIT);
        ASSERT_EQ(i_RC_numIVpts, 6);
        uit::queueFile(file);
    };
    c.give = [] { uit::fireEvent(panelHandleRC, RC_LOADIV, ui::EVENT_COMMIT); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    checkEveryAllocation(c);
}







// The conditional open times of the correlations panel from a DWT file: the
// open lists and the data file's name as they were, or the file's openings
// that a closed time of 0.1 to 1 ms precedes.
TEST_F(WholeCommands, ConditionalImport) {
    std::string dwt = "Segment: 1 Dwells: 16\n";
    for (int i = 0; i < 16; ++i) dwt += std::to_string(i % 2) + " " + std::to_string(0.2 + 0.15 * i) + "\n";
    const std::string file = tmp.writeText("cond.dwt", dwt);
    MemoryCase c;
    c.name = "conditional import";
    c.before = [&] {
        oldDwellLists(files.old);
        uit::queueFile(file);
    };
    c.give = [] { uit::fireEvent(panelHandleCorr, CORR_IMPORT, ui::EVENT_COMMIT); };
    c.notDone = {"it was not imported"};
    c.done = "it was imported";
    checkEveryAllocation(c);
}

// A published model read from the list: the model and settings as they
// were, or the published file's.
TEST_F(WholeCommands, PublishedModel) {
    MemoryCase c;
    c.name = "a published model";
    c.before = [&] {
        ASSERT_TRUE(readNamedParameterFile(programFile("NMDA-LJ92.mod")));
        ui::displayPanel(panelHandlePubMod);
        ui::setCtrlVal(panelHandlePubMod, PUBMOD_MODELLIST, 100);
    };
    c.give = [] { uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT); };
    c.notDone = {"it was not read"};
    c.done = "it was read";
    c.spreadOverTheBuild = true;
    checkEveryAllocation(c);
}

// Analyze on the analysis panel, with a one-exponential fit: the measures,
// the fit, their readouts and the results table as they were, or the whole
// of the analysis.
TEST_F(WholeCommands, Analyze) {
    MemoryCase c;
    c.name = "Analyze";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        ClearTable();
        i_analysislength = MAXDATAPTS;
        AUTOSAVEMEASURES = 0;
        expmodel = 1;
        SetAnValues();
        // The fit starts from the same seeds each time.
        amplitude1 = amplitude2 = tau1 = tau2 = offset = 0.0;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        // The measures of another recording in place, then this one read.
        uit::queueFile(files.abf);
        menu(MAINMENU_FILE_READDATA);
        uit::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT);
        oldRecording();
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_ANALYZE, ui::EVENT_COMMIT); };
    c.notDone = {"it was not analysed"};
    c.done = "it was analysed";
    checkEveryAllocation(c);
}

// The dose-response template analysis of the analysis panel, over the
// curve of an analysis before: the points, the previous curve, the Hill
// fit and its readouts as they were, or the template's points and their
// fit.
TEST_F(WholeCommands, DoseResponseTemplate) {
    std::string lines;
    for (int k = 0; k < 7; ++k)
        lines += std::to_string(40 * k + 5) + ", " + std::to_string(40 * k + 35) + ", " + std::to_string(1e-6 * (k + 1)) +
                 "\n";
    tmp.writeText("proto.tmp", lines);
    MemoryCase c;
    c.name = "dose-response template analysis";
    c.before = [&] {
        copyToBuffer(currentpanel, "AN");
        oldRecording();
        copyToBuffer(stimulusfilename, tmp.path("proto.stm"));   // its template is proto.tmp
        for (float* points : {doseresponse_conc, doseresponse_data, lastdoseresponse_conc, lastdoseresponse_data,
                              fit_doseresponse_data})
            std::fill_n(points, DOSE_RESPONSE_POINTS, 0.0f);
        doseresponse_num = lastdoseresponse_num = 2;
        for (int i = 0; i < 2; ++i) {
            doseresponse_conc[i] = lastdoseresponse_conc[i] = 1e-5f * float(i + 1);
            doseresponse_data[i] = 0.5f * float(i + 1);
            lastdoseresponse_data[i] = 0.25f * float(i + 1);
        }
        DR_EC50 = 1e-5;
        DR_Hill_Slope = 1.0;
        DR_Maximum = 1.0;
        DR_Minimum = 0.0;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
    };
    c.give = [] { uit::fireEvent(panelHandleAn, ANALYSIS_DRANALYZE, ui::EVENT_COMMIT); };
    c.notDone = {"it was not analysed"};
    c.done = "it was analysed";
    checkEveryAllocation(c);
}

// A waveform fit of a two-state model to one slot, a short one of another
// interval than the settings': the model, the settings, the trace and the
// slots as they were, and every panel showing them so (a trial that memory
// ends ends the fit), or the fit's result whole.
TEST_F(WholeCommands, WaveformFit) {
    const int samples = 120;
    MemoryCase c;
    c.name = "a waveform fit";
    c.before = [&] {
        copyToBuffer(currentpanel, "MN");
        // No trace held, the main graph empty.
        clearTraceSamples();
        setTracePresent(false);
        clearMainGraph();
        i_ModelInterface = 1;
        for (int n = 1; n <= 31; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int s = 1; s <= NUM_STATES; ++s) {
            *stateSwitch[s] = iSonoff[s] = s <= 2;
            f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
            monitoredstate[s] = s == 2;
        }
        *gridRateOn[gridLinkBetween(1, 2)] = 800.0;
        *gridRateOff[gridLinkBetween(1, 2)] = 200.0;
        adinterval = 0.05f;
        ul_length = 400;
        i_IntegrateMonteCarlo = 0;
        f_integrationsteps = 0.025f;
        MULTIPLESUBUNITS = 0;
        CALCEQUILPROB = WAVEEQUILPROB = 0;
        i_pApS = 3;
        AUTOSAVE = 0;
        seed1 = 1234.0;
        seed2 = 2345.0;
        seed3 = 3456.0;
        SetKValues();
        SetModValues();
        // The recording of slot 1: the open probability of rates 1000 and 100 /s.
        // (Its stimulus and the rest of its samples stay 0 from run to run.)
        for (int i = 0; i < samples; ++i) {
            const double t = i * 0.05 / 1000.0;
            fp_output_fit[1][i] = float(1000.0 / 1100.0 * (1.0 - std::exp(-1100.0 * t)));
        }
        testing::takeSlotOne(samples);
        // The settings' own interval is another than the slot's, and the
        // trials start from the equilibrium of the Q matrix (which they
        // solve at the slot's interval).
        adinterval = 0.01f;
        SetModValues();
        WAVEEQUILPROB = 1;
        for (int n = 1; n <= NUM_SLOTS; ++n) {
            f_wavefitbaselinepos[n] = 0.0f;
            i_wavefitnumbaselinepts[n] = 1;
            f_wavefitalignpos[n] = f_wavefitstartpos[n] = f_wavefitconcalignpos[n] = 0.5f;
            i_wavefitnumfitpts[n] = 80;
            i_wavefitnumalignpts[n] = 0;
        }
        WAVEFORMALIGN = 0;
        wave_numdualfitpts = 0;
        forgetWaveLimitRates();   // no limits remembered of the fit before
        for (int p = 0; p < FIT_LIMIT_ROWS; ++p) {
            wave_hiloparameter[p][0] = 1e-3;
            wave_hiloparameter[p][1] = 1e9;
            wave_fixedvar[p] = 0;
            wave_fvparameters[p] = 0.0;
        }
        WAVE_FITLIMITS = WAVE_FIXED = 1;
        WAVEFORM_NORMALIZED = 0;
        FITRATE = 1;   // the fit the button chooses
        FITSTIM = 0;
        expmodel = 10;
        wave_numiterations = 4;
        wave_numrestarts = 0;
        wave_parse = 1;
        fractolerance = 1e-10;
        PRINTLOG = 0;
        ui::setCtrlVal(panelHandleFitData, FITDATA_LOG, 0);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STOP, 0);
        ui::resetTextBox(panelHandleFitData, FITDATA_TEXTBOX, "");
        SetWaveFitValues();
        SetFitLimitValues(wave_hiloparameter, wave_fixedvar, wave_fvparameters, 0);
        UpdateWaveFittingPanel();
        // The Q panel in view, solved for the model at the settings' interval.
        ui::hidePanel(panelHandleQ);
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 0);
        uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
        uit::queueNo();   // normalise now?
        uit::queueNo();   // log?
        uit::queueNo();   // save the parameter file?
        uit::queueNo();   // export the curves?
    };
    c.give = [] { uit::fireEvent(panelHandleFitData, FITDATA_START, ui::EVENT_COMMIT); };
    c.notDone = {"it was not fitted"};
    c.done = "it was fitted";
    // The analysis panel's readouts show the peaks the fit searches on its way.
    c.panelsLeftOut = {panelHandleAn};
    c.mallocPoints = 40;   // each point a whole fit
    checkEveryAllocation(c);
}

// The Q panel's solve: the states in use, the equilibrium it offers and its
// two text boxes as they were, or the whole of the solve.
TEST_F(WholeCommands, QPanel) {
    ASSERT_TRUE(readNamedParameterFile(programFile("AMPA-RT92.mod")));
    int inUse[NUM_STATES + 1];
    std::copy(std::begin(TkiSonoff), std::end(TkiSonoff), inUse);
    MemoryCase c;
    c.name = "the Q panel";
    c.before = [&] {
        std::copy(std::begin(inUse), std::end(inUse), TkiSonoff);
        std::fill(std::begin(q_probabilities), std::end(q_probabilities), 0.0f);
        ui::resetTextBox(panelHandleQ, QMATRIX_QTEXT, "");
        ui::resetTextBox(panelHandleQ, QMATRIX_RESULTS, "an earlier solve");
        ui::setCtrlAttribute(panelHandle, MAIN_QMATRIX, ui::ATTR_DIMMED, 0);
        ui::hidePanel(panelHandleQ);
    };
    c.give = [] { uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT); };
    c.notDone = {"it was not solved"};
    c.done = "it was solved";
    checkEveryAllocation(c);
}

}  // namespace
}  // namespace ivale
