// Dwell-time files into the single-channel lists: QUB DWT files into the
// open and closed dwell lists (with resolution and derived files),
// conditional open times for the correlation analysis, and one-column
// interval lists. A refused file is reported and leaves the lists as they
// were.
#pragma once

#include <string>
#include <vector>

#include "files/dwell_files.h"

namespace ivale {

// Reads a DWT file into the dwell lists: reset non-zero empties them first,
// zero appends. Asks first for the base name of the derived files that the
// DWT options switch on. Returns 0 when the file was read or the export
// popup was cancelled (lists unchanged), -1 when the file was refused.
int importdwtfile(const char* path, int reset);
// The same for a file already read with readDwtSegments (path names it).
int importDwtSegments(const std::vector<DwtSegment>& segments, const char* path, int reset);

// Conditional open times (by i_precedecorr, f_minclosedcorr,
// f_maxclosedcorr, f_corropenres) from a DWT file into f_opentimes and
// f_opentimes0. The second argument has no effect. Returns 0; -1 when the
// file was refused (lists unchanged).
int dwtcorrelationsfile(const char* path, int unused);

// readIntervalList, its messages shown, into values from index 0 (replace
// non-zero) or from index start. Returns the new count, 0 when at most one
// value is in the list; when the file is refused the count start, with
// nothing stored. *wasRead (when given) tells which.
int importascii(float* values, const char* path, int replace, float start, bool* wasRead = nullptr);

// A dwell-time file read into the lists becomes the data file (its name in
// datafilename), and the single-channel panel's data-file box shows it.
void takeDwellFileName(const std::string& path);

extern int prev_transition;   // last stored dwell: -1 none, 0 closed, 1 open

// Path of the last DWT file imported (the 2-D histograms build from it).
extern std::string lastdwtimportpath;

}  // namespace ivale
