// Digital Butterworth filters: analog prototype poles, frequency
// transformation, bilinear transform with prewarped corners, and a cascade of
// second-order sections (see aal.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/aal/aal.h"

namespace ivale::aal {

namespace {

using Complex = std::complex<double>;

using Section = BiquadSection;

// Left-half-plane poles of the unit-corner Butterworth prototype: one of
// each conjugate pair (positive imaginary part), then -1 for an odd order.
std::vector<Complex> prototypePoles(int order) {
    std::vector<Complex> poles;
    for (int k = 0; k < order / 2; ++k) {
        const double theta = std::numbers::pi * (2.0 * k + 1.0 + order) / (2.0 * order);
        poles.push_back(std::polar(1.0, theta));
    }
    if (order % 2 == 1) poles.emplace_back(-1.0, 0.0);
    return poles;
}

// Bilinear transform in prewarped units: analog frequency W = tan(w / 2).
Complex toZ(Complex s) { return (1.0 + s) / (1.0 - s); }

// Denominator of a section with the z-plane poles z1 and z2 (a conjugate
// pair or two real poles).
void setPoles(Section& s, Complex z1, Complex z2) {
    s.a1 = -(z1 + z2).real();
    s.a2 = (z1 * z2).real();
}

// Scales the numerator so that |H| = 1 at the digital frequency w.
void normaliseAt(Section& s, double w) {
    const Complex e = std::polar(1.0, -w);   // z^-1 on the unit circle
    const Complex num = s.b0 + s.b1 * e + s.b2 * e * e;
    const Complex den = 1.0 + s.a1 * e + s.a2 * e * e;
    const double gain = std::abs(den) / std::abs(num);
    s.b0 *= gain;
    s.b1 *= gain;
    s.b2 *= gain;
}

std::vector<Section> highPassDesign(int order, double wc) {
    std::vector<Section> sections;
    for (const Complex p : prototypePoles(order)) {
        const Complex z = toZ(wc / p);
        Section s{};
        if (p.imag() > 0.0) {
            s = {1.0, -2.0, 1.0, 0.0, 0.0};   // double zero at z = 1 (DC)
            setPoles(s, z, std::conj(z));
        } else {
            s = {1.0, -1.0, 0.0, -z.real(), 0.0};
        }
        normaliseAt(s, std::numbers::pi);   // unit gain at the Nyquist frequency
        sections.push_back(s);
    }
    return sections;
}

std::vector<Section> bandPassDesign(int order, double wl, double wh) {
    const double band = wh - wl;
    const double centre2 = wl * wh;
    const double wCentre = 2.0 * std::atan(std::sqrt(centre2));
    std::vector<Section> sections;
    auto add = [&](Complex z1, Complex z2) {
        Section s{1.0, 0.0, -1.0, 0.0, 0.0};   // zeros at z = 1 and z = -1
        setPoles(s, z1, z2);
        normaliseAt(s, wCentre);
        sections.push_back(s);
    };
    for (const Complex p : prototypePoles(order)) {
        // Each prototype pole p gives the two roots of s^2 - p B s + W0^2 = 0.
        const Complex root = std::sqrt(p * p * band * band - 4.0 * centre2);
        const Complex s1 = (p * band + root) / 2.0, s2 = (p * band - root) / 2.0;
        if (p.imag() > 0.0) {
            add(toZ(s1), std::conj(toZ(s1)));
            add(toZ(s2), std::conj(toZ(s2)));
        } else {
            // A real prototype pole: the two roots are a conjugate pair or
            // both real; either way one section holds them.
            add(toZ(s1), toZ(s2));
        }
    }
    return sections;
}

// Runs sections s[0] .. s[G - 1] over n samples of x into y (y may be x),
// sample after sample through all G sections, from the state w (w1, w2 of
// each section), which it leaves for the next samples. The sections' state
// stays in registers, and the recursions of the G sections, each waiting on
// its own previous sample, overlap. Each section computes exactly what it
// would alone over the whole record.
template <int G>
void runSections(const Section* s, std::array<double, 2>* w, const double* x, double* y, int n) {
    double b0[G], b1[G], b2[G], a1[G], a2[G], w1[G], w2[G];
    for (int g = 0; g < G; ++g) {
        b0[g] = s[g].b0;
        b1[g] = s[g].b1;
        b2[g] = s[g].b2;
        a1[g] = s[g].a1;
        a2[g] = s[g].a2;
        w1[g] = w[g][0];
        w2[g] = w[g][1];
    }
    for (int i = 0; i < n; ++i) {
        double v = x[i];
        for (int g = 0; g < G; ++g) {
            const double out = b0[g] * v + w1[g];
            w1[g] = b1[g] * v - a1[g] * out + w2[g];
            w2[g] = b2[g] * v - a2[g] * out;
            v = out;
        }
        y[i] = v;
    }
    for (int g = 0; g < G; ++g) {
        w[g][0] = w1[g];
        w[g][1] = w2[g];
    }
}

// Runs the cascade over n samples of x into y (transposed direct form II,
// zero initial state; y may be x). Four sections at a time run sample after
// sample; a longer cascade goes through the record in blocks that stay in
// the cache, each block through all groups of four in turn.
void runCascade(const std::vector<Section>& sections, const double* x, int n, double* y) {
    constexpr int GROUP = 4;
    constexpr int BLOCK = 2048;
    const int count = static_cast<int>(sections.size());
    std::vector<std::array<double, 2>> state(sections.size(), {0.0, 0.0});
    const int block = count <= GROUP ? n : BLOCK;
    for (int from = 0; from < n; from += block) {
        const int length = std::min(block, n - from);
        const double* in = x + from;
        for (int g = 0; g < count; g += GROUP) {
            const Section* s = sections.data() + g;
            std::array<double, 2>* w = state.data() + g;
            switch (std::min(GROUP, count - g)) {
                case 1: runSections<1>(s, w, in, y + from, length); break;
                case 2: runSections<2>(s, w, in, y + from, length); break;
                case 3: runSections<3>(s, w, in, y + from, length); break;
                default: runSections<4>(s, w, in, y + from, length); break;
            }
            in = y + from;
        }
    }
}

int checkArrays(const double* x, int n, const double* y) {
    if (!x || !y) return AAL_ERR_NULL_ARRAY;
    if (n < 1) return AAL_ERR_SAMPLES;
    return AAL_OK;
}

bool cornerInside(double f, double fs) { return std::isfinite(f) && f > 0.0 && f < fs / 2.0; }

int checkHighPass(double fs, double fh, int order) {
    if (order < 1 || order > MAX_FILTER_ORDER) return AAL_ERR_ORDER;
    if (!std::isfinite(fs) || fs <= 0.0) return AAL_ERR_SAMPLING;
    if (!cornerInside(fh, fs)) return AAL_ERR_CORNER;
    return AAL_OK;
}

int checkBandPass(double fs, double fl, double fh, int order) {
    if (const int status = checkHighPass(fs, fl, order); status != AAL_OK) return status;
    if (!cornerInside(fh, fs)) return AAL_ERR_CORNER;
    if (fl >= fh) return AAL_ERR_BAND;
    return AAL_OK;
}

double warped(double f, double fs) { return std::tan(std::numbers::pi * f / fs); }

}  // namespace

std::vector<BiquadSection> highPassSections(double fs, double fh, int order) {
    if (checkHighPass(fs, fh, order) != AAL_OK) return {};
    return highPassDesign(order, warped(fh, fs));
}

std::vector<BiquadSection> bandPassSections(double fs, double fl, double fh, int order) {
    if (checkBandPass(fs, fl, fh, order) != AAL_OK) return {};
    return bandPassDesign(order, warped(fl, fs), warped(fh, fs));
}

int Bw_HPF(const double* x, int n, double fs, double fh, int order, double* y) {
    if (const int status = checkArrays(x, n, y); status != AAL_OK) return status;
    if (const int status = checkHighPass(fs, fh, order); status != AAL_OK) return status;
    runCascade(highPassSections(fs, fh, order), x, n, y);
    return AAL_OK;
}

int Bw_BPF(const double* x, int n, double fs, double fl, double fh, int order, double* y) {
    if (const int status = checkArrays(x, n, y); status != AAL_OK) return status;
    if (const int status = checkBandPass(fs, fl, fh, order); status != AAL_OK) return status;
    runCascade(bandPassSections(fs, fl, fh, order), x, n, y);
    return AAL_OK;
}

}  // namespace ivale::aal
