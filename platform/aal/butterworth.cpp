// Digital Butterworth filters: analog prototype poles, frequency
// transformation, bilinear transform with prewarped corners, and a cascade of
// second-order sections (see aal.h).
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/aal/aal.h"

namespace ivale::aal {

namespace {

using Complex = std::complex<double>;

// One section: y = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) x.
struct Section {
    double b0, b1, b2, a1, a2;
};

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

std::vector<Section> highPassSections(int order, double wc) {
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

std::vector<Section> bandPassSections(int order, double wl, double wh) {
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

// Runs the cascade over n samples of x into y (transposed direct form II,
// zero initial state), one section at a time over the whole record.
void runCascade(const std::vector<Section>& sections, const double* x, int n, double* y) {
    if (y != x)
        for (int i = 0; i < n; ++i) y[i] = x[i];
    for (const Section& s : sections) {
        double w1 = 0.0, w2 = 0.0;
        for (int i = 0; i < n; ++i) {
            const double in = y[i];
            const double out = s.b0 * in + w1;
            w1 = s.b1 * in - s.a1 * out + w2;
            w2 = s.b2 * in - s.a2 * out;
            y[i] = out;
        }
    }
}

int checkCommon(const double* x, int n, double fs, int order, const double* y) {
    if (!x || !y) return AAL_ERR_NULL_ARRAY;
    if (n < 1) return AAL_ERR_SAMPLES;
    if (order < 1 || order > MAX_FILTER_ORDER) return AAL_ERR_ORDER;
    if (!std::isfinite(fs) || fs <= 0.0) return AAL_ERR_SAMPLING;
    return AAL_OK;
}

bool cornerInside(double f, double fs) { return std::isfinite(f) && f > 0.0 && f < fs / 2.0; }

double warped(double f, double fs) { return std::tan(std::numbers::pi * f / fs); }

}  // namespace

int Bw_HPF(const double* x, int n, double fs, double fh, int order, double* y) {
    if (const int status = checkCommon(x, n, fs, order, y); status != AAL_OK) return status;
    if (!cornerInside(fh, fs)) return AAL_ERR_CORNER;
    runCascade(highPassSections(order, warped(fh, fs)), x, n, y);
    return AAL_OK;
}

int Bw_BPF(const double* x, int n, double fs, double fl, double fh, int order, double* y) {
    if (const int status = checkCommon(x, n, fs, order, y); status != AAL_OK) return status;
    if (!cornerInside(fl, fs) || !cornerInside(fh, fs)) return AAL_ERR_CORNER;
    if (fl >= fh) return AAL_ERR_BAND;
    runCascade(bandPassSections(order, warped(fl, fs), warped(fh, fs)), x, n, y);
    return AAL_OK;
}

}  // namespace ivale::aal
