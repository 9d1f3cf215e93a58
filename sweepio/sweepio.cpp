// ABF access library: one current ABF file at a time, plain exported functions.
//
// The library keeps one header record and the handle of the file whose header
// the record holds (the current file). Every export that takes a handle first
// makes that file current; doing so closes the file that was current before,
// so at most one file is in use at a time. Nothing is allocated for the
// caller and no message is shown: failures are reported by the result 0.
#include "sweepio/sweepio.h"

#include <cstring>

#include "platform/abffio/abffio.h"

namespace abf = ivale::abffio;

namespace {

// The header record of the current file and its handle.
unsigned char ABFHeaderRecord[abf::rec::kSize];
int CurrentFileHandle = 0;

// Gap-free recordings are delivered in sweeps of this many samples per channel.
constexpr unsigned kGapFreeSweepRequest = 16384;

// The record is set up when the library is loaded, before any export runs.
struct RecordInit {
    RecordInit() { abf::initRecord(ABFHeaderRecord); }
} const recordInit;

bool validChannel(int channel) { return channel >= 0 && channel < abf::kMaxChannels; }

// Makes `handle` the current file: closes the file that was current and loads
// the header of the given one; when that fails the given file is closed too
// and no file is current.
bool MakeFileCurrent(int handle) {
    if (handle == CurrentFileHandle) return true;
    int error = 0;
    abf::close(CurrentFileHandle, &error);
    error = 0;
    if (!abf::loadHeader(handle, ABFHeaderRecord, &error)) {
        abf::close(handle, &error);
        CurrentFileHandle = 0;
        return false;
    }
    CurrentFileHandle = handle;
    return true;
}

}  // namespace

extern "C" {

int OpenABFFile(const char* name, int* handle, unsigned* maxSamples, unsigned* maxSweeps) {
    if (!name || !handle || !maxSamples || !maxSweeps) return 0;
    *maxSamples = kGapFreeSweepRequest;
    *maxSweeps = 0;
    int error = 0;
    int newHandle = 0;
    if (!abf::openRead(name, &newHandle, 0, ABFHeaderRecord, maxSamples, maxSweeps, &error))
        return 0;
    *handle = newHandle;
    CurrentFileHandle = newHandle;
    return 1;
}

int GetActualSamples(int handle, int* count) {
    if (!count || !MakeFileCurrent(handle)) return 0;
    *count = static_cast<int>(abf::samplesRecorded(handle));
    return 1;
}

int GetSweepStartTime(int handle, int channel, unsigned sweep, double* ms) {
    if (!ms || !MakeFileCurrent(handle)) return 0;
    int error = 0;
    return abf::sweepStartTime(handle, ABFHeaderRecord, channel, sweep, ms, &error) ? 1 : 0;
}

int GetSweepDuration(int handle, unsigned sweep, double* ms) {
    if (!ms || !MakeFileCurrent(handle)) return 0;
    int error = 0;
    return abf::sweepDuration(handle, ABFHeaderRecord, sweep, ms, &error) ? 1 : 0;
}

int GetFileDuration(int handle, int /*unused*/, double* ms) {
    if (!ms || !MakeFileCurrent(handle)) return 0;
    int error = 0;
    return abf::fileDuration(handle, ABFHeaderRecord, ms, &error) ? 1 : 0;
}

int ReadSweepData(int handle, int channel, unsigned sweep, float* buffer, unsigned* count) {
    if (!buffer || !count || !MakeFileCurrent(handle)) return 0;
    int error = 0;
    return abf::readChannel(handle, ABFHeaderRecord, channel, sweep, buffer, count, &error) ? 1 : 0;
}

int GetSweepSamples(int handle, unsigned sweep, unsigned* samples, unsigned* position) {
    if (!samples || !position || !MakeFileCurrent(handle)) return 0;
    int error = 0;
    if (!abf::sweepSamplePosition(handle, ABFHeaderRecord, sweep, position, &error)) return 0;
    error = 0;
    return abf::sweepSampleCount(handle, ABFHeaderRecord, sweep, samples, &error) ? 1 : 0;
}

int CloseABFFile(int handle) {
    return abf::close(handle, nullptr) ? 1 : 0;
}

int GetNumChannels(int handle, short* count) {
    if (!count || !MakeFileCurrent(handle)) return 0;
    *count = abf::recordInt16(ABFHeaderRecord, abf::rec::kNumChannels);
    return 1;
}

int GetChannelGain(int handle, int channel, float* factor, float* shift) {
    if (!factor || !shift || !validChannel(channel) || !MakeFileCurrent(handle)) return 0;
    abf::channelFactors(ABFHeaderRecord, channel, factor, shift);
    return 1;
}

int IsABFFile(const char* name, int* dataFormat) {
    if (!name) return 0;
    int format = 0;
    int error = 0;
    if (!abf::isAbfFile(name, &format, &error)) return 0;
    if (dataFormat) *dataFormat = format;
    return 1;
}

int GetADIntervals(int handle, int channel, float* instrumentGain, float* programmableGain,
                   float* signalGain, float* gainMultiplier, float* adcRange, int* adcResolution,
                   float* interval) {
    if (!instrumentGain || !programmableGain || !signalGain || !gainMultiplier || !adcRange ||
        !adcResolution || !interval || !validChannel(channel) || !MakeFileCurrent(handle))
        return 0;
    const unsigned char* r = ABFHeaderRecord;
    *instrumentGain = abf::recordFloat(r, abf::rec::kInstrumentScale + 4 * channel);
    *programmableGain = abf::recordFloat(r, abf::rec::kProgrammableGain + 4 * channel);
    *signalGain = abf::recordFloat(r, abf::rec::kSignalGain + 4 * channel);
    *gainMultiplier = abf::recordInt16(r, abf::rec::kTelegraphEnable + 2 * channel) != 0
                          ? abf::recordFloat(r, abf::rec::kTelegraphGain + 4 * channel)
                          : 1.0f;
    *adcRange = abf::recordFloat(r, abf::rec::kADCRange);
    *adcResolution = abf::recordInt32(r, abf::rec::kADCResolution);
    *interval = abf::recordFloat(r, abf::rec::kSampleInterval);
    return 1;
}

int GetADUnits(int handle, int channel, char* units) {
    if (!units || !validChannel(channel) || !MakeFileCurrent(handle)) return 0;
    const char* field =
        reinterpret_cast<const char*>(ABFHeaderRecord + abf::rec::kUnits + 8 * channel);
    std::size_t n = 0;
    while (n < 8 && field[n] != '\0') ++n;
    std::memcpy(units, field, n);
    std::memset(units + n, 0, 8 - n);
    return 1;
}

int GetActualEpisodes(int handle, int* count) {
    if (!count || !MakeFileCurrent(handle)) return 0;
    *count = static_cast<int>(abf::sweepsRecorded(handle));
    return 1;
}

int GetOperationMode(int handle, short* mode) {
    if (!mode || !MakeFileCurrent(handle)) return 0;
    *mode = abf::recordInt16(ABFHeaderRecord, abf::rec::kOperationMode);
    return 1;
}

}  // extern "C"
