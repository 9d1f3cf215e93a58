// Stimulus files: the binary file of all seven profiles (*.stm) and the
// one-column ASCII file of one profile.
//
// Binary layout (little-endian): float32 sample interval in ms, int32 n
// samples per profile, then profiles 0 (voltage, V) to 6 (drug 6, M) of n
// float32 each. ASCII layout: the interval on line 1, then one value per line
// of one profile.
//
// Every reader checks the whole file before it hands anything back: an
// empty, truncated or oversized file, or one with a field that is not a
// number, is refused with its reason. Every writer writes a temporary file
// and puts it in place only when it was written completely.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

// A binary stimulus file as read, checked whole: its interval, its samples
// per profile n and the 7 profiles of n samples, profile after profile.
struct StimulusRead {
    float interval = 0;
    int n = 0;
    std::vector<float> values;
    int fileSamples = 0;   // samples per profile in the file: more than n when only its start was taken
};

// Reads the binary stimulus file at path into `out`; a profile longer than
// `capacity` is refused with the "! Error" text `tooLarge`.
ReadResult readBinaryStimulus(const std::string& path, int capacity, const char* tooLarge, StimulusRead& out);
// The same check of the whole file, but of a file whose profiles are longer
// than `capacity` only the first `capacity` samples of each profile are
// taken (out.n), for a store that never uses more.
ReadResult readBinaryStimulusStart(const std::string& path, int capacity, StimulusRead& out);

// A one-column stimulus file as read: its interval and its values.
struct AsciiStimulus {
    float interval = 0;
    std::vector<float> values;
};
// Reads a one-column stimulus file: the interval, then at most len values
// (and never more than a trace holds).
ReadResult readAsciiStimulus(const std::string& path, int len, AsciiStimulus& out);

// Writes the first n samples of the 7 profiles at intervalMs.
WriteResult writeBinaryStimulus(const std::string& path, float intervalMs, const float* const* profiles, int n);
// Writes one profile of n samples at intervalMs as a one-column file.
WriteResult writeAsciiStimulus(const std::string& path, float intervalMs, const float* profile, int n);

// Limits of a sample interval taken from a stimulus file, ms.
constexpr float MIN_STIM_INTERVAL_MS = 1e-6f;
constexpr float MAX_STIM_INTERVAL_MS = 1e6f;

}  // namespace ivale
