// ABF 1.x header parser and corrected reading. See abf_header.h.
//
// The header is checked before anything is read: a file too short for its
// header, a channel count, sampling sequence, interval or data section out of
// range, or fewer samples than the header claims, is refused with a message.
// Positions and the skip factor of a partial read count samples of one
// channel, so that a multi-channel file is read in whole frames.
#include "files/abf_header.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/run_progress.h"
#include "engine/dimensions.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "files/abf_channels.h"
#include "files/abf_layout.h"
#include "files/ascii_traces.h"
#include "files/datafile_read.h"
#include "files/trace_questions.h"
#include "files/trace_read.h"
#include "files/trace_units.h"

namespace ivale {

namespace {

// A read of more frames than this (count times skip) shows a message panel while it copies.
constexpr long long kMessagePanelThreshold = 200000;
constexpr std::size_t kExtendedHeaderSize = 6144;

ReadResult refusal(const std::string& path, const std::string& reason) {
    // Every refusal shares one title and names the file on its own line.
    return ReadResult::refused("Read Error!", path + "\n" + reason + "; nothing was read.");
}

// Closes the file on every return. readWholeAbf clears `f` once it has closed the file itself.
struct FileCloser {
    std::FILE* f;
    ~FileCloser() {
        if (f) std::fclose(f);
    }
};

}  // namespace

// All four bytes must have been read for the tag to count.
bool hasAbf2Tag(const char (&tag)[4], std::size_t read) { return read == 4 && std::memcmp(tag, "ABF2", 4) == 0; }

ReadResult abf2Refused(const std::string& path) {
    ReadResult r = ReadResult::fileError(103, path);
    r.why = "an ABF 2 file; the program reads ABF 1 files (versions 1.x) only. Save the recording as an ABF 1 "
            "file to read it.";
    return r;
}

ReadResult readWholeAbf(const std::string& path, int count, const TraceQuestions& ask, TraceRead& out) {
    using namespace abf;
    // A non-positive count cancels before the file is opened.
    if (count <= 0) return ReadResult::cancelled();
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) return ReadResult::fileError(100, path, errno);
    FileCloser closer{f};
    // The tags of both layouts and of an ABF 2 file, from one read.
    char tag[4] = {};
    if (std::fseek(f, 0, SEEK_SET) != 0) return ReadResult::fileError(102, path, errno);
    const std::size_t tagBytes = std::fread(tag, 1, 4, f);
    // Three bytes are enough to tell KDW from ABF. The ABF 2 test then needs all four.
    const bool tagRead = tagBytes >= 3;
    if (tagRead && std::memcmp(tag, "KDW", 3) == 0) {
        // The file is closed and `closer` cleared before readKdwTrace runs, so it is never closed
        // twice.
        std::fclose(f);
        closer.f = nullptr;
        return readKdwTrace(path, count, false, out);
    }
    if (!tagRead || std::memcmp(tag, "ABF", 3) != 0) return ReadResult::fileError(103, path);
    if (hasAbf2Tag(tag, tagBytes)) return abf2Refused(path);
    ReadResult result;
    // Each refusal keeps the notes gathered so far, such as the Gain=0 note.
    auto refuse = [&](const std::string& reason) { return refusal(path, reason).withNotes(result.notes); };

    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size < long(HEADER_SIZE))
        return refuse("is too short to hold an ABF header");
    const long long size = st.st_size;
    std::vector<unsigned char> h(kExtendedHeaderSize, 0);
    // Files shorter than the extended header leave the rest of `h` as zeros.
    const std::size_t headerBytes = std::size_t(std::min<long long>(size, (long long)kExtendedHeaderSize));
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(h.data(), 1, headerBytes, f) != headerBytes)
        return ReadResult::fileError(102, path, errno);
    const unsigned char* p = h.data();

    const float version = getF32(p, FILE_VERSION);
    // NaN fails this test as well, so only versions from 1.0 up to below 2.0 are read.
    if (!(version >= 1.0f && version < 2.0f)) return ReadResult::refused("! Warning", " Invalid ABF file.");
    const int mode = getI16(p, OPERATION_MODE);
    const std::int32_t total = getI32(p, ACTUAL_ACQ_LENGTH);
    int episodes = getI32(p, ACTUAL_EPISODES);
    if (mode == MODE_GAP_FREE) episodes = 1;
    long long block = getI32(p, DATA_SECTION_PTR);
    // A data pointer of 0 counts as block 4.
    if (block == 0) block = 4;
    const int format = getI16(p, DATA_FORMAT);
    int channels = getI16(p, ADC_NUM_CHANNELS);
    if (channels == 0) channels = 1;
    const float intervalUs = getF32(p, ADC_SAMPLE_INTERVAL);

    if (channels < 1 || channels > int(MAX_CHANNELS))
        return refuse("has an invalid number of channels (" + std::to_string(channels) + ")");
    // The header's interval is per sample across channels. With 50 µs and 2 channels, one channel
    // is sampled every 0.1 ms.
    if (!sampleIntervalInRange(double(intervalUs) / 1000.0 * channels))
        return refuse("has an invalid sample interval");
    if (format != 0 && format != 1)
        return refuse("has an unknown data format (" + std::to_string(format) + ")");
    const long long dataStart = block * (long long)BLOCK_SIZE;
    // Data must start at block 4 or later and no later than the end of the file.
    if (block < 4 || dataStart > size)
        return refuse("has its data section outside the file");
    const int bytes = format == 0 ? 2 : 4;
    if (total < 1)
        return refuse("holds no samples");
    // Integer division gives how many samples fit after dataStart: 1000 bytes of 16-bit data hold
    // 500 samples.
    if ((long long)total > (size - dataStart) / bytes)
        return refuse("holds fewer samples than its header claims (" + std::to_string(total) + ")");
    if (episodes < 1) episodes = 1;

    float range = getF32(p, ADC_RANGE);
    // A range of 0 or a resolution below 1 takes a default value.
    if (range == 0.0f) range = 10.24f;
    std::int32_t resolution = getI32(p, ADC_RESOLUTION);
    if (resolution < 1) resolution = 2048;
    if (!std::isfinite(range) || range < 0.0f)
        return refuse("has an invalid A/D range");

    float multiplier = 1.0f;
    // The autosample gain applies only when autosampling is enabled, and a gain of 0 counts as 1.
    if (getI16(p, AUTOSAMPLE_ENABLE) == 1) {
        multiplier = getF32(p, AUTOSAMPLE_ADDIT_GAIN);
        if (multiplier == 0.0f) multiplier = 1.0f;
    }
    int sequence[MAX_CHANNELS];
    // Every sampled channel must lie within 0..MAX_CHANNELS−1.
    for (int k = 0; k < channels; ++k) {
        sequence[k] = getI16(p, ADC_SAMPLING_SEQ + 2 * std::size_t(k));
        if (sequence[k] < 0 || sequence[k] >= int(MAX_CHANNELS))
            return refuse("samples a physical channel out of range (" + std::to_string(sequence[k]) + ")");
    }
    // The trace is A/D channel 0, as File > Read data reads it: a recording
    // without it, or with a channel listed twice, is refused the same way.
    if (ReadResult r = abfChannelCheck(path, abfSampledChannels(p)); !r) return r.withNotes(result.notes);
    // abfChannelCheck has already shown channel 0 is in the sequence, so `slot` is its position
    // within a frame.
    const int slot = int(std::find(sequence, sequence + channels, ABF_TRACE_CHANNEL) - sequence);
    // `c` indexes the per-channel header arrays: 8 bytes of unit text and 4 bytes per gain.
    const std::size_t c = std::size_t(ABF_TRACE_CHANNEL);
    // One byte more than the copy, so the unit text is always NUL-terminated.
    char units[9] = {};
    std::memcpy(units, p + ADC_UNITS + 8 * c, 8);
    const float programmable = getF32(p, ADC_PROGRAMMABLE_GAIN + 4 * c);
    const float instrument = getF32(p, INSTRUMENT_SCALE + 4 * c);
    const float signal = getF32(p, SIGNAL_GAIN + 4 * c);

    // The telegraph gain is used only when the header goes past block 8, the version is at least
    // 1.6 and all 6144 header bytes were read.
    const bool extended = block >= 8 && version >= 1.6f && headerBytes >= kExtendedHeaderSize;
    float gain;
    if (extended) {
        float telegraph = getF32(p, TELEGRAPH_ADDIT_GAIN + 4 * c);
        // With the telegraph disabled, the autosample multiplier takes its place.
        if (getI16(p, TELEGRAPH_ENABLE) != 1) telegraph = multiplier;
        gain = telegraph * programmable * instrument * signal;
    } else {
        gain = programmable * instrument * signal * multiplier;
    }
    if (!std::isfinite(gain))
        return refuse("has gains that are not numbers");
    // A zero gain is noted and then read as 1, so samples can still be scaled.
    if (gain == 0.0f) {
        result.note("! File I/O Error", "Gain=0\n");
        gain = 1.0f;
    }
    // With gain 1, resolution 2048 and range 10.24, scale is 200, so a stored 400 reads as 2.0.
    const float scale = gain * float(resolution) / range;   // A/D counts per user unit
    // Float samples are stored as they are (see the copy below), so only 16-bit data needs a
    // usable scale.
    if (format == 0 && (!std::isfinite(scale) || scale == 0.0f))
        return refuse("has an A/D scale that cannot convert its samples");

    // The window: the whole recording, or what the partial-read panel chose.
    float interval = float(double(intervalUs) / 1000.0 * channels);
    // `total` counts the samples of all channels, so each channel holds total / channels.
    const long long perChannel = (long long)total / channels;
    long long first = 0, step = 1, wanted = perChannel;
    bool partial = false;
    // The window is asked for when the channel holds too many samples or the caller asked for a
    // partial read. Cancelling it reads nothing.
    if (perChannel > MAXDATAPTS || ask.partialRead) {
        PartialReadWindow w;
        if (!ask.askWindow({path, perChannel, total, channels, interval}, w))
            return ReadResult::cancelled().withNotes(result.notes);
        first = w.first;
        step = w.step;
        wanted = w.count;
        interval = w.intervalMs;
        partial = true;
    }
    // The read is capped at both the caller's count and MAXDATAPTS, with a note when it is cut.
    const long long limit = std::min<long long>(count, MAXDATAPTS);
    if (wanted > limit) {
        result.notes.push_back(cutToTrace(limit));
        wanted = limit;
    }

    // Copy the first sampled channel of every step-th frame, block by block.
    const long long frameBytes = (long long)channels * bytes;
    constexpr long long kBlockFrames = 65536;
    std::vector<float> taken(static_cast<std::size_t>(wanted));
    // The buffer holds at most kBlockFrames frames, whatever the size of the window.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(std::min(wanted * step, kBlockFrames) * frameBytes));
    {
        // Long work: the window stays live; Stop ends the read, which then
        // changes nothing (the samples go to `taken` until the commit).
        RunWork work;
        LongCopy message(ask, wanted * step > kMessagePanelThreshold);
        long long done = 0;   // frames of the window read
        // `span` covers the frames from the first taken to the last: wanted 3 with step 4 gives 9
        // frames, of which frames 0, 4 and 8 are kept.
        const long long span = wanted == 0 ? 0 : (wanted - 1) * step + 1;
        while (done < span) {
            // A true return means Stop, and the read is cancelled with the notes kept.
            if (runProgressTick(static_cast<double>(done) / span))
                return ReadResult::cancelled().withNotes(result.notes);
            const long long n = std::min(span - done, kBlockFrames);
            const long long at = dataStart + (first + done) * frameBytes;
            if (fseeko(f, off_t(at), SEEK_SET) != 0 ||
                std::fread(buffer.data(), std::size_t(frameBytes), std::size_t(n), f) != std::size_t(n))
                return refuse("could not be read to the end of its samples");
            for (long long i = 0; i < n; ++i) {
                const long long frame = done + i;
                // Frames are counted from the start of the window, so only every step-th one is
                // kept.
                if (frame % step != 0) continue;
                const unsigned char* s = buffer.data() + i * frameBytes;
                const std::size_t at = std::size_t(slot) * std::size_t(bytes);
                // Frame f of the window fills sample f / step. 16-bit counts are divided by
                // `scale`, and floats are taken as stored.
                taken[std::size_t(frame / step)] = format == 0 ? float(getI16(s, at)) / scale : getF32(s, at);
            }
            done += n;
        }
    }

    // Float-format data can hold NaN or infinity, which are refused here.
    if (!std::all_of(taken.begin(), taken.end(), [](float v) { return std::isfinite(v); }))
        return refuse("holds samples that are not finite numbers");

    TraceRead t;
    t.values = std::move(taken);
    t.intervalMs = interval;
    t.intervalOnMainPanelOnly = partial;
    t.episodes = episodes;
    t.channels = channels;
    // `samples` is the total across all channels, not the count read.
    t.samples = total;
    t.adcRange = range;
    t.adcResolution = float(resolution);
    t.overallGain = gain;
    t.unit = unitOfChannelText(units);
    t.unitsRead = true;
    // Only a whole read records the channel count as its skip.
    if (!partial) t.readSkip = channels;
    t.binary = true;
    // `out` is assigned only here, so any refusal or Stop leaves the caller's trace unchanged.
    out = std::move(t);
    return result;
}

}  // namespace ivale
