// What the commands that read, load and save change of the program, by name:
// the trace and its grid, the data file, the stimulus, the slots, the dwell
// lists and their 2-D histograms, the variance and spectrum points, the
// dose-response points and
// their fit, the current-voltage table, the results table and the file
// names. A copy taken before a command is compared with one taken after it.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace ivale {

using ProgramState = std::map<std::string, std::string>;

ProgramState programState();

// Names of what differs, with both values ("" when nothing does).
std::string differences(const ProgramState& before, const ProgramState& after);

// A 64-bit hash of the first samples of each of `rows` rows of `length`
// floats: a command writes its samples from the start of a row, so one that
// changed anything changed these.
std::string hashOf(const float* values, std::size_t length, std::size_t rows = 1);

}  // namespace ivale
