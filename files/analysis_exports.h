// Analysis exports: the dwell-time histograms (bin table and ATF outline),
// the fitted curves of the analysis and single-channel panels, the three
// Monte Carlo dwell lists, and the mean and variance of an analysed series.
// The calling command has chosen the file and passes its path (never the
// current data file's name: an export leaves the recording in use the current
// one); every writer takes its data from the shared state. Files derived from
// the path replace the extension of its last path component.
#pragma once

namespace ivale {

// Open histogram (.f-o bin table, .h-o outline) when exportopenhisto is set,
// then the closed one (.f-c, .h-c) when exportclosedhisto is set. A
// histogram of n bins counts its values in bins 0 to n; the table has a row
// for each of them. The files take the names of path with those extensions.
void exporthistogram(const char* path);
// The analysis panel's fitted curve (xarray in samples, yarray) to path.
void exportexpfit(const char* path);
// The single-channel fitted curve (fitarray rows 0 and 2, 17,000 rows) to
// path.
void exportscfit(const char* path);
// Each non-empty dwell list beside path: .ops, .sht, .lat.
void exportopentimes(const char* path);
// The closed-time and latency lists to path (the header alone when the list
// is empty).
void exportclosedtimes(const char* path);
void exportlatencies(const char* path);
// Mean and variance per sample (samples with a non-zero mean and a variance
// above 0.0001) to path.
void exportvariance(const char* path);

}  // namespace ivale
