// Q matrix: relaxation time constants and equilibrium occupancies, on the Q
// panel and silently for a run that starts from equilibrium.
#include <unistd.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>

#include "core/q_panel.h"
#include "engine/allocators.h"
#include "engine/eigenvalues.h"
#include "core/simulation_run.h"
#include "model_uir.h"
#include "tests/engine/stiff_schemes.h"
#include "tests/core/simulation/engine_fixture.h"

namespace ivale::enginetest {
namespace {

std::vector<std::string> resultLines() {
    int n = 0;
    ui::getNumTextBoxLines(panelHandleQ, QMATRIX_RESULTS, n);
    std::vector<std::string> lines(n);
    for (int i = 0; i < n; ++i) ui::getTextBoxLine(panelHandleQ, QMATRIX_RESULTS, i, lines[i]);
    return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class QMatrix : public EngineTest {
protected:
    // A fixed-step run of 10 samples asked to start from equilibrium, with
    // every channel in state 1 as set: the texts of the warnings it gave.
    static std::vector<std::string> runFromEquilibriumWarnings() {
        CALCEQUILPROB = 1;
        i_IntegrateMonteCarlo = 0;
        f_initialconditions[1] = 1.0f;
        ui::test::clearPopups();
        fourstate(10);
        std::vector<std::string> warnings;
        for (const auto& p : ui::test::popups())
            if (p.title == "! Warning") warnings.push_back(p.text);
        return warnings;
    }
};

TEST_F(QMatrix, ThreeStateChainOnThePanel) {
    // C1 - C2 - O in the grid form: k12 2000, k21 1000, k23 500, k32 250 /s.
    gridLink(1, 2, 2000.0, 1000.0);
    gridLink(2, 3, 500.0, 250.0);
    EXPECT_EQ(SolveQ(1, 1), 0);
    EXPECT_NEAR(q_probabilities[1], 1.0 / 7.0, 1e-6);
    EXPECT_NEAR(q_probabilities[2], 2.0 / 7.0, 1e-6);
    EXPECT_NEAR(q_probabilities[3], 4.0 / 7.0, 1e-6);
    const auto lines = resultLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Relaxation time constants");
    int taus = 0;
    bool slow = false, fast = false;
    for (const auto& l : lines) {
        if (l.find("Tau(") == std::string::npos) continue;
        ++taus;
        int index = 0;
        double tau = 0.0;
        ASSERT_EQ(std::sscanf(l.c_str(), "    Tau(%d)=%lf ms", &index, &tau), 2) << l;
        slow |= std::fabs(tau - 1.83072) < 1e-5;  // 1.830725 to six places
        fast |= std::fabs(tau - 0.312132) < 5e-7;
    }
    EXPECT_EQ(taus, 2);  // the equilibrium's zero eigenvalue has no time constant
    EXPECT_TRUE(slow);
    EXPECT_TRUE(fast);
    EXPECT_TRUE(hasLine(lines, "Equilibrium Probabilities"));
    EXPECT_TRUE(hasLine(lines, "    5.71e-01 State 3 probability  "));
    int dimmed = 1;
    ui::getCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);

    // The insert button copies them into the start occupancies.
    f_initialconditions[3] = 0.0f;
    ui::test::fireEvent(panelHandleQ, QMATRIX_INSERT, ui::EVENT_COMMIT);
    EXPECT_EQ(f_initialconditions[3], q_probabilities[3]);
}

TEST_F(QMatrix, TwoStateSchemeAndSilentCall) {
    gridLink(1, 2, 300.0, 100.0);
    EXPECT_EQ(SolveQ(0, 1), 0);
    EXPECT_NEAR(q_probabilities[1], 0.25, 1e-7);
    EXPECT_NEAR(q_probabilities[2], 0.75, 1e-7);
    double timeBox = 0.0;
    int sampleBox = 0;
    ui::getCtrlVal(panelHandleQ, QMATRIX_TIME, timeBox);
    ui::getCtrlVal(panelHandleQ, QMATRIX_SAMPLE, sampleBox);
    EXPECT_EQ(sampleBox, 1);
    EXPECT_NEAR(timeBox, 0.01, 1e-9);
}

TEST_F(QMatrix, StatesThatTakePart) {
    // Table form: state 4 has exits but nothing leads into it; a drug-gated
    // rate at zero concentration still makes its target take part.
    i_ModelInterface = 0;
    Tk[1][2] = 100.0f;
    Tk[2][1] = 100.0f;
    Tk[4][1] = 50.0f;
    Tk[1][3] = 10.0f;
    Tkc2[1][3] = 1;
    Tk[3][1] = 10.0f;
    SolveQ(0, 1);
    const QSolution& s = lastQSolution();
    EXPECT_EQ(TkiSonoff[4], 0);
    EXPECT_EQ(TkiSonoff[3], 1);
    EXPECT_EQ(s.n, 3);
    EXPECT_EQ(q_probabilities[4], 0.0f);
    EXPECT_EQ(q_probabilities[3], 0.0f);  // unreachable without the drug
    EXPECT_NEAR(q_probabilities[1], 0.5, 1e-7);
}

TEST_F(QMatrix, SeparateClosedGroupsAreReportedNotSolved) {
    gridLink(1, 2, 100.0, 200.0);
    gridLink(4, 5, 300.0, 400.0);
    const int status = SolveQ(1, 1);
    EXPECT_TRUE(status & SOLVEQ_NOT_UNIQUE);
    for (int s = 1; s <= NUM_STATES; ++s) EXPECT_EQ(q_probabilities[s], 0.0f);
    const auto lines = resultLines();
    bool said = false;
    for (const auto& l : lines) said |= l.find("Not unique") != std::string::npos;
    EXPECT_TRUE(said);
    int dimmed = 0;
    ui::getCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);

    // A run asked to start from equilibrium keeps the start occupancies as set.
    EXPECT_EQ(runFromEquilibriumWarnings().size(), 1u);
    EXPECT_EQ(y[1][1], 1.0f);
}

TEST_F(QMatrix, AbsorbingStateIsTheUniqueEquilibrium) {
    gridLink(1, 2, 100.0, 0.0);
    gridLink(2, 3, 50.0, 0.0);
    EXPECT_EQ(SolveQ(0, 1), 0);
    EXPECT_NEAR(q_probabilities[3], 1.0, 1e-7);
    EXPECT_EQ(q_probabilities[1], 0.0f);
}

TEST_F(QMatrix, SmallOccupanciesAreKeptAndTheOthersNotShifted) {
    // A resting open probability of a few in a million: a (1 -> 2) 0.004 /s,
    // b (2 -> 1) 1000 /s, then 2 -> 3 2 /s and back 3000 /s.
    gridLink(1, 2, 0.004, 1000.0);
    gridLink(2, 3, 2.0, 3000.0);
    EXPECT_EQ(SolveQ(1, 1), 0);
    const double p2 = 4e-6, p3 = p2 * 2.0 / 3000.0, total = 1.0 + p2 + p3;
    const QSolution& s = lastQSolution();
    ASSERT_EQ(s.n, 3);
    EXPECT_NEAR(s.p[1], 1.0 / total, 1e-12);
    // Single-precision rates: 0.004 is stored 5e-8 high.
    EXPECT_NEAR(s.p[2], p2 / total, 1e-7 * p2);
    EXPECT_NEAR(s.p[3], p3 / total, 1e-7 * p3);
    EXPECT_NEAR(q_probabilities[2], p2 / total, 1e-6 * p2);
    EXPECT_TRUE(hasLine(resultLines(), "    4.00e-06 State 2 probability  "));
}

TEST_F(QMatrix, RunStartsFromEquilibrium) {
    gridLink(1, 2, 300.0, 100.0);
    CALCEQUILPROB = 1;
    i_IntegrateMonteCarlo = 0;
    f_initialconditions[1] = 1.0f;
    fourstate(100);
    EXPECT_NEAR(y[2][1], 0.75, 1e-7);
    EXPECT_NEAR(y[2][101], 0.75, 1e-6);  // stays at equilibrium
}

TEST_F(QMatrix, StiffSchemeOnThePanelAndAsTheStartOfARun) {
    // A one-way cycle of 20 states with rates from 1e-2 to 1e6 /s in the
    // table form: the panel's equilibrium equals the null space of Q, and a
    // run that starts from equilibrium starts from it.
    using namespace stifftest;
    const std::vector<SchemeRate> rates = stiffScheme(SchemeKind::OneWayCycle, 3);
    i_ModelInterface = 0;
    for (const SchemeRate& r : rates) Tk[r.from][r.to] = r.rate;
    const Eigen::VectorXd reference = nullSpaceEquilibrium(qOf(rates));
    ASSERT_EQ(reference.size(), SCHEME_STATES);
    EXPECT_EQ(SolveQ(1, 1), 0);
    const QSolution& s = lastQSolution();
    ASSERT_EQ(s.n, SCHEME_STATES);
    EXPECT_LE(worstRelativeError(std::vector<double>(s.p.begin() + 1, s.p.end()), reference, 1e-5), 1e-9);

    CALCEQUILPROB = 1;
    i_IntegrateMonteCarlo = 0;
    fourstate(10);
    for (int i = 0; i < SCHEME_STATES; ++i) {
        if (reference(i) > 1e-5) {
            EXPECT_NEAR(y[i + 1][1], reference(i), 1e-7 * reference(i)) << "state " << i + 1;
        }
    }
}

TEST_F(QMatrix, RandomTwentyStateModelAgainstEigen) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> logRate(0.0, 5.0);
    const int n = 20;
    i_ModelInterface = 0;
    Eigen::MatrixXd q = Eigen::MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j) {
                const float rate = static_cast<float>(std::pow(10.0, logRate(rng)));
                Tk[i + 1][j + 1] = rate;
                q(i, j) = rate;
            }
    for (int i = 0; i < n; ++i) q(i, i) = -q.row(i).sum();
    SolveQ(0, 1);
    const QSolution& s = lastQSolution();
    ASSERT_EQ(s.n, n);
    EXPECT_EQ(s.eigenvaluesMissing, 0);
    // Equilibrium: the null vector of Q^T, normalised.
    Eigen::FullPivLU<Eigen::MatrixXd> lu(q.transpose());
    Eigen::VectorXd p = lu.kernel().col(0);
    p /= p.sum();
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(s.p[i + 1], p(i), 1e-9 * p(i));
        EXPECT_NEAR(q_probabilities[i + 1], p(i), 1e-6 * p(i));
    }
    // Eigenvalues: the same set.
    Eigen::EigenSolver<Eigen::MatrixXd> es(q, false);
    std::vector<double> ours(s.wr.begin() + 1, s.wr.end()), ref;
    for (int i = 0; i < n; ++i) ref.push_back(es.eigenvalues()(i).real());
    std::sort(ours.begin(), ours.end());
    std::sort(ref.begin(), ref.end());
    const double scale = q.cwiseAbs().maxCoeff();
    for (int i = 0; i < n; ++i) EXPECT_NEAR(ours[i], ref[i], 1e-9 * scale);
}

// A table with a rate below 0 or a rate from a state to itself is no rate
// matrix and has no equilibrium: the panel gives the least-squares solution
// of p Q = 0, sum p = 1 as it is (below 0 where it is), names the rate and
// says so; nothing of it can be inserted as start occupancies, and a run
// from equilibrium starts from the start occupancies as set, with a warning.
TEST_F(QMatrix, ATableThatIsNoRateMatrixGetsItsLeastSquaresSolutionAndSaysWhy) {
    i_ModelInterface = 0;
    // 1 -> 2 100, 1 -> 3 100, 2 -> 3 -300, 3 -> 1 100: p Q = 0 holds exactly
    // for (3/8, -1/8, 3/4) (all three 0 once values below 0 are dropped).
    Tk[1][2] = 100.0f;
    Tk[1][3] = 100.0f;
    Tk[2][3] = -300.0f;
    Tk[3][1] = 100.0f;
    EXPECT_EQ(SolveQ(1, 1), SOLVEQ_NOT_RATE_MATRIX);
    EXPECT_NEAR(q_probabilities[1], 0.375, 1e-6);
    EXPECT_NEAR(q_probabilities[2], -0.125, 1e-6);
    EXPECT_NEAR(q_probabilities[3], 0.75, 1e-6);
    auto lines = resultLines();
    EXPECT_TRUE(hasLine(lines, "    No equilibrium: the rate from state 2 to state 3 is -300 /s, below 0, so this is no "
                               "rate matrix."));
    EXPECT_TRUE(hasLine(lines, "    -1.25e-01 State 2 probability  "));
    int dimmed = 0;
    ui::getCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);

    // A rate from a state to itself: no exact solution; the least squares
    // of Eigen's own, scaled to sum 1.
    Tk[2][3] = 0.0f;
    Tk[2][1] = 200.0f;
    Tk[2][2] = 50.0f;
    EXPECT_EQ(SolveQ(1, 1), SOLVEQ_NOT_RATE_MATRIX);
    Eigen::Matrix3d q;
    q << -200.0, 100.0, 100.0, 200.0, -250.0, 0.0, 100.0, 0.0, -100.0;
    Eigen::Matrix<double, 4, 3> st;
    st.topRows(3) = q.transpose();
    st.row(3).setOnes();
    const Eigen::Vector4d b(0.0, 0.0, 0.0, 1.0);
    Eigen::Vector3d p = st.completeOrthogonalDecomposition().solve(b);
    p /= p.sum();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(q_probabilities[i + 1], p(i), 1e-6) << "state " << i + 1;
    lines = resultLines();
    EXPECT_TRUE(hasLine(lines, "    No equilibrium: the rate from state 2 to itself is 50 /s, not 0, so this is no "
                               "rate matrix."));

    // A rate below 0 the only rate into its state: the state takes part,
    // and the rate is named, not solved as if it were 0.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) Tk[i][j] = 0.0f;
    Tk[1][2] = -250.0f;
    Tk[2][1] = 100.0f;
    EXPECT_EQ(SolveQ(1, 1), SOLVEQ_NOT_RATE_MATRIX);
    EXPECT_TRUE(hasLine(resultLines(), "    No equilibrium: the rate from state 1 to state 2 is -250 /s, below 0, so "
                                       "this is no rate matrix."));
    Tk[1][2] = 100.0f;   // the table of the case before
    Tk[2][1] = 200.0f;
    Tk[2][2] = 50.0f;
    Tk[1][3] = 100.0f;
    Tk[3][1] = 100.0f;

    // A run asked to start from equilibrium keeps the start occupancies.
    EXPECT_EQ(runFromEquilibriumWarnings(),
              std::vector<std::string>{"There is no equilibrium to start from: the rate from state 2 to itself is 50 "
                                       "/s, not 0, so this is no rate matrix; the run starts from the start "
                                       "occupancies as set."});
    EXPECT_EQ(y[1][1], 1.0f);
}

// A rate that overflows or is NaN under the stimulus (a voltage typed in mV
// where volts are read, a NaN stimulus, a rate typed beyond a float): the Q
// solve and a run that starts from equilibrium both refuse at once with the
// message a run gives, naming the rate, and leave everything as it was; no
// result shown holds a nan.
TEST_F(QMatrix, RatesThatAreNotFiniteAreRefusedNamingTheRate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        double k12, k21;    // grid rates 1 -> 2 and 2 -> 1
        float z12, z21;     // their valences (0: no voltage dependence)
        float volts;        // stimulus row 0 throughout
        int from, to;       // the rate named
    };
    const Case cases[] = {
        {"80 V, valences +1/-1", 2000.0, 300.0, 1.0f, -1.0f, 80.0f, 1, 2},
        {"-80 V, valences +1.5/-1", 2000.0, 300.0, 1.5f, -1.0f, -80.0f, 2, 1},
        {"NaN stimulus", 2000.0, 300.0, 1.0f, -1.0f, nan, 1, 2},
        {"infinite rate typed", 2000.0, 1e39, 0.0f, 0.0f, 0.0f, 2, 1},
        {"NaN rate", std::nan(""), 300.0, 0.0f, 0.0f, 0.0f, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        gridLink(1, 2, c.k12, c.k21);
        gridLink(2, 3, 30.0, 4.0);
        kivolt[1][2] = c.z12 != 0.0f;
        kvolt1[1][2] = c.z12;
        kivolt[2][1] = c.z21 != 0.0f;
        kvolt1[2][1] = c.z21;
        std::fill(fp_stim[0], fp_stim[0] + MAXDATAPTS, c.volts);
        const std::string message = "The rate from state " + std::to_string(c.from) + " to state " +
                                    std::to_string(c.to) +
                                    " is not a finite number under this stimulus (check the rate, its "
                                    "concentration and voltage dependence and the temperature).";
        for (int s = 0; s <= NUM_STATES; ++s) q_probabilities[s] = 0.125f;
        for (int s = 1; s <= NUM_STATES; ++s) TkiSonoff[s] = 7;

        ::alarm(20);   // a solve that never returns ends the test program
        const int status = SolveQ(1, 1);
        ::alarm(0);
        EXPECT_EQ(status, SOLVEQ_RATE_NOT_FINITE);
        EXPECT_EQ(popupsTitled("! Error"), 1);
        EXPECT_EQ(ui::test::lastPopup().text, message);
        for (int s = 0; s <= NUM_STATES; ++s) EXPECT_EQ(q_probabilities[s], 0.125f) << s;
        for (int s = 1; s <= NUM_STATES; ++s) EXPECT_EQ(TkiSonoff[s], 7) << s;
        const auto lines = resultLines();
        EXPECT_TRUE(hasLine(lines, message));
        for (const auto& l : lines) {
            EXPECT_EQ(l.find("nan"), std::string::npos) << l;
            EXPECT_EQ(l.find("probability"), std::string::npos) << l;
            EXPECT_EQ(l.find("Not unique"), std::string::npos) << l;
        }
        int dimmed = 0;
        ui::getCtrlAttribute(panelHandleQ, QMATRIX_INSERT, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(dimmed, 1);

        // The same model run from equilibrium, by either integrator and by
        // Monte Carlo: the same message, once; the start occupancies and the
        // trace as they were.
        for (int method : {0, 1, 2}) {
            SCOPED_TRACE(method);
            CALCEQUILPROB = 1;
            i_IntegrateMonteCarlo = method;
            for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
            std::fill(fp_output, fp_output + 200, 0.5f);
            ui::test::clearPopups();
            ::alarm(20);
            fourstate(100);
            ::alarm(0);
            EXPECT_FALSE(lastRunComplete);
            EXPECT_EQ(ui::test::popups().size(), 1u);
            EXPECT_EQ(ui::test::lastPopup().text, message);
            EXPECT_EQ(f_initialconditions[1], 1.0f);
            for (int s = 2; s <= NUM_STATES; ++s) EXPECT_EQ(f_initialconditions[s], 0.0f) << s;
            EXPECT_EQ(fp_output[99], 0.5f);
        }
    }
}

// A rate that a double holds but its single-precision factor does not: the
// voltage factor or the product of two concentrations passes the float range
// while the rate itself would be within it. Every method forms the rate in
// single precision, so every method, the Q panel and the equilibrium start
// refuse it at once, naming it in the message a run gives for a rate that is
// not a finite number.
TEST_F(QMatrix, RatesWhoseFactorOverflowsAFloatAreNamedByEveryMethod) {
    struct Case {
        const char* name;
        double k12;      // grid rate 1 -> 2
        float z12;       // its valence (0: no voltage dependence)
        float volts;     // stimulus row 0 throughout
        bool twoDrugs;   // flagged for drugs 1 and 2, each at 1e25 M throughout
    };
    const Case cases[] = {
        {"valence 24 at +100 mV", 0.001, 24.0f, 0.1f, false},
        {"valence 1 at 2.4 V", 0.001, 1.0f, 2.4f, false},
        {"1e-20 on two drugs at 1e25 M", 1e-20, 0.0f, 0.0f, true},
    };
    struct Method {
        const char* name;
        int method;          // -1: the Q panel
        bool fromEquilibrium;
    };
    const Method methods[] = {
        {"Q panel", -1, false},          {"RK fixed", 0, false},
        {"RK adaptive", 2, false},       {"Monte Carlo", 1, false},
        {"RK fixed from equilibrium", 0, true}, {"RK adaptive from equilibrium", 2, true},
        {"Monte Carlo from equilibrium", 1, true},
    };
    const std::string message =
        "The rate from state 1 to state 2 is not a finite number under this stimulus (check the rate, its "
        "concentration and voltage dependence and the temperature).";
    for (const Case& c : cases) {
        for (const Method& m : methods) {
            SCOPED_TRACE(std::string(c.name) + ", " + m.name);
            SetUp();
            gridLink(1, 2, c.k12, 300.0);
            gridLink(2, 3, 30.0, 4.0);
            monitoredstate[3] = 1;
            kivolt[1][2] = c.z12 != 0.0f;
            kvolt1[1][2] = c.z12;
            kconc1[1][2] = kconc2[1][2] = c.twoDrugs;
            std::fill(fp_stim[0], fp_stim[0] + MAXDATAPTS, c.volts);
            for (int drug : {1, 2}) std::fill(fp_stim[drug], fp_stim[drug] + MAXDATAPTS, c.twoDrugs ? 1e25f : 0.0f);
            for (int s = 0; s <= NUM_STATES; ++s) q_probabilities[s] = 0.125f;
            for (int s = 1; s <= NUM_STATES; ++s) f_initialconditions[s] = s == 1 ? 1.0f : 0.0f;
            ::alarm(20);
            if (m.method < 0) {
                EXPECT_EQ(SolveQ(1, 1), SOLVEQ_RATE_NOT_FINITE);
                EXPECT_TRUE(hasLine(resultLines(), message));
                for (int s = 0; s <= NUM_STATES; ++s) EXPECT_EQ(q_probabilities[s], 0.125f) << s;
            } else {
                CALCEQUILPROB = m.fromEquilibrium;
                i_IntegrateMonteCarlo = m.method;
                fourstate(100);
                EXPECT_FALSE(lastRunComplete);
                EXPECT_EQ(DATAPRESENT, 0);
            }
            ::alarm(0);
            const auto& shown = ui::test::popups();
            EXPECT_EQ(shown.size(), 1u);
            if (!shown.empty()) {
                EXPECT_EQ(shown.front().title, "! Error");
                EXPECT_EQ(shown.front().text, message);
            }
            EXPECT_EQ(f_initialconditions[1], 1.0f);
            for (int s = 2; s <= NUM_STATES; ++s) EXPECT_EQ(f_initialconditions[s], 0.0f) << s;
            EXPECT_EQ(*gridRateOn[1], c.k12);
        }
    }
}

// The balancing of the eigenvalue routine ends on a matrix whose column or
// row sums are infinite or NaN.
TEST_F(QMatrix, BalancingEndsOnSumsThatAreNotFinite) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (double bad : {inf, -inf, nan}) {
        double** a = dmatrix(1, 3, 1, 3);
        const double rows[3][3] = {{-2000.0, 2000.0, 0.0}, {300.0, -330.0, 30.0}, {0.0, 4.0, -4.0}};
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) a[r][c] = rows[r - 1][c - 1];
        a[1][2] = bad;
        a[1][1] = -bad;
        double wr[4] = {}, wi[4] = {};
        ::alarm(20);
        balanc(a, 3);
        elmhes(a, 3);
        hqr(a, 3, wr, wi);
        ::alarm(0);
        free_dmatrix(a, 1, 3, 1, 3);
    }
}

TEST_F(QMatrix, TypedTimeIsLimited) {
    EXPECT_EQ(qSampleOfTime(0.0), 1);
    EXPECT_EQ(qSampleOfTime(0.004), 1);
    EXPECT_EQ(qSampleOfTime(0.025), 2);
    EXPECT_EQ(qSampleOfTime(-5.0), 1);
    EXPECT_EQ(qSampleOfTime(1e12), MAXDATAPTS - 1);
    EXPECT_EQ(qSampleOfTime(std::nan("")), 1);
}

}  // namespace
}  // namespace ivale::enginetest
