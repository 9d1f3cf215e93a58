// Nonstationary variance analysis (variance panel) and its fits.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ivale {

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

// Share of a fraction's filtered variance beyond which the filter's ringing
// is said.
constexpr double RINGING_SHARE = 0.1;
// Fractions of a filtered variance calculation in which the high-pass
// filter's ringing from the steps of the response makes up more than
// RINGING_SHARE of the variance of f_filter about its fraction mean, and
// that variance exceeds the one of fp_output about its straight line in the
// fraction (the trace shows the ringing: a smooth response whose trend the
// filter only takes off rings in the staircase, not in the trace).
struct FilterRinging {
    std::vector<double> shares;  // the ringing's share of each fraction's variance (at most 1)
    int fractions = 0;           // how many fractions have a share beyond RINGING_SHARE the trace shows
    int first = -1;              // the first of them (from 0)
    double largestShare = 0.0;   // the largest share among them
};
// The ringing of the fractions calculateVariance makes of the region: the
// course of the response, fp_output as a staircase of its means over blocks
// of the fractions' grid from the trace's first sample to the region's end,
// goes through `filter` (the filters that made f_filter, run in place from
// rest); what that gives varies within a fraction only by the filter's
// response to the steps, and its variance there is set against the
// fraction's filtered variance.
FilterRinging filterRinging(int start, int length, int fractions, const std::function<void(double*, int)>& filter);
// The warning that says it, for a high-pass corner of `corner` Hz.
std::string ringingWarning(const FilterRinging& ringing, int fractions, double corner);

// Computes and shows the variance at maximum open probability of the
// sublevel model (N V^2 (sum p g^2 - (sum p g)^2)); returns 0.
int QVar();
// The same value from the globals, without the panel.
double maximumPopenVariance();

// Writes the Popen mesh of the variance data into `out` (open, not yet
// committed): one line "p1, p2, p3, sum of squares" per grid point whose sum
// of squares is below 0.05. Returns the number of lines.
long writePopenMesh(ReplacingFile& out);


// Fills fitarray from the variance data, takes the seeds, builds the
// starting simplex (nothing without variance data).
void varloadfitarray();
// `runs` simplex runs, and two more from the least-squares point of the
// model's linear part where that lies below the minimum they claim
// (singlechannel/linear_starts.h); the last result code.
int runVarianceFitLoop(int runs);

// Redraws the variance data on the fit graph as points.
void plotVarianceData();
// The variance panel's "Variance file" box: the file the variance points
// were loaded from, empty when they come from the trace or a curve.
void showVarianceFile(const std::string& path);

// Prints a panel as shown on the screen, on a white background.
void printOnWhite(int panel);

}  // namespace ivale
