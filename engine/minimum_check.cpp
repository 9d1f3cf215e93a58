// Independent local check of a claimed minimum (see minimum_check.h).
#include "engine/minimum_check.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "engine/seen_directions.h"

namespace ivale {

namespace {

// The point the check stands at: its parameters, objective, and for least
// squares its residuals and model values.
using CheckPoint = ScoredPoint;

// Eigenvalues of the equilibrated curvature below this fraction of the
// largest count as 0: directions the local model cannot tell from flat.
constexpr double SINGULAR = 1e-12;
// Below this fraction the curvature is singular for the fit, whatever the
// scatter of its data: a condition number of the Jacobian above 1e5.
constexpr double COLLINEAR = 1e-10;
// Entries of the largest Jacobian the check holds (in float: 100 MB).
constexpr std::size_t MAX_JACOBIAN_ENTRIES = 25'000'000;
// Tenfold probes of a parameter from its bound into its range at most.
constexpr int MAX_BOUND_PROBES = 12;
// A value of a parameter that is no scale below this fraction of the size it
// is typically moved by counts as 0 for the size of a probe.
constexpr double NEGLIGIBLE_SIZE = 1e-9;
// A parameter the data leave undetermined this near a bound (relative to
// the bound) may be one that the bound holds.
constexpr double NEXT_TO_BOUND = 0.1;

class Checker {
public:
    Checker(const MinimumCheckProblem& problem, MinimumCheckResult& out)
        : p_(problem), out_(out), m_(problem.parameters) {}

    void run(const std::vector<double>& x0, double f0) {
        out_.x = x0;
        out_.objective = f0;
        current_.x = x0;
        current_.f = evaluate(current_.x, current_.r, current_.model);
        const double claimed = std::min(f0, current_.f);
        if (!(current_.f < HUGE_VAL)) return;   // the claimed point cannot be scored: nothing to check
        double lambda = 1e-3;
        int confirmationLeft = p_.leastSquares ? p_.confirmation : 0;
        bool descending = false;   // the last confirmation lowered the objective beyond a tenth
        for (int iteration = 0; iteration < std::max(p_.iterations, 1); ++iteration) {
            if (p_.stop && p_.stop()) {
                out_.stopped = true;
                break;
            }
            if (p_.leastSquares && current_.r.size() * static_cast<std::size_t>(m_) > MAX_JACOBIAN_ENTRIES) {
                out_.unchecked = true;   // a Jacobian too large to hold
                break;
            }
            const bool movable = localModel();
            if (movable && lowerStep(lambda)) continue;
            // A point still descending when the confirmation's evaluations
            // ran out is no minimum.
            if (movable && descending && confirmationLeft == 0) break;
            if (movable && confirmationLeft > 0) {
                descending = !confirmed(confirmationLeft);
                if (descending) continue;
            }
            // A parameter at (or next to) a bound without an effect there
            // may sit on a plateau that ends further in: the check goes on
            // from the lower point it finds.
            if (!measureDeterminacy()) continue;
            out_.holds = true;
            break;
        }
        out_.x = current_.x;
        out_.objective = current_.f;
        out_.moved = lowerBeyond(claimed, current_.f);
    }

private:
    double evaluate(std::vector<double>& x, std::vector<double>& r, std::vector<double>& model) {
        ++out_.evaluations;
        if (p_.leastSquares) return p_.evaluate(x, &r, &model);
        return p_.evaluate(x, nullptr, nullptr);
    }
    double evaluateObjective(std::vector<double>& x) {
        std::vector<double> r, model;
        return evaluate(x, r, model);
    }

    bool held(int j) const { return j < static_cast<int>(p_.held.size()) && p_.held[j]; }
    bool scale(int j) const { return j < static_cast<int>(p_.scale.size()) && p_.scale[j]; }
    double lower(int j) const { return j < static_cast<int>(p_.lower.size()) ? p_.lower[j] : -HUGE_VAL; }
    double upper(int j) const { return j < static_cast<int>(p_.upper.size()) ? p_.upper[j] : HUGE_VAL; }
    // The size a parameter is probed and judged by: its value, or where that
    // is 0, or (for a parameter that is no scale, judged absolutely) so small
    // beside the size it is typically moved by that a step relative to it
    // could show no effect (a minimum of 1e-19 that a limit at 0 left), that
    // typical size.
    double size(int j, double x) const {
        const double typical = j < static_cast<int>(p_.typical.size()) ? p_.typical[j] : 0.0;
        const bool negligible = !scale(j) && std::fabs(x) < NEGLIGIBLE_SIZE * typical;
        if (x != 0.0 && !negligible) return std::fabs(x);
        if (typical > 0.0) return typical;
        return 1.0;
    }

    // Rounding of the objective at a point: of a least-squares sum, from the
    // rounding of each model value and of each square; of any other
    // objective, relative to its size.
    double rounding(const CheckPoint& q) const {
        if (!p_.leastSquares) return 16.0 * p_.precision * std::fabs(q.f);
        double spread = 0.0, squares = 0.0;
        for (std::size_t i = 0; i < q.r.size(); ++i) {
            const double mi = i < q.model.size() ? q.model[i] : 0.0;
            spread += q.r[i] * q.r[i] * (mi * mi + q.r[i] * q.r[i]);
            squares += q.r[i] * q.r[i];
        }
        return 2.0 * p_.precision * (std::sqrt(spread) + squares);
    }
    // The least fall of the objective from the current point worth a trial
    // step: beyond the tolerance. Whether a trial lowered the objective by
    // more than the rounding of the two objectives as well is judged on the
    // objective it reaches (lowerBeyond), never on the fall the local model
    // predicts: near the rounding of a single-precision model that
    // prediction, from rounded residuals and a Jacobian of rounded
    // differences, can fall short of what the step does.
    double toleranceFall() const { return 0.5 * p_.tolerance * (2.0 * std::fabs(current_.f) + p_.floor); }
    bool lowerBeyond(double f, double lowered) const {
        if (!(lowered < f)) return false;
        return 2.0 * (f - lowered) / (std::fabs(f) + std::fabs(lowered) + p_.floor) > p_.tolerance &&
               f - lowered > 2.0 * rounding(current_);
    }

    // ------------------------------------------------------------ local model
    // The parameters that move: neither held, nor at a bound the descent
    // leads beyond, nor without a measured effect. For least squares the
    // Jacobian (columns of the moving parameters), A = J'J and g = J'r (half
    // the Hessian and gradient of the sum); otherwise the gradient g and the
    // Hessian A. Then A equilibrated to a unit diagonal and its
    // eigen-decomposition.
    std::vector<int> moving_;
    std::vector<std::vector<float>> jacobian_;
    // (Each is given a new value by a move, never resized in place: memory
    // running out while a matrix is resized in place leaves it holding the
    // block it let go of.)
    Eigen::MatrixXd A_;
    Eigen::VectorXd g_, s_;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen_;
    bool decomposed_ = false;
    std::vector<char> sensitive_;
    std::vector<char> boxed_;        // no room between the bounds to probe
    std::vector<int> insensitive_;   // scale parameters without any effect
    std::vector<int> bound_;         // parameters at a bound the descent leads beyond

    // The longest probe of a confirmation: the parameter's own size, or the
    // size it is typically moved by where that is larger.
    double longestProbe(int j) const {
        const double typical = j < static_cast<int>(p_.typical.size()) ? p_.typical[j] : 0.0;
        return std::max(size(j, current_.x[j]), typical);
    }

    double probeStep(int j, double x) const {
        const double relative = p_.leastSquares ? 3.0 * std::sqrt(p_.precision) : std::pow(p_.precision, 0.25);
        return relative * size(j, x);
    }

    bool localModel() {
        decomposed_ = false;
        moving_.clear();
        insensitive_.clear();
        bound_.clear();
        for (int j = 0; j < m_; ++j)
            if (!held(j)) moving_.push_back(j);
        if (moving_.empty()) return false;
        boxed_.assign(moving_.size(), 0);
        if (p_.leastSquares)
            leastSquaresModel();
        else
            newtonModel();
        std::vector<int> index;
        for (int a = 0; a < static_cast<int>(moving_.size()); ++a) {
            const int j = moving_[a];
            const double x = current_.x[j];
            const double near = 1e-12 * size(j, x);
            const bool atLower = x <= lower(j) + near && g_(a) > 0.0;
            const bool atUpper = x >= upper(j) - near && g_(a) < 0.0;
            if (sensitive_[a] && A_(a, a) != 0.0 && !atLower && !atUpper)
                index.push_back(a);
            else if (sensitive_[a] && (atLower || atUpper))
                bound_.push_back(j);
            else if (!sensitive_[a] && !boxed_[a] && scale(j))
                insensitive_.push_back(j);
        }
        const int k = static_cast<int>(index.size());
        if (k != static_cast<int>(moving_.size())) {
            Eigen::MatrixXd A(k, k);
            Eigen::VectorXd g(k);
            std::vector<int> moving(k);
            std::vector<std::vector<float>> columns(p_.leastSquares ? k : 0);
            for (int a = 0; a < k; ++a) {
                g(a) = g_(index[a]);
                moving[a] = moving_[index[a]];
                for (int b = 0; b < k; ++b) A(a, b) = A_(index[a], index[b]);
                if (p_.leastSquares) columns[a] = std::move(jacobian_[index[a]]);
            }
            A_ = std::move(A);
            g_ = std::move(g);
            moving_ = moving;
            jacobian_ = std::move(columns);
        }
        if (k == 0) return false;
        Eigen::VectorXd s(k);
        for (int a = 0; a < k; ++a) s(a) = 1.0 / std::sqrt(std::fabs(A_(a, a)));
        s_ = std::move(s);
        eigen_ = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(s_.asDiagonal() * A_ * s_.asDiagonal());
        decomposed_ = eigen_.info() == Eigen::Success;
        return decomposed_;
    }

    // Forward differences of the residuals, one parameter at a time. The
    // columns and the probe's residuals keep their storage from step to
    // step (a fit's residuals are many: storage taken afresh for every
    // evaluation would cost more than the evaluation). While a point is
    // confirmed, a probe that moves no model value by more than a few times
    // its rounding measured nothing but that rounding: it is made tenfold
    // longer, up to the parameter's own size or the size it is typically
    // moved by, until the effect stands out (a rate far below the others, on
    // which the waveforms hardly depend, has an effect only a long probe
    // resolves).
    void leastSquaresModel() {
        const int k = static_cast<int>(moving_.size());
        const std::size_t n = current_.r.size();
        jacobian_.resize(k);
        sensitive_.assign(k, 0);
        double largest = 0.0;
        for (double v : current_.model) largest = std::max(largest, std::fabs(v));
        const double resolved = 64.0 * p_.precision * largest;
        for (int a = 0; a < k; ++a) {
            const int j = moving_[a];
            std::vector<float>& column = jacobian_[a];
            column.resize(n);
            std::vector<double>& x = probe_.x;
            double moved = 0.0;
            bool measured = false;
            for (double h = probeStep(j, current_.x[j]);; h *= 10.0) {
                x = current_.x;
                const double step = current_.x[j] + h > upper(j) ? -h : h;
                x[j] += step;
                const double f = evaluate(x, probe_.r, probe_.model);
                moved = x[j] - current_.x[j];
                measured = f < HUGE_VAL && probe_.r.size() == n && moved != 0.0;
                if (!measured || !confirming_ || h >= longestProbe(j)) break;
                double effect = 0.0;
                for (std::size_t i = 0; i < n; ++i) effect = std::max(effect, std::fabs(probe_.r[i] - current_.r[i]));
                if (effect > resolved) break;
            }
            if (!measured) {
                std::fill(column.begin(), column.end(), 0.0f);   // no effect measured
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) {
                column[i] = static_cast<float>((probe_.r[i] - current_.r[i]) / moved);
                if (column[i] != 0.0f) sensitive_[a] = 1;
            }
        }
        A_ = Eigen::MatrixXd(Eigen::MatrixXd::Zero(k, k));
        g_ = Eigen::VectorXd(Eigen::VectorXd::Zero(k));
        for (int a = 0; a < k; ++a) {
            for (std::size_t i = 0; i < n; ++i) g_(a) += static_cast<double>(jacobian_[a][i]) * current_.r[i];
            for (int b = 0; b <= a; ++b) {
                double sum = 0.0;
                for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(jacobian_[a][i]) * jacobian_[b][i];
                A_(a, b) = A_(b, a) = sum;
            }
        }
    }

    // Central differences for the gradient and the diagonal of the Hessian,
    // forward differences for its other entries. A parameter within a probe
    // step of a bound is probed by two steps away from it (one-sided
    // differences of the same order), so that a parameter a bound holds is
    // seen as held there, not as one without effect.
    void newtonModel() {
        const int k = static_cast<int>(moving_.size());
        A_ = Eigen::MatrixXd(Eigen::MatrixXd::Zero(k, k));
        g_ = Eigen::VectorXd(Eigen::VectorXd::Zero(k));
        sensitive_.assign(k, 0);
        std::vector<double> h(k, 0.0), up(k, 0.0);
        for (int a = 0; a < k; ++a) {
            const int j = moving_[a];
            const double x = current_.x[j];
            const double step = probeStep(j, x);
            const bool roomAbove = x + step <= upper(j), roomBelow = x - step >= lower(j);
            if (roomAbove && roomBelow) {
                std::vector<double> plus = current_.x, minus = current_.x;
                plus[j] += step;
                minus[j] -= step;
                const double above = evaluateObjective(plus);
                const double below = evaluateObjective(minus);
                if (!(above < HUGE_VAL && below < HUGE_VAL)) continue;
                h[a] = step;
                up[a] = above;
                g_(a) = (above - below) / (2.0 * step);
                A_(a, a) = (above - 2.0 * current_.f + below) / (step * step);
                sensitive_[a] = above != current_.f || below != current_.f;
                continue;
            }
            const double s = roomAbove ? step : -step;
            if (!(roomAbove || roomBelow) || !(x + 2.0 * s <= upper(j) && x + 2.0 * s >= lower(j))) {
                boxed_[a] = 1;   // the bounds leave it no room: held there
                continue;
            }
            std::vector<double> once = current_.x, twice = current_.x;
            once[j] += s;
            twice[j] += 2.0 * s;
            const double f1 = evaluateObjective(once);
            const double f2 = evaluateObjective(twice);
            if (!(f1 < HUGE_VAL && f2 < HUGE_VAL)) continue;
            h[a] = s;
            up[a] = f1;
            g_(a) = (4.0 * f1 - f2 - 3.0 * current_.f) / (2.0 * s);
            A_(a, a) = (f2 - 2.0 * f1 + current_.f) / (s * s);
            sensitive_[a] = f1 != current_.f || f2 != current_.f;
        }
        for (int a = 0; a < k; ++a)
            for (int b = 0; b < a; ++b) {
                if (h[a] == 0.0 || h[b] == 0.0) continue;
                std::vector<double> both = current_.x;
                both[moving_[a]] += h[a];
                both[moving_[b]] += h[b];
                const double f = evaluateObjective(both);
                if (f < HUGE_VAL) A_(a, b) = A_(b, a) = (f - up[a] - up[b] + current_.f) / (h[a] * h[b]);
            }
    }

    // ------------------------------------------------------------ steps
    // The step of (A + lambda diag|A|) d = -g in the equilibrated system, by
    // its eigen-decomposition: directions of negative curvature (a Hessian
    // that is not positive definite) are taken by their size, directions the
    // model cannot tell from flat not at all.
    Eigen::VectorXd solve(double lambda) const {
        const Eigen::VectorXd& mu = eigen_.eigenvalues();
        const Eigen::VectorXd gs = s_.asDiagonal() * g_;
        const double largest = std::max(mu.cwiseAbs().maxCoeff(), 1e-300);
        Eigen::VectorXd ds = Eigen::VectorXd::Zero(mu.size());
        for (int b = 0; b < mu.size(); ++b) {
            const double curvature = std::fabs(mu(b));
            if (!(curvature > SINGULAR * largest)) continue;
            const Eigen::VectorXd v = eigen_.eigenvectors().col(b);
            ds -= v * (v.dot(gs) / (curvature + lambda));
        }
        return s_.asDiagonal() * ds;
    }

    // The trial point of step d, kept within the bounds (a positive scale
    // parameter shrinks at most tenfold in one step), and the step taken.
    std::vector<double> trialPoint(const Eigen::VectorXd& d, Eigen::VectorXd& taken) const {
        std::vector<double> x = current_.x;
        taken = d;
        for (int a = 0; a < static_cast<int>(moving_.size()); ++a) {
            const int j = moving_[a];
            double v = x[j] + d(a);
            if (scale(j) && x[j] > 0.0) v = std::max(v, x[j] / 10.0);
            v = std::clamp(v, lower(j), upper(j));
            taken(a) = v - x[j];
            x[j] = v;
        }
        return x;
    }

    // Fall of the objective the local model predicts for step d: for least
    // squares that of the linearised residuals, |r|^2 - |r + J d|^2 =
    // -(2 g'd + d'A d) with g = J'r and A = J'J (the fall itself, without
    // the cancellation of two sums, and without a pass over the residuals);
    // otherwise that of the quadratic.
    double predicted(const Eigen::VectorXd& d) const {
        if (!p_.leastSquares) return -(g_.dot(d) + 0.5 * d.dot(A_ * d));
        return -(2.0 * g_.dot(d) + d.dot(A_ * d));
    }

    // Levenberg-Marquardt (or damped Newton) from the current point: true
    // when a step lowers the objective beyond the tolerance and the rounding
    // (the current point moves there). A step whose fall the local model
    // puts below the tolerance is not evaluated, and when no damping
    // promises more, none is; every other step is judged by the objective it
    // reaches. The first step tried is the current damping's; where it fails
    // while it promised less than half the fall of the undamped step (a
    // narrow valley whose floor the damping hides), the most damped step that
    // promises that half is tried next (it comes first in a check's first
    // step); then the damping is raised tenfold after each step that fails.
    bool lowerStep(double& lambda) {
        const double worth = toleranceFall();
        Eigen::VectorXd taken;
        auto promise = [&](double damping, std::vector<double>* x) {
            std::vector<double> point = trialPoint(solve(damping), taken);
            if (x) *x = std::move(point);
            return predicted(taken);
        };
        const double undamped = promise(0.0, nullptr);
        bool promising = undamped > worth;
        for (double damping = 1e-9; !promising && damping < 1e9; damping *= 10.0)
            promising = promise(damping, nullptr) > worth;
        if (!promising) return false;
        // A step too damped to promise enough is damped less; where less
        // damped steps promise no more (the undamped step runs into a bound
        // and is cut there), it is damped more.
        const double kept = lambda;
        while (!(promise(lambda, nullptr) > worth) && lambda > 1e-12) lambda /= 10.0;
        if (!(promise(lambda, nullptr) > worth))
            for (lambda = kept; !(promise(lambda, nullptr) > worth) && lambda < 1e9;) lambda *= 10.0;
        double halfway = lambda;
        while (promise(halfway, nullptr) < 0.5 * undamped && halfway > 1e-15) halfway /= 10.0;
        std::vector<double> dampings;
        if (firstStep_ && halfway < lambda) dampings.push_back(halfway);
        dampings.push_back(lambda);
        if (!firstStep_ && halfway < lambda) dampings.push_back(halfway);
        firstStep_ = false;
        for (double raised = lambda * 10.0; raised < 1e9 && dampings.size() < 6; raised *= 10.0)
            dampings.push_back(raised);
        for (const double damping : dampings) {
            std::vector<double> x;
            const double expected = promise(damping, &x);
            if (!(expected > worth)) continue;
            CheckPoint& trial = probe_;
            trial.x = std::move(x);
            trial.f = evaluate(trial.x, trial.r, trial.model);
            if (lowerBeyond(current_.f, trial.f)) {
                // Damped less after a step that went as the local model said,
                // by a third at most (a damping cut tenfold overshoots in a
                // narrow valley, and the step after fails).
                const double agreement = (current_.f - trial.f) / expected;
                const double cube = (2.0 * agreement - 1.0) * (2.0 * agreement - 1.0) * (2.0 * agreement - 1.0);
                lambda = std::max(damping * std::max(1.0 / 3.0, 1.0 - cube), 1e-9);
                std::swap(current_, trial);
                return true;
            }
        }
        lambda = std::min(dampings.back(), 1e3);
        return false;
    }

    // ------------------------------------------------------------ confirmation
    // The point where the check holds, polished on by Levenberg-Marquardt
    // steps each kept wherever it lowers the objective at all (judged in
    // double precision, not against the rounding of the model), the damping
    // cut tenfold after a step kept and raised tenfold after one refused,
    // within `left` evaluations (what it spends is taken from them). True
    // where the point stands: the steps lowered the objective by no more than
    // a tenth, or by no more than the tolerance or the objective's zero (the
    // check then holds at the lowest point reached, its local model measured
    // there as the check measures it); otherwise the check goes on from that
    // point. Its local models resolve every parameter's effect above the
    // model's rounding (leastSquaresModel).
    bool confirmed(int& left) {
        const double held = current_.f;
        const int before = out_.evaluations;
        auto spent = [&] { return out_.evaluations - before >= left; };
        double lambda = 1e-3;
        bool modelHere = false;
        confirming_ = true;
        while (!spent() && !(p_.stop && p_.stop())) {
            if (!modelHere && !localModel()) break;
            modelHere = true;
            bool stepped = false;
            for (int attempt = 0; attempt < 4 && !stepped && !spent(); ++attempt) {
                Eigen::VectorXd taken;
                CheckPoint& trial = probe_;
                trial.x = trialPoint(solve(lambda), taken);
                if (predicted(taken) > 0.0) {
                    trial.f = evaluate(trial.x, trial.r, trial.model);
                    stepped = trial.f < current_.f;
                }
                if (!stepped) lambda *= 10.0;
            }
            if (!stepped) break;
            std::swap(current_, probe_);
            lambda = std::max(lambda / 10.0, 1e-12);
            modelHere = false;
        }
        confirming_ = false;
        left = std::max(0, left - (out_.evaluations - before));
        const double fall = held - current_.f;
        const bool stands = !(fall > 0.1 * std::fabs(held) && fall > p_.floor &&
                              2.0 * fall / (std::fabs(held) + std::fabs(current_.f) + p_.floor) > p_.tolerance);
        // The check's own measure of what the objective determines, at the
        // point it holds at.
        if (stands) localModel();
        return stands;
    }

    // ------------------------------------------------------------ determinacy
    // Standard errors of the logarithms of the scale parameters at the point
    // where the check holds: the covariance is unit x A^-1, with unit the
    // residual variance of a least-squares fit, or twice the rise of the
    // objective for one standard error (A is then the Hessian).
    // On a bound of parameter j: within a thousandth of the bound's size
    // (for a bound at 0, within rounding of it).
    bool atBound(int j) const {
        const double x = current_.x[j];
        auto near = [&](double bound) {
            if (!std::isfinite(bound)) return false;
            const double reach = bound != 0.0 ? 1e-3 * std::fabs(bound) : 1e-9 * size(j, x);
            return std::fabs(x - bound) <= reach;
        };
        return x <= lower(j) || x >= upper(j) || near(lower(j)) || near(upper(j));
    }

    // Whether parameter a of the local model lies on a bound with the descent
    // of the objective leading beyond it: the bound holds it.
    bool heldAtBound(int a) const {
        const int j = moving_[a];
        if (!atBound(j)) return false;
        const double x = current_.x[j];
        const bool lowerSide = std::fabs(x - lower(j)) <= std::fabs(upper(j) - x);
        return lowerSide ? g_(a) > 0.0 : g_(a) < 0.0;
    }

    // The rise of the objective that one standard error of a parameter
    // costs: the residual variance of a least-squares fit, or the
    // objective's own rise for one standard error (0: none known).
    double oneErrorCost(int parameters) const {
        if (!p_.leastSquares) return p_.oneStandardError;
        double squares = 0.0;
        for (double r : current_.r) squares += r * r;
        const int dof = static_cast<int>(current_.r.size()) - parameters;
        return squares / std::max(dof, 1);
    }

    // Scale parameter j (positive), at or near its bound `bound` without an
    // effect between the two that the fitted data could tell (the objective
    // at the bound differs from the current one by less than one standard
    // error costs), probed into its range by tenfold steps from the bound.
    // The first change beyond the tolerance and the rounding decides: a rise
    // means the objective pulls it onto the bound, which holds it (Held); a
    // fall means it sits on a plateau the objective leaves further in, and
    // the current point moves to that lower point (Lower); no change within
    // the range, or a difference at the bound the data tell, leaves it as
    // it is (Unknown).
    enum class AtBound { Unknown, Held, Lower };
    AtBound probeFromBound(int j, double bound, double cost) {
        const double far = bound == lower(j) ? upper(j) : lower(j);
        if (!(bound > 0.0) || !std::isfinite(bound)) return AtBound::Unknown;
        CheckPoint& q = probe_;
        double atBoundValue = current_.f;
        if (current_.x[j] != bound) {
            q.x = current_.x;
            q.x[j] = bound;
            atBoundValue = evaluate(q.x, q.r, q.model);
            if (!(atBoundValue < HUGE_VAL) || std::fabs(atBoundValue - current_.f) > cost) return AtBound::Unknown;
        }
        const double inward = far > bound ? 10.0 : 0.1;
        for (int m = 1; m <= MAX_BOUND_PROBES; ++m) {
            const double v = bound * std::pow(inward, m);
            if (far > bound ? v > far : v < far) break;
            q.x = current_.x;
            q.x[j] = v;
            q.f = evaluate(q.x, q.r, q.model);
            if (!(q.f < HUGE_VAL)) break;
            if (lowerBeyond(current_.f, q.f)) {
                std::swap(current_, probe_);
                return AtBound::Lower;
            }
            if (lowerBeyond(q.f, atBoundValue)) return AtBound::Held;
        }
        return AtBound::Unknown;
    }

    // The bound of parameter j nearer to it (for a scale parameter, nearer
    // by ratio).
    double nearerBound(int j) const {
        const double x = current_.x[j], lo = lower(j), hi = upper(j);
        if (!std::isfinite(hi)) return lo;
        if (!std::isfinite(lo) || !(lo > 0.0)) return hi;
        if (scale(j) && x > 0.0) return std::log(x / lo) <= std::log(hi / x) ? lo : hi;
        return x - lo <= hi - x ? lo : hi;
    }

    // ------------------------------------------------------------ data precision
    // What the data see at their precision (engine/seen_directions.h). A
    // model computed in single precision is probed over a tenth: its tangent,
    // taken over a step near its rounding, measures that rounding as much as
    // the model.
    bool singlePrecisionModel() const { return p_.precision >= FLT_EPSILON; }

    double precisionSquares() const { return precisionSquaresOf(current_.model, p_.precision, p_.floor); }

    // The model's change for a tenth of each kept row of the local model
    // (indices into moving_): a scale parameter judged by its tenth, moved
    // relatively where positive; another moved by a tenth of its size or of
    // the size it is typically moved by. False where a probe cannot be scored.
    bool tenthChanges(const std::vector<int>& kept, std::vector<TenthRow>& rows, TenthChanges& changes) {
        const int n = static_cast<int>(kept.size());
        rows.assign(n, TenthRow());
        std::vector<double> tangent(static_cast<std::size_t>(n) * n);
        for (int a = 0; a < n; ++a) {
            const int j = moving_[kept[a]];
            const double x = current_.x[j];
            rows[a] = {j, scale(j) != 0, scale(j) && x > 0.0, scale(j) ? size(j, x) : longestProbe(j), lower(j), upper(j)};
            for (int b = 0; b < n; ++b) tangent[static_cast<std::size_t>(b) * n + a] = A_(kept[a], kept[b]);
        }
        if (!singlePrecisionModel()) {
            changes = tangentTenthChanges(tangent, current_.x, rows);
            return true;
        }
        return measureTenthChanges(current_, rows, [this](CheckPoint& q) { q.f = evaluate(q.x, q.r, q.model); }, changes);
    }

    // What the objective determines at the point where the check holds;
    // false where a parameter left on a plateau led to a lower point, from
    // which the check goes on.
    bool measureDeterminacy() {
        std::vector<int> undetermined = insensitive_;
        std::vector<int> bound = bound_;
        const int k = static_cast<int>(moving_.size());
        // Rows a bound holds (on it, the descent leading beyond) take no part
        // in what the objective determines of the others: the curvature along
        // such a row, often negative where the objective pulls it on, says
        // nothing of them.
        std::vector<int> kept;
        if (decomposed_) {
            for (int a = 0; a < k; ++a) {
                if (heldAtBound(a))
                    bound.push_back(moving_[a]);
                else
                    kept.push_back(a);
            }
        }
        const int n = static_cast<int>(kept.size());
        Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> reduced;
        Eigen::VectorXd s = n < k ? Eigen::VectorXd(n) : s_;
        bool decomposed = decomposed_ && n > 0;
        if (decomposed && n < k) {
            Eigen::MatrixXd A(n, n);
            for (int a = 0; a < n; ++a) {
                s(a) = s_(kept[a]);
                for (int b = 0; b < n; ++b) A(a, b) = A_(kept[a], kept[b]);
            }
            reduced.compute(s.asDiagonal() * A * s.asDiagonal());
            decomposed = reduced.info() == Eigen::Success;
        }
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>& eigen = n < k ? reduced : eigen_;
        // Every row that takes a real part in a direction the data do not see
        // is undetermined.
        TenthChanges changes;
        std::vector<TenthRow> rows;
        SeenDirections seen;
        const bool resolved = p_.leastSquares && decomposed && tenthChanges(kept, rows, changes);
        if (resolved) {
            const double weak = singlePrecisionModel() ? tangentResolution(p_.precision, precisionSquares()) : 0.0;
            seen = seenDirections(changes, rows, precisionSquares(), weak);
            for (int a : seen.unseen) undetermined.push_back(moving_[kept[a]]);
        }
        double unit = 0.0;
        if (p_.leastSquares) {
            unit = oneErrorCost(k);
        } else {
            unit = 2.0 * p_.oneStandardError;
        }
        if (decomposed) {
            // Directions the fitted points leave undetermined whatever their
            // scatter: the Jacobian (or Hessian) is singular along them to
            // within COLLINEAR; every parameter that takes a real part in one
            // is named.
            const Eigen::VectorXd& mu = eigen.eigenvalues();
            const double largest = std::max(mu.cwiseAbs().maxCoeff(), 1e-300);
            for (int b = 0; b < n; ++b) {
                if (mu(b) > COLLINEAR * largest) continue;
                for (int a = 0; a < n; ++a)
                    if (std::fabs(eigen.eigenvectors()(a, b)) >= 0.3) undetermined.push_back(moving_[kept[a]]);
            }
        }
        // The residuals of a least-squares fit that a bound holds on it carry
        // a misfit, no scatter of the data: their variance names no other
        // parameter. An objective's own rise for one standard error stands.
        if (decomposed && unit > 0.0 && (bound_.empty() || !p_.leastSquares)) {
            const Eigen::VectorXd& mu = eigen.eigenvalues();
            const double largest = std::max(mu.cwiseAbs().maxCoeff(), 1e-300);
            for (int a = 0; a < n; ++a) {
                const int j = moving_[kept[a]];
                if (!scale(j)) continue;
                double logError = 0.0;   // from the changes over a tenth where probed
                if (resolved && singlePrecisionModel()) {
                    logError = std::fabs(rows[a].tenth) * std::sqrt(unit * seen.inverse[a]) /
                               (rows[a].relative ? 1.0 : std::fabs(current_.x[j]));
                } else {
                    double inverse = 0.0;   // (A^-1)_aa of the equilibrated matrix
                    for (int b = 0; b < n; ++b) {
                        const double v = eigen.eigenvectors()(a, b);
                        inverse += v * v / std::max(mu(b), SINGULAR * largest);
                    }
                    logError = std::sqrt(unit * inverse) * s(a) / std::fabs(current_.x[j]);
                }
                if (!(logError <= UNDETERMINED_LOG_ERROR)) undetermined.push_back(j);
            }
        }
        // A minimum the fit would report as determined is walked along the
        // directions a single-precision model's tangent cannot resolve; where
        // that leads lower, the check goes on from there.
        if (resolved && singlePrecisionModel() && undetermined.empty() && bound.empty() &&
            lowerAlongWeak(current_, rows, changes, seen, tangentResolution(p_.precision, precisionSquares()),
                           [this](CheckPoint& q) { q.f = evaluate(q.x, q.r, q.model); },
                           [this](const CheckPoint& from, const CheckPoint& to) { return lowerBeyond(from.f, to.f); }))
            return false;
        // A parameter the objective leaves where a bound put it is held by
        // that bound.
        std::vector<int> free;
        for (int j : undetermined) (atBound(j) ? bound : free).push_back(j);
        for (std::vector<int>* list : {&free, &bound}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        // A scale parameter without an effect at its bound (on it, or so near
        // that the data cannot tell it from it): held there where the
        // objective rises further in, on a plateau where it falls.
        std::vector<int> idle;
        const double cost = oneErrorCost(k);
        auto withoutEffect = [&](int j) {
            return std::find(insensitive_.begin(), insensitive_.end(), j) != insensitive_.end();
        };
        for (std::vector<int>* list : {&bound, &free}) {
            for (auto it = list->begin(); it != list->end();) {
                const int j = *it;
                const bool onBound = list == &bound;
                const double b = nearerBound(j);
                const bool nextToBound = std::fabs(current_.x[j] - b) <= NEXT_TO_BOUND * std::fabs(b);
                if (!scale(j) || (onBound ? !withoutEffect(j) : !nextToBound)) {
                    ++it;
                    continue;
                }
                const AtBound found = probeFromBound(j, b, cost);
                if (found == AtBound::Lower) return false;
                if (found == AtBound::Held) idle.push_back(j);
                if (found == AtBound::Held && !onBound) {
                    bound.push_back(j);
                    it = list->erase(it);
                    continue;
                }
                ++it;
            }
        }
        std::sort(bound.begin(), bound.end());
        std::sort(idle.begin(), idle.end());
        out_.undetermined = free;
        out_.bound = bound;
        out_.idle = idle;
        return true;
    }

    bool firstStep_ = true;
    bool confirming_ = false;   // the local model is measured for the confirmation
    CheckPoint probe_;   // a point probed or tried, its storage kept
    const MinimumCheckProblem& p_;
    MinimumCheckResult& out_;
    int m_;
    CheckPoint current_;
};

}  // namespace

MinimumCheckResult checkMinimum(const MinimumCheckProblem& problem, const std::vector<double>& x0, double f0) {
    MinimumCheckResult result;
    Checker(problem, result).run(x0, f0);
    return result;
}

}  // namespace ivale
