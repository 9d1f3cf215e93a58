// Test helper: a QUB model file with its states listed in another order.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "files/qub_model.h"

namespace ivale::testing {

// The text of `w` with line k of its states holding the state line of its
// state order[k - 1], and every connection naming the states by these new
// numbers: the same model, listed in another order. With `positions` false
// every state is drawn at 0 0; `rates` scales every rate of the file.
inline std::string reorderedQubText(const QubModel& w, const std::vector<int>& order, bool positions,
                                    float rates = 1.0f) {
    std::vector<int> newNumber(order.size() + 1);
    for (std::size_t k = 0; k < order.size(); ++k) newNumber[std::size_t(order[k])] = int(k) + 1;
    std::ostringstream out;
    out.precision(9);
    out << w.channels << " Number of Channels\n" << w.classes.size() << " Number of Classes\nAmp Sd Color\n";
    for (const QubClass& c : w.classes) out << c.amplitude << " 1 " << c.key << "\n";
    out << w.states.size() << " Number of States\nPr Color x y\n";
    for (int old : order) {
        const QubState& st = w.states[std::size_t(old - 1)];
        out << st.occupancy << " " << st.key << " " << (positions ? st.x : 0) << " " << (positions ? st.y : 0) << "\n";
    }
    out << w.connections.size() << " Number of Connections\n";
    for (const QubConnection& c : w.connections)
        out << newNumber[std::size_t(c.a)] << " " << newNumber[std::size_t(c.b)] << " " << c.rateAB * rates << " "
            << c.voltAB << " " << c.ligandAB << " " << c.rateBA * rates << " " << c.voltBA << " " << c.ligandBA
            << "\n";
    return out.str();
}

}  // namespace ivale::testing
