// The one path every file is written through: links, devices, read-only
// files, full disks and long names. Each writer of the program is checked
// on it from its own folder's tests (tests/writer_checks.h).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fileio/safe_write.h"
#include "tests/files/other_user.h"
#include "tests/files/write_failures.h"
#include "tests/temp_folder.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
using testing::fullDiskReason;
using testing::namesIn;
using testing::noteOf;
using testing::readText;
using testing::statOf;
using testing::Stat;
using testing::TempFolder;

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

// A file where a folder belongs: the reason says that it is a file (a
// folder that is simply missing is said to be not there).
TEST(SafeWrite, AFolderThatIsAFileIsSaidToBeOne) {
    TempFolder tmp;
    const std::string file = tmp.writeText("afile", "a file where a folder belongs\n");
    const struct {
        const char* what;
        std::string path, reason;
    } cases[] = {
        {"the folder is a file", tmp.path("afile/x.txt"), "the folder " + file + " is a file, not a folder"},
        {"a folder above it is a file", tmp.path("afile/sub/x.txt"),
         "the folder " + tmp.path("afile/sub") + " is not there: " + file + " is a file, not a folder"},
        {"the folder is missing", tmp.path("none/x.txt"), "the folder " + tmp.path("none") + " is not there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReplacingFile replacing(c.path, "w");
        EXPECT_FALSE(replacing.isOpen());
        EXPECT_EQ(replacing.error(), c.reason);
        AppendingFile appending(c.path);
        EXPECT_FALSE(appending.isOpen());
        EXPECT_EQ(appending.error(), c.reason);
    }
    EXPECT_EQ("a file where a folder belongs\n", readText(file));
    EXPECT_EQ((std::vector<std::string>{"afile"}), namesIn(tmp.dir()));
}

// The old file stays whole, no temporary file stays behind, and the failure
// is told: for the replacing path and the appending path (cut back to its
// old length). The exports' text file: tests/shared/text_file_test.cpp.
TEST(SafeWrite, AFullDiskKeepsTheOldFileWhole) {
    TempFolder tmp;
    const std::string folder = tmp.path("disk");
    testing::FullDisk disk(folder, 1);
    SCOPED_TRACE(disk.kind());
    const std::string old(300, 'o');
    const std::string big(20000, 'n');
    const std::string replaced = folder + "/replaced.txt", appended = folder + "/appended.txt";
    for (const std::string& p : {replaced, appended}) std::ofstream(p) << old;
    disk.fill();

    ReplacingFile r(replaced, "w");
    ASSERT_TRUE(r.isOpen());
    r.printf("%s", big.c_str());
    const bool rOk = r.commit();
    AppendingFile a(appended);
    ASSERT_TRUE(a.isOpen());
    a.printf("%s", big.c_str());
    const bool aOk = a.commit();
    disk.release();

    EXPECT_FALSE(rOk);
    EXPECT_FALSE(r.error().empty());
    EXPECT_FALSE(aOk);
    EXPECT_FALSE(a.error().empty());
    for (const std::string& p : {replaced, appended}) EXPECT_EQ(old, readText(p)) << p;
    EXPECT_EQ((std::vector<std::string>{"appended.txt", "replaced.txt"}), disk.names());
}

// Files committed together replace their targets together: when the second
// cannot replace its target (its temporary file taken away after it was
// written, so that its renaming fails), the first target is put back as it
// was, a target that was not there is not there, and no temporary is left.
// When nothing fails, both targets hold the new text.
TEST(SafeWrite, FilesCommittedTogetherReplaceTheirTargetsTogetherOrNotAtAll) {
    TempFolder tmp;
    for (const bool firstThere : {true, false}) {
        SCOPED_TRACE(firstThere ? "both targets there" : "the first target new");
        const std::string first = tmp.path("pair.o3d"), second = tmp.path("pair.c3d");
        fs::remove(first);
        if (firstThere) std::ofstream(first) << "old first\n";
        std::ofstream(second) << "old second\n";
        auto pair = [&](bool takeSecondsTemporary) {
            ReplacingFile a(first, "w"), b(second, "w");
            EXPECT_TRUE(a.isOpen() && b.isOpen());
            a.printf("new first\n");
            b.printf("new second\n");
            if (takeSecondsTemporary)
                for (const std::string& name : namesIn(tmp.dir()))
                    if (name.rfind(".pair.c3d", 0) == 0) fs::remove(tmp.path(name));
            ReplacingFile* both[] = {&a, &b};
            const int failed = commitTogether(both, 2);
            if (failed >= 0) EXPECT_FALSE(both[failed]->error().empty());
            return failed;
        };
        EXPECT_EQ(pair(true), 1);
        if (firstThere)
            EXPECT_EQ(readText(first), "old first\n");
        else
            EXPECT_FALSE(fs::exists(first));
        EXPECT_EQ(readText(second), "old second\n");
        for (const std::string& name : namesIn(tmp.dir())) EXPECT_NE(name.front(), '.') << name;

        EXPECT_EQ(pair(false), -1);
        EXPECT_EQ(readText(first), "new first\n");
        EXPECT_EQ(readText(second), "new second\n");
        for (const std::string& name : namesIn(tmp.dir())) EXPECT_NE(name.front(), '.') << name;
    }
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

}  // namespace
}  // namespace ivale
