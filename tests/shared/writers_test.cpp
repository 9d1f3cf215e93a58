// The parameter-file save on the safe-write path (tests/writer_checks.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/interface_state.h"
#include "shared/parameter_commands.h"
#include "tests/writer_checks.h"

namespace ivale {
namespace {

using testing::nameInto;
using testing::ProgramWriters;
using testing::Writer;

// The path is put into cfgfilename before the call because write_parameters takes no path and
// saves under that name.
std::vector<Writer> sharedWriters() {
    return {{"parameter file", [](const std::string& p) { nameInto(cfgfilename, p); write_parameters(); }}};
}

// Runs every ProgramWriters check once for each writer in this list, naming each instance with
// writerName.
INSTANTIATE_TEST_SUITE_P(Shared, ProgramWriters, ::testing::ValuesIn(sharedWriters()), testing::writerName);

}  // namespace
}  // namespace ivale
