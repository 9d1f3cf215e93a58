// Help topics and the About panel on the headless front end: the summary
// popup of each work panel and the topic it opens, the help menu, the shipped
// help file's topics, a missing help file, and the About animation driven by
// its timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/about_panel.h"
#include "core/help_topics.h"
#include "shared/interface_state.h"
#include "shared/panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "model_uir.h"
#include "platform/ui/runtime.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/program_fixture.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;

const std::string kOffer =
    "ON LINE HELP AVAILABLE by clicking right mouse button on item in question.\n\n"
    "View System Help Now? ";
const std::string kOfferWide =
    "ON LINE HELP AVAILABLE by clicking right mouse button on item in question. \n\n"
    "View System Help Now? ";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Every panel of the program loaded in a program directory of its own, which
// holds the resource files and the shipped help file; face.sys is written by
// each test that wants one.
class HelpAboutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir() = fs::temp_directory_path() / ("ivale_helpabout_" + std::to_string(::getpid()));
        fs::remove_all(dir());
        fs::create_directories(dir());
        testing::copyProgramFiles(dir(), {"Ivale.hlp"});
        ASSERT_TRUE(testing::startProgram({.folder = dir().string()}));
    }
    static void TearDownTestSuite() {
        uit::resetPanels();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
        fs::remove_all(dir());
    }
    static fs::path& dir() {
        static fs::path d;
        return d;
    }

    void SetUp() override {
        ASSERT_TRUE(copyToBuffer(helpfilename, (dir() / "Ivale.hlp").string()));
        fs::remove(dir() / "face.sys");
        uit::clearPopups();
        uit::clearAnswers();
    }
    void TearDown() override {
        if (ABOUT) FxnExitAbout(panelHandleAbout, ABOUTBOX_EXIT, ui::EVENT_COMMIT, nullptr, 0, 0);
    }

    static void writeFace(const std::string& text) {
        std::ofstream(dir() / "face.sys", std::ios::binary) << text;
    }
    // The About graph's plots: their count, and the values and colour of the last.
    static int aboutPlots(std::vector<double>* y = nullptr, int* color = nullptr) {
        ui::detail::Panel* p;
        ui::detail::Control* c;
        if (ui::detail::lookup(panelHandleAbout, ABOUTBOX_ANIMATION, p, c) != 0) return -1;
        const auto& plots = c->graph->plots;
        if (!plots.empty()) {
            std::vector<double> x;
            if (y) ui::getPlotData(panelHandleAbout, ABOUTBOX_ANIMATION, plots.back()->handle, x, *y);
            if (color) *color = plots.back()->color;
        }
        return static_cast<int>(plots.size());
    }
    static bool aboutShown() {
        int visible = 0;
        ui::getPanelAttribute(panelHandleAbout, ui::ATTR_VISIBLE, visible);
        return visible != 0;
    }
};

struct SummaryCase {
    int* panel;
    int control;
    const char* title;
    const char* heading;
    const char* quoted;       // a line the summary must carry word for word
    bool wide;                // one blank more after "question."
    int context;
};

const SummaryCase kSummaries[] = {
    {&panelHandle, MAIN_HELP, "? Main Panel Help", "2D GRID MODEL\n",
     "CONVENTIONS:\n"
     "   Channel pores obey Ohm's law and current reverses sign at the indicated potential.\n"
     "   Inward current (cations moving from out- to inside the membrane) is negative\n"
     "   k+ describes rate constant for transition from lower to higher state number\n"
     "   state in 1/s or M/s (depending on stimulus units)\n\n",
     false, 0},
    {&panelHandleVar, VAR_HELP, "? Variance Panel Help", "VARIANCE\n",
     "   variance=current*unitary current - current*current/number of channels+baseline variance.\n\n",
     false, 18000},
    {&panelHandleSpec, SPEC_HELP, "? Spectrum Panel Help", "SPECTRAL ANALYSIS\n",
     "   a Lorentzian Function, Spectral Density = Spectral Density (0)/(1 + (f / fc)2) \n\n", false,
     18010},
    {&panelHandleStim, STIM_HELP, "? Stimulus Panel Help", "STIMULUS\n",
     "   Single column ASCII files corresponding to the current profile can be imported or exported "
     "(units in V or M)\n"
     "   If mode not set to autostimulus, some waveform must be loaded or created to run model\n\n",
     false, 22000},
    {&panelHandleAn, ANALYSIS_HELP, "? Analysis Panel Help", "MACROSCOPIC ANALYSIS\n", "", true, 13000},
    {&panelHandleFitData, FITDATA_HELP, "? Waveform Fitting Help", "WAVEFORM FITTING\n", "", true,
     21000},
    {&panelHandleSC, SC_HELP, "? Single Channel Panel Help",
     "SINGLE CHANNEL EVENT DURATION HISTOGRAM FITTING\n", "", true, 14000},
};

TEST_F(HelpAboutTest, EachSummaryPopupShowsItsTextAndOpensItsTopicOnYesOnly) {
    for (const SummaryCase& s : kSummaries) {
        SCOPED_TRACE(s.heading);
        // No: the popup closes and nothing else happens.
        uit::clearPopups();
        uit::queueNo();
        uit::fireEvent(*s.panel, s.control, ui::EVENT_COMMIT);
        ASSERT_EQ(uit::popups().size(), 1u);
        const uit::PopupRecord popup = uit::popups()[0];
        EXPECT_EQ(popup.kind, uit::PopupKind::Confirm);
        EXPECT_EQ(popup.title, s.title);
        EXPECT_EQ(popup.text.rfind(s.heading, 0), 0u) << popup.text;
        const std::string& offer = s.wide ? kOfferWide : kOffer;
        ASSERT_GT(popup.text.size(), offer.size());
        EXPECT_EQ(popup.text.substr(popup.text.size() - offer.size()), offer);
        EXPECT_TRUE(contains(popup.text, s.quoted)) << popup.text;
        // the description lines sit between the heading and the offer
        EXPECT_GE(std::count(popup.text.begin(), popup.text.end(), '\n'), 7);
        EXPECT_TRUE(uit::helpRequests().empty());

        // Yes: the help file opens at the panel's topic, which the file has.
        uit::clearPopups();
        uit::queueYes();
        uit::fireEvent(*s.panel, s.control, ui::EVENT_COMMIT);
        ASSERT_EQ(uit::helpRequests().size(), 1u);
        EXPECT_EQ(uit::helpRequests()[0].context, s.context);
        EXPECT_EQ(uit::helpRequests()[0].file, std::string(helpfilename));
        ASSERT_EQ(uit::popups().size(), 2u);
        EXPECT_EQ(uit::popups()[1].kind, uit::PopupKind::Help);

        // A right click shows the same summary; other events do nothing.
        uit::clearPopups();
        uit::fireEvent(*s.panel, s.control, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].text, popup.text);
        uit::fireEvent(*s.panel, s.control, ui::EVENT_LEFT_CLICK);
        uit::fireEvent(*s.panel, s.control, ui::EVENT_GOT_FOCUS);
        EXPECT_EQ(uit::popups().size(), 1u);
        EXPECT_TRUE(uit::helpRequests().empty());
    }
}

TEST_F(HelpAboutTest, SummariesCarryTheirQuotedLines) {
    uit::fireEvent(panelHandleStim, STIM_HELP, ui::EVENT_COMMIT);
    const std::string text = uit::lastPopup().text;
    const std::string mode = "   The mode switch selects how the stimulus of a run is made\n";
    EXPECT_TRUE(contains(text, mode + mode)) << text;
    uit::clearPopups();
    uit::fireEvent(panelHandleVar, VAR_HELP, ui::EVENT_COMMIT);
    EXPECT_TRUE(contains(uit::lastPopup().text, "with 3 channels with different P(open)and conductances"));
}

TEST_F(HelpAboutTest, HelpMenuEntriesOpenTheirTopics) {
    const int bar = ui::getPanelMenuBar(panelHandle);
    ASSERT_GT(bar, 0);
    const struct {
        int item;
        int context;
        const char* heading;   // first line of the topic shown
    } entries[] = {
        {MAINMENU_HELP_GETTINGSTARTED, 1001, "GETTING STARTED AND KEYS"},
        {MAINMENU_HELP_CONTENTS, 0, "IONVALE HELP"},
        {MAINMENU_HELP_TECHSUPPORT, 23020, "REPORTING A PROBLEM"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.heading);
        uit::clearPopups();
        ASSERT_EQ(uit::fireMenu(bar, e.item), 0);
        ASSERT_EQ(uit::helpRequests().size(), 1u);
        EXPECT_EQ(uit::helpRequests()[0].context, e.context);
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].kind, uit::PopupKind::Help);
        EXPECT_EQ(uit::popups()[0].text.rfind(e.heading, 0), 0u) << uit::popups()[0].text;
    }
}

// Every context number the program opens has a topic of its own in the
// shipped file (a missing one would show the whole file instead).
TEST_F(HelpAboutTest, TheShippedHelpFileHasEveryTopic) {
    for (int context : {HELP_GETTING_STARTED, HELP_PUBLISHED_MODELS, HELP_ADD_PUBLISHED_MODEL,
                        HELP_RESPONSE_ANALYSIS, HELP_SINGLE_CHANNEL, HELP_VARIANCE, HELP_SPECTRUM,
                        HELP_WAVEFORM_FITTING, HELP_STIMULUS, HELP_TECH_SUPPORT}) {
        SCOPED_TRACE(context);
        uit::clearPopups();
        showHelpTopic(context);
        ASSERT_EQ(uit::popups().size(), 1u);
        const std::string text = uit::popups()[0].text;
        EXPECT_EQ(uit::popups()[0].kind, uit::PopupKind::Help);
        EXPECT_GT(text.size(), 100u);
        EXPECT_FALSE(contains(text, "CONTENTS")) << "context " << context << " shows the whole file";
        EXPECT_FALSE(contains(text, "\n[")) << "topic runs into the next one";
    }
    // the contents name every topic
    uit::clearPopups();
    showHelpTopic(HELP_CONTENTS);
    const std::string all = uit::lastPopup().text;
    for (const char* n : {"1001", "1010", "1020", "13000", "14000", "18000", "18010", "21000",
                          "22000", "23020"})
        EXPECT_TRUE(contains(all.substr(0, all.find("[1001]")), n)) << n;
}

TEST_F(HelpAboutTest, TheProgramCallsItselfIonvaleWhereverTheUserReadsItsName) {
    std::string title, name, menuItem;
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "Ionvale");   // before any parameter file names itself in it
    ui::getPanelAttribute(panelHandleAbout, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "About Ionvale");
    ui::getCtrlVal(panelHandleAbout, ABOUTBOX_NAME, name);
    EXPECT_EQ(name, "Ionvale");
    // No text of the panels or the help file uses the former name; the help
    // file keeps its file name.
    for (const char* file : {"model.uir", "KEMODEL.UIR", "Ivale.hlp"}) {
        std::ifstream in(dir() / file);
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            for (std::size_t at = line.find("Ivale"); at != std::string::npos; at = line.find("Ivale", at + 1)) {
                const bool wordStart = at == 0 || !std::isalpha(static_cast<unsigned char>(line[at - 1]));
                EXPECT_TRUE(!wordStart || line.compare(at, 9, "Ivale.hlp") == 0) << file << ":" << n << ": " << line;
            }
            EXPECT_EQ(line.find("IVALE"), std::string::npos) << file << ":" << n << ": " << line;
        }
    }
}

TEST_F(HelpAboutTest, AMissingHelpFileIsReportedPlainly) {
    ASSERT_TRUE(copyToBuffer(helpfilename, (dir() / "gone" / "Ivale.hlp").string()));
    uit::queueYes();
    uit::fireEvent(panelHandleVar, VAR_HELP, ui::EVENT_COMMIT);
    ASSERT_EQ(uit::helpRequests().size(), 1u);
    EXPECT_EQ(uit::helpRequests()[0].context, 18000);
    ASSERT_EQ(uit::popups().size(), 2u);
    EXPECT_EQ(uit::popups()[1].kind, uit::PopupKind::Message);
    EXPECT_TRUE(contains(uit::popups()[1].text, "could not be opened"));
    EXPECT_TRUE(contains(uit::popups()[1].text, helpfilename));

    // a directory in place of the file, and no path at all
    uit::clearPopups();
    ASSERT_TRUE(copyToBuffer(helpfilename, dir().string()));
    FxnHelp(0, 0, nullptr, 0);
    EXPECT_EQ(uit::lastPopup().kind, uit::PopupKind::Message);
    EXPECT_TRUE(contains(uit::lastPopup().text, "could not be opened"));
    uit::clearPopups();
    helpfilename[0] = '\0';
    FxnTechSupport2(0, 0, nullptr, 0);
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::lastPopup().title, "! Error");
    EXPECT_TRUE(contains(uit::lastPopup().text, "Ivale.hlp"));
}

TEST_F(HelpAboutTest, ReadingTheAnimationTableRepeatsTheLastValue) {
    std::vector<float> table;
    // 10 lines: positions 0 to 9 from the file, the rest repeat the tenth
    writeFace("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    ASSERT_TRUE(readAboutTable((dir() / "face.sys").string(), table));
    ASSERT_EQ(table.size(), 3500u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i], i + 1.0f);
    for (int i = 10; i < 3500; ++i) ASSERT_EQ(table[i], 10.0f) << i;

    // a line that is no number repeats the value before it, the first one
    // gives 0; CR LF line ends and "%g" forms are read
    writeFace("abc\r\n2.5e-1\r\n\r\nx\r\n-7\r\ninf\r\n1e3 trailing\r\n");
    ASSERT_TRUE(readAboutTable((dir() / "face.sys").string(), table));
    const float expected[] = {0.0f, 0.25f, 0.25f, 0.25f, -7.0f, -7.0f, 1000.0f, 1000.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(table[i], expected[i]) << i;

    EXPECT_FALSE(readAboutTable((dir() / "none.sys").string(), table));
    ASSERT_EQ(table.size(), 3500u);
    EXPECT_EQ(table[0], 0.0f);
}

TEST_F(HelpAboutTest, WindowsStepThroughTheTableAndWrapToPositionOne) {
    std::vector<float> table(3500);
    for (int i = 0; i < 3500; ++i) table[i] = static_cast<float>(i);
    std::vector<float> window(720);
    int position = 0;
    for (int frame = 1; frame <= 4; ++frame) {
        const int start = position;
        position = fillAboutWindow(table, position, window.data());
        EXPECT_EQ(window.front(), start);
        EXPECT_EQ(window.back(), start + 719);
    }
    // fifth frame: 2880 .. 3450, then 1 .. 149
    EXPECT_EQ(position, 2880);
    position = fillAboutWindow(table, position, window.data());
    EXPECT_EQ(window[0], 2880.0f);
    EXPECT_EQ(window[570], 3450.0f);
    EXPECT_EQ(window[571], 1.0f);
    EXPECT_EQ(window[719], 149.0f);
    EXPECT_EQ(position, 150);
    position = fillAboutWindow(table, position, window.data());
    EXPECT_EQ(window[0], 150.0f);
}

TEST_F(HelpAboutTest, TheAboutMenuRunsTheAnimationOnTheTimerUntilOk) {
    std::string face;
    for (int i = 0; i < 3500; ++i) face += std::to_string(i) + "\n";
    writeFace(face);
    const int bar = ui::getPanelMenuBar(panelHandle);
    ASSERT_EQ(uit::fireMenu(bar, MAINMENU_HELP_ABOUT), 0);
    EXPECT_EQ(ABOUT, 1);
    EXPECT_TRUE(aboutShown());
    EXPECT_EQ(fs::path(pathName), dir() / "face.sys");
    EXPECT_TRUE(uit::popups().empty());

    // the first frame is drawn at once, one more per timer tick, always one
    // navy plot of 720 points
    std::vector<double> y;
    int color = 0;
    ASSERT_EQ(aboutPlots(&y, &color), 1);
    ASSERT_EQ(y.size(), 720u);
    EXPECT_EQ(y.front(), 0.0);
    EXPECT_EQ(y.back(), 719.0);
    EXPECT_EQ(color, ui::makeColor(0, 0, 128));
    for (int tick = 0; tick < 4; ++tick) uit::tickTimers();
    ASSERT_EQ(aboutPlots(&y), 1);
    EXPECT_EQ(y[0], 2880.0);
    EXPECT_EQ(y[570], 3450.0);
    EXPECT_EQ(y[571], 1.0);
    EXPECT_EQ(y[719], 149.0);
    uit::tickTimers();
    ASSERT_EQ(aboutPlots(&y), 1);
    EXPECT_EQ(y[0], 150.0);

    // other panels' callbacks run between frames: the animation goes on
    uit::fireEvent(panelHandleVar, VAR_HELP, ui::EVENT_COMMIT);
    uit::tickTimers();
    ASSERT_EQ(aboutPlots(&y), 1);
    EXPECT_EQ(y[0], 870.0);

    // OK stops it and hides the panel; later ticks draw nothing
    uit::fireEvent(panelHandleAbout, ABOUTBOX_EXIT, ui::EVENT_COMMIT);
    EXPECT_EQ(ABOUT, 0);
    EXPECT_FALSE(aboutShown());
    for (int tick = 0; tick < 3; ++tick) uit::tickTimers();
    ASSERT_EQ(aboutPlots(&y), 1);
    EXPECT_EQ(y[0], 870.0);

    // choosing About again starts from the first frame
    AboutModel(0, 0, nullptr, 0);
    ASSERT_EQ(aboutPlots(&y), 1);
    EXPECT_EQ(y[0], 0.0);
}

TEST_F(HelpAboutTest, TechSupportStopsTheAnimationAndOpensItsTopic) {
    AboutModel(0, 0, nullptr, 0);
    ASSERT_EQ(ABOUT, 1);
    uit::clearPopups();
    uit::fireEvent(panelHandleAbout, ABOUTBOX_TECHSUPPORT, ui::EVENT_RIGHT_CLICK);
    EXPECT_EQ(ABOUT, 1);
    EXPECT_EQ(uit::lastPopup().title, "? Help");
    uit::fireEvent(panelHandleAbout, ABOUTBOX_TECHSUPPORT, ui::EVENT_COMMIT);
    EXPECT_EQ(ABOUT, 0);
    EXPECT_FALSE(aboutShown());
    ASSERT_EQ(uit::helpRequests().size(), 1u);
    EXPECT_EQ(uit::helpRequests()[0].context, 23020);
    EXPECT_TRUE(contains(uit::lastPopup().text, "REPORTING A PROBLEM"));
}

TEST_F(HelpAboutTest, WithoutFaceSysTheAnimationRunsSilentlyAndTheCloseBoxStopsIt) {
    AboutModel(0, 0, nullptr, 0);
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(ABOUT, 1);
    EXPECT_TRUE(aboutShown());
    std::vector<double> y;
    uit::tickTimers();
    ASSERT_EQ(aboutPlots(&y), 1);
    ASSERT_EQ(y.size(), 720u);
    for (double v : y) ASSERT_EQ(v, 0.0);
    uit::firePanelEvent(panelHandleAbout, ui::EVENT_CLOSE);
    EXPECT_EQ(ABOUT, 0);
    EXPECT_FALSE(aboutShown());
}

}  // namespace
}  // namespace ivale
