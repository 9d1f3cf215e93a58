// Lorentzian fits of the spectrum chosen on the spectrum panel (context -8):
// one or two components, optionally between the fit graph's green cursors;
// the Lorentzian curve of the panel's parameters and its export.
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/fit_doubts.h"
#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/held_trace.h"
#include "shared/file_command.h"
#include "shared/shared_state.h"
#include "singlechannel/pair_files.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/spectrum.h"
#include "singlechannel/variance.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

// Number of fit runs handed to runVarianceFitLoop.
constexpr int SPECTRUM_FIT_RUNS = 6;

// Reads an integer control of the spectrum panel, giving 0 while the panel has no handle.
int panelValue(int control) {
    int value = 0;
    if (panelHandleSpec > 0) ui::getCtrlVal(panelHandleSpec, control, value);
    return value;
}

// Draws the model over the spectrum as a blue line, with x from fitarray[0] and model values from
// fitarray[2].
void plotModel() {
    ui::plotXY(panelHandleSpec, SPEC_FITGRAPH, fitarray[0], fitarray[2], std::clamp(numfitpts, 0, MAXFITPTS),
               ui::PLOT_THIN_LINE, ui::COLOR_BLUE);
}

// Shows the evaluations, the sum of squares per fitted point and the result code, but only on a
// panel with a handle. The sum per point is objective 0 divided by numfitpts, or 0 with no points.
void showStatus(const CurveFit& fit, int panel, int evaluations, int squares, int code, int result) {
    if (panel <= 0) return;
    ui::setCtrlVal(panel, evaluations, numeval);
    ui::setCtrlVal(panel, squares, numfitpts > 0 ? fit.result.objectives.at(0) / numfitpts : 0.0);
    ui::setCtrlVal(panel, code, result);
}

}  // namespace

void specloadfitarray(CurveFit& fit) {
    // Without spectral data, fitarray and the fit are left unchanged.
    if (SPECDATA == 0) return;
    // Rows 0 to 2 are cleared: x, data values and model.
    for (int row = 0; row <= 2; ++row) std::fill_n(fitarray[row], MAXFITPTS, 0.0f);
    const float* spectrumValues = selectedSpectrum();
    SPECTRALRANGE = panelValue(SPEC_RANGE);
    // M is kept below the capacity, so every index up to M − 1 stays in bounds.
    const int M = std::clamp(numspecdatapts, 0, VARDATA_CAPACITY - 1);
    // first is 2 for computed spectra, which skips index 0 and the zero frequency. It is 0 for
    // loaded ones, where every pair is a point.
    const int first = std::clamp(firstspecfitentry, 0, 2);
    // take appends point j at numfitpts; a null spectrum gives zero values.
    auto take = [&](int j) {
        fitarray[0][numfitpts] = fit_frequency[j];
        fitarray[1][numfitpts] = spectrumValues ? spectrumValues[j] : 0.0f;
        ++numfitpts;
    };
    numfitpts = 0;
    // With the range on, only points strictly between the two cursors are taken, whichever cursor
    // is on the left. Cursors at 5 and 1 leave out a point at exactly 5. The last index is M − 1
    // either way.
    if (SPECTRALRANGE) {
        double xa = 0.0, xb = 0.0, y = 0.0;
        ui::getGraphCursor(panelHandleSpec, SPEC_FITGRAPH, 1, xa, y);
        ui::getGraphCursor(panelHandleSpec, SPEC_FITGRAPH, 2, xb, y);
        const float lo = static_cast<float>(std::min(xa, xb)), hi = static_cast<float>(std::max(xa, xb));
        for (int j = first; j <= M - 1; ++j)
            if (lo < fit_frequency[j] && fit_frequency[j] < hi) take(j);
    } else {
        for (int j = first; j <= M - 1; ++j) take(j);
    }
    // With automatic seeds off or FIXED set, the panel's Lorentzian values are overwritten from
    // fvparameters[1..4].
    if (AUTOFITPARMS == 0 || FIXED) {
        f_cutoff1 = static_cast<float>(fvparameters[1]);
        f_gzero1 = static_cast<float>(fvparameters[2]);
        f_cutoff2 = static_cast<float>(fvparameters[3]);
        f_gzero2 = static_cast<float>(fvparameters[4]);
    }
    // The points go into the fit for context −8, and then the starting simplex is built.
    takeFitPoints(fit, -8);
    firstvertex(fit, 1);
}

int FxnSpecFit1(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Fit power spectrum with Lorentzian function.");
    if (event != ui::EVENT_COMMIT) return 0;
    // SPECDATA 0 means there is no spectrum at all. SPECDATA 1 means only the axis made by
    // FxnSpecCurve, which has no measured values to fit.
    if (SPECDATA == 0) {
        ui::messagePopup("!", "You must analyze data before initiating fitting.\n");
        return 0;
    }
    if (SPECDATA == 1) {
        ui::messagePopup("!", "You can only fit spectra from experimental or simulated raw data (not smooth "
                              "simulated curves).\n");
        return 0;
    }
    // Fewer than 50 iterations only warns; the fit still runs.
    if (numiterations < 50)
        ui::messagePopup("! Warning", "You are fitting with 50 or fewer interations--this may not converge.  \n"
                                      "Increase the number of iterations form the analysis panel.\n");
    GetVarianceFitValues();
    expmodel = -8;
    SetupFitModel();
    // The limits are read into the spectrum's own table, and its rows 1 to 4 are then copied into
    // hiloparameter.
    GetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
    for (int p = 1; p <= 4; ++p) {
        hiloparameter[p][0] = spec_hiloparameter[p][0];
        hiloparameter[p][1] = spec_hiloparameter[p][1];
    }
    CurveFit fit;
    specloadfitarray(fit);
    // With no points, the command ends before the fit loop.
    if (numfitpts == 0) {
        ui::messagePopup("!", "There is no spectral point to fit: with the fit range on, no point lies between the "
                              "green cursors.");
        return 0;
    }
    const int result = runVarianceFitLoop(fit, SPECTRUM_FIT_RUNS);
    // Doubts are judged from the result and the spectrum's limits, then marked on both panels'
    // result boxes.
    const FitDoubts doubts = curveFitDoubts(fit, result, spec_hiloparameter);
    showStatus(fit, panelHandleVar, VAR_EVALUATIONS, VAR_SSPERPOINT, VAR_RESULTCODE, result);
    showStatus(fit, panelHandleSpec, SPEC_EVALUATIONS, SPEC_SSPERPOINT, SPEC_RESULTCODE, result);
    markFitResult(panelHandleVar, VAR_RESULTCODE, doubts);
    markFitResult(panelHandleSpec, SPEC_RESULTCODE, doubts);
    // After the values are written back, the spectrum is redrawn and the model drawn over it.
    // Warnings come last, once the display is up to date.
    SetVarianceFitValues();
    plotSelectedSpectrum();
    plotModel();
    warnFitDoubts(doubts, -8);
    return 0;
}
UI_CALLBACK(FxnSpecFit1);

int FxnSpecCurve(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Generate a Lorentzian Function for parameters to right.");
    if (event != ui::EVENT_COMMIT) return 0;
    expmodel = -8;
    GetVarianceFitValues();
    // Without data, the point count decides the axis: M = 8 with an interval of 0.1 gives 0.625 to
    // 4.375 for j = 2..8.
    if (SPECDATA == 0) {
        // A curve without a spectrum: the frequency axis of the points box.
        const int M = i_numspectralpts;
        if (M < 3 || M > MAX_SPECTRAL_POINTS) {
            ui::messagePopup("! Error", "Too many or too few points.");
            return 0;
        }
        for (int j = 2; j <= M; ++j) fit_frequency[j] = static_cast<float>((j - 1) / (2.0 * M * traceInterval()));
        numspecdatapts = M;
        firstspecfitentry = 2;
        // SPECDATA 1 marks an axis without a measured spectrum, which fitting refuses.
        SPECDATA = 1;
    }
    // The curve shows the panel's parameters, whatever seeds the loader takes.
    const std::vector<double> parameters = {f_cutoff1, f_gzero1, f_cutoff2, f_gzero2};
    CurveFit fit;
    // The loader fills the x values and the point count that the model is drawn on.
    specloadfitarray(fit);
    showModel(-8, parameters);
    plotModel();
    return 0;
}
UI_CALLBACK(FxnSpecCurve);

int FxnSpecLimits(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Set limits for fitted parameters.");
    if (event != ui::EVENT_COMMIT) return 0;
    expmodel = -8;
    // The spectrum's limits are handed to SetFitLimitValues before the limits panel is shown.
    SetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
    SetupFitModel();
    if (panelHandleFitParam > 0) ui::displayPanel(panelHandleFitParam);
    return 0;
}
UI_CALLBACK(FxnSpecLimits);

int FxnSpecRange(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Specify fitting range with green cursors.");
    if (event != ui::EVENT_COMMIT) return 0;
    SPECTRALRANGE = panelValue(SPEC_RANGE);
    showRangeCursors();
    return 0;
}
UI_CALLBACK(FxnSpecRange);

int Fxn2CompBox(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Fit with sum of 2 Lorentzian components.");
    if (event != ui::EVENT_COMMIT) return 0;
    TWOCOMPONENTLORENTZIAN = panelValue(SPEC_TWOCOMP);
    dimSecondLorentzian();
    return 0;
}
UI_CALLBACK(Fxn2CompBox);

// The two corner-frequency boxes: each shows its time constant beside it.
int FxnFC1(int, int control, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Cutoff frequency in Lorentzian equation.");
    if (event != ui::EVENT_COMMIT) return 0;
    // One callback serves both corner-frequency boxes. The control id picks the variable and its
    // time-constant box.
    const bool second = control == SPEC_FC2;
    float& corner = second ? f_cutoff2 : f_cutoff1;
    ui::getCtrlVal(panelHandleSpec, control, corner);
    ui::setCtrlVal(panelHandleSpec, second ? SPEC_TAU2 : SPEC_TAU1, timeConstantOf(corner));
    return 0;
}
UI_CALLBACK(FxnFC1);

// The second box runs the same code, and the control id tells the two apart.
int FxnFC2(int panel, int control, int event, void* data, int a, int b) {
    return FxnFC1(panel, control, event, data, a, b);
}
UI_CALLBACK(FxnFC2);

IVALE_HELP_ONLY_CALLBACK(FxnG1, "Assymptotic spectral density G(0) in Lorentzian equation.");
IVALE_HELP_ONLY_CALLBACK(FxnTau1, "Time constant of underlying events can be obtained from Tau = 1 / (2 Pi Fc).");

int FxnSpecExportFit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Export two column ascii file (comma delimited) containing the frequency (kHz) and fitted "
                         "spectral density (pA2s).");
    // The guard checks the spectrum's point count, although the fit points are what gets exported.
    if (event != ui::EVENT_COMMIT || numspecdatapts > VARDATA_CAPACITY) return 0;
    // The fitted points are copied before the file dialog, with the count held to MAXFITPTS.
    const int n = std::clamp(numfitpts, 0, MAXFITPTS);
    const std::vector<float> x(fitarray[0], fitarray[0] + n), model(fitarray[2], fitarray[2] + n);
    std::string path;
    if (ui::fileSelectPopup("", "*.asc", "*.asc", "Write two columns comma delimited ASCII File", ui::FILE_SAVE,
                            path) == ui::FILE_CANCELLED)
        return 0;
    // Written under vardatafilename; it counts as done only when twocolumnasciiwrite returns 1.
    runFileCommand(vardatafilename, path, [&x, &model, n](const std::string& file) {
        return twocolumnasciiwrite(x.data(), model.data(), file.c_str(), n) == 1;
    });
    return 0;
}
UI_CALLBACK(FxnSpecExportFit);

}  // namespace ivale
