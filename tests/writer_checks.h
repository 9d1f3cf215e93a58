// Every writer of the program on the one safe-write path: through links, on
// devices, read-only files, full disks, long names, missing folders, files of
// other users and folders it may not write. The checks are written once here
// (writer_checks.cpp); each folder's tests give its own writers:
//     INSTANTIATE_TEST_SUITE_P(Core, ProgramWriters, ::testing::ValuesIn(coreWriters()), writerName);
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/files/panels_fixture.h"

namespace ivale::testing {

// A writer of the program, writing its file to `path`.
struct Writer {
    const char* what;
    std::function<void(const std::string& path)> write;
    bool silentWithoutFolder = false;   // the waveform-fit results end silently then
};

// The test's name of a writer: its words run together ("ASCII data, ATF"
// is ASCIIDataATF); and the writer as a test's parameter is shown by what it
// writes.
std::string writerName(const ::testing::TestParamInfo<Writer>& info);
void PrintTo(const Writer& writer, std::ostream* out);

// `path` as the name a writer takes from the program's state.
void nameInto(char* buffer, const std::string& path);

// The dialog's answer `path`, and yes to the question whether to replace the
// file there (a refused or new file is not asked about; the test clears the
// answer left).
void queueFileReplacing(const std::string& path);

// The program's panels and state with something for every writer to write:
// a trace and its stimulus, a dwell-time list and latencies.
class ProgramWriters : public PanelsTest, public ::testing::WithParamInterface<Writer> {
protected:
    void SetUp() override;
};

}  // namespace ivale::testing
