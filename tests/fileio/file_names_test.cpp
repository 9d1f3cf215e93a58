// Derived file names change the extension of the last path component only.
#include <gtest/gtest.h>

#include "fileio/file_names.h"

namespace ivale {
namespace {

// Each case pairs a path and an extension with the name expected; a dot in a folder name such as
// run.2 is not taken for an extension, and an extension given with its leading dot gets no second
// one.
TEST(DerivedFileName, ReplacesTheExtensionOfTheLastComponentOnly) {
    struct Case {
        const char* path;
        const char* extension;
        const char* expected;
    };
    for (const Case& c : {Case{"/data/cell.abf", "tbl", "/data/cell.tbl"},
                          Case{"/data/run.2/cell.abf", ".res", "/data/run.2/cell.res"},
                          Case{"/data/run.2/cell", "tbl", "/data/run.2/cell.tbl"},
                          Case{"/data/cell.v1.abf", "var", "/data/cell.v1.var"},
                          Case{"./cell.abf", "txt", "./cell.txt"},
                          Case{"cell", "fit", "cell.fit"}}) {
        // The path after the check names the failing case.
        EXPECT_EQ(c.expected, derivedFileName(c.path, c.extension)) << c.path;
    }
}

}  // namespace
}  // namespace ivale
