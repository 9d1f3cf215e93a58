// Keeping and putting back what a waveform fit command may change.
#include "wavefit/fit_restore.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "core/output_trace.h"
#include "shared/interface_state.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "core/settings_panels.h"
#include "shared/held_trace.h"
#include "shared/main_graph.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/parameter_file_parts.h"
#include "fitlimits/fit_limit_panel.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/rc_state.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

// Samples 0 .. n - 1 up to the last one that is not 0.
std::vector<float> usedPart(const float* data, long long n) {
    // Trailing zeros are dropped but inner ones kept. For example, {1, 0, 2, 0, 0} with n = 5
    // stops last at 3 and keeps {1, 0, 2}; an all-zero buffer keeps nothing.
    long long last = n;
    while (last > 0 && data[last - 1] == 0.0f) --last;
    return std::vector<float>(data, data + last);
}

// Puts a used part back over samples 0 .. n - 1; the rest becomes 0 again.
void putBack(float* data, long long n, const std::vector<float>& part) {
    // A part longer than n is cut to n. For example, a part of 3 with n = 5 copies 3 samples and
    // zeroes samples 3 and 4, restoring the zero tail usedPart dropped.
    const long long kept = std::min<long long>(static_cast<long long>(part.size()), n);
    std::copy_n(part.begin(), kept, data);
    std::fill(data + kept, data + n, 0.0f);
}

// Row i of the working rate matrix, columns 1 .. NUM_STATES.
float* rateRow(int i) { return k[i] + 1; }

}  // namespace

// All a restore point holds, reached through kept_. The constructor fills most of it;
// keepRecordings and keepFitArrays add the two optional parts later.
struct WaveFitRestorePoint::Kept {
    // Everything a parameter file holds: the model, its constraints, the
    // simulation, stimulus and fit settings, the fit-limit tables.
    paramfile::GlobalsSnapshot settings{paramfile::parameterLayout(paramfile::NEWEST_VERSION)};

    // Further globals a fit command changes, by address and bytes.
    std::vector<std::pair<void*, std::size_t>> where;
    // The bytes of every entry of where, back to back in the same order.
    std::vector<unsigned char> bytes;
    // Copies the bytes now and keeps the address itself, so the global must outlive the restore
    // point.
    void keep(void* at, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(at);
        where.emplace_back(at, size);
        bytes.insert(bytes.end(), b, b + size);
    }
    // Walks where with a running offset. For example, entries of 4 and 8 bytes come back from
    // offsets 0 and 4.
    void putBackBytes() const {
        std::size_t offset = 0;
        for (const auto& [at, size] : where) {
            std::memcpy(at, bytes.data() + offset, size);
            offset += size;
        }
    }

    std::vector<float> rates;                         // the working matrix k[1..20][1..20]
    std::vector<float> trace;                         // the output trace
    bool tracePresent = false;                        // DATAPRESENT
    int traceLength = 0;
    HeldTrace held;                                   // the trace's grid
    // Indexed by state; stays empty for a state switched off when kept.
    std::vector<std::vector<float>> occupancies;      // y of the switched-on states
    MadeRun run;                                      // the run Refresh builds from
    char simulated = 0, parsed = 0, corrected = 0, filtered = 0;   // what the trace is
    int toggles[NUM_SLOTS + 1][2] = {};               // the slots' data and stimulus toggles
    int normaliseDimmed = 0;                          // the normalise toggle, dimmed once normalised
    FitLimitPanelView fitLimits;

    // The flags tell putBackArrays which optional copies exist; parts never kept are not touched.
    bool recordingsKept = false;
    std::vector<float> recordings[NUM_SLOTS + 1];
    bool fitArraysKept = false;
    std::vector<float> fitArrays[NUM_SLOTS + 1][4];
    // Samples kept per row of each slot; 0 for slots not fitted, which putBackArrays skips.
    long long fitArrayExtent[NUM_SLOTS + 1] = {};
};

WaveFitRestorePoint::WaveFitRestorePoint() : kept_(std::make_unique<Kept>()) {
    Kept& kp = *kept_;
    // sizeof global takes the whole object, so arrays are kept in full rather than as a pointer.
    auto keep = [&kp](auto& global) { kp.keep(&global, sizeof global); };
    keep(wave_hiloparameter);
    keep(wave_fixedvar);
    keep(wave_fvparameters);
    keep(wave_limitcodes);
    keep(wave_fixedbyconstraint);
    keep(stim_hiloparameter);
    keep(WAVE_FITLIMITS);
    keep(WAVE_FIXED);
    keep(WAVE_AUTOFITPARMS);
    keep(expmodel);
    keep(f_integrationsteps);
    keep(i_alignrange);
    keep(i_numcurves);
    keep(i_numcurves_to_fit);
    keep(i_fitwavedisplaylength);
    keep(i_wavefitnumplotpts);
    keep(i_wavefitalignarray);
    keep(f_wavefitstartpos);
    keep(WAVEFORM_NORMALIZED);
    keep(f_wavenormscale);
    keep(fpeak);
    keep(PRINTLOG);
    keep(fitlogfilename);
    keep(SIMULATED);
    keep(PARSE);
    keep(RC_CORRECTED);
    keep(RC_FILTERED);

    // NUM_STATES rows of NUM_STATES floats, row-major from row 1, leaving out row 0 and column 0.
    // putBackValues reads them back with the same stride.
    for (int i = 1; i <= NUM_STATES; ++i) kp.rates.insert(kp.rates.end(), rateRow(i), rateRow(i) + NUM_STATES);
    // Only up to the last nonzero sample is copied; putBack zeroes the rest on restore.
    kp.trace = usedPart(fp_output, MAXDATAPTS);
    kp.tracePresent = DATAPRESENT != 0;
    kp.held = heldTrace();
    // Clamped to 0 .. MAXDATAPTS, because this length bounds the occupancy copies below.
    kp.traceLength = std::clamp(ul_length, 0, MAXDATAPTS);
    kp.occupancies.resize(NUM_STATES + 1);
    // Taken only when y exists, and only for switched-on states. Each copy holds samples 1 ..
    // traceLength + 1; for example, traceLength 100 keeps 101 values from y[s][1].
    if (y)
        for (int s = 1; s <= NUM_STATES; ++s)
            if (*stateSwitch[s]) kp.occupancies[s].assign(y[s] + 1, y[s] + 1 + kp.traceLength + 1);
    kp.run = madeRun();
    kp.simulated = SIMULATED;
    kp.parsed = PARSE;
    kp.corrected = RC_CORRECTED;
    kp.filtered = RC_FILTERED;
    // The toggles are read from the panel's controls, not from globals.
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        ui::getCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, kp.toggles[n][0]);
        ui::getCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, kp.toggles[n][1]);
    }
    ui::getCtrlAttribute(panelHandleFitData, FITDATA_NORMALIZE, ui::ATTR_DIMMED, kp.normaliseDimmed);
    kp.fitLimits = takeFitLimitPanelView();
}

WaveFitRestorePoint::~WaveFitRestorePoint() = default;

// Later calls return at once, so what restore puts back is the state at the first call. Only slots
// with slotDataWritten set are copied.
void WaveFitRestorePoint::keepRecordings() {
    Kept& kp = *kept_;
    if (kp.recordingsKept) return;
    kp.recordingsKept = true;
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (slotDataWritten[n]) kp.recordings[n] = usedPart(fp_output_fit[n], SLOT_SAMPLES);
}

void WaveFitRestorePoint::keepFitArrays() {
    Kept& kp = *kept_;
    if (kp.fitArraysKept) return;
    kp.fitArraysKept = true;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n]) continue;
        // Rows 0 and 1 hold at most the fitted window, row 2 the window and
        // half the alignment window beside it, row 3 what rows 1 and 2 share.
        const long long reach = std::max<long long>(i_wavefitnumplotpts[n], 0) +
                                std::max(i_wavefitnumfitpts[n], 0) + std::max(i_wavefitnumalignpts[n], 0) + 1;
        kp.fitArrayExtent[n] = std::min<long long>(reach, SLOT_SAMPLES);
        for (int r = 0; r < 4; ++r)
            kp.fitArrays[n][r].assign(fp_fitarray[n][r], fp_fitarray[n][r] + kp.fitArrayExtent[n]);
    }
}

// Values and arrays go back first, then the panels are refilled from them. UpdateWaveFittingPanel
// reads the panel settings back into the globals, so putBackValues runs a second time to make the
// kept values win; the trace is drawn last.
void WaveFitRestorePoint::restore() {
    const Kept& kp = *kept_;
    putBackValues();
    putBackArrays();
    // The panels show it all again; what their readers take back from them
    // is then put back once more.
    SetKValues();
    SetTableKValues();
    SetModValues();
    SetWaveFitValues();
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        ui::setCtrlVal(panelHandleFitData, FITDATA_DATA1 + n - 1, kp.toggles[n][0]);
        ui::setCtrlVal(panelHandleFitData, FITDATA_STIM1 + n - 1, kp.toggles[n][1]);
    }
    ui::setCtrlAttribute(panelHandleFitData, FITDATA_NORMALIZE, ui::ATTR_DIMMED, kp.normaliseDimmed);
    showFitLimitPanelView(kp.fitLimits);
    UpdateWaveFittingPanel();
    putBackValues();
    drawTrace();
}

// Puts back only the kept globals and rates; traces go back in putBackTrace.
void WaveFitRestorePoint::putBackValues() {
    const Kept& kp = *kept_;
    kp.settings.restore();
    kp.putBackBytes();
    for (int i = 1; i <= NUM_STATES; ++i)
        std::copy_n(kp.rates.begin() + (i - 1) * NUM_STATES, NUM_STATES, rateRow(i));
}

void WaveFitRestorePoint::putBackTrace() {
    const Kept& kp = *kept_;
    // Samples past the kept part become 0.
    writeTraceSamples([&kp](float* trace) { putBack(trace, MAXDATAPTS, kp.trace); });
    setTracePresent(kp.tracePresent);
    putBackHeldTrace(kp.held);
    // Only states that were on when kept get their samples back; the rest of y is left as it is.
    if (y)
        for (int s = 1; s <= NUM_STATES; ++s)
            if (!kp.occupancies[s].empty()) std::copy(kp.occupancies[s].begin(), kp.occupancies[s].end(), y[s] + 1);
    putBackMadeRun(kp.run);
    SIMULATED = kp.simulated;
    PARSE = kp.parsed;
    RC_CORRECTED = kp.corrected;
    RC_FILTERED = kp.filtered;
}

void WaveFitRestorePoint::showTraceAgain() {
    putBackTrace();
    drawTrace();
}

void WaveFitRestorePoint::drawTrace() {
    // With no main panel (handle not positive) nothing is drawn.
    if (panelHandle <= 0) return;
    if (DATAPRESENT)
        drawMainGraphTrace(fp_output, traceLength(), ui::COLOR_BLACK, false);
    else
        clearMainGraph();
}

void WaveFitRestorePoint::putBackArrays() {
    const Kept& kp = *kept_;
    // The trace always goes back; recordings and fit arrays only if their keep call ran.
    putBackTrace();
    if (kp.recordingsKept)
        for (int n = 1; n <= NUM_SLOTS; ++n)
            if (slotDataWritten[n]) putBack(fp_output_fit[n], SLOT_SAMPLES, kp.recordings[n]);
    if (kp.fitArraysKept)
        for (int n = 1; n <= NUM_SLOTS; ++n)
            for (int r = 0; r < 4 && kp.fitArrayExtent[n] > 0; ++r)
                std::copy(kp.fitArrays[n][r].begin(), kp.fitArrays[n][r].end(), fp_fitarray[n][r]);
}

}  // namespace ivale
