// Published models: the table of list codes and model files, the panel's
// list against it, choosing an entry (the model replaced and the panel
// closed, or a refusal that changes nothing) and the panel's buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shared/interface_state.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "shared/shared_state.h"
#include "core/published_model_panel.h"
#include "shared/parameter_commands.h"
#include "model/published_models.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "tests/files/panels_fixture.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::popupTexts;

// ---------------------------------------------------------------- the table

// The code ranges of the model families, stated here apart from the code.
const std::pair<int, int> FAMILY_CODES[] = {
    {100, 114},   {201, 221},   {300, 321}, {350, 363},   {380, 380},     {401, 404},   {450, 462},
    {501, 506},   {601, 611},   {701, 714}, {801, 802},   {900, 927},     {950, 976},   {980, 980},
    {1000, 1001}, {1003, 1005}, {1100, 1100}, {1201, 1207}, {1300, 1304}, {1401, 1402}, {9000, 9001},
    {9100, 9101}, {18001, 18006}, {19001, 19001}, {20000, 20005}, {21000, 21000}};

TEST(PublishedModelTable, HoldsTheFamilyCodesWithPlainModelFileNames) {
    std::set<int> expected;
    for (auto [lo, hi] : FAMILY_CODES)
        for (int c = lo; c <= hi; ++c) expected.insert(c);
    ASSERT_EQ(expected.size(), 217u);

    const auto table = publishedModels();
    ASSERT_EQ(table.size(), 217u);
    std::set<int> codes;
    std::map<std::string, std::vector<int>> byName;
    std::vector<int> empty;
    for (const PublishedModel& m : table) {
        EXPECT_TRUE(codes.insert(m.code).second) << "code " << m.code << " twice";
        ASSERT_NE(m.file, nullptr);
        const std::string name = m.file;
        if (name.empty()) {
            empty.push_back(m.code);
            continue;
        }
        byName[name].push_back(m.code);
        // A plain file name: no folder, nothing a path could be bent with.
        EXPECT_EQ(fs::path(name).filename().string(), name) << m.code;
        EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
                  std::string::npos)
            << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
        ASSERT_GT(name.size(), 4u) << m.code;
        EXPECT_EQ(name.substr(name.size() - 4), ".mod") << name;
        EXPECT_NE(name.find('-'), std::string::npos) << name;   // family, hyphen, tag
        EXPECT_EQ(findPublishedModel(m.code), &m);
    }
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(empty, (std::vector<int>{1003, 1004, 1005}));
    EXPECT_EQ(byName.size(), 213u);
    for (const auto& [name, users] : byName) {
        if (users.size() != 1) {
            EXPECT_EQ(users, (std::vector<int>{380, 980})) << name;
        }
    }
    EXPECT_STREQ(findPublishedModel(380)->file, findPublishedModel(980)->file);

    for (int code : {0, -1, -380, 99, 115, 1002, 1006, 21001, 2147483647, -2147483647 - 1})
        EXPECT_EQ(findPublishedModel(code), nullptr) << code;
}

// ---------------------------------------------------------------- the panel

class PublishedModelPanel : public ivale::testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        ui::setProgramDirectory(tmp.dir().string());
        ASSERT_TRUE(copyToBuffer(cfgfilename, tmp.path("current.mod")));
        // Start from a state as the reader leaves it (it raises some values
        // to their lower bounds), so that a model file written from it reads
        // back as the very same state.
        tmp.writeText("current.mod", state());
        ASSERT_TRUE(read_parameters());
        uit::clearPopups();
        ui::displayPanel(panelHandlePubMod);
    }
    void TearDown() override {
        ui::hidePanel(panelHandlePubMod);
        PanelsTest::TearDown();
    }
    // Every global a parameter file carries, as the file text.
    static std::string state() {
        std::string text, error;
        EXPECT_TRUE(paramfile::formatParameterFile(text, error)) << error;
        return text;
    }
    // A model file in the program folder holding the present state with a
    // recognisable first rate; the state then moves on.
    std::string writeModel(const std::string& name, double k1on) {
        K1on = k1on;
        std::strcpy(State2Label, "Open");
        const std::string text = state();
        tmp.writeText(name, text);
        K1on = 1.0;
        std::strcpy(State2Label, "Other");
        return text;
    }
    static bool shown() {
        int visible = 0;
        ui::getPanelAttribute(panelHandlePubMod, ui::ATTR_VISIBLE, visible);
        return visible != 0;
    }
    static void choose(int code) {
        uit::clearPopups();
        ASSERT_EQ(uit::userSetValue(panelHandlePubMod, PUBMOD_MODELLIST, code), 0) << code;
    }
    // Chooses a list entry that the panel does not carry (as a list changed
    // without the table would).
    static void chooseUnlisted(int code) {
        int count = 0;
        ui::getNumListItems(panelHandlePubMod, PUBMOD_MODELLIST, count);
        ui::insertListItem(panelHandlePubMod, PUBMOD_MODELLIST, -1, "unlisted", code);
        choose(code);
        ui::deleteListItem(panelHandlePubMod, PUBMOD_MODELLIST, count, -1);
    }
    // The entry was refused with a file-error popup containing `words`, and
    // nothing changed.
    void expectRefused(const std::string& before, const std::string& words) {
        ASSERT_EQ(uit::popups().size(), 1u) << ::testing::PrintToString(popupTexts());
        EXPECT_EQ(uit::popups()[0].title, "! File error");
        EXPECT_NE(uit::popups()[0].text.find(words), std::string::npos) << uit::popups()[0].text;
        EXPECT_NE(uit::popups()[0].text.find("unchanged"), std::string::npos) << uit::popups()[0].text;
        EXPECT_EQ(state(), before);
        EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));
        EXPECT_TRUE(shown());
    }
};

TEST_F(PublishedModelPanel, TheListCarriesTableCodesOnceAndHeadingsAsZero) {
    int count = 0;
    ASSERT_EQ(ui::getNumListItems(panelHandlePubMod, PUBMOD_MODELLIST, count), 0);
    std::multiset<int> listed;
    int headings = 0;
    for (int i = 0; i < count; ++i) {
        int value = -1;
        ui::getValueFromIndex(panelHandlePubMod, PUBMOD_MODELLIST, i, value);
        if (value == 0) {
            ++headings;
            continue;
        }
        listed.insert(value);
        std::string label;
        ui::getLabelFromIndex(panelHandlePubMod, PUBMOD_MODELLIST, i, label);
        // An entry names its model file; codes without a file are not listed.
        const PublishedModel* m = findPublishedModel(value);
        ASSERT_NE(m, nullptr) << label;
        ASSERT_NE(m->file[0], '\0') << label;
        EXPECT_NE(label.find(fs::path(m->file).stem().string()), std::string::npos) << label;
    }
    for (int code : listed) EXPECT_EQ(listed.count(code), 1u) << code;
    EXPECT_GT(listed.size(), 0u);
    EXPECT_GT(headings, 0);
}

TEST_F(PublishedModelPanel, MenuShowsThePanelAndTheCloseButtonHidesIt) {
    ui::hidePanel(panelHandlePubMod);
    ASSERT_EQ(uit::fireMenu(ui::getPanelMenuBar(panelHandle), MAINMENU_MODEL_PUBMODELS), 0);
    EXPECT_TRUE(shown());
    uit::fireEvent(panelHandlePubMod, PUBMOD_CLOSE, ui::EVENT_RIGHT_CLICK);
    EXPECT_TRUE(shown());
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].title, "? Help");
    uit::fireEvent(panelHandlePubMod, PUBMOD_CLOSE, ui::EVENT_COMMIT);
    EXPECT_FALSE(shown());
}

TEST_F(PublishedModelPanel, ChoosingAModelReplacesTheStateAndClosesThePanel) {
    const std::string model = writeModel(findPublishedModel(601)->file, 4321.5);
    ASSERT_NE(state(), model);
    choose(601);
    EXPECT_TRUE(uit::popups().empty()) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(state(), model);
    EXPECT_EQ(K1on, 4321.5);
    EXPECT_STREQ(State2Label, "Open");
    EXPECT_EQ(std::string(cfgfilename), tmp.path(findPublishedModel(601)->file));
    EXPECT_FALSE(shown());
    // The panel shows what was read.
    double box = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K1ON, box);
    EXPECT_EQ(box, 4321.5);
}

TEST_F(PublishedModelPanel, Codes380And980LoadTheSameFile) {
    const std::string model = writeModel(findPublishedModel(380)->file, 380.25);
    for (int code : {380, 980}) {
        K1on = 1.0;
        ASSERT_TRUE(copyToBuffer(cfgfilename, tmp.path("current.mod")));
        ui::displayPanel(panelHandlePubMod);
        chooseUnlisted(code);
        EXPECT_TRUE(uit::popups().empty()) << code;
        EXPECT_EQ(state(), model) << code;
        EXPECT_EQ(std::string(cfgfilename), tmp.path(findPublishedModel(380)->file));
        EXPECT_FALSE(shown());
    }
}

// A model the user changed since its file was read is not lost unasked:
// the question comes first, no keeps the model, the file name and the panel,
// yes reads the chosen model.
TEST_F(PublishedModelPanel, AChangedModelIsReplacedOnlyAfterTheQuestion) {
    const std::string model = writeModel(findPublishedModel(601)->file, 4321.5);
    // The user types a rate into the grid.
    ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 77.0), 0);
    const std::string typed = state();
    ASSERT_EQ(K1on, 77.0);
    uit::queueNo();
    choose(601);
    ASSERT_EQ(uit::popups().size(), 1u) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(uit::popups()[0].kind, uit::PopupKind::Confirm);
    EXPECT_EQ(uit::popups()[0].title, "Load Published Model");
    EXPECT_NE(uit::popups()[0].text.find("differ from current.mod"), std::string::npos) << uit::popups()[0].text;
    EXPECT_NE(uit::popups()[0].text.find(findPublishedModel(601)->file), std::string::npos);
    EXPECT_EQ(state(), typed);
    EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));
    EXPECT_TRUE(shown());
    double box = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K1ON, box);
    EXPECT_EQ(box, 77.0);

    // Yes: the chosen model replaces it, as the Load button does.
    uit::clearPopups();
    uit::queueYes();
    uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT);
    EXPECT_EQ(uit::pendingAnswers(), 0);
    EXPECT_EQ(state(), model);
    EXPECT_EQ(std::string(cfgfilename), tmp.path(findPublishedModel(601)->file));
    EXPECT_FALSE(shown());

    // Saved changes are no loss: nothing is asked.
    copyToBuffer(cfgfilename, tmp.path("saved.mod"));
    ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 55.0), 0);
    ASSERT_TRUE(write_parameters());
    ui::displayPanel(panelHandlePubMod);
    uit::clearPopups();
    uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT);
    EXPECT_TRUE(uit::popups().empty()) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(state(), model);
}

// File > Read Parameters replaces the whole model as a published model
// does, and asks as it does: a rate typed since current.mod was read is not
// lost unasked (no keeps the model, the file name and the box; yes reads
// the file chosen); a model as it was read or saved is replaced at once; a
// file that is no parameter file is asked about, then refused; and a file
// that does not open is offered another before anything is asked.
TEST_F(PublishedModelPanel, ReadParametersAsksAsAPublishedModelDoesBeforeAChangedModelGoes) {
    ui::hidePanel(panelHandlePubMod);
    const std::string other = tmp.path("other.mod");
    const std::string model = writeModel("other.mod", 2468.5);
    ASSERT_TRUE(read_parameters());   // current.mod again, as read
    const int menuBar = ui::getPanelMenuBar(panelHandle);
    // The file chosen in the dialog, then the answer to a question (0: none).
    auto readParameters = [&](const std::string& file, int answer = 0) {
        uit::clearPopups();
        uit::queueFile(file);
        if (answer) answer > 0 ? uit::queueYes() : uit::queueNo();
        ASSERT_EQ(uit::fireMenu(menuBar, MAINMENU_FILE_OPENPARAMS), 0);
        EXPECT_EQ(uit::pendingAnswers(), 0);
    };
    auto questions = [] {
        std::vector<uit::PopupRecord> asked;
        for (const auto& p : uit::popups())
            if (p.kind == uit::PopupKind::Confirm) asked.push_back(p);
        return asked;
    };

    ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 9999.0), 0);
    const std::string typed = state();
    readParameters(other, -1);
    ASSERT_EQ(questions().size(), 1u) << ::testing::PrintToString(popupTexts());
    const uit::PopupRecord asked = questions()[0];
    EXPECT_EQ(asked.title, "Read Parameters");
    EXPECT_NE(asked.text.find("differ from current.mod"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("Replace them with other.mod?"), std::string::npos) << asked.text;
    EXPECT_EQ(state(), typed);
    EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));
    double box = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K1ON, box);
    EXPECT_EQ(box, 9999.0);

    // The published model asks in the same words, but for its title.
    const std::string published = writeModel(findPublishedModel(601)->file, 4321.5);
    ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 9999.0), 0);
    ui::displayPanel(panelHandlePubMod);
    uit::queueNo();
    choose(601);
    ASSERT_EQ(questions().size(), 1u);
    std::string same = asked.text;
    same.replace(same.find("other.mod?"), std::string("other.mod").size(), findPublishedModel(601)->file);
    EXPECT_EQ(questions()[0].text, same);
    ui::hidePanel(panelHandlePubMod);

    // Yes: the file chosen replaces the model.
    readParameters(other, 1);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(state(), model);
    EXPECT_EQ(std::string(cfgfilename), other);

    // As read: nothing to lose, nothing asked.
    readParameters(tmp.path("current.mod"));
    EXPECT_TRUE(questions().empty()) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));

    // No parameter file: asked about before it is read, as a published
    // model is, then refused; the model typed stays, and so does the name.
    ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 9999.0), 0);
    readParameters(tmp.writeText("notes.mod", "not a model\n"), 1);
    EXPECT_EQ(questions().size(), 1u) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));
    EXPECT_EQ(K1on, 9999.0);

    // A file that does not open: no question, and another file is offered
    // (here declined); the model typed stays, and so does the name.
    const std::string missing = tmp.path("missing.mod");
    readParameters(missing);
    EXPECT_TRUE(questions().empty()) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(uit::popups().back().kind, uit::PopupKind::FileSelect);
    EXPECT_EQ(uit::popups().back().title, "Read Parameter File");
    EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));
    EXPECT_EQ(K1on, 9999.0);

    // The file chosen in its place is the one asked about.
    uit::clearPopups();
    uit::queueFile(missing);
    uit::queueFile(other);
    uit::queueNo();
    ASSERT_EQ(uit::fireMenu(menuBar, MAINMENU_FILE_OPENPARAMS), 0);
    EXPECT_EQ(uit::pendingAnswers(), 0);
    ASSERT_EQ(uit::popups().size(), 3u) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(uit::popups()[1].title, "Read Parameter File");
    EXPECT_EQ(uit::popups()[2].kind, uit::PopupKind::Confirm);
    EXPECT_NE(uit::popups()[2].text.find("Replace them with other.mod?"), std::string::npos) << uit::popups()[2].text;
    EXPECT_EQ(K1on, 9999.0);
}

// The entry chosen before, which a click does not choose again, is loaded
// again by a double-click on the list or by the Load button; a double-click
// that reaches the list after its first click closed the panel does nothing.
TEST_F(PublishedModelPanel, TheChosenEntryLoadsAgainByDoubleClickOrTheLoadButton) {
    const std::string model = writeModel(findPublishedModel(900)->file, 900.5);
    choose(900);
    ASSERT_EQ(state(), model);
    for (int way : {0, 1}) {
        SCOPED_TRACE(way);
        ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 3.0), 0);
        ui::displayPanel(panelHandlePubMod);
        uit::clearPopups();
        uit::queueYes();
        if (way == 0) uit::fireEvent(panelHandlePubMod, PUBMOD_MODELLIST, ui::EVENT_LEFT_DOUBLE_CLICK, 40, 50);
        else uit::fireEvent(panelHandlePubMod, PUBMOD_LOAD, ui::EVENT_COMMIT);
        EXPECT_EQ(uit::pendingAnswers(), 0);
        EXPECT_EQ(K1on, 900.5);
        EXPECT_EQ(state(), model);
        EXPECT_FALSE(shown());
    }
    ASSERT_EQ(uit::userSetValue(panelHandle, MAIN_K1ON, 3.0), 0);
    uit::clearPopups();
    uit::fireEvent(panelHandlePubMod, PUBMOD_MODELLIST, ui::EVENT_LEFT_DOUBLE_CLICK, 40, 50);
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(K1on, 3.0);
}

TEST_F(PublishedModelPanel, AMissingModelFileIsRefusedAndChangesNothing) {
    const std::string before = state();
    choose(100);
    expectRefused(before, std::string(findPublishedModel(100)->file) + " is missing");
    EXPECT_EQ(uit::pendingAnswers(), 0);
    for (const auto& p : uit::popups()) EXPECT_NE(p.kind, uit::PopupKind::FileSelect);
}

TEST_F(PublishedModelPanel, AFileThatIsNoParameterFileIsRefusedAndChangesNothing) {
    tmp.writeText(findPublishedModel(900)->file, "This is not a model\r\n1 2 3\r\n");
    const std::string before = state();
    choose(900);
    expectRefused(before, "was not read");

    // A model file cut short after its first lines: nothing half-loaded.
    const std::string full = writeModel(findPublishedModel(901)->file, 99.0);
    tmp.writeText(findPublishedModel(901)->file, full.substr(0, full.size() / 2));
    const std::string before2 = state();
    choose(901);
    expectRefused(before2, "was not read");
}

TEST_F(PublishedModelPanel, EntriesWithoutAFileAreRefused) {
    const std::string before = state();
    for (int code : {1003, 1004, 1005}) {
        chooseUnlisted(code);
        expectRefused(before, "No model file belongs to list entry " + std::to_string(code));
    }
}

TEST_F(PublishedModelPanel, AModelPathThatDoesNotFitIsRefusedNotCut) {
    const fs::path deep = tmp.dir() / std::string(250, 'd');
    fs::create_directories(deep);
    ui::setProgramDirectory(deep.string());
    tmp.writeText((deep.filename() / findPublishedModel(101)->file).string(), state());
    const std::string before = state();
    choose(101);
    expectRefused(before, "longer than 259 characters");
}

TEST_F(PublishedModelPanel, HeadingsDoNothingAndACodeWithoutEntryReadsTheCurrentFileAgain) {
    const std::string before = state();
    choose(0);
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(shown());

    // 1002 has no row: the current parameter file is read again.
    const std::string current = writeModel("current.mod", 17.0);
    chooseUnlisted(1002);
    EXPECT_TRUE(uit::popups().empty()) << ::testing::PrintToString(popupTexts());
    EXPECT_EQ(state(), current);
    EXPECT_EQ(std::string(cfgfilename), tmp.path("current.mod"));
    EXPECT_FALSE(shown());
}

TEST_F(PublishedModelPanel, HelpButtonsOpenTheirTopics) {
    const std::string help = tmp.writeText("Ivale.hlp", "[1010]\nPublished models topic\n[1020]\nUpload topic\n");
    ASSERT_TRUE(copyToBuffer(helpfilename, help));

    uit::fireEvent(panelHandlePubMod, PUBMOD_UPLOAD, ui::EVENT_COMMIT);
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].kind, uit::PopupKind::Help);
    EXPECT_EQ(uit::popups()[0].text, "Upload topic\n");
    ASSERT_EQ(uit::helpRequests().size(), 1u);
    EXPECT_EQ(uit::helpRequests()[0].file, help);
    EXPECT_EQ(uit::helpRequests()[0].context, 1020);
    EXPECT_TRUE(shown());

    uit::clearPopups();
    uit::fireEvent(panelHandlePubMod, PUBMOD_PUBMED, ui::EVENT_COMMIT);
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].kind, uit::PopupKind::Help);
    EXPECT_EQ(uit::popups()[0].text, "Published models topic\n");
    ASSERT_EQ(uit::helpRequests().size(), 1u);
    EXPECT_EQ(uit::helpRequests()[0].context, 1010);
    EXPECT_FALSE(shown());

    // A right click only explains the button.
    ui::displayPanel(panelHandlePubMod);
    for (int button : {PUBMOD_UPLOAD, PUBMOD_PUBMED}) {
        uit::clearPopups();
        uit::fireEvent(panelHandlePubMod, button, ui::EVENT_RIGHT_CLICK);
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].title, "? Help");
        EXPECT_TRUE(uit::helpRequests().empty());
        EXPECT_TRUE(shown());
    }
}

}  // namespace
}  // namespace ivale
