// A drug-pulse scheme with desensitisation for the waveform rate fit:
// C1 <-> C2 <-> O3 <-> D4, drug 1 binding C1 -> C2 (M-1 s-1), the open state
// O3 monitored, sampled every 0.1 ms. Its exact response at the true rates
// (1e6, 50, 400, 200, 100 and 10 /s) to a pulse of drug 1 fills slot 1, with
// the fit panel set to 1500 evaluations, 4 restarts and a tolerance of
// 1e-10. A free fit of the six rates from starts around the truth
// can stop short, or end on a plateau where rates have run to time constants
// far below the sample interval.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "core/simulation_run.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "shared/model_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "shared/fit_state.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "wavefit/fit_arrays.h"

namespace ivale::testing {

constexpr double FOUR_STATE_TRUTH[6] = {1e6, 50.0, 400.0, 200.0, 100.0, 10.0};

// The pulses: 100 uM from 2 ms for 50 ms in a 150 ms record, and 1 mM from
// 2 ms for 10 ms in a 100 ms record.
struct FourStateProtocol {
    const char* what;
    int length;        // samples at 0.1 ms
    int pulseEnd;      // pulse from sample 20 to pulseEnd
    float concentration;
};
constexpr FourStateProtocol FOUR_STATE_PROTOCOLS[] = {
    {"100 uM for 50 ms", 1500, 520, 1e-4f},
    {"1 mM for 10 ms", 1000, 120, 1e-3f},
};

// Starts of each protocol (fourStateStart) that end each way a fit of the
// scheme can end, from a survey of 40 per protocol: at the truth (protocol
// 0, start 2), at a genuine local minimum (kon 5e6, koff 110, beta 77,
// alpha 23 /s: protocol 0, start 0), and on plateaus where rates ran to
// time constants of 2 to 100 us (protocol 0, starts 5 and 27; protocol 1,
// starts 10, 32 and 39), which the fit before the independent check
// reported converged from starts 27 (protocol 0), 10 and 39 (protocol 1).
struct FourStateStart {
    int protocol, k;
};
constexpr FourStateStart FOUR_STATE_STARTS[] = {{0, 0}, {0, 2}, {0, 5}, {0, 27}, {1, 10}, {1, 32}, {1, 39}};

inline void setFourStateRates(const double rates[6]) {
    const int links[3][2] = {{1, 2}, {2, 3}, {3, 4}};
    for (int l = 0; l < 3; ++l) {
        const int n = gridLinkBetween(links[l][0], links[l][1]);
        *gridRateOn[n] = rates[2 * l];
        *gridRateOff[n] = rates[2 * l + 1];
        *stateSwitch[links[l][0]] = iSonoff[links[l][0]] = 1;
        *stateSwitch[links[l][1]] = iSonoff[links[l][1]] = 1;
    }
}

inline void getFourStateRates(double rates[6]) {
    const int links[3][2] = {{1, 2}, {2, 3}, {3, 4}};
    for (int l = 0; l < 3; ++l) {
        const int n = gridLinkBetween(links[l][0], links[l][1]);
        rates[2 * l] = *gridRateOn[n];
        rates[2 * l + 1] = *gridRateOff[n];
    }
}

// Start rates of start k: each true rate times a factor between 1/10 and 10
// (log-uniform, a fixed stream).
inline void fourStateStart(int k, double rates[6]) {
    std::mt19937 generator(4000u + static_cast<unsigned>(k));
    std::uniform_real_distribution<double> exponent(-1.0, 1.0);
    for (int r = 0; r < 6; ++r) rates[r] = FOUR_STATE_TRUTH[r] * std::pow(10.0, exponent(generator));
}

// A binding scheme in the grid form sampled every `interval` ms, simulated
// at fixed steps of half of it: every state switched off and every rate 0
// until the caller sets its links, the channels starting in state 1, state 3
// (open) monitored as open probability, drug 1 binding on the link from 1 to
// 2.
inline void useBindingScheme(float interval) {
    adinterval = interval;
    i_IntegrateMonteCarlo = 0;
    f_integrationsteps = interval / 2.0f;
    i_pApS = 3;
    MULTIPLESUBUNITS = 0;
    ul_numevents = 1;
    i_ModelInterface = wave_ModelInterface = 1;
    for (int s = 1; s <= NUM_STATES; ++s) {
        *stateSwitch[s] = iSonoff[s] = 0;
        f_initialconditions[s] = 0.0f;
        monitoredstate[s] = 0;
    }
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) *gridRateOn[n] = *gridRateOff[n] = 0.0;
    f_initialconditions[1] = 1.0f;
    monitoredstate[3] = 1;
    kconc1[1][2] = 1;
}

// A response to the drug-1 profile `pulse` (samples 0 to length - 1) in
// slot 1 with its stimulus, the windows (fitted from 0.5 ms
// over `fitPoints` samples, baseline at sample 0, no alignment), every
// rate's limits 1e-3 to 1e9 in force and none fixed, the slot fit arrays
// loaded. `truth` (samples 0 to length - 1) is the response the slot holds.
inline void loadResponse(int length, int fitPoints, const std::function<float(int)>& pulse,
                         const std::vector<float>& truth) {
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        i_numcurves_to_fit[n] = 0;
        FITDATATRACE[n] = 0;
    }
    slotDataWritten[1] = slotStimWritten[1] = true;
    for (int i = 0; i < length; ++i) {
        fp_output_fit[1][i] = truth[i];
        fp_conc_fit[1][1][i] = pulse(i);
    }
    FitDataLength[1] = FitStimLength[1] = length;
    FITDATATRACE[1] = 1;
    i_numcurves_to_fit[1] = 1;
    i_numcurves = 1;
    fitdataadinterval = fitstimadinterval = adinterval;
    f_wavefitbaselinepos[1] = f_wavefitconcbaselinepos[1] = 0.0f;
    i_wavefitnumbaselinepts[1] = 1;
    f_wavefitalignpos[1] = f_wavefitstartpos[1] = f_wavefitconcalignpos[1] = 0.5f;
    i_wavefitnumfitpts[1] = fitPoints;
    i_wavefitnumalignpts[1] = 0;
    WAVEFORMALIGN = 0;
    WAVEFORM_NORMALIZED = 0;
    wave_numdualfitpts = 0;
    wave_parse = 1;
    WAVE_FITLIMITS = 1;
    WAVE_FIXED = 1;
    for (int r = 0; r < FIT_LIMIT_ROWS; ++r) {
        wave_hiloparameter[r][0] = 1e-3;
        wave_hiloparameter[r][1] = 1e9;
        wave_fixedvar[r] = 0;
    }
    LoadWaveFitArrays();
}

// The same with the model's own response to the pulse.
inline void loadPulseResponse(int length, int fitPoints, const std::function<float(int)>& pulse) {
    for (int i = 0; i < length; ++i) fp_stim[1][i] = pulse(i);
    fourstate(length);
    loadResponse(length, fitPoints, pulse, std::vector<float>(fp_output, fp_output + length));
}

// The model (grid form, states 1 to 4, O3 monitored, drug 1 on C1 -> C2)
// and its exact response to the protocol's pulse in slot 1, fitted from
// 0.5 ms to the record's end (loadPulseResponse), with 1500 evaluations, 4
// restarts and a tolerance of 1e-10. The model then holds the truth.
inline void writeFourStateScheme(const FourStateProtocol& p) {
    useBindingScheme(0.1f);
    setFourStateRates(FOUR_STATE_TRUTH);
    loadPulseResponse(p.length, p.length - 10,
                      [&p](int i) { return i >= 20 && i < p.pulseEnd ? p.concentration : 0.0f; });
    fractolerance = 1e-10;
    wave_numiterations = 1500;
    wave_numrestarts = 4;
}

}  // namespace ivale::testing
