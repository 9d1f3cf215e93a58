/*
 * Builds and evaluates a cubic spline: spline solves the tridiagonal system for the second
 * derivatives at the points with a forward sweep and a back substitution, and st_splint bisects
 * for the bracketing interval and blends its two end values with those derivatives.
 */
#include "core/spline.h"

#include <vector>

namespace ivale {

void spline(float x[], float y[], int n, float yp1, float ypn, float y2[]) {
    if (n < 2) {
        if (n == 1) y2[1] = 0.0f;
        return;
    }
    // Holds the forward sweep's constants; u[0] and u[n] are never read.
    std::vector<float> u(static_cast<std::size_t>(n) + 1, 0.0f);  // u[1..n-1]
    if (yp1 > 0.99e30f) {
        y2[1] = u[1] = 0.0f;
    } else {
        y2[1] = -0.5f;
        u[1] = (3.0f / (x[2] - x[1])) * ((y[2] - y[1]) / (x[2] - x[1]) - yp1);
    }
    // Each row eliminates the one before it, leaving y2[i] as the factor on y2[i+1] and u[i] as
    // the constant.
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
    // Back substitution, from y2[n] down.
    for (int k = n - 1; k >= 1; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

float st_splint(float xa[], float ya[], float y2a[], int n, float x) {
    if (n < 1) return 0.0f;
    if (n == 1) return ya[1];
    int klo = 1, khi = n;
    // Bisection ends with xa[klo] <= x < xa[khi]; an x below xa[1] keeps klo at 1.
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

}  // namespace ivale
