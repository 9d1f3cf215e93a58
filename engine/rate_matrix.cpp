#include "engine/rate_matrix.h"

#include <cfloat>
#include <cmath>

#include "model/grid_links.h"
#include "shared/ratetable_state.h"

namespace ivale {

void kload() {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) k[i][j] = 0.0f;
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower;
        const int b = gridLinks[n].higher;
        if (*stateSwitch[a] != 0 && *stateSwitch[b] != 0) {
            k[a][b] = static_cast<float>(*gridRateOn[n]);
            k[b][a] = static_cast<float>(*gridRateOff[n]);
        }
    }
}

void kunload() {
    // Only links between two switched-on states are in k; the rates of every
    // other link stay as stored. A rate that k still holds as loaded keeps its
    // double value; a rate changed in k takes the new value.
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int a = gridLinks[n].lower;
        const int b = gridLinks[n].higher;
        if (*stateSwitch[a] == 0 || *stateSwitch[b] == 0) continue;
        if (k[a][b] != static_cast<float>(*gridRateOn[n])) *gridRateOn[n] = k[a][b];
        if (k[b][a] != static_cast<float>(*gridRateOff[n])) *gridRateOff[n] = k[b][a];
    }
}

void tableload() {
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            k[i][j] = Tk[i][j];
            for (int c = 1; c <= 6; ++c) (*kconc[c])[i][j] = (*Tkc[c])[i][j];
            kivolt[i][j] = Tkvi[i][j];
            kvolt1[i][j] = Tkv1[i][j];
            kvolt2[i][j] = Tkv2[i][j];
        }
}

double voltageFactor(float z, float volts) {
    return std::exp(static_cast<double>(11603.0f) * z * volts / (temperature + 273.16));
}

float effectiveRate(int i, int j, long t) {
    float f = 1.0f;
    for (int c = 1; c <= 6; ++c)
        if ((*kconc[c])[i][j] != 0) f = f * stimAt(c, t);
    if (kivolt[i][j] == 1) f = static_cast<float>(f * voltageFactor(kvolt1[i][j], stimAt(0, t)));
    return f * k[i][j];
}

void LiveRates::build() {
    count = 0;
    zCount = 0;
    rows = 0;
    sample = -1;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (k[i][j] == 0.0f) continue;
            LiveRate& r = rate[count++];
            r = LiveRate{};
            r.from = i;
            r.to = j;
            r.k = k[i][j];
            for (int c = 1; c <= 6; ++c)
                if ((*kconc[c])[i][j] != 0) r.drugs |= static_cast<std::uint8_t>(1u << c);
            rows |= r.drugs;
            if (kivolt[i][j] == 1) {
                r.volt = true;
                rows |= 1u;
                const float zi = kvolt1[i][j];
                int g = 0;
                while (g < zCount && !(z[g] == zi)) ++g;
                if (g == zCount) z[zCount++] = zi;
                r.zGroup = g;
            }
        }
}

bool LiveRates::refresh(long t) {
    if (sample >= 0) {
        bool same = true;
        for (int row = 0; row < NUM_STIM_PROFILES && same; ++row)
            if ((rows >> row) & 1u) same = stimAt(row, t) == stim[row];
        if (same) {
            sample = t;
            return false;
        }
    }
    sample = t;
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) stim[row] = stimAt(row, t);
    std::array<double, CAPACITY> vf;
    for (int g = 0; g < zCount; ++g) vf[g] = voltageFactor(z[g], stim[0]);
    for (int n = 0; n < count; ++n) {
        const LiveRate& r = rate[n];
        float f = 1.0f;
        if (r.drugs != 0)
            for (int c = 1; c <= 6; ++c)
                if ((r.drugs >> c) & 1u) f = f * stim[c];
        if (r.volt) f = static_cast<float>(f * vf[r.zGroup]);
        eff[n] = f * r.k;
    }
    return true;
}

bool ratesFiniteOver(const LiveRates& rates, long first, long last, int& from, int& to) {
    if (first < 0) first = 0;
    if (last > MAXDATAPTS - 1) last = MAXDATAPTS - 1;
    // Largest magnitude of every stimulus row that some rate depends on.
    std::array<double, NUM_STIM_PROFILES> big{};
    for (int row = 0; row < NUM_STIM_PROFILES; ++row) {
        if (!((rates.rows >> row) & 1u)) continue;
        double m = 0.0;
        for (long t = first; t <= last; ++t) {
            const double v = std::fabs(static_cast<double>(fp_stim[row][t]));
            if (!(v <= m)) {
                m = v;
                if (std::isnan(v)) break;  // a NaN sample makes every bound NaN
            }
        }
        big[row] = m;
    }
    for (int n = 0; n < rates.count; ++n) {
        const LiveRate& r = rates.rate[n];
        double bound = std::fabs(static_cast<double>(r.k));
        for (int c = 1; c <= 6; ++c)
            if ((r.drugs >> c) & 1u) bound *= big[c];
        if (r.volt) {
            const double zi = rates.z[r.zGroup];
            bound *= std::exp(static_cast<double>(11603.0f) * std::fabs(zi) * big[0] /
                              std::fabs(temperature + 273.16));
        }
        if (!(bound <= FLT_MAX)) {
            from = r.from;
            to = r.to;
            return false;
        }
    }
    return true;
}

}  // namespace ivale
