#include "engine/equilibrium.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace ivale {

namespace {

// State reduction of the rate matrix g (m x m row by row, diagonal ignored).
// Removing state k (from the last down) leaves the rates among states
// 0 .. k - 1 with the detour through k: g[i][j] += g[i][k] g[k][j] / s_k, s_k
// the total rate from k to them; the rates into k are kept divided by s_k.
// Then, going up again, p[0] = 1 and p[j] = sum over i < j of p[i] g[i][j]
// (flux into j over its exit rate), and p is scaled to sum 1. False when a
// reduced exit rate is not positive and finite (the states do not all
// communicate).
bool stateReduction(std::vector<double>& g, int m, std::vector<double>& p) {
    auto at = [&](int i, int j) -> double& { return g[static_cast<std::size_t>(i) * m + j]; };
    for (int k = m - 1; k > 0; --k) {
        double s = 0.0;
        for (int j = 0; j < k; ++j) s += at(k, j);
        if (!(s > 0.0) || !std::isfinite(s)) return false;
        for (int i = 0; i < k; ++i) at(i, k) /= s;
        for (int i = 0; i < k; ++i) {
            const double ik = at(i, k);
            if (ik == 0.0) continue;
            for (int j = 0; j < k; ++j)
                if (j != i) at(i, j) += ik * at(k, j);
        }
    }
    p.assign(m, 0.0);
    p[0] = 1.0;
    double total = 1.0;
    for (int j = 1; j < m; ++j) {
        double sum = 0.0;
        for (int i = 0; i < j; ++i) sum += p[i] * at(i, j);
        p[j] = sum;
        total += sum;
    }
    if (!(total > 0.0) || !std::isfinite(total)) return false;
    for (double& v : p) v /= total;
    return true;
}

}  // namespace

std::vector<double> leastSquaresQR(std::vector<double> a, int m, int n, std::vector<double> b) {
    auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * n + j]; };
    std::vector<double> diag(n, 0.0);
    for (int k = 0; k < n; ++k) {
        // Householder reflection taking column k (rows k .. m - 1) to
        // -sign * its norm on the diagonal.
        double scale = 0.0;
        for (int i = k; i < m; ++i) scale = std::max(scale, std::fabs(at(i, k)));
        if (scale == 0.0) continue;  // nothing to reflect: R's diagonal is 0
        double norm = 0.0;
        for (int i = k; i < m; ++i) {
            at(i, k) /= scale;
            norm += at(i, k) * at(i, k);
        }
        norm = std::sqrt(norm);
        const double alpha = at(k, k) >= 0.0 ? -norm : norm;
        at(k, k) -= alpha;  // v = x - alpha e_k, v^T v = 2 norm (norm + |x_k|)
        const double vv = -alpha * at(k, k);
        diag[k] = alpha * scale;
        for (int j = k + 1; j < n; ++j) {
            double dot = 0.0;
            for (int i = k; i < m; ++i) dot += at(i, k) * at(i, j);
            const double f = dot / vv;
            for (int i = k; i < m; ++i) at(i, j) -= f * at(i, k);
        }
        double dot = 0.0;
        for (int i = k; i < m; ++i) dot += at(i, k) * b[i];
        const double f = dot / vv;
        for (int i = k; i < m; ++i) b[i] -= f * at(i, k);
    }
    std::vector<double> x(n, 0.0);
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= at(i, j) * x[j];
        x[i] = sum / (diag[i] != 0.0 ? diag[i] : 1.0e-20);
    }
    return x;
}

std::vector<double> equilibriumOccupancies(const std::vector<double>& q, int n, const std::vector<char>& inGroup,
                                           bool rateMatrix) {
    std::vector<double> p(n, 0.0);
    if (rateMatrix) {
        // The closed group has no rate out of it: its own rates form a rate
        // matrix whose states all communicate.
        std::vector<int> group;
        for (int r = 0; r < n; ++r)
            if (inGroup[r]) group.push_back(r);
        const int m = static_cast<int>(group.size());
        std::vector<double> g(static_cast<std::size_t>(m) * m, 0.0), pg;
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                if (i != j) g[static_cast<std::size_t>(i) * m + j] = q[static_cast<std::size_t>(group[i]) * n + group[j]];
        if (m > 0 && stateReduction(g, m, pg)) {
            for (int i = 0; i < m; ++i) p[group[i]] = pg[i];
            return p;
        }
    }
    // S^T = [Q^T ; 1 .. 1], b = (0 .. 0, 1).
    std::vector<double> st(static_cast<std::size_t>(n + 1) * n, 1.0), b(n + 1, 0.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) st[static_cast<std::size_t>(c) * n + r] = q[static_cast<std::size_t>(r) * n + c];
    b[n] = 1.0;
    return leastSquaresQR(std::move(st), n + 1, n, std::move(b));
}

}  // namespace ivale
