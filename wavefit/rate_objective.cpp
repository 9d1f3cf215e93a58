// The rate-fit objective and the per-slot evaluation it shares with the
// stimulus-profile fit.
#include "wavefit/rate_objective.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/analysis_state.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "core/noise_filter.h"
#include "engine/gaussian_filter.h"
#include "engine/ms_to_samples.h"
#include "shared/panels.h"
#include "engine/run_progress.h"
#include "shared/run_stimulus.h"
#include "shared/sim_settings.h"
#include "core/simulation_run.h"
#include "ratetable/rate_table.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_model.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "wavefit/unpack_rates.h"
#include "wavefit/wavefit_settings.h"
#include "shared/wavefit_state.h"

namespace ivale {

namespace {

float outputAt(long long t) { return fp_output[std::clamp<long long>(t, 0, MAXDATAPTS - 1)]; }

// Mean of the simulated trace over slot N's simulated baseline window.
float simulatedBaseline(int n) {
    const long long first = msToSamples(f_wavefitconcbaselinepos[n]);
    const int count = i_wavefitnumbaselinepts[n];
    float sum = 0.0f;
    for (long long t = first; t < first + count; ++t) sum += outputAt(t);
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

// One simulation of a trial at the user's fixed step. An integration that
// leaves the occupancy bounds at a trial's rates reruns with halved steps and
// writes the last one back as the step setting; in a fit that setting is put
// back after every trial, so that each trial starts from the user's step (a
// trial whose reruns all fail counts as the worst fit) and the fit leaves the
// setting, and the retry count that decides the slow-integration question, as
// it found them.
void simulateAtTheUsersStep(int samples) {
    const float step = f_integrationsteps;
    const int retries = NUMRETRY;
    // The trial runs on the fit's working stimulus, not on the protocol in place.
    const FitStimulusInForce fitStimulus;
    fourstate(samples);
    f_integrationsteps = step;
    NUMRETRY = retries;
}

bool evaluateSlot(int n, unsigned copyRows) {
    const int m = i_wavefitnumalignpts[n], f = i_wavefitnumfitpts[n];
    const long long tc = msToSamples(f_wavefitconcalignpos[n]);
    const double w = n <= 3 ? m : m / 2.0;
    double length = 1.1 * (static_cast<double>(f_wavefitconcalignpos[n]) / adinterval) + 1.1 * f + w;
    // The simulation covers every compared sample: with a wide alignment
    // window the formula alone can end before the last offset plus the window.
    long long firstOffset = tc, lastOffset = tc;
    if (WAVEFORMALIGN) alignmentSearch(n, firstOffset, lastOffset);
    length = std::max(length, static_cast<double>(lastOffset + std::max(f, 0) + 1));
    const int samples = static_cast<int>(std::clamp(length, 1.0, static_cast<double>(MAX_FIT_POINTS)));

    if (i_numcurves != 1)
        for (int r = 0; r < NUM_STIM_PROFILES; ++r)
            if (copyRows & (1u << r))
                std::copy_n(fp_conc_fit[n][r], std::clamp(samples, 0, SLOT_SAMPLES), fp_fitstim[r]);
    simulateAtTheUsersStep(samples);
    if (!lastRunComplete) return false;
    if (AUTOFILTER_ONOFF) filterTrace(f_autofilter);

    auto align = [&] {
        i_wavefitalignarray[n] = WAVEFORMALIGN ? valign(fp_output_fit[n], fp_output, n, fpeak) : static_cast<int>(tc);
    };
    if (n != 1) align();
    if (f <= 0) return true;
    if (n == 1) ui::setCtrlVal(panelHandle, MAIN_NUMPOINTS, ul_length);

    const float b = simulatedBaseline(n);
    if (n == 1) {
        if (WAVEFORM_NORMALIZED) {
            analyzepeak(fp_output, wave_numpeaksearchpts, i_wavefitalignarray[1], b,
                        static_cast<float>(wave_numpeakavepts));
            if (fpeak == 0.0f || std::isnan(fpeak)) {
                waveTextTop("! WARNING: No peak found");
                fpeak = 1.0f;
            }
        } else {
            fpeak = 1.0f;
        }
        align();
    }

    const long long a = i_wavefitalignarray[n];
    const int parse = std::max(wave_parse, 1);
    float* row2 = fp_fitarray[n][2];
    long long t = tc, k = 0, step = 1;
    int i = 0;
    const long long end = tc + f + m / 2;
    while (t < end) {
        if (i == wave_numdualfitpts) step = parse;
        if (i < SLOT_SAMPLES) {
            float value = outputAt(a + k) - b;
            if (WAVEFORM_NORMALIZED) value /= fpeak;
            row2[i] = value;
            k += step;
            ++i;
        }
        t += step;
    }
    return true;
}

}  // namespace

void alignmentSearch(int n, long long& first, long long& last) {
    const int r = i_alignrange, m = i_wavefitnumalignpts[n];
    const int h = (r + 1) / 2;
    const long long tc = msToSamples(f_wavefitconcalignpos[n]);
    first = std::max(tc - static_cast<long long>(h) * m, 1LL);
    last = first + static_cast<long long>(r + 1) * m - 1;
}

void alignmentEdges(std::vector<std::string>& clauses) {
    if (!WAVEFORMALIGN) return;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n] || i_wavefitnumfitpts[n] <= 0 || i_wavefitnumalignpts[n] <= 0) continue;
        long long first = 0, last = 0;
        alignmentSearch(n, first, last);
        const long long offset = i_wavefitalignarray[n];
        if (offset != first && offset != last) continue;
        char text[300];
        const double ms = adinterval;
        std::snprintf(text, sizeof text,
                      "slot %d aligned at the edge of its alignment search (%.4g ms, searched %.4g to %.4g ms): the "
                      "fit may be held there; set Sim. align where the simulated response lines up with the "
                      "recording, or raise Align points to search further on each side of it",
                      n, offset * ms, first * ms, last * ms);
        clauses.push_back(text);
    }
}

int valign(const float data[], const float model[], int n, float peak) {
    const int m = i_wavefitnumalignpts[n];
    const long long ta = msToSamples(f_wavefitalignpos[n]);
    long long first = 0, last = 0;
    alignmentSearch(n, first, last);
    long long best = first;
    float bestCost = 0.0f;
    for (long long o = first; o <= last; ++o) {
        float cost = 0.0f;
        for (long long j = ta; j < ta + m; ++j) {
            if (j + o < 1) {
                std::printf("!Error: valign() compared past 0 index; Please contact corvellis to report this error.\n");
                return 0;
            }
            const long long t = o + j - ta;
            // terms outside the recording or the simulated trace are left out
            if (j < 0 || j >= SLOT_SAMPLES || t < 0 || t >= MAXDATAPTS) continue;
            const float d = 100.0f * data[j] - 100.0f * model[t] / peak;
            cost += d * d;
        }
        if (o == first || cost < bestCost) {
            bestCost = cost;
            best = o;
        }
    }
    return static_cast<int>(best);
}

bool evaluateFittedSlots(unsigned copyRows) {
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (i_numcurves_to_fit[n] && !evaluateSlot(n, copyRows)) return false;
    return true;
}

bool wave_func(const FreeRates& free, std::span<const double> x) {
    TrialRates trial;
    const bool usable = trialRates(free.codes, x, trial);
    // The panel shows the rates tried (the model's where the trial was
    // refused); the model keeps its own.
    if (!usable) trial = TrialRates::ofModel();
    if (wave_ModelInterface == 1)
        showGridRates(trial.on, trial.off);
    else if (wave_ModelInterface == 0)
        showTableRates(trial.table);
    if (!usable) return false;
    const TrialRatesInForce inForce(trial);
    return evaluateFittedSlots(0x0Fu);  // voltage and drugs 1 to 3
}

bool wave_fitted(const FreeRates& free, std::span<const double> x) {
    const bool usable = wave_unpack_Kvalues(free.codes, x);
    if (wave_ModelInterface == 1)
        SetKValues();
    else if (wave_ModelInterface == 0)
        SetTableKValues();
    return usable && evaluateFittedSlots(0x0Fu);
}

double slotSumOfSquares() {
    // An evaluation cut short by a stop scores nothing: its point can never
    // become the best one.
    if (runStopped()) return HUGE_VAL;
    double s = 0.0;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n]) continue;
        const int count = std::min(i_wavefitnumplotpts[n], SLOT_SAMPLES);
        const float* row1 = fp_fitarray[n][1];
        const float* row2 = fp_fitarray[n][2];
        float* row3 = fp_fitarray[n][3];
        for (int i = 0; i < count; ++i) {
            const float d = row2[i] - row1[i];
            row3[i] = d * d;
            s += row3[i];
        }
    }
    return s;
}

void slotResiduals(std::vector<double>& r, std::vector<double>& model) {
    r.clear();
    model.clear();
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        if (!i_numcurves_to_fit[n]) continue;
        const int count = std::min(i_wavefitnumplotpts[n], SLOT_SAMPLES);
        const float* row1 = fp_fitarray[n][1];
        const float* row2 = fp_fitarray[n][2];
        for (int i = 0; i < count; ++i) {
            model.push_back(row2[i]);
            r.push_back(static_cast<double>(row2[i]) - row1[i]);
        }
    }
}

double slotSumOfSquaresFloor() {
    double zero = 0.0;
    for (int n = 1; n <= NUM_SLOTS; ++n)
        if (i_numcurves_to_fit[n])
            zero += dataSumOfSquaresFloor(fp_fitarray[n][1], std::min(i_wavefitnumplotpts[n], SLOT_SAMPLES));
    return zero;
}

double limitPenalty(double s, double x, double lo, double hi) {
    if (x > hi) return s + 1000.0 * static_cast<float>(std::fabs(x - hi)) * s;
    if (x < lo) return s + 1000.0 * static_cast<float>(std::fabs(x - lo)) * s;
    return s;
}

void progressLine(int count, int low, double lowObjective, double objective) {
    std::snprintf(textboxstring, sizeof textboxstring,
                  "eval#%d, low(%d): ssq=%.2e current-ssq=%.2e align=%d pk=%f", count, low, lowObjective, objective,
                  i_wavefitalignarray[1], static_cast<double>(fpeak));
    waveTextTop(textboxstring);
}

double scorePoint(bool evaluated, std::span<const double> x, const double limits[][2], const std::vector<int>* rows) {
    if (!evaluated) return WAVE_TRIAL_PENALTY;
    double s = slotSumOfSquares();
    if (WAVE_FITLIMITS)
        for (int j = 1; j <= static_cast<int>(x.size()); ++j) {
            const int p = rows ? (*rows)[j - 1] : j;
            s = limitPenalty(s, x[j - 1], limits[p][0], limits[p][1]);
        }
    return s;
}

double wave_sumofsquares(const FreeRates& free, std::span<const double> x) {
    const bool evaluated = wave_func(free, x);
    return scorePoint(evaluated, x, wave_hiloparameter, &free.rows);
}

}  // namespace ivale
