// File dialogs of the run time: the kind of file a dialog asks for, the
// folder each kind remembers, the kind's extension added to a name saved
// without one, the question before a file is replaced and the refusal of a
// protected file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "fileio/safe_write.h"

namespace ui = ivale::ui;
namespace fs = std::filesystem;

namespace {

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ivale_dialogs_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "models");
        fs::create_directories(dir / "stimuli");
        fs::create_directories(dir / "run.2");
        ui::test::forgetSettings();
        ui::test::clearPopups();
        ui::test::clearAnswers();
    }
    void TearDown() override {
        ui::test::forgetSettings();
        ui::test::clearAnswers();
        fs::remove_all(dir);
    }
    // Answers one dialog with `answer` (empty: cancel); returns its result.
    int choose(const std::string& spec, const std::string& types, int mode, const std::string& answer,
               std::string& path, const std::string& folder = "") {
        if (answer.empty()) ui::test::queueCancel();
        else ui::test::queueFile(answer, !fs::exists(answer));
        return ui::fileSelectPopup(folder, spec, types, "Title", mode, path);
    }
    std::string startedIn() const { return ui::test::lastPopup().directory; }
    fs::path dir;
};

TEST(FileDialogKind, IsTheExtensionOfTheFirstPattern) {
    const struct {
        const char* spec;
        const char* types;
        const char* extension;
    } cases[] = {
        {"*.mod", "*.mod", "mod"},
        {"*.asc;*.ATF;*.ave;*.nrm", "*.asc", "asc"},
        {"*.abf", "*.dat;*.atf;*.asc;*.abf;*.ave", "abf"},
        {" *.ATF ", "", "atf"},
        {"gaba.txt", "*.txt", "txt"},        // a proposed name: the type list tells the kind
        {"", "*.asc; *.atf", "asc"},
        {"*.*", "*.*", ""},
        {"*", "*.mod", ""},
        {"*.dw?", "*.dwt", ""},
        {"gaba.txt", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::fileDialogExtension(c.spec, c.types), c.extension) << c.spec << " | " << c.types;
}

TEST_F(FileDialogTest, EachKindStartsWhereAFileOfItsKindWasLastChosen) {
    std::string path;
    // Before any choice: the current folder.
    ASSERT_EQ(choose("*.mod", "*.mod", ui::FILE_OPEN, (dir / "models" / "gaba.mod").string(), path), ui::FILE_NEW);
    EXPECT_EQ(startedIn(), "");
    ASSERT_EQ(choose("*.stm", "*.stm", ui::FILE_SAVE, (dir / "stimuli" / "steps.stm").string(), path),
              ui::FILE_NEW);
    EXPECT_EQ(startedIn(), "");

    // Each kind now starts in its own folder, whichever dialog (open or save,
    // any title) asks; the kind is case-blind.
    choose("*.MOD", "*.mod", ui::FILE_SAVE, "", path);
    EXPECT_EQ(startedIn(), (dir / "models").string());
    choose("*.stm", "*.stm", ui::FILE_OPEN, "", path);
    EXPECT_EQ(startedIn(), (dir / "stimuli").string());
    // Another kind is not moved; a folder the caller names wins.
    choose("*.abf", "*.abf", ui::FILE_OPEN, "", path);
    EXPECT_EQ(startedIn(), "");
    choose("*.mod", "*.mod", ui::FILE_OPEN, "", path, "/elsewhere");
    EXPECT_EQ(startedIn(), "/elsewhere");

    // A cancelled dialog changes nothing; several files at once count too.
    choose("*.mod", "*.mod", ui::FILE_OPEN, "", path);
    EXPECT_EQ(startedIn(), (dir / "models").string());
    ui::test::queueAnswer({ui::test::Answer::Files, "", {(dir / "run.2" / "a.dwt").string()}});
    std::vector<std::string> paths;
    ASSERT_EQ(ui::multiFileSelectPopup("", "*.dwt", "*.dwt", "Dwell", paths), ui::FILE_EXISTING);
    ASSERT_EQ(ui::multiFileSelectPopup("", "*.dwt", "*.dwt", "Dwell", paths), ui::FILE_CANCELLED);
    EXPECT_EQ(ui::test::lastPopup().directory, (dir / "run.2").string());

    // A folder that is gone is not offered.
    fs::remove_all(dir / "stimuli");
    choose("*.stm", "*.stm", ui::FILE_OPEN, "", path);
    EXPECT_EQ(startedIn(), "");
}

TEST_F(FileDialogTest, ANewNameSavedWithoutExtensionGetsTheKinds) {
    std::ofstream(dir / "models" / "present.mod") << "MOD\n";
    std::ofstream(dir / "models" / "chosen") << "MOD\n";
    const struct {
        const char* spec;
        const char* types;
        int mode;
        std::string typed, saved;
        int result;
    } cases[] = {
        {"*.mod", "*.mod", ui::FILE_SAVE, "models/threestate", "models/threestate.mod", ui::FILE_NEW},
        // The name becomes that of a file that is there: the caller must know
        // (and the replace question, answered yes, is about that file).
        {"*.mod", "*.mod", ui::FILE_SAVE, "models/present", "models/present.mod", ui::FILE_EXISTING},
        // A dot in a folder name is no extension of the file.
        {"*.asc", "*.asc; *.atf", ui::FILE_SAVE, "run.2/trace", "run.2/trace.asc", ui::FILE_NEW},
        {"gaba.txt", "*.txt", ui::FILE_SAVE, "models/gaba", "models/gaba.txt", ui::FILE_NEW},
        // A file that is there was chosen as it stands.
        {"*.mod", "*.mod", ui::FILE_SAVE, "models/chosen", "models/chosen", ui::FILE_EXISTING},
        // A typed extension stays, whatever it is.
        {"*.mod", "*.mod", ui::FILE_SAVE, "models/three.state", "models/three.state", ui::FILE_NEW},
        {"*.asc", "*.asc; *.atf", ui::FILE_SAVE, "run.2/trace.atf", "run.2/trace.atf", ui::FILE_NEW},
        // No single extension to add, and never on opening.
        {"*.*", "*.*", ui::FILE_SAVE, "models/any", "models/any", ui::FILE_NEW},
        {"*.mod", "*.mod", ui::FILE_OPEN, "models/threestate", "models/threestate", ui::FILE_NEW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string path = "unchanged";
        const bool replaces = c.mode == ui::FILE_SAVE && c.result == ui::FILE_EXISTING;
        if (replaces) {
            ui::test::queueFile((dir / c.typed).string());
            ui::test::queueYes();
            EXPECT_EQ(ui::fileSelectPopup("", c.spec, c.types, "Title", c.mode, path), c.result);
            EXPECT_EQ(ui::test::lastPopup().text, fs::path(c.saved).filename().string() +
                                                      " already exists.\nDo you want to replace it?");
        } else {
            EXPECT_EQ(choose(c.spec, c.types, c.mode, (dir / c.typed).string(), path), c.result);
        }
        EXPECT_EQ(path, (dir / c.saved).string());
    }
}

// A save onto a file that is there asks first, under the dialog's title;
// no opens the dialog again on that name in its folder, so that another name
// can be typed. A file added to (results, logs) is not asked about here: its
// caller asks whether to append.
TEST_F(FileDialogTest, ASaveOverAFileThatIsThereAsksAndNoOffersTheDialogAgain) {
    const fs::path present = dir / "models" / "present.mod";
    std::ofstream(present) << "MOD\n";
    std::string path = "unchanged";
    ui::test::queueFile(present.string());
    ui::test::queueNo();
    ui::test::queueFile((dir / "models" / "other").string(), true);
    ASSERT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path), ui::FILE_NEW);
    EXPECT_EQ(path, (dir / "models" / "other.mod").string());
    const auto& shown = ui::test::popups();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].kind, ui::test::PopupKind::Confirm);
    EXPECT_EQ(shown[1].title, "Save Parameters");
    EXPECT_EQ(shown[1].text, "present.mod already exists.\nDo you want to replace it?");
    EXPECT_EQ(shown[2].kind, ui::test::PopupKind::FileSelect);
    EXPECT_EQ(shown[2].directory, (dir / "models").string());
    EXPECT_EQ(shown[2].text, "present.mod");

    // No, then a cancel: nothing chosen.
    path = "unchanged";
    ui::test::queueFile(present.string());
    ui::test::queueNo();
    EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path), ui::FILE_CANCELLED);
    EXPECT_EQ(path, "unchanged");

    // A name typed without its extension is asked about as the file it becomes.
    ui::test::clearPopups();
    ui::test::queueFile((dir / "models" / "present").string());
    ui::test::queueYes();
    EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Save Parameters", ui::FILE_SAVE, path), ui::FILE_EXISTING);
    EXPECT_EQ(path, present.string());
    EXPECT_EQ(ui::test::lastPopup().kind, ui::test::PopupKind::Confirm);

    // Appending and opening ask nothing.
    for (int mode : {ui::FILE_APPEND, ui::FILE_OPEN}) {
        ui::test::clearPopups();
        ui::test::queueFile(present.string());
        EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Title", mode, path), ui::FILE_EXISTING) << mode;
        EXPECT_EQ(ui::test::popups().size(), 1u) << mode;
    }
}

// A file the program protects is never taken by a save: the dialog says why
// and opens again, away from the protected file's folder.
TEST_F(FileDialogTest, AProtectedFileIsRefusedAndTheDialogOpensElsewhere) {
    const fs::path kept = dir / "stimuli" / "shipped.mod";
    std::ofstream(kept) << "MOD\n";
    ivale::setProtectedFileTest([](const std::string& p) {
        return fs::path(p).filename() == "shipped.mod" ? std::string("a file supplied with the program")
                                                        : std::string();
    });
    std::string path = "unchanged";
    for (int mode : {ui::FILE_SAVE, ui::FILE_APPEND}) {
        ui::test::clearPopups();
        ui::test::queueFile(kept.string());
        ui::test::queueYes();   // never taken: no replace question comes
        EXPECT_EQ(ui::fileSelectPopup(dir.string() + "/stimuli", "*.mod", "*.mod", "Save Parameters", mode, path),
                  ui::FILE_CANCELLED);
        EXPECT_EQ(path, "unchanged");
        const auto& shown = ui::test::popups();
        ASSERT_EQ(shown.size(), 3u) << mode;
        EXPECT_EQ(shown[1].title, "! File error");
        EXPECT_EQ(shown[1].text,
                  "shipped.mod is a file supplied with the program and is never replaced.\nChoose another name.");
        EXPECT_EQ(shown[2].kind, ui::test::PopupKind::FileSelect);
        EXPECT_NE(shown[2].directory, (dir / "stimuli").string());
        EXPECT_EQ(shown[2].text, "shipped.mod");
        ui::test::clearAnswers();
    }
    // Reading it is as ever.
    ui::test::queueFile(kept.string());
    EXPECT_EQ(ui::fileSelectPopup("", "*.mod", "*.mod", "Open", ui::FILE_OPEN, path), ui::FILE_EXISTING);
    ivale::setProtectedFileTest(nullptr);
}

}  // namespace
