// The writers of the single-channel analysis on the safe-write path
// (tests/writer_checks.h): the two-column trace, the dwell-time export, the
// latency list and the corrected ABF file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/traces.h"
#include "singlechannel/dwell_list_files.h"
#include "singlechannel/pair_files.h"
#include "singlechannel/rscm.h"
#include "singlechannel/sc_exports.h"
#include "tests/writer_checks.h"

namespace ivale {
namespace {

using testing::ProgramWriters;
using testing::Writer;

std::vector<Writer> singleChannelWriters() {
    return {
        {"two columns", [](const std::string& p) { twocolumnasciiwrite(fp_output, fp_output, p.c_str(), 600); }},
        {"DWT export", [](const std::string& p) { ExportDWTFile(p.c_str()); }},
        {"latency list", [](const std::string& p) { exportlatencies(p.c_str()); }},
        {"corrected ABF", [](const std::string& p) { writeCorrectedABF(p, fp_output, 600, 0.1f, 1); }},
    };
}

INSTANTIATE_TEST_SUITE_P(SingleChannel, ProgramWriters, ::testing::ValuesIn(singleChannelWriters()),
                         testing::writerName);

}  // namespace
}  // namespace ivale
