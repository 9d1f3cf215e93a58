#include "core/startup.h"

#include <algorithm>
#include <cstring>

#include "analysis/analysis_state.h"
#include "core/allocators.h"
#include "core/shared_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "ratetable/ratetable_state.h"
#include "singlechannel/rc_state.h"

namespace ivale {

namespace {

// Allocated once per process; a later start-up only clears them again.
void allocateStateMatrix(float**& m) {
    if (!m) m = matrix(1, NUM_STATES, 1, NUM_STATES);
}
void allocateStateMatrix(int**& m) {
    if (!m) m = imatrix(1, NUM_STATES, 1, NUM_STATES);
}

template <typename T>
void zeroStateMatrix(T** m) {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) m[i][j] = 0;
}

void allocateRunVector(float*& v) {
    if (!v) v = vector(1, MAXDATAPTS);
}

void setLimits(double (*table)[2], int first, int last, double lower, double upper, int stride = 1) {
    for (int p = first; p <= last; p += stride) {
        table[p][0] = lower;
        table[p][1] = upper;
    }
}

void clearLimits(double (*table)[2]) {
    for (int p = 0; p < FIT_LIMIT_ROWS; ++p) table[p][0] = table[p][1] = 0.0;
}

void setDefaultFitLimits() {
    for (auto* table : {varsub_hiloparameter, var1_hiloparameter, spec_hiloparameter,
                        an_hiloparameter, wave_hiloparameter})
        clearLimits(table);
    setLimits(varsub_hiloparameter, 1, 4, 0.0, 1.0);
    setLimits(varsub_hiloparameter, 5, 7, 0.0, 100.0);
    setLimits(varsub_hiloparameter, 8, 8, 0.0, 10000.0);
    setLimits(var1_hiloparameter, 1, 1, -10.0, 10.0);
    setLimits(var1_hiloparameter, 2, 2, 0.0, 5000.0);
    setLimits(var1_hiloparameter, 3, 3, 0.0, 10.0);
    setLimits(spec_hiloparameter, 1, 1, 0.001, 1.0);
    setLimits(spec_hiloparameter, 2, 2, 1e-12, 1.0);
    setLimits(spec_hiloparameter, 3, 3, 0.001, 1.0);
    setLimits(spec_hiloparameter, 4, 4, 1e-12, 1.0);
    setLimits(an_hiloparameter, 1, 1, 0.01, 100000.0);
    setLimits(an_hiloparameter, 2, 2, 0.01, 10000.0);
    setLimits(an_hiloparameter, 3, 3, 0.01, 1000.0);
    setLimits(an_hiloparameter, 4, 4, 0.001, 100000.0);
    setLimits(an_hiloparameter, 5, 5, 0.01, 10000.0);
    // Dwell-time fit: time constants at odd rows, areas at even rows, and the
    // number of events at row 11.
    setLimits(sc_hiloparameter, 1, 9, 0.01, 100000.0, 2);
    setLimits(sc_hiloparameter, 2, 10, 0.001, 100.0, 2);
    setLimits(sc_hiloparameter, 11, 11, 0.05, 100000.0);
}

}  // namespace

void initSharedState() {
    // 1. Random generators from the time of day.
    ANSIseedarray();
    strandseedarray();

    // 2. Dose-response points.
    std::fill_n(doseresponse_conc, DOSE_RESPONSE_POINTS, 0.0f);
    std::fill_n(doseresponse_data, DOSE_RESPONSE_POINTS, 0.0f);
    std::fill_n(lastdoseresponse_conc, DOSE_RESPONSE_POINTS, 0.0f);
    std::fill_n(lastdoseresponse_data, DOSE_RESPONSE_POINTS, 0.0f);

    // 3. The 20 x 20 matrices of both model forms.
    allocateStateMatrix(k);
    for (int c = 1; c <= 6; ++c) allocateStateMatrix(*kconc[c]);
    allocateStateMatrix(kivolt);
    allocateStateMatrix(kvolt1);
    allocateStateMatrix(kvolt2);
    allocateStateMatrix(Tk);
    allocateStateMatrix(Tkv1);
    allocateStateMatrix(Tkv2);
    for (int c = 1; c <= 6; ++c) allocateStateMatrix(*Tkc[c]);
    allocateStateMatrix(Tkvi);

    // 4. Run vectors [1..MAXDATAPTS] (zero-filled, untouched until a run).
    for (float** v : {&f_var, &f_ave, &fp_lastrun, &f_var1, &f_ave1, &fp_lastrun1})
        allocateRunVector(*v);

    // 5. Wave-average store.
    std::fill_n(waveaveragearray, WAVE_AVERAGE_CAPACITY, 0.0f);
    std::fill_n(wavecounterarray, WAVE_AVERAGE_CAPACITY, 0.0f);

    // 6. Occupancy matrix and start occupancies.
    if (!y) y = matrix(1, NUM_STATES, 1, MAXDATAPTS + 1);
    if (!f_initialconditions) f_initialconditions = vector(1, NUM_STATES);

    // 7. Every rate and dependence entry to zero, diagonal included.
    for (float** m : {k, kvolt1, kvolt2, Tk, Tkv1, Tkv2}) zeroStateMatrix(m);
    for (int** m : {kconc1, kconc2, kconc3, kconc4, kconc5, kconc6, kivolt,
                    Tkc1, Tkc2, Tkc3, Tkc4, Tkc5, Tkc6, Tkvi})
        zeroStateMatrix(m);

    // 8. Rate constraints: inactive, rate 1 -> 1 times 1.0 times rate 1 -> 1.
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        const int record[6] = {0, 1, 1, 1, 1, 2};
        std::copy(record, record + 6, iconstraints[n]);
        fconstraints[n] = 1.0f;
    }

    // 9. Loop constraints: inactive, no states, adjusted rate 1 -> 1.
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        std::fill_n(iloopconstraints[n], 9, 0);
        iloopconstraints[n][9] = 1;
        iloopconstraints[n][10] = 1;
    }

    // 10. Fit-limit tables.
    setDefaultFitLimits();

    // 11. Linear current-voltage table of the series-resistance correction.
    const float ivVoltage[3] = {-0.3f, 0.0f, 0.3f}, ivCurrent[3] = {-100.0f, 0.0f, 100.0f};
    std::copy(ivVoltage, ivVoltage + 3, f_RC_IV[0]);
    std::copy(ivCurrent, ivCurrent + 3, f_RC_IV[1]);
    i_RC_numIVpts = 3;

    // 12. Output trace.
    std::fill_n(fp_output, MAXDATAPTS, 0.0f);
}

}  // namespace ivale
