// Which state of a model each state of a QUB model file is. See qub_model.h.
#include <algorithm>
#include <vector>

#include "files/qub_model.h"

namespace ivale {

namespace {

// The file's states drawn where m draws one state each, no two of them at
// the same place: the file's number of each state of m; empty when the
// positions do not name every state of the file so.
std::vector<int> numbersByPosition(const QubModel& file, const QubModelOut& m) {
    std::vector<int> number(QUB_STATES + 1, 0);
    for (std::size_t k = 0; k < file.states.size(); ++k) {
        int at = 0;
        for (int s = 1; s <= QUB_STATES; ++s) {
            if (m.x[s] != file.states[k].x || m.y[s] != file.states[k].y) continue;
            if (at != 0) return {};   // two states of m drawn there
            at = s;
        }
        if (at == 0 || number[at] != 0) return {};
        number[at] = int(k) + 1;
    }
    return number;
}

// One side of the comparison: states 0 .. n-1 with their rates each way,
// what tells their conductance classes apart, and their connections.
struct Scheme {
    int n = 0;
    float rate[QUB_STATES][QUB_STATES] = {};
    float volt[QUB_STATES][QUB_STATES] = {};
    int ligand[QUB_STATES][QUB_STATES] = {};
    double kind[QUB_STATES] = {};   // states of one class have the same kind
    bool conducts[QUB_STATES] = {};
    int degree[QUB_STATES] = {};
    bool joined(int a, int b) const { return rate[a][b] != 0.0f || rate[b][a] != 0.0f; }
    void countDegrees() {
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                if (a != b && joined(a, b)) ++degree[a];
    }
};

// The file as the import gives it to the rate table (later connection lines
// over earlier ones for the same pair).
Scheme fileScheme(const QubModel& file) {
    Scheme f;
    f.n = int(file.states.size());
    for (int a = 0; a < f.n; ++a) {
        const int key = file.states[std::size_t(a)].key;
        f.kind[a] = key;
        for (const QubClass& c : file.classes)
            if (c.key == key) f.conducts[a] = c.amplitude != 0.0;
    }
    for (const QubConnection& c : file.connections) {
        const int a = c.a - 1, b = c.b - 1;
        f.rate[a][b] = c.rateAB;
        f.volt[a][b] = c.voltAB;
        f.ligand[a][b] = c.ligandAB;
        f.rate[b][a] = c.rateBA;
        f.volt[b][a] = c.voltBA;
        f.ligand[b][a] = c.ligandBA;
    }
    f.countDegrees();
    return f;
}

// The states of m that take part, in order.
Scheme modelScheme(const QubModelOut& m, std::vector<int>& states) {
    const std::vector<int> part = qubStatesTakingPart(m);
    for (int s = 1; s <= QUB_STATES; ++s)
        if (part[s]) states.push_back(s);
    Scheme t;
    t.n = int(states.size());
    for (int a = 0; a < t.n; ++a) {
        const int s = states[std::size_t(a)];
        t.kind[a] = m.conductance[s];
        t.conducts[a] = m.conductance[s] != 0.0f;
        for (int b = 0; b < t.n; ++b) {
            const int u = states[std::size_t(b)];
            t.rate[a][b] = m.rate[s][u];
            t.volt[a][b] = m.volt[s][u];
            t.ligand[a][b] = m.ligand[s][u];
        }
    }
    t.countDegrees();
    return t;
}

// What a fit of the file's states onto the model's must keep.
enum class Level {
    Pairs,   // the pairs of states joined
    Kinds,   // also the direction of each rate, its ligand flag and voltage dependence, the conductance classes
    Rates,   // also the rates and voltage coefficients themselves
};

// Counts the one-to-one fits of the file's states onto the model's, up to
// two (two: at least two, or more trials than a fit may take); `fit` gets
// the first found (file state a is model state fit[a]).
class Fits {
public:
    Fits(const Scheme& file, const Scheme& model, bool classesDrawn, Level level)
        : f_(file), m_(model), classes_(classesDrawn), level_(level), fit_(std::size_t(file.n), -1),
          used_(std::size_t(model.n), false) {
        // The file's states in an order that meets connections early.
        std::vector<bool> placed(std::size_t(f_.n), false);
        for (int root = 0; root < f_.n; ++root) {
            if (placed[std::size_t(root)]) continue;
            placed[std::size_t(root)] = true;
            order_.push_back(root);
            for (std::size_t q = order_.size() - 1; q < order_.size(); ++q)
                for (int b = 0; b < f_.n; ++b)
                    if (!placed[std::size_t(b)] && f_.joined(order_[q], b)) {
                        placed[std::size_t(b)] = true;
                        order_.push_back(b);
                    }
        }
    }
    int count(std::vector<int>& first) {
        found_ = 0;
        trials_ = 0;
        search(0);
        first = first_;
        return found_;
    }

private:
    static constexpr long kMostTrials = 500000;

    bool statesFit(int a, int s) const {
        if (f_.degree[a] != m_.degree[s]) return false;
        return level_ == Level::Pairs || !classes_ || f_.conducts[a] == m_.conducts[s];
    }
    bool directionFits(int a, int b, int s, int t) const {
        if (level_ == Level::Pairs) return true;
        if ((f_.rate[a][b] != 0.0f) != (m_.rate[s][t] != 0.0f) || (f_.ligand[a][b] != 0) != (m_.ligand[s][t] != 0) ||
            (f_.volt[a][b] != 0.0f) != (m_.volt[s][t] != 0.0f))
            return false;
        return level_ != Level::Rates || (f_.rate[a][b] == m_.rate[s][t] && f_.volt[a][b] == m_.volt[s][t]);
    }
    bool pairFits(int a, int b, int s, int t) const {
        if (f_.joined(a, b) != m_.joined(s, t)) return false;
        if (level_ != Level::Pairs && (f_.kind[a] == f_.kind[b]) != (m_.kind[s] == m_.kind[t])) return false;
        return directionFits(a, b, s, t) && directionFits(b, a, t, s);
    }
    void search(std::size_t depth) {
        if (found_ >= 2) return;
        if (++trials_ > kMostTrials) {
            found_ = 2;
            return;
        }
        if (depth == order_.size()) {
            if (found_++ == 0) first_ = fit_;
            return;
        }
        const int a = order_[depth];
        for (int s = 0; s < m_.n && found_ < 2; ++s) {
            if (used_[std::size_t(s)] || !statesFit(a, s)) continue;
            bool fits = true;
            for (std::size_t q = 0; fits && q < depth; ++q)
                fits = pairFits(a, order_[q], s, fit_[std::size_t(order_[q])]);
            if (!fits) continue;
            fit_[std::size_t(a)] = s;
            used_[std::size_t(s)] = true;
            search(depth + 1);
            used_[std::size_t(s)] = false;
            fit_[std::size_t(a)] = -1;
        }
    }

    const Scheme& f_;
    const Scheme& m_;
    bool classes_;
    Level level_;
    std::vector<int> order_, fit_, first_;
    std::vector<bool> used_;
    int found_ = 0;
    long trials_ = 0;
};

}  // namespace

QubStateMatch matchQubStates(const QubModel& file, const QubModelOut& m) {
    QubStateMatch match;
    if (std::vector<int> number = numbersByPosition(file, m); !number.empty()) {
        match.how = QubStatesKnown::ByPosition;
        match.number = number;
        return match;
    }
    std::vector<int> states;
    const Scheme model = modelScheme(m, states);
    const Scheme fromFile = fileScheme(file);
    if (fromFile.n != model.n || model.n == 0) return match;
    // Amplitudes tell conducting states only where the export had a drive.
    const bool classesDrawn = m.drive != 0.0;
    std::vector<int> fit;
    int fits = Fits(fromFile, model, classesDrawn, Level::Pairs).count(fit);
    if (fits == 0) return match;
    for (Level level : {Level::Kinds, Level::Rates}) {
        if (fits == 1) break;
        fits = Fits(fromFile, model, classesDrawn, level).count(fit);
        if (fits == 0) {
            match.how = QubStatesKnown::SeveralWays;
            return match;
        }
    }
    if (fits != 1) {
        match.how = QubStatesKnown::SeveralWays;
        return match;
    }
    match.how = QubStatesKnown::ByConnections;
    for (int a = 0; a < fromFile.n; ++a) match.number[std::size_t(states[std::size_t(fit[std::size_t(a)])])] = a + 1;
    return match;
}

}  // namespace ivale
