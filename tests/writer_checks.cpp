#include "tests/writer_checks.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_panels.h"
#include "platform/ui/ui_test.h"
#include "shared/dwell_list.h"
#include "shared/interface_state.h"
#include "shared/shared_state.h"
#include "shared/traces.h"
#include "tests/files/other_user.h"
#include "tests/files/write_failures.h"

namespace ivale::testing {

namespace fs = std::filesystem;

std::string writerName(const ::testing::TestParamInfo<Writer>& info) {
    std::string name;
    bool wordStart = true;
    for (const char* c = info.param.what; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : *c;
        wordStart = false;
    }
    return name;
}

void PrintTo(const Writer& writer, std::ostream* out) { *out << '"' << writer.what << '"'; }

void nameInto(char* buffer, const std::string& path) { ASSERT_TRUE(copyToBuffer(buffer, PATH_BUFFER_SIZE, path)); }

void queueFileReplacing(const std::string& path) {
    ui::test::queueFile(path);
    ui::test::queueYes();
}

void ProgramWriters::SetUp() {
    PanelsTest::SetUp();
    adinterval = 0.05f;
    ul_length = 600;
    RK5_DATA = 0;
    for (int i = 0; i < 600; ++i) fp_output[i] = 0.25f * float(i);
    for (int p = 0; p < NUM_STIM_PROFILES; ++p)
        for (int i = 0; i < 600; ++i) fp_stim[p][i] = float(p + i);
    SetModValues();
    i_numdwt = 0;
    dwtChannelStart();
    for (int i = 0; i < 300; ++i) dwtAppend(1.0f + float(i), i % 2 ? 2.0f : 1.0f);
    dwtSegmentEnd();
    f_numlatencies = 300.0f;
    for (int i = 0; i < 300; ++i) f_latencies[i] = float(i);
}

namespace {

bool anyErrorPopup() {
    for (const auto& p : ui::test::popups())
        if (p.kind != ui::test::PopupKind::FileSelect && !p.title.empty() && p.title[0] == '!') return true;
    return false;
}

// Titles and texts of the messages shown ("! ..." popups, not questions),
// one per line, for a test to search.
std::string popupsSaid() {
    std::string out;
    for (const auto& p : ui::test::popups())
        if (p.kind != ui::test::PopupKind::FileSelect && !p.title.empty() && p.title[0] == '!')
            out += p.title + ": " + p.text + "\n";
    return out;
}

// A file made by the writer itself (so that an appending writer takes it).
void writeOnce(const Writer& w, const std::string& path) {
    ui::test::clearPopups();
    w.write(path);
    ui::test::clearAnswers();
    ASSERT_FALSE(anyErrorPopup()) << popupsSaid();
    ASSERT_TRUE(fs::exists(path));
}

TEST_P(ProgramWriters, EveryWriterGoesThroughALinkAndRefusesDevicesAndReadOnlyFiles) {
    const std::string device = tmp.path("device");
    ASSERT_FALSE(makeScratchDevice(device).empty());
    const Writer& w = GetParam();
    // A link to a file not there yet, written twice: the first write makes
    // the file, the second replaces (or appends to) it; the link stays.
    const std::string real = tmp.path("real");
    fs::create_symlink("real", tmp.path("link"));
    makeReadOnly(tmp.path("locked"), "locked\n");
    for (int pass = 1; pass <= 2; ++pass) {
        ui::test::clearPopups();
        w.write(tmp.path("link"));
        ui::test::clearAnswers();   // a question a refused write never asked
        EXPECT_FALSE(anyErrorPopup()) << pass << ": " << ui::test::lastPopup().text;
        EXPECT_TRUE(fs::is_symlink(tmp.path("link")));
        EXPECT_GT(readText(real).size(), 4u) << "the linked file got the contents";
    }
    const auto before = namesIn(tmp.dir());

    for (const std::string& target : {device, tmp.path("locked")}) {
        ui::test::clearPopups();
        w.write(target);
        ui::test::clearAnswers();
        EXPECT_TRUE(anyErrorPopup()) << target;
    }
    EXPECT_TRUE(isCharacterDeviceOrPipe(device));
    EXPECT_EQ("locked\n", readText(tmp.path("locked")));
    EXPECT_EQ(before, namesIn(tmp.dir()));
    fs::remove(tmp.path("link"));
    fs::remove(tmp.path("locked"));
    fs::remove(real);
}

// A name near the file-name limit (255 bytes) still leaves room for the
// temporary file beside it. (The path buffers take 259 characters, so the
// name is given relative to the folder.)
TEST_P(ProgramWriters, EveryWriterSavesUnderALongName) {
    const fs::path here = fs::current_path();
    fs::current_path(tmp.dir());
    const std::string name = std::string(250, 'n') + ".ext";
    const Writer& w = GetParam();
    ui::test::clearPopups();
    w.write(name);
    ui::test::clearAnswers();
    EXPECT_FALSE(anyErrorPopup()) << ui::test::lastPopup().text;
    EXPECT_GT(fs::file_size(name), 0u);
    fs::remove(name);
    fs::current_path(here);
    EXPECT_TRUE(fs::is_empty(tmp.dir()));
}

// A file in a folder that is not there is not written, and that is said.
TEST_P(ProgramWriters, EveryWriterSaysWhenItsFolderIsNotThere) {
    const Writer& w = GetParam();
    ui::test::clearPopups();
    w.write(tmp.path("no/such/folder/file"));
    ui::test::clearAnswers();
    EXPECT_EQ(!w.silentWithoutFolder, anyErrorPopup());
    EXPECT_FALSE(fs::exists(tmp.path("no")));
}

// For an old file and for a new name: the old file stays whole and a new
// name is left free (no empty file), and the report names the file and the
// system's reason.
TEST_P(ProgramWriters, AFullDiskLeavesEveryOldFileWholeAndSaysSo) {
    // Runs longer than the room a file's last disk block leaves, so that an
    // append does not fit in it.
    ul_length = 3000;
    for (int i = 0; i < ul_length; ++i) fp_output[i] = 0.25f * float(i);
    SetModValues();
    const Writer& w = GetParam();
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(std::string(w.what) + (existed ? ", over an old file" : ", under a new name"));
        const std::string folder = tmp.path("disk");
        {
            FullDisk disk(folder, 1);
            SCOPED_TRACE(disk.kind());
            const std::string target = folder + "/target.txt";
            if (existed) writeOnce(w, target);   // a file the writer takes (an appending one appends to it)
            const std::string old = existed ? readText(target) : std::string();
            disk.fill();
            ui::test::clearPopups();
            w.write(target);
            ui::test::clearAnswers();
            disk.release();
            EXPECT_TRUE(anyErrorPopup());
            const std::string said = popupsSaid();
            EXPECT_NE(std::string::npos, said.find(target)) << said;
            EXPECT_NE(std::string::npos, said.find(fullDiskReason(disk.kind()))) << said;
            if (existed) {
                EXPECT_TRUE(old == readText(target)) << old.size() << " bytes before, " << readText(target).size();
                EXPECT_EQ(std::vector<std::string>{"target.txt"}, disk.names());
            } else {
                EXPECT_EQ(std::vector<std::string>{}, disk.names());
            }
        }
        fs::remove_all(folder);
    }
}

// Saved over by the administrator, every file stays its owner's, in its
// group, with its mode and its extended attributes, and nothing is said.
TEST_P(ProgramWriters, EveryWriterKeepsTheOwnerGroupModeAndAttributesOfItsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the administrator may save a file of another user as that user's";
    const std::string target = tmp.path("owned.txt");
    const Writer& w = GetParam();
    writeOnce(w, target);
    ASSERT_EQ(0, ::chown(target.c_str(), 1234, 2345));
    ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
    const bool attributes = ::setxattr(target.c_str(), "user.note", "kept", 4, 0) == 0;
    ui::test::clearPopups();
    w.write(target);
    ui::test::clearAnswers();
    EXPECT_EQ("", popupsSaid());
    const Stat st = statOf(target);
    EXPECT_EQ(1234u, st.uid);
    EXPECT_EQ(2345u, st.gid);
    EXPECT_EQ(0640u, st.mode);
    if (attributes) {
        EXPECT_EQ(std::optional<std::string>("kept"), noteOf(target));
    }
    fs::remove(target);
    if (!attributes) std::cout << "[ NOTE     ] extended attributes not checked: the scratch folder takes none\n";
}

// A member of a shared file's group saves it with every writer: the group
// and the mode stay; where the file was replaced (not appended to) its owner
// becomes the member's, and a warning says so, naming the file.
TEST_P(ProgramWriters, EveryWriterSavingASharedFileKeepsItsGroupAndSaysWhenTheOwnerChanged) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to act as two users";
    ASSERT_EQ(0, ::chmod(tmp.dir().c_str(), 0777));
    const std::string target = tmp.path("shared.txt");
    const Writer& w = GetParam();
    writeOnce(w, target);
    ASSERT_EQ(0, ::chown(target.c_str(), 1234, 2345));
    ASSERT_EQ(0, ::chmod(target.c_str(), 0660));
    const auto before = fs::last_write_time(target);
    const auto said = runAsUser(4321, {4321, 2345}, [&] {
        ui::test::clearPopups();
        w.write(target);
        ui::test::clearAnswers();
        return popupsSaid();
    });
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(std::string::npos, said->find("! File error")) << *said;
    EXPECT_NE(before, fs::last_write_time(target)) << "saved";
    const Stat st = statOf(target);
    EXPECT_EQ(2345u, st.gid);
    EXPECT_EQ(0660u, st.mode);
    if (st.uid == 1234u) {
        EXPECT_EQ("", *said) << "appended in place: nothing changed hands";
    } else {
        EXPECT_EQ(4321u, st.uid);
        EXPECT_EQ(0u, said->rfind("! Warning: The file was saved, but its owner is now user 4321", 0)) << *said;
        EXPECT_NE(std::string::npos, said->find("(it was user 1234")) << *said;
        EXPECT_NE(std::string::npos, said->find(target)) << *said;
        EXPECT_EQ(std::string::npos, said->find("group")) << *said;
    }
    fs::remove(target);
}

// A writable file in a folder the user may not write: an appending writer
// adds to it in place; every other writer, which saves through a new file
// beside the old one, cannot, and says why, naming the file.
TEST_P(ProgramWriters, EveryWriterSaysWhyAFileInAFolderItMayNotWriteToIsNotReplaced) {
    const std::string folder = tmp.path("closed");
    fs::create_directory(folder);
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0777));
    const std::string target = folder + "/file.txt";
    const Writer& w = GetParam();
    writeOnce(w, target);
    ASSERT_EQ(0, ::chmod(target.c_str(), 0666));
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0555));
    const auto before = fs::file_size(target);
    auto work = [&] {
        ui::test::clearPopups();
        w.write(target);
        ui::test::clearAnswers();
        return popupsSaid();
    };
    const std::optional<std::string> said = ::geteuid() == 0 ? runAsUser(65534, {65534}, work) : work();
    ::chmod(folder.c_str(), 0777);
    ASSERT_TRUE(said.has_value());
    if (fs::file_size(target) > before) {
        EXPECT_EQ("", *said) << "appended in place";
    } else {
        EXPECT_NE(std::string::npos, said->find(target)) << *said;
        EXPECT_NE(std::string::npos,
                  said->find("no new file can be made in the folder " + folder + " (" + std::strerror(EACCES) +
                             ")"))
            << *said;
    }
    EXPECT_EQ(std::vector<std::string>{"file.txt"}, namesIn(folder));
    fs::remove(target);
}

}  // namespace
}  // namespace ivale::testing
