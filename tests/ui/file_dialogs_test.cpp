// File dialogs of the run time: the kind of file a dialog asks for, the
// folder each kind remembers, and the kind's extension added to a name saved
// without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"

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
        // The name becomes that of a file that is there: the caller must know.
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
        EXPECT_EQ(choose(c.spec, c.types, c.mode, (dir / c.typed).string(), path), c.result);
        EXPECT_EQ(path, (dir / c.saved).string());
    }
}

}  // namespace
