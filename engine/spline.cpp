/*
 * Fits a cubic spline through 1-based arrays (indices 1 to n, x ascending) by storing its second
 * derivatives, then evaluates it at one x or resamples it on an even grid. spline must fill y2
 * before st_splint or splineResampleMonotone reads it. The resampler turns the spline into Hermite
 * pieces whose slopes are limited so that no piece overshoots its two data values.
 */
#include "engine/spline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace ivale {

void spline(float x[], float y[], int n, float yp1, float ypn, float y2[]) {
    if (n < 2) {
        if (n == 1) y2[1] = 0.0f;
        return;
    }
    std::vector<float> u(static_cast<std::size_t>(n) + 1, 0.0f);  // u[1..n-1]
    // yp1 above 0.99e30 gives a natural end with zero second derivative; otherwise the first
    // derivative at x[1] is held at yp1.
    if (yp1 > 0.99e30f) {
        y2[1] = u[1] = 0.0f;
    } else {
        y2[1] = -0.5f;
        u[1] = (3.0f / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1);
    }
    // Forward elimination of the tridiagonal system: y2[i] temporarily holds the elimination
    // factor and u[i] the reduced right side, both consumed by the back substitution below.
    for (int i = 2; i <= n - 1; ++i) {
        float sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        float p = sig * y2[i - 1] + 2.0f;
        y2[i] = (sig - 1.0f) / p;
        float d = (y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1]);
        u[i] = (6.0f * d / (x[i + 1] - x[i - 1]) - sig * u[i - 1]) / p;
    }
    float qn, un;
    if (ypn > 0.99e30f) {
        qn = un = 0.0f;
    } else {
        qn = 0.5f;
        un = (3.0f / (x[n] - x[n - 1])) * (ypn - (y[n] - y[n - 1]) / (x[n] - x[n - 1]));
    }
    y2[n] = (un - qn * u[n - 1]) / (qn * y2[n - 1] + 1.0f);
    // Back substitution turns y2 into the actual second derivatives, from y2[n] down to y2[1].
    for (int k = n - 1; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

float st_splint(float xa[], float ya[], float y2a[], int n, float x) {
    if (n < 1) return 0.0f;
    if (n == 1) return ya[1];
    // Bisection keeps xa[klo] <= x < xa[khi]; an x outside the table ends on the first or last
    // piece and extrapolates its cubic.
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        int k = (khi + klo) / 2;
        if (x < xa[k])
            khi = k;
        else
            klo = k;
    }
    float h = xa[khi] - xa[klo];
    if (h == 0.0f) return ya[klo];  // equal times: no interval to interpolate in
    float a = (xa[khi] - x) / h;
    float b = (x - xa[klo]) / h;
    return a * ya[klo] + b * ya[khi] +
           ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * (h * h) / 6.0f;
}

void splineResampleMonotone(const float xa[], const float ya[], const float y2a[], int n, double x0, double dx,
                            int count, float out[]) {
    if (count <= 0) return;
    if (n < 2) {
        std::fill(out, out + count, n == 1 ? ya[1] : 0.0f);
        return;
    }
    // Slopes of the spline at the points and difference quotients between them.
    std::vector<double> slope(static_cast<std::size_t>(n) + 1), secant(static_cast<std::size_t>(n) + 1);
    for (int i = 1; i < n; ++i) {
        const double h = static_cast<double>(xa[i + 1]) - xa[i];
        secant[i] = (static_cast<double>(ya[i + 1]) - ya[i]) / h;
        // Derivative of the spline piece at its left end, from the same second derivatives
        // st_splint uses.
        slope[i] = secant[i] - h * (2.0 * y2a[i] + static_cast<double>(y2a[i + 1])) / 6.0;
    }
    {
        const double h = static_cast<double>(xa[n]) - xa[n - 1];
        slope[n] = secant[n - 1] + h * (static_cast<double>(y2a[n - 1]) + 2.0 * y2a[n]) / 6.0;
    }
    for (int i = 1; i <= n; ++i) {
        const bool hasLeft = i > 1, hasRight = i < n;
        const double left = hasLeft ? secant[i - 1] : secant[i];
        const double right = hasRight ? secant[i] : secant[i - 1];
        // Limiting the slope to 0 through 3 times the smaller secant keeps the piece monotone:
        // with secants 1 and 2 the slope is capped at 3.
        if (left > 0.0 && right > 0.0)
            slope[i] = std::clamp(slope[i], 0.0, 3.0 * std::min(left, right));
        else if (left < 0.0 && right < 0.0)
            slope[i] = std::clamp(slope[i], 3.0 * std::max(left, right), 0.0);
        else if (left == 0.0 || right == 0.0)
            slope[i] = 0.0;
        // else a turning point: the spline's slope stands
    }
    int k = 1;  // the piece [xa[k], xa[k + 1]]
    for (int j = 0; j < count; ++j) {
        const double x = x0 + j * dx;
        while (k < n - 1 && x > xa[k + 1]) ++k;
        const double h = static_cast<double>(xa[k + 1]) - xa[k];
        const double s = (x - xa[k]) / h;
        const double r = 1.0 - s;
        const double value = ya[k] * (1.0 + 2.0 * s) * r * r + slope[k] * h * s * r * r +
                             ya[k + 1] * s * s * (3.0 - 2.0 * s) - slope[k + 1] * h * s * s * r;
        out[j] = static_cast<float>(value);
    }
}

}  // namespace ivale
