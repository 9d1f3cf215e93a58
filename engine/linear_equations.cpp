/*
 * Solves linear systems in two steps. ludcmp factors a row-permuted matrix in place, recording
 * each interchange in indx and the parity in d. lubksb then reuses that factorization, unchanged,
 * to turn each right-hand side into its solution, so ludcmp must run first and its indx must be
 * passed on.
 */
#include "engine/linear_equations.h"

#include <cmath>

#include "engine/allocators.h"

namespace ivale {

namespace {
constexpr double TINY = 1.0e-20;
}

void ludcmp(double** a, int n, int indx[], double* d) {
    double* vv = dvector(1, n);  // implicit scaling of each row
    *d = 1.0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j) {
            const double temp = std::fabs(a[i][j]);
            if (temp > big) big = temp;
        }
        if (big == 0.0) nrerror("Singular matrix in routine ludcmp");
        // Pivots are compared after scaling by this reciprocal row maximum; a 50 in a row whose
        // largest entry is 100 scores 0.5.
        vv[i] = 1.0 / big;
    }
    for (int j = 1; j <= n; ++j) {
        for (int i = 1; i < j; ++i) {
            double sum = a[i][j];
            for (int kk = 1; kk < i; ++kk) sum -= a[i][kk] * a[kk][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i <= n; ++i) {
            double sum = a[i][j];
            for (int kk = 1; kk < j; ++kk) sum -= a[i][kk] * a[kk][j];
            a[i][j] = sum;
            const double dum = vv[i] * std::fabs(sum);
            if (dum >= big) {  // on equal values the last row wins
                big = dum;
                imax = i;
            }
        }
        if (j != imax) {
            for (int kk = 1; kk <= n; ++kk) {
                const double dum = a[imax][kk];
                a[imax][kk] = a[j][kk];
                a[j][kk] = dum;
            }
            *d = -(*d);
            // Row imax now holds the old row j, so its scale moves with it.
            vv[imax] = vv[j];
        }
        indx[j] = imax;
        if (a[j][j] == 0.0) a[j][j] = TINY;
        if (j != n) {
            const double dum = 1.0 / a[j][j];
            for (int i = j + 1; i <= n; ++i) a[i][j] *= dum;
        }
    }
    free_dvector(vv, 1, n);
}

void lubksb(double** a, int n, const int indx[], double b[]) {
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        const int ip = indx[i];
        double sum = b[ip];
        // Applies the recorded interchanges one row at a time, in step order.
        b[ip] = b[i];
        if (ii != 0) {
            for (int j = ii; j <= i - 1; ++j) sum -= a[i][j] * b[j];
        } else if (sum != 0.0) {
            // ii marks the first nonzero entry, so leading zeros skip the inner sums.
            ii = i;
        }
        b[i] = sum;
    }
    for (int i = n; i >= 1; --i) {
        double sum = b[i];
        for (int j = i + 1; j <= n; ++j) sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

}  // namespace ivale
