// The writers of the waveform fit on the safe-write path
// (tests/writer_checks.h): the fit list and the fit results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/writer_checks.h"
#include "wavefit/fit_list_commands.h"
#include "wavefit/fit_results_file.h"

namespace ivale {
namespace {

using testing::ProgramWriters;
using testing::queueFileReplacing;
using testing::Writer;

std::vector<Writer> waveFitWriters() {
    return {
        {"fit list", [](const std::string& p) { queueFileReplacing(p); ExportFittingListFile(); }},
        {"waveform-fit results", [](const std::string& p) { queueFileReplacing(p); exportwavefit(3); }, true},
    };
}

INSTANTIATE_TEST_SUITE_P(WaveFit, ProgramWriters, ::testing::ValuesIn(waveFitWriters()), testing::writerName);

}  // namespace
}  // namespace ivale
