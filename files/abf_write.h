// Writing traces as ABF 1.x files made from the template file beside the
// program (abf::WRITER_TEMPLATE): a gap-free file of fp_output, and one more
// episode appended to an episodic file.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace ivale {

// Writes fp_output (ul_length samples, after reading the main panel's
// settings) to datafilename as a gap-free ABF file of float samples. The
// argument is not used. The file is written in full or not at all (a failure
// is reported and leaves an existing file as it was). True when written.
bool stfilewrite32(float* trace);

// Appends fp_output (ul_length samples) to path as one more episode, creating
// path from the template when it does not exist. An existing file must be an
// episodic float file of one channel written this way whose episodes have
// ul_length samples; any other file is refused with a message and left
// untouched, as is the file after a failed write. Returns 0 when the episode
// was saved, -1 otherwise. The first argument is not used.
int ABFappend32(float* trace, const char* path);

// The template header from the program's folder, checked; false (after a
// message) when it is missing or not a usable template.
bool readAbfTemplate(const std::string& name, std::vector<unsigned char>& header);

// Date and time fields of the header for a local time.
std::int32_t abfDateOf(const std::tm& t);
std::int32_t abfTimeOf(const std::tm& t);

}  // namespace ivale
