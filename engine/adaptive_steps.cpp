#include "engine/adaptive_steps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dimensions.h"

namespace ivale {

namespace {

// Coefficients c[0] + c[1] s + ... + c[5] s^5, s = (t - t0) / h, of the curve
// over a step of length h from value y0 (first derivative d0, second a0) to
// y1 (d1, a1): the Hermite quintic, or the cubic through values and first
// derivatives.
void curve(bool quintic, double h, double y0, double d0, double a0, double y1, double d1, double a1, double c[6]) {
    const double dy = y1 - y0, m0 = h * d0, m1 = h * d1;
    c[0] = y0;
    c[1] = m0;
    if (quintic) {
        a0 *= h * h;
        a1 *= h * h;
        c[2] = 0.5 * a0;
        c[3] = 10.0 * dy - 6.0 * m0 - 4.0 * m1 - 1.5 * a0 + 0.5 * a1;
        c[4] = -15.0 * dy + 8.0 * m0 + 7.0 * m1 + 1.5 * a0 - a1;
        c[5] = 6.0 * dy - 3.0 * m0 - 3.0 * m1 - 0.5 * a0 + 0.5 * a1;
    } else {
        c[2] = 3.0 * dy - 2.0 * m0 - m1;
        c[3] = -2.0 * dy + m0 + m1;
        c[4] = c[5] = 0.0;
    }
}

double curveAt(const double c[6], double s) { return ((((c[5] * s + c[4]) * s + c[3]) * s + c[2]) * s + c[1]) * s + c[0]; }

// The fastest relaxation rate that shows at an end: sum |d2P/dt2| / sum |dP/dt|.
double relaxationRate(const std::vector<int>& states, const AdaptiveSteps::End& e) {
    double first = 0.0, second = 0.0;
    for (const int s : states) {
        first += std::fabs(e.d1[s]);
        second += std::fabs(e.d2[s]);
    }
    return second == 0.0 ? 0.0 : (first == 0.0 ? HUGE_VAL : second / first);
}

}  // namespace

void AdaptiveSteps::begin(const int* states, int count, double interval, long samples) {
    states_.assign(states, states + count);
    interval_ = interval;
    samples_ = std::max(0L, samples);
    nodes_.clear();
    data_.clear();
    last_ = nullptr;
    values_.assign(NUM_STATES + 1, 0.0f);
    complete_ = false;
    pointTimes_.clear();
}

void AdaptiveSteps::release() {
    nodes_.release();
    data_.release();
    last_ = nullptr;
    complete_ = false;
    pointTimes_.clear();
    pointTimes_.shrink_to_fit();
}

// First sample index at or after time t, allowing a millionth of a sample for
// the rounding of the times.
long AdaptiveSteps::firstSampleFrom(double t) const { return static_cast<long>(std::ceil(t / interval_ - 1e-6)); }

// The samples of a step from a to b: from a on and before b (a sample at b
// starts the next step).
bool AdaptiveSteps::covers(double a, double b) const {
    return std::max(0L, firstSampleFrom(a)) < std::min(samples_, firstSampleFrom(b));
}

// The record's states of a vector [1..20], kept in data_.
const float* AdaptiveSteps::keep(const float* v) {
    const std::size_t width = states_.size();
    float* out = data_.take(width);
    for (std::size_t k = 0; k < width; ++k) out[k] = v[states_[k]];
    return out;
}

// A node with occupancies p, first derivatives d1 (nullptr: VALUES) and
// second derivatives d2 (nullptr: not kept).
void AdaptiveSteps::append(double t, Kind kind, const float* p, const float* d1, const float* d2) {
    const std::size_t width = states_.size();
    float* out = data_.take(d1 ? 2 * width : width);
    for (std::size_t k = 0; k < width; ++k) out[k] = p[states_[k]];
    if (d1)
        for (std::size_t k = 0; k < width; ++k) out[width + k] = d1[states_[k]];
    nodes_.push({t, out, d2 ? keep(d2) : nullptr, kind});
    last_ = &nodes_[nodes_.size() - 1];
}

bool AdaptiveSteps::step(const End& a, const End& b, bool continues) {
    continues = continues && last_ != nullptr && last_->kind != VALUES;
    const double rateA = continues ? lastRate_ : relaxationRate(states_, a);
    lastRate_ = relaxationRate(states_, b);
    const double h = b.t - a.t;
    const bool quintic = h * std::max(rateA, lastRate_) <= 3.0;
    const long first = std::max(0L, firstSampleFrom(a.t)), end = std::min(samples_, firstSampleFrom(b.t));
    if (end - first == 1) {
        // one sample: its occupancies now
        const double t = static_cast<double>(first) * interval_;
        const double s = std::clamp((t - a.t) / h, 0.0, 1.0);
        double c[6];
        for (std::size_t k = 0; k < states_.size(); ++k) {
            const int i = states_[k];
            curve(quintic, h, a.p[i], a.d1[i], a.d2[i], b.p[i], b.d1[i], b.d2[i], c);
            values_[i] = static_cast<float>(curveAt(c, s));
        }
        append(t, VALUES, values_.data(), nullptr, nullptr);
        return false;
    }
    // A quintic step takes the second derivatives at both its ends.
    if (!continues)
        append(a.t, CUBIC, a.p, a.d1, quintic ? a.d2 : nullptr);
    else if (quintic && last_->second == nullptr)
        last_->second = keep(a.d2);
    last_->kind = quintic ? QUINTIC : CUBIC;
    append(b.t, CUBIC, b.p, b.d1, quintic ? b.d2 : nullptr);
    return true;
}

void AdaptiveSteps::finish(const float times[], int points, int delay) {
    pointTimes_.assign(times + 1, times + 1 + std::max(0, points));
    delay_ = delay;
    complete_ = true;
}

bool AdaptiveSteps::matches(const float times[], int points, int delay, double interval) const {
    if (!complete_ || delay != delay_ || interval != interval_ || points != static_cast<int>(pointTimes_.size()))
        return false;
    return points == 0 || std::memcmp(times + 1, pointTimes_.data(), sizeof(float) * points) == 0;
}

// The last node at or before time t (0 when none is): a sample at a node's
// time starts that node's step, and of two nodes at one time (a stimulus
// change) the later one.
std::size_t AdaptiveSteps::segmentAt(double t) const {
    std::size_t lo = 0, hi = nodes_.size();  // nodes_[lo].t <= t (or lo 0), nodes_[hi].t > t (or hi the end)
    while (hi - lo > 1) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (nodes_[mid].t <= t)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

bool AdaptiveSteps::occupancies(int state, long first, long count, float out[]) const {
    const auto it = std::find(states_.begin(), states_.end(), state);
    if (it == states_.end() || nodes_.empty()) return false;
    const std::size_t width = states_.size();
    const std::size_t column = static_cast<std::size_t>(it - states_.begin());
    const std::size_t n = nodes_.size();
    auto value = [&](const Node& a) { return static_cast<double>(a.values[column]); };
    auto slope = [&](const Node& a) { return static_cast<double>(a.values[width + column]); };
    auto second = [&](const Node& a) { return a.second ? static_cast<double>(a.second[column]) : 0.0; };
    auto sampleTime = [&](long j) { return static_cast<double>(first + j) * interval_; };
    long j = 0;
    for (; j < count && sampleTime(j) <= nodes_[0].t; ++j) out[j] = static_cast<float>(value(nodes_[0]));
    if (j == count) return true;
    // The samples after node i and before node i + 1. Between two nodes of
    // which one holds occupancies only there is no sample; the line between
    // them stands.
    for (std::size_t i = segmentAt(sampleTime(j)); j < count; ++i) {
        const Node& a = nodes_[i];
        if (i + 1 == n) {
            for (; j < count; ++j) out[j] = static_cast<float>(value(a));
            break;
        }
        const Node& b = nodes_[i + 1];
        if (!(sampleTime(j) < b.t)) continue;
        const double h = b.t - a.t;
        double c[6] = {value(a), value(b) - value(a), 0.0, 0.0, 0.0, 0.0};
        if (a.kind != VALUES && b.kind != VALUES)
            curve(a.kind == QUINTIC, h, value(a), slope(a), second(a), value(b), slope(b), second(b), c);
        const double perH = 1.0 / h;
        for (; j < count; ++j) {
            const double t = sampleTime(j);
            if (!(t < b.t)) break;
            out[j] = static_cast<float>(curveAt(c, (t - a.t) * perH));
        }
    }
    return true;
}

AdaptiveSteps& adaptiveSteps() {
    static AdaptiveSteps record;
    return record;
}

}  // namespace ivale
