// Maximum of the log-likelihood of a mixture of exponentials on dwell times
// inside a fit range [a, b], computed here by two methods of their own: the
// EM algorithm for truncated data (the intervals outside the range treated as
// missing observations), and Newton's method on the analytic gradient with a
// finite-difference Hessian, from many starts. The log-likelihood is the one
// the single-channel panel reports: each interval adds ln(1000 f(t) / P), f
// the mixture density and P its fraction inside the range.
#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace ivale::testing {

struct Mixture {
    std::vector<double> taus;      // ms
    std::vector<double> weights;   // summing to 1
};

class TruncatedMixtureLikelihood {
public:
    TruncatedMixtureLikelihood(const std::vector<float>& dwells, double a, double b) : a_(a), b_(b) {
        for (float t : dwells)
            if (a <= t && t <= b) t_.push_back(t);
    }
    int count() const { return static_cast<int>(t_.size()); }

    double logLikelihood(const Mixture& m) const {
        double P = 0.0;
        for (std::size_t k = 0; k < m.taus.size(); ++k) P += m.weights[k] * inside(m.taus[k]);
        double L = 0.0;
        for (double t : t_) {
            double f = 0.0;
            for (std::size_t k = 0; k < m.taus.size(); ++k) f += m.weights[k] / m.taus[k] * std::exp(-t / m.taus[k]);
            L += std::log(1000.0 * f / P);
        }
        return L;
    }

    // EM for truncated data from `start`, until an iteration gains less than
    // `gain` in log-likelihood (at most `iterations`). With `lower` and
    // `upper` (per component) each time constant's M-step is kept within
    // them: the expected log-likelihood of a component, -n ln tau - s / tau,
    // rises to s / n and falls beyond, so its maximum within the limits is
    // s / n moved onto them, and every step still gains (a generalised EM).
    Mixture em(Mixture m, double gain = 1e-7, int iterations = 5000, const std::vector<double>* lower = nullptr,
               const std::vector<double>* upper = nullptr) const {
        const std::size_t K = m.taus.size();
        const double N = static_cast<double>(t_.size());
        double last = -HUGE_VAL;
        for (int it = 0; it < iterations; ++it) {
            std::vector<double> r(K, 0.0), rt(K, 0.0), f(K);
            double P = 0.0;
            for (std::size_t k = 0; k < K; ++k) P += m.weights[k] * inside(m.taus[k]);
            double L = 0.0;   // of the mixture this step starts from
            for (double t : t_) {
                double g = 0.0;
                for (std::size_t k = 0; k < K; ++k) g += (f[k] = m.weights[k] / m.taus[k] * std::exp(-t / m.taus[k]));
                L += std::log(1000.0 * g / P);
                for (std::size_t k = 0; k < K; ++k) {
                    r[k] += f[k] / g;
                    rt[k] += f[k] / g * t;
                }
            }
            if (L - last < gain) break;
            last = L;
            double total = 0.0;
            std::vector<double> n(K), s(K);
            for (std::size_t k = 0; k < K; ++k) {
                const double tau = m.taus[k], Pk = inside(tau);
                // Expected number of this component's intervals outside the
                // range, and the expected sum of their durations.
                const double missing = N * m.weights[k] * (1.0 - Pk) / P;
                const double sumInside = (a_ + tau) * std::exp(-a_ / tau) - (b_ + tau) * std::exp(-b_ / tau);
                const double meanOutside = Pk < 1.0 ? (tau - sumInside) / (1.0 - Pk) : 0.0;
                n[k] = r[k] + missing;
                s[k] = rt[k] + missing * meanOutside;
                total += n[k];
            }
            for (std::size_t k = 0; k < K; ++k) {
                m.weights[k] = n[k] / total;
                m.taus[k] = s[k] / n[k];
                if (lower && upper) m.taus[k] = std::clamp(m.taus[k], (*lower)[k], (*upper)[k]);
            }
        }
        return m;
    }

    // Newton's method in (ln tau_k, softmax logits of the weights, the last
    // logit 0), damped until each step gains, from `start`, with time
    // constant k kept within [lower k, upper k]: a time constant on a limit
    // with the likelihood rising beyond it stays there while the other
    // parameters move, and a step that would take a time constant past its
    // limit stops on it.
    Mixture boundedNewton(const Mixture& start, const std::vector<double>& lower, const std::vector<double>& upper,
                          int iterations = 60) const {
        const int K = static_cast<int>(start.taus.size());
        Eigen::VectorXd x = toParameters(start);
        Eigen::VectorXd low(K), high(K);
        for (int k = 0; k < K; ++k) {
            low[k] = std::log(lower[k]);
            high[k] = std::log(upper[k]);
            x[k] = std::clamp(x[k], low[k], high[k]);
        }
        double L = logLikelihood(fromParameters(x));
        double damping = 1e-3;
        for (int it = 0; it < iterations; ++it) {
            const Eigen::VectorXd g = gradient(x);
            const Eigen::MatrixXd H = hessian(x);
            std::vector<int> moving;
            for (int j = 0; j < x.size(); ++j)
                if (j >= K || !((x[j] <= low[j] && g[j] < 0.0) || (x[j] >= high[j] && g[j] > 0.0))) moving.push_back(j);
            const int n = static_cast<int>(moving.size());
            Eigen::MatrixXd A0(n, n);
            Eigen::VectorXd b(n);
            for (int i = 0; i < n; ++i) {
                b[i] = g[moving[i]];
                for (int j = 0; j < n; ++j) A0(i, j) = -H(moving[i], moving[j]);
            }
            bool moved = false;
            for (int tries = 0; tries < 30 && !moved; ++tries) {
                Eigen::MatrixXd A = A0;
                A.diagonal().array() += damping * (1.0 + A.diagonal().array().abs());
                const Eigen::VectorXd step = A.ldlt().solve(b);
                Eigen::VectorXd y = x;
                for (int i = 0; i < n; ++i) y[moving[i]] += step[i];
                for (int k = 0; k < K; ++k) y[k] = std::clamp(y[k], low[k], high[k]);
                const double Ly = logLikelihood(fromParameters(y));
                if (std::isfinite(Ly) && Ly >= L) {
                    moved = Ly - L > 1e-7;
                    if (!moved) return fromParameters(y);
                    x = y;
                    L = Ly;
                    damping = std::max(damping / 10.0, 1e-12);
                } else {
                    damping *= 10.0;
                }
            }
            if (!moved) break;
        }
        return fromParameters(x);
    }
    // The same without limits.
    Mixture newton(const Mixture& start, int iterations = 60) const {
        const std::size_t K = start.taus.size();
        return boundedNewton(start, std::vector<double>(K, 0.0), std::vector<double>(K, HUGE_VAL), iterations);
    }

    // The maximum by two methods: EM from the first of `starts`, polished by
    // Newton (which ends in a few steps what EM approaches slowly), and
    // Newton alone from every start. The caller checks them against each other.
    struct Maximum {
        Mixture best;
        double logLikelihood = -HUGE_VAL;
        double byEm = -HUGE_VAL;
        double byNewton = -HUGE_VAL;
    };
    Maximum maximum(const std::vector<Mixture>& starts) const {
        Maximum m;
        auto consider = [&](const Mixture& mix) {
            const double L = logLikelihood(mix);
            if (L > m.logLikelihood) {
                m.logLikelihood = L;
                m.best = mix;
            }
            return L;
        };
        m.byEm = consider(newton(em(starts.front(), 1e-2, 2000)));
        for (const Mixture& s : starts) m.byNewton = std::max(m.byNewton, consider(newton(s)));
        return m;
    }

    // The maximum with time constant k kept within [lower k, upper k]: EM
    // within the limits from each start with its time constants in every
    // order (moved into the limits), until a step gains less than `gain`
    // (2000 steps at most), each end then polished by Newton within the
    // limits (EM approaches a maximum slowly where a component lies mostly
    // outside the range: Newton ends in a few steps what EM would take
    // thousands for), the highest.
    Maximum boundedMaximum(const std::vector<Mixture>& starts, const std::vector<double>& lower,
                           const std::vector<double>& upper, double gain = 1e-3) const {
        Maximum m;
        for (Mixture start : starts) {
            std::vector<std::size_t> order(start.taus.size());
            for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
            do {
                Mixture s = start;
                for (std::size_t k = 0; k < order.size(); ++k) {
                    s.taus[k] = std::clamp(start.taus[order[k]], lower[k], upper[k]);
                    s.weights[k] = start.weights[order[k]];
                }
                const Mixture end = boundedNewton(em(s, gain, 2000, &lower, &upper), lower, upper);
                const double L = logLikelihood(end);
                if (L > m.logLikelihood) {
                    m.logLikelihood = L;
                    m.best = end;
                }
            } while (std::next_permutation(order.begin(), order.end()));
        }
        return m;
    }

private:
    double inside(double tau) const { return std::exp(-a_ / tau) - std::exp(-b_ / tau); }

    static Eigen::VectorXd toParameters(const Mixture& m) {
        const int K = static_cast<int>(m.taus.size());
        Eigen::VectorXd x(2 * K - 1);
        for (int k = 0; k < K; ++k) x[k] = std::log(m.taus[k]);
        for (int k = 0; k + 1 < K; ++k) x[K + k] = std::log(m.weights[k] / m.weights[K - 1]);
        return x;
    }
    static Mixture fromParameters(const Eigen::VectorXd& x) {
        const int K = static_cast<int>((x.size() + 1) / 2);
        Mixture m;
        double sum = 1.0;
        for (int k = 0; k + 1 < K; ++k) sum += std::exp(x[K + k]);
        for (int k = 0; k < K; ++k) {
            m.taus.push_back(std::exp(x[k]));
            m.weights.push_back((k + 1 < K ? std::exp(x[K + k]) : 1.0) / sum);
        }
        return m;
    }

    Eigen::VectorXd gradient(const Eigen::VectorXd& x) const {
        const Mixture m = fromParameters(x);
        const int K = static_cast<int>(m.taus.size());
        const double N = static_cast<double>(t_.size());
        std::vector<double> dLdTau(K, 0.0), dLdW(K, 0.0), f(K);
        for (double t : t_) {
            double g = 0.0;
            for (int k = 0; k < K; ++k) g += (f[k] = m.weights[k] / m.taus[k] * std::exp(-t / m.taus[k]));
            for (int k = 0; k < K; ++k) {
                dLdTau[k] += f[k] / g * (t / m.taus[k] - 1.0);   // d/d ln tau
                dLdW[k] += f[k] / m.weights[k] / g;
            }
        }
        double P = 0.0;
        for (int k = 0; k < K; ++k) P += m.weights[k] * inside(m.taus[k]);
        Eigen::VectorXd grad(2 * K - 1);
        for (int k = 0; k < K; ++k) {
            const double tau = m.taus[k];
            const double dPk = a_ / tau * std::exp(-a_ / tau) - b_ / tau * std::exp(-b_ / tau);
            grad[k] = dLdTau[k] - N * m.weights[k] * dPk / P;
            dLdW[k] -= N * inside(tau) / P;
        }
        double mean = 0.0;
        for (int k = 0; k < K; ++k) mean += m.weights[k] * dLdW[k];
        for (int j = 0; j + 1 < K; ++j) grad[K + j] = m.weights[j] * (dLdW[j] - mean);
        return grad;
    }
    Eigen::MatrixXd hessian(const Eigen::VectorXd& x) const {
        const int n = static_cast<int>(x.size());
        Eigen::MatrixXd H(n, n);
        const double h = 1e-6;
        const Eigen::VectorXd g = gradient(x);
        for (int j = 0; j < n; ++j) {
            Eigen::VectorXd up = x;
            up[j] += h;
            H.col(j) = (gradient(up) - g) / h;
        }
        return 0.5 * (H + H.transpose());
    }

    double a_, b_;
    std::vector<double> t_;
};

// Starts for a three-component search: the generating mixture, and time
// constants spread over the range with equal weights, drawn with a fixed seed.
inline std::vector<Mixture> spreadStarts(const Mixture& truth, double a, double b, int count, unsigned seed) {
    std::vector<Mixture> starts{truth};
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> logTau(std::log(a / 4.0), std::log(b));
    for (int s = 1; s < count; ++s) {
        Mixture m;
        for (std::size_t k = 0; k < truth.taus.size(); ++k) {
            m.taus.push_back(std::exp(logTau(generator)));
            m.weights.push_back(1.0 / truth.taus.size());
        }
        std::sort(m.taus.begin(), m.taus.end());
        starts.push_back(m);
    }
    return starts;
}

}  // namespace ivale::testing
