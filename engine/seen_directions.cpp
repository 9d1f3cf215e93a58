// The directions a fit's data see at their precision (see seen_directions.h).
#include "engine/seen_directions.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cstddef>

namespace ivale {

// Sums the squared model values and scales them by the squared relative precision, never below
// `floor`: model {3, 4} at precision 1e-7 gives 25 × 1e-14 = 2.5e-13, which a floor of 1e-10
// replaces.
double precisionSquaresOf(const std::vector<double>& model, double precision, double floor) {
    double squares = 0.0;
    for (double v : model) squares += v * v;
    return std::max(floor, precision * precision * squares);
}

double tangentResolution(double precision, double precisionSquares) {
    // For precision 1e-6 the step is 3e-3, so a tenth is about 33 steps and the result is 2 × 1111
    // ≈ 2222 times precisionSquares.
    const double step = 3.0 * std::sqrt(precision);
    return 2.0 * (TENTH / step) * (TENTH / step) * precisionSquares;
}

bool measureTenthChanges(const ScoredPoint& at, std::vector<TenthRow>& rows, const Score& score,
                         TenthChanges& changes) {
    const int n = static_cast<int>(rows.size());
    const std::vector<double>& x = at.x;
    const std::vector<double>& r = at.r;
    const std::size_t points = r.size();
    changes.parameters = n;
    // Each call starts afresh, with gram zeroed and one empty column per row, so a false return
    // leaves the columns partly filled.
    changes.gram.assign(static_cast<std::size_t>(n) * n, 0.0);
    changes.columns.assign(n, {});
    ScoredPoint there;
    std::vector<double> difference(points);
    for (int a = 0; a < n; ++a) {
        TenthRow& row = rows[a];
        const double v = x[row.index];
        // A relative row divides or multiplies by 1.1, so v = 2 gives ends 1.818 and 2.2; other
        // rows step TENTH × size each way.
        const double ends[2] = {row.relative ? v / (1.0 + TENTH) : v - TENTH * row.size,
                                row.relative ? v * (1.0 + TENTH) : v + TENTH * row.size};
        const bool room[2] = {ends[0] >= row.lower, ends[1] <= row.upper};
        if (!room[0] && !room[1]) return false;
        // From the lower end to the upper, each end the point itself where
        // it has no room.
        double reached[2] = {v, v};
        // A side with no room contributes the residuals at the point itself, so after the loop
        // below this holds the upper end's residuals minus the lower end's.
        for (std::size_t i = 0; i < points; ++i) difference[i] = (room[1] ? 0.0 : r[i]) - (room[0] ? 0.0 : r[i]);
        for (int side = 0; side < 2; ++side) {
            if (!room[side]) continue;
            // Each side starts from the unmoved point; the score may move there.x, so the end
            // actually reached is read back.
            there.x = x;
            there.x[row.index] = ends[side];
            score(there);
            // An unscorable end, or a different count of residuals, would make the columns
            // incomparable, so the whole measure fails.
            if (!(there.f < HUGE_VAL) || there.r.size() != points) return false;
            reached[side] = there.x[row.index];
            const double sign = side == 1 ? 1.0 : -1.0;
            for (std::size_t i = 0; i < points; ++i) difference[i] += sign * there.r[i];
        }
        // Two sides span two tenths, hence the half: for v = 2 the reached ends give ln(2.2 /
        // 1.818) = 0.19, so the tenth is 0.095.
        const double span = room[0] && room[1] ? 0.5 : 1.0;
        // Ends that the score pulled to the same value leave no scale to measure, so the measure
        // fails.
        if (!(reached[1] > reached[0])) return false;
        row.tenth = span * (row.relative && reached[0] > 0.0 ? std::log(reached[1] / reached[0]) : reached[1] - reached[0]);
        std::vector<float>& column = changes.columns[a];
        column.resize(points);
        // Columns are stored in single precision, but the Gram sums below accumulate in double.
        for (std::size_t i = 0; i < points; ++i) column[i] = static_cast<float>(span * difference[i]);
    }
    // Only the lower triangle is summed, and each entry is mirrored; storage runs column after
    // column (index b × n + a), as Eigen::Map reads it.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b <= a; ++b) {
            double sum = 0.0;
            for (std::size_t i = 0; i < points; ++i)
                sum += static_cast<double>(changes.columns[a][i]) * changes.columns[b][i];
            changes.gram[static_cast<std::size_t>(b) * n + a] = changes.gram[static_cast<std::size_t>(a) * n + b] = sum;
        }
    return true;
}

TenthChanges tangentTenthChanges(const std::vector<double>& tangent, const std::vector<double>& x,
                                 std::vector<TenthRow>& rows) {
    const int n = static_cast<int>(rows.size());
    TenthChanges changes;
    changes.parameters = n;
    changes.gram.assign(static_cast<std::size_t>(n) * n, 0.0);
    std::vector<double> move(n);
    for (int a = 0; a < n; ++a) {
        TenthRow& row = rows[a];
        // A relative row's tenth is in ln units, and its move is the matching first-order change
        // of x (0.5 for x = 5), so J'J in parameter units scales to change per tenth.
        row.tenth = row.relative ? TENTH : TENTH * row.size;
        move[a] = row.relative ? TENTH * x[row.index] : row.tenth;
    }
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const std::size_t ab = static_cast<std::size_t>(b) * n + a;
            // No columns are filled, so lowerAlongWeak declines these changes whenever there are
            // rows.
            changes.gram[ab] = tangent[ab] * move[a] * move[b];
        }
    return changes;
}

std::vector<double> movedAlong(std::vector<double> x, const std::vector<TenthRow>& rows,
                               const std::vector<double>& direction, double t) {
    for (std::size_t a = 0; a < rows.size(); ++a) {
        const TenthRow& row = rows[a];
        const double v = x[row.index];
        // A positive relative row moves multiplicatively, so tenth 0.0953, t = 2 and component 1
        // take v to v × 1.21; zero or negative values move additively. Clamping comes last, so a
        // long step may stop at a bound.
        const double change = t * direction[a] * row.tenth;
        x[row.index] = std::clamp(row.relative && v > 0.0 ? v * std::exp(change) : v + change, row.lower, row.upper);
    }
    return x;
}

namespace {

// The pseudo-inverse of a symmetric matrix, its eigenvalues at or below
// `floor` left out.
Eigen::MatrixXd pseudoInverse(const Eigen::MatrixXd& m, double floor) {
    // With no other rows, the empty matrix is returned as its own inverse.
    if (m.rows() == 0) return m;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(m);
    Eigen::VectorXd inverse = Eigen::VectorXd::Zero(m.rows());
    for (Eigen::Index b = 0; b < m.rows(); ++b)
        if (eigen.eigenvalues()(b) > floor) inverse(b) = 1.0 / eigen.eigenvalues()(b);
    return eigen.eigenvectors() * inverse.asDiagonal() * eigen.eigenvectors().transpose();
}

}  // namespace

SeenDirections seenDirections(const TenthChanges& changes, const std::vector<TenthRow>& rows,
                              double precisionSquares, double weakSquares) {
    SeenDirections found;
    const int n = changes.parameters;
    found.inverse.assign(n, 0.0);
    if (n <= 0 || rows.size() != static_cast<std::size_t>(n) ||
        changes.gram.size() != static_cast<std::size_t>(n) * n)
        return found;
    const Eigen::MatrixXd gram = Eigen::Map<const Eigen::MatrixXd>(changes.gram.data(), n, n);
    std::vector<int> judged, others;
    for (int a = 0; a < n; ++a) (rows[a].judged ? judged : others).push_back(a);
    const int ns = static_cast<int>(judged.size()), no = static_cast<int>(others.size());
    if (ns == 0) return found;
    // The least change the data tell from none: never below the rounding of
    // double precision on the largest change.
    const double precision = std::max(precisionSquares, 1e-28 * std::max(gram.diagonal().maxCoeff(), 0.0));
    Eigen::MatrixXd ss(ns, ns), so(ns, no), oo(no, no);
    for (int a = 0; a < ns; ++a) {
        for (int b = 0; b < ns; ++b) ss(a, b) = gram(judged[a], judged[b]);
        for (int b = 0; b < no; ++b) so(a, b) = gram(judged[a], others[b]);
    }
    for (int a = 0; a < no; ++a)
        for (int b = 0; b < no; ++b) oo(a, b) = gram(others[a], others[b]);
    // The other rows take the values that fit best along each direction.
    const Eigen::MatrixXd follow = -pseudoInverse(oo, precision) * so.transpose();
    const Eigen::MatrixXd schur = ss + so * follow;
    // The matrix is averaged with its transpose so that both triangles agree; the eigenvalues come
    // in increasing order, so the weak directions are listed weakest first.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(0.5 * (schur + schur.transpose()));
    if (eigen.info() != Eigen::Success) return found;
    const Eigen::VectorXd& mu = eigen.eigenvalues();
    const Eigen::MatrixXd& v = eigen.eigenvectors();
    std::vector<char> unseen(n, 0);
    for (int b = 0; b < ns; ++b) {
        // The test is negated so that a NaN eigenvalue also counts as unseen; only judged rows
        // with a component of at least REAL_PART are named.
        if (!(mu(b) > precision)) {
            for (int a = 0; a < ns; ++a)
                if (std::fabs(v(a, b)) >= REAL_PART) unseen[judged[a]] = 1;
        } else if (mu(b) < weakSquares) {
            std::vector<double> direction(n, 0.0);
            const Eigen::VectorXd followed = follow * v.col(b);
            // A weak direction is spread back to all n rows, the judged components from the
            // eigenvector and the others from `follow`, as movedAlong expects.
            for (int a = 0; a < ns; ++a) direction[judged[a]] = v(a, b);
            for (int a = 0; a < no; ++a) direction[others[a]] = followed(a);
            found.weak.push_back(std::move(direction));
        }
        // Each eigenpair adds v²/μ, building the diagonal of S⁻¹; clamping μ at the precision
        // stops an unseen direction from dividing by zero.
        for (int a = 0; a < ns; ++a) found.inverse[judged[a]] += v(a, b) * v(a, b) / std::max(mu(b), precision);
    }
    for (int a = 0; a < n; ++a)
        if (unseen[a]) found.unseen.push_back(a);
    return found;
}

bool lowerAlongWeak(ScoredPoint& current, const std::vector<TenthRow>& rows, const TenthChanges& changes,
                    const SeenDirections& seen, double weakSquares, const Score& score,
                    const std::function<bool(const ScoredPoint& from, const ScoredPoint& to)>& lower) {
    const int n = changes.parameters;
    if (seen.weak.empty() || changes.columns.size() != static_cast<std::size_t>(n)) return false;
    const Eigen::MatrixXd gram = Eigen::Map<const Eigen::MatrixXd>(changes.gram.data(), n, n);
    // Unlike seenDirections, this decomposes the full Gram with no rows eliminated.
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(0.5 * (gram + gram.transpose()));
    if (eigen.info() != Eigen::Success) return false;
    // The Gauss-Newton step of the resolved directions from a point scored
    // near the one measured (its changes taken as measured there), tried
    // after each step along a weak one, and again from where it leads while
    // that lies lower (three times at most).
    auto corrected = [&](ScoredPoint& p) {
        for (int again = 0; again < 3; ++again) {
        Eigen::VectorXd slope(n);
        // This is C'r, the gradient of half the squared residual sum in tenths, using columns
        // measured at the start rather than at p; the shorter length bounds the sum.
        for (int a = 0; a < n; ++a) {
            double sum = 0.0;
            for (std::size_t i = 0; i < p.r.size() && i < changes.columns[a].size(); ++i)
                sum += static_cast<double>(changes.columns[a][i]) * p.r[i];
            slope(a) = sum;
        }
        Eigen::VectorXd step = Eigen::VectorXd::Zero(n);
        for (int b = 0; b < n; ++b) {
            const double mu = eigen.eigenvalues()(b);
            // Only eigenvalues at or above weakSquares that are also positive contribute, so the
            // correction never moves along a weak or unseen direction.
            if (mu >= weakSquares && mu > 0.0) step -= eigen.eigenvectors().col(b) * (eigen.eigenvectors().col(b).dot(slope) / mu);
        }
        ScoredPoint q;
        q.x = movedAlong(p.x, rows, std::vector<double>(step.data(), step.data() + n), 1.0);
        score(q);
        // A correction that does not lower f ends the rounds, leaving p at its last improvement;
        // this compares plain f, not `lower`.
        if (!(q.f < p.f)) return;
        p = std::move(q);
        }
    };
    // Every step is taken from this copy, so t doubles along one ray (±1, 2, 4 … 64 tenths),
    // giving seven tries per sign.
    const ScoredPoint from = current;
    for (const std::vector<double>& direction : seen.weak)
        for (const double sign : {1.0, -1.0}) {
            bool lowered = false;
            for (double t = sign; std::fabs(t) <= 64.0; t *= 2.0) {
                ScoredPoint p;
                p.x = movedAlong(from.x, rows, direction, t);
                score(p);
                if (!(p.f < HUGE_VAL)) break;
                corrected(p);
                // Each candidate must beat the last accepted point under `lower`, so the walk
                // stops at the first rise.
                if (!lower(current, p)) break;
                current = std::move(p);
                lowered = true;
            }
            // The first direction and sign that lowered anything ends the walk; later weak
            // directions are not tried.
            if (lowered) return true;
        }
    return false;
}

}  // namespace ivale
