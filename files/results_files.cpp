// Results files. See results_files.h.
//
// Each writer opens, writes and closes the file in one call. A file that
// cannot be opened, or a write that fails, is reported (io_error 100 or a
// message) and leaves the file as it was; RESULTSFILE is set only when the
// header line reached the file.
#include "files/results_files.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "fileio/safe_write.h"
#include "singlechannel/dwell_histograms.h"
#include "singlechannel/sc_state.h"
#include "model/grid_model.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

// datafilename inside double quotes, quotes in it doubled.
std::string quotedFileName() {
    std::string out = "\"";
    for (const char* c = datafilename; *c; ++c) {
        if (*c == '"') out += '"';
        out += *c;
    }
    return out + "\"";
}

// A number, or the dash text when it is not finite.
std::string fixed3(double v) {
    if (!std::isfinite(v)) return "\"   ---\"";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

bool finish(AppendingFile& out) {
    if (out.commit()) return true;
    reportWriteFailure(out);
    return false;
}

constexpr const char* kDash = "\"   ---\"";

}  // namespace

void variancebackup() {
    AppendingFile out(resultsfilename);
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return;
    }
    const bool header = RESULTSFILE == 0;
    if (header)
        out.printf("\"Datafilename\",\"episode\",\"base current(pA)\",\"base var (pA2)\",\"current(pA)\",\"var "
                   "(pA2)\",\"current-base (pA)\",\"var-base (pA2)\",\" unitary current (pA)\"\n");
    const double current = double(f_meancurrent) - double(baseline);
    const double variance = double(f_meanvariance) - double(baselinevariance);
    out.printf("%s,%d, %.3f, %.3f, %.3f, %.3f, %.3f, %.3f, %s\n", quotedFileName().c_str(), currentsection,
               double(baseline), double(baselinevariance), double(f_meancurrent), double(f_meanvariance), current,
               variance, fixed3(variance / current).c_str());
    if (finish(out) && header) RESULTSFILE = 1;
}

bool measurebackup() {
    GetKValues();
    AppendingFile out(resultsfilename);
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return false;
    }
    const bool header = i_numanalyzedevents < 1 || RESULTSFILE == 0;
    if (header)
        out.printf("\"Datafilename\", \"episode\", \"num\", \"Latency to Rise(ms)\", \"Latency to Peak (ms)\", "
                   "\"Amp\", \"Rise(ms)\", \"Slope(/ms)\", \"f1Dec\", \"f2Dec1\", \"f2Dec2\", \"f1Pk\", \"f2Pk1\", "
                   "\"f2Pk2\", \"Offset\", \"Goodness of Fit\", \"Area(*ms)\", \"Coastline\", \"baseline\", "
                   "\"basevar\", \"fracdecay\", \"fracwidth\" \n");
    out.printf("%s, %d, %d, %.4f, %.4f, %.4f, %.4f, %.4f, ", quotedFileName().c_str(), currentsection,
               i_numanalyzedevents, double(riselatency), double(peaklatency), double(fpeak - baseline),
               double(risetime), double(slope));
    switch (expmodel) {
    case 1:
    case 3:
        out.printf("%.4f, %s, %s, %.4f, %s, %s, ", tau1, kDash, kDash, amplitude1, kDash, kDash);
        break;
    case 2:
        out.printf("%s,\t%.4f, %.4f, %s,\t%.4f, %.4f, ", kDash, tau1, tau2, kDash, amplitude1, amplitude2);
        break;
    default:
        // no exponential fit (0) or another fit: the six columns hold dashes
        out.printf("%s, %s, %s, %s, %s, %s, ", kDash, kDash, kDash, kDash, kDash, kDash);
        break;
    }
    if (expmodel == 0)
        out.printf("%s, %s, ", kDash, kDash);
    else
        out.printf(" %.4f, %.6f, ", offset, double(goodnessoffit));
    out.printf(" %.4f, %.4f, %.4f, %.4f, %.4f, %.4f, \n", double(integral), double(f_coastline), double(baseline),
               double(baselinevariance), double(fdecay), double(f_halfwidth));
    if (!finish(out)) return false;
    if (header) RESULTSFILE = 1;
    return true;
}

void scfitbackup() {
    GetSCFitValues();
    AppendingFile out(resultsfilename);
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return;
    }
    static const char* const titles[] = {"Open", "Closed", "Misc"};
    if (i_workinghistogram >= 0 && i_workinghistogram <= 2)
        out.printf("\n\"%s Time Distribution\"\n", titles[i_workinghistogram]);
    const float* const taus[] = {&sc_tau1, &sc_tau2, &sc_tau3, &sc_tau4, &sc_tau5, &sc_tau6};
    const float* const areas[] = {&sc_area1, &sc_area2, &sc_area3, &sc_area4, &sc_area5, &sc_area6};
    const int* const used[] = {&sc_tau1onoff, &sc_tau2onoff, &sc_tau3onoff, &sc_tau4onoff, &sc_tau5onoff,
                               &sc_tau6onoff};
    for (int c = 0; c < 6; ++c) {
        if (!*used[c]) continue;
        out.printf("\"Tau%d (ms)\",%.6e\n", c + 1, double(*taus[c]));
        out.printf("\"Area%d (percent)\",%.6e\n", c + 1, double(*areas[c]));
    }
    out.printf("\"Num fitted events\",%d\n", i_scnumfitevents);
    const double predicted = std::trunc(double(sc_predictedevents));
    out.printf("\"Num predicted events\",%d\n", std::fabs(predicted) < 2147483647.0 ? int(predicted) : 0);
    out.printf("\"Maximum Likelihood\",%f\n\n", vertex[0][0]);
    finish(out);
}

}  // namespace ivale
