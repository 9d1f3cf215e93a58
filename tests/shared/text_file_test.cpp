// The exports' text file on a full disk: the old file stays whole, no
// temporary file stays behind, and the failure is told.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/ui_test.h"
#include "shared/text_file.h"
#include "tests/files/files_test_util.h"
#include "tests/files/write_failures.h"

namespace ivale {
namespace {

TEST(TextFile, AFullDiskKeepsTheOldFileWholeAndSaysSo) {
    testing::TempFolder tmp;
    const std::string folder = tmp.path("disk");
    testing::FullDisk disk(folder, 1);
    SCOPED_TRACE(disk.kind());
    const std::string old(300, 'o');
    const std::string big(20000, 'n');
    const std::string exported = folder + "/exported.txt";
    std::ofstream(exported) << old;
    disk.fill();

    testing::resetHeadless();
    TextFile t(exported, "w");
    ASSERT_TRUE(t);
    std::fputs(big.c_str(), t.get());
    const bool tOk = t.close();
    disk.release();

    EXPECT_FALSE(tOk);
    EXPECT_EQ("! File error", ui::test::lastPopup().title);
    EXPECT_EQ(old, testing::readText(exported));
    EXPECT_EQ(std::vector<std::string>{"exported.txt"}, disk.names());
}

}  // namespace
}  // namespace ivale
