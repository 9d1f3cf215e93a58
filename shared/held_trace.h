// The grid of the trace held in fp_output: the sample interval and the
// length it was recorded or simulated at. The settings' adinterval and
// ul_length are the grid of the next run and of the stimulus; a parameter
// file, the main panel's boxes or a waveform-fit slot read change them but
// not the trace held, whose samples keep the times they were taken at.
//
// Every command that fills fp_output (a run, a data read, an episode, a
// transform that resamples) holds the trace as soon as its samples are in
// place, before anything measures, writes or draws it: an automatic analysis
// of a run, a script, or a read followed by analysis act on it without its
// being drawn. Everything that acts on the trace held (the main graph, the
// analysis and wave-average panels, the trace exports and saves, noise and
// filters, the single-channel panels) takes its grid from here.
//
// The trace held (fp_output, DATAPRESENT) and the settings' grid
// (adinterval, ul_length) have one owner: the functions of this file are
// their only writers (scripts/owners, owner TRACE). A command that makes or
// changes the samples (a run, a read, a filter, a correction, a transform)
// writes them through writeTraceSamples.
#pragma once

#include <functional>
#include <vector>

#include "files/parameter_layout.h"
#include "files/state_image.h"

namespace ivale {

// ---- the trace's writers

// The trace's owner knows how far it was written: every sample from there
// on is 0, so that clearing the trace or taking an image of it costs what
// was written, not the 2,000,001 samples of the array.
//
// Calls `write` with the samples of the trace, all MAXDATAPTS of them, to be
// written in place by a writer that writes none of the samples from `count`
// on.
void writeTraceSamples(int count, const std::function<void(float* samples)>& write);
// The trace's samples are `samples`, every sample after them 0.
void placeTraceSamples(const std::vector<float>& samples) noexcept;
// Every sample of the trace 0: the samples written since the trace was last
// cleared are written 0, and no other (a run of short sweeps after a long
// recording writes the recording's length of zeros once, then its own).
void clearTraceSamples();
// Every sample of the array 0, without bringing its pages into memory: a
// fresh start, which knows nothing of what wrote it before.
void clearWholeTrace();
// fp_output holds a trace that may be analysed (DATAPRESENT 1), or none (0).
void setTracePresent(bool present);
// The settings' grid: the sample interval (ms) and the record length
// (samples) of the next run and of the stimulus.
void setSampleInterval(float ms);
void setRecordLength(int samples);
// Their lines of the parameter file.
paramfile::Value sampleIntervalInParameterFile();
paramfile::Value recordLengthInParameterFile();

struct TraceGrid {
    float interval = 0.0f;   // ms per sample
    int length = 0;          // samples
};

// fp_output now holds a trace on the current settings' grid (adinterval,
// ul_length): a run's trace, or a recording whose read set them.
void holdTrace();
// The same, the panels' windows for it left to be shown (showHeldTrace): a
// command's commit, which shows it with the rest.
void holdTraceUnshown() noexcept;
// fp_output now holds a blank trace on the settings' grid, about to be
// written (a run): clearTraceSamples, and no sample counted as written, so
// that the writer that fills it next clears nothing again.
void holdClearedTrace();
// fp_output now holds a trace on another grid: the last run's trace built
// again from its occupancies (Refresh) after the settings changed.
void holdTrace(const TraceGrid& grid);
// fp_output holds no trace (at start-up, or erased): until the next trace is
// held, its grid is the settings'.
void releaseTrace();

// The grid of the trace held; the settings' grid while none is held.
TraceGrid heldTraceGrid();

// The trace held as a whole (its grid, or none), for the commands that put
// back what they changed along with the samples (a waveform fit undone, the
// tests' program fixture): kept by value and put back.
struct HeldTrace {
    TraceGrid grid;
    bool held = false;
    int outputUnit = 0;   // i_pApS when it was held: the unit of a simulated trace
};
HeldTrace heldTrace();
void putBackHeldTrace(const HeldTrace& kept);

// The trace held, whole (its samples, whether it is present, its grid and
// the settings' grid), added to an image of what a command may change; once
// such an image was put in place, showHeldTrace shows the panels' windows
// for the trace it holds.
void addHeldTraceTo(StateImage& image);
void showHeldTrace();

// The sample interval (ms) of the trace held.
float traceInterval();
// The samples of the trace held, 0 .. MAXDATAPTS.
int traceLength();
// Sample index of a time (ms) on the trace held.
int traceSamples(double timeMs);
// Unit code of the trace held (0 "#", 1 pS, 2 pA, 3 Po, 4 uV, 5 mV, 6 nA):
// a simulated trace keeps the output unit it was built in, whatever the
// output-unit ring says since (the ring changes the next run or Refresh); a
// recorded one has its channel's unit, as the analysis panel's unit ring
// says.
int traceUnit();

}  // namespace ivale
