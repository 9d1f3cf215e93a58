// File-menu and autosave commands that write the output trace: as ASCII or
// ATF text, and as ABF 1.x files made from the template beside the program
// (abf::WRITER_TEMPLATE).
#pragma once

#include <string>
#include <vector>

namespace ivale {

// Writes fp_output (the trace held: its length, at its sample interval) to
// path, asking whether to use ATF.
// True when the file was written whole.
bool asciidatawrite(const char* path);
// Appends fp_output to path as one block (ATF rows of the adaptive
// Runge-Kutta points when RK5_DATA is 2, else the interval line and values).
// True when the block was written.
bool autoasciidatawrite(const char* path);

// Writes fp_output (the trace held: its samples at its sample interval,
// after reading the main panel's settings) to path as a gap-free ABF file of
// float samples. The file is
// written in full or not at all (a failure is reported and leaves an
// existing file as it was). True when written.
bool writeTraceAsAbf(const std::string& path);
// writeTraceAsAbf to the current data file (datafilename); the argument is
// not used.
bool stfilewrite32(float* trace);

// Appends fp_output (the trace held) to path as one more episode, creating
// path from the template when it does not exist. An existing file must be an
// episodic float file of one channel written this way whose episodes have
// as many samples; any other file is refused with a message and left
// untouched, as is the file after a failed write. Returns 0 when the episode
// was saved, -1 otherwise. The first argument is not used.
int ABFappend32(const float* trace, const char* path);

// The template header from the program's folder, checked; false (after a
// message) when it is missing or not a usable template.
bool readAbfTemplate(const std::string& name, std::vector<unsigned char>& header);

}  // namespace ivale
