// Variance fits: the sublevel model (context 7) and the parabola (context
// -7) through the simplex engine, the generated model curve, the fit-limit
// panels of both contexts, the two-column variance files and the results
// file row.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/fit_readouts.h"
#include "analysis/fit_doubts.h"
#include "engine/search_end.h"
#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "shared/file_command.h"
#include "shared/shared_state.h"
#include "singlechannel/linear_starts.h"
#include "singlechannel/pair_files.h"
#include "shared/whole_command.h"
#include "shared/files_state.h"
#include "fileio/regular_file.h"
#include "singlechannel/sc_results_file.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/variance.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

constexpr int CURVE_POINTS = 21;
constexpr int DATA_BLUE = 0x000080;
constexpr const char* NO_DATA_MESSAGE =
    "You must analyze data or load variance data from file before initiating fitting.\n";
constexpr const char* FEW_ITERATIONS_MESSAGE =
    "You are fitting with 50 or fewer interations--this may not converge.  \n"
    "Increase the number of iterations form the analysis panel.\n";

int panelSwitch(int control) {
    int on = 0;
    if (panelHandleVar > 0) ui::getCtrlVal(panelHandleVar, control, on);
    return on;
}

// Copies rows 1..rows of a context's limit table into the engine's table.
void useLimits(const double (*table)[2], int rows) {
    for (int p = 1; p <= rows; ++p) {
        hiloparameter[p][0] = table[p][0];
        hiloparameter[p][1] = table[p][1];
    }
}

// Model curve (fitarray row 2) as a red line over the data points.
void plotFit() {
    const int p = panelHandleVar;
    const int n = std::clamp(numvardatapts, 0, VARDATA_CAPACITY);
    ui::deleteGraphPlot(p, VAR_FITGRAPH, -1);
    ui::plotXY(p, VAR_FITGRAPH, fit_current, fitarray[2], n, ui::PLOT_THIN_LINE, ui::COLOR_RED);
    plotVarianceData();
}

void showFitStatus(const CurveFit& fit, int result) {
    const int p = panelHandleVar;
    ui::setCtrlVal(p, VAR_EVALUATIONS, numeval);
    ui::setCtrlVal(p, VAR_SSPERPOINT, numfitpts > 0 ? fit.result.objectives.at(0) / numfitpts : 0.0);
    ui::setCtrlVal(p, VAR_RESULTCODE, result);
}

void openLimits(int code, double (*table)[2]) {
    expmodel = code;
    SetFitLimitValues(table, fixedvar, fvparameters, 1);
    SetupFitModel();
    if (panelHandleFitParam > 0) ui::displayPanel(panelHandleFitParam);
}

bool chooseFile(const char* title, int mode, std::string& path) {
    return ui::fileSelectPopup("", "*.asc", "*.asc", title, mode, path) != ui::FILE_CANCELLED;
}

// The parabola's own judgement of its fit, part of its problem: made on the
// verdict's doubts, it may change the result shown (doubts.result). The
// model is linear in i, 1/N and the baseline, so what the points determine
// is read from the least-squares point of that linear part
// (linear_starts.h). Where its design is determined, the verdict's claims
// that the points do not determine a parameter give way: either N is
// determined (1/N at least one standard error from 0), or within one
// standard error the points lie on a straight line, which is said with the
// channel counts they allow. A determined channel count below 0 bends the
// parabola upward, which no ensemble of channels does: the parabola does not
// describe the points.
void judgeParabola(FitDoubts& doubts) {
    if (doubts.result == 3 || doubts.flatData) return;
    // Held parameters keep their values in the least-squares point: 1/N is
    // judged by its own least squares whatever else is held.
    const ParabolaPoint point = parabolaLeastSquares();
    const char* name = fitRowName(-7, 2);
    const double number = var_number;
    char text[300] = "";
    auto belowZero = [&] {
        std::snprintf(text, sizeof text, "%s of %.4g is below 0: the parabola does not describe these points", name,
                      number);
    };
    if (point.made && point.determined) {
        doubts.undeterminedRow = 0;
        doubts.undeterminedText.clear();
        doubts.checkedUndetermined.clear();
        doubts.checkedUndeterminedText.clear();
        if (point.numberDetermined()) {
            if (doubts.end == SearchEnd::Undetermined) {   // at a minimum the check confirmed
                doubts.end = SearchEnd::Converged;
                doubts.result = 1;
            }
            if (number < 0.0) belowZero();
        } else {
            const double low = point.inverseNumber - point.inverseNumberError;
            const double high = point.inverseNumber + point.inverseNumberError;
            const int n = std::snprintf(text, sizeof text,
                                        "%s of %.4g: within one standard error of 1/N (%.3g +- %.3g) the points lie "
                                        "on a straight line",
                                        name, number, point.inverseNumber, point.inverseNumberError);
            if (high > 0.0 && low < 0.0 && n > 0 && n < static_cast<int>(sizeof text))
                std::snprintf(text + n, sizeof text - n, ", and allow any N above %.3g or below %.3g", 1.0 / high,
                              1.0 / low);
        }
    } else if (number < 0.0 && !doubts.any()) {
        belowZero();
    }
    if (text[0]) doubts.own.push_back(text);
}

}  // namespace

void varloadfitarray(CurveFit& fit, int code) {
    if (VARDATA == 0) return;
    numfitpts = std::clamp(numvardatapts, 0, MAXFITPTS);
    for (int i = 0; i < numfitpts; ++i) {
        fitarray[0][i] = fit_current[i];
        fitarray[1][i] = fit_variance[i];
    }
    if (AUTOFITPARMS == 0 || FIXED) {
        if (code == 7) {
            double* const seeds[8] = {&var_popen1,       &var_popen2,       &var_popen3,       &var_popen_tot,
                                      &var_conductance1, &var_conductance2, &var_conductance3, &var_numchannels};
            for (int p = 1; p <= 8; ++p) *seeds[p - 1] = fvparameters[p];
        } else {
            var_current = static_cast<float>(fvparameters[1]);
            var_number = static_cast<float>(fvparameters[2]);
            var_baseline = static_cast<float>(fvparameters[3]);
        }
    }
    takeFitPoints(fit, code);
    firstvertex(fit, 1);
}

int runVarianceFitLoop(CurveFit& fit, int runs) {
    int result = simplexRuns(fit, 2, runs + 1);
    // A minimum claimed above the least-squares point of the model's linear
    // part lies in another basin: two more runs go on from that point.
    if (result != 3 && betterLinearStart(fit.code, fit.sumOfSquares)) result = simplexRuns(fit, 2, 3);
    return result;
}

// ---------------------------------------------------------------- fits

int FxnVarFit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Fit loaded subconductance variance levels to loaded data");
    if (event != ui::EVENT_COMMIT) return 0;
    if (!panelSwitch(VAR_POPENMODE)) {
        ui::messagePopup("!", "Sublevel fitting routine uses P(open) instead of current--you need to change the "
                              "toggle switch and RERUN the simulation before fitting.");
        return 0;
    }
    if (VARDATA == 0) {
        ui::messagePopup("!", NO_DATA_MESSAGE);
        return 0;
    }
    GetVarianceFitValues();
    expmodel = 7;
    SetupFitModel();
    SetFitLimitValues(varsub_hiloparameter, fixedvar, fvparameters, 1);
    GetFitLimitValues(varsub_hiloparameter, fixedvar, fvparameters, 1);
    useLimits(varsub_hiloparameter, 8);
    CurveFit fit;
    varloadfitarray(fit, 7);
    // The total open probability stays 1.0 while the fit runs.
    fixedvar[4] = 1;
    fvparameters[4] = 1.0;
    const int result = runVarianceFitLoop(fit, numrestarts + 1);
    const FitDoubts doubts = curveFitDoubts(fit, result, varsub_hiloparameter);
    showFitResultCode(result, &doubts);
    SetVarianceFitValues();
    plotFit();
    fixedvar[4] = 0;
    warnFitDoubts(doubts, 7);
    return 0;
}
UI_CALLBACK(FxnVarFit);

int FxnVarFit1(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Fit current-variance or power spectrum with appropriate equations.");
    if (event != ui::EVENT_COMMIT) return 0;
    if (VARDATA == 0) {
        ui::messagePopup("!", NO_DATA_MESSAGE);
        return 0;
    }
    if (numiterations < 50) ui::messagePopup("! Warning", FEW_ITERATIONS_MESSAGE);
    if (VARDATA == 1) {
        ui::messagePopup("!", "You can fit current-variance data but not P(open)-variance data.\n");
        return 0;
    }
    GetVarianceFitValues();
    expmodel = -7;
    SetupFitModel();
    GetFitLimitValues(var1_hiloparameter, fixedvar, fvparameters, 1);
    useLimits(var1_hiloparameter, 3);
    CurveFit fit;
    varloadfitarray(fit, -7);
    const int result = runVarianceFitLoop(fit, numrestarts + 1);
    const FitDoubts doubts = curveFitDoubts(fit, result, var1_hiloparameter, judgeParabola);
    showFitStatus(fit, doubts.result);
    markFitResult(panelHandleVar, VAR_RESULTCODE, doubts);
    SetVarianceFitValues();
    plotFit();
    warnFitDoubts(doubts, -7);
    // The largest current of the data, and the open probability it means
    // for the fitted i and N.
    const int n = std::clamp(numvardatapts, 0, VARDATA_CAPACITY);
    float largest = 0.0f;
    for (int i = 0; i < n; ++i)
        if (std::fabs(fit_current[i]) > std::fabs(largest)) largest = fit_current[i];
    ui::setCtrlVal(panelHandleVar, VAR_MAXCURRENT, largest);
    const double full = static_cast<double>(var_number) * var_current;
    if (largest != 0.0f && full != 0.0) ui::setCtrlVal(panelHandleVar, VAR_MAXPOPEN, largest / full);
    return 0;
}
UI_CALLBACK(FxnVarFit1);

int FxnVarCurve(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Generate a  Popen-variance curve from 0 to the maximum Popen for parameters above.");
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = panelHandleVar;
    std::fill_n(fit_current, VARDATA_CAPACITY, 0.0f);
    std::fill_n(fit_variance, VARDATA_CAPACITY, 0.0f);
    VARDATA = 0;
    showVarianceFile("");
    ui::deleteGraphPlot(p, VAR_FITGRAPH, -1);
    expmodel = 7;
    GetVarianceFitValues();
    const std::vector<double> parameters = {var_popen1,       var_popen2,       var_popen3,       var_popen_tot,
                                            var_conductance1, var_conductance2, var_conductance3, var_numchannels};
    numvardatapts = numfitpts = CURVE_POINTS;
    for (int c = 0; c < CURVE_POINTS; ++c) fit_current[c] = fitarray[0][c] = static_cast<float>(c) / 20.0f;
    showModel(7, parameters);
    const bool popenMode = panelSwitch(VAR_POPENMODE) != 0;
    const float scale =
        popenMode ? static_cast<float>(var_popen1 + var_popen2 + var_popen3)
                  : static_cast<float>((var_popen1 * var_conductance1 + var_popen2 * var_conductance2 +
                                        var_popen3 * var_conductance3) *
                                       var_numchannels * var_voltage);
    ui::setCtrlAttribute(p, VAR_FITGRAPH, ui::ATTR_XNAME, popenMode ? "P(open)" : "Current (pA)");
    for (int c = 0; c < CURVE_POINTS; ++c) {
        fit_current[c] *= scale;
        fit_variance[c] = fitarray[2][c];
    }
    VARDATA = popenMode ? 1 : 2;
    ui::deleteGraphPlot(p, VAR_FITGRAPH, -1);
    ui::plotXY(p, VAR_FITGRAPH, fit_current, fit_variance, CURVE_POINTS, ui::PLOT_THIN_LINE, ui::COLOR_GRAY);
    plotVarianceData();
    QVar();
    return 0;
}
UI_CALLBACK(FxnVarCurve);

int FxnVarLimits(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Set limits for fitted parameters.");
    if (event == ui::EVENT_COMMIT) openLimits(7, varsub_hiloparameter);
    return 0;
}
UI_CALLBACK(FxnVarLimits);

int FxnVarLimits1(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Set limits for fitted parameters.");
    if (event == ui::EVENT_COMMIT) openLimits(-7, var1_hiloparameter);
    return 0;
}
UI_CALLBACK(FxnVarLimits1);

int FxnBaseBox(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Fit with or with out a variable for baseline variance.");
    if (event != ui::EVENT_COMMIT) return 0;
    ui::getCtrlVal(panelHandleVar, VAR_BASEVARFIT, BASEVARFIT);
    dimBaselineVariance();
    return 0;
}
UI_CALLBACK(FxnBaseBox);

// ---------------------------------------------------------------- files

int FxnVarLoad(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Load a two column ascii file (comma delimited) containing the current (pA) and variance (pA2).");
    if (event != ui::EVENT_COMMIT) return 0;
    // The pairs are analysis results: the data file in use stays the current
    // one (the "Data file" box names it), and the "Variance file" box names
    // the pairs' file.
    std::string path;
    runCommand(
        [&path]() -> std::optional<PairsRead> {
            if (!chooseFile("Read two columns comma delimited ASCII File", ui::FILE_OPEN, path)) return std::nullopt;
            return readPairsAside(path, VARDATA_CAPACITY);
        },
        [](const PairsRead& p) noexcept {
            numvardatapts = placePairs(p, fit_current, fit_variance, VARDATA_CAPACITY);
            VARDATA = 2;
        },
        [](const PairsRead& p) {
            showVarianceFile(p.path);
            ui::deleteGraphPlot(panelHandleVar, VAR_FITGRAPH, -1);
            plotVarianceData();
        },
        [&path](MemoryEnd end) {
            return wholeCommandWords(end, "read", "read", path.empty() ? "a variance file" : "the variance file " + path,
                                     "the variance points are as they were");
        });
    return 0;
}
UI_CALLBACK(FxnVarLoad);

int FxnVarExportVar(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Export two column ascii file (comma delimited) containing the current (pA) and variance (pA2).");
    if (event != ui::EVENT_COMMIT || numvardatapts > VARDATA_CAPACITY) return 0;
    std::string path;
    if (!chooseFile("Export two columns comma delimited ASCII File", ui::FILE_SAVE, path)) return 0;
    runFileCommand(exportfilename, path, [](const std::string& file) {
        return twocolumnasciiwrite(fit_current, fit_variance, file.c_str(), std::max(numvardatapts, 0)) == 1;
    });
    return 0;
}
UI_CALLBACK(FxnVarExportVar);

int FxnVarExportFit(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Export two column ascii file (comma delimited) containing the current (pA) and fitted "
                         "variance (pA2).");
    if (event != ui::EVENT_COMMIT || numvardatapts > VARDATA_CAPACITY) return 0;
    const int n = std::max(numvardatapts, 0);
    const std::vector<float> x(fitarray[0], fitarray[0] + n), model(fitarray[2], fitarray[2] + n);
    std::string path;
    if (!chooseFile("Write two columns comma delimited ASCII File", ui::FILE_SAVE, path)) return 0;
    runFileCommand(vardatafilename, path, [&x, &model, n](const std::string& file) {
        return twocolumnasciiwrite(x.data(), model.data(), file.c_str(), n) == 1;
    });
    return 0;
}
UI_CALLBACK(FxnVarExportFit);

int FxnWriteVar(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Write mean variance and mean current to comma and quote delimited ascii file.\n"
                         "Each record analyzed is a new row, and measurements are in columns.");
    if (event != ui::EVENT_COMMIT) return 0;
    // A results file not begun yet is asked for, and is the results file
    // only once the row reached it.
    std::string path = resultsfilename;
    if (RESULTSFILE == 0) {
        if (ui::fileSelectPopup("", "*.res", "*.res", "Export Mean Current and Variance Measurement", ui::FILE_APPEND,
                                path) == ui::FILE_CANCELLED)
            return 0;
        if (fileIsPresent(path) && ui::confirmPopup("", "File Present; Append ?") != 1) return 0;
    }
    runFileCommand(resultsfilename, path, [](const std::string& file) { return variancebackup(file); },
                   [] { ui::setCtrlVal(panelHandleVar, VAR_RESULTSFILE, resultsfilename); });
    return 0;
}
UI_CALLBACK(FxnWriteVar);

IVALE_HELP_ONLY_CALLBACK(FxnFitVarCurrent, "Weighted mean unitary current (i) in pA for \nvariance = i*I - I*I / N + base.");
IVALE_HELP_ONLY_CALLBACK(FxnFitVarNum, "Number of channels (N) in equation \nvariance = i*I - I*I / N + base");
IVALE_HELP_ONLY_CALLBACK(FxnFitVarBaseline, "Baseline variance in equation\nvariance = i*I - I*I / N + base.");
IVALE_HELP_ONLY_CALLBACK(FxnMaxCurrent, "Maximum experimental current within dataset to be fitted.");
IVALE_HELP_ONLY_CALLBACK(FxnMaxPopen, "Maximum fitted Popen is calcuated as the quotient of the maximum current over "
                                      "the current predicted from N P*i.");
IVALE_HELP_ONLY_CALLBACK(FxnVarResultsFile, "This is the name of the ascii text file contained measured variance and current.");

}  // namespace ivale
