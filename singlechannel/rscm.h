// Series-resistance and capacitance correction of the current trace, the
// whole-cell RC filter simulation, and the RC correction panel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/trace_read.h"

namespace ivale {

// Corrects samples 0 .. ul_length - 1 of fp_output in place for the
// capacitive current (fraction fracC, through a one-pole low-pass of corner
// Fc in Hz whose state runs from sample to sample, from rest at the start of
// each of `episodes` equal episodes held end to end) and for the
// series-resistance voltage error (fraction fracV) under a linear
// current-voltage relation through f_RC_Vreversal. Leaves RC_CORRECTED to
// the caller.
void RsCorrection3(float fracV, float fracC, float Fc, int episodes = 1);
// The same with the current-voltage relation of the table f_RC_IV.
void RsCorrection4(float fracV, float fracC, float Fc);
// Replaces the trace by the current a whole-cell amplifier records: from a
// conductance trace in pS (VOLTSPAIN 2) or a voltage-step trace in mV
// (VOLTSPAIN 0), over samples 0 .. ul_length - 1.
void rcfilterfxn1();

// Relative current of the table at voltage v (V): linear between the two
// table points around v, extended along the first segment below the table
// and along the last one above it; 0.0 when the table has no segment.
double ivTableCurrent(double v);
// Puts the default three-point table (-0.3 V, -100), (0 V, 0), (0.3 V, 100)
// in place; RSCM_IV keeps its value.
void loadDefaultIVTable();
// Fewest points a current-voltage table file must hold.
constexpr int MIN_IV_FILE_POINTS = 5;
// Reads a table file of "voltage, relative current" lines (at most 2048
// points) into f_RC_IV, sets i_RC_numIVpts and RSCM_IV, and returns the
// number of points. A file with fewer than MIN_IV_FILE_POINTS points (their
// number is returned) or one that cannot be opened or holds a line too long
// (-1) is reported in a
// popup and changes nothing: the table in use and RSCM_IV stay as they were.
int readIVTable(const std::string& path);
// The same in steps, for a command that builds its result aside: the points
// read (nothing for a file refused or of too few points, said), and put in
// place (cannot fail: the table, its point count and RSCM_IV).
struct IVTableRead {
    std::string path;
    std::vector<float> volts, amps;
};
std::optional<IVTableRead> readIVTableAside(const std::string& path);
void placeIVTable(const IVTableRead& t) noexcept;

// Shows "RsCm Corrected" (dark green) or "RsCm UnCorrected" (red) by
// RC_CORRECTED on the RC, wave-average and analysis panels.
void RsCmCorrectedLabel();
// After a new trace is read: when AUTORSCM is set, reads the panel's settings
// and corrects fp_output (RC_CORRECTED set); then refreshes the labels.
void applyAutomaticCorrection();
// The same on a trace read aside, before it is put in place (t.corrected
// set when it was corrected); the labels are the command's to show.
void correctAutomatically(TraceRead& t);
// Opens or refreshes the RC correction panel.
void SetupRCPanel();
// RC panel boxes -> the eight RC settings, and back (with the lag time
// constant, the file names and the table point count).
void GetRCValues();
void SetRCValues();

// Template beside the program that a corrected recording of `episodes`
// episodes is written into: "GAPFREE.ABF" (one) or "EPISODE-10.ABF".
const char* correctedFileTemplate(int episodes);
// Writes `n` samples taken every `intervalMs` as an ABF 1.x file at `path`,
// made from the template for `episodes` episodes. Returns true when the
// whole file was written; otherwise the user has been told why.
bool writeCorrectedABF(const std::string& path, const float* samples, int n, float intervalMs, int episodes);

}  // namespace ivale
