// The QUB model export of the rate table on the safe-write path
// (tests/writer_checks.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ratetable/qub_model_commands.h"
#include "tests/writer_checks.h"

namespace ivale {
namespace {

using testing::ProgramWriters;
using testing::Writer;

std::vector<Writer> rateTableWriters() {
    return {{"QUB model", [](const std::string& p) { exportQubModel(p); }}};
}

INSTANTIATE_TEST_SUITE_P(RateTable, ProgramWriters, ::testing::ValuesIn(rateTableWriters()), testing::writerName);

}  // namespace
}  // namespace ivale
