// ABF access library: one current ABF file at a time behind 15 plain exported
// functions. Every function returns 1 on success and 0 on failure; the caller
// owns every buffer and out-value. Every function that takes a handle first
// makes that handle's file the current one (closing the file that was current
// before); a handle that cannot be made current gives 0 and writes nothing.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define SWEEPIO_EXPORT __attribute__((visibility("default")))
#else
#define SWEEPIO_EXPORT
#endif

// Opens a file for reading and makes it current. *maxSamples: the largest
// number of samples one ReadSweepData of one channel delivers (the size the
// caller's sweep buffer needs); *maxSweeps: the number of sweeps, numbered
// from 1. Gap-free recordings come as consecutive sweeps of up to 16384
// samples per channel. The file that was current before stays open.
SWEEPIO_EXPORT int OpenABFFile(const char* name, int* handle, unsigned* maxSamples,
                               unsigned* maxSweeps);
// Number of samples in the file's sweeps, all channels together.
SWEEPIO_EXPORT int GetActualSamples(int handle, int* count);
// Start of a sweep, in ms from the start of the recording.
SWEEPIO_EXPORT int GetSweepStartTime(int handle, int channel, unsigned sweep, double* ms);
// Duration of a sweep in ms.
SWEEPIO_EXPORT int GetSweepDuration(int handle, unsigned sweep, double* ms);
// Duration of the recording in ms (from the first sweep's start to the last
// sweep's end); the second argument is not used.
SWEEPIO_EXPORT int GetFileDuration(int handle, int unused, double* ms);
// One channel of one sweep (from 1) as floats in the channel's user units;
// the buffer must hold *maxSamples of OpenABFFile; *count receives the number
// of samples delivered.
SWEEPIO_EXPORT int ReadSweepData(int handle, int channel, unsigned sweep, float* buffer,
                                 unsigned* count);
// Samples per channel of a sweep (*samples) and the position of its first
// sample in samples per channel from the start of the data (*position).
SWEEPIO_EXPORT int GetSweepSamples(int handle, unsigned sweep, unsigned* samples,
                                   unsigned* position);
// Closes the file; the current-file record keeps its values.
SWEEPIO_EXPORT int CloseABFFile(int handle);
// Number of A/D channels sampled.
SWEEPIO_EXPORT int GetNumChannels(int handle, short* count);
// Factor and shift from raw A/D counts to user units of a channel
// (user value = counts x factor + shift).
SWEEPIO_EXPORT int GetChannelGain(int handle, int channel, float* factor, float* shift);
// 1 when the named file is an ABF file this library reads; *dataFormat: 0
// two-byte integer samples, 1 four-byte floating-point samples. Needs no open
// file and leaves the current file as it was.
SWEEPIO_EXPORT int IsABFFile(const char* name, int* dataFormat);
// Gains of a channel, the A/D range (V) and resolution (counts), and the
// sample interval in us between two consecutive stored samples (all channels
// multiplexed: one channel's interval is this times the channel count).
SWEEPIO_EXPORT int GetADIntervals(int handle, int channel, float* instrumentGain,
                                  float* programmableGain, float* signalGain,
                                  float* gainMultiplier, float* adcRange, int* adcResolution,
                                  float* interval);
// The channel's unit text into a buffer of at least 8 bytes: at most 8
// characters, NUL-filled when shorter, not terminated when 8 long.
SWEEPIO_EXPORT int GetADUnits(int handle, int channel, char* units);
// Number of sweeps recorded.
SWEEPIO_EXPORT int GetActualEpisodes(int handle, int* count);
// Recording mode: 3 gap-free, 5 episodic; other values other modes.
SWEEPIO_EXPORT int GetOperationMode(int handle, short* mode);

#ifdef __cplusplus
}
#endif
