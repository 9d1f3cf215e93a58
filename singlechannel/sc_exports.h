// Single-channel exports: the dwell-time histograms, the fitted dwell-time
// curve and the three dwell lists. The calling command has chosen the file
// and passes its path (never the current data file's name: an export leaves
// the recording in use the current one); every export takes its data from
// the shared state, shows what failed and returns whether everything was
// saved. Files derived from the path replace the extension of its last path
// component.
#pragma once

namespace ivale {

// Open histogram (.f-o bin table, .h-o outline) when exportopenhisto is set,
// then the closed one (.f-c, .h-c) when exportclosedhisto is set. A
// histogram of n bins counts its values in bins 0 to n; the table has a row
// for each of them. The files take the names of path with those extensions,
// all of them saved together or none.
bool exporthistogram(const char* path);
// The single-channel fitted curve (fitarray rows 0 and 2, 17,000 rows) to
// path.
bool exportscfit(const char* path);
// Each non-empty dwell list beside path: .ops, .sht, .lat, all of them saved
// together or none. With every list
// empty nothing is written: a warning says so and the result is false (no
// file is named as exported).
bool exportopentimes(const char* path);
// The closed-time and latency lists to path (the header alone when the list
// is empty).
bool exportclosedtimes(const char* path);
bool exportlatencies(const char* path);

}  // namespace ivale
