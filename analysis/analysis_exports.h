// Exports of the response analysis: the fitted curve of the analysis panel
// and the mean and variance of an analysed series. The calling command has
// chosen the file and passes its path; a file that fails is reported.
// Both return whether the file was saved.
#pragma once

namespace ivale {

// The analysis panel's fitted curve (xarray in samples, yarray) to path.
bool exportexpfit(const char* path);
// Mean and variance per sample (samples with a non-zero mean and a variance
// above 0.0001) to path.
bool exportvariance(const char* path);

}  // namespace ivale
