// Analysis library: Butterworth high-pass and band-pass filters and the
// matrix product, as the variance and spectrum analyses call them.
//
// The filters are the textbook digital Butterworth design: the analog
// Butterworth prototype of the given order, moved to the wanted corners
// (low-pass to high-pass or to band-pass), mapped to the z plane by the
// bilinear transform with the corners prewarped (so the digital response is
// -3 dB exactly at each corner), and run as a cascade of second-order
// sections in double precision from a zero initial state. The magnitude
// response of the high-pass at frequency f is
//     |H|^2 = 1 / (1 + (tan(pi fc / fs) / tan(pi f / fs))^(2 order)),
// and that of the band-pass, with W(f) = tan(pi f / fs), W0^2 = W(fl) W(fh)
// and B = W(fh) - W(fl),
//     |H|^2 = 1 / (1 + ((W(f)^2 - W0^2) / (B W(f)))^(2 order)).
//
// Every routine returns AAL_OK (0) or a negative error code; a call that
// fails leaves its output array untouched.
#pragma once

#include <vector>

namespace ivale::aal {

enum AalError : int {
    AAL_OK = 0,
    AAL_ERR_NULL_ARRAY = -20001,     // an array pointer is null
    AAL_ERR_SAMPLES = -20002,        // sample or matrix count below 1
    AAL_ERR_ORDER = -20003,          // filter order below 1 or above MAX_FILTER_ORDER
    AAL_ERR_SAMPLING = -20004,       // sampling frequency not a positive finite number
    AAL_ERR_CORNER = -20005,         // corner outside 0 < f < fs / 2
    AAL_ERR_BAND = -20006,           // band-pass lower corner not below its upper corner
};

constexpr int MAX_FILTER_ORDER = 64;

// High-pass of order `order` with corner fh (Hz) of the n samples of x,
// sampled at fs (Hz), into y (n samples; y may be x).
int Bw_HPF(const double* x, int n, double fs, double fh, int order, double* y);

// Band-pass of order `order` (the prototype order: the filter has 2 order
// poles) with corners fl < fh (Hz) of the n samples of x into y (y may be x).
int Bw_BPF(const double* x, int n, double fs, double fl, double fh, int order, double* y);

// One second-order section of a cascade:
//     y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x.
struct BiquadSection {
    double b0, b1, b2, a1, a2;
};

// The sections Bw_HPF and Bw_BPF run, in their order (empty for arguments
// the filters refuse). For checking the filters against a plain cascade.
std::vector<BiquadSection> highPassSections(double fs, double fh, int order);
std::vector<BiquadSection> bandPassSections(double fs, double fl, double fh, int order);

// z (n x m) = x (n x k) times y (k x m); all matrices row by row. z may be
// the same array as x or y.
int MatrixMul(const double* x, const double* y, int n, int k, int m, double* z);

}  // namespace ivale::aal
