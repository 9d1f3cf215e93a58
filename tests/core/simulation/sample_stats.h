// Mean and standard error of a sample of floats, summed in double: the
// statistical checks of the Monte Carlo tests hold a mean within three
// standard errors of its exact value.
#pragma once

#include <cmath>

namespace ivale::enginetest {

struct Stats {
    double mean = 0.0, se = 0.0;
    int n = 0;
};

inline Stats stats(const float* v, int n) {
    Stats s;
    s.n = n;
    double sum = 0.0, sq = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += v[i];
        sq += static_cast<double>(v[i]) * v[i];
    }
    s.mean = sum / n;
    s.se = std::sqrt((sq / n - s.mean * s.mean) / (n - 1));
    return s;
}

}  // namespace ivale::enginetest
