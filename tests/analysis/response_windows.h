// The analysis windows the response tests and benchmarks measure their
// records with: the baseline from 2 ms over 500 samples, peak search from
// 9 ms over 500 samples, rise from 10 to 90 %, decay to 62 %, latency from
// 9 ms to 10 % of the peak.
#pragma once

#include "analysis/analysis_state.h"

namespace ivale::testing {

inline void useResponseWindows() {
    baselinepos = 2.0f;
    numbaselinepts = 500;
    analysispos = 9.0f;
    numpeaksearchpts = 500;
    numpeakavepts = 1;
    fracrisestart = 0.1f;
    fracriseend = 0.9f;
    fracdecaytime = 0.62f;
    latencypos = 9.0f;
    latencyfrac = 0.1f;
}

}  // namespace ivale::testing
