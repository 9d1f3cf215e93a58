// The one path every file is written through: links, devices, read-only
// files, full disks and long names, first for the path itself, then for each
// writer of the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <filesystem>
#include <iostream>
#include <functional>
#include <string>
#include <vector>

#include "engine/montecarlo.h"
#include "shared/dwell_list.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "shared/traces.h"
#include "core/trace_writes.h"
#include "singlechannel/pair_files.h"
#include "singlechannel/sc_exports.h"
#include "shared/parameter_commands.h"
#include "singlechannel/dwell_list_files.h"
#include "wavefit/fit_list_commands.h"
#include "ratetable/qub_model_commands.h"
#include "fileio/safe_write.h"
#include "core/stimulus_file_commands.h"
#include "wavefit/fit_results_file.h"
#include "shared/text_file.h"
#include "singlechannel/rscm.h"
#include "singlechannel/sc_state.h"
#include "tests/files/other_user.h"
#include "tests/files/panels_fixture.h"
#include "tests/files/write_failures.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TempFolder;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool writeWith(const std::string& path, const std::string& text) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return false;
    out.printf("%s", text.c_str());
    return out.commit();
}

// ---------------------------------------------------------------- the path

TEST(SafeWrite, ALinkIsWrittenThroughToTheFileItNames) {
    TempFolder tmp;
    const std::string real = tmp.writeText("real.txt", "old\n");
    fs::create_directory(tmp.path("sub"));
    fs::create_symlink("../real.txt", tmp.path("sub/link.txt"));   // relative to the link's folder
    fs::create_symlink(tmp.path("sub/link.txt"), tmp.path("chain.txt"));
    fs::create_symlink("new-target.txt", tmp.path("dangling.txt"));
    ::chmod(real.c_str(), 0640);

    EXPECT_TRUE(writeWith(tmp.path("chain.txt"), "new\n"));
    EXPECT_EQ("new\n", readText(real));
    EXPECT_TRUE(fs::is_symlink(tmp.path("chain.txt")));
    EXPECT_TRUE(fs::is_symlink(tmp.path("sub/link.txt")));
    EXPECT_EQ(fs::perms(0640), fs::status(real).permissions() & fs::perms::mask) << "a replaced file keeps its mode";

    AppendingFile more(tmp.path("sub/link.txt"));
    ASSERT_TRUE(more.isOpen());
    more.printf("more\n");
    EXPECT_TRUE(more.commit());
    EXPECT_EQ("new\nmore\n", readText(real));

    EXPECT_TRUE(writeWith(tmp.path("dangling.txt"), "made\n"));
    EXPECT_TRUE(fs::is_symlink(tmp.path("dangling.txt")));
    EXPECT_EQ("made\n", readText(tmp.path("new-target.txt")));
    EXPECT_EQ((std::vector<std::string>{"chain.txt", "dangling.txt", "new-target.txt", "real.txt", "sub"}),
              namesIn(tmp.dir()))
        << "no temporary file is left";
}

TEST(SafeWrite, WhatIsNotAWritableRegularFileIsRefusedAndLeftAlone) {
    TempFolder tmp;
    const std::string device = tmp.path("device");
    const std::string kind = testing::makeScratchDevice(device);
    ASSERT_FALSE(kind.empty()) << "neither a device node nor a pipe can be made here";
    testing::makeReadOnly(tmp.path("locked.txt"), "kept\n");
    fs::create_symlink("locked.txt", tmp.path("to-locked.txt"));
    fs::create_symlink(device, tmp.path("to-device"));
    fs::create_directory(tmp.path("folder"));
    fs::create_symlink("loop-b", tmp.path("loop-a"));
    fs::create_symlink("loop-a", tmp.path("loop-b"));
    const auto before = namesIn(tmp.dir());

    struct Case {
        const char* what;
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {"device node or pipe", device, "is not a regular file"},
        {"link to it", tmp.path("to-device"), "is not a regular file"},
        {"read-only file", tmp.path("locked.txt"), "read-only"},
        {"link to a read-only file", tmp.path("to-locked.txt"), "read-only"},
        {"folder", tmp.path("folder"), "folder"},
        {"loop of links", tmp.path("loop-a"), "loop"},
        {"no name", "", "names no file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplacingFile replacing(c.path, "w");
        EXPECT_FALSE(replacing.isOpen());
        EXPECT_TRUE(replacing.refused());
        EXPECT_NE(std::string::npos, replacing.error().find(c.reason)) << replacing.error();
        EXPECT_FALSE(replacing.commit());
        AppendingFile appending(c.path);
        EXPECT_FALSE(appending.isOpen());
        EXPECT_TRUE(appending.refused());
        EXPECT_FALSE(appending.commit());
    }
    EXPECT_TRUE(testing::isCharacterDeviceOrPipe(device)) << kind << " replaced";
    EXPECT_EQ("kept\n", readText(tmp.path("locked.txt")));
    EXPECT_TRUE(fs::is_empty(tmp.path("folder")));
    EXPECT_EQ(before, namesIn(tmp.dir()));
}

// The old file stays whole, no temporary file stays behind, and the failure
// is told: for the replacing path, the appending path (cut back to its old
// length) and the exports' text file.
TEST(SafeWrite, AFullDiskKeepsTheOldFileWhole) {
    TempFolder tmp;
    const std::string folder = tmp.path("disk");
    testing::FullDisk disk(folder, 1);
    SCOPED_TRACE(disk.kind());
    const std::string old(300, 'o');
    const std::string big(20000, 'n');
    const std::string replaced = folder + "/replaced.txt", appended = folder + "/appended.txt",
                      exported = folder + "/exported.txt";
    for (const std::string& p : {replaced, appended, exported}) std::ofstream(p) << old;
    disk.fill();

    ReplacingFile r(replaced, "w");
    ASSERT_TRUE(r.isOpen());
    r.printf("%s", big.c_str());
    const bool rOk = r.commit();
    AppendingFile a(appended);
    ASSERT_TRUE(a.isOpen());
    a.printf("%s", big.c_str());
    const bool aOk = a.commit();
    testing::resetHeadless();
    TextFile t(exported, "w");
    ASSERT_TRUE(t);
    std::fputs(big.c_str(), t.get());
    const bool tOk = t.close();
    disk.release();

    EXPECT_FALSE(rOk);
    EXPECT_FALSE(r.error().empty());
    EXPECT_FALSE(aOk);
    EXPECT_FALSE(a.error().empty());
    EXPECT_FALSE(tOk);
    EXPECT_EQ("! File error", ui::test::lastPopup().title);
    for (const std::string& p : {replaced, appended, exported}) EXPECT_EQ(old, readText(p)) << p;
    EXPECT_EQ((std::vector<std::string>{"appended.txt", "exported.txt", "replaced.txt"}), disk.names());
}

// The system's reason for a write that failed on a full disk of `kind`.
std::string fullDiskReason(const std::string& kind) {
    return std::strerror(kind == "memory file system" ? ENOSPC : EFBIG);
}

struct Stat {
    uid_t uid = 0;
    gid_t gid = 0;
    unsigned mode = 0;
};
Stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(0, ::stat(path.c_str(), &st)) << path;
    return {st.st_uid, st.st_gid, unsigned(st.st_mode & 07777)};
}

// The user attribute "user.note" of a file; nothing when it has none.
std::optional<std::string> noteOf(const std::string& path) {
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.note", value, sizeof value);
    if (n < 0) return std::nullopt;
    return std::string(value, std::size_t(n));
}

// An append that fails part way, written line by line into the stream as
// the fitting log is (going on after the failure, so that the stream still
// holds text when it is closed), is taken back whole: an old file keeps its
// bytes exactly, a file the append made goes.
TEST(SafeWrite, AFailedAppendIsTakenBackAfterTheClose) {
    const std::string old = "old log line\n";   // 13 bytes: the disk block it lies in has room left
    for (const bool sizeLimit : {false, true})
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(sizeLimit ? "file-size limit" : "full disk") +
                         (existed ? ", old file" : ", no file"));
            TempFolder tmp;
            const std::string folder = tmp.path("disk");
            std::unique_ptr<testing::FullDisk> disk;
            std::string kind = "file-size limit";
            if (sizeLimit)
                fs::create_directories(folder);
            else {
                disk = std::make_unique<testing::FullDisk>(folder, old.size() + 200);
                kind = disk->kind();
            }
            const std::string file = folder + "/fit.log";
            if (existed) std::ofstream(file, std::ios::binary) << old;
            bool saved = true;
            std::string why;
            {
                std::unique_ptr<testing::FileSizeLimit> limit;
                if (sizeLimit)
                    limit = std::make_unique<testing::FileSizeLimit>(old.size() + 200);
                else
                    disk->fill();
                AppendingFile log(file);
                ASSERT_TRUE(log.isOpen()) << log.error();
                for (int i = 0; i < 3000; ++i) std::fprintf(log.fp(), "vertex %4d: %.6f %.6f\n", i, 0.5 * i, 0.25 * i);
                saved = log.commit();
                why = log.error();
            }
            if (disk) disk->release();
            EXPECT_FALSE(saved);
            EXPECT_EQ(fullDiskReason(kind), why);
            if (existed) {
                const std::string now = readText(file);
                EXPECT_TRUE(now == old) << now.size() << " bytes: " << now.substr(0, 40);
            } else {
                EXPECT_FALSE(fs::exists(file)) << fs::file_size(file) << " bytes left";
            }
            EXPECT_EQ(existed ? std::vector<std::string>{"fit.log"} : std::vector<std::string>{},
                      disk ? disk->names() : namesIn(folder));
        }
}

// Saved over by the administrator, a file stays its owner's, in its group,
// with its mode; nothing is said.
TEST(SafeWrite, AReplacedFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the administrator may save a file of another user as that user's";
    TempFolder tmp;
    const std::string path = tmp.writeText("shared.txt", "old\n");
    ASSERT_EQ(0, ::chown(path.c_str(), 1234, 2345));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    EXPECT_TRUE(writeWith(path, "new\n"));
    EXPECT_EQ("new\n", readText(path));
    const Stat st = statOf(path);
    EXPECT_EQ(1234u, st.uid);
    EXPECT_EQ(2345u, st.gid);
    EXPECT_EQ(0640u, st.mode);
    ReplacingFile again(path, "w");
    again.printf("again\n");
    ASSERT_TRUE(again.commit());
    EXPECT_EQ("", again.changes());
}

TEST(SafeWrite, AReplacedFileKeepsItsExtendedAttributes) {
    TempFolder tmp;
    const std::string path = tmp.writeText("noted.txt", "old\n");
    if (::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the scratch folder's file system takes no user attributes (" << std::strerror(errno) << ")";
    ReplacingFile out(path, "w");
    out.printf("new\n");
    ASSERT_TRUE(out.commit());
    EXPECT_EQ("", out.changes());
    EXPECT_EQ("new\n", readText(path));
    EXPECT_EQ(std::optional<std::string>("kept"), noteOf(path));
}

// A member of a shared file's group saves it: the group and the mode stay,
// so the owner can still read it; the owner (which only the administrator
// could keep) becomes the member's, and that is said.
TEST(SafeWrite, AGroupMemberSavingASharedFileKeepsItsGroupAndSaysTheOwnerChanged) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to act as two users";
    TempFolder tmp;
    ASSERT_EQ(0, ::chmod(tmp.dir().c_str(), 0777));
    const std::string path = tmp.writeText("shared.txt", "by the owner\n");
    ASSERT_EQ(0, ::chown(path.c_str(), 1234, 2345));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0660));
    const auto said = testing::runAsUser(4321, {4321, 2345}, [&] {
        ReplacingFile out(path, "w");
        out.printf("by a member\n");
        return out.commit() ? "saved: " + out.changes() : "failed: " + out.error();
    });
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(0u, said->rfind("saved: ", 0)) << *said;
    EXPECT_NE(std::string::npos, said->find("its owner is now user 4321")) << *said;
    EXPECT_NE(std::string::npos, said->find("it was user 1234")) << *said;
    EXPECT_EQ(std::string::npos, said->find("group")) << *said;
    EXPECT_EQ("by a member\n", readText(path));
    const Stat st = statOf(path);
    EXPECT_EQ(4321u, st.uid);
    EXPECT_EQ(2345u, st.gid);
    EXPECT_EQ(0660u, st.mode);
}

TEST(SafeWrite, TheTemporaryNameFitsBesideTheLongestName) {
    TempFolder tmp;
    const std::string longest(255, 'x');
    const std::string accented = std::string(241, 'a') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.mod";   // 255 bytes
    ASSERT_EQ(255u, accented.size());
    for (const std::string& name : {longest, accented, std::string("short.stm")}) {
        const std::string target = tmp.path(name);
        const std::string temp = fs::path(temporaryNameBeside(target)).filename().string();
        EXPECT_LE(temp.size(), 255u);
        EXPECT_NE(temp, name);
        // No multi-byte character is cut in two.
        for (std::size_t i = 0; i + 1 < temp.size(); ++i) {
            if ((static_cast<unsigned char>(temp[i]) & 0xE0) == 0xC0) {
                EXPECT_EQ(0x80, static_cast<unsigned char>(temp[i + 1]) & 0xC0) << i;
            }
        }
        EXPECT_TRUE(writeWith(target, "a\n")) << name.size();
        EXPECT_TRUE(writeWith(target, "b\n")) << "replacing";
        EXPECT_EQ("b\n", readText(target));
    }
    EXPECT_EQ(3u, namesIn(tmp.dir()).size());
}

// ---------------------------------------------------------------- the writers

// The dialog's answer `path`, and yes to the question whether to replace the
// file there (a refused or new file is not asked about; the test clears the
// answer left).
void queueFileReplacing(const std::string& path) {
    ui::test::queueFile(path);
    ui::test::queueYes();
}

// Each writer of the program, writing its file to `path`.
struct Writer {
    const char* what;
    std::function<void(const std::string& path)> write;
    bool silentWithoutFolder = false;   // the waveform-fit results end silently then
};

class ProgramWriters : public testing::PanelsTest {
protected:
    void SetUp() override {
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

    static std::vector<Writer> writers() {
        auto named = [](char* buffer, const std::string& path) { ASSERT_TRUE(copyToBuffer(buffer, PATH_BUFFER_SIZE, path)); };
        return {
            {"ASCII data, one column", [](const std::string& p) { ui::test::queueNo(); asciidatawrite(p.c_str()); }},
            {"ASCII data, ATF", [](const std::string& p) { ui::test::queueYes(); asciidatawrite(p.c_str()); }},
            {"autosave append", [](const std::string& p) { autoasciidatawrite(p.c_str()); }},
            {"two columns", [](const std::string& p) { twocolumnasciiwrite(fp_output, fp_output, p.c_str(), 600); }},
            {"binary stimulus", [named](const std::string& p) { named(stimulusfilename, p); binarystimwrite(600); }},
            {"ASCII stimulus", [](const std::string& p) { stimasciiwrite(p.c_str(), 600); }},
            {"ABF trace", [named](const std::string& p) { named(datafilename, p); stfilewrite32(fp_output); }},
            {"QUB model", [](const std::string& p) { exportQubModel(p); }},
            {"DWT export", [](const std::string& p) { ExportDWTFile(p.c_str()); }},
            {"latency list", [](const std::string& p) { exportlatencies(p.c_str()); }},
            {"parameter file", [named](const std::string& p) { named(cfgfilename, p); write_parameters(); }},
            {"fit list", [](const std::string& p) { queueFileReplacing(p); ExportFittingListFile(); }},
            {"ABF autosave", [](const std::string& p) { ABFappend32(fp_output, p.c_str()); }},
            {"corrected ABF", [](const std::string& p) { writeCorrectedABF(p, 1); }},
            {"waveform-fit results", [](const std::string& p) { queueFileReplacing(p); exportwavefit(3); }, true},
        };
    }
    static bool anyErrorPopup() {
        for (const auto& p : ui::test::popups())
            if (p.kind != ui::test::PopupKind::FileSelect && !p.title.empty() && p.title[0] == '!') return true;
        return false;
    }
    // Titles and texts of the messages shown ("! ..." popups, not questions),
    // one per line, for a test to search.
    static std::string popupsSaid() {
        std::string out;
        for (const auto& p : ui::test::popups())
            if (p.kind != ui::test::PopupKind::FileSelect && !p.title.empty() && p.title[0] == '!')
                out += p.title + ": " + p.text + "\n";
        return out;
    }
    // A file made by the writer itself (so that an appending writer takes it).
    static void writeOnce(const Writer& w, const std::string& path) {
        ui::test::clearPopups();
        w.write(path);
        ui::test::clearAnswers();
        ASSERT_FALSE(anyErrorPopup()) << popupsSaid();
        ASSERT_TRUE(fs::exists(path));
    }
};

TEST_F(ProgramWriters, EveryWriterGoesThroughALinkAndRefusesDevicesAndReadOnlyFiles) {
    const std::string device = tmp.path("device");
    ASSERT_FALSE(testing::makeScratchDevice(device).empty());
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        // A link to a file not there yet, written twice: the first write makes
        // the file, the second replaces (or appends to) it; the link stays.
        const std::string real = tmp.path("real");
        fs::create_symlink("real", tmp.path("link"));
        testing::makeReadOnly(tmp.path("locked"), "locked\n");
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
        EXPECT_TRUE(testing::isCharacterDeviceOrPipe(device));
        EXPECT_EQ("locked\n", readText(tmp.path("locked")));
        EXPECT_EQ(before, namesIn(tmp.dir()));
        fs::remove(tmp.path("link"));
        fs::remove(tmp.path("locked"));
        fs::remove(real);
    }
}

// A name near the file-name limit (255 bytes) still leaves room for the
// temporary file beside it. (The path buffers take 259 characters, so the
// name is given relative to the folder.)
TEST_F(ProgramWriters, EveryWriterSavesUnderALongName) {
    const fs::path here = fs::current_path();
    fs::current_path(tmp.dir());
    const std::string name = std::string(250, 'n') + ".ext";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        ui::test::clearPopups();
        w.write(name);
        ui::test::clearAnswers();
        EXPECT_FALSE(anyErrorPopup()) << ui::test::lastPopup().text;
        EXPECT_GT(fs::file_size(name), 0u);
        fs::remove(name);
    }
    fs::current_path(here);
    EXPECT_TRUE(fs::is_empty(tmp.dir()));
}

// A file in a folder that is not there is not written, and that is said.
TEST_F(ProgramWriters, EveryWriterSaysWhenItsFolderIsNotThere) {
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        ui::test::clearPopups();
        w.write(tmp.path("no/such/folder/file"));
        ui::test::clearAnswers();
        EXPECT_EQ(!w.silentWithoutFolder, anyErrorPopup());
        EXPECT_FALSE(fs::exists(tmp.path("no")));
    }
}

// For an old file and for a new name: the old file stays whole and a new
// name is left free (no empty file), and the report names the file and the
// system's reason.
TEST_F(ProgramWriters, AFullDiskLeavesEveryOldFileWholeAndSaysSo) {
    // Runs longer than the room a file's last disk block leaves, so that an
    // append does not fit in it.
    ul_length = 3000;
    for (int i = 0; i < ul_length; ++i) fp_output[i] = 0.25f * float(i);
    SetModValues();
    for (const Writer& w : writers())
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(w.what) + (existed ? ", over an old file" : ", under a new name"));
            const std::string folder = tmp.path("disk");
            {
                testing::FullDisk disk(folder, 1);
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
TEST_F(ProgramWriters, EveryWriterKeepsTheOwnerGroupModeAndAttributesOfItsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the administrator may save a file of another user as that user's";
    const std::string target = tmp.path("owned.txt");
    bool attributes = true;
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        writeOnce(w, target);
        ASSERT_EQ(0, ::chown(target.c_str(), 1234, 2345));
        ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
        attributes = attributes && ::setxattr(target.c_str(), "user.note", "kept", 4, 0) == 0;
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
    }
    if (!attributes) std::cout << "[ NOTE     ] extended attributes not checked: the scratch folder takes none\n";
}

// A member of a shared file's group saves it with every writer: the group
// and the mode stay; where the file was replaced (not appended to) its owner
// becomes the member's, and a warning says so, naming the file.
TEST_F(ProgramWriters, EveryWriterSavingASharedFileKeepsItsGroupAndSaysWhenTheOwnerChanged) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the administrator to act as two users";
    ASSERT_EQ(0, ::chmod(tmp.dir().c_str(), 0777));
    const std::string target = tmp.path("shared.txt");
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        writeOnce(w, target);
        ASSERT_EQ(0, ::chown(target.c_str(), 1234, 2345));
        ASSERT_EQ(0, ::chmod(target.c_str(), 0660));
        const auto before = fs::last_write_time(target);
        const auto said = testing::runAsUser(4321, {4321, 2345}, [&] {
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
}

// A writable file in a folder the user may not write: an appending writer
// adds to it in place; every other writer, which saves through a new file
// beside the old one, cannot, and says why, naming the file.
TEST_F(ProgramWriters, EveryWriterSaysWhyAFileInAFolderItMayNotWriteToIsNotReplaced) {
    const std::string folder = tmp.path("closed");
    fs::create_directory(folder);
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0777));
    const std::string target = folder + "/file.txt";
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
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
        const std::optional<std::string> said = ::geteuid() == 0 ? testing::runAsUser(65534, {65534}, work) : work();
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
}

}  // namespace
}  // namespace ivale
