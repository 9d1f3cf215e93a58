// A recording read from a data file for the trace, as commands that take one
// build it aside, put it in place in their commit and show it afterwards
// (shared/whole_command.h): File > Read Data, the read buttons, a table
// file's data file.
#pragma once

#include <optional>
#include <string>

#include "fileio/read_result.h"
#include "files/trace_read.h"
#include "shared/whole_command.h"

namespace ivale {

struct RecordingAside {
    std::string path;
    TraceRead trace;
    ReadResult result;   // its notes (a file longer than the trace), told once it is shown
};

// Episode `episode` of the file at `path` read aside (a text file after the
// import question), corrected when the automatic correction is on. Nothing
// when it was not read: a refused file is told (`unopened` says whether it
// did not open at all), a cancelled question is not.
std::optional<RecordingAside> readRecordingAside(const std::string& path, int episode, bool* unopened = nullptr);
// The recording is the trace, its file the data file, the episode shown
// `episode`. Cannot fail.
void placeRecording(const RecordingAside& r, int episode) noexcept;
// Shows it: the data file's boxes, the trace's grid, descriptors and
// correction, and the notes of its read.
void showRecording(const RecordingAside& r);

// What memory running out in the read of a data file left.
std::string recordingWords(MemoryEnd end, const std::string& path);

}  // namespace ivale
