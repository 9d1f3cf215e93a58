// Loaders of the response fit (exponentials on the analysed trace) and of the
// dose-response fit: they fill fitarray, seed the parameters and build the
// start simplex.
#include <algorithm>

#include "analysis/fit_models.h"
#include "analysis/fit_readouts.h"
#include "analysis/measures.h"
#include "analysis/analysis_state.h"
#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "fitlimits/fit_limit_tables.h"
#include "analysis/simplex.h"
#include "platform/ui/ui.h"

namespace ivale {

// loadfitarray chooses the first sample of the fit window, cuts the point count to what the record
// and MAXFITPTS allow, and fills fitarray row 0 with times and row 1 with baseline-subtracted
// samples. It then seeds the response parameters, either from the trace's measures or from
// fvparameters, and passes the points to takeFitPoints and the start simplex to firstvertex, in
// that order. DRloadfitarray does the same for the dose-response arrays under context 6. Both show
// a popup and return -1 when there is nothing to fit, leaving fitarray untouched.
int parse = 20;
int startfitpts = 0;
char DUALFIT = 0;
int numdualfitpts = 30;

namespace {

void reportReduced() { ui::messagePopup("! ", "Number of fit points has been reduced."); }

void reportNoPoints(const char* text) { ui::messagePopup("! Analysis Error", text); }

}  // namespace

int loadfitarray(CurveFit& fit) {
    const int code = expmodel;
    const long long length = traceLength();
    const int stride = std::max(parse, 1);
    // Decay fits (codes 1 and 2) start at the peak; any other code starts at the rise start.
    int s0 = (code == 1 || code == 2) ? ipeakposition : i_risestartposition;
    if (s0 < 0) s0 = 0;
    cursor[1] = s0;

    int count = numfitpts;
    bool reduced = false;
    // The product is taken in long long so a large count times the stride cannot overflow. For
    // example, with a length of 1000, s0 of 100, no Fit Start and a stride of 20, asking for 50
    // points needs 1100 samples, so the count drops to 900 / 20 = 45.
    if (static_cast<long long>(count) * stride + s0 + startfitpts > length) {
        count = static_cast<int>((length - s0 - startfitpts) / stride);
        reduced = true;
    }
    if (count > MAXFITPTS) {
        count = MAXFITPTS;
        reduced = true;
    }
    if (count <= 0) {
        reportNoPoints(
            "No points to fit: the fit window starts at or after the end of the record.\n"
            "Move the analysis window or reduce Fit Start.");
        return -1;
    }
    if (reduced) {
        numfitpts = count;
        showNumFitPoints();
        reportReduced();
    }

    long long k = static_cast<long long>(s0) + startfitpts;
    for (int i = 0; i < numfitpts; i++) {
        fitarray[0][i] = static_cast<float>(k * traceInterval());
        fitarray[1][i] = fp_output[k] - baseline;
        // With DUALFIT on, the first numdualfitpts points take every sample and the rest take
        // every stride-th sample.
        k += (DUALFIT && i < numdualfitpts) ? 1 : stride;
    }

    sumsquarestot = static_cast<float>(dataSumOfSquaresAboutMean(fitarray[1], numfitpts));

    if (AUTOFITPARMS) {
        const double amplitude = fpeak - baseline;
        // Code 1 seeds one component. Code 2 splits the amplitude 40/60 between a fast component
        // (a quarter of the decay time) and a slow one (twice the decay time). Other codes keep
        // their amplitudes and time constants.
        if (code == 1) {
            amplitude1 = amplitude - offset;
            tau1 = decayend - decaystart;
        } else if (code == 2) {
            amplitude1 = 0.4 * amplitude - offset;
            amplitude2 = 0.6 * amplitude - offset;
            tau1 = (decayend - decaystart) / 4.0;
            tau2 = 2.0 * (decayend - decaystart);
        }
        // The offset starts from the data near the end of the window (the
        // first point when there are fewer than five).
        offset = fitarray[1][std::max(numfitpts - 5, 0)];
        // Fixed rows override the measured seeds. The offset is row 5 for two exponentials and row
        // 3 otherwise.
        if (FIXED) {
            if (fixedvar[1]) amplitude1 = fvparameters[1];
            if (fixedvar[2]) tau1 = fvparameters[2];
            if (code == 2) {
                if (fixedvar[3]) amplitude2 = fvparameters[3];
                if (fixedvar[4]) tau2 = fvparameters[4];
                if (fixedvar[5]) offset = fvparameters[5];
            } else if (fixedvar[3]) {
                offset = fvparameters[3];
            }
        }
    } else {
        amplitude1 = fvparameters[1];
        tau1 = fvparameters[2];
        if (code == 2) {
            amplitude2 = fvparameters[3];
            tau2 = fvparameters[4];
            offset = fvparameters[5];
        } else {
            offset = fvparameters[3];
        }
    }
    takeFitPoints(fit, code);
    firstvertex(fit, 1);
    return 0;
}

int DRloadfitarray(CurveFit& fit) {
    int count = static_cast<int>(DR_num);
    // More points than the table holds are cut to its size, and a popup reports the cut.
    if (count > DOSE_RESPONSE_POINTS) {
        count = DOSE_RESPONSE_POINTS;
        numfitpts = count;
        reportReduced();
    }
    if (count <= 0) {
        reportNoPoints("No dose-response points to fit.");
        return -1;
    }
    numfitpts = count;
    for (int i = 0; i < numfitpts; i++) {
        fitarray[0][i] = doseresponse_conc[i];
        fitarray[1][i] = doseresponse_data[i];
    }
    // With automatic seeds on, EC50, slope, maximum and minimum keep their current values.
    if (!AUTOFITPARMS) {
        DR_EC50 = fvparameters[1];
        DR_Hill_Slope = fvparameters[2];
        DR_Maximum = fvparameters[3];
        DR_Minimum = fvparameters[4];
    }
    takeFitPoints(fit, 6);
    firstvertex(fit, 1);
    return 0;
}

}  // namespace ivale
