// ABF 1.x file reader. See abffio.h.
#include "platform/abffio/abffio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ivale::abffio {

namespace {

// ---------------------------------------------------------------- on-disk layout
// Byte offsets of the ABF 1.x header fields this reader uses.
namespace disk {
// Each offset is where a little-endian field starts in the header bytes that parseHeader reads;
// the trailing note gives its type. Per-channel tables are indexed by physical channel number,
// stepping by the element size.
constexpr std::size_t kSignature = 0;            // "ABF "
constexpr std::size_t kFileVersion = 4;          // float32
constexpr std::size_t kOperationMode = 8;        // int16
constexpr std::size_t kActualAcqLength = 10;     // int32, samples of all channels
constexpr std::size_t kNumPointsIgnored = 14;    // int16
constexpr std::size_t kActualEpisodes = 16;      // int32
constexpr std::size_t kHeaderVersion = 32;       // float32
constexpr std::size_t kDataSectionPtr = 40;      // int32, blocks
constexpr std::size_t kSynchArrayPtr = 92;       // int32, blocks
constexpr std::size_t kSynchArraySize = 96;      // int32, entries
constexpr std::size_t kDataFormat = 100;         // int16
constexpr std::size_t kADCNumChannels = 120;     // int16
constexpr std::size_t kADCSampleInterval = 122;  // float32, us
constexpr std::size_t kSynchTimeUnit = 130;      // float32, us (0: samples)
constexpr std::size_t kNumSamplesPerEpisode = 138;  // int32, all channels
constexpr std::size_t kADCRange = 244;           // float32
constexpr std::size_t kADCResolution = 252;      // int32
constexpr std::size_t kAutosampleEnable = 262;   // int16 (headers before 1.6)
constexpr std::size_t kAutosampleADCNum = 264;   // int16
constexpr std::size_t kAutosampleAdditGain = 268;  // float32
constexpr std::size_t kADCSamplingSeq = 410;     // int16 x 16
constexpr std::size_t kADCUnits = 602;           // char[8] x 16
constexpr std::size_t kADCProgrammableGain = 730;  // float32 x 16
constexpr std::size_t kInstrumentScaleFactor = 922;
constexpr std::size_t kInstrumentOffset = 986;
constexpr std::size_t kSignalGain = 1050;
constexpr std::size_t kSignalOffset = 1114;
constexpr std::size_t kTelegraphEnable = 4512;   // int16 x 16 (6144-byte header)
constexpr std::size_t kTelegraphAdditGain = 4576;  // float32 x 16
}  // namespace disk

// Headers at or above this version carry the full telegraph table; the comparison subtracts 1e-4
// so a stored float just under 1.6 still counts.
constexpr float kExtendedHeaderVersion = 1.6f;
// Upper bound on the stored sample interval in microseconds; larger values are rejected as a bad
// header.
constexpr double kMaxSampleIntervalUs = 1e9;

// ---------------------------------------------------------------- byte access
std::uint32_t le32(const unsigned char* p) {
    // Assembles the value byte by byte, least significant first, so the result does not depend on
    // the host's byte order.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::int16_t getI16(const unsigned char* p) {
    // Going through uint16 keeps the bit pattern, so the bytes FF FF read as -1.
    return static_cast<std::int16_t>(std::uint16_t(p[0]) | (std::uint16_t(p[1]) << 8));
}
std::int32_t getI32(const unsigned char* p) { return static_cast<std::int32_t>(le32(p)); }
// Copies the bit pattern with memcpy rather than a pointer cast, the defined way in C++ to
// reinterpret four bytes as a float.
float getF32(const unsigned char* p) {
    std::uint32_t bits = le32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
// The put helpers write the same little-endian layout the get helpers read, so recordFloat and its
// siblings return what fillRecord stored.
void putI16(unsigned char* p, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}
void putI32(unsigned char* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}
void putF32(unsigned char* p, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putI32(p, static_cast<std::int32_t>(bits));
}

// ---------------------------------------------------------------- parsed header
struct Header {
    float fileVersion = 0;
    float headerVersion = 0;
    int mode = 0;
    int dataFormat = 0;
    int numChannels = 0;
    float sampleInterval = 0;        // us between two stored (multiplexed) samples
    float synchTimeUnit = 0;
    float adcRange = 0;
    std::int32_t adcResolution = 0;
    // Maps multiplex slot k to the physical channel sampled there; slots past numChannels hold -1.
    std::array<int, kMaxChannels> samplingSeq{};
    // Raw 8-byte unit fields, not necessarily NUL-terminated; fillRecord trims them.
    std::array<std::array<char, 8>, kMaxChannels> units{};
    std::array<float, kMaxChannels> programmableGain{};
    std::array<float, kMaxChannels> instrumentScale{};
    std::array<float, kMaxChannels> instrumentOffset{};
    std::array<float, kMaxChannels> signalGain{};
    std::array<float, kMaxChannels> signalOffset{};
    // A nonzero entry makes uuFactorTotal multiply by the matching telegraphGain.
    std::array<std::int16_t, kMaxChannels> telegraphEnable{};
    std::array<float, kMaxChannels> telegraphGain{};

    // Computed from the data section pointer in blocks, plus the ignored leading points.
    std::uint64_t dataOffset = 0;    // byte of the first sample
    // 2 for FORMAT_INT16 and 4 for FORMAT_FLOAT32, set from dataFormat during the parse.
    unsigned bytesPerSample = 2;
    // Sweeps: fixed-length (modes 2, 4, 5), gap-free (3, cut into chunks at
    // open), variable-length (1, from the synch array).
    std::uint64_t totalFrames = 0;   // multiplexed frames in all sweeps together
    std::uint32_t fixedLength = 0;   // frames per sweep (modes 2, 4, 5)
    std::uint32_t episodes = 0;      // sweeps recorded (modes 1, 2, 4, 5)
    std::vector<std::uint32_t> varLength;      // frames per sweep (mode 1)
    std::vector<std::uint64_t> varFirstFrame;  // first frame of each sweep (mode 1)
    // Stays empty when no usable synch array exists; sweepStartTime uses it only when it holds
    // exactly one entry per sweep.
    std::vector<double> synchStartMs;          // sweep starts from the synch array, if any
};

// Owns the stream and closes it in its destructor, so erasing an entry from openFiles, or dropping
// an unregistered record, closes the file.
struct OpenFile {
    std::FILE* fp = nullptr;
    Header h;
    // Set by openRead from the caller's maxSamples request; used only for gap-free files.
    std::uint32_t chunk = 0;         // gap-free: frames per sweep
    std::uint32_t sweeps = 0;
    // Returned to the caller as the buffer size readChannel needs.
    std::uint32_t maxSamples = 0;    // largest sweep, samples per channel
    ~OpenFile() {
        if (fp) std::fclose(fp);
    }
};

// Function-local static, so the map is built on first use; keys are the handles openRead hands
// out.
std::map<int, std::unique_ptr<OpenFile>>& openFiles() {
    static std::map<int, std::unique_ptr<OpenFile>> files;
    return files;
}
// Increments with each successful open and restarts at 1 once it goes non-positive, so handle 0
// and negative handles are never issued.
int nextHandle = 1;

// Writes the code only when the caller passed an error pointer, and returns false so callers can
// write return fail(...).
bool fail(int* error, int code) {
    if (error) *error = code;
    return false;
}
bool succeed(int* error) {
    if (error) *error = ABF_OK;
    return true;
}

// Refuses offsets that off_t cannot hold and seeks absolutely before each read. A short read, as
// at end of file, counts as failure, just like an I/O error.
bool readAt(std::FILE* fp, std::uint64_t offset, void* dst, std::size_t n) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
    if (fseeko(fp, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return std::fread(dst, 1, n, fp) == n;
}

bool finite(float v) { return std::isfinite(v); }

// Parses and checks the header of an open file of `fileSize` bytes.
int parseHeader(std::FILE* fp, std::uint64_t fileSize, Header& h) {
    // An empty file is reported as too short, while one to three bytes cannot hold the signature
    // and are reported as not ABF.
    if (fileSize < 4) return fileSize == 0 ? ABF_ERR_TOO_SHORT : ABF_ERR_NOT_ABF;
    // Reads at most kHeaderSize bytes; a smaller file is read whole, which is why later steps
    // check b.size().
    std::vector<unsigned char> b(static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kHeaderSize)));
    if (!readAt(fp, 0, b.data(), b.size())) return ABF_ERR_OPEN;
    if (std::memcmp(b.data() + disk::kSignature, "ABF ", 4) != 0) {
        // An ABF2 signature is reported as a version error rather than as a foreign file.
        if (std::memcmp(b.data(), "ABF2", 4) == 0) return ABF_ERR_VERSION;
        return ABF_ERR_NOT_ABF;
    }
    // Every fixed-offset field read below must lie within the old header size.
    if (b.size() < kOldHeaderSize) return ABF_ERR_TOO_SHORT;
    const unsigned char* p = b.data();

    h.fileVersion = getF32(p + disk::kFileVersion);
    h.headerVersion = getF32(p + disk::kHeaderVersion);
    // Accepts only finite versions strictly between 0 and 2.
    if (!finite(h.fileVersion) || h.fileVersion <= 0.0f || h.fileVersion >= 2.0f)
        return ABF_ERR_VERSION;

    h.mode = getI16(p + disk::kOperationMode);
    if (h.mode < MODE_VARIABLE_LENGTH || h.mode > MODE_EPISODIC) return ABF_ERR_MODE;
    h.dataFormat = getI16(p + disk::kDataFormat);
    if (h.dataFormat != FORMAT_INT16 && h.dataFormat != FORMAT_FLOAT32) return ABF_ERR_BAD_HEADER;
    h.bytesPerSample = h.dataFormat == FORMAT_INT16 ? 2 : 4;

    h.numChannels = getI16(p + disk::kADCNumChannels);
    // Both the slot count and each sampled channel number must fit the per-channel tables.
    if (h.numChannels < 1 || h.numChannels > kMaxChannels) return ABF_ERR_BAD_HEADER;
    // The -1 fill keeps unused slots from ever matching a requested channel in readChannel.
    h.samplingSeq.fill(-1);
    for (int k = 0; k < h.numChannels; ++k) {
        int c = getI16(p + disk::kADCSamplingSeq + 2 * k);
        // Each slot must name a distinct in-range channel; a sequence 0, 2, 0 fails at k = 2.
        if (c < 0 || c >= kMaxChannels) return ABF_ERR_BAD_HEADER;
        for (int j = 0; j < k; ++j)
            if (h.samplingSeq[j] == c) return ABF_ERR_BAD_HEADER;
        h.samplingSeq[k] = c;
    }

    h.sampleInterval = getF32(p + disk::kADCSampleInterval);
    if (!finite(h.sampleInterval) || h.sampleInterval <= 0.0f ||
        h.sampleInterval > kMaxSampleIntervalUs)
        return ABF_ERR_BAD_HEADER;
    h.synchTimeUnit = getF32(p + disk::kSynchTimeUnit);
    // A missing or invalid synch time unit becomes 0, which makes the synch array count in sample
    // intervals.
    if (!finite(h.synchTimeUnit) || h.synchTimeUnit < 0.0f) h.synchTimeUnit = 0.0f;

    h.adcRange = getF32(p + disk::kADCRange);
    h.adcResolution = getI32(p + disk::kADCResolution);
    // Range and resolution scale only integer samples, so float32 files may leave them unset.
    if (h.dataFormat == FORMAT_INT16 &&
        (!finite(h.adcRange) || h.adcRange <= 0.0f || h.adcResolution <= 0))
        return ABF_ERR_BAD_HEADER;

    // All tables are copied for every channel so the record is complete; only sampled channels are
    // validated below.
    for (int c = 0; c < kMaxChannels; ++c) {
        std::memcpy(h.units[c].data(), p + disk::kADCUnits + 8 * c, 8);
        h.programmableGain[c] = getF32(p + disk::kADCProgrammableGain + 4 * c);
        h.instrumentScale[c] = getF32(p + disk::kInstrumentScaleFactor + 4 * c);
        h.instrumentOffset[c] = getF32(p + disk::kInstrumentOffset + 4 * c);
        h.signalGain[c] = getF32(p + disk::kSignalGain + 4 * c);
        h.signalOffset[c] = getF32(p + disk::kSignalOffset + 4 * c);
    }

    // Data position.
    const std::int32_t dataPtr = getI32(p + disk::kDataSectionPtr);
    const int ignored = getI16(p + disk::kNumPointsIgnored);
    if (dataPtr <= 0 || ignored < 0) return ABF_ERR_BAD_HEADER;
    // Example: ignored = 3 in a float32 file adds 12 bytes after dataPtr whole blocks.
    h.dataOffset = std::uint64_t(dataPtr) * kBlockSize + std::uint64_t(ignored) * h.bytesPerSample;
    // Data must not start inside the old header.
    if (h.dataOffset < kOldHeaderSize) return ABF_ERR_BAD_HEADER;

    // Telegraphed gains: the extended header holds one table; older headers
    // name one telegraphed channel in the autosample fields.
    const bool extended = h.fileVersion >= kExtendedHeaderVersion - 1e-4f &&
                          h.dataOffset >= kHeaderSize && b.size() >= kHeaderSize;
    // Neutral defaults, no telegraph and a gain of 1, remain when neither source below applies.
    h.telegraphEnable.fill(0);
    h.telegraphGain.fill(1.0f);
    // The table is read only when the version allows it, the data starts past the full header, and
    // the full header was actually read, so the table offsets lie inside b.
    if (extended) {
        for (int c = 0; c < kMaxChannels; ++c) {
            h.telegraphEnable[c] = getI16(p + disk::kTelegraphEnable + 2 * c);
            h.telegraphGain[c] = getF32(p + disk::kTelegraphAdditGain + 4 * c);
        }
    } else if (getI16(p + disk::kAutosampleEnable) != 0) {
        // An out-of-range autosample channel number is ignored and leaves the defaults.
        int c = getI16(p + disk::kAutosampleADCNum);
        if (c >= 0 && c < kMaxChannels) {
            h.telegraphEnable[c] = 1;
            h.telegraphGain[c] = getF32(p + disk::kAutosampleAdditGain);
        }
    }
    // The factors of every sampled channel must be usable numbers.
    for (int k = 0; k < h.numChannels; ++k) {
        int c = h.samplingSeq[k];
        // Only sampled channels must hold finite factors, and the telegraph gain only where it is
        // enabled.
        if (!finite(h.programmableGain[c]) || !finite(h.instrumentScale[c]) ||
            !finite(h.instrumentOffset[c]) || !finite(h.signalGain[c]) ||
            !finite(h.signalOffset[c]) ||
            (h.telegraphEnable[c] != 0 && !finite(h.telegraphGain[c])))
            return ABF_ERR_BAD_HEADER;
    }

    // Sweep layout.
    const std::int32_t acqLength = getI32(p + disk::kActualAcqLength);
    const std::int32_t episodes = getI32(p + disk::kActualEpisodes);
    const std::uint32_t nch = static_cast<std::uint32_t>(h.numChannels);
    if (acqLength <= 0) return ABF_ERR_BAD_HEADER;
    std::uint64_t samplesUsed = 0;   // all channels
    // Gap-free data must be whole frames: 3000 samples over 3 channels give 1000 frames, while
    // 3001 are rejected.
    if (h.mode == MODE_GAP_FREE) {
        if (std::uint32_t(acqLength) % nch != 0) return ABF_ERR_BAD_HEADER;
        h.totalFrames = std::uint32_t(acqLength) / nch;
        samplesUsed = std::uint32_t(acqLength);
    } else if (h.mode == MODE_VARIABLE_LENGTH) {
        // Variable-length sweeps can only be located through the synch array, so it is mandatory
        // here.
        const std::int32_t synchPtr = getI32(p + disk::kSynchArrayPtr);
        const std::int32_t synchSize = getI32(p + disk::kSynchArraySize);
        if (synchPtr <= 0 || synchSize <= 0) return ABF_ERR_BAD_HEADER;
        const std::uint64_t synchOffset = std::uint64_t(synchPtr) * kBlockSize;
        // Each entry is 8 bytes: an int32 start followed by an int32 length in samples of all
        // channels.
        const std::uint64_t synchBytes = std::uint64_t(synchSize) * 8;
        // This bound against the file size comes before the reserves below, so their size is
        // limited by the real file.
        if (synchOffset < kOldHeaderSize || synchOffset + synchBytes > fileSize)
            return ABF_ERR_TRUNCATED;
        std::vector<unsigned char> s(static_cast<std::size_t>(synchBytes));
        h.varLength.reserve(std::size_t(synchSize));
        h.varFirstFrame.reserve(std::size_t(synchSize));
        h.synchStartMs.reserve(std::size_t(synchSize));
        if (!readAt(fp, synchOffset, s.data(), s.size())) return ABF_ERR_OPEN;
        // Starts are counted in the synch time unit in microseconds, or in sample intervals when
        // that is 0. With start 2000 and unit 50 us, the sweep starts at 100 ms.
        const double unitUs = h.synchTimeUnit > 0.0f ? h.synchTimeUnit : h.sampleInterval;
        for (std::int32_t i = 0; i < synchSize; ++i) {
            const std::int32_t start = getI32(s.data() + 8 * std::size_t(i));
            const std::int32_t length = getI32(s.data() + 8 * std::size_t(i) + 4);
            if (length <= 0 || std::uint32_t(length) % nch != 0) return ABF_ERR_BAD_HEADER;
            // First frames are running sums: lengths 300 and 600 over 3 channels give first frames
            // 0 and 100, and 300 frames in total.
            h.varFirstFrame.push_back(h.totalFrames);
            h.varLength.push_back(std::uint32_t(length) / nch);
            h.synchStartMs.push_back(double(start) * unitUs / 1000.0);
            h.totalFrames += std::uint32_t(length) / nch;
        }
        samplesUsed = h.totalFrames * nch;
        // The sweeps together may not claim more samples than the acquisition length.
        if (samplesUsed > std::uint64_t(acqLength)) return ABF_ERR_BAD_HEADER;
        h.episodes = std::uint32_t(synchSize);
    } else {
        const std::int32_t perEpisode = getI32(p + disk::kNumSamplesPerEpisode);
        if (perEpisode <= 0 || std::uint32_t(perEpisode) % nch != 0 || episodes <= 0)
            return ABF_ERR_BAD_HEADER;
        // The product is formed in 64 bits so that two large int32 counts cannot overflow.
        samplesUsed = std::uint64_t(perEpisode) * std::uint64_t(episodes);
        if (samplesUsed > std::uint64_t(acqLength)) return ABF_ERR_BAD_HEADER;
        h.fixedLength = std::uint32_t(perEpisode) / nch;
        h.episodes = std::uint32_t(episodes);
        h.totalFrames = samplesUsed / nch;
        // Sweep start times from the synch array when it matches the sweeps.
        const std::int32_t synchPtr = getI32(p + disk::kSynchArrayPtr);
        const std::int32_t synchSize = getI32(p + disk::kSynchArraySize);
        // Here the synch array is optional. A negative pointer is clamped before the multiply, and
        // if the array does not fit, does not match the episode count, or fails to read,
        // synchStartMs stays empty and start times come from frame positions.
        const std::uint64_t synchOffset = std::uint64_t(std::max(synchPtr, 0)) * kBlockSize;
        if (synchPtr > 0 && synchSize == episodes && synchOffset >= kOldHeaderSize &&
            synchOffset + std::uint64_t(synchSize) * 8 <= fileSize) {
            std::vector<unsigned char> s(std::size_t(synchSize) * 8);
            if (readAt(fp, synchOffset, s.data(), s.size())) {
                const double unitUs = h.synchTimeUnit > 0.0f ? h.synchTimeUnit : h.sampleInterval;
                for (std::int32_t i = 0; i < synchSize; ++i)
                    h.synchStartMs.push_back(double(getI32(s.data() + 8 * std::size_t(i))) *
                                             unitUs / 1000.0);
            }
        }
    }
    // No mode may yield a recording without frames.
    if (h.totalFrames == 0) return ABF_ERR_BAD_HEADER;
    // Dividing the remaining bytes, instead of multiplying the sample count, keeps the check from
    // overflowing. With int16 samples and 2000 bytes after the data offset, up to 1000 samples
    // fit.
    if (h.dataOffset > fileSize ||
        samplesUsed > (fileSize - h.dataOffset) / h.bytesPerSample)
        return ABF_ERR_TRUNCATED;
    return ABF_OK;
}

// Opens and parses a file; on success *out owns the open stream.
int openAndParse(const char* name, std::unique_ptr<OpenFile>& out) {
    // A null or empty name is reported like a file that cannot be opened.
    if (!name || !*name) return ABF_ERR_OPEN;
    auto f = std::make_unique<OpenFile>();
    // Only a regular file: opened without blocking, so that a named pipe
    // is refused at once instead of waiting for a writer.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The non-blocking flag is cleared again below, once the descriptor is known to be a regular
    // file.
    if (fd < 0) return ABF_ERR_OPEN;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ABF_ERR_OPEN;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor and OpenFile closes it; on failure the descriptor
    // is closed here.
    f->fp = ::fdopen(fd, "rb");
    if (!f->fp) {
        const int error = errno;
        ::close(fd);
        // No memory for the stream is memory running out, as the
        // allocation of the record above would be: the file is sound.
        if (error == ENOMEM) throw std::bad_alloc();
        return ABF_ERR_OPEN;
    }
    // On any parse error f goes out of scope and its destructor closes the stream; out is only
    // assigned on success.
    int code = parseHeader(f->fp, static_cast<std::uint64_t>(st.st_size), f->h);
    if (code != ABF_OK) return code;
    out = std::move(f);
    return ABF_OK;
}

// Returns a non-owning pointer, valid until close erases the handle.
OpenFile* find(int handle) {
    auto it = openFiles().find(handle);
    return it == openFiles().end() ? nullptr : it->second.get();
}

// Multiplies instrument scale by programmable gain, then by the signal gain if nonzero and the
// telegraph gain if enabled and nonzero. Example: 0.1 × 10 × 1 with a telegraph gain of 5 gives 5.
// A zero or non-finite product falls back to 1, so the later division never divides by zero.
float uuFactorTotal(float instrument, float programmable, float signal, std::int16_t telegraph,
                    float telegraphGain) {
    float total = instrument * programmable;
    if (signal != 0.0f) total *= signal;
    if (telegraph != 0 && telegraphGain != 0.0f) total *= telegraphGain;
    if (total == 0.0f || !std::isfinite(total)) total = 1.0f;
    return total;
}

// Starts from initRecord's defaults and then overwrites them with the file's values, including the
// two version fields.
void fillRecord(const Header& h, unsigned char* r) {
    initRecord(r);
    putF32(r + rec::kFileVersion, h.fileVersion);
    putF32(r + rec::kHeaderVersion, h.headerVersion);
    putI16(r + rec::kOperationMode, static_cast<std::int16_t>(h.mode));
    putI16(r + rec::kDataFormat, static_cast<std::int16_t>(h.dataFormat));
    putI16(r + rec::kNumChannels, static_cast<std::int16_t>(h.numChannels));
    putF32(r + rec::kSampleInterval, h.sampleInterval);
    putF32(r + rec::kADCRange, h.adcRange);
    putI32(r + rec::kADCResolution, h.adcResolution);
    for (int c = 0; c < kMaxChannels; ++c) {
        putI16(r + rec::kTelegraphEnable + 2 * c, h.telegraphEnable[c]);
        putF32(r + rec::kTelegraphGain + 4 * c, h.telegraphGain[c]);
        putF32(r + rec::kProgrammableGain + 4 * c, h.programmableGain[c]);
        putF32(r + rec::kInstrumentScale + 4 * c, h.instrumentScale[c]);
        putF32(r + rec::kInstrumentOffset + 4 * c, h.instrumentOffset[c]);
        putF32(r + rec::kSignalGain + 4 * c, h.signalGain[c]);
        putF32(r + rec::kSignalOffset + 4 * c, h.signalOffset[c]);
        // Units: up to the first NUL, the rest NUL.
        unsigned char* u = r + rec::kUnits + 8 * c;
        // Example: the bytes "mV" followed by six blanks become "mV" with six NULs, through the
        // NUL scan and then the blank trim.
        std::size_t n = 0;
        while (n < 8 && h.units[c][n] != '\0') ++n;
        std::memcpy(u, h.units[c].data(), n);
        std::memset(u + n, 0, 8 - n);
        // Trailing blanks of the on-disk field are padding, not part of the unit.
        while (n > 0 && u[n - 1] == ' ') u[--n] = 0;
    }
}

// First frame and number of frames of sweep s (1-based) of an open file.
bool sweepFrames(const OpenFile& f, unsigned sweep, std::uint64_t& first, std::uint32_t& length) {
    // Sweeps are 1-based; 0 and anything above the count opened are refused.
    if (sweep < 1 || sweep > f.sweeps) return false;
    const Header& h = f.h;
    const std::uint64_t i = sweep - 1;
    // The last gap-free chunk may be short: with 1000 frames and chunks of 300, sweep 4 starts at
    // frame 900 and holds 100 frames.
    if (h.mode == MODE_GAP_FREE) {
        first = i * f.chunk;
        length = static_cast<std::uint32_t>(std::min<std::uint64_t>(f.chunk, h.totalFrames - first));
    } else if (h.mode == MODE_VARIABLE_LENGTH) {
        first = h.varFirstFrame[i];
        length = h.varLength[i];
    } else {
        first = i * h.fixedLength;
        length = h.fixedLength;
    }
    return true;
}

// sampleInterval separates successive multiplexed samples, so one frame spans that times the
// channel count: 50 us over 4 channels is 0.2 ms.
double frameIntervalMs(const Header& h) {
    return double(h.sampleInterval) * h.numChannels / 1000.0;
}

// The checks the sweep queries share, in this order: the handle, the output
// pointer, the channel, the sweep. Null, with the error set, when one fails;
// else the file, with the sweep's first frame and length.
const OpenFile* findSweep(int handle, const void* out, int channel, unsigned sweep,
                          std::uint64_t& first, std::uint32_t& length, int* error) {
    const OpenFile* f = find(handle);
    int code = ABF_OK;
    if (!f) code = ABF_ERR_BAD_HANDLE;
    else if (!out) code = ABF_ERR_NULL_ARGUMENT;
    else if (channel < 0 || channel >= kMaxChannels) code = ABF_ERR_BAD_CHANNEL;
    else if (!sweepFrames(*f, sweep, first, length)) code = ABF_ERR_BAD_SWEEP;
    if (code != ABF_OK) {
        fail(error, code);
        return nullptr;
    }
    return f;
}

}  // namespace

// ---------------------------------------------------------------- public
const char* errorText(int code) {
    // ABF_OK maps to an empty string, and any unknown code to a generic message.
    switch (code) {
    case ABF_OK: return "";
    case ABF_ERR_OPEN: return "The file cannot be opened or read.";
    case ABF_ERR_TOO_SHORT: return "The file is too short to hold an ABF header.";
    case ABF_ERR_NOT_ABF: return "The file is not an ABF file.";
    case ABF_ERR_VERSION: return "Only ABF 1.x files can be read.";
    case ABF_ERR_BAD_HEADER: return "The ABF header holds invalid counts, offsets or factors.";
    case ABF_ERR_TRUNCATED: return "The file holds fewer samples than its header claims.";
    case ABF_ERR_MODE: return "The file's recording mode is not supported.";
    case ABF_ERR_BAD_HANDLE: return "No such open ABF file.";
    case ABF_ERR_BAD_CHANNEL: return "The channel was not recorded in this file.";
    case ABF_ERR_BAD_SWEEP: return "No such sweep in this file.";
    case ABF_ERR_READ: return "The sweep could not be read from the file.";
    case ABF_ERR_TOO_MANY_FILES: return "Too many ABF files are open.";
    case ABF_ERR_NULL_ARGUMENT: return "Missing argument.";
    default: return "Unknown ABF file error.";
    }
}

// The caller must supply rec::kSize bytes. The record gets zeroes, version 2.0 and its own size;
// fillRecord replaces the versions with the file's.
void initRecord(unsigned char* record) {
    std::memset(record, 0, rec::kSize);
    putF32(record + rec::kFileVersion, 2.0f);
    putF32(record + rec::kHeaderVersion, 2.0f);
    putI32(record + rec::kRecordSize, static_cast<std::int32_t>(rec::kSize));
}

// Read typed fields of a record at rec offsets, in the same byte order the record was written in.
float recordFloat(const unsigned char* record, std::size_t offset) { return getF32(record + offset); }
std::int16_t recordInt16(const unsigned char* record, std::size_t offset) { return getI16(record + offset); }
std::int32_t recordInt32(const unsigned char* record, std::size_t offset) { return getI32(record + offset); }

// maxSamples is in/out. On input, for gap-free files, it is the requested sweep length in frames,
// where 0 means one sweep for the whole recording. On output it is the longest sweep in samples
// per channel.
bool openRead(const char* name, int* handle, unsigned /*flags*/, unsigned char* record,
              unsigned* maxSamples, unsigned* sweeps, int* error) {
    if (!handle || !record || !maxSamples || !sweeps) return fail(error, ABF_ERR_NULL_ARGUMENT);
    // The limit is checked before anything is opened.
    if (openFiles().size() >= std::size_t(kMaxOpenFiles)) return fail(error, ABF_ERR_TOO_MANY_FILES);
    std::unique_ptr<OpenFile> f;
    const int code = openAndParse(name, f);
    if (code != ABF_OK) return fail(error, code);

    Header& h = f->h;
    if (h.mode == MODE_GAP_FREE) {
        // Example: 1000 frames with a request of 300 give chunk 300 and 4 sweeps; a request of 0
        // or 5000 gives one sweep of 1000.
        std::uint64_t chunk = *maxSamples;
        if (chunk == 0 || chunk > h.totalFrames) chunk = h.totalFrames;
        if (chunk > std::numeric_limits<std::uint32_t>::max()) chunk = std::numeric_limits<std::uint32_t>::max();
        f->chunk = static_cast<std::uint32_t>(chunk);
        const std::uint64_t n = (h.totalFrames + chunk - 1) / chunk;
        if (n > std::numeric_limits<std::uint32_t>::max()) return fail(error, ABF_ERR_BAD_HEADER);
        f->sweeps = static_cast<std::uint32_t>(n);
        f->maxSamples = f->chunk;
    } else if (h.mode == MODE_VARIABLE_LENGTH) {
        f->sweeps = h.episodes;
        // The parse demanded a positive synch array size, so varLength is never empty here.
        f->maxSamples = *std::max_element(h.varLength.begin(), h.varLength.end());
    } else {
        f->sweeps = h.episodes;
        f->maxSamples = h.fixedLength;
    }

    // Reached only after every check has passed, so no handle number is spent and no output is
    // written when opening fails.
    const int id = nextHandle++;
    if (nextHandle <= 0) nextHandle = 1;
    fillRecord(h, record);
    *handle = id;
    *maxSamples = f->maxSamples;
    *sweeps = f->sweeps;
    // Ownership moves into the map, and the stream stays open until close.
    openFiles()[id] = std::move(f);
    return succeed(error);
}

// The parsed file is not registered and is closed when f leaves scope, so this check does not
// count against kMaxOpenFiles.
bool isAbfFile(const char* name, int* dataFormat, int* error) {
    std::unique_ptr<OpenFile> f;
    const int code = openAndParse(name, f);
    if (code != ABF_OK) return fail(error, code);
    if (dataFormat) *dataFormat = f->h.dataFormat;
    return succeed(error);
}

// Erasing destroys the OpenFile, which closes its stream; the handle is then unknown to every
// query.
bool close(int handle, int* error) {
    auto it = openFiles().find(handle);
    if (it == openFiles().end()) return fail(error, ABF_ERR_BAD_HANDLE);
    openFiles().erase(it);
    return succeed(error);
}

bool loadHeader(int handle, unsigned char* record, int* error) {
    OpenFile* f = find(handle);
    if (!f) return fail(error, ABF_ERR_BAD_HANDLE);
    if (!record) return fail(error, ABF_ERR_NULL_ARGUMENT);
    fillRecord(f->h, record);
    return succeed(error);
}

// The record argument is ignored; scaling uses the header stored at open. buffer must hold at
// least the maxSamples returned by openRead.
bool readChannel(int handle, const unsigned char* /*record*/, int channel, unsigned sweep,
                 float* buffer, unsigned* count, int* error) {
    OpenFile* f = find(handle);
    if (!f) return fail(error, ABF_ERR_BAD_HANDLE);
    if (!buffer || !count) return fail(error, ABF_ERR_NULL_ARGUMENT);
    const Header& h = f->h;
    if (channel < 0 || channel >= kMaxChannels) return fail(error, ABF_ERR_BAD_CHANNEL);
    // slot is the channel's position inside a multiplexed frame; a channel in range but not
    // sampled is refused.
    int slot = -1;
    for (int k = 0; k < h.numChannels; ++k)
        if (h.samplingSeq[k] == channel) slot = k;
    if (slot < 0) return fail(error, ABF_ERR_BAD_CHANNEL);
    std::uint64_t first = 0;
    std::uint32_t length = 0;
    if (!sweepFrames(*f, sweep, first, length)) return fail(error, ABF_ERR_BAD_SWEEP);
    // The parse guaranteed that every frame of every sweep lies in the file;
    // check again against the bounds of this read.
    if (length > f->maxSamples || first + length > h.totalFrames) return fail(error, ABF_ERR_BAD_SWEEP);

    // Example: 3 int16 channels make 6-byte frames, so a sweep starting at frame 100 begins 600
    // bytes after dataOffset.
    const std::size_t nch = std::size_t(h.numChannels);
    const std::size_t frameBytes = nch * h.bytesPerSample;
    const std::uint64_t offset = h.dataOffset + first * frameBytes;
    // Read in blocks of at most 64k frames to keep the scratch small.
    constexpr std::size_t kBlockFrames = 65536;
    // The scratch is sized for the smaller of the sweep and one block, and is reused for every
    // block.
    std::vector<unsigned char> block(std::min<std::size_t>(length, kBlockFrames) * frameBytes);
    float factor = 1.0f, shift = 0.0f;
    // Integer samples become raw × range / resolution / total + shift. With range 10, resolution
    // 32768 and total 1, a raw value of 3277 reads as about 1.0.
    if (h.dataFormat == FORMAT_INT16) {
        const float total = uuFactorTotal(h.instrumentScale[channel], h.programmableGain[channel],
                                          h.signalGain[channel], h.telegraphEnable[channel],
                                          h.telegraphGain[channel]);
        factor = h.adcRange / float(h.adcResolution) / total;
        shift = h.instrumentOffset[channel] - h.signalOffset[channel];
    }
    std::size_t done = 0;
    while (done < length) {
        const std::size_t n = std::min<std::size_t>(length - done, kBlockFrames);
        if (!readAt(f->fp, offset + done * frameBytes, block.data(), n * frameBytes))
            return fail(error, ABF_ERR_READ);
        // src starts at this channel's sample in the block's first frame and steps one whole frame
        // per sample.
        const unsigned char* src = block.data() + std::size_t(slot) * h.bytesPerSample;
        for (std::size_t i = 0; i < n; ++i, src += frameBytes)
            buffer[done + i] = h.dataFormat == FORMAT_INT16 ? float(getI16(src)) * factor + shift
                                                            : getF32(src);
        done += n;
    }
    *count = length;
    return succeed(error);
}

// Channel 0 is passed only to satisfy findSweep's range check.
bool sweepSampleCount(int handle, const unsigned char*, unsigned sweep, unsigned* count, int* error) {
    std::uint64_t first;
    std::uint32_t length;
    if (!findSweep(handle, count, 0, sweep, first, length, error)) return false;
    *count = length;
    return succeed(error);
}

bool sweepSamplePosition(int handle, const unsigned char*, unsigned sweep, unsigned* position,
                         int* error) {
    std::uint64_t first;
    std::uint32_t length;
    if (!findSweep(handle, position, 0, sweep, first, length, error)) return false;
    // A first frame beyond what unsigned can hold is reported as a bad sweep rather than
    // truncated.
    if (first > std::numeric_limits<unsigned>::max()) return fail(error, ABF_ERR_BAD_SWEEP);
    *position = static_cast<unsigned>(first);
    return succeed(error);
}

bool sweepStartTime(int handle, const unsigned char*, int channel, unsigned sweep, double* ms,
                    int* error) {
    std::uint64_t first;
    std::uint32_t length;
    const OpenFile* f = findSweep(handle, ms, channel, sweep, first, length, error);
    if (!f) return false;
    const Header& h = f->h;
    // Synch starts are used for non-gap-free files when there is one per sweep; otherwise the
    // start is first frame × frame interval, so gap-free sweep 4 at 900 frames of 0.2 ms starts at
    // 180 ms.
    if (h.mode != MODE_GAP_FREE && h.synchStartMs.size() == f->sweeps)
        *ms = h.synchStartMs[sweep - 1];
    else
        *ms = double(first) * frameIntervalMs(h);
    return succeed(error);
}

bool sweepDuration(int handle, const unsigned char*, unsigned sweep, double* ms, int* error) {
    std::uint64_t first;
    std::uint32_t length;
    const OpenFile* f = findSweep(handle, ms, 0, sweep, first, length, error);
    if (!f) return false;
    *ms = double(length) * frameIntervalMs(f->h);
    return succeed(error);
}

// The recording ends where the last sweep ends, its start plus its duration; if either query
// fails, it has already set the error.
bool fileDuration(int handle, const unsigned char* record, double* ms, int* error) {
    OpenFile* f = find(handle);
    if (!f) return fail(error, ABF_ERR_BAD_HANDLE);
    if (!ms) return fail(error, ABF_ERR_NULL_ARGUMENT);
    double start = 0, length = 0;
    if (!sweepStartTime(handle, record, 0, f->sweeps, &start, error) ||
        !sweepDuration(handle, record, f->sweeps, &length, error))
        return false;
    *ms = start + length;
    return succeed(error);
}

// An unknown handle yields 0 sweeps.
unsigned sweepsRecorded(int handle) {
    OpenFile* f = find(handle);
    return f ? f->sweeps : 0;
}

// Counts samples of all channels, saturating at the largest unsigned value.
unsigned samplesRecorded(int handle) {
    OpenFile* f = find(handle);
    if (!f) return 0;
    const std::uint64_t n = f->h.totalFrames * std::uint64_t(f->h.numChannels);
    return n > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                    : static_cast<unsigned>(n);
}

// Applies readChannel's scaling formula to a record's bytes. A resolution of 0 or less gives a
// factor of 1, and null pointers or an out-of-range channel return false.
bool channelFactors(const unsigned char* record, int channel, float* factor, float* shift) {
    if (!record || !factor || !shift || channel < 0 || channel >= kMaxChannels) return false;
    const float total = uuFactorTotal(
        getF32(record + rec::kInstrumentScale + 4 * channel),
        getF32(record + rec::kProgrammableGain + 4 * channel),
        getF32(record + rec::kSignalGain + 4 * channel),
        getI16(record + rec::kTelegraphEnable + 2 * channel),
        getF32(record + rec::kTelegraphGain + 4 * channel));
    const std::int32_t resolution = getI32(record + rec::kADCResolution);
    const float range = getF32(record + rec::kADCRange);
    *factor = resolution > 0 ? range / float(resolution) / total : 1.0f;
    *shift = getF32(record + rec::kInstrumentOffset + 4 * channel) -
             getF32(record + rec::kSignalOffset + 4 * channel);
    return true;
}

// Number of handles currently registered, compared against kMaxOpenFiles by openRead.
int openFileCount() { return static_cast<int>(openFiles().size()); }

}  // namespace ivale::abffio
