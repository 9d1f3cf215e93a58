// The main of the test programs that link the system: GoogleTest with the
// program fixture (tests/program_fixture.h).
#include <gtest/gtest.h>

#include "tests/program_fixture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ivale::testing::installProgramFixture();
    return RUN_ALL_TESTS();
}
