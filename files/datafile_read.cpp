// Reading recorded binary data files into a trace buffer.
//
// ABF files come through the sweepio library: only the sweeps that hold the
// episode asked for, whole or as the window of the partial-read panel, are
// read, channel 0 sweep by sweep into scratch buffers kept from read to read. Positions, the skip factor and the
// interval of a partial read all count samples of one channel, so a partial
// read of a multi-channel file starts and skips in whole multiplexed frames.
// Nothing of the trace or of the file descriptors changes until the whole
// read has succeeded.
#include "files/datafile_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdint>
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
#include "files/abf_header.h"
#include "files/abf_layout.h"
#include "files/ascii_traces.h"
#include "files/trace_questions.h"
#include "files/trace_read.h"
#include "files/trace_units.h"
#include "sweepio/sweepio.h"

namespace ivale {

namespace {

// Above this many values the message panel is shown while they are copied.
constexpr long long kMessagePanelThreshold = 200000;

std::string formatText(const char* format, const char* a) {
    std::string out;
    const int n = std::snprintf(nullptr, 0, format, a);
    out.resize(std::size_t(std::max(n, 0)) + 1);
    std::snprintf(out.data(), out.size(), format, a);
    out.pop_back();
    return out;
}

ReadResult readError(const std::string& text) { return ReadResult::refused("Read Error!", text); }

// Scratch buffers of the ABF reader (one sweep, the window read), kept from
// read to read: once they have grown to a file's size, reading it again takes
// no fresh memory, whose first touch costs more than the read itself.
struct ReaderScratch {
    std::vector<float> sweep, window;
};
ReaderScratch readerScratch;

// Gives back, when a read ends, a buffer grown past a full trace by an
// unusually long sweep.
struct ScratchTrim {
    ~ScratchTrim() {
        for (std::vector<float>* v : {&readerScratch.sweep, &readerScratch.window})
            if (v->capacity() > std::size_t(MAXDATAPTS)) std::vector<float>().swap(*v);
    }
};

// No value is infinite or NaN (all exponent bits set), tested on the bits so
// that the loop runs in vector registers.
bool allFinite(const float* v, std::size_t n) {
    std::uint32_t special = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, v + i, sizeof bits);
        special |= (bits & 0x7f800000u) == 0x7f800000u;
    }
    return special == 0;
}

// Closes the ABF file on every way out.
struct AbfCloser {
    int handle;
    ~AbfCloser() { CloseABFFile(handle); }
};

// Everything an ABF read decides before anything is committed.
struct AbfRead {
    int format = 0;
    short mode = 0;
    int episodes = 0;
    int channels = 1;
    int samplesPerEpisode = 0;   // all channels
    int total = 0;               // all channels, whole file
    float adcRange = 0, instrumentGain = 0, programmableGain = 0, signalGain = 0, gainMultiplier = 0;
    int adcResolution = 0;
    float intervalMs = 0;        // of one channel (after a partial read: of the samples taken)
    char units[10] = {};
    float factor = 1, shift = 0;
    int skip = 1;                // i_readparse
    bool partial = false;
};

// The physical A/D channels an ABF file samples, in the order of its
// sampling sequence, from its header; empty for a file of another kind or
// version (the library's "ABF " tag: an "ABF2" file keeps other fields at
// those places) or one whose header cannot be read (the library then
// refuses it itself).
std::vector<int> sampledChannels(const std::string& path) {
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) return {};
    unsigned char h[abf::HEADER_SIZE];
    const bool read = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    if (!read || std::memcmp(h, "ABF ", 4) != 0) return {};
    return abfSampledChannels(h);
}

// The A/D channel the trace is read from.
constexpr int kReadChannel = ABF_TRACE_CHANNEL;

// Asks for the window of an episode and keeps the result in r.
bool askPartialRead(const std::string& path, const TraceQuestions& ask, AbfRead& r, long long perChannel,
                    PartialReadWindow& w) {
    if (!ask.askWindow({path, perChannel, r.samplesPerEpisode, r.channels, r.intervalMs}, w)) return false;
    r.skip = int(w.step);
    r.intervalMs = w.intervalMs;
    r.partial = true;
    return true;
}

// The file-information panel's lines for an ABF file, top to bottom.
std::vector<std::string> fileInformation(const AbfRead& r, const TraceRead& t) {
    char line[256];
    std::vector<std::string> lines;
    auto add = [&](int n) { lines.emplace_back(line, std::size_t(std::clamp(n, 0, int(sizeof line) - 1))); };
    if (r.mode == 3) add(std::snprintf(line, sizeof line, "Gap-free Mode (%d)", r.mode));
    else if (r.mode == 5) add(std::snprintf(line, sizeof line, "Episodic Mode (%d)", r.mode));
    else add(std::snprintf(line, sizeof line, "Non episodic and non gap-free recording mode (%d)", r.mode));
    add(std::snprintf(line, sizeof line, "Total number of pts %d", *t.total));
    add(std::snprintf(line, sizeof line, "Number of  episodes %d", *t.episodes));
    if (r.mode != 3 && r.mode != 5)
        add(std::snprintf(line, sizeof line, "Number of samples/episode for non-episodic recording %d", *t.samples));
    add(std::snprintf(line, sizeof line, "%s",
                      r.format == 0 ? "Data stored as 2 byte integer"
                                    : "Data stored as IEEE 4 byte floating point"));
    add(std::snprintf(line, sizeof line, "Number of recording channels %d", *t.channels));
    add(std::snprintf(line, sizeof line, "Digitization interval (ms) %f", double(*t.intervalMs)));
    add(std::snprintf(line, sizeof line, "AD Range (+-) %.2f Volts", double(*t.adcRange)));
    add(std::snprintf(line, sizeof line, "Computer AD scale (+-) %.2f computer units", double(*t.adcResolution)));
    add(std::snprintf(line, sizeof line, "Gain multiplier %f", double(r.gainMultiplier)));
    add(std::snprintf(line, sizeof line, "Programmable gain %f", double(r.programmableGain)));
    add(std::snprintf(line, sizeof line, "Instrument gain %f", double(r.instrumentGain)));
    add(std::snprintf(line, sizeof line, "Signal gain %f", double(r.signalGain)));
    add(std::snprintf(line, sizeof line, "Final overall gain %f", double(*t.overallGain)));
    add(std::snprintf(line, sizeof line, "scale: %f", double(1.0f / r.factor)));
    add(std::snprintf(line, sizeof line, "fADCtoUUFactor: %f", double(r.factor)));
    add(std::snprintf(line, sizeof line, "Signal units %s", r.units));
    return lines;
}

ReadResult readAbf(const std::string& path, int episode, int count, int format, const TraceQuestions& ask,
                   TraceRead& out) {
    AbfRead r;
    r.format = format;
    int handle = 0;
    unsigned maxSamples = 0, sweeps = 0;
    const char* name = path.c_str();
    if (!OpenABFFile(name, &handle, &maxSamples, &sweeps))
        return readError(formatText("%s could not be opened", name));
    AbfCloser closer{handle};
    if (!GetActualSamples(handle, &r.total) || r.total <= 0 || sweeps == 0 || maxSamples == 0)
        return readError(formatText("%s holds no samples.", name));
    short channels = 0;
    GetOperationMode(handle, &r.mode);
    GetActualEpisodes(handle, &r.episodes);
    GetNumChannels(handle, &channels);
    float intervalUs = 0;
    GetADIntervals(handle, kReadChannel, &r.instrumentGain, &r.programmableGain, &r.signalGain,
                   &r.gainMultiplier, &r.adcRange, &r.adcResolution, &intervalUs);
    GetADUnits(handle, kReadChannel, r.units);
    GetChannelGain(handle, kReadChannel, &r.factor, &r.shift);
    // The sample interval of one channel within the limits every reader keeps.
    const double intervalMs = double(intervalUs) / 1000.0 * std::max<short>(channels, 1);
    if (channels < 1 || !sampleIntervalInRange(intervalMs) || r.factor == 0 || !std::isfinite(r.factor))
        return readError(formatText("%s has an invalid header.", name));
    r.channels = channels;
    r.intervalMs = float(intervalMs);

    // The episode: a gap-free recording is one episode of all sweeps, an
    // episodic one has one sweep per episode. Its length comes from the sweep
    // table; no sample is read before the window is known.
    unsigned firstSweep = 1, lastSweep = sweeps;
    if (r.mode == 3) {
        r.episodes = 1;
        r.samplesPerEpisode = r.total;
    } else {
        r.episodes = int(sweeps);
        r.samplesPerEpisode = int(maxSamples) * channels;
        if (episode < 1 || episode > r.episodes)
            return readError("Episode " + std::to_string(episode) + " is not in " + path + " (" +
                             std::to_string(r.episodes) + " episodes).");
        firstSweep = lastSweep = unsigned(episode);
    }
    auto sweepFailed = [&](unsigned s) {
        return readError("Sweep " + std::to_string(s) + " of " + path + " could not be read.");
    };
    auto sweepLength = [&](unsigned s, unsigned& n) {
        unsigned position = 0;
        return GetSweepSamples(handle, s, &n, &position) && n <= maxSamples;
    };
    std::size_t length = 0;
    for (unsigned s = firstSweep; s <= lastSweep; ++s) {
        unsigned n = 0;
        if (!sweepLength(s, n)) return sweepFailed(s);
        length += n;
    }

    // Partial read of long recordings, or on request.
    const long long perChannel = r.samplesPerEpisode / channels;
    r.skip = channels;   // the stride in stored values of a full read
    std::size_t start = 0, step = 1, wanted = length;
    if (perChannel > MAXDATAPTS || ask.partialRead) {
        PartialReadWindow w;
        if (!askPartialRead(path, ask, r, (long long)length, w)) return ReadResult::cancelled();
        start = std::size_t(w.first);
        step = std::size_t(r.skip);
        wanted = std::size_t(w.count);
    }

    ReadResult result;
    const std::size_t limit = std::size_t(std::min(count, MAXDATAPTS));
    if (wanted > limit) result.notes.push_back(cutToTrace(static_cast<long long>(limit)));
    const std::size_t stored = std::min(wanted, limit);
    ScratchTrim trim;
    readerScratch.sweep.resize(std::max<std::size_t>(readerScratch.sweep.size(), maxSamples));
    readerScratch.window.resize(std::max(readerScratch.window.size(), stored));
    float* const sweep = readerScratch.sweep.data();
    float* const window = readerScratch.window.data();
    bool finite = true;
    {
        // Channel 0 of the sweeps that hold samples of the window, into a
        // scratch window first: a stopped or failed read leaves the trace as
        // it was. A long recording takes a while to read: the window stays
        // live and Stop ends the read.
        RunWork work;
        LongCopy message(ask, (long long)stored * (long long)step > kMessagePanelThreshold);
        std::size_t k = 0;    // next sample of the window
        std::size_t at = 0;   // position of the sweep's first sample in the episode
        for (unsigned s = firstSweep; s <= lastSweep && k < stored; ++s) {
            if (runProgressTick(static_cast<double>(k) / stored)) return ReadResult::cancelled();
            unsigned n = 0, got = 0;
            if (!sweepLength(s, n)) return sweepFailed(s).withNotes(result.notes);
            if (start + k * step >= at + n) {   // no sample of this sweep is taken
                at += n;
                continue;
            }
            if (!ReadSweepData(handle, kReadChannel, s, sweep, &got) || got != n) return sweepFailed(s).withNotes(result.notes);
            const std::size_t from = start + k * step - at;
            const std::size_t taken = std::min(stored - k, (n - from + step - 1) / step);
            if (step == 1)
                std::copy(sweep + from, sweep + from + taken, window + k);
            else
                for (std::size_t j = 0; j < taken; ++j) window[k + j] = sweep[from + j * step];
            finite = finite && allFinite(window + k, taken);
            k += taken;
            at += n;
        }
    }
    if (!finite)
        return readError(formatText("%s holds samples that are not finite numbers; nothing was read.", name))
            .withNotes(result.notes);
    TraceRead t;
    t.values.assign(window, window + stored);
    t.intervalMs = r.intervalMs;
    t.intervalOnMainPanelOnly = r.partial;
    t.episodes = r.episodes;
    t.channels = r.channels;
    t.samples = r.samplesPerEpisode;
    t.total = r.total;
    t.adcResolution = float(r.adcResolution);
    t.adcRange = r.adcRange;
    t.overallGain = r.adcRange / (r.factor * float(r.adcResolution));
    t.unit = unitOfChannelText(r.units);
    t.unitsRead = true;
    t.readSkip = r.skip;
    t.binary = true;
    t.fileInformation = fileInformation(r, t);
    out = std::move(t);
    return result;
}

// Reads a little-endian 32-bit field.
bool readField(std::FILE* f, long offset, unsigned char (&b)[4]) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(b, 1, 4, f) == 4;
}

}  // namespace

ReadMessage cutToTrace(long long kept) { return firstItemsOnly("binary file", "samples", kept, "this trace holds"); }

ReadResult readKdwTrace(const std::string& path, int count, bool announce, TraceRead& out) {
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) return ReadResult::fileError(100, path, errno);
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    const char* name = path.c_str();
    char tag[4] = {};
    const std::size_t tagBytes = std::fread(tag, 1, 4, f);
    if (tagBytes < 3 || std::memcmp(tag, "KDW", 3) != 0)
        return hasAbf2Tag(tag, tagBytes) ? abf2Refused(path) : ReadResult::fileError(103, path);
    ReadResult result;
    if (announce)
        result.note("Read Binary", formatText("%s is not a valid ABF file\nProceeding to read binary (NOT ABF)", name));
    auto refuse = [&](const std::string& text) { return readError(text).withNotes(result.notes); };
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size < kdw::DATA_OFFSET)
        return refuse(formatText("%s is too short for a KDW data file.", name));
    unsigned char b[4];
    std::int32_t passes = 0, points = 0;
    float interval = 0;
    if (!readField(f, kdw::PASSES_OFFSET, b)) return refuse(formatText("The header of %s could not be read.", name));
    std::memcpy(&passes, b, 4);
    if (!readField(f, kdw::POINTS_OFFSET, b)) return refuse(formatText("The header of %s could not be read.", name));
    std::memcpy(&points, b, 4);
    if (!readField(f, kdw::INTERVAL_OFFSET, b)) return refuse(formatText("The header of %s could not be read.", name));
    std::memcpy(&interval, b, 4);
    if (passes < 1 || points < 1) return refuse(formatText("%s holds no samples.", name));
    if (!sampleIntervalInRange(interval)) return refuse(formatText("%s has an invalid sample interval.", name));
    const long long total = (long long)passes * points;
    if (total > (st.st_size - kdw::DATA_OFFSET) / 4)
        return refuse(formatText("%s holds fewer samples than its header claims.", name));
    const long long limit = std::min<long long>(count, MAXDATAPTS);
    if (total > limit) result.notes.push_back(cutToTrace(limit));
    const std::size_t n = std::size_t(std::min(total, limit));
    TraceRead t;
    t.values.resize(n);
    if (std::fseek(f, kdw::DATA_OFFSET, SEEK_SET) != 0 || std::fread(t.values.data(), sizeof(float), n, f) != n)
        return refuse(formatText("The samples of %s could not be read.", name));
    if (!std::all_of(t.values.begin(), t.values.end(), [](float v) { return std::isfinite(v); }))
        return refuse(formatText("%s holds samples that are not finite numbers; nothing was read.", name));
    t.intervalMs = interval;
    t.passes = passes;
    t.total = 0;
    t.binary = true;
    t.announceDone = true;
    out = std::move(t);
    return result;
}

int proposedSkipFactor(long long perChannel) {
    if (perChannel <= MAXDATAPTS) return 1;
    return int((perChannel + MAXDATAPTS - 1) / MAXDATAPTS);
}

ReadResult readBinaryTrace(const std::string& path, int episode, int count, const TraceQuestions& ask,
                           TraceRead& out) {
    if (count <= 0) return ReadResult::cancelled();
    // A recording without the channel the trace is read from (or with a
    // channel listed twice, which the library does not open) can give no
    // sweep: say so before anything is asked, as the whole-file reader does.
    if (ReadResult channels = abfChannelCheck(path, sampledChannels(path)); !channels) return channels;
    int format = 0;
    if (IsABFFile(path.c_str(), &format)) return readAbf(path, episode, count, format, ask, out);
    return readKdwTrace(path, count, true, out);
}

DataFileKind probeDataFile(const std::string& path) {
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) return DataFileKind::Unopened;
    char tag[4] = {};
    bool tagged = false;
    if (std::fread(tag, 1, 3, f) == 3)
        tagged = std::memcmp(tag, "KDW", 3) == 0 || std::memcmp(tag, "ABF", 3) == 0;
    std::fclose(f);
    return tagged ? DataFileKind::Binary : DataFileKind::Text;
}

ReadResult readDataTrace(const std::string& path, int episode, int count, const char* textQuestion,
                         const TraceQuestions& ask, TraceRead& out) {
    switch (probeDataFile(path)) {
        case DataFileKind::Unopened: return ReadResult::fileError(100, path, errno);
        case DataFileKind::Binary: return readBinaryTrace(path, episode, count, ask, out);
        case DataFileKind::Text: break;
    }
    if (textQuestion && !ask.ask("Import File", textQuestion)) return ReadResult::cancelled();
    ReadResult read = readTextTrace(path, count, ask, out);
    out.currentOrConductance = textQuestion != nullptr && !out.unitsRead;
    return read;
}

}  // namespace ivale
