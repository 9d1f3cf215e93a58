// Commands that write the output trace. See trace_writes.h.
#include "core/trace_writes.h"

#include <algorithm>

#include "core/settings_panels.h"
#include "files/abf_layout.h"
#include "files/abf_write.h"
#include "files/ascii_traces.h"
#include "files/trace_units.h"
#include "fileio/safe_write.h"
#include "shared/held_trace.h"
#include "shared/io_error.h"
#include "shared/shared_state.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Samples of the trace to write; 0 (after a message) when there are none.
// Every write takes the grid of the trace held (held_trace.h): its own
// length and sample interval, whatever the settings for the next run say.
int samplesToWrite(const std::string& path) {
    if (traceLength() < 1) {
        ui::messagePopup("! File error", "The trace holds no samples; nothing was written to " + path + ".");
        return 0;
    }
    return traceLength();
}

// The names of the unit of the trace held (pA when it has none of the
// unit ring's).
const TraceUnitNames& unitNames() {
    const TraceUnitNames* names = traceUnitNamesOf(traceUnit());
    return names ? *names : traceUnitNames[2];
}
std::string unitTitle() { return unitNames().columnTitle; }

// The samples of the trace held, its interval and its unit, as an ABF file
// takes them.
AbfSamples abfSamples(int count) { return AbfSamples{fp_output, count, traceInterval(), unitNames().channelText}; }

}  // namespace

bool asciidatawrite(const char* path) {
    const int n = traceLength();
    return showWriteResult(writeTextTrace(path ? path : "", [n] {
        GetModValues();
        TextTraceData d;
        d.atf = ui::confirmPopup("?", "Export ASCII in ATF format?");
        d.values = fp_output;
        d.count = n;
        d.intervalMs = traceInterval();
        if (d.atf) d.title = unitTitle();
        return d;
    }));
}

bool autoasciidatawrite(const char* path) {
    TextTraceBlock b;
    b.values = fp_output;
    b.intervalMs = traceInterval();
    if (RK5_DATA == 2) {
        b.times = fp_x;
        b.count = std::clamp(RKnumpts, 0, MAXDATAPTS);
        b.title = unitTitle();
    } else {
        b.count = traceLength();
    }
    return showWriteResult(appendTextTrace(path ? path : "", b));
}

bool readAbfTemplate(const std::string& name, std::vector<unsigned char>& header) {
    return showReadResult(readAbfTemplateFile(ui::fullPathInProgramDirectory(name), name, header));
}

bool stfilewrite32(float* /*trace*/) { return writeTraceAsAbf(datafilename); }

bool writeTraceAsAbf(const std::string& path) {
    std::vector<unsigned char> h;
    if (!readAbfTemplate(abf::WRITER_TEMPLATE, h)) return false;
    GetModValues();
    const int n = samplesToWrite(path);
    if (n == 0) return false;
    return showWriteResult(writeAbfFile(path, std::move(h), abf::MODE_GAP_FREE, abfSamples(n)));
}

int ABFappend32(const float* /*trace*/, const char* pathText) {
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
        if (!readAbfTemplate(abf::WRITER_TEMPLATE, h)) return -1;
        GetModValues();
        const int n = samplesToWrite(path);
        if (n == 0) return -1;
        return showWriteResult(writeAbfFile(path, std::move(h), abf::MODE_EPISODIC, abfSamples(n)))
                   ? 0
                   : -1;
    }
    return showWriteResult(appendAbfEpisode(path, [&path] {
               GetModValues();
               return abfSamples(samplesToWrite(path));
           }))
               ? 0
               : -1;
}

}  // namespace ivale
