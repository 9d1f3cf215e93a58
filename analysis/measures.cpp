// Response measures of one trace.
#include "analysis/measures.h"

#include <algorithm>
#include <cmath>

#include "analysis/fit_readouts.h"
#include "engine/random_numbers.h"
#include "shared/held_trace.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "platform/ui/ui.h"

namespace ivale {

int cursor[10];

float fracrisestart = 0.1f, fracriseend = 0.9f;
float risestart = 0.0f, riseend = 0.0f, risetime = 0.0f, slope = 0.0f;
int slopecounter = 0, i_risestartposition = 0, i_riseendposition = 0;

float wavefracrisestart = 0.2f, wavefracriseend = 0.8f, waveanalysispos = 1.0f;
float wavepeak = 1.0f, wavebaseline = 0.0f;
int waveipeakposition = 10;
float waverisestart = 0.0f, waveriseend = 0.0f, waverisetime = 0.0f;
int wavei_risestartposition = 0, wavei_riseendposition = 0;

float fracdecaytime = 0.62f;
int numdecaytestpts = 5;
float decaystart = 0.0f, decayend = 0.0f, decayrise = 0.0f, decay = 0.0f, fdecay = 0.0f,
      f_halfwidth = 0.0f;
int decayendposition = 0, decayriseposition = 0;
float latencyfrac = 0.1f;
float riselatency = 0.0f;
int latencystartposition = 0;

namespace {

// The trace held, at its own length and interval (held_trace.h).
long long recordLength() { return traceLength(); }

int clampToRecord(long long i) {
    const long long last = std::max(recordLength() - 1, 0LL);
    return static_cast<int>(std::clamp(i, 0LL, last));
}

// Time (ms) at which the trace reaches `level` on its way to sample k from
// sample k - 1: the linear interpolation between the two, kept between them
// (k's own time when k is the first sample or the two are equal).
double crossingTime(const float* y, int k, float level, double dt) {
    if (k < 1) return 0.0;
    const double before = y[k - 1], at = y[k];
    const double fraction = at != before ? std::clamp((level - before) / (at - before), 0.0, 1.0) : 1.0;
    return (k - 1 + fraction) * dt;
}

// Rise-time procedure shared by the analysis and the waveform-average panel.
struct RiseSettings {
    float peak, base;
    int peakposition;
    float startms;              // start of the analysis in ms
    float fracstart, fracend;
    bool wave;                  // waveform-average variant: quiet, no slope
};

// Where a rise measure's results go; written only when the measure succeeds.
struct RiseResult {
    float &levelstart, &levelend, &time;
    int &startposition, &endposition;
};

bool measureRise(const RiseSettings& in, const RiseResult& out) {
    const float* y = fp_output;
    const long long length = recordLength();
    const double dt = traceInterval();
    if (length < 1 || dt <= 0.0) return false;

    if (in.fracstart >= in.fracend && in.fracend != 1.0f) {
        if (!in.wave)
            ui::messagePopup("! Analysis Error",
                             "Position for starting risetime calculation > ending position.");
        return false;
    }
    const int sa = floatint(static_cast<float>(in.startms / dt));
    if (in.peakposition < sa) {
        if (!in.wave)
            ui::messagePopup("! Analysis Warning",
                             "Position of peak before position at which to start analysis.");
        return false;
    }

    const float b = in.base;
    const int peak = clampToRecord(in.peakposition);
    const float levelstart = b + in.fracstart * (in.peak - b);
    const float levelend = b + in.fracend * (in.peak - b);
    const float lowBand = std::fabs(levelstart - b);
    const float highBand = std::fabs(levelend - b);
    slopecounter = 0;

    const int startSample = clampToRecord(static_cast<long long>(in.startms / dt));
    const int fallback = in.wave ? startSample : clampToRecord(static_cast<long long>(peak) - 1);

    int lastLow = fallback;
    for (int k = peak; k > sa && k > 1; k--) {
        if (std::fabs(y[k] - b) < lowBand) {
            lastLow = k;
            break;
        }
    }

    double st = 0.0, sy = 0.0, stt = 0.0, sty = 0.0;
    for (long long k = startSample; k <= peak && k < length; k++) {
        const float dev = std::fabs(y[k] - b);
        if (lowBand < dev && dev < highBand && k > lastLow) {
            slopecounter++;
            const double t = k * dt;
            st += t;
            sy += y[k];
            stt += t * t;
            sty += t * y[k];
        }
    }
    if (slopecounter == 0) slopecounter = 1;
    if (!in.wave) {
        // A line through fewer than 3 rise points gives no slope: 0, as for
        // points at one time, never the slope of the trace measured before.
        const double m = slopecounter;
        const double denominator = slopecounter >= 3 ? stt - st * st / m : 0.0;
        slope = denominator != 0.0 ? static_cast<float>((sty - st * sy / m) / denominator) : 0.0f;
        showSlopeReadout();
    }

    // The crossing times lie between the two samples that straddle each
    // level: the start level is crossed after the last low sample, at the
    // first sample at or beyond it; the end level at the first sample from
    // there at or beyond the end level (the peak when none before it is).
    // A level between two samples is placed linearly between them, never
    // outside them, so a step between two samples rises within one interval
    // however the samples around it lie (noise, a decay after the step).
    const int last = static_cast<int>(std::min<long long>(peak, length - 1));
    auto firstBeyond = [&](int from, float band) {
        for (int k = from; k <= last; ++k)
            if (std::fabs(y[k] - b) >= band) return k;
        return -1;
    };
    int above = firstBeyond(lastLow + 1, lowBand);
    if (above < 0) above = clampToRecord(static_cast<long long>(lastLow) + 1);
    int top = firstBeyond(above, highBand);
    if (top < 0) top = std::max(last, above);
    const double tstart = crossingTime(y, above, levelstart, dt);
    const double tend = crossingTime(y, top, levelend, dt);

    double time = tend - tstart;
    if (time == 0.0) time = dt;
    out.levelstart = levelstart;
    out.levelend = levelend;
    out.time = static_cast<float>(time);
    out.startposition = floatint(static_cast<float>(tstart / dt));
    out.endposition = floatint(static_cast<float>(tend / dt));
    return true;
}

// Time of sample r plus the linear interpolation towards the level value.
double interpolatedTime(int r, float level) {
    const float* y = fp_output;
    const double dt = traceInterval();
    double t = r * dt;
    if (r + 1 < recordLength()) {
        const double difference = std::fabs(y[r + 1] - y[r]);
        const double distance = std::fabs(level - y[r]);
        if (difference != 0.0 && distance < difference) t += distance / difference * dt;
    }
    return t;
}

}  // namespace

int analyzebaseline(int start, int n) {
    const long long from = std::max(static_cast<long long>(start), 0LL);
    const long long to = std::min(static_cast<long long>(start) + n, recordLength());
    if (to <= from) return 0;   // no sample of the window lies in the record
    const long long count = to - from;

    double sum = 0.0;
    for (long long i = from; i < to; i++) sum += fp_output[i];
    baseline = static_cast<float>(sum / count);

    double squares = 0.0;
    for (long long i = from; i < to; i++) {
        const double d = fp_output[i] - baseline;
        squares += d * d;
    }
    baselinevariance = count > 1 ? static_cast<float>(squares / (count - 1)) : 0.0f;
    showBaselineReadouts();
    return 0;
}

void analyzepeak(const float* trace, int nsearch, int start, float base, float navg) {
    if (navg < 1.0f) return;
    const long long length = recordLength();
    if (start < 0) {
        nsearch += start;
        start = 0;
    }
    if (nsearch < 0) nsearch = 0;

    auto windowSum = [&](long long p, float offsetValue) {
        double sum = 0.0;
        for (long long i = p; i < p + navg; i++)
            if (i < length) sum += trace[i] - offsetValue;
        return sum;
    };

    long long best = start;
    double bestSize = std::fabs(windowSum(start, base));
    for (long long p = static_cast<long long>(start) + 1; p <= static_cast<long long>(start) + nsearch; p++) {
        const double size = std::fabs(windowSum(p, base));
        if (size > bestSize) {
            bestSize = size;
            best = p;
        }
    }
    fpeak = static_cast<float>(windowSum(best, 0.0f) / navg);
    ipeakposition = static_cast<int>(best + navg / 2.0);
    cursor[1] = ipeakposition;
    peaklatency = static_cast<float>(ipeakposition * static_cast<double>(traceInterval()) - latencypos);
    showPeakReadouts();
}

float analyzeintegral(const float* trace, int start, int n, float base) {
    if (start < 0) {
        n += start;
        start = 0;
    }
    const long long length = recordLength();
    if (static_cast<long long>(start) + n > length - 1) n = static_cast<int>(length - 1 - start);

    double area = 0.0, path = 0.0;
    if (n > 0) {
        const double dt = traceInterval();
        double inner = 0.0;
        for (int i = start + 1; i <= start + n - 1; i++) inner += trace[i] - base;
        area = dt * ((static_cast<double>(trace[start] - base) + (trace[start + n] - base)) / 2.0 + inner);
        for (int i = start + 1; i <= start + n; i++)
            path += std::fabs(static_cast<double>(trace[i] - base) - (trace[i - 1] - base));
    }
    f_coastline = static_cast<float>(path);
    showIntegralReadouts(static_cast<float>(area));
    return static_cast<float>(area);
}

void analyzerisetime() {
    const RiseSettings in{fpeak, baseline, ipeakposition, analysispos, fracrisestart, fracriseend, false};
    if (measureRise(in, {risestart, riseend, risetime, i_risestartposition, i_riseendposition}))
        showRiseReadouts();
}

void analyzewaverisetime() {
    const RiseSettings in{wavepeak,        wavebaseline,      waveipeakposition, waveanalysispos,
                          wavefracrisestart, wavefracriseend, true};
    measureRise(in, {waverisestart, waveriseend, waverisetime, wavei_risestartposition,
                     wavei_riseendposition});
}

void analyzefracdecay() {
    const long long length = recordLength();
    if (length < 1) return;
    const float* y = fp_output;
    const double dt = traceInterval();
    const float b = baseline;
    const int p = clampToRecord(ipeakposition);

    numdecaytestpts = 3;
    const float level = std::fabs((1.0f - fracdecaytime) * (fpeak - b));
    const float levelValue = b + (1.0f - fracdecaytime) * (fpeak - b);

    decayendposition = p;
    for (long long k = p; k < length - 3; k++) {
        const float mean = (y[k] + y[k + 1] + y[k + 2]) / 3.0f;
        decayendposition = static_cast<int>(k);
        if (std::fabs(mean - b) < level) break;
    }
    decayriseposition = p;
    for (int k = p; k > 4; k--) {
        decayriseposition = k;
        if (std::fabs(y[k] - b) < level) break;
    }

    decayrise = static_cast<float>(interpolatedTime(decayriseposition, levelValue));
    decayend = static_cast<float>(interpolatedTime(decayendposition, levelValue));
    decaystart = static_cast<float>(p * dt);
    if (decayend == decaystart) decayend = static_cast<float>(decaystart + dt);
    if (decayrise == decaystart) decayrise = static_cast<float>(decaystart - dt);
    fdecay = decay = decayend - decaystart;
    f_halfwidth = decayend - decayrise;
    showDecayReadouts();

    const float latencyLevel = std::fabs(latencyfrac * (fpeak - b));
    const float latencyValue = b + latencyfrac * (fpeak - b);
    int k = p;
    latencystartposition = p;
    for (; k > 4; k--) {
        latencystartposition = k;
        if (std::fabs(y[k] - b) < latencyLevel) break;
    }
    riselatency = static_cast<float>(k * dt - latencypos +
                                     (interpolatedTime(latencystartposition, latencyValue) -
                                      latencystartposition * dt));
    showLatencyReadout();
}

int analyzederivative(const float* trace, int /*unused*/, int start, int end, int lag) {
    if (lag < 1) lag = 1;
    const long long last = recordLength() - 1;
    if (start > last) start = static_cast<int>(last);
    if (start < lag) start = lag;
    if (end > last) end = static_cast<int>(last);

    int best = start;
    float d = std::fabs(trace[start] - trace[start - lag]);
    for (int i = start + lag; i <= end - lag; i++) {
        const float di = std::fabs(trace[i] - trace[i - lag]);
        if (di > d) {
            d = di;
            best = i;
        }
    }
    const int half = static_cast<int>(lag / 2.0);
    return half != 0 ? best + half : best + 1;
}

}  // namespace ivale
