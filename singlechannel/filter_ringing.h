// The warning that the variance panel's high-pass filter still rings from
// steps in the response: where its ringing makes a fraction's filtered
// variance too large.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ivale {

// Share of a fraction's filtered variance beyond which the filter's ringing
// is said (when it also exceeds the variance's sampling error).
constexpr double RINGING_SHARE = 0.1;
// Standard errors of a fraction's variance that its ringing must exceed.
constexpr double RINGING_ERRORS = 2.0;

// The ringing of the fractions of a filtered variance calculation.
//
// The course of the response is estimated from fp_output, from the trace's
// first sample (where the filter starts from rest) to the region's end, in
// blocks of the fractions' grid: in each block a level, a straight line, or
// a line bent where the block splits and stepping where it steps (see
// filter_ringing.cpp). The filter's response to that course is its ringing;
// its share of a fraction's filtered variance is said. A fraction counts
// where three things hold:
// - the trace shows it: the filtered variance exceeds that of the trace
//   less the course, filtered (what it would be without the ringing), by
//   more than RINGING_SHARE of the variance and more than RINGING_ERRORS
//   standard errors of the variance (from the kurtosis and the correlation
//   of the filtered remainder within the fraction); an error of the course,
//   a step missed or one put where there is none, lowers that excess rather
//   than raising it;
// - the ringing itself is that large a share;
// - the filter changes the course within the fraction by more than those
//   standard errors (a response that changes within its fractions more
//   slowly than the filter's corner keeps that change with the filter as
//   without it: the filter does not ring there).
// A smooth response, which the filter only takes a trend off, counts
// nowhere; the fraction a step falls in, and those its ringing reaches,
// count.
struct FilterRinging {
    std::vector<double> shares;  // the ringing's share of each fraction's filtered variance (0 to 1)
    std::vector<bool> counts;    // whether each fraction counts
    int fractions = 0;           // how many fractions count
    int first = -1;              // the first of them (from 0)
    double smallestShare = 0.0;  // the smallest and largest share among them
    double largestShare = 0.0;
};
// The ringing of the `fractions` fractions calculateVariance makes of the
// region, through `filter` (the filters that made f_filter, run in place from
// rest), against the variances of f_filter.
FilterRinging filterRinging(int start, int length, int fractions, const std::function<void(double*, int)>& filter);
// The warning that says it, for a high-pass corner of `corner` Hz.
std::string ringingWarning(const FilterRinging& ringing, int fractions, double corner);

}  // namespace ivale
