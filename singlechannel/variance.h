// Nonstationary variance analysis (variance panel) and its fits.
#pragma once

#include <string>

namespace ivale {

struct CurveFit;

class ReplacingFile;

// Divides the `length` samples of fp_output from `start` into `fractions`
// equal fractions (the remainder unused) and stores each fraction's mean and
// variance in fit_current and fit_variance (the variance of fp_output about
// the fraction's mean, or when `filtered` of f_filter about its own mean in
// the fraction; baseline and baselinevariance subtracted when `subtract`);
// sets f_meancurrent, f_meanvariance, numvardatapts and VARDATA = 2. The
// region is first limited to the trace. Returns false, changing nothing,
// when a fraction would hold fewer than 2 samples or there are more
// fractions than variance points.
bool calculateVariance(int start, int length, int fractions, bool subtract, bool filtered);

// Mean of the m values from x (in double).
template <typename Value>
double meanOf(const Value* x, int m) {
    double sum = 0.0;
    for (int j = 0; j < m; ++j) sum += x[j];
    return sum / m;
}

// Variance of the m values from x about `mean` (in double).
template <typename Value>
double varianceAbout(const Value* x, int m, double mean) {
    double squares = 0.0;
    for (int j = 0; j < m; ++j) {
        const double d = static_cast<double>(x[j]) - mean;
        squares += d * d;
    }
    return squares / (m - 1);
}

// The samples of each of `fractions` fractions of the region, or 0 when they
// cannot be made (fewer than 2 samples each, or more fractions than variance
// points); the region is limited to the trace first.
int fractionLength(int& start, int& length, int fractions);

// Computes and shows the variance at maximum open probability of the
// sublevel model (N V^2 (sum p g^2 - (sum p g)^2)); returns 0.
int QVar();
// The same value from the globals, without the panel.
double maximumPopenVariance();

// Writes the Popen mesh of the variance data into `out` (open, not yet
// committed): one line "p1, p2, p3, sum of squares" per grid point whose sum
// of squares is below 0.05. Returns the number of lines.
long writePopenMesh(ReplacingFile& out);


// Fills fitarray and `fit` (of context `code`, 7 or -7) from the variance
// data, takes the seeds, builds the starting simplex (nothing without
// variance data).
void varloadfitarray(CurveFit& fit, int code);
// `runs` simplex runs of `fit`, and two more from the least-squares point of
// the model's linear part where that lies below the minimum they claim
// (singlechannel/linear_starts.h); the last result code.
int runVarianceFitLoop(CurveFit& fit, int runs);

// Redraws the variance data on the fit graph as points.
void plotVarianceData();
// The variance panel's "Variance file" box: the file the variance points
// were loaded from, empty when they come from the trace or a curve.
void showVarianceFile(const std::string& path);

// Prints a panel as shown on the screen, on a white background.
void printOnWhite(int panel);

}  // namespace ivale
