// Putting a trace read from a data file in place: the samples, the record
// length, the interval and the file's descriptors, shown in the panels' boxes.
#pragma once

#include "files/trace_read.h"

namespace ivale {

// Puts a trace in place: its samples into values (room for at least
// t.values.size() floats), ul_length, adinterval and the descriptors it
// holds; shows them in the boxes of the panels.
void commitTrace(const TraceRead& t, float* values);
// A waveform read for a fitting slot: its samples into values, ul_length and
// adinterval, shown. The slot's file is the slot's: the data file held, its
// episodes and its descriptors stay as they were.
void commitSlotTrace(const TraceRead& t, float* values);
// The same in two steps: put in place (cannot fail), then shown.
void placeSlotTrace(const TraceRead& t, float* values) noexcept;
void showSlotTrace(const TraceRead& t);

// A recorded trace for fp_output: commitTrace, the samples past it zero, and
// the trace marked present, recorded (not simulated), uncorrected,
// unfiltered and whole with DATATYPE 0 (binary) or 1 (text), and held at the
// interval and length it was read with (holdTrace). The automatic
// series-resistance correction is the caller's (applyAutomaticCorrection).
void takeRecordedTrace(const TraceRead& t);
// The same in two steps: the trace put in place (a command's commit, which
// cannot fail), then shown.
void placeRecordedTrace(const TraceRead& t) noexcept;
void showRecordedTrace(const TraceRead& t);

}  // namespace ivale
