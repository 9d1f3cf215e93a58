// Least-squares minimum of a sum of two Lorentzians G1 / (1 + (f / fc1)^2) +
// G2 / (1 + (f / fc2)^2) on spectral points, computed here by variable
// projection: for fixed corner frequencies the G(0)s are linear (a 2 x 2
// solve), so a dense grid over both log corners finds the basin of the
// minimum, and Levenberg-Marquardt on all four parameters (log corners)
// polishes the best grid points.
#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ivale::testing {

struct TwoLorentzians {
    double fc1 = 0.0, g1 = 0.0, fc2 = 0.0, g2 = 0.0;
    double squares = HUGE_VAL;
};

inline double lorentzianSquares(const std::vector<double>& f, const std::vector<double>& y, double fc1, double g1,
                                double fc2, double g2) {
    double ss = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double u = f[i] / fc1, v = f[i] / fc2;
        const double r = g1 / (1.0 + u * u) + g2 / (1.0 + v * v) - y[i];
        ss += r * r;
    }
    return ss;
}

// The G(0)s that fit best for corners fc1 and fc2, with their sum of squares.
inline TwoLorentzians projectedLorentzians(const std::vector<double>& f, const std::vector<double>& y, double fc1,
                                           double fc2) {
    double a11 = 0.0, a12 = 0.0, a22 = 0.0, r1 = 0.0, r2 = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const double u = f[i] / fc1, v = f[i] / fc2;
        const double b1 = 1.0 / (1.0 + u * u), b2 = 1.0 / (1.0 + v * v);
        a11 += b1 * b1;
        a12 += b1 * b2;
        a22 += b2 * b2;
        r1 += b1 * y[i];
        r2 += b2 * y[i];
    }
    TwoLorentzians t{fc1, 0.0, fc2, 0.0};
    const double det = a11 * a22 - a12 * a12;
    if (!(det > 1e-12 * a11 * a22)) return t;   // the two shapes alike: no unique split
    t.g1 = (r1 * a22 - r2 * a12) / det;
    t.g2 = (r2 * a11 - r1 * a12) / det;
    t.squares = lorentzianSquares(f, y, fc1, t.g1, fc2, t.g2);
    return t;
}

// Levenberg-Marquardt in (ln fc1, G1, ln fc2, G2) from `start`.
inline TwoLorentzians polishLorentzians(const std::vector<double>& f, const std::vector<double>& y,
                                        TwoLorentzians t, int iterations = 200) {
    const int n = static_cast<int>(f.size());
    Eigen::Vector4d x(std::log(t.fc1), t.g1, std::log(t.fc2), t.g2);
    auto squares = [&](const Eigen::Vector4d& p) {
        return lorentzianSquares(f, y, std::exp(p[0]), p[1], std::exp(p[2]), p[3]);
    };
    double ss = squares(x), lambda = 1e-3;
    for (int it = 0; it < iterations; ++it) {
        Eigen::MatrixXd J(n, 4);
        Eigen::VectorXd r(n);
        const double fc1 = std::exp(x[0]), fc2 = std::exp(x[2]);
        for (int i = 0; i < n; ++i) {
            const double u = f[i] / fc1, v = f[i] / fc2;
            const double b1 = 1.0 / (1.0 + u * u), b2 = 1.0 / (1.0 + v * v);
            r[i] = x[1] * b1 + x[3] * b2 - y[i];
            J(i, 0) = x[1] * 2.0 * u * u * b1 * b1;   // d/d ln fc1
            J(i, 1) = b1;
            J(i, 2) = x[3] * 2.0 * v * v * b2 * b2;
            J(i, 3) = b2;
        }
        const Eigen::Matrix4d A = J.transpose() * J;
        const Eigen::Vector4d g = J.transpose() * r;
        bool better = false;
        for (int tries = 0; tries < 20 && !better; ++tries) {
            Eigen::Matrix4d D = A;
            D.diagonal() *= 1.0 + lambda;
            const Eigen::Vector4d step = D.ldlt().solve(-g);
            const Eigen::Vector4d y2 = x + step;
            const double s2 = squares(y2);
            if (std::isfinite(s2) && s2 < ss) {
                const bool tiny = ss - s2 < 1e-15 * ss;
                x = y2;
                ss = s2;
                lambda = std::max(lambda / 10.0, 1e-12);
                better = true;
                if (tiny) it = iterations;
            } else {
                lambda *= 10.0;
            }
        }
        if (!better) break;
    }
    return TwoLorentzians{std::exp(x[0]), x[1], std::exp(x[2]), x[3], ss};
}

// The minimum over corners from fLow / 1000 to fHigh x 1000 (fc1 <= fc2),
// the best grid points polished; `gridPoints` per decade of each corner.
inline TwoLorentzians twoLorentzianMinimum(const std::vector<double>& f, const std::vector<double>& y,
                                           int gridPoints = 20) {
    const double fLow = *std::min_element(f.begin(), f.end()), fHigh = *std::max_element(f.begin(), f.end());
    const double lo = std::log10(fLow / 1000.0), hi = std::log10(fHigh * 1000.0);
    const int steps = static_cast<int>((hi - lo) * gridPoints);
    std::vector<TwoLorentzians> cells;
    for (int i = 0; i <= steps; ++i)
        for (int j = i + 1; j <= steps; ++j) {
            const double fc1 = std::pow(10.0, lo + (hi - lo) * i / steps), fc2 = std::pow(10.0, lo + (hi - lo) * j / steps);
            cells.push_back(projectedLorentzians(f, y, fc1, fc2));
        }
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.squares < b.squares; });
    // The best cells of distinct basins (half a decade apart) are polished.
    TwoLorentzians best;
    std::vector<TwoLorentzians> polished;
    for (std::size_t c = 0; c < cells.size() && polished.size() < 8; ++c) {
        auto near = [&](const TwoLorentzians& p) {
            return std::fabs(std::log10(p.fc1 / cells[c].fc1)) < 0.5 && std::fabs(std::log10(p.fc2 / cells[c].fc2)) < 0.5;
        };
        if (std::any_of(polished.begin(), polished.end(), near)) continue;
        polished.push_back(cells[c]);
        const TwoLorentzians p = polishLorentzians(f, y, cells[c]);
        if (p.squares < best.squares) best = p;
    }
    return best;
}

}  // namespace ivale::testing
