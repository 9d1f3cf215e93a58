// The one fast Fourier transform of the program: radix-2, double precision,
// used by the Gaussian filter (a product of spectra, no reordering) and the
// power spectrum (`fftInterleaved`, natural order).
#pragma once

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace ivale {

// Radix-2 fast Fourier transform of M = 2^p complex points held as separate
// real and imaginary arrays. The forward transform (decimation in frequency)
// takes natural order and leaves the spectrum in bit-reversed order; the
// inverse (decimation in time) takes that order back to natural order, times
// M. A product of spectra needs no reordering in between. M is at least 4.
class Fft {
public:
    explicit Fft(int m) : m_(m), wr_(m), wi_(m) {
        // twiddles of the stage of length len at [len/2, len): exp(-2 pi i j / len)
        for (int len = 2; len <= m; len <<= 1)
            for (int j = 0; j < len / 2; ++j) {
                const double phase = -2.0 * std::numbers::pi * j / len;
                wr_[len / 2 + j] = std::cos(phase);
                wi_[len / 2 + j] = std::sin(phase);
            }
    }
    int size() const { return m_; }

    // Between natural and bit-reversed order (the permutation is its own
    // inverse).
    void reorder(double* re, double* im) const {
        for (int i = 0, j = 0; i < m_; ++i) {
            if (j > i) {
                std::swap(re[i], re[j]);
                std::swap(im[i], im[j]);
            }
            int bit = m_ >> 1;
            while (bit > 0 && (j & bit)) {
                j ^= bit;
                bit >>= 1;
            }
            j |= bit;
        }
    }

    void forward(double* re, double* im) const {
        for (int len = m_; len >= 8; len >>= 1)
            stage(re, im, len, [](double& ar, double& ai, double& br, double& bi, double wr, double wi) {
                const double dr = ar - br, di = ai - bi;
                ar += br;
                ai += bi;
                br = dr * wr - di * wi;
                bi = dr * wi + di * wr;
            });
        // the last two stages (twiddles 1 and -i) in one pass of four points
        for (int start = 0; start < m_; start += 4) {
            double* r = re + start;
            double* i = im + start;
            const double ar0 = r[0] + r[2], ai0 = i[0] + i[2], ar1 = r[1] + r[3], ai1 = i[1] + i[3];
            const double br0 = r[0] - r[2], bi0 = i[0] - i[2], br1 = i[1] - i[3], bi1 = r[3] - r[1];
            r[0] = ar0 + ar1;
            i[0] = ai0 + ai1;
            r[1] = ar0 - ar1;
            i[1] = ai0 - ai1;
            r[2] = br0 + br1;
            i[2] = bi0 + bi1;
            r[3] = br0 - br1;
            i[3] = bi0 - bi1;
        }
    }

    void inverse(double* re, double* im) const {
        // the first two stages (twiddles 1 and +i) in one pass of four points
        for (int start = 0; start < m_; start += 4) {
            double* r = re + start;
            double* i = im + start;
            const double ar0 = r[0] + r[1], ai0 = i[0] + i[1], br0 = r[0] - r[1], bi0 = i[0] - i[1];
            const double ar1 = r[2] + r[3], ai1 = i[2] + i[3], tr = i[3] - i[2], ti = r[2] - r[3];
            r[0] = ar0 + ar1;
            i[0] = ai0 + ai1;
            r[2] = ar0 - ar1;
            i[2] = ai0 - ai1;
            r[1] = br0 + tr;
            i[1] = bi0 + ti;
            r[3] = br0 - tr;
            i[3] = bi0 - ti;
        }
        for (int len = 8; len <= m_; len <<= 1)
            stage(re, im, len, [](double& ar, double& ai, double& br, double& bi, double wr, double wi) {
                // b times the conjugate twiddle
                const double tr = br * wr + bi * wi, ti = bi * wr - br * wi;
                br = ar - tr;
                bi = ai - ti;
                ar += tr;
                ai += ti;
            });
    }

private:
    // One stage of length len: the butterfly on every pair (j, j + len/2) of
    // every group, with the twiddle exp(-2 pi i j / len).
    template <typename Butterfly>
    void stage(double* re, double* im, int len, Butterfly butterfly) const {
        const int half = len / 2;
        const double* wr = wr_.data() + half;
        const double* wi = wi_.data() + half;
        for (int start = 0; start < m_; start += len) {
            double* ar = re + start;
            double* ai = im + start;
            double* br = ar + half;
            double* bi = ai + half;
            for (int j = 0; j < half; ++j) butterfly(ar[j], ai[j], br[j], bi[j], wr[j], wi[j]);
        }
    }

    int m_;
    std::vector<double> wr_, wi_;
};

// In-place transform of n complex points (n a power of two) held as
// data[1..2n] (real, imaginary pairs) in single precision, natural order in
// and out: sign +1 gives X_j = sum x_k exp(+2 pi i j k / n), -1 the
// unnormalised inverse. Computed in double precision.
void fftInterleaved(float* data, int n, int sign);

}  // namespace ivale
