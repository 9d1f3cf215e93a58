// Reading recorded binary data files into a trace buffer.
//
// ABF files come through the sweepio library, channel 0 sweep by sweep, into
// one scratch recording; the episode asked for is then copied out, whole or
// as the window of the partial-read panel. Positions, the skip factor and the
// interval of a partial read all count samples of one channel, so a partial
// read of a multi-channel file starts and skips in whole multiplexed frames.
// Nothing of the trace or of the file descriptors changes until the whole
// read has succeeded.
#include "files/datafile_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "analysis/analysis_state.h"
#include "core/run_progress.h"
#include "core/shared_state.h"
#include "files/ascii_traces.h"
#include "files/datafile_state.h"
#include "files/files_state.h"
#include "files/io_error.h"
#include "files/partial_read.h"
#include "files/regular_file.h"
#include "files/trace_display.h"
#include "platform/ui/ui.h"
#include "singlechannel/rc_state.h"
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

void readError(const std::string& text) { ui::messagePopup("Read Error!", text); }

void showTruncated() { ui::messagePopup("!", "Binary file was truncated to fit into memory."); }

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

// Snapshot of what the partial-read panel is shown, restored when the read
// does not go ahead.
struct DescriptorSnapshot {
    int samples = numsamples, channels = numchannels;
    float interval = adinterval;
    void restore() const {
        numsamples = samples;
        numchannels = channels;
        adinterval = interval;
    }
};

PartialReadPanelRunner partialReadRunner = nullptr;

// Shows the partial-read panel and processes events until it is answered;
// a panel closed without an answer, or one that cannot be shown, cancels.
int runPartialReadPanel() {
    if (panelHandleParse <= 0 || ui::displayPanel(panelHandleParse) < 0) {
        readError("The partial-read panel could not be shown.");
        return 2;
    }
    while (PARSEREADY == 0) {
        ui::processSystemEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int visible = 1;
        if (PARSEREADY == 0 &&
            (ui::getPanelAttribute(panelHandleParse, ui::ATTR_VISIBLE, visible) < 0 || !visible))
            return 2;
    }
    return PARSEREADY;
}

// Runs the partial-read panel for an episode and keeps the result in r.
bool askPartialRead(AbfRead& r, long long perChannel) {
    if (!askPartialReadWindow(perChannel, r.samplesPerEpisode, r.channels, r.intervalMs)) return false;
    r.skip = i_readparse;
    r.intervalMs = f_parseadinterval;
    r.partial = true;
    return true;
}

void fillFileInformation(const AbfRead& r) {
    if (panelHandleFileInfo <= 0) return;
    char line[256];
    std::vector<std::string> lines;
    auto add = [&](int n) { lines.emplace_back(line, std::size_t(std::clamp(n, 0, int(sizeof line) - 1))); };
    if (r.mode == 3) add(std::snprintf(line, sizeof line, "Gap-free Mode (%d)", r.mode));
    else if (r.mode == 5) add(std::snprintf(line, sizeof line, "Episodic Mode (%d)", r.mode));
    else add(std::snprintf(line, sizeof line, "Non episodic and non gap-free recording mode (%d)", r.mode));
    add(std::snprintf(line, sizeof line, "Total number of pts %d", totalnumdatapts));
    add(std::snprintf(line, sizeof line, "Number of  episodes %d", numepisodes));
    if (r.mode != 3 && r.mode != 5)
        add(std::snprintf(line, sizeof line, "Number of samples/episode for non-episodic recording %d",
                          numsamples));
    add(std::snprintf(line, sizeof line, "%s",
                      r.format == 0 ? "Data stored as 2 byte integer"
                                    : "Data stored as IEEE 4 byte floating point"));
    add(std::snprintf(line, sizeof line, "Number of recording channels %d", numchannels));
    add(std::snprintf(line, sizeof line, "Digitization interval (ms) %f", double(adinterval)));
    add(std::snprintf(line, sizeof line, "AD Range (+-) %.2f Volts", double(iADrange)));
    add(std::snprintf(line, sizeof line, "Computer AD scale (+-) %.2f computer units", double(icuscale)));
    add(std::snprintf(line, sizeof line, "Gain multiplier %f", double(r.gainMultiplier)));
    add(std::snprintf(line, sizeof line, "Programmable gain %f", double(r.programmableGain)));
    add(std::snprintf(line, sizeof line, "Instrument gain %f", double(r.instrumentGain)));
    add(std::snprintf(line, sizeof line, "Signal gain %f", double(r.signalGain)));
    add(std::snprintf(line, sizeof line, "Final overall gain %f", double(ivpascale)));
    add(std::snprintf(line, sizeof line, "scale: %f", double(1.0f / r.factor)));
    add(std::snprintf(line, sizeof line, "fADCtoUUFactor: %f", double(r.factor)));
    add(std::snprintf(line, sizeof line, "Signal units %s", r.units));
    fileInfoSetLines(lines);
}

bool readAbf(float* values, int count, int format) {
    AbfRead r;
    r.format = format;
    int handle = 0;
    unsigned maxSamples = 0, sweeps = 0;
    if (!OpenABFFile(datafilename, &handle, &maxSamples, &sweeps)) {
        readError(formatText("%s could not be opened", datafilename));
        return false;
    }
    AbfCloser closer{handle};
    if (!GetActualSamples(handle, &r.total) || r.total <= 0 || sweeps == 0 || maxSamples == 0) {
        readError(formatText("%s holds no samples.", datafilename));
        return false;
    }
    short channels = 0;
    GetOperationMode(handle, &r.mode);
    GetActualEpisodes(handle, &r.episodes);
    GetNumChannels(handle, &channels);
    float intervalUs = 0;
    GetADIntervals(handle, 0, &r.instrumentGain, &r.programmableGain, &r.signalGain,
                   &r.gainMultiplier, &r.adcRange, &r.adcResolution, &intervalUs);
    GetADUnits(handle, 0, r.units);
    GetChannelGain(handle, 0, &r.factor, &r.shift);
    // The sample interval of one channel within the limits every reader keeps.
    const double intervalMs = double(intervalUs) / 1000.0 * std::max<short>(channels, 1);
    if (channels < 1 || !sampleIntervalInRange(intervalMs) || r.factor == 0 || !std::isfinite(r.factor)) {
        readError(formatText("%s has an invalid header.", datafilename));
        return false;
    }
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
        if (currentsection < 1 || currentsection > r.episodes) {
            readError("Episode " + std::to_string(currentsection) + " is not in " + datafilename +
                      " (" + std::to_string(r.episodes) + " episodes).");
            return false;
        }
        firstSweep = lastSweep = unsigned(currentsection);
    }
    auto sweepFailed = [&](unsigned s) {
        readError("Sweep " + std::to_string(s) + " of " + datafilename + " could not be read.");
        return false;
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
    if (perChannel > MAXDATAPTS) READANDPARSE = 1;
    if (READANDPARSE == 1) {
        if (!askPartialRead(r, (long long)length)) return false;
        start = std::size_t(i_parsereadpos);
        step = std::size_t(r.skip);
        wanted = std::size_t(i_parsereadpts);
    }

    const std::size_t limit = std::size_t(std::min(count, MAXDATAPTS));
    const std::size_t stored = std::min(wanted, limit);
    ScratchTrim trim;
    try {
        readerScratch.sweep.resize(std::max<std::size_t>(readerScratch.sweep.size(), maxSamples));
        readerScratch.window.resize(std::max(readerScratch.window.size(), stored));
    } catch (const std::bad_alloc&) {
        readError(formatText("%s is too large to be read into memory.", datafilename));
        return false;
    }
    float* const sweep = readerScratch.sweep.data();
    float* const window = readerScratch.window.data();
    bool finite = true;
    {
        // Channel 0 of the sweeps that hold samples of the window, into a
        // scratch window first: a stopped or failed read leaves the trace as
        // it was. A long recording takes a while to read: the window stays
        // live and Stop ends the read.
        RunWork work;
        MessagePanelShown message((long long)stored * (long long)step > kMessagePanelThreshold);
        std::size_t k = 0;    // next sample of the window
        std::size_t at = 0;   // position of the sweep's first sample in the episode
        for (unsigned s = firstSweep; s <= lastSweep && k < stored; ++s) {
            if (runProgressTick(static_cast<double>(k) / stored)) return false;
            unsigned n = 0, got = 0;
            if (!sweepLength(s, n)) return sweepFailed(s);
            if (start + k * step >= at + n) {   // no sample of this sweep is taken
                at += n;
                continue;
            }
            if (!ReadSweepData(handle, 0, s, sweep, &got) || got != n) return sweepFailed(s);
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
    if (wanted > limit) showTruncated();
    if (!finite) {
        readError(formatText("%s holds samples that are not finite numbers; nothing was read.", datafilename));
        return false;
    }
    std::copy(window, window + stored, values);

    // Commit.
    ul_length = int(stored);
    adinterval = r.intervalMs;
    numepisodes = r.episodes;
    numchannels = r.channels;
    numsamples = r.samplesPerEpisode;
    totalnumdatapts = r.total;
    icuscale = float(r.adcResolution);
    iADrange = r.adcRange;
    ivpascale = r.adcRange / (r.factor * icuscale);
    if (const int unit = unitCodeOfText(r.units)) {
        i_analysisunits = unit;
        i_waveanalysisunits = unit;
    }
    i_readparse = r.skip;
    PARSE = 0;
    RC_CORRECTED = 0;
    RK5_DATA = 1;
    DATATYPE = 0;
    showSampleIntervalBoxes(r.partial);
    showUnitRings();
    showEpisodeBoxes();
    showPointCountBoxes();
    fillFileInformation(r);
    return true;
}

// Reads a little-endian 32-bit field.
bool readField(std::FILE* f, long offset, unsigned char (&b)[4]) {
    return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(b, 1, 4, f) == 4;
}

}  // namespace

bool readKdwData(float* values, int count, bool announce) {
    std::FILE* f = openRegularFile(datafilename, "rb");
    if (!f) {
        io_error(100, datafilename, openFailureReason(datafilename));
        return false;
    }
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{f};
    char tag[3] = {};
    if (std::fread(tag, 1, 3, f) != 3 || std::memcmp(tag, "KDW", 3) != 0) {
        io_error(103, datafilename, "");
        return false;
    }
    if (announce)
        ui::messagePopup("Read Binary",
                         formatText("%s is not a valid ABF file\nProceeding to read binary (NOT ABF)",
                                    datafilename));
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || st.st_size < kdw::DATA_OFFSET) {
        readError(formatText("%s is too short for a KDW data file.", datafilename));
        return false;
    }
    unsigned char b[4];
    std::int32_t passes = 0, points = 0;
    float interval = 0;
    if (!readField(f, kdw::PASSES_OFFSET, b)) return io_error(3), false;
    std::memcpy(&passes, b, 4);
    if (!readField(f, kdw::POINTS_OFFSET, b)) return io_error(4), false;
    std::memcpy(&points, b, 4);
    if (!readField(f, kdw::INTERVAL_OFFSET, b)) return io_error(5), false;
    std::memcpy(&interval, b, 4);
    if (passes < 1 || points < 1) {
        readError(formatText("%s holds no samples.", datafilename));
        return false;
    }
    if (!sampleIntervalInRange(interval)) {
        readError(formatText("%s has an invalid sample interval.", datafilename));
        return false;
    }
    const long long total = (long long)passes * points;
    if (total > (st.st_size - kdw::DATA_OFFSET) / 4) {
        readError(formatText("%s holds fewer samples than its header claims.", datafilename));
        return false;
    }
    const long long limit = std::min<long long>(count, MAXDATAPTS);
    if (total > limit) showTruncated();
    const std::size_t n = std::size_t(std::min(total, limit));
    std::vector<float> scratch;
    try {
        scratch.resize(n);
    } catch (const std::bad_alloc&) {
        readError(formatText("%s is too large to be read into memory.", datafilename));
        return false;
    }
    if (std::fseek(f, kdw::DATA_OFFSET, SEEK_SET) != 0 ||
        std::fread(scratch.data(), sizeof(float), n, f) != n) {
        io_error(16);
        readError(formatText("The samples of %s could not be read.", datafilename));
        return false;
    }
    if (!std::all_of(scratch.begin(), scratch.end(), [](float v) { return std::isfinite(v); })) {
        readError(formatText("%s holds samples that are not finite numbers; nothing was read.", datafilename));
        return false;
    }
    std::copy(scratch.begin(), scratch.end(), values);
    ul_length = int(n);
    numpasses = passes;
    adinterval = interval;
    totalnumdatapts = 0;
    DATATYPE = 0;
    RC_CORRECTED = 0;
    PARSE = 0;
    RK5_DATA = 1;
    std::printf("DONE\n");
    std::fflush(stdout);
    showSampleIntervalBoxes(false);
    showPointCountBoxes();
    return true;
}

bool askPartialReadWindow(long long perChannel, int samples, int channels, float intervalMs) {
    PARSEREADY = 0;
    i_readparse = proposedSkipFactor(perChannel);
    f_parseadinterval = intervalMs * float(i_readparse);
    if (PARSEMAXPTSREAD) i_parsereadpts = PARSE_MAX_READ_POINTS;
    f_parsereadtime = float(i_parsereadpts) * f_parseadinterval;
    if (i_parsereadpos >= 0 && i_parsereadpos < perChannel) {
        f_parsereadattime = float(i_parsereadpos) * intervalMs;
    } else {
        i_parsereadpos = 0;
        f_parsereadattime = 0.0f;
    }
    const long long fit = (perChannel - i_parsereadpos) / i_readparse;
    if (fit < i_parsereadpts) {
        i_parsereadpts = int(fit);
        f_parsereadtime = float(i_parsereadpts) * f_parseadinterval;
    }

    // The panel shows the new file's values.
    const DescriptorSnapshot before;
    numsamples = samples;
    numchannels = channels;
    adinterval = intervalMs;
    SetParseValues();
    PARSEREADY = runPartialReadDialog();
    before.restore();
    if (PARSEREADY != 1) return false;

    // The panel's values, kept inside the episode whatever was typed.
    if (i_readparse < 1) i_readparse = 1;
    if (i_parsereadpos < 0 || i_parsereadpos >= perChannel) i_parsereadpos = 0;
    i_parsereadpts = std::clamp(i_parsereadpts, 0, PARSE_MAX_READ_POINTS);
    if ((perChannel - i_parsereadpos) / i_readparse < i_parsereadpts)
        i_parsereadpts = int((perChannel - i_parsereadpos) / i_readparse);
    f_parseadinterval = intervalMs * float(i_readparse);
    return true;
}

int runPartialReadDialog() { return partialReadRunner ? partialReadRunner() : runPartialReadPanel(); }

void setPartialReadPanelRunner(PartialReadPanelRunner runner) { partialReadRunner = runner; }

int unitCodeOfText(const char* units) {
    if (!units) return 0;
    struct Code {
        const char* text;
        int code;
    };
    static constexpr Code codes[] = {{"pS", 1}, {"pA", 2}, {"uV", 4}, {"mV", 5}, {"nA", 6}};
    for (const Code& c : codes)
        if (std::strncmp(units, c.text, 2) == 0) return c.code;
    return 0;
}

int proposedSkipFactor(long long perChannel) {
    if (perChannel <= MAXDATAPTS) return 1;
    return int((perChannel + MAXDATAPTS - 1) / MAXDATAPTS);
}

bool stfileread32(float* values, int count) {
    if (!values || count <= 0) return false;
    int format = 0;
    if (IsABFFile(datafilename, &format)) return readAbf(values, count, format);
    return readKdwData(values, count, true);
}

DataFileKind probeDataFile(const char* path) {
    std::FILE* f = path ? openRegularFile(path, "rb") : nullptr;
    if (!f) {
        io_error(100, path ? path : "", openFailureReason(path ? path : ""));
        return DataFileKind::Unopened;
    }
    char tag[4] = {};
    bool tagged = false;
    if (std::fseek(f, 0, SEEK_SET) != 0) io_error(102, path, std::strerror(errno));
    if (std::fread(tag, 1, 3, f) == 3)
        tagged = std::memcmp(tag, "KDW", 3) == 0 || std::memcmp(tag, "ABF", 3) == 0;
    std::fclose(f);
    return tagged ? DataFileKind::Binary : DataFileKind::Text;
}

int loaddatafile(float* values, int count) {
    std::string path;
    if (ui::fileSelectPopup("", "*.abf", "*.abf;*.dat;*.asc", "Read ASCII or Binary Data File",
                            ui::FILE_OPEN, path) == ui::FILE_CANCELLED)
        return 0;
    const std::string keptName = datafilename;
    if (!copyToBuffer(datafilename, path)) {
        ui::messagePopup("! Error", "The path is too long:\n" + path);
        return 0;
    }
    // A file that is not read leaves the current file name as it was.
    auto notRead = [&] {
        copyToBuffer(datafilename, keptName);
        return 0;
    };
    const DataFileKind kind = probeDataFile(datafilename);
    if (kind == DataFileKind::Unopened) return notRead();
    if (kind == DataFileKind::Binary) {
        if (!stfileread32(values, count)) return notRead();
    } else {
        if (!ui::confirmPopup("Import File",
                              "Import Single Column Ascii File of Floating Point Numbers in pA or pS ?"))
            return notRead();
        int stored = 0;
        floatasciiread(values, datafilename, count, stored);
        if (stored <= 0) return notRead();
    }
    return 1;
}

}  // namespace ivale
