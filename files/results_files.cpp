// Results files. See results_files.h.
#include "files/results_files.h"

#include <cmath>
#include <cstdio>

#include "fileio/point_numbers.h"
#include "fileio/safe_write.h"

namespace ivale {

namespace {

// The name inside double quotes, quotes in it doubled.
std::string quoted(const std::string& name) {
    // Each quote is appended twice, once here and once as c below, so the name a"b is written as
    // "a""b".
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A number, or the dash text when it is not finite.
std::string fixed3(double v) {
    // This gives the same quoted dash text as kDash. When the current equals the baseline, the
    // unitary current divides by zero and lands here as an infinity or NaN.
    if (!std::isfinite(v)) return "\"   ---\"";
    char text[64];
    pointSnprintf(text, sizeof text, "%.3f", v);
    return text;
}

constexpr const char* kDash = "\"   ---\"";

}  // namespace

WriteResult appendVarianceRow(const std::string& path, bool header, const VarianceRow& row) {
    AppendingFile out(path);
    if (!out.isOpen()) return WriteResult::openFailure(out);
    if (header)
        out.printf("\"Datafilename\",\"episode\",\"base current(pA)\",\"base var (pA2)\",\"current(pA)\",\"var "
                   "(pA2)\",\"current-base (pA)\",\"var-base (pA2)\",\" unitary current (pA)\"\n");
    // Both differences are taken in double, and their ratio estimates the unitary current: a
    // variance of 2.0 pA2 over a current of 4.0 pA writes 0.500.
    const double current = double(row.meanCurrent) - double(row.baseline);
    const double variance = double(row.meanVariance) - double(row.baselineVariance);
    out.printf("%s,%d, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %s\n", quoted(row.dataFile).c_str(), row.episode,
               double(row.baseline), double(row.baselineVariance), double(row.meanCurrent),
               double(row.meanVariance), current, variance, fixed3(variance / current).c_str());
    return WriteResult::committed(out);
}

WriteResult appendMeasureRow(const std::string& path, bool header, const MeasureRow& r) {
    AppendingFile out(path);
    if (!out.isOpen()) return WriteResult::openFailure(out);
    if (header)
        out.printf("\"Datafilename\", \"episode\", \"num\", \"Latency to Rise(ms)\", \"Latency to Peak (ms)\", "
                   "\"Amp\", \"Rise(ms)\", \"Slope(/ms)\", \"f1Dec\", \"f2Dec1\", \"f2Dec2\", \"f1Pk\", \"f2Pk1\", "
                   "\"f2Pk2\", \"Offset\", \"Goodness of Fit\", \"Area(*ms)\", \"Coastline\", \"baseline\", "
                   "\"basevar\", \"fracdecay\", \"fracwidth\" \n");
    out.printf("%s, %d, %d, %.4f, %.4f, %.4f, %.4f, %.4f, ", quoted(r.dataFile).c_str(), r.episode, r.event,
               r.riseLatency, r.peakLatency, r.amplitude, r.riseTime, r.slope);
    // The six fit columns run f1Dec, f2Dec1, f2Dec2, f1Pk, f2Pk1, f2Pk2. Models 1 and 3 fill the
    // first column of each group of three, and model 2 fills the other two. The tabs in case 2 are
    // written into the file.
    switch (r.model) {
    case 1:
    case 3:
        out.printf("%.4f, %s, %s, %.4f, %s, %s, ", r.tau1, kDash, kDash, r.amplitude1, kDash, kDash);
        break;
    case 2:
        out.printf("%s,\t%.4f, %.4f, %s,\t%.4f, %.4f, ", kDash, r.tau1, r.tau2, kDash, r.amplitude1, r.amplitude2);
        break;
    default:
        // no exponential fit (0) or another fit: the six columns hold dashes
        out.printf("%s, %s, %s, %s, %s, %s, ", kDash, kDash, kDash, kDash, kDash, kDash);
        break;
    }
    // Only model 0 puts dashes in the offset and goodness of fit; any other value writes them,
    // even one the switch above filled with dashes.
    if (r.model == 0)
        out.printf("%s, %s, ", kDash, kDash);
    else
        out.printf(" %.4f, %.6f, ", r.offset, r.goodnessOfFit);
    out.printf(" %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, \n", r.integral, r.coastline, r.baseline, r.baselineVariance,
               r.fracDecay, r.fracWidth);
    return WriteResult::committed(out);
}

WriteResult appendDwellFitSummary(const std::string& path, const DwellFitSummary& fit) {
    AppendingFile out(path);
    if (!out.isOpen()) return WriteResult::openFailure(out);
    static const char* const titles[] = {"Open", "Closed", "Misc"};
    // A histogram outside 0 to 2 writes neither the blank line nor the title.
    if (fit.histogram >= 0 && fit.histogram <= 2) out.printf("\n\"%s Time Distribution\"\n", titles[fit.histogram]);
    // Unused components are skipped but keep their numbers, so used[0] and used[2] alone write
    // Tau1 and Tau3.
    for (int c = 0; c < 6; ++c) {
        if (!fit.used[c]) continue;
        out.printf("\"Tau%d (ms)\",%.6e\n", c + 1, double(fit.taus[c]));
        out.printf("\"Area%d (percent)\",%.6e\n", c + 1, double(fit.areas[c]));
    }
    out.printf("\"Num fitted events\",%d\n", fit.fittedEvents);
    // The count is truncated toward zero, so 12.7 gives 12. A value outside the int range, or NaN
    // (whose comparison fails), is written as 0, which keeps the conversion defined.
    const double predicted = std::trunc(double(fit.predictedEvents));
    out.printf("\"Num predicted events\",%d\n", std::fabs(predicted) < 2147483647.0 ? int(predicted) : 0);
    out.printf("\"Maximum Likelihood\",%f\n\n", fit.likelihood);
    return WriteResult::committed(out);
}

}  // namespace ivale
