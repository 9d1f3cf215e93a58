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

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "files/abf_layout.h"
#include "shared/io_error.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "platform/ui/ui.h"

namespace ivale {

static_assert(std::endian::native == std::endian::little,
              "ABF samples are little-endian; this build writes them with the host's byte order");

namespace {

void refuseAppend(const std::string& path, const std::string& reason) {
    ui::messagePopup("! File error", "The run cannot be appended to " + path + ":\n" + reason +
                                         "\nThe file is left as it was.");
}

bool templateUsable(const std::vector<unsigned char>& h, std::string& why) {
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

// The fields both writers patch with the same values.
void patchCommon(unsigned char* h, std::int16_t mode) {
    using namespace abf;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    putI16(h, OPERATION_MODE, mode);
    putI32(h, START_DATE, abfDateOf(local));
    putI32(h, START_TIME, abfTimeOf(local));
    putI16(h, DATA_FORMAT, 1);
    putF32(h, ADC_SAMPLE_INTERVAL, float(1000.0 * double(adinterval)));
    putI16(h, AUTOSAMPLE_INSTRUMENT, 0);
    putF32(h, AUTOSAMPLE_ADDIT_GAIN, 1.0f);
    putF32(h, AUTOSAMPLE_FILTER, 10000.0f);
    putF32(h, AUTOSAMPLE_MEMBRANE_CAP, 0.0f);
    std::memset(h + CREATOR, 0, CREATOR_SIZE);
    std::memcpy(h + CREATOR, CREATOR_TEXT, std::strlen(CREATOR_TEXT));
}

// Samples of the trace to write; 0 (after a message) when there are none.
int traceLength(const std::string& path) {
    if (ul_length < 1) {
        ui::messagePopup("! File error", "The trace holds no samples; nothing was written to " + path + ".");
        return 0;
    }
    return std::min(ul_length, MAXDATAPTS);
}

// Writes a new file (or replaces one) from a header and the trace.
bool writeWholeFile(const std::string& path, const std::vector<unsigned char>& header, int n) {
    ReplacingFile out(path, "wb");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return false;
    }
    out.write(header.data(), 1, abf::HEADER_SIZE);
    out.write(fp_output, sizeof(float), std::size_t(n));
    if (!out.commit()) {
        io_error(16);
        reportWriteFailure(out);
        return false;
    }
    reportChangedOwnership(out);
    return true;
}

}  // namespace

std::int32_t abfDateOf(const std::tm& t) { return abf::dateField(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday); }
std::int32_t abfTimeOf(const std::tm& t) { return abf::timeField(t.tm_hour, t.tm_min, t.tm_sec); }

bool readAbfTemplate(const std::string& name, std::vector<unsigned char>& header) {
    const std::string path = ui::fullPathInProgramDirectory(name);
    std::FILE* f = openRegularFile(path, "rb");
    if (!f) {
        ui::messagePopup("! File error", "The template file " + name +
                                             " was not found beside the program; nothing was written.\n" + path);
        return false;
    }
    header.assign(abf::HEADER_SIZE, 0);
    const std::size_t got = std::fread(header.data(), 1, header.size(), f);
    std::fclose(f);
    header.resize(got);
    std::string why;
    if (!templateUsable(header, why)) {
        ui::messagePopup("! File error", "The template file " + path + " cannot be used: " + why +
                                             "; nothing was written.");
        return false;
    }
    return true;
}

bool stfilewrite32(float* /*trace*/) {
    const std::string path = datafilename;
    std::vector<unsigned char> h;
    if (!readAbfTemplate(abf::WRITER_TEMPLATE, h)) return false;
    GetModValues();
    const int n = traceLength(path);
    if (n == 0) return false;
    patchCommon(h.data(), abf::MODE_GAP_FREE);
    abf::putI32(h.data(), abf::ACTUAL_ACQ_LENGTH, n);
    return writeWholeFile(path, h, n);
}

int ABFappend32(float* /*trace*/, const char* pathText) {
    using namespace abf;
    if (!pathText || !*pathText) {
        ui::messagePopup("! File error", "No autosave file is named; the run was not saved.");
        return -1;
    }
    const std::string path = pathText;
    // The file itself (through links); a device, a pipe or a read-only file
    // is refused before anything is opened.
    const WriteTarget target = writeTarget(path);
    if (!target.refusal.empty()) {
        reportRefusedTarget(path, target.refusal);
        return -1;
    }
    if (!target.exists) {
        // A new file from the template, with no samples and no episodes yet.
        std::vector<unsigned char> h;
        if (!readAbfTemplate(WRITER_TEMPLATE, h)) return -1;
        GetModValues();
        const int n = traceLength(path);
        if (n == 0) return -1;
        patchCommon(h.data(), MODE_EPISODIC);
        putI32(h.data(), ACTUAL_ACQ_LENGTH, n);
        putI32(h.data(), ACTUAL_EPISODES, 1);
        putI32(h.data(), SAMPLES_PER_EPISODE, n);
        return writeWholeFile(path, h, n) ? 0 : -1;
    }

    // Read and grown in place; a failed write is undone once the file is closed.
    AppendingFile out(path, AppendingFile::Update);
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return -1;
    }
    std::FILE* f = out.fp();
    const long long size = out.startLength();
    std::vector<unsigned char> old(HEADER_SIZE, 0);
    if (size < (long long)HEADER_SIZE || std::fread(old.data(), 1, HEADER_SIZE, f) != HEADER_SIZE) {
        refuseAppend(path, "it is not an ABF file (too short for an ABF header)");
        return -1;
    }
    std::string why;
    if (!templateUsable(old, why)) {
        refuseAppend(path, "it is not an ABF file written by this program (" + why + ")");
        return -1;
    }
    const std::int32_t total = getI32(old.data(), ACTUAL_ACQ_LENGTH);
    const std::int32_t episodes = getI32(old.data(), ACTUAL_EPISODES);
    const std::int32_t perEpisode = getI32(old.data(), SAMPLES_PER_EPISODE);
    const int mode = getI16(old.data(), OPERATION_MODE);
    const int format = getI16(old.data(), DATA_FORMAT);
    if (total < 0 || episodes < 0 || size != (long long)HEADER_SIZE + 4LL * total) {
        refuseAppend(path, "its header does not match the samples it holds");
        return -1;
    }
    if (total > 0 && (mode != MODE_EPISODIC || format != 1)) {
        refuseAppend(path, "it is not an episodic file of floating-point samples");
        return -1;
    }
    GetModValues();
    const int n = traceLength(path);
    if (n == 0) return -1;
    if (total > 0 && perEpisode != n) {
        refuseAppend(path, "its episodes hold " + std::to_string(perEpisode) + " samples and this run " +
                               std::to_string(n) + "; start a new autosave file for runs of another length");
        return -1;
    }
    if ((long long)total + n > std::numeric_limits<std::int32_t>::max()) {
        refuseAppend(path, "it would exceed the largest sample count an ABF 1.x header can hold");
        return -1;
    }

    std::vector<unsigned char> h = old;
    patchCommon(h.data(), MODE_EPISODIC);
    putI32(h.data(), ACTUAL_ACQ_LENGTH, total + n);
    putI32(h.data(), ACTUAL_EPISODES, episodes + 1);
    putI32(h.data(), SAMPLES_PER_EPISODE, n);

    // Samples at the end first, then the header; a failure puts the old
    // header back and cuts the samples off.
    out.keepForUndo(0, old);
    if (out.check(std::fseek(f, 0, SEEK_END) == 0) && out.write(fp_output, sizeof(float), std::size_t(n)) &&
        out.check(std::fflush(f) == 0) && out.check(std::fseek(f, 0, SEEK_SET) == 0))
        out.write(h.data(), 1, HEADER_SIZE);
    if (!out.commit()) {
        io_error(16);
        reportWriteFailure(out);
        return -1;
    }
    return 0;
}

}  // namespace ivale
