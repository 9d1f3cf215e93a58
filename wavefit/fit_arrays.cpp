// The slot fit arrays and the normalisation of the recordings.
#include "wavefit/fit_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "analysis/analysis_state.h"
#include "engine/ms_to_samples.h"
#include "shared/panels.h"
#include "shared/sim_settings.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/fit_display.h"
#include "shared/wavefit_state.h"

namespace ivale {

// The window is clipped to the recording rather than shifted. A window starting at sample -2 with
// 5 points averages samples 0 to 2 (used = 3), and a window lying wholly outside the recording
// gives 0.
float slotBaseline(int n) {
    const long long first = msToSamples(f_wavefitbaselinepos[n]);
    const long long count = i_wavefitnumbaselinepts[n];
    float sum = 0.0f;
    int used = 0;
    for (long long i = std::max(first, 0LL); i < first + count && i < SLOT_SAMPLES; ++i, ++used)
        sum += fp_output_fit[n][i];
    return used > 0 ? sum / static_cast<float>(used) : 0.0f;
}

void SetupFitWaveformLoad() {
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        int stim = 0, data = 0;
        ui::getCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, stim);
        ui::getCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, data);
        // Only a slot with exactly one of its two toggles on is refused; both on or both off
        // passes untouched.
        if ((stim != 0) == (data != 0)) continue;
        // slot 3's message has always read this way
        char text[80];
        if (n == 3)
            std::snprintf(text, sizeof text, "Both stimulus3 and data file3 must be loaded");
        else
            std::snprintf(text, sizeof text, "Both stimulus%d and data%d file must be loaded", n, n);
        ui::messagePopup("! Error", text);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, 0);
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, 0);
    }
}

void LoadWaveFitArrays() {
    // Each fit window starts at its slot's alignment position, so the start positions are reset
    // from the alignment positions before any slot is read.
    for (int n = 1; n <= NUM_SLOTS; ++n) f_wavefitstartpos[n] = f_wavefitalignpos[n];
    const int parse = std::max(wave_parse, 1);
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n]) continue;
        const long long s = msToSamples(f_wavefitstartpos[n]);
        const long long count = i_wavefitnumfitpts[n];
        // Row 1 holds each sample less the slot's own baseline; an empty window skips the baseline
        // and keeps nothing.
        const float b = count > 0 ? slotBaseline(n) : 0.0f;
        float* row0 = fp_fitarray[n][0];
        float* row1 = fp_fitarray[n][1];
        int k = 0;
        long long step = 1;
        // The window is taken as far as it lies inside the recording.
        for (long long i = s; i < s + count && i < SLOT_SAMPLES; i += step) {
            // The first wave_numdualfitpts kept points are taken at every sample, then every
            // parse-th. With 3 such points, parse 4 and start 10, samples 10, 11, 12, 13, 17, 21…
            // are kept. Samples before 0 are skipped without being counted.
            if (k == wave_numdualfitpts) step = parse;
            if (i < 0) continue;
            if (k < SLOT_SAMPLES) {
                row0[k] = static_cast<float>(i);
                row1[k] = fp_output_fit[n][i] - b;
                ++k;
            }
        }
        // k is how many entries rows 0 and 1 now hold, each pairing a sample index with its value.
        i_wavefitnumplotpts[n] = k;
    }
}

namespace {

void normaliseRecording(int n, float base, float scale) {
    float* data = fp_output_fit[n];
    // The whole buffer is rewritten, not just the fit window.
    for (int i = 0; i < SLOT_SAMPLES; ++i) data[i] = (data[i] - base) / scale;
}

}  // namespace

void normaliseNewRecording(int n) {
    // Uses the same baseline rule as FitNormalize, so a recording read later lines up with those
    // already divided by f_wavenormscale.
    normaliseRecording(n, i_wavefitnumfitpts[n] >= 1 ? slotBaseline(n) : 0.0f, f_wavenormscale);
}

int check_peakfit_order() {
    // Peaks are compared by their size above or below the baseline, so that
    // inward and outward currents are judged alike; slots that hold no
    // recording take no part.
    float size[NUM_SLOTS + 1] = {};
    bool compared[NUM_SLOTS + 1] = {};
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n] || !FITDATATRACE[n]) continue;
        const float b = i_wavefitnumfitpts[n] > 0 ? slotBaseline(n) : 0.0f;
        // slotPeakSearch leaves its result in the global fpeak, which is read on the next line.
        slotPeakSearch(fp_output_fit[n], wave_numpeaksearchpts, msToSamples(f_wavefitstartpos[n]), b,
                       static_cast<float>(wave_numpeakavepts));
        size[n] = std::fabs(fpeak - b);
        compared[n] = true;
    }
    // Without slot 1 in the comparison, any order passes.
    if (!compared[1]) return 1;
    for (int n = 2; n <= NUM_SLOTS; ++n) {
        // Written as a negated >= so that a NaN size also counts as larger than slot 1's.
        if (compared[n] && !(size[1] >= size[n])) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "Peak for waveform %d is larger than first waveform; reload so that first waveform is "
                          "largest.",
                          n);
            ui::messagePopup("!", text);
            return 0;
        }
    }
    return 1;
}

void FitNormalize() {
    // The toggle's value is taken into WAVEFORM_NORMALIZED first; the toggle is turned off again
    // when nothing is loaded.
    ui::getCtrlVal(panelHandleFitData, FITDATA_NORMALIZE, WAVEFORM_NORMALIZED);
    if (i_totnumfitcurves == 0) {
        ui::messagePopup("! Warning", "! No data loaded for fitting.");
        WAVEFORM_NORMALIZED = 0;
        ui::setCtrlVal(panelHandleFitData, FITDATA_NORMALIZE, 0);
        return;
    }
    if (WAVEFORM_NORMALIZED) {
        float base[NUM_SLOTS + 1] = {};
        // Every baseline is measured before any recording changes; each slot is then shifted by
        // its own baseline, and base[1] also sets the common divisor.
        for (int n = 1; n <= NUM_SLOTS; ++n) base[n] = i_wavefitnumfitpts[n] >= 1 ? slotBaseline(n) : 0.0f;
        slotPeakSearch(fp_output_fit[1], i_wavefitnumfitpts[1], msToSamples(f_wavefitalignpos[1]), base[1],
                       static_cast<float>(wave_numpeakavepts));
        // A zero peak is replaced by 1, so the scale becomes 1 - base[1].
        if (fpeak == 0.0f) {
            ui::messagePopup("! Warning", "No peak found in 1st dataset.");
            fpeak = 1.0f;
        }
        float scale = fpeak - base[1];
        // A peak equal to its baseline would divide every sample by zero.
        if (scale == 0.0f || !std::isfinite(scale)) {
            ui::messagePopup("! Warning", "No peak found in 1st dataset.");
            scale = 1.0f;
        }
        // Kept so that normaliseNewRecording divides later recordings by the same number.
        f_wavenormscale = scale;
        for (int n = 1; n <= NUM_SLOTS; ++n) {
            // a buffer never written holds zeros only and stays so
            if (!slotDataWritten[n] && base[n] == 0.0f) continue;
            normaliseRecording(n, base[n], scale);
        }
        ui::setCtrlAttribute(panelHandleFitData, FITDATA_NORMALIZE, ui::ATTR_DIMMED, 1);
    }
    // SetupFittingPanel runs whether or not the recordings were divided.
    SetupFittingPanel();
}

}  // namespace ivale
