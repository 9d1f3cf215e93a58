// A trace keeps its unit in its files: the ABF channel unit text and the ATF
// column title name it, the File menu's saves write the unit of the trace
// held (a simulated trace the output unit it was built in, a recording its
// channel's), and reading the file back takes it. Each ABF file is also read
// here byte by byte at the header's documented offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "files/trace_units.h"
#include "model_uir.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "shared/held_trace.h"
#include "shared/shared_state.h"
#include "tests/files/panels_fixture.h"
#include "tests/sweepio/abf_header_bytes.h"
#include "tests/sweepio/abf_writer.h"

namespace ivale {
namespace {

// Every unit's channel text and column title reads back as that unit; so do
// the axis names an earlier save wrote as titles, and a unit in parentheses
// of a title another program wrote.
TEST(TraceUnitNames, EveryUnitReadsBackFromItsNames) {
    for (int unit = 0; unit < TRACE_UNITS; ++unit) {
        SCOPED_TRACE(unit);
        const TraceUnitNames& n = *traceUnitNamesOf(unit);
        EXPECT_EQ(unitOfChannelText(n.channelText), unit);
        EXPECT_EQ(unitOfColumnTitle(n.columnTitle), unit);
        if (n.simulatedName) {
            EXPECT_EQ(unitOfColumnTitle(n.simulatedName), unit);
        }
        std::string padded = n.channelText;
        padded.resize(8, ' ');
        EXPECT_EQ(unitOfChannelText(padded.c_str()), unit);
    }
    EXPECT_EQ(traceUnitNamesOf(7), nullptr);
    EXPECT_EQ(unitOfColumnTitle(" Trace #1 (mV) "), 5);
    EXPECT_EQ(unitOfColumnTitle("Membrane potential"), std::nullopt);
    EXPECT_EQ(unitOfChannelText("V"), std::nullopt);
    EXPECT_EQ(columnTitles("\"Time (s)\" \"Current (pA)\""), (std::vector<std::string>{"Time (s)", "Current (pA)"}));
    EXPECT_EQ(columnTitles("Time Trace1"), (std::vector<std::string>{"Time", "Trace1"}));
}

std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string l; std::getline(in, l);) all.push_back(l);
    return all;
}

struct UnitCase {
    const char* name;
    bool simulated;   // a run's trace in unit `unit`; else a recording
    int unit;
    const char* channelText;
    const char* columnTitle;
};

class TraceUnitFiles : public testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        AUTOSAVE = 0;
        READANDPARSE = 0;
        currentsection = 1;
        copyToBuffer(currentpanel, "MN");
    }
    void fire(int item) { ASSERT_EQ(0, ui::test::fireMenu(ui::getPanelMenuBar(panelHandle), item)); }

    // The trace of the case: 3000 samples at 0.02 ms.
    void makeTrace(const UnitCase& c) {
        if (c.simulated) {
            // A run's trace in the case's unit, held as the run holds it; the
            // output ring is turned to pA afterwards (which builds nothing).
            ul_length = 3000;
            adinterval = 0.02f;
            for (int i = 0; i < 3000; ++i) fp_output[i] = 0.25f + 0.001f * float(i % 500);
            i_pApS = c.unit;
            SIMULATED = 1;
            DATAPRESENT = 1;
            holdTrace();
            i_pApS = 2;
            i_analysisunits = 2;
            return;
        }
        testing::AbfSpec s;
        s.mode = 3;
        s.format = 1;
        s.samplesPerChannel = 3000;
        s.intervalUs = 20.0f;
        s.units = c.channelText;
        std::vector<unsigned char> bytes = testing::makeAbf(s);
        for (int i = 0; i < 3000; ++i) {
            const float v = -60.0f + 0.01f * float(i % 700);
            std::memcpy(bytes.data() + 6144 + 4 * std::size_t(i), &v, 4);
        }
        ui::test::queueFile(tmp.writeBytes("recording.abf", bytes));
        fire(MAINMENU_FILE_READDATA);
        ui::test::clearAnswers();
    }
    // Reads a saved file back through the File menu, from another unit.
    void readBack(const std::string& path, bool text) {
        i_analysisunits = 6;
        i_waveanalysisunits = 6;
        ui::test::queueFile(path);
        if (text) {
            ui::test::queueYes();   // a text file
            ui::test::queueYes();   // its times are equally spaced
        }
        fire(MAINMENU_FILE_READDATA);
        ui::test::clearAnswers();
    }
};

TEST_F(TraceUnitFiles, AbfAndAtfSavesKeepTheUnitOfTheTrace) {
    const UnitCase cases[] = {
        {"a probability run", true, 3, "Po", "Probability (Po)"},
        {"a conductance run", true, 1, "pS", "Conductance (pS)"},
        {"a recording in mV", false, 5, "mV", "Voltage (mV)"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        makeTrace(c);
        ASSERT_EQ(traceUnit(), c.unit);
        ASSERT_FLOAT_EQ(traceInterval(), 0.02f);
        const std::vector<float> samples(fp_output, fp_output + 3000);

        const std::string abf = tmp.path(std::string(c.channelText) + ".abf");
        ui::test::queueFile(abf, true);
        fire(MAINMENU_FILE_SAVEABF);
        ui::test::clearAnswers();
        const testing::AbfHeaderBytes h = testing::abfHeaderOf(abf);
        ASSERT_TRUE(h.read);
        EXPECT_EQ(h.unit, c.channelText);
        EXPECT_EQ(h.samples, 3000);
        EXPECT_FLOAT_EQ(h.intervalUs, 20.0f);

        const std::string atf = tmp.path(std::string(c.channelText) + ".atf");
        ui::test::queueFile(atf, true);
        ui::test::queueYes();   // as ATF
        fire(MAINMENU_FILE_SAVEASCII);
        ui::test::clearAnswers();
        const std::vector<std::string> l = linesOf(atf);
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(l[4], "\"Time (s)\" \"" + std::string(c.columnTitle) + "\"");

        for (const bool text : {false, true}) {
            SCOPED_TRACE(text ? "ATF read back" : "ABF read back");
            ui::test::clearPopups();
            readBack(text ? atf : abf, text);
            for (const auto& p : ui::test::popups()) EXPECT_NE(p.title.rfind('!', 0), 0u) << p.title << ": " << p.text;
            EXPECT_EQ(i_analysisunits, c.unit);
            EXPECT_EQ(i_waveanalysisunits, c.unit);
            EXPECT_EQ(traceUnit(), c.unit);
            EXPECT_EQ(traceLength(), 3000);
            EXPECT_NEAR(traceInterval(), 0.02f, text ? 1e-8 : 0.0);
            EXPECT_FLOAT_EQ(fp_output[1234], samples[1234]);
            int ring = -1;
            ui::getCtrlVal(panelHandleAn, ANALYSIS_UNITS, ring);
            EXPECT_EQ(ring, c.unit);
        }
    }
}

// A text trace that names no unit, taken as pA or pS at the import
// question, is labelled so whatever the unit of the trace before it (a run
// in probability, say); a unit of the two already in use stays.
TEST_F(TraceUnitFiles, ATextTraceTakenAsPicoampsOrPicosiemensIsLabelledSo) {
    std::string text = "0.2\n";
    for (int i = 0; i < 150; ++i) text += std::to_string(0.5 * i) + "\n";
    const std::string path = tmp.writeText("trace.asc", text);
    struct Case {
        int before, after;
        const char* yname;
    };
    for (const Case& c : {Case{3, 2, "Current (pA)"}, Case{0, 2, "Current (pA)"}, Case{5, 2, "Current (pA)"},
                          Case{1, 1, "Conductance (pS)"}, Case{2, 2, "Current (pA)"}}) {
        SCOPED_TRACE(c.before);
        i_pApS = c.before <= 3 ? c.before : 3;
        i_analysisunits = i_waveanalysisunits = c.before;
        ui::test::queueFile(path);
        ui::test::queueYes();   // a text file of pA or pS
        ui::test::queueYes();   // its first line is the interval
        fire(MAINMENU_FILE_READDATA);
        ui::test::clearAnswers();
        ASSERT_EQ(150, traceLength());
        EXPECT_EQ(c.after, i_analysisunits);
        EXPECT_EQ(c.after, i_waveanalysisunits);
        EXPECT_EQ(c.after, traceUnit());
        int ring = -1;
        ui::getCtrlVal(panelHandleAn, ANALYSIS_UNITS, ring);
        EXPECT_EQ(c.after, ring);
        std::string yname;
        ui::getCtrlAttribute(panelHandle, MAIN_GRAPH, ui::ATTR_YNAME, yname);
        EXPECT_EQ(c.yname, yname);
    }
}

}  // namespace
}  // namespace ivale
