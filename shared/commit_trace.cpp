#include "shared/commit_trace.h"

#include <algorithm>
#include <cstdio>

#include "shared/data_file.h"
#include "shared/held_trace.h"
#include "shared/trace_axes.h"
#include "shared/interface_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "shared/trace_display.h"
#include "shared/rc_state.h"

namespace ivale {

namespace {

// The samples into values, ul_length and adinterval.
void placeSamples(const TraceRead& t, float* values) noexcept {
    std::copy(t.values.begin(), t.values.end(), values);
    setRecordLength(static_cast<int>(t.values.size()));
    if (t.intervalMs) setSampleInterval(*t.intervalMs);
}

// The descriptors of the data file the read gives.
void placeDescriptors(const TraceRead& t) noexcept {
    if (t.episodes) placeEpisodeCount(*t.episodes);
    if (t.channels) numchannels = *t.channels;
    if (t.samples) numsamples = *t.samples;
    if (t.total) totalnumdatapts = *t.total;
    if (t.passes) numpasses = *t.passes;
    if (t.readSkip) i_readparse = *t.readSkip;
    if (t.adcResolution) icuscale = *t.adcResolution;
    if (t.adcRange) iADrange = *t.adcRange;
    if (t.overallGain) ivpascale = *t.overallGain;
    if (t.unitsRead) {
        if (t.unit) i_analysisunits = *t.unit;
        i_waveanalysisunits = i_analysisunits;
    } else if (t.currentOrConductance) {
        // As the import question said: pA or pS, the one in use if it is one
        // of them, else pA (never the unit of the trace before, a
        // probability say).
        if (i_analysisunits != 1 && i_analysisunits != 2) i_analysisunits = 2;
        i_waveanalysisunits = i_analysisunits;
    }
    if (t.binary) {
        PARSE = 0;
        RC_CORRECTED = 0;
        RK5_DATA = 1;
        DATATYPE = 0;
    }
    if (t.announceDone) {
        std::printf("DONE\n");
        std::fflush(stdout);
    }
}

// placeSamples and the descriptors.
void placeTrace(const TraceRead& t, float* values) noexcept {
    placeSamples(t, values);
    placeDescriptors(t);
}

// What placeTrace changed, in the boxes of the panels and the graphs' axes.
void showPlacedTrace(const TraceRead& t) {
    showSampleIntervalBoxes(t.intervalOnMainPanelOnly);
    if (t.unitsRead || t.currentOrConductance) showUnitRings();
    if (t.episodes) showEpisodeBoxes();
    showPointCountBoxes();
    if (t.fileInformation) fileInfoSetLines(*t.fileInformation);
    // The graphs' time axes and the stimulus follow the new grid.
    showTraceAxes();
}

}  // namespace

void commitTrace(const TraceRead& t, float* values) {
    placeTrace(t, values);
    showPlacedTrace(t);
}

void commitSlotTrace(const TraceRead& t, float* values) {
    placeSlotTrace(t, values);
    showSlotTrace(t);
}

void placeSlotTrace(const TraceRead& t, float* values) noexcept { placeSamples(t, values); }

void showSlotTrace(const TraceRead& t) {
    showSampleIntervalBoxes(t.intervalOnMainPanelOnly);
    showPointCountBoxes();
    showTraceAxes();
}

void takeRecordedTrace(const TraceRead& t) {
    placeRecordedTrace(t);
    showRecordedTrace(t);
}

void placeRecordedTrace(const TraceRead& t) noexcept {
    placeTraceSamples(t.values);
    setRecordLength(static_cast<int>(t.values.size()));
    if (t.intervalMs) setSampleInterval(*t.intervalMs);
    placeDescriptors(t);
    DATATYPE = t.binary ? 0 : 1;
    SIMULATED = 0;
    setTracePresent(true);
    RC_CORRECTED = t.corrected ? 1 : 0;
    PARSE = 0;
    RC_FILTERED = 0;
    // The recording is the trace held, at the interval it was recorded at.
    holdTraceUnshown();
}

void showRecordedTrace(const TraceRead& t) {
    showHeldTrace();
    showPlacedTrace(t);
}

}  // namespace ivale
