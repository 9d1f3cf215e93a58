// The solution of the last adaptive integration between its output points.
//
// The adaptive integrator stores an output point at most once per sample
// interval, too sparse to follow a response whose time constant is near one
// sample. It also keeps, for every step that covers sample times, the
// occupancies P at both ends of the step with their exact first and second
// derivatives under the step's rates, dP/dt = P Q and d2P/dt2 = P Q Q. The
// stimulus is constant over a step (a step never crosses a change of the
// rates), so the Hermite quintic through these ends follows the solution to
// a higher order than the step itself: over a step of one time constant it
// errs by about 2e-5 of the amplitude (a cubic through the ends and slopes
// alone errs by 1.6e-3, more than the precision the step was taken to).
//
// Where the steps are long against the fastest relaxation that shows in the
// derivatives (h |d2P/dt2| / |dP/dt| above 3, summed over the states), the
// step is limited by the stability of the integrator, not by the response:
// the fast components there are the integrator's own small errors, which
// the derivatives at the ends would carry into the curve between them. Such
// a step takes the cubic through the ends and first derivatives, which
// carries them least (the response itself, slow against the step, is
// followed as well by either).
//
// A step that covers a single sample keeps only the occupancies of that
// sample, so that the record never holds more than about one node per
// sample. At a stimulus change the record holds the point twice, with the
// derivatives of each side. Only the states that have terms in the
// equations are kept; the others stay at their start values.
//
// Times are integration times in seconds (time 0 is the stimulus sample of the
// integration's start delay, RK5_delay); the samples read are the times
// j * interval, j = 0, 1, ...
#pragma once

#include <cstddef>
#include <vector>

#include "engine/block_store.h"

namespace ivale {

class AdaptiveSteps {
public:
    // Starts an empty record for the given states (numbers 1..20), sample
    // interval (s) and number of sample times that will be read.
    void begin(const int* states, int count, double interval, long samples);

    // True when a sample time lies in [a, b): a step over it is kept.
    bool covers(double a, double b) const;
    // One end of a step: its time, occupancies, first and second derivatives
    // (vectors [1..20]).
    struct End {
        double t;
        const float* p;
        const float* d1;
        const float* d2;
    };
    // Keeps an accepted step from a to b (b > a) that covers a sample time
    // (one sample: only its occupancies are kept). Throws the
    // AllocationFailure of the record's store when the system has no memory
    // for it.
    // `continues`: the step starts at the end of the step kept last, with
    // the same rates. Returns true when the step's end is kept with its
    // derivatives, so that the next step may continue from it.
    bool step(const End& a, const End& b, bool continues);

    // Empties the record and hands its memory back to the system (an
    // integration that could not have the memory for its record ends so).
    void release();

    // The record is complete; it belongs to the output points with these
    // times (ms, from index 1) and the integration start sample `delay`.
    void finish(const float times[], int points, int delay);
    // True when the record is complete and belongs to exactly these output
    // points, start sample and sample interval.
    bool matches(const float times[], int points, int delay, double interval) const;

    // Occupancy of `state` at the sample times j * interval, j = first ..
    // first + count - 1, into out[0 .. count - 1]. False (out untouched) when
    // the state is not in the record.
    bool occupancies(int state, long first, long count, float out[]) const;

private:
    enum Kind : char {
        VALUES,   // occupancies only
        CUBIC,    // with derivatives; the step from this node on takes the cubic
        QUINTIC,  // likewise, the quintic
    };
    // A node: a time, and where its values lie in data_: the occupancies of
    // the record's states, then, unless VALUES, their first derivatives; their
    // second derivatives apart, kept only where a quintic step uses them
    // (nullptr otherwise: a step held by stability needs none).
    struct Node {
        double t;
        const float* values;
        const float* second;
        Kind kind;
    };
    long firstSampleFrom(double t) const;
    std::size_t segmentAt(double t) const;
    void append(double t, Kind kind, const float* p, const float* d1, const float* d2);
    const float* keep(const float* v);

    std::vector<int> states_;
    double interval_ = 0.0;
    long samples_ = 0;
    // The record grows step by step, to a size known only at the end: its
    // blocks are never moved and are kept from one integration to the next.
    BlockStore<Node> nodes_;
    BlockStore<float> data_;
    Node* last_ = nullptr;             // the node appended last
    std::vector<float> values_;        // scratch: occupancies at one sample
    double lastRate_ = 0.0;            // relaxation rate at the last node
    bool complete_ = false;
    int delay_ = 0;
    std::vector<float> pointTimes_;
};

// The record of the last adaptive integration.
AdaptiveSteps& adaptiveSteps();

}  // namespace ivale
