// QUB model files on their own (no panels): every field one number as a
// whole, numbers written so that they read back exactly, and the states of
// a file told apart from what the file says of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "files/qub_model.h"
#include "tests/files/qub_reorder.h"
#include "tests/temp_folder.h"

namespace ivale {
namespace {

using testing::readText;

// A two-state file: line 4 is its class line, lines 7 and 8 its state lines,
// line 10 its connection line.
const std::string GOOD =
    "1 Number of Channels\n1 Number of Classes\nAmp Sd Color\n1.0 1.0 0\n2 Number of States\nPr Color x y\n"
    "1.0 0 10 20\n0.0 0 30 20\n1 Number of Connections\n1 2 10.0 0.0 0 20.0 0.0 0\n";

std::string replaced(const std::string& text, const std::string& from, const std::string& to) {
    std::string t = text;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
}

// A damaged class, state or connection line is read as written or refused
// naming its line (and, for a field, the field); no value goes to another
// field, and no rate below 0 is taken.
TEST(QubModelFile, EachFieldIsOneNumberAsAWhole) {
    testing::TempFolder tmp;
    struct Case {
        const char* name;
        std::string from, to;
        long line;                // refused at this line; 0: read
        const char* says;         // part of the refusal
    };
    const Case cases[] = {
        // another tool writing its ligand flags as reals: read as written
        {"ligand 1.0", "1 2 10.0 0.0 0 20.0 0.0 0", "1 2 3000.000000 0.000000 1.0 15.000000 0.000000 0", 0, ""},
        {"key and positions 0.0", "0.0 0 30 20", "0.0 0.0 30.0 2e1", 0, ""},
        {"more digits and exponents", "1 2 10.0 0.0 0 20.0 0.0 0", "1 2 3.000000000000000000001e3 0 1 1.5E1 -0e0 0",
         0, ""},
        {"CR LF", "\n", "\r\n", 0, ""},
        {"byte-order mark", "1 Number of Channels", "\xEF\xBB\xBF" "1 Number of Channels", 0, ""},
        {"1.5.5 amplitude", "1.0 1.0 0", "1.5.5 0", 4, "does not hold a class"},
        {"1.5.5 in three fields", "1.0 1.0 0", "1.5.5 1.0 0", 4, "the amplitude (field 1) is \"1.5.5\", not a number"},
        {"1.5.5 occupancy", "0.0 0 30 20", "1.5.5 0 30 20", 8, "start occupancy (field 1)"},
        {"half a state", "1 2 10.0", "1.5 2 10.0", 10, "first state (field 1) is \"1.5\", not a whole number"},
        {"ligand 1.5", "1 2 10.0 0.0 0 20.0", "1 2 10.0 0.0 1.5 20.0", 10, "ligand flag from the first state"},
        {"ligand 3.5e38", "1 2 10.0 0.0 0 20.0", "1 2 10.0 0.0 3.5e38 20.0", 10,
         "ligand flag from the first state to the second (field 5) is \"3.5e38\", not a whole number from"},
        {"rate beyond a float", "1 2 10.0", "1 2 3.5e38", 10, "not a finite number"},
        {"rate below a float", "1 2 10.0", "1 2 1e-50", 10, "too small"},
        {"rate exponent beyond a double", "1 2 10.0", "1 2 1e400", 10, "not a finite number"},
        {"rate 2,5", "1 2 10.0", "1 2 2,5", 10, "rate from the first state to the second (field 3) is \"2,5\""},
        {"rate 2.5x", "1 2 10.0", "1 2 2.5x", 10, "not a number"},
        // no rate is negative, either way; a voltage coefficient may be, and
        // a rate of -0 is 0
        {"rate -250", "1 2 10.0", "1 2 -250", 10,
         "rate from the first state to the second (field 3) is \"-250\", below 0"},
        {"rate back -1e-3", "0 20.0 0.0 0", "0 -1e-3 0.0 0", 10,
         "rate from the second state to the first (field 6) is \"-1e-3\", below 0"},
        {"voltage coefficient -0.5, rate -0", "1 2 10.0 0.0 0 20.0 0.0 0", "1 2 -0 -0.5 0 20.0 0.0 0", 0, ""},
        {"key 1.0.0", "0.0 0 30 20", "0.0 1.0.0 30 20", 8, "class key (field 2)"},
        {"x 0x10", "0.0 0 30 20", "0.0 0 0x10 20", 8, "x position (field 3)"},
        {"a field more", "1 2 10.0 0.0 0 20.0 0.0 0", "1 2 10.0 0.0 0 20.0 0.0 0 7", 10, "holds more than a connection"},
        {"a field less", "1 2 10.0 0.0 0 20.0 0.0 0", "1 2 10.0 0.0 0 20.0 0.0", 10, "does not hold a connection"},
        {"count 2.5", "2 Number of States", "2.5 Number of States", 5, "does not hold the number of states"},
        {"count 2.0", "2 Number of States", "2.0 Number of States", 0, ""},
        // a record more than its count: refused where the count or the
        // constraints should begin, not read as a count of 0 or left unread
        {"a state line more", "0.0 0 30 20\n", "0.0 0 30 20\n0.0 0 50 20\n", 9,
         "does not hold the number of connections"},
        {"a connection line more", "0 20.0 0.0 0\n", "0 20.0 0.0 0\n2 1 5.0 0.0 0 6.0 0.0 0\n", 11,
         "more connection lines than its count of 1"},
        {"constraints after the connections", "0 20.0 0.0 0\n",
         "0 20.0 0.0 0\n0 Number of Constrain Parameters\nitype->0:fix a  1:scale a\n", 0, ""},
        {"no line end", "", "", 10, "has no line end"},   // the last line is cut below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.from.empty() || c.from == "\n" ? GOOD : replaced(GOOD, c.from, c.to);
        if (std::string(c.name) == "CR LF") {
            std::string crlf;
            for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            text = crlf;
        }
        if (std::string(c.name) == "no line end") text.pop_back();
        QubModel m;
        const ReadResult r = readQubModel(tmp.writeText("m.mdl", text), m);
        if (c.line == 0) {
            EXPECT_TRUE(r) << r.refusal.text;
            continue;
        }
        EXPECT_FALSE(r);
        EXPECT_EQ(r.damagedLines, std::vector<long long>{c.line});
        EXPECT_NE(r.refusal.text.find("line " + std::to_string(c.line)), std::string::npos) << r.refusal.text;
        EXPECT_NE(r.refusal.text.find(c.says), std::string::npos) << r.refusal.text;
        EXPECT_TRUE(m.states.empty() && m.connections.empty());
    }

    // the values of the lines read as written
    QubModel m;
    ASSERT_TRUE(readQubModel(tmp.writeText("m.mdl", replaced(GOOD, "1 2 10.0 0.0 0 20.0 0.0 0",
                                                             "1 2 3000.000000 0.000000 1.0 15.000000 0.000000 0")),
                             m));
    ASSERT_EQ(m.connections.size(), 1u);
    const QubConnection& k = m.connections[0];
    EXPECT_EQ(k.rateAB, 3000.0f);
    EXPECT_EQ(k.voltAB, 0.0f);
    EXPECT_EQ(k.ligandAB, 1);
    EXPECT_EQ(k.rateBA, 15.0f);
    EXPECT_EQ(k.voltBA, 0.0f);
    EXPECT_EQ(k.ligandBA, 0);
    ASSERT_TRUE(readQubModel(tmp.writeText("m.mdl", replaced(GOOD, "1 2 10.0 0.0 0 20.0 0.0 0",
                                                             "1 2 3.000000000000000000001e3 0 1 1.5E1 -0e0 0")),
                             m));
    EXPECT_EQ(m.connections[0].rateAB, 3000.0f);
    EXPECT_EQ(m.connections[0].rateBA, 15.0f);
    ASSERT_TRUE(readQubModel(tmp.writeText("m.mdl", replaced(GOOD, "0.0 0 30 20", "0.0 0.0 30.0 2e1")), m));
    EXPECT_EQ(m.states[1].x, 30);
    EXPECT_EQ(m.states[1].y, 20);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Small rates, occupancies and conductances read back as the very floats
// written; values six decimals hold are written as before.
TEST(QubModelFile, NumbersReadBackAsTheValuesWritten) {
    testing::TempFolder tmp;
    QubModelOut m;
    m.channels = 1;
    m.drive = -60.0;
    m.conductance[3] = 0.1234567f;
    m.occupancy[1] = 1.0f / 3.0f;
    m.occupancy[2] = 2.0f / 3.0f;
    const float rates[][4] = {{1, 2, 9.72e-5f, 1.234567e-5f}, {2, 3, 100.5f, 3.0e9f}, {1, 3, 1.0e-30f, 0.0f}};
    for (const auto& r : rates) {
        m.rate[int(r[0])][int(r[1])] = r[2];
        m.rate[int(r[1])][int(r[0])] = r[3];
    }
    m.volt[2][3] = 0.123456789f;
    const std::string path = tmp.path("small.mdl");
    ASSERT_TRUE(writeQubModel(path, m));
    const std::vector<std::string> lines = linesOf(readText(path));
    EXPECT_EQ(lines[3], "0.000000 1.000000 0");
    EXPECT_EQ(lines[11], "1 2 9.72e-05 0.000000 0 1.234567e-05 0.000000 0 ");
    EXPECT_EQ(lines[12], "1 3 1e-30 0.000000 0 0.000000 0.000000 0 ");
    EXPECT_EQ(lines[13], "2 3 100.500000 0.12345679 0 3000000000.000000 0.000000 0 ");

    QubModel back;
    ASSERT_TRUE(readQubModel(path, back));
    EXPECT_EQ(back.states[0].occupancy, m.occupancy[1]);
    EXPECT_EQ(back.states[1].occupancy, m.occupancy[2]);
    for (const QubConnection& c : back.connections) {
        EXPECT_EQ(c.rateAB, m.rate[c.a][c.b]) << c.a << "," << c.b;
        EXPECT_EQ(c.rateBA, m.rate[c.b][c.a]) << c.a << "," << c.b;
        EXPECT_EQ(c.voltAB, m.volt[c.a][c.b]) << c.a << "," << c.b;
    }
    // the conductance as the import computes it from the amplitude
    const QubClass& open = back.classes[1];
    EXPECT_EQ(back.states[2].key, open.key);
    EXPECT_EQ(float(std::fabs(1000.0 * open.amplitude / m.drive)), 0.1234567f);
}

// ---------------------------------------------------------------- states

// A scheme as the export writes it: states at grid positions, rates.
struct Scheme {
    QubModelOut m;
    explicit Scheme(std::initializer_list<int> open) {
        for (int s = 1; s <= QUB_STATES; ++s) {
            m.x[s] = 10 + 20 * ((s - 1) % 5);
            m.y[s] = 20 + 20 * ((s - 1) / 5);
        }
        m.drive = -60.0;
        for (int s : open) m.conductance[s] = 20.0f;
    }
    void link(int i, int j, float ij, float ji, int ligand = 0) {
        m.rate[i][j] = ij;
        m.rate[j][i] = ji;
        m.ligand[i][j] = ligand;
    }
};

// The file of `s` as written, with its states listed in `order`.
std::string reordered(const QubModelOut& s, const std::vector<int>& order, bool positions, float rates = 1.0f) {
    testing::TempFolder tmp;
    const std::string path = tmp.path("w.mdl");
    EXPECT_TRUE(writeQubModel(path, s));
    QubModel w;
    EXPECT_TRUE(readQubModel(path, w));
    return testing::reorderedQubText(w, order, positions, rates);
}

QubStateMatch matchText(const std::string& text, const QubModelOut& m) {
    testing::TempFolder tmp;
    QubModel file;
    EXPECT_TRUE(readQubModel(tmp.writeText("r.mdl", text), file));
    return matchQubStates(file, m);
}

// Listed in any order, the states of a file are those of the model when
// their positions say so, or else when the connections (with what they
// carry) fit the model's states one way only; where they fit several ways
// the states are not known.
TEST(QubModelFile, StatesListedInAnotherOrderAreKnownByWhatTheFileSaysOfThem) {
    // the chain C1 - C2 - O on grid states 1 2 3
    Scheme chain({3});
    chain.link(1, 2, 500.0f, 300.0f, 1);
    chain.link(2, 3, 50.0f, 20.0f);
    // a ladder of six states, closed above (1 2 3) and open below (6 7 8)
    Scheme ladder({6, 7, 8});
    for (auto [i, j, ij, ji] : {std::tuple{1, 2, 200.0f, 30.0f}, std::tuple{2, 3, 100.0f, 60.0f},
                                std::tuple{6, 7, 210.0f, 31.0f}, std::tuple{7, 8, 105.0f, 62.0f},
                                std::tuple{1, 6, 1000.0f, 5.0f}, std::tuple{2, 7, 1100.0f, 6.0f},
                                std::tuple{3, 8, 1200.0f, 7.0f}})
        ladder.link(i, j, ij, ji);
    // a chain C - O - C, symmetric but for its rates
    Scheme symmetric({2});
    symmetric.link(1, 2, 100.0f, 10.0f);
    symmetric.link(3, 2, 200.0f, 20.0f);

    struct Case {
        const char* name;
        const QubModelOut& model;
        std::vector<int> order;   // file line k holds the written state order[k-1]
        bool positions;
        float rates;
        QubStatesKnown how;
    };
    const Case cases[] = {
        {"chain as written", chain.m, {1, 2, 3}, true, 1.0f, QubStatesKnown::ByPosition},
        {"chain reversed", chain.m, {3, 2, 1}, true, 1.0f, QubStatesKnown::ByPosition},
        {"chain reversed, no positions", chain.m, {3, 2, 1}, false, 1.0f, QubStatesKnown::ByConnections},
        {"chain reversed, no positions, other rates", chain.m, {3, 2, 1}, false, 2.0f, QubStatesKnown::ByConnections},
        {"ladder reversed", ladder.m, {6, 5, 4, 3, 2, 1}, true, 1.0f, QubStatesKnown::ByPosition},
        {"ladder shuffled", ladder.m, {4, 1, 6, 2, 5, 3}, true, 1.0f, QubStatesKnown::ByPosition},
        {"ladder reversed, no positions", ladder.m, {6, 5, 4, 3, 2, 1}, false, 1.0f, QubStatesKnown::ByConnections},
        {"ladder shuffled, no positions", ladder.m, {2, 5, 3, 6, 1, 4}, false, 1.0f, QubStatesKnown::ByConnections},
        {"ladder, no positions, other rates", ladder.m, {3, 2, 1, 6, 5, 4}, false, 3.0f, QubStatesKnown::SeveralWays},
        {"symmetric, no positions", symmetric.m, {3, 2, 1}, false, 1.0f, QubStatesKnown::ByConnections},
        {"symmetric, no positions, other rates", symmetric.m, {3, 2, 1}, false, 2.0f, QubStatesKnown::SeveralWays},
        {"symmetric reversed", symmetric.m, {3, 2, 1}, true, 2.0f, QubStatesKnown::ByPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QubStateMatch match = matchText(reordered(c.model, c.order, c.positions, c.rates), c.model);
        EXPECT_EQ(int(match.how), int(c.how));
        // the written states (numbered 1, 2, ... as the export numbers them)
        // and the states of the model that take part
        std::vector<int> states;
        for (int s = 1; s <= QUB_STATES; ++s)
            if (qubStatesTakingPart(c.model)[std::size_t(s)]) states.push_back(s);
        for (std::size_t k = 0; k < c.order.size(); ++k) {
            const int model = states[std::size_t(c.order[k] - 1)];
            EXPECT_EQ(match.number[std::size_t(model)], match.known() ? int(k) + 1 : 0) << "state " << model;
        }
    }
    // the symmetric chain drawn nowhere, with the rates of the model: its
    // rates are symmetric too, so it still fits two ways
    Scheme even({2});
    even.link(1, 2, 100.0f, 10.0f);
    even.link(3, 2, 100.0f, 10.0f);
    EXPECT_EQ(int(matchText(reordered(even.m, {3, 2, 1}, false), even.m).how), int(QubStatesKnown::SeveralWays));
    // twenty states joined alike, each to every other or all to one: the
    // fits are many, and found to be so at once
    Scheme all({}), star({});
    for (int i = 1; i <= QUB_STATES; ++i) {
        for (int j = i + 1; j <= QUB_STATES; ++j) all.link(i, j, 10.0f, 10.0f);
        if (i > 1) star.link(1, i, 10.0f, 20.0f);
    }
    std::vector<int> backwards;
    for (int k = QUB_STATES; k >= 1; --k) backwards.push_back(k);
    for (const QubModelOut* m : {&all.m, &star.m})
        for (float rates : {1.0f, 2.0f})
            EXPECT_EQ(int(matchText(reordered(*m, backwards, false, rates), *m).how), int(QubStatesKnown::SeveralWays));
    // another scheme: not the model's states
    EXPECT_EQ(int(matchText(reordered(ladder.m, {1, 2, 3, 4, 5, 6}, false), chain.m).how),
              int(QubStatesKnown::NotTheModels));
}

}  // namespace
}  // namespace ivale
