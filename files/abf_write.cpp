// ABF 1.x writers. See abf_write.h.
//
// Both writers build the header in memory from the template and the patched
// fields, so that nothing reaches the disk before the whole header is known.
// A new or replaced file is written to a temporary file and renamed into
// place; an append (through the one append path of safe_write.h) writes the
// samples at the end first and the header last, and undoes both once the file
// is closed when either fails.
#include "files/abf_write.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/exact_numbers.h"
#include "fileio/text_fields.h"
#include "files/abf_layout.h"

namespace ivale {

static_assert(std::endian::native == std::endian::little,
              "ABF samples are little-endian; this build writes them with the host's byte order");

namespace {

WriteResult refuseAppend(const std::string& path, const std::string& reason) {
    return WriteResult::refused("! File error", "The run cannot be appended to " + path + ":\n" + reason +
                                                    "\nThe file is left as it was.");
}

// The sample interval field of a header for intervalMs.
float intervalField(float intervalMs) { return float(1000.0 * double(intervalMs)); }

// The unit text of the channel the trace is written as (physical channel 0),
// padded with blanks as the template pads it.
std::string unitField(const std::string& unit) {
    std::string field = unit.substr(0, 8);
    field.resize(8, ' ');
    return field;
}

// A unit text as a header keeps it (8 characters at most, up to a NUL),
// without its padding.
std::string unitText(const char* text, std::size_t size) {
    std::string unit(text, std::min<std::size_t>(size, 8));
    unit.resize(std::min(unit.find('\0'), unit.size()));
    unit.erase(unit.find_last_not_of(' ') + 1);
    return unit;
}

// The fields both writers patch with the same values.
void patchCommon(unsigned char* h, std::int16_t mode, const AbfSamples& s) {
    using namespace abf;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    putI16(h, OPERATION_MODE, mode);
    putI32(h, START_DATE, abfDateOf(local));
    putI32(h, START_TIME, abfTimeOf(local));
    putI16(h, DATA_FORMAT, 1);
    putF32(h, ADC_SAMPLE_INTERVAL, intervalField(s.intervalMs));
    std::memcpy(h + ADC_UNITS, unitField(s.unit).data(), 8);
    putI16(h, AUTOSAMPLE_INSTRUMENT, 0);
    putF32(h, AUTOSAMPLE_ADDIT_GAIN, 1.0f);
    putF32(h, AUTOSAMPLE_FILTER, 10000.0f);
    putF32(h, AUTOSAMPLE_MEMBRANE_CAP, 0.0f);
    std::memset(h + CREATOR, 0, CREATOR_SIZE);
    std::memcpy(h + CREATOR, CREATOR_TEXT, std::strlen(CREATOR_TEXT));
}

}  // namespace

bool abfTemplateUsable(const std::vector<unsigned char>& h, std::string& why) {
    using namespace abf;
    if (h.size() < HEADER_SIZE) return why = "it is shorter than an ABF header", false;
    if (std::memcmp(h.data(), "ABF ", 4) != 0) return why = "it does not start with the tag \"ABF \"", false;
    const float version = getF32(h.data(), FILE_VERSION);
    if (!(version >= 1.0f && version < 2.0f)) return why = "its version is not 1.x", false;
    const std::int32_t block = getI32(h.data(), DATA_SECTION_PTR);
    if (block != 4 && block != 0) return why = "its data section does not start at block 4", false;
    if (getI16(h.data(), ADC_NUM_CHANNELS) != 1 || getI16(h.data(), ADC_SAMPLING_SEQ) != 0)
        return why = "it does not sample one channel as physical channel 0", false;
    return true;
}

std::int32_t abfDateOf(const std::tm& t) { return abf::dateField(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday); }
std::int32_t abfTimeOf(const std::tm& t) { return abf::timeField(t.tm_hour, t.tm_min, t.tm_sec); }

ReadResult readAbfTemplateFile(const std::string& path, const std::string& name, std::vector<unsigned char>& header) {
    std::FILE* f = openRegularFile(path, "rb");
    if (!f)
        return ReadResult::refused("! File error", "The template file " + name +
                                                       " was not found beside the program; nothing was written.\n" +
                                                       path);
    header.assign(abf::HEADER_SIZE, 0);
    const std::size_t got = std::fread(header.data(), 1, header.size(), f);
    std::fclose(f);
    header.resize(got);
    std::string why;
    if (!abfTemplateUsable(header, why))
        return ReadResult::refused("! File error", "The template file " + path + " cannot be used: " + why +
                                                       "; nothing was written.");
    return ReadResult();
}

WriteResult writeAbfFile(const std::string& path, std::vector<unsigned char> h, std::int16_t mode,
                         const AbfSamples& s) {
    using namespace abf;
    patchCommon(h.data(), mode, s);
    putI32(h.data(), ACTUAL_ACQ_LENGTH, s.count);
    if (mode == MODE_EPISODIC) {
        putI32(h.data(), ACTUAL_EPISODES, 1);
        putI32(h.data(), SAMPLES_PER_EPISODE, s.count);
    }
    ReplacingFile out(path, "wb");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    out.write(h.data(), 1, HEADER_SIZE);
    out.write(s.values, sizeof(float), std::size_t(s.count));
    return WriteResult::committed(out);
}

WriteResult appendAbfEpisode(const std::string& path, const std::function<AbfSamples()>& samples) {
    using namespace abf;
    // Read and grown in place; a failed write is undone once the file is closed.
    AppendingFile out(path, AppendingFile::Update);
    if (!out.isOpen()) return WriteResult::openFailure(out);
    std::FILE* f = out.fp();
    const long long size = out.startLength();
    std::vector<unsigned char> old(HEADER_SIZE, 0);
    if (size < (long long)HEADER_SIZE || std::fread(old.data(), 1, HEADER_SIZE, f) != HEADER_SIZE)
        return refuseAppend(path, "it is not an ABF file (too short for an ABF header)");
    std::string why;
    if (!abfTemplateUsable(old, why))
        return refuseAppend(path, "it is not an ABF file written by this program (" + why + ")");
    const std::int32_t total = getI32(old.data(), ACTUAL_ACQ_LENGTH);
    const std::int32_t episodes = getI32(old.data(), ACTUAL_EPISODES);
    const std::int32_t perEpisode = getI32(old.data(), SAMPLES_PER_EPISODE);
    const int mode = getI16(old.data(), OPERATION_MODE);
    const int format = getI16(old.data(), DATA_FORMAT);
    if (total < 0 || episodes < 0 || size != (long long)HEADER_SIZE + 4LL * total)
        return refuseAppend(path, "its header does not match the samples it holds");
    if (total > 0 && (mode != MODE_EPISODIC || format != 1))
        return refuseAppend(path, "it is not an episodic file of floating-point samples");
    const AbfSamples s = samples();
    const int n = s.count;
    if (n == 0) return WriteResult::cancelled();
    if (total > 0 && perEpisode != n)
        return refuseAppend(path, "its episodes hold " + std::to_string(perEpisode) + " samples and this run " +
                                      std::to_string(n) + "; start a new autosave file for runs of another length");
    // The header holds one interval and one unit for every episode.
    const float interval = getF32(old.data(), ADC_SAMPLE_INTERVAL);
    if (total > 0 && interval != intervalField(s.intervalMs))
        return refuseAppend(path, "its episodes are sampled at " + shortestFloatText(interval / 1000.0f) +
                                      " ms and this run at " + shortestFloatText(s.intervalMs) +
                                      " ms; start a new autosave file for runs of another interval");
    const std::string fileUnit = unitText(reinterpret_cast<const char*>(old.data() + ADC_UNITS), 8);
    const std::string runUnit = unitText(s.unit.data(), s.unit.size());
    if (total > 0 && fileUnit != runUnit)
        return refuseAppend(path, "its episodes are in " + fileUnit + " and this run in " + runUnit +
                                      "; start a new autosave file for runs of another unit");
    if ((long long)total + n > std::numeric_limits<std::int32_t>::max())
        return refuseAppend(path, "it would exceed the largest sample count an ABF 1.x header can hold");

    std::vector<unsigned char> h = old;
    patchCommon(h.data(), MODE_EPISODIC, s);
    putI32(h.data(), ACTUAL_ACQ_LENGTH, total + n);
    putI32(h.data(), ACTUAL_EPISODES, episodes + 1);
    putI32(h.data(), SAMPLES_PER_EPISODE, n);

    // Samples at the end first, then the header; a failure puts the old
    // header back and cuts the samples off.
    out.keepForUndo(0, old);
    if (out.check(std::fseek(f, 0, SEEK_END) == 0) && out.write(s.values, sizeof(float), std::size_t(n)) &&
        out.check(std::fflush(f) == 0) && out.check(std::fseek(f, 0, SEEK_SET) == 0))
        out.write(h.data(), 1, HEADER_SIZE);
    return WriteResult::committed(out);
}

}  // namespace ivale
