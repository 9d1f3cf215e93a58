// ABF 1.x file reader: the file library behind the sweepio companion library.
//
// Reads the published ABF 1.x layout (all fields little-endian): the 2048-byte
// header of files before version 1.6 and the 6144-byte header of later ones,
// gap-free and episodic recordings (fixed-length sweeps, or variable-length
// sweeps described by the synch array), 2-byte integer or 4-byte float
// samples, up to 16 multiplexed A/D channels. Integer samples are scaled to
// the channel's user units with the instrument scale factor and offset, the
// programmable gain, the signal-conditioner gain and offset and the
// telegraphed additional gain.
//
// Every file is checked when it is opened: a missing or wrong tag, a short
// header, absurd counts or offsets and a header that claims more samples than
// the file holds are refused with an error code, so later reads never leave
// the file's data area. Callers own every buffer.
//
// Each operation takes an optional `error` word that receives an AbfError
// (ABF_OK on success); the result is true on success. Memory running out
// goes on to the caller as std::bad_alloc (a file is never blamed for it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ivale::abffio {

// ---------------------------------------------------------------- errors
enum AbfError : int {
    ABF_OK = 0,
    ABF_ERR_OPEN = 1001,        // the file cannot be opened or read
    ABF_ERR_TOO_SHORT,          // shorter than an ABF 1.x header
    ABF_ERR_NOT_ABF,            // no "ABF " tag at byte 0
    ABF_ERR_VERSION,            // an ABF file, but not of version 1.x
    ABF_ERR_BAD_HEADER,         // a count, offset or factor out of its range
    ABF_ERR_TRUNCATED,          // the header claims more data than the file holds
    ABF_ERR_MODE,               // recording mode this reader does not know
    ABF_ERR_BAD_HANDLE,         // no open file has this handle
    ABF_ERR_BAD_CHANNEL,        // channel outside 0..15 or not sampled
    ABF_ERR_BAD_SWEEP,          // sweep number outside 1..sweeps
    ABF_ERR_READ,               // the data could not be read
    ABF_ERR_TOO_MANY_FILES,     // kMaxOpenFiles files are open already
    ABF_ERR_NULL_ARGUMENT,
};

// One line of text for an error code ("" for ABF_OK).
const char* errorText(int code);

// ---------------------------------------------------------------- limits
constexpr int kMaxChannels = 16;
constexpr int kMaxOpenFiles = 64;
constexpr std::size_t kOldHeaderSize = 2048;   // versions before 1.6
constexpr std::size_t kHeaderSize = 6144;      // versions 1.6 and later
constexpr std::size_t kBlockSize = 512;        // section pointers count blocks

// Recording modes of the operation-mode field.
enum OperationMode : int {
    MODE_VARIABLE_LENGTH = 1,   // event-driven, sweeps of the synch array's lengths
    MODE_FIXED_LENGTH = 2,      // event-driven, fixed-length sweeps
    MODE_GAP_FREE = 3,
    MODE_HIGH_SPEED_SCOPE = 4,
    MODE_EPISODIC = 5,
};

// Data formats.
enum DataFormat : int { FORMAT_INT16 = 0, FORMAT_FLOAT32 = 1 };

// ---------------------------------------------------------------- header record
// The header record the caller keeps between calls (byte-packed, little-endian
// fields). openRead and loadHeader fill it from the file; channelFactors reads
// it alone. c is the physical A/D channel, 0..15.
namespace rec {
constexpr std::size_t kSize = 6153;
constexpr std::size_t kFileVersion = 0;        // float32
constexpr std::size_t kOperationMode = 4;      // int16
constexpr std::size_t kDataFormat = 6;         // int16
constexpr std::size_t kHeaderVersion = 28;     // float32
constexpr std::size_t kNumChannels = 126;      // int16
constexpr std::size_t kSampleInterval = 128;   // float32, us between two stored samples
constexpr std::size_t kADCRange = 235;         // float32, volts (+-)
constexpr std::size_t kADCResolution = 243;    // int32, counts (+-)
constexpr std::size_t kTelegraphEnable = 695;  // int16 x 16
constexpr std::size_t kTelegraphGain = 759;    // float32 x 16
constexpr std::size_t kProgrammableGain = 1161;  // float32 x 16
constexpr std::size_t kInstrumentScale = 1353;   // float32 x 16
constexpr std::size_t kInstrumentOffset = 1417;  // float32 x 16
constexpr std::size_t kSignalGain = 1481;        // float32 x 16
constexpr std::size_t kSignalOffset = 1545;      // float32 x 16
constexpr std::size_t kUnits = 1929;             // char[8] x 16
constexpr std::size_t kRecordSize = 5651;        // int32, kSize
}  // namespace rec

// Sets a record to its initial state: zero bytes, versions 2.0, own size.
void initRecord(unsigned char* record);

// Little-endian field access on a record (or any byte buffer); the offset is
// the caller's responsibility (the record constants above).
float recordFloat(const unsigned char* record, std::size_t offset);
std::int16_t recordInt16(const unsigned char* record, std::size_t offset);
std::int32_t recordInt32(const unsigned char* record, std::size_t offset);

// ---------------------------------------------------------------- operations
// Opens a file for reading and fills the record. On entry *maxSamples is the
// sweep length (samples per channel) wanted for gap-free files (0: the whole
// recording is one sweep); on return it is the largest number of samples one
// readChannel delivers, and *sweeps the number of sweeps (numbered from 1).
// Gap-free recordings are cut into consecutive sweeps of that length (the
// last one shorter). `flags` is reserved (0).
bool openRead(const char* name, int* handle, unsigned flags, unsigned char* record,
              unsigned* maxSamples, unsigned* sweeps, int* error);

// True when the named file is an ABF 1.x file this reader accepts; *dataFormat
// becomes FORMAT_INT16 or FORMAT_FLOAT32. Opens nothing that stays open.
bool isAbfFile(const char* name, int* dataFormat, int* error);

bool close(int handle, int* error);

// Fills the record from the header of an open file.
bool loadHeader(int handle, unsigned char* record, int* error);

// One channel of one sweep as floats in user units. `buffer` must have room
// for the *maxSamples that openRead returned; *count receives the number of
// samples delivered (never more).
bool readChannel(int handle, const unsigned char* record, int channel, unsigned sweep,
                 float* buffer, unsigned* count, int* error);

// Samples per channel in one sweep.
bool sweepSampleCount(int handle, const unsigned char* record, unsigned sweep,
                      unsigned* count, int* error);
// Position of a sweep's first sample, in samples per channel from the start
// of the data.
bool sweepSamplePosition(int handle, const unsigned char* record, unsigned sweep,
                         unsigned* position, int* error);
// Start of a sweep in ms from the start of the recording.
bool sweepStartTime(int handle, const unsigned char* record, int channel, unsigned sweep,
                    double* ms, int* error);
// Duration of one sweep in ms.
bool sweepDuration(int handle, const unsigned char* record, unsigned sweep, double* ms,
                   int* error);
// Time from the start of the first sweep to the end of the last, in ms.
bool fileDuration(int handle, const unsigned char* record, double* ms, int* error);

// Number of sweeps and number of samples (all channels together) of an open
// file; 0 for a handle that is not open.
unsigned sweepsRecorded(int handle);
unsigned samplesRecorded(int handle);

// Factor and shift from raw A/D counts to user units of channel c
// (user value = counts x factor + shift), from the record alone.
bool channelFactors(const unsigned char* record, int channel, float* factor, float* shift);

// Number of files open now (tests).
int openFileCount();

}  // namespace ivale::abffio
