// The filter's ringing in the fractions of a filtered variance calculation.
// See filter_ringing.h.
#include "singlechannel/filter_ringing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "shared/shared_state.h"
#include "singlechannel/variance.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

// Splits of a block's course: at most 2^SPLIT_DEPTH straight pieces.
constexpr int SPLIT_DEPTH = 3;
// The shortest straight piece of a block of n samples: a fiftieth of the
// block, from 4 to 10 samples (a piece of a few samples would follow the
// noise's outliers).
int shortestPiece(int n) { return std::clamp(n / 50, 4, 10); }
// Lags of the correlation taken for the noise of a block and of a fraction.
constexpr int MOST_LAGS = 100;

// Sums over a block of samples x(t), t counted from the block's start, from
// which the straight line through any stretch of it and the squares about
// that line follow at once. (The sums over t and t^2 of a stretch are
// known exactly: only those of x are kept.)
class BlockSums {
public:
    BlockSums(const float* x, int n) : s1_(n + 1), stx_(n + 1), sxx_(n + 1) {
        // About the block's mean: the squares keep their digits.
        mean_ = meanOf(x, n);
        for (int t = 0; t < n; ++t) {
            const double v = static_cast<double>(x[t]) - mean_;
            s1_[t + 1] = s1_[t] + v;
            stx_[t + 1] = stx_[t] + t * v;
            sxx_[t + 1] = sxx_[t] + v * v;
        }
    }
    // The line through samples a .. b - 1: value at a, slope, the squares
    // about it and what its slope takes off the squares about the mean.
    struct Line {
        double at = 0.0, slope = 0.0, squares = 0.0, bySlope = 0.0;
    };
    Line line(int a, int b) const {
        const double n = b - a;
        const double mt = 0.5 * (a + b - 1), sx = s1_[b] - s1_[a], mx = sx / n;
        const double ctt = n * (n * n - 1.0) / 12.0;
        const double ctx = stx_[b] - stx_[a] - mt * sx;
        const double cxx = sxx_[b] - sxx_[a] - sx * mx;
        Line l;
        l.slope = ctt > 0.0 ? ctx / ctt : 0.0;
        l.at = mean_ + mx + l.slope * (a - mt);
        l.bySlope = ctt > 0.0 ? ctx * ctx / ctt : 0.0;
        l.squares = std::max(cxx - l.bySlope, 0.0);
        return l;
    }
    double squares(int a, int b) const { return line(a, b).squares; }

private:
    std::vector<double> s1_, stx_, sxx_;
    double mean_ = 0.0;
};

// The split of samples a .. b - 1 into two straight pieces with the least
// squares about them, neither shorter than `shortest` (b - a >= 2 shortest):
// where, and those squares.
struct Split {
    int at = -1;
    double squares = HUGE_VAL;
};
Split bestSplit(const BlockSums& sums, int a, int b, int shortest) {
    Split best;
    for (int s = a + shortest; s <= b - shortest; ++s) {
        const double q = sums.squares(a, s) + sums.squares(s, b);
        if (q < best.squares) best = {s, q};
    }
    return best;
}

// The noise about a block's course: its variance, the factor by which its
// correlation widens the error of a mean over many samples (its integrated
// correlation time, summed over a window of lags that grows with it, at
// least five times the time summed so far; never below 1, which white noise
// gives), and its kurtosis (3 for Gaussian noise; the few openings among
// closed channels of a record's tail give far more).
struct Noise {
    double variance = 0.0, correlation = 1.0, kurtosis = 3.0;
    // What a split's drop of the squares is measured against.
    double forSplits() const { return variance * correlation * std::max(kurtosis / 3.0, 1.0); }
    double longRun() const { return variance * correlation; }
};
Noise noiseOf(const std::vector<double>& r, int parameters) {
    const int n = static_cast<int>(r.size());
    const double mean = meanOf(r.data(), n);
    double g0 = 0.0, fourth = 0.0;
    for (double v : r) {
        const double d2 = (v - mean) * (v - mean);
        g0 += d2;
        fourth += d2 * d2;
    }
    if (!(g0 > 0.0)) return {};
    const int lags = std::min(MOST_LAGS, n / 4);
    double tau = 1.0;
    for (int j = 1; j <= lags && j < 5.0 * tau; ++j) {
        double g = 0.0;
        for (int t = j; t < n; ++t) g += (r[t] - mean) * (r[t - j] - mean);
        tau += 2.0 * g / g0;
    }
    return {g0 / std::max(n - parameters, 1), std::max(tau, 1.0), n * fourth / (g0 * g0)};
}

// The least-squares broken line through the n samples x, bent at each knot
// and stepping at the knots marked so, into `course`; returns the number of
// values it takes (a level, a slope, a bend a knot and a step a step).
template <typename Knots>
int brokenLine(const float* x, int n, const Knots& knots, double* course) {
    // Basis at t: 1, u, (u - u_k)+ for each knot, H(u - u_k) for each step,
    // with u = t / n.
    std::vector<double> at;
    std::vector<bool> step;
    for (const auto& k : knots) {
        at.push_back(static_cast<double>(k.at) / n);
        step.push_back(false);
        if (k.step) {
            at.push_back(static_cast<double>(k.at) / n);
            step.push_back(true);
        }
    }
    const int p = 2 + static_cast<int>(at.size());
    auto basis = [&](int t, std::vector<double>& f) {
        const double u = static_cast<double>(t) / n;
        f[0] = 1.0;
        f[1] = u;
        for (std::size_t j = 0; j < at.size(); ++j)
            f[2 + j] = u < at[j] ? 0.0 : (step[j] ? 1.0 : u - at[j]);
    };
    const double mean = meanOf(x, n);
    std::vector<double> g(static_cast<std::size_t>(p) * (p + 1), 0.0), f(p);   // normal equations | right side
    for (int t = 0; t < n; ++t) {
        basis(t, f);
        const double v = static_cast<double>(x[t]) - mean;
        for (int i = 0; i < p; ++i) {
            for (int j = 0; j < p; ++j) g[i * (p + 1) + j] += f[i] * f[j];
            g[i * (p + 1) + p] += f[i] * v;
        }
    }
    // Gaussian elimination with partial pivoting; a column without a pivot
    // (a knot that adds nothing) keeps its value 0.
    std::vector<double> c(p, 0.0);
    std::vector<int> pivotOf(p, -1);
    for (int col = 0, row = 0; col < p && row < p; ++col) {
        int best = row;
        for (int r = row + 1; r < p; ++r)
            if (std::fabs(g[r * (p + 1) + col]) > std::fabs(g[best * (p + 1) + col])) best = r;
        if (!(std::fabs(g[best * (p + 1) + col]) > 1e-12 * n)) continue;
        for (int j = 0; j <= p; ++j) std::swap(g[row * (p + 1) + j], g[best * (p + 1) + j]);
        for (int r = 0; r < p; ++r) {
            if (r == row) continue;
            const double factor = g[r * (p + 1) + col] / g[row * (p + 1) + col];
            for (int j = col; j <= p; ++j) g[r * (p + 1) + j] -= factor * g[row * (p + 1) + j];
        }
        pivotOf[col] = row++;
    }
    for (int col = 0; col < p; ++col)
        if (pivotOf[col] >= 0) c[col] = g[pivotOf[col] * (p + 1) + p] / g[pivotOf[col] * (p + 1) + col];
    for (int t = 0; t < n; ++t) {
        basis(t, f);
        double v = mean;
        for (int j = 0; j < p; ++j) v += c[j] * f[j];
        course[t] = v;
    }
    return p;
}

// The course of one block of n samples x into `course`. The block is split
// where two straight lines lower the squares by more than 2 ln n + 14 times
// the noise's long-run variance (a split of Gaussian noise that far is rare
// anywhere in the block), more for noise of a heavy tail (an outlier, a
// lone opening among closed channels, is not a step), and each piece again,
// SPLIT_DEPTH deep. The noise is taken about the four straight pieces that
// fit the block best, so that a second step in the block is not taken for
// noise. The course is then the least-squares line bent at the splits and
// stepping at those where the two lines part by as much (a smooth course
// bends, a step steps: a course that stepped where the response only bends
// would ring where the response does not). A block without a split is
// level unless its slope takes more than SLOPE_SIGNIFICANCE long-run
// variances off its squares: a slope of noise alone would add a ramp of
// noise to the course.
// Returns the number of values the course takes from the block (a level, or
// a level and a slope, per piece).
constexpr double SLOPE_SIGNIFICANCE = 9.0;
int blockCourse(const float* x, int n, double* course) {
    const BlockSums sums(x, n);
    const int shortest = shortestPiece(n);
    Noise noise{HUGE_VAL, 1.0, 3.0};
    if (n >= 2 * shortest) {
        std::vector<std::pair<int, int>> best;
        const Split first = bestSplit(sums, 0, n, shortest);
        for (const auto& [a, b] : {std::pair{0, first.at}, std::pair{first.at, n}}) {
            if (b - a >= 2 * shortest) {
                const Split second = bestSplit(sums, a, b, shortest);
                best.emplace_back(a, second.at);
                best.emplace_back(second.at, b);
            } else {
                best.emplace_back(a, b);
            }
        }
        std::vector<double> residual(n);
        for (const auto& [a, b] : best) {
            const BlockSums::Line l = sums.line(a, b);
            for (int t = a; t < b; ++t) residual[t] = x[t] - (l.at + l.slope * (t - a));
        }
        noise = noiseOf(residual, 2 * static_cast<int>(best.size()));
    }
    const double threshold = (2.0 * std::log(static_cast<double>(n)) + 14.0) * noise.forSplits();
    struct Piece {
        int a, b, depth;
    };
    // The places the block is split at, and whether the course steps there
    // (the two lines beside it part by more than the noise allows) or only
    // bends.
    struct Knot {
        int at;
        bool step;
    };
    std::vector<Knot> knots;
    std::vector<Piece> open{{0, n, 0}};
    while (!open.empty()) {
        const Piece p = open.back();
        open.pop_back();
        if (p.depth >= SPLIT_DEPTH || p.b - p.a < 2 * shortest) continue;
        const Split s = bestSplit(sums, p.a, p.b, shortest);
        if (!(sums.squares(p.a, p.b) - s.squares > threshold)) continue;
        const BlockSums::Line before = sums.line(p.a, s.at), after = sums.line(s.at, p.b);
        const double jump = after.at - (before.at + before.slope * (s.at - p.a));
        const double spread = 4.0 / (s.at - p.a) + 4.0 / (p.b - s.at);
        knots.push_back({s.at, jump * jump > threshold * spread});
        open.push_back({p.a, s.at, p.depth + 1});
        open.push_back({s.at, p.b, p.depth + 1});
    }
    if (knots.empty()) {
        const BlockSums::Line l = sums.line(0, n);
        const bool sloped = l.bySlope > SLOPE_SIGNIFICANCE * noise.longRun();
        const double level = l.at + 0.5 * l.slope * (n - 1);   // the block's mean
        for (int t = 0; t < n; ++t) course[t] = sloped ? l.at + l.slope * t : level;
        return sloped ? 2 : 1;
    }
    return brokenLine(x, n, knots, course);
}

// The standard error of the variance of the m values from x: the variance
// times the square root of (kurtosis - 1) over the samples it rests on, m
// over one plus twice the squared correlations of the values (up to
// MOST_LAGS lags, while they stand clear of their own error). For Gaussian
// values without correlation, the variance times sqrt(2 / m); the few
// openings among closed channels of a record's tail weigh more.
double varianceError(const double* x, int m) {
    const double mean = meanOf(x, m);
    double g0 = 0.0, fourth = 0.0;
    for (int t = 0; t < m; ++t) {
        const double d2 = (x[t] - mean) * (x[t] - mean);
        g0 += d2;
        fourth += d2 * d2;
    }
    if (!(g0 > 0.0)) return 0.0;
    const double kurtosis = m * fourth / (g0 * g0);
    const int lags = std::min(MOST_LAGS, m / 4);
    const double noise = 2.0 / std::sqrt(static_cast<double>(m));
    double sum = 0.0;
    for (int j = 1, quiet = 0; j <= lags && quiet < 3; ++j) {
        double g = 0.0;
        for (int t = j; t < m; ++t) g += (x[t] - mean) * (x[t - j] - mean);
        const double rho = g / g0;
        sum += rho * rho;
        quiet = std::fabs(rho) < noise ? quiet + 1 : 0;
    }
    const double samples = m / (1.0 + 2.0 * sum);
    return g0 / (m - 1) * std::sqrt(std::max(kurtosis - 1.0, 0.0) / samples);
}

}  // namespace

FilterRinging filterRinging(int start, int length, int fractions, const std::function<void(double*, int)>& filter) {
    FilterRinging found;
    const int m = fractionLength(start, length, fractions);
    if (m == 0) return found;
    // The course in blocks of the fractions' grid, from the trace's first
    // sample to the region's end.
    const int end = start + fractions * m;
    std::vector<double> course(static_cast<std::size_t>(end)), rest(static_cast<std::size_t>(end));
    std::vector<int> taken(static_cast<std::size_t>(fractions), 1);   // values each fraction's course takes
    for (int to = end; to > 0;) {
        const int from = std::max(0, to - m);
        const int values = blockCourse(fp_output + from, to - from, course.data() + from);
        if (from >= start) taken[static_cast<std::size_t>((from - start) / m)] = values;
        to = from;
    }
    for (int t = 0; t < end; ++t) rest[t] = fp_output[t] - course[t];
    // what the filter changes of the course
    std::vector<double> change(course.begin(), course.end());
    filter(course.data(), end);
    filter(rest.data(), end);
    for (int t = 0; t < end; ++t) change[t] = course[t] - change[t];
    for (int k = 0; k < fractions; ++k) {
        const int first = start + k * m;
        const double variance = varianceAbout(f_filter + first, m, meanOf(f_filter + first, m));
        const double ringing = varianceAbout(course.data() + first, m, meanOf(course.data() + first, m));
        // (the course took some of the noise with its values: the
        // remainder holds that much less of it)
        const double without = varianceAbout(rest.data() + first, m, meanOf(rest.data() + first, m)) * (m - 1) /
                               std::max(m - taken[static_cast<std::size_t>(k)], 1);
        const double share = variance > 0.0 ? std::min(ringing / variance, 1.0) : 0.0;
        found.shares.push_back(share);
        // What the trace shows of the ringing: the filtered variance beyond
        // the filtered remainder's, against the variance's sampling error;
        // and the filter changes the course within the fraction by as much
        // (a response that changes within its fractions more slowly than
        // the filter's corner keeps its change there, with the filter as
        // without it).
        const double excess = variance - without;
        const double error = varianceError(rest.data() + first, m);
        const double changed = varianceAbout(change.data() + first, m, meanOf(change.data() + first, m));
        const double shown = variance > 0.0 ? std::min(excess, ringing) / variance : 0.0;
        const bool counts = shown > RINGING_SHARE && excess > RINGING_ERRORS * error && changed > RINGING_ERRORS * error;
        found.counts.push_back(counts);
        if (counts) {
            if (found.fractions == 0) {
                found.first = k;
                found.smallestShare = shown;
            }
            ++found.fractions;
            found.smallestShare = std::min(found.smallestShare, shown);
            found.largestShare = std::max(found.largestShare, shown);
        }
    }
    return found;
}

std::string ringingWarning(const FilterRinging& ringing, int fractions, double corner) {
    char share[40];
    const double low = 100.0 * ringing.smallestShare, high = 100.0 * ringing.largestShare;
    if (std::lround(low) == std::lround(high))
        std::snprintf(share, sizeof share, "%.0f %%", high);
    else
        std::snprintf(share, sizeof share, "%.0f %% to %.0f %%", low, high);
    char text[500];
    std::snprintf(text, sizeof text,
                  "The high-pass filter (%.6g Hz) still rings from steps in the response: its ringing makes up %s "
                  "of the filtered variance in %d of the %d fractions (the first is fraction %d), more than the "
                  "variance's sampling error. Those variances are too large: raise the high-pass corner, or begin "
                  "the region later after a step.",
                  corner, share, ringing.fractions, fractions, ringing.first + 1);
    return text;
}

}  // namespace ivale
