// Exports of the response analysis: the fitted curve of the analysis panel
// and the mean and variance of an analysed series. The calling command has
// chosen the file and passes its path; a file that fails is reported.
#pragma once

namespace ivale {

// The analysis panel's fitted curve (xarray in samples, yarray) to path.
void exportexpfit(const char* path);
// Mean and variance per sample (samples with a non-zero mean and a variance
// above 0.0001) to path.
void exportvariance(const char* path);

}  // namespace ivale
