// Analysis exports: the dwell-time histograms (bin table and ATF outline),
// the fitted curves of the analysis and single-channel panels, the three
// Monte Carlo dwell lists, and the mean and variance of an analysed series.
// The calling command has chosen the file (datafilename, or the path given);
// every writer takes its data from the shared state. Files derived from
// datafilename replace the extension of its last path component.
#pragma once

namespace ivale {

// Open histogram (.f-o bin table, .h-o outline) when exportopenhisto is set,
// then the closed one (.f-c, .h-c) when exportclosedhisto is set. A
// histogram of n bins counts its values in bins 0 to n; the table has a row
// for each of them.
void exporthistogram();
// The analysis panel's fitted curve (xarray in samples, yarray) to path.
void exportexpfit(const char* path);
// The single-channel fitted curve (fitarray rows 0 and 2, 17,000 rows) to
// datafilename.
void exportscfit();
// Each non-empty dwell list beside datafilename: .ops, .sht, .lat.
void exportopentimes();
// The closed-time and latency lists to datafilename (the header alone when
// the list is empty).
void exportclosedtimes();
void exportlatencies();
// Mean and variance per sample (samples with a non-zero mean and a variance
// above 0.0001) to path.
void exportvariance(const char* path);

}  // namespace ivale
