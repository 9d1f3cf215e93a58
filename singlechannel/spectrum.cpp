// Power-spectrum panel: the spectral point count, Welch's averaged
// periodogram of the filtered trace in a signal and a baseline region, their
// difference, and the panel's display, load and export commands.
#include "singlechannel/spectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/simplex.h"
#include "platform/ui/help_callbacks.h"
#include "engine/fft.h"
#include "engine/run_progress.h"
#include "shared/held_trace.h"
#include "shared/trace_display.h"
#include "shared/file_command.h"
#include "shared/shared_state.h"
#include "singlechannel/pair_files.h"
#include "shared/whole_command.h"
#include "fitlimits/fit_contexts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"
#include "singlechannel/trace_region.h"
#include "singlechannel/variance.h"
#include "singlechannel/variance_settings.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

// Plot colour of the baseline spectrum, display selector 2.
constexpr int TEAL = 0x008080;
constexpr int POINT_LIMIT = 8500;   // the points box must stay below this

// Pairs a spectrum array with the colour it is drawn in. A null array means the selector names no
// spectrum, and nothing is plotted.
struct SpectrumStyle {
    const float* values;
    int colour;
};

// Selector 1 is the signal spectrum in red, 2 the baseline in teal, and 3 the difference or a
// loaded spectrum in black. Any other value gives a null array.
SpectrumStyle styleOf(int selector) {
    switch (selector) {
        case 1: return {fit_spectrum1, ui::COLOR_RED};
        case 2: return {fit_spectrum2, TEAL};
        case 3: return {fit_spectrum3, ui::COLOR_BLACK};
        default: return {nullptr, ui::COLOR_BLACK};
    }
}

// Reads the panel's display selector. It falls back to 1, the signal, while the spectrum panel has
// no handle.
int displaySelector() {
    int selector = 1;
    if (panelHandleSpec > 0) ui::getCtrlVal(panelHandleSpec, SPEC_DISPLAY, selector);
    return selector;
}

// Fills fit_frequency[2..M] with (j − 1) / (2 M interval) and leaves index 1, the zero frequency,
// untouched. With M = 4 and an interval of 0.1 the entries are 1.25, 2.5 and 3.75.
void frequencyAxis(int M) {
    for (int j = 2; j <= M; ++j)
        fit_frequency[j] = static_cast<float>((j - 1) / (2.0 * M * traceInterval()));
}

// The point-count check: M from the points box (made a power of two), K from
// the signal region, the information line. False when the count is refused.
bool checkPointCount(int& start, int& length, int& M, int& K) {
    const int p = panelHandleSpec;
    // Cursors 1 and 2 mark the signal region. If they cannot be read, start and length keep the
    // values the caller passed in.
    cursorRegion(p, SPEC_DATAGRAPH, 1, start, length);
    ui::getCtrlVal(p, SPEC_NUMPOINTS, M);
    float value = static_cast<float>(M);
    // isitpow2 works on the copy in value, and a result of 1.0 means M was already a power of two.
    // Otherwise the result is the largest power of two below M and is written back to the box,
    // after the error popup: 1000 becomes 512. Zero and negative counts also come back as 1.0,
    // keep their value and are refused by the range check.
    const float result = isitpow2(value, 1);
    if (result != 1.0f) {
        M = static_cast<int>(result);
        ui::setCtrlVal(p, SPEC_NUMPOINTS, M);
    }
    // The count is recorded before the range check, so a refused count is stored too.
    i_numspectralpts = M;
    if (M <= 0 || M > POINT_LIMIT) {
        ui::messagePopup("! Error", "Too many or too few points.");
        return false;
    }
    // K is the number of segment pairs that fit in the region, at least 1. A length of 10000 with
    // M = 1024 gives (9 − 1) / 2 = 4, which reads 9 × 1024 = 9216 samples. The floor of 1 can ask
    // for more samples than the region holds; the caller's regionFits check catches those that run
    // past the trace.
    K = std::max((length / M - 1) / 2, 1);
    i_numfftsegments = K;
    if (M >= POINT_LIMIT) {
        ui::messagePopup("! Error", "Too many spectral points.");
        return false;
    }
    char info[160];
    // The line gives the lowest nonzero and the highest frequency of the axis and the number of
    // samples the estimator reads.
    std::snprintf(info, sizeof info, "%d spectral pts %.4f-%.2fkHz; %d datapts in %d secs", M,
                  1.0 / (2.0 * M * traceInterval()), (M - 1) / (2.0 * M * traceInterval()), M * (2 * K + 1), K);
    ui::setCtrlVal(p, SPEC_INFO, info);
    return true;
}

// The estimator reads (2K + 1) M samples from the region's start; they must
// lie in the trace.
bool regionFits(int start, int M, int K, const char* which) {
    // Computed in long long, so a large M and K cannot overflow before the comparison.
    const long long needed = spectrumSamples(M, K);
    if (start >= 0 && start + needed <= traceLength()) return true;
    char text[240];
    std::snprintf(text, sizeof text,
                  "The %s region needs %lld samples from its first cursor (%d spectral points, %d segments); "
                  "the trace ends before that.",
                  which, needed, M, K);
    ui::messagePopup("! Error", text);
    return false;
}

// Plots the first n entries of fit_frequency against values, starting at index 0, with n held to
// the arrays' capacity.
void plotSpectrum(int graph, const float* values, int n, int colour) {
    ui::plotXY(panelHandleSpec, graph, fit_frequency, values, std::clamp(n, 0, VARDATA_CAPACITY), ui::PLOT_POINTS,
               colour);
}

}  // namespace

float isitpow2(float& value, char message) {
    int halvings = 0;
    // A value that never falls below 1 (not a finite number) ends the loop
    // as a value below 2 does.
    while (halvings < 256) {
        // Each pass halves value. Reaching exactly 1.0 proves a power of two of at least 2, so
        // 1024 returns after ten passes.
        value /= 2.0f;
        if (value == 1.0f) return 1.0f;
        ++halvings;
        if (!(value >= 1.0f)) break;
    }
    if (message) ui::messagePopup("! Error", "Error determining whether the requested number is a power of two.");
    // halvings counts the passes until value fell below 1, so 2^(halvings − 1) is the largest
    // power of two not above the input. 1000 falls below 1 on the tenth pass and gives 512. A
    // value that stayed at or above 1 for all 256 passes gives 1.0.
    value = !(value >= 1.0f) ? std::ldexp(1.0f, halvings - 1) : 1.0f;
    return value;
}

// Hands the 1-based interleaved array, the point count and the sign straight to fftInterleaved.
void four1(float* data, int n, int sign) { fftInterleaved(data, n, sign); }

void spectrum(const float* data, int start, float* p, int M, int K, int /*overlap*/) {
    // Nothing is added to p when the point or segment count is below 1.
    if (M < 1 || K < 1) return;
    // w1 holds 2M complex points interleaved from index 1, real parts in odd slots and imaginary
    // parts in even slots. w2 holds one block of M samples from index 1.
    std::vector<float> w1(4 * static_cast<std::size_t>(M) + 1), w2(static_cast<std::size_t>(M) + 1);
    const float facm = M - 0.5f, facp = 1.0f / (M + 0.5f);
    // Bartlett window over 2M points, highest in the middle. For M = 2 the weights are 0.7, 0.9,
    // 0.9, 0.7, so sumw = 2.6.
    auto window = [&](int j) { return 1.0f - std::fabs((j - 1 - facm) * facp); };
    float sumw = 0.0f;
    for (int j = 1; j <= 2 * M; ++j) sumw += window(j) * window(j);

    const long long used = spectrumSamples(M, K);
    double total = 0.0;
    // The mean is taken in double over every sample the estimator will read, then subtracted from
    // each sample as it is read.
    for (long long i = 0; i < used; ++i) total += data[start + i];
    const float mean = static_cast<float>(total / used);
    long long next = start;
    auto sample = [&]() { return data[next++] - mean; };

    // The first block primes w2. Each later block becomes the second half of one segment and the
    // first half of the next, so segments overlap by M samples.
    for (int j = 1; j <= M; ++j) w2[j] = sample();
    double den = 0.0;
    for (int k = 1; k <= K; ++k) {
        // Long records give many segments: a stopped computation ends here
        // and its caller keeps nothing of it.
        if (runProgressTick(static_cast<double>(k - 1) / K)) return;
        // Two segments are packed into one complex record: joff −1 puts one into the real slots
        // and joff 0 the next into the imaginary slots. Each pass reads two new blocks, so K
        // passes plus the priming block read 2K + 1 blocks, as spectrumSamples counts.
        for (int joff = -1; joff <= 0; ++joff) {
            for (int j = 1; j <= M; ++j) w1[joff + 2 * j] = w2[j];
            for (int j = 1; j <= M; ++j) w2[j] = sample();
            for (int j = 1; j <= M; ++j) w1[joff + 2 * M + 2 * j] = w2[j];
        }
        for (int j = 1; j <= 2 * M; ++j) {
            const float w = window(j);
            // Real and imaginary parts get the same weights, so both packed segments are windowed
            // alike.
            w1[2 * j - 1] *= w;
            w1[2 * j] *= w;
        }
        four1(w1.data(), 2 * M, 1);
        // Bin 0 of the combined transform gives the sum of both segments' squared zero-frequency
        // terms directly.
        p[1] += w1[1] * w1[1] + w1[2] * w1[2];
        for (int j = 2; j <= M; ++j) {
            const int j2 = 2 * j;
            // With two real segments packed as real and imaginary parts, bin j − 1 plus its mirror
            // bin 2M − (j − 1) gives twice the sum of both segments' periodograms. This folds the
            // negative frequencies into the one-sided result.
            p[j] += w1[j2] * w1[j2] + w1[j2 - 1] * w1[j2 - 1] + w1[4 * M + 4 - j2] * w1[4 * M + 4 - j2] +
                    w1[4 * M + 3 - j2] * w1[4 * M + 3 - j2];
        }
        // One window power is added per pair of segments; the total is scaled by 4M below.
        den += sumw;
    }
    den *= 4.0 * M;
    // Multiplying by 2M × interval divides by the axis's frequency spacing, 1 / (2M interval).
    const double density = 2.0 * M * traceInterval() / 1000.0;
    for (int j = 1; j <= M; ++j) {
        // Values are added into p, so the result is a fresh spectrum only when p starts at zero,
        // as FxnSpectrum's vectors do.
        double value = p[j];
        if (den != 0.0) value /= den;
        p[j] = static_cast<float>(value * density);
    }
}

// Null when the selector is not 1 to 3.
const float* selectedSpectrum() { return styleOf(displaySelector()).values; }

// Clears the fit graph, which removes any model curve, then redraws numspecdatapts points of the
// selected spectrum.
void plotSelectedSpectrum() {
    const int selector = displaySelector();
    const SpectrumStyle style = styleOf(selector);
    ui::deleteGraphPlot(panelHandleSpec, SPEC_FITGRAPH, -1);
    if (style.values) plotSpectrum(SPEC_FITGRAPH, style.values, numspecdatapts, style.colour);
}

// ---------------------------------------------------------------- callbacks

// Tools menu item: opens the spectrum panel.
void FxnSpectralMenu(int, int, void*, int) {
    // Nothing happens until the spectrum panel has been loaded.
    if (panelHandleSpec <= 0) return;
    // The previous panel's name is saved only when switching in, so reopening the spectrum panel
    // keeps the name that FxnDoneSpec restores.
    if (std::strncmp(currentpanel, "SP", 2) != 0) {
        copyToBuffer(lastpanel, currentpanel);
        copyToBuffer(currentpanel, "SP");
    }
    // −8 selects the spectrum fit context, which SetupFitModel below uses.
    expmodel = -8;
    // The panel's corner frequencies and zero-frequency densities seed fvparameters[1..4], which
    // SetFitLimitValues then receives.
    fvparameters[1] = f_cutoff1;
    fvparameters[2] = f_gzero1;
    fvparameters[3] = f_cutoff2;
    fvparameters[4] = f_gzero2;
    for (int panel : {panelHandleVar, panelHandleSC, panelHandleAn})
        if (panel > 0) ui::hidePanel(panel);
    ui::displayPanel(panelHandleSpec);
    SetupFitModel();
    // The data graph's x axis is scaled by the sampling interval, while its cursor positions, read
    // by cursorRegion, stay in samples.
    ui::setCtrlAttribute(panelHandleSpec, SPEC_DATAGRAPH, ui::ATTR_XAXIS_GAIN, static_cast<double>(traceInterval()));
    showTraceIntervalBoxes();
    BW_bandpass_filter();
    SetFitLimitValues(spec_hiloparameter, fixedvar, fvparameters, 1);
    ui::getCtrlVal(panelHandleSpec, SPEC_RANGE, SPECTRALRANGE);
    showRangeCursors();
}
UI_MENU_CALLBACK(FxnSpectralMenu);

// The points box and the check button.
int FxnSpecPts(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Calculate spectrum with this number of points (needs to be a power of two).");
    if (event != ui::EVENT_COMMIT) return 0;
    int start = 0, length = 0, M = 0, K = 0;
    // The check's result is not used here: committing the box only rounds the count and refreshes
    // the information line.
    checkPointCount(start, length, M, K);
    return 0;
}
UI_CALLBACK(FxnSpecPts);

int FxnSpecData(int panel, int control, int event, void* data, int a, int b) {
    return FxnSpecPts(panel, control, event, data, a, b);
}
UI_CALLBACK(FxnSpecData);

int FxnSpectrum(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Generate power spectrum for  regions within cursors.");
    if (event != ui::EVENT_COMMIT) return 0;
    const int p = panelHandleSpec;
    int start = 0, length = 0, M = 0, K = 0;
    if (!checkPointCount(start, length, M, K)) return 0;
    int baseStart = 0, baseLength = 0;
    // Cursors 3 and 4 mark the baseline region, which gets its own segment count by the same rule
    // as K.
    cursorRegion(p, SPEC_DATAGRAPH, 3, baseStart, baseLength);
    const int baseK = std::max((baseLength / M - 1) / 2, 1);
    // The signal region is checked first. The first region that runs past the trace shows its
    // popup and ends the command.
    if (!regionFits(start, M, K, "signal") || !regionFits(baseStart, M, baseK, "baseline")) return 0;

    // Both spectra are computed before anything is shown: a stopped
    // computation leaves the spectra and graphs as they were.
    std::vector<float> signal(static_cast<std::size_t>(M) + 1, 0.0f), base(signal.size(), 0.0f);
    {
        RunWork work;
        spectrum(f_filter, start, signal.data(), M, K, 1);
        spectrum(f_filter, baseStart, base.data(), M, baseK, 1);
        // Checked after both computations, still inside the RunWork scope.
        if (runStopped()) return 0;
    }
    // Indices 0 and 1 of the axis stay 0; frequencyAxis fills 2..M.
    for (float* a : {fit_frequency, fit_spectrum3}) std::fill_n(a, M + 1, 0.0f);
    std::copy(signal.begin(), signal.end(), fit_spectrum1);
    std::copy(base.begin(), base.end(), fit_spectrum2);
    frequencyAxis(M);
    // SPECDATA 2 marks a spectrum from data, the kind FxnSpecFit1 accepts. firstspecfitentry 2
    // makes fits skip indices 0 and 1.
    SPECDATA = 2;
    numspecdatapts = M;
    firstspecfitentry = 2;
    ui::setCtrlVal(p, SPEC_FILENAME, "");   // the spectrum is the trace's, from no file
    ui::deleteGraphPlot(p, SPEC_SPECTRAGRAPH, -1);
    plotSpectrum(SPEC_SPECTRAGRAPH, fit_spectrum1, M, ui::COLOR_RED);

    // i_numfftsegments, set to K by the point check, ends up holding the baseline's count.
    i_numfftsegments = baseK;
    plotSpectrum(SPEC_SPECTRAGRAPH, fit_spectrum2, M, TEAL);
    // The difference starts at index 2; index 1 stays 0 from the fill above.
    for (int j = 2; j <= M; ++j) fit_spectrum3[j] = fit_spectrum1[j] - fit_spectrum2[j];
    // M − 1 points are plotted for the difference, as on the fit graph below.
    plotSpectrum(SPEC_SPECTRAGRAPH, fit_spectrum3, M - 1, ui::COLOR_BLACK);

    ui::deleteGraphPlot(p, SPEC_FITGRAPH, -1);
    const SpectrumStyle style = styleOf(displaySelector());
    if (style.values) plotSpectrum(SPEC_FITGRAPH, style.values, style.values == fit_spectrum3 ? M - 1 : M, style.colour);
    return 0;
}
UI_CALLBACK(FxnSpectrum);

int FxnSpecDisplay(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Display baseline spectrum, spectrum, or difference.");
    if (event == ui::EVENT_COMMIT) plotSelectedSpectrum();
    return 0;
}
UI_CALLBACK(FxnSpecDisplay);

int FxnSpecRefresh(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Refresh screen; delete simulated and fitted curves.");
    // Refresh and display share plotSelectedSpectrum, which clears the fit graph and so removes
    // fitted curves.
    if (event == ui::EVENT_COMMIT) plotSelectedSpectrum();
    return 0;
}
UI_CALLBACK(FxnSpecRefresh);

int FxnSpecErase(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Erase the screen; delete simulated AND loaded data.");
    if (event != ui::EVENT_COMMIT) return 0;
    // Clearing to capacity and setting SPECDATA to 0 makes fitting refuse and makes the curve
    // command build its own axis.
    for (float* a : {fit_frequency, fit_spectrum1, fit_spectrum2, fit_spectrum3}) std::fill_n(a, VARDATA_CAPACITY, 0.0f);
    ui::deleteGraphPlot(panelHandleSpec, SPEC_FITGRAPH, -1);
    ui::deleteGraphPlot(panelHandleSpec, SPEC_SPECTRAGRAPH, -1);
    SPECDATA = 0;
    ui::setCtrlVal(panelHandleSpec, SPEC_FILENAME, "");
    return 0;
}
UI_CALLBACK(FxnSpecErase);

int FxnSpecLoad(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Load a two column ascii file (comma delimited) containing frequency (kHz) and spectral "
                         "density (pA2s).");
    if (event != ui::EVENT_COMMIT) return 0;
    // The pairs are analysis results: the data file in use stays the current one.
    std::string path;
    runCommand(
        [&path]() -> std::optional<PairsRead> {
            if (ui::fileSelectPopup("", "*.asc", "*.asc", "Read two columns comma delimited ASCII File", ui::FILE_OPEN,
                                    path) == ui::FILE_CANCELLED)
                return std::nullopt;
            return readPairsAside(path, VARDATA_CAPACITY);
        },
        [](const PairsRead& p) noexcept {
            // A loaded file fills the axis and fit_spectrum3, so it is shown and fitted as
            // selector 3. Both point counts take the number of pairs placed.
            numspecdatapts = i_numspectralpts = placePairs(p, fit_frequency, fit_spectrum3, VARDATA_CAPACITY);
            firstspecfitentry = 0;   // every loaded pair is a spectral point
            SPECDATA = 2;
        },
        [](const PairsRead& p) {
            ui::setCtrlVal(panelHandleSpec, SPEC_FILENAME, p.path);
            ui::deleteGraphPlot(panelHandleSpec, SPEC_FITGRAPH, -1);
            plotSpectrum(SPEC_FITGRAPH, fit_spectrum3, numspecdatapts, ui::COLOR_BLACK);
        },
        [&path](MemoryEnd end) {
            // The message names the file once a path has been chosen.
            return wholeCommandWords(end, "read", "read", path.empty() ? "a spectrum file" : "the spectrum file " + path,
                                     "the spectral points are as they were");
        });
    return 0;
}
UI_CALLBACK(FxnSpecLoad);

// Exports the spectrum the display selector shows.
int FxnSpecExportVar(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Export two column ascii file (comma delimited) containing the frequency (kHz) and spectral "
                         "density (pA2s).");
    // Nothing is exported when the point count exceeds the arrays.
    if (event != ui::EVENT_COMMIT || numspecdatapts > VARDATA_CAPACITY) return 0;
    // A selector outside 1 to 3 gives null, and the command ends before the dialog.
    const float* values = selectedSpectrum();
    std::string path;
    if (!values || ui::fileSelectPopup("", "*.asc", "*.asc", "Export two columns comma delimited ASCII File",
                                       ui::FILE_SAVE, path) == ui::FILE_CANCELLED)
        return 0;
    runFileCommand(exportfilename, path, [values](const std::string& file) {
        // The write counts as done only when twocolumnasciiwrite returns 1. The point count is
        // held at 0 or above.
        return twocolumnasciiwrite(fit_frequency, values, file.c_str(), std::max(numspecdatapts, 0)) == 1;
    });
    return 0;
}
UI_CALLBACK(FxnSpecExportVar);

int FxnDoneSpec(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK) return helpPopup("Close Spectral Tool Panel");
    if (event != ui::EVENT_COMMIT) return 0;
    // The panel's fit values are read before the panel is hidden.
    GetVarianceFitValues();
    ui::hidePanel(panelHandleSpec);
    // Restores the panel name saved on opening.
    copyToBuffer(currentpanel, lastpanel);
    return 0;
}
UI_CALLBACK(FxnDoneSpec);

int FxnSpecPrint(int, int, int event, void*, int, int) {
    if (event == ui::EVENT_RIGHT_CLICK)
        return helpPopup("Print Spectrum Analysis Panel as it appears on screen.\nUses default Windows Printer settings.");
    if (event == ui::EVENT_COMMIT) printOnWhite(panelHandleSpec);
    return 0;
}
UI_CALLBACK(FxnSpecPrint);

}  // namespace ivale
