// The writers of traces and stimuli on the safe-write path
// (tests/writer_checks.h): text and ATF traces, the autosave append, the
// binary and text stimulus files, the ABF trace and the ABF autosave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stimulus_file_commands.h"
#include "core/trace_writes.h"
#include "platform/ui/ui_test.h"
#include "shared/interface_state.h"
#include "shared/traces.h"
#include "tests/writer_checks.h"

namespace ivale {
namespace {

using testing::nameInto;
using testing::ProgramWriters;
using testing::Writer;

std::vector<Writer> coreWriters() {
    return {
        {"ASCII data, one column", [](const std::string& p) { ui::test::queueNo(); asciidatawrite(p.c_str()); }},
        {"ASCII data, ATF", [](const std::string& p) { ui::test::queueYes(); asciidatawrite(p.c_str()); }},
        {"autosave append", [](const std::string& p) { autoasciidatawrite(p.c_str()); }},
        {"binary stimulus", [](const std::string& p) { nameInto(stimulusfilename, p); binarystimwrite(600); }},
        {"ASCII stimulus", [](const std::string& p) { stimasciiwrite(p.c_str(), 600); }},
        {"ABF trace", [](const std::string& p) { nameInto(datafilename, p); stfilewrite32(fp_output); }},
        {"ABF autosave", [](const std::string& p) { ABFappend32(fp_output, p.c_str()); }},
    };
}

INSTANTIATE_TEST_SUITE_P(Core, ProgramWriters, ::testing::ValuesIn(coreWriters()), testing::writerName);

}  // namespace
}  // namespace ivale
