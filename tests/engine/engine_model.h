// A model of its own for the engine's solvers: a rate set with its
// dependence matrices [1..20][1..20], a stimulus block, occupancy rows, and
// the dwell lists a Monte Carlo run fills, none of them the program's.
#pragma once

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/channel_run.h"
#include "engine/montecarlo.h"
#include "engine/rate_matrix.h"

namespace ivale {

struct Model {
    std::vector<std::vector<float>> kRows, volt1Rows;
    std::vector<std::vector<int>> ivoltRows;
    std::vector<std::vector<int>> concRows[7];
    std::vector<const float*> k, volt1;
    std::vector<const int*> ivolt, conc[7];
    std::unique_ptr<float[][MAXDATAPTS]> stim{new float[NUM_STIM_PROFILES][MAXDATAPTS]()};
    RateSet rates;

    Model() {
        auto square = [](auto& rows, auto& pointers) {
            rows.assign(NUM_STATES + 1, typename std::decay_t<decltype(rows)>::value_type(NUM_STATES + 1));
            for (auto& r : rows) pointers.push_back(r.data());
        };
        square(kRows, k);
        square(volt1Rows, volt1);
        square(ivoltRows, ivolt);
        for (int c = 1; c <= 6; ++c) square(concRows[c], conc[c]);
        rates.k = k.data();
        rates.volt1 = volt1.data();
        rates.ivolt = ivolt.data();
        for (int c = 1; c <= 6; ++c) rates.conc[c] = conc[c].data();
        rates.temperature = 25.0f;
    }
    void rate(int i, int j, float value) { kRows[i][j] = value; }
};

// Occupancy rows [1..20] with `columns` columns after column 0.
struct Rows {
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
    explicit Rows(long columns) : data(NUM_STATES + 1, std::vector<float>(columns + 2, 0.0f)) {
        for (auto& r : data) rows.push_back(r.data());
    }
};

// Occupancy rows and dwell lists of a Monte Carlo run, and the record that
// points at them.
struct ChannelArrays {
    Rows rows;
    std::vector<float> dwt0 = std::vector<float>(DWT_CAPACITY), dwt1 = std::vector<float>(DWT_CAPACITY);
    std::vector<float> opens = std::vector<float>(MAX_DWELLS), closes = std::vector<float>(MAX_DWELLS),
                       latencies = std::vector<float>(MAX_DWELLS);
    int dwtCount = 0, channelNumber = 1;
    float numOpens = 0, numCloses = 0, numLatencies = 0;
    double lastUniform = 0.0;

    explicit ChannelArrays(long columns) : rows(columns) {}
    ChannelRecord record() {
        ChannelRecord out;
        out.y = rows.rows.data();
        out.dwt[0] = dwt0.data();
        out.dwt[1] = dwt1.data();
        out.dwtCount = &dwtCount;
        out.openTimes = opens.data();
        out.closedTimes = closes.data();
        out.latencies = latencies.data();
        out.numOpens = &numOpens;
        out.numCloses = &numCloses;
        out.numLatencies = &numLatencies;
        out.lastUniform = &lastUniform;
        out.channelNumber = &channelNumber;
        return out;
    }
};

// A Monte Carlo run of the model over `length` samples of 0.01 ms into the
// arrays, with the open states, amplitude classes and start occupancies
// [1..20] the caller keeps; the rest as the entry's defaults have it.
inline MonteCarloInputs monteCarloInputs(const Model& m, int length, const int* monitored, const int* classAmp,
                                         const float* start, ChannelArrays& arrays) {
    MonteCarloInputs in;
    in.channel.rates = m.rates;
    in.channel.stim = m.stim.get();
    in.channel.interval = 0.01f;
    in.channel.length = length;
    in.channel.zero = 1e-7f;
    in.channel.monitored = monitored;
    in.channel.classAmp = classAmp;
    in.start = start;
    in.record = arrays.record();
    return in;
}

}  // namespace ivale
