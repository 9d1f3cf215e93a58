// The model in the 2D grid as the tests' own exact solution: the open
// probability (the monitored states' occupancy) of the states switched on,
// by matrix exponentials (Eigen), under the drug-1 profile of a trace slot,
// sharing no code with the program's integration. The rates are the grid's
// free rates in the fit's order (forward then backward rate of each link
// whose states are on), with rates that depend on drug 1 multiplied by its
// concentration. A rate that a loop constraint balances follows the others
// (the product of the rates around the loop is the same both ways round).
#pragma once

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cfloat>
#include <cmath>
#include <string>
#include <unsupported/Eigen/MatrixFunctions>
#include <vector>

#include "model/grid_links.h"
#include "shared/model_state.h"
#include "shared/sim_settings.h"
#include "shared/wavefit_state.h"

namespace ivale::wavefittest {

class ExactGridModel {
public:
    // The model as the grid holds it now; `balanced` the link and direction
    // (from state, to state) a loop constraint sets, 0 0 for none.
    ExactGridModel(int balancedFrom, int balancedTo) : balancedFrom_(balancedFrom), balancedTo_(balancedTo) {
        for (int s = 1; s <= NUM_STATES; ++s)
            if (*stateSwitch[s]) {
                index_[s] = static_cast<int>(states_.size());
                states_.push_back(s);
            }
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            const int a = gridLinks[n].lower, b = gridLinks[n].higher;
            if (!*stateSwitch[a] || !*stateSwitch[b]) continue;
            rates_.push_back({a, b, *gridRateOn[n]});
            rates_.push_back({b, a, *gridRateOff[n]});
        }
        for (const Rate& r : rates_) {
            for (int d = 2; d <= 6; ++d) EXPECT_EQ((*kconc[d])[r.from][r.to], 0) << "only drug 1 is modelled here";
            EXPECT_EQ(kivolt[r.from][r.to], 0) << "no voltage dependence is modelled here";
        }
    }

    struct Rate {
        int from, to;
        double value;
    };
    const std::vector<Rate>& rates() const { return rates_; }
    int count() const { return static_cast<int>(rates_.size()); }
    std::string name(int r) const {
        return "K" + std::to_string(rates_[r].from) + "," + std::to_string(rates_[r].to);
    }
    int find(int from, int to) const {
        for (int r = 0; r < count(); ++r)
            if (rates_[r].from == from && rates_[r].to == to) return r;
        return -1;
    }
    bool balanced(int r) const { return rates_[r].from == balancedFrom_ && rates_[r].to == balancedTo_; }
    // The rates as the grid holds them now.
    std::vector<double> gridRates() const {
        std::vector<double> k;
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            const int a = gridLinks[n].lower, b = gridLinks[n].higher;
            if (!*stateSwitch[a] || !*stateSwitch[b]) continue;
            k.push_back(*gridRateOn[n]);
            k.push_back(*gridRateOff[n]);
        }
        return k;
    }
    // The rates with the balanced one set from the others by the loop
    // through `loop` (states in order around it, the balanced rate's
    // states among them).
    std::vector<double> balance(std::vector<double> k, const std::vector<int>& loop) const {
        if (balancedFrom_ == 0) return k;
        double forward = 1.0, backward = 1.0;
        const int m = static_cast<int>(loop.size());
        for (int i = 0; i < m; ++i) {
            const int a = loop[i], b = loop[(i + 1) % m];
            forward *= a == balancedFrom_ && b == balancedTo_ ? 1.0 : k[find(a, b)];
            backward *= b == balancedFrom_ && a == balancedTo_ ? 1.0 : k[find(b, a)];
        }
        // The balanced rate lies on one way round: it makes both equal.
        bool onForward = false;
        for (int i = 0; i < m; ++i) onForward |= loop[i] == balancedFrom_ && loop[(i + 1) % m] == balancedTo_;
        k[find(balancedFrom_, balancedTo_)] = onForward ? backward / forward : forward / backward;
        return k;
    }

    // The open probability at every sample 0 .. samples - 1 of the drug-1
    // profile `drug1` (held over each sample interval), sample interval dtMs,
    // starting from the start occupancies.
    std::vector<double> openProbability(const std::vector<double>& k, const std::vector<float>& drug1,
                                        double dtMs) const {
        const int n = static_cast<int>(states_.size());
        Eigen::VectorXd p(n);
        for (int i = 0; i < n; ++i) p(i) = f_initialconditions[states_[i]];
        std::vector<double> open(drug1.size());
        Eigen::MatrixXd step;
        for (std::size_t s = 0; s < drug1.size(); ++s) {
            open[s] = 0.0;
            for (int i = 0; i < n; ++i) open[s] += monitoredstate[states_[i]] ? p(i) : 0.0;
            if (s == 0 || drug1[s] != drug1[s - 1]) {
                Eigen::MatrixXd q = Eigen::MatrixXd::Zero(n, n);
                for (int r = 0; r < count(); ++r) {
                    const Rate& rate = rates_[r];
                    const double c = (*kconc[1])[rate.from][rate.to] ? drug1[s] : 1.0;
                    q(index_[rate.from], index_[rate.to]) += k[r] * c;
                }
                for (int i = 0; i < n; ++i) q(i, i) = -q.row(i).sum();
                step = (q.transpose() * (dtMs / 1000.0)).exp();
            }
            p = step * p;
        }
        return open;
    }

private:
    int balancedFrom_ = 0, balancedTo_ = 0;
    std::vector<int> states_;
    int index_[NUM_STATES + 1] = {};
    std::vector<Rate> rates_;
};

}  // namespace ivale::wavefittest
