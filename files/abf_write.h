// Writing traces as ABF 1.x files made from a template header: a gap-free
// file of float samples, and one more episode appended to an episodic file.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

// Samples to write: `count` floats at intervalMs, in the unit named by
// `unit`, the channel's unit text (at most 8 characters, trace_units.h).
struct AbfSamples {
    const float* values = nullptr;
    int count = 0;
    float intervalMs = 0;
    std::string unit = "pA";
};

// Whether a header can serve as the template of a written file (or is one
// that this program wrote); `why` says what is wrong when not.
bool abfTemplateUsable(const std::vector<unsigned char>& header, std::string& why);

// Reads and checks the template header at path (`name` is how the message
// of a missing file names it).
ReadResult readAbfTemplateFile(const std::string& path, const std::string& name, std::vector<unsigned char>& header);

// Writes a new file (or replaces one) from the template: `mode` is
// abf::MODE_GAP_FREE (the samples as one recording) or abf::MODE_EPISODIC
// (the samples as its first episode). Written whole or not at all.
WriteResult writeAbfFile(const std::string& path, std::vector<unsigned char> header, std::int16_t mode,
                         const AbfSamples& samples);

// Appends the samples as one more episode to an episodic float file of one
// channel written this way whose episodes have as many samples, the same
// sample interval and the same unit (an episode never takes another's
// interval or unit); any other file is refused and left untouched, as is the
// file after a failed write.
// `samples` is asked once the file's header has been checked (a count of 0
// writes nothing and says nothing).
WriteResult appendAbfEpisode(const std::string& path, const std::function<AbfSamples()>& samples);

// Date and time fields of the header for a local time.
std::int32_t abfDateOf(const std::tm& t);
std::int32_t abfTimeOf(const std::tm& t);

}  // namespace ivale
