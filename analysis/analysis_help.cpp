// Controls of the analysis panel that answer a right click with their help
// and do nothing else, and the callbacks the panel layouts may name that do
// nothing at all.
#include "platform/ui/help_callbacks.h"

namespace ivale {

// Appended to three help texts by string-literal concatenation. It begins with a newline, so the
// formula appears on its own line under the description.
#define FIT_FUNCTION "\ni(t)=Amplitude1 Exp(-time/tau1) + Amplitude2 Exp(-time/tau2) + offset."

// Each use defines a callback bound to the given text; the text is the whole of what the control
// offers.
IVALE_HELP_ONLY_CALLBACK(FxnPeakAve, "Number of points averaged (sliding window) when searching for the peak.");
IVALE_HELP_ONLY_CALLBACK(FxnRiseStart, "Fraction of the peak amplitude at which the rise time starts (e.g. 0.1).");
IVALE_HELP_ONLY_CALLBACK(FxnRiseEnd, "Fraction of the peak amplitude at which the rise time ends (e.g. 0.9).");
IVALE_HELP_ONLY_CALLBACK(FxnNumFitPts, "Number of points fitted by the exponential function, starting at the peak.");
IVALE_HELP_ONLY_CALLBACK(FxnParseWaveform, "Interval (number of data points) between fitted points.");
// The listed outcomes match the result codes a fitting session can leave in the fit-result
// readout.
IVALE_HELP_ONLY_CALLBACK(FxnFitResult,
                         "Result from most recent fitting session (Converge, Maximum Iterations, User Break, One Step).");
IVALE_HELP_ONLY_CALLBACK(FxnNumEvents, "Number of events written to the ascii results file.");
IVALE_HELP_ONLY_CALLBACK(FxnResultsFile, "Name of the ascii file to which measurements are written.");
IVALE_HELP_ONLY_CALLBACK(FxnNumIterations, "Maximum number of simplex iterations for each fitting session.");
IVALE_HELP_ONLY_CALLBACK(FxnNumRestarts, "Number of times the simplex is restarted from its last result.");
IVALE_HELP_ONLY_CALLBACK(FxnTolerance, "Fractional tolerance of the sum of squares at which the simplex has converged.");
// The embedded newlines split the popup into three lines.
IVALE_HELP_ONLY_CALLBACK(FxnDualSpeed,
                         "Fit exponential decay using two different time intervals.\nThe specified number of points "
                         "are used point-by-point for fitting,\nafter which an interval defined by Parse is used to "
                         "separate fitted points.");
IVALE_HELP_ONLY_CALLBACK(FxnFitStart, "Number of points after the peak (or start of rise) skipped before fitting.");
IVALE_HELP_ONLY_CALLBACK(FxnlastEvent, "Last event written to the results file.");
// This control is bound to an empty help text.
IVALE_HELP_ONLY_CALLBACK(FxnAbort, "");
IVALE_HELP_ONLY_CALLBACK(FxnStopRun, "Stop the running analysis.");
IVALE_HELP_ONLY_CALLBACK(FxnMeasureBaseline, "Mean of the baseline window (between the blue cursors).");
IVALE_HELP_ONLY_CALLBACK(FxnMeasureBaselineVar, "Variance of the baseline window (between the blue cursors).");
IVALE_HELP_ONLY_CALLBACK(FxnMeasurePeak, "Peak of the response: the average of the peak window.");
IVALE_HELP_ONLY_CALLBACK(FxnMeasureAmp, "Amplitude of the response: peak minus baseline.");
IVALE_HELP_ONLY_CALLBACK(FxnMeasureRisetime, "Rise time (ms) between the rise start and rise end fractions of the peak.");
IVALE_HELP_ONLY_CALLBACK(FxnRisePoints, "Number of data points between the rise start and rise end levels.");
// The integral's window is stated in the text as numfitpts times parse samples from Start
// Analysis.
IVALE_HELP_ONLY_CALLBACK(FunctionMeasureIntegral,
                         "Integral (units * ms) and coastline measurement of the response starting at Start Analysis "
                         "and enduring for numfitpts*parse.");
IVALE_HELP_ONLY_CALLBACK(FxnNumEvaluations, "Number of evaluations of the simplex in the last fitting session.");
// The text covers both readouts of fit quality: the R2 and the residual sum of squares per fitted
// point.
IVALE_HELP_ONLY_CALLBACK(FxnNormResiduals,
                         "The goodness of fit (R2) is calculated from 1.0 - SSfit / SStot, where SS is sum of "
                         "squares.\n\nNormalized residuals is sum of squares difference divided by #fitted points.");
// The offset, tau and amplitude readouts share the two-component formula, since the same readout
// serves each fit model.
IVALE_HELP_ONLY_CALLBACK(FxnExponentialOffset, "Offset of the fitted exponential function." FIT_FUNCTION);
IVALE_HELP_ONLY_CALLBACK(FxnExponentialTau, "Time constant (ms) of the fitted exponential function." FIT_FUNCTION);
IVALE_HELP_ONLY_CALLBACK(FxnExponentialAmp, "Amplitude of the fitted exponential function." FIT_FUNCTION);
IVALE_HELP_ONLY_CALLBACK(FxnXReadout, "Time of the measuring cursors (ms and points) and the time between them.");
IVALE_HELP_ONLY_CALLBACK(FunctionYReadout, "Amplitude at the measuring cursors and the difference between them.");
IVALE_HELP_ONLY_CALLBACK(FxnXlength, "Duration of the record (ms).");
IVALE_HELP_ONLY_CALLBACK(FxnANFilename, "Name of the data file shown and analysed.");
IVALE_HELP_ONLY_CALLBACK(FxnADinterval, "Time interval (ms) between data points.");
IVALE_HELP_ONLY_CALLBACK(FxnNumDataPts, "Number of data points in the record.");
IVALE_HELP_ONLY_CALLBACK(FunctionFracDecay, "Time (ms) from the peak until the response has decayed by the fraction given.");
IVALE_HELP_ONLY_CALLBACK(FxnFracDecay,
                         "Fraction of the peak amplitude lost at which the decay time and width are measured (e.g. 0.62).");
IVALE_HELP_ONLY_CALLBACK(FxnParse, "Time (ms) from which the latencies to the rise and to the peak are measured.");
IVALE_HELP_ONLY_CALLBACK(FxnSlope, "Slope of the rising phase (linear regression between the rise levels).");
IVALE_HELP_ONLY_CALLBACK(FxnLatency, "Latency (ms) from Latency Start to the rise of the response.");
// The settings these two describe are the AUTOSAVEMEASURES and VERIFYMEASURES switches that
// GetAnValues reads from the panel.
IVALE_HELP_ONLY_CALLBACK(FxnAutoSaveMeasures, "Automatically append the measurements of each analysed event to the ascii results file.");
IVALE_HELP_ONLY_CALLBACK(FxnLatencyFrac, "Fraction of the peak amplitude at which the rise latency is measured.");
IVALE_HELP_ONLY_CALLBACK(FxnVerifyMeasures, "Ask before each automatic save of the measurements.");

#undef FIT_FUNCTION

// Callbacks named by panel layouts that do nothing.
#define IVALE_NOTHING_CALLBACK(name)             \
    int name(int, int, int, void*, int, int) { return 0; } \
    UI_CALLBACK(name)

// Each of these returns 0 for every event, a right click included, so these controls show no help
// and change nothing.
IVALE_NOTHING_CALLBACK(FxnStartFitBaseline);
IVALE_NOTHING_CALLBACK(FxnStartFitTau);
IVALE_NOTHING_CALLBACK(FxnStartFitPeak);
IVALE_NOTHING_CALLBACK(FxnStartFitRisetime);
IVALE_NOTHING_CALLBACK(FxnStartFitOffset);
IVALE_NOTHING_CALLBACK(FxnFitPeakRelAbs);
IVALE_NOTHING_CALLBACK(FxnFittedBaseline);
IVALE_NOTHING_CALLBACK(FxnFittedTau);
IVALE_NOTHING_CALLBACK(FxnFittedPeak);
IVALE_NOTHING_CALLBACK(FxnFittedRisetime);
IVALE_NOTHING_CALLBACK(FxnFittedRisePoints);
IVALE_NOTHING_CALLBACK(FxnFittedOffset);
IVALE_NOTHING_CALLBACK(FxnFitCurve);
IVALE_NOTHING_CALLBACK(FxnFitStimulusFile);
// Nothing happens on these two zoom names; the zoom itself is handled by AnalysisZoom and the
// cursor-drag callback.
IVALE_NOTHING_CALLBACK(FxnUpdateAnalysisZoom);
IVALE_NOTHING_CALLBACK(FxnPanelZoom);

#undef IVALE_NOTHING_CALLBACK

}  // namespace ivale
