// The grid of the trace held in fp_output. See held_trace.h.
#include "shared/held_trace.h"

#include <algorithm>

#include "engine/allocators.h"
#include "engine/dimensions.h"
#include "engine/ms_to_samples.h"
#include "shared/panel_hooks.h"
#include "shared/interface_state.h"
#include "shared/sim_settings.h"
#include "shared/trace_axes.h"
#include "shared/traces.h"

namespace ivale {

// The trace held and the settings' grid: their one writer is this file;
// every other file reads them.
float fp_output[MAXDATAPTS];
int DATAPRESENT = 0;
int ul_length = 10240;
float adinterval = 0.01f;

namespace {

HeldTrace current;

// Every sample of fp_output from this one on is 0 (start-up finds the
// array all 0).
std::size_t writtenUpTo = 0;

void written(std::size_t count) { writtenUpTo = std::max(writtenUpTo, std::min<std::size_t>(count, MAXDATAPTS)); }

// The trace held from now on; the panels' windows (in samples) are shown
// again in ms of its interval, whatever interval the boxes were shown at
// (a read sets the settings' interval before its trace is held), and no
// panel goes on showing a fit of another trace.
void take(const HeldTrace& next) {
    current = next;
    callPanelHook(traceHeldHook);
}

}  // namespace

void writeTraceSamples(int count, const std::function<void(float* samples)>& write) {
    written(std::size_t(std::max(count, 0)));
    write(fp_output);
}

void placeTraceSamples(const std::vector<float>& samples) noexcept {
    const std::size_t n = std::min<std::size_t>(samples.size(), MAXDATAPTS);
    std::copy_n(samples.begin(), n, fp_output);
    if (writtenUpTo > n) std::fill(fp_output + n, fp_output + writtenUpTo, 0.0f);
    writtenUpTo = n;
}

void clearTraceSamples() {
    std::fill(fp_output, fp_output + writtenUpTo, 0.0f);
    writtenUpTo = 0;
}

void clearWholeTrace() {
    clearWithoutTouching(fp_output, MAXDATAPTS);
    writtenUpTo = 0;
}

void setTracePresent(bool present) { DATAPRESENT = present ? 1 : 0; }

void setSampleInterval(float ms) { adinterval = ms; }

void setRecordLength(int samples) { ul_length = samples; }

paramfile::Value sampleIntervalInParameterFile() { return paramfile::F(adinterval); }

paramfile::Value recordLengthInParameterFile() { return paramfile::I(ul_length); }

void holdTrace() { holdTrace(TraceGrid{adinterval, ul_length}); }

void holdTraceUnshown() noexcept {
    written(std::size_t(std::max(ul_length, 0)));
    current = HeldTrace{TraceGrid{adinterval, ul_length}, true, i_pApS};
}

void holdTrace(const TraceGrid& grid) {
    // The samples of the grid held count as written, whoever wrote them.
    written(std::size_t(std::max(grid.length, 0)));
    take(HeldTrace{grid, true, i_pApS});
}

void holdClearedTrace() {
    // Every sample is 0: none counts as written until a writer writes it.
    clearTraceSamples();
    take(HeldTrace{TraceGrid{adinterval, ul_length}, true, i_pApS});
}

void releaseTrace() { take(HeldTrace{}); }

TraceGrid heldTraceGrid() { return current.held ? current.grid : TraceGrid{adinterval, ul_length}; }

HeldTrace heldTrace() { return current; }

void putBackHeldTrace(const HeldTrace& kept) { take(kept); }

void addHeldTraceTo(StateImage& image) {
    image.addSamples(fp_output, MAXDATAPTS, writtenUpTo);
    image.add(DATAPRESENT);
    image.add(current);
    image.add(adinterval);
    image.add(ul_length);
}

void showHeldTrace() { callPanelHook(traceHeldHook); }

float traceInterval() { return heldTraceGrid().interval; }

int traceLength() { return std::clamp(heldTraceGrid().length, 0, MAXDATAPTS); }

int traceSamples(double timeMs) { return msToSamples(timeMs, traceInterval()); }

int traceUnit() {
    if (!SIMULATED) return i_analysisunits;
    return current.held ? current.outputUnit : i_pApS;
}

}  // namespace ivale
