/*
 * Computes the eigenvalues of a real square matrix held in a 1-based double matrix [1..n][1..n].
 * balanc rescales rows and columns, elmhes reduces the matrix to upper Hessenberg form, and hqr
 * finds the eigenvalues of that Hessenberg matrix by shifted QR steps. Every routine works in
 * place and overwrites the matrix. The similarity transforms keep the eigenvalues.
 */
#include "engine/eigenvalues.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/allocators.h"

namespace ivale {

namespace {
// Scale factors are powers of two, so balancing changes only exponents and adds no rounding error.
constexpr double RADIX = 2.0;
// Returns |a| with the sign of b; a b of zero counts as positive.
inline double withSign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }
}  // namespace

// Each pass scales row i by 1/f and column i by f (a similarity transform) so that their
// off-diagonal absolute sums come within a factor RADIX of each other. Passes repeat until none
// changes the matrix.
void balanc(double** a, int n) {
    const double sqrdx = RADIX * RADIX;
    bool last = false;
    while (!last) {
        last = true;
        for (int i = 1; i <= n; ++i) {
            double r = 0.0, c = 0.0;
            for (int j = 1; j <= n; ++j)
                if (j != i) {
                    c += std::fabs(a[j][i]);
                    r += std::fabs(a[i][j]);
                }
            // A row or column that is not finite cannot be balanced: scaling
            // an infinite sum never brings it nearer the other.
            if (c != 0.0 && r != 0.0 && std::isfinite(c + r)) {
                // c is moved in steps of RADIX squared because scaling by f moves the column sum
                // up and the row sum down by f. Example: r = 8, c = 1 gives f = 2, so the row
                // becomes 4 and the column 2.
                double g = r / RADIX;
                double f = 1.0;
                const double s = c + r;
                while (c < g) {
                    f *= RADIX;
                    c *= sqrdx;
                }
                g = r * RADIX;
                while (c > g) {
                    f /= RADIX;
                    c /= sqrdx;
                }
                // The scaling is applied only when it lowers the summed norm by more than 5%. In
                // the example, (4 + 8) / 2 = 6 is below 0.95 * 9, so row i is halved and column i
                // doubled.
                if ((c + r) / f < 0.95 * s) {
                    last = false;
                    g = 1.0 / f;
                    for (int j = 1; j <= n; ++j) a[i][j] *= g;
                    for (int j = 1; j <= n; ++j) a[j][i] *= f;
                }
            }
        }
    }
}

// Gaussian elimination with pivoting that zeroes column m - 1 below the subdiagonal, one column at
// a time. The multipliers are left stored in those zeroed places and are not cleared.
void elmhes(double** a, int n) {
    for (int m = 2; m < n; ++m) {
        double x = 0.0;
        int i = m;
        for (int j = m; j <= n; ++j) {
            // The pivot is the largest element in magnitude, which keeps every multiplier at most
            // 1. A column that is all zero (x stays 0) is skipped.
            if (std::fabs(a[j][m - 1]) > std::fabs(x)) {
                x = a[j][m - 1];
                i = j;
            }
        }
        // Rows and columns are swapped together so that the step stays a similarity transform.
        if (i != m) {
            for (int j = m - 1; j <= n; ++j) std::swap(a[i][j], a[m][j]);
            for (int j = 1; j <= n; ++j) std::swap(a[j][i], a[j][m]);
        }
        if (x != 0.0) {
            for (i = m + 1; i <= n; ++i) {
                double y = a[i][m - 1];
                if (y != 0.0) {
                    y /= x;
                    a[i][m - 1] = y;
                    for (int j = m; j <= n; ++j) a[i][j] -= y * a[m][j];
                    // Applying the inverse elimination to the columns completes the similarity
                    // transform.
                    for (int j = 1; j <= n; ++j) a[j][m] += y * a[j][i];
                }
            }
        }
    }
}

// Real parts go to wr[1..n] and imaginary parts to wi[1..n]. Only the upper Hessenberg part of a
// is read, and a is overwritten. The return is 0 when every root is found. Otherwise it is the
// count nn of roots left, whose wr and wi entries are NaN.
int hqr(double** a, int n, double wr[], double wi[]) {
    double anorm = 0.0;
    // anorm replaces a zero diagonal sum in the split test.
    for (int i = 1; i <= n; ++i)
        for (int j = std::max(i - 1, 1); j <= n; ++j) anorm += std::fabs(a[i][j]);

    int nn = n;
    // t accumulates the exceptional shifts so that they can be added back to each root found.
    double t = 0.0;
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0, w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    while (nn >= 1) {
        int its = 0;
        int l = 0;
        do {
            // Look for a single small subdiagonal element to split the matrix.
            for (l = nn; l >= 2; --l) {
                s = std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l]);
                if (s == 0.0) s = anorm;
                // A subdiagonal element counts as zero when adding it to the neighbouring diagonal
                // magnitudes leaves the sum unchanged.
                if (std::fabs(a[l][l - 1]) + s == s) break;
            }
            x = a[nn][nn];
            if (l == nn) {  // one root found
                wr[nn] = x + t;
                wi[nn--] = 0.0;
            } else {
                y = a[nn - 1][nn - 1];
                w = a[nn][nn - 1] * a[nn - 1][nn];
                if (l == nn - 1) {  // two roots found
                    // The trailing 2x2 block has eigenvalues x + p ± sqrt(q), where q = p² + w.
                    p = 0.5 * (y - x);
                    q = p * p + w;
                    z = std::sqrt(std::fabs(q));
                    x += t;
                    if (q >= 0.0) {  // a real pair
                        // Adding sqrt(q) with the sign of p avoids cancellation. The other root
                        // comes from the product of the roots. Example: y = 3, x = 1, w = 0 gives
                        // p = 1, z = 2, and the roots 3 and 1.
                        z = p + withSign(z, p);
                        wr[nn - 1] = wr[nn] = x + z;
                        if (z != 0.0) wr[nn] = x - w / z;
                        wi[nn - 1] = wi[nn] = 0.0;
                    } else {  // a complex pair
                        wr[nn - 1] = wr[nn] = x + p;
                        // A conjugate pair: wi[nn] is +z and wi[nn-1] is -z.
                        wi[nn - 1] = -(wi[nn] = z);
                    }
                    nn -= 2;
                } else {  // no root yet: one double-shift QR step
                    // The message at 30 iterations is only a report; iteration goes on up to
                    // HQR_MAX_ITERATIONS.
                    if (its == 30) nrerror("Too many iterations in hqr\n");
                    if (its >= HQR_MAX_ITERATIONS) {
                        // Give up: keep the roots found, mark the others.
                        nrerror("QR iteration stopped in hqr; some eigenvalues were not found\n");
                        const double nan = std::numeric_limits<double>::quiet_NaN();
                        for (int i = 1; i <= nn; ++i) wr[i] = wi[i] = nan;
                        return nn;
                    }
                    // After 10 and 20 iterations without a split, an ad hoc shift is used to break
                    // cycles that the usual shift can fall into.
                    if (its == 10 || its == 20) {  // exceptional shift
                        t += x;
                        for (int i = 1; i <= nn; ++i) a[i][i] -= x;
                        s = std::fabs(a[nn][nn - 1]) + std::fabs(a[nn - 1][nn - 2]);
                        y = x = 0.75 * s;
                        w = -0.4375 * s * s;
                    }
                    ++its;
                    int m = nn - 2;
                    // This looks for the lowest m at which a double-shift step can start, where
                    // two consecutive small subdiagonals make the start negligible.
                    for (; m >= l; --m) {
                        z = a[m][m];
                        r = x - z;
                        s = y - z;
                        p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
                        q = a[m + 1][m + 1] - z - r - s;
                        r = a[m + 2][m + 1];
                        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                        p /= s;
                        q /= s;
                        r /= s;
                        if (m == l) break;
                        const double u = std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r));
                        const double v = std::fabs(p) * (std::fabs(a[m - 1][m - 1]) + std::fabs(z) +
                                                         std::fabs(a[m + 1][m + 1]));
                        if (u + v == v) break;
                    }
                    // The elements two and three below the diagonal hold scratch left by elmhes or
                    // by earlier steps; they are cleared so the bulge chase can use them.
                    for (int i = m + 2; i <= nn; ++i) {
                        a[i][i - 2] = 0.0;
                        if (i != m + 2) a[i][i - 3] = 0.0;
                    }
                    // Householder reflections of size 3 (size 2 in the last row) chase the bulge
                    // down to row nn, acting on rows kk onwards and on columns l up to kk + 3.
                    for (int kk = m; kk <= nn - 1; ++kk) {
                        if (kk != m) {
                            p = a[kk][kk - 1];
                            q = a[kk + 1][kk - 1];
                            r = 0.0;
                            if (kk != nn - 1) r = a[kk + 2][kk - 1];
                            if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0.0) {
                                p /= x;
                                q /= x;
                                r /= x;
                            }
                        }
                        if ((s = withSign(std::sqrt(p * p + q * q + r * r), p)) != 0.0) {
                            if (kk == m) {
                                if (l != m) a[kk][kk - 1] = -a[kk][kk - 1];
                            } else {
                                a[kk][kk - 1] = -s * x;
                            }
                            p += s;
                            x = p / s;
                            y = q / s;
                            z = r / s;
                            q /= p;
                            r /= p;
                            for (int j = kk; j <= nn; ++j) {
                                p = a[kk][j] + q * a[kk + 1][j];
                                if (kk != nn - 1) {
                                    p += r * a[kk + 2][j];
                                    a[kk + 2][j] -= p * z;
                                }
                                a[kk + 1][j] -= p * y;
                                a[kk][j] -= p * x;
                            }
                            const int mmin = nn < kk + 3 ? nn : kk + 3;
                            for (int i = l; i <= mmin; ++i) {
                                p = x * a[i][kk] + y * a[i][kk + 1];
                                if (kk != nn - 1) {
                                    p += z * a[i][kk + 2];
                                    a[i][kk + 2] -= p * r;
                                }
                                a[i][kk + 1] -= p * q;
                                a[i][kk] -= p;
                            }
                        }
                    }
                }
            }
        } while (l < nn - 1);
    }
    // Every root has been found.
    return 0;
}

}  // namespace ivale
