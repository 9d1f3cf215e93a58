// The library of published models as the build ships it beside the program:
// its sourced data against the shared sources, the panel's list against the
// files, and every model loaded from the list and checked against its source:
// states, rates, settings, the equilibrium open probability at saturation and
// at the EC50 on the Q panel, its loop constraints and a run of its own
// protocol. Reference values are computed here with Eigen from the sourced
// rates, as the sources run them.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "shared/interface_state.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "core/q_panel.h"
#include "model/working_rates.h"
#include "shared/shared_state.h"
#include "core/stimulus_panel.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "model/grid_links.h"
#include "model/loop_constraints.h"
#include "model/published_models.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/ratetable_state.h"
#include "shared/wavefit_state.h"
#include "analysis/analysis_state.h"
#include "tests/files/panels_fixture.h"
#include "tools/json_file.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::popupTexts;

const std::string LIBRARY_JSON = std::string(IVALE_SOURCE_DIR) + "/resources/published_models.json";
const std::string SHARED_JSON = std::string(IVALE_TESTDATA_DIR) + "/../published-models/models.json";

// Each model's list code, and the equilibrium open probability at 1 M of
// the agonist and the EC50 (the concentration giving half way between the
// open probabilities at 1e-12 M and 1 M) as the sources' self-check
// (check.py beside models.json, numpy and scipy) computes them from the
// rates as the source runs them (balanced below), to all their digits,
// stated here apart from the code.
struct Expected {
    const char* id;
    int code;
    double checkedPo;
    double checkedEC50;   // M
};
const Expected EXPECTED[] = {
    {"AChR-CH82", 100, 0.9677416858697697, 2.4038131689907186e-06},
    {"AChR-CHH03", 101, 0.9629618040478919, 3.299307511588354e-06},
    {"GlyR-BURZ04", 450, 0.9464971322565313, 6.908409969985999e-05},
    {"NMDA-DMS96", 900, 0.2198946530440957, 2.039454636985654e-06},
    {"NMDA-LJ92", 901, 0.276470383386872, 1.166508921828295e-06},
    {"AMPA-DMS96", 601, 0.47100453838431755, 0.0034644958797035498},
    {"AMPA-RT92", 602, 0.037202968334675325, 2.0810720091379214e-05},
};

// Rates a source sets by microscopic reversibility when it loads the model,
// from the other rates, in place of the printed value; with the value the
// source's own figures give, to their digits.
struct SourceBalanced {
    const char* id;
    const char* rate;
    double value;
    double within;
};
const SourceBalanced SOURCE_BALANCED[] = {
    {"AChR-CH82", "2k*(-2)", 2.0 / 3.0, 1e-12},
    {"GlyR-BURZ04", "delta1", 172.37, 0.005},
    {"GlyR-BURZ04", "delta3", 21610.0, 0.5},
};

// Whether the source of model `id` sets the rate named `rate` by
// reversibility (any of its rates when none is named).
bool setByReversibility(const std::string& id, const char* rate = nullptr) {
    return std::any_of(std::begin(SOURCE_BALANCED), std::end(SOURCE_BALANCED), [&](const SourceBalanced& b) {
        return id == b.id && (!rate || std::string(rate) == b.rate);
    });
}

// A member's text.
std::string textOf(const QJsonValue& v) { return v.toString().toStdString(); }

QJsonArray readModels(const std::string& path) {
    QJsonDocument doc;
    std::string error;
    EXPECT_TRUE(json::readFile(path, doc, error)) << error;
    EXPECT_TRUE(doc.isArray()) << path << " holds no list of models";
    return doc.array();
}

const QJsonArray& library() {
    static const QJsonArray models = readModels(LIBRARY_JSON);
    return models;
}

QJsonValue sourceOf(const std::string& id) {
    for (const QJsonValue m : library())
        if (textOf(m["id"]) == id) return m;
    ADD_FAILURE() << id << " is not in " << LIBRARY_JSON;
    return QJsonValue();
}

// A sourced model as matrices: states by their order in the source.
struct Scheme {
    std::vector<std::string> names;
    std::vector<int> position;
    std::vector<bool> open;
    struct Link {
        int from, to;   // state indices
        double rate;
        int drug;
        std::string name;
    };
    std::vector<Link> links;

    explicit Scheme(const QJsonValue& m) {
        std::map<std::string, int> index;
        for (const QJsonValue s : m["states"].toArray()) {
            index[textOf(s["name"])] = static_cast<int>(names.size());
            names.push_back(textOf(s["name"]));
            position.push_back(static_cast<int>(s["position"].toDouble()));
            open.push_back(s["open"].toBool());
        }
        for (const QJsonValue l : m["links"].toArray()) {
            const QJsonValue d = l["concentration_dependent"];
            links.push_back({index.at(textOf(l["from_name"])), index.at(textOf(l["to_name"])), l["rate"].toDouble(),
                             d.isNull() || d.isUndefined() ? 0 : static_cast<int>(d.toDouble()), textOf(l["name"])});
        }
    }
    int size() const { return static_cast<int>(names.size()); }
    double rate(int from, int to) const {
        for (const Link& l : links)
            if (l.from == from && l.to == to) return l.rate;
        return 0.0;
    }
    // Q with drug 1 at `conc` M.
    Eigen::MatrixXd q(double conc) const {
        Eigen::MatrixXd Q = Eigen::MatrixXd::Zero(size(), size());
        for (const Link& l : links) Q(l.from, l.to) += l.rate * (l.drug ? conc : 1.0);
        for (int i = 0; i < size(); ++i) Q(i, i) = -Q.row(i).sum();
        return Q;
    }
    // Equilibrium by the sources' self-check method: S = [Q | 1],
    // p = (1 .. 1) (S S^T)^-1.
    Eigen::VectorXd equilibrium(double conc) const {
        Eigen::MatrixXd S(size(), size() + 1);
        S << q(conc), Eigen::VectorXd::Ones(size());
        const Eigen::MatrixXd M = S * S.transpose();
        return (Eigen::RowVectorXd::Ones(size()) * M.inverse()).transpose();
    }
    double openProbability(const Eigen::VectorXd& p) const {
        double po = 0.0;
        for (int i = 0; i < size(); ++i) po += open[i] ? p(i) : 0.0;
        return po;
    }
    int resting() const {
        Eigen::VectorXd p = equilibrium(0.0);
        int best = 0;
        for (int i = 1; i < size(); ++i)
            if (p(i) > p(best)) best = i;
        return best;
    }
};

// Every fundamental cycle of the scheme (one for each link outside a
// breadth-first spanning tree), as its states in order round it.
std::vector<std::vector<int>> cycles(const Scheme& s) {
    std::vector<std::vector<int>> adjacent(s.size());
    for (const auto& l : s.links) adjacent[l.from].push_back(l.to);
    std::vector<int> parent(s.size(), -2);
    std::vector<int> order{0};
    parent[0] = -1;
    for (std::size_t q = 0; q < order.size(); ++q)
        for (int m : adjacent[order[q]])
            if (parent[m] == -2) parent[m] = order[q], order.push_back(m);
    auto toRoot = [&](int x) {
        std::vector<int> path;
        for (; x >= 0; x = parent[x]) path.push_back(x);
        return path;
    };
    std::vector<std::vector<int>> rings;
    for (const auto& l : s.links) {
        if (l.from > l.to || parent[l.from] == l.to || parent[l.to] == l.from) continue;   // tree links
        // The cycle: from -> ... -> common ancestor -> ... -> to, closed by to -> from.
        std::vector<int> a = toRoot(l.from), b = toRoot(l.to), ring;
        while (a.size() > 1 && b.size() > 1 && a[a.size() - 2] == b[b.size() - 2]) a.pop_back(), b.pop_back();
        ring = a;
        for (auto it = b.rbegin() + 1; it != b.rend(); ++it) ring.push_back(*it);
        rings.push_back(ring);
    }
    return rings;
}

// Product of the rates round every fundamental cycle one way over the other
// way, the rates given by rate(from state, to state).
template <typename Rate>
std::vector<double> cycleRatios(const Scheme& s, Rate rate) {
    std::vector<double> ratios;
    for (const std::vector<int>& ring : cycles(s)) {
        double forward = 1.0, backward = 1.0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const int x = ring[i], y = ring[(i + 1) % ring.size()];
            forward *= rate(x, y);
            backward *= rate(y, x);
        }
        ratios.push_back(forward / backward);
    }
    return ratios;
}

// The model as its source runs it: the rates the source sets by microscopic
// reversibility at the values that balance every cycle, the others as
// printed. The log of each cycle's ratio is linear in the logs of those
// rates; the system is solved by least squares, exactly when it can be.
Scheme asRun(const QJsonValue& m) {
    Scheme s(m);
    std::vector<int> variable;
    for (int n = 0; n < static_cast<int>(s.links.size()); ++n)
        if (setByReversibility(textOf(m["id"]), s.links[n].name.c_str())) variable.push_back(n);
    if (variable.empty()) return s;
    const std::vector<std::vector<int>> rings = cycles(s);
    const std::vector<double> ratios = cycleRatios(s, [&](int x, int y) { return s.rate(x, y); });
    const int nCycles = static_cast<int>(rings.size()), nRates = static_cast<int>(variable.size());
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(nCycles, nRates);
    Eigen::VectorXd b(nCycles);
    for (int c = 0; c < nCycles; ++c) {
        b(c) = -std::log(ratios[c]);
        const std::vector<int>& ring = rings[c];
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const int x = ring[i], y = ring[(i + 1) % ring.size()];
            for (int v = 0; v < nRates; ++v) {
                const Scheme::Link& l = s.links[variable[v]];
                A(c, v) += (l.from == x && l.to == y) - (l.from == y && l.to == x);
            }
        }
    }
    const Eigen::VectorXd x = A.colPivHouseholderQr().solve(b);
    EXPECT_LT((A * x - b).norm(), 1e-12) << textOf(m["id"]) << ": the cycles cannot all be balanced";
    for (int v = 0; v < nRates; ++v) s.links[variable[v]].rate *= std::exp(x(v));
    return s;
}

// ---------------------------------------------------------------- the data

TEST(PublishedLibrarySources, TheShippedDataIsTheSharedSourcesSelection) {
    std::vector<std::string> ids;
    for (const QJsonValue m : library()) ids.push_back(textOf(m["id"]));
    std::vector<std::string> expected;
    for (const Expected& e : EXPECTED) expected.push_back(e.id);
    EXPECT_EQ(ids, expected);

    if (!fs::exists(SHARED_JSON)) GTEST_SKIP() << "the shared sources are not beside the clone: " << SHARED_JSON;
    QJsonArray shipped;
    for (const QJsonValue m : readModels(SHARED_JSON))
        if (m["ship"].toBool()) shipped.append(m);
    EXPECT_TRUE(shipped == library()) << "resources/published_models.json differs from the models marked to ship in "
                                      << SHARED_JSON;
}

TEST(PublishedLibrarySources, RatesSetByReversibilityAreTheSourcesOwnValues) {
    for (const SourceBalanced& b : SOURCE_BALANCED) {
        SCOPED_TRACE(b.rate);
        const QJsonValue m = sourceOf(b.id);
        EXPECT_TRUE(m["selfcheck"]["mr_stated"].toBool()) << b.id;
        const Scheme printed(m), run = asRun(m);
        for (std::size_t n = 0; n < run.links.size(); ++n) {
            if (run.links[n].name == b.rate) {
                EXPECT_NEAR(run.links[n].rate, b.value, b.within) << b.id;
                EXPECT_GT(std::fabs(printed.links[n].rate - b.value), b.within) << b.id << ": printed balanced";
            } else if (!setByReversibility(b.id, run.links[n].name.c_str())) {
                EXPECT_EQ(run.links[n].rate, printed.links[n].rate) << run.links[n].name;
            }
        }
        for (double r : cycleRatios(run, [&](int x, int y) { return run.rate(x, y); })) EXPECT_NEAR(r, 1.0, 1e-12);
    }
}

// ---------------------------------------------------------------- the models

class PublishedLibrary : public ivale::testing::PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        i_ModelInterface = 1;
        ASSERT_TRUE(copyToBuffer(cfgfilename, tmp.path("current.mod")));
        // The model shown is that file's as read, whatever a test before
        // this one changed: a model chosen from the list replaces it unasked.
        rememberModelAsInFile();
        uit::clearPopups();
    }
    void TearDown() override {
        ui::hidePanel(panelHandlePubMod);
        ui::hidePanel(panelHandleQ);
        PanelsTest::TearDown();
    }
    static std::string fileOf(const Expected& e) {
        const PublishedModel* m = findPublishedModel(e.code);
        return m ? m->file : "";
    }
    // Chooses the model from the list as a user would.
    static void load(const Expected& e) {
        ui::displayPanel(panelHandlePubMod);
        uit::clearPopups();
        ASSERT_EQ(uit::userSetValue(panelHandlePubMod, PUBMOD_MODELLIST, e.code), 0) << e.id;
        ASSERT_TRUE(uit::popups().empty()) << e.id << ": " << ::testing::PrintToString(popupTexts());
    }
    // The same after the test changed the model shown (the step, the
    // loops): the question whether to let the changes go, if asked, is
    // answered yes, and nothing else is said.
    static void loadOverChanges(const Expected& e) {
        ui::displayPanel(panelHandlePubMod);
        uit::clearPopups();
        uit::queueYes();
        ASSERT_EQ(uit::userSetValue(panelHandlePubMod, PUBMOD_MODELLIST, e.code), 0) << e.id;
        uit::clearAnswers();
        for (const auto& p : uit::popups())
            EXPECT_TRUE(p.kind == uit::PopupKind::Confirm && p.title == "Load Published Model")
                << e.id << ": " << p.title << ": " << p.text;
        uit::clearPopups();
    }
    // The grid rate from state a to state b.
    static double gridRate(int a, int b) {
        const int n = gridLinkBetween(a, b);
        return a < b ? *gridRateOn[n] : *gridRateOff[n];
    }
    static std::string text(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(PublishedLibrary, EveryEntryTheListOffersHasItsFileBesideTheProgram) {
    int count = 0;
    ASSERT_EQ(ui::getNumListItems(panelHandlePubMod, PUBMOD_MODELLIST, count), 0);
    std::set<int> offered;
    for (int i = 0; i < count; ++i) {
        int value = 0;
        std::string label;
        ui::getValueFromIndex(panelHandlePubMod, PUBMOD_MODELLIST, i, value);
        ui::getLabelFromIndex(panelHandlePubMod, PUBMOD_MODELLIST, i, label);
        if (value <= 0) continue;   // a family heading
        EXPECT_TRUE(offered.insert(value).second) << "offered twice: " << value;
        const PublishedModel* m = findPublishedModel(value);
        ASSERT_NE(m, nullptr) << label;
        ASSERT_NE(m->file[0], '\0') << label;
        EXPECT_TRUE(fs::is_regular_file(fs::path(IVALE_RUNTIME_DIR) / m->file))
            << "the list offers " << label << " but " << m->file << " is not beside the program";
        // The label names the file and the publication.
        const std::string stem = fs::path(m->file).stem().string();
        EXPECT_NE(label.find(stem), std::string::npos) << label;
        for (const Expected& e : EXPECTED) {
            if (e.code != value) continue;
            const std::string citation = textOf(sourceOf(e.id)["citation"]);
            const std::string firstAuthor = citation.substr(0, citation.find(' '));
            const std::string year = citation.substr(citation.find(" (") + 1, 6);
            EXPECT_NE(label.find(firstAuthor), std::string::npos) << label;
            EXPECT_NE(label.find(year), std::string::npos) << label << " " << year;
        }
    }
    std::set<int> shipped;
    for (const Expected& e : EXPECTED) shipped.insert(e.code);
    EXPECT_EQ(offered, shipped);
}

TEST_F(PublishedLibrary, FileNamesAreTheFamilyAbbreviationAndThePublicationTag) {
    for (const Expected& e : EXPECTED) {
        const std::string id = e.id;
        // The family's abbreviation: the start of the next row's name.
        const std::string next = findPublishedModel(e.code + 1)->file;
        EXPECT_EQ(fileOf(e), next.substr(0, next.find('-')) + id.substr(id.find('-')) + ".mod") << id;
    }
    EXPECT_EQ(fileOf(EXPECTED[0]), "AChR-CH82.mod");
}

TEST_F(PublishedLibrary, EachModelLoadsAsItsSourceGivesIt) {
    for (const Expected& e : EXPECTED) {
        SCOPED_TRACE(e.id);
        const QJsonValue m = sourceOf(e.id);
        const Scheme scheme = asRun(m);
        load(e);
        const std::string path = (fs::path(IVALE_RUNTIME_DIR) / fileOf(e)).string();
        EXPECT_EQ(std::string(cfgfilename), path);
        int visible = 1;
        ui::getPanelAttribute(panelHandlePubMod, ui::ATTR_VISIBLE, visible);
        EXPECT_EQ(visible, 0);

        // A complete file of the newest layout, exactly as the writer saves
        // what was read.
        std::string written, error;
        ASSERT_TRUE(paramfile::formatParameterFile(written, error)) << error;
        EXPECT_EQ(text(path), written);
        EXPECT_EQ(written.substr(0, 4), "4NV ");

        // The description names the publication, where the numbers were
        // read and how good they are (no more than the source says); and,
        // when the source gives no conductance, that the output in pA or pS
        // needs one.
        const std::string description = cfgdescription;
        const std::string citation = textOf(m["citation"]);
        const std::string source = textOf(m["source"]);
        EXPECT_NE(description.find(citation.substr(0, citation.find(')') + 1)), std::string::npos) << description;
        EXPECT_NE(description.find(source.substr(0, source.find(" ("))), std::string::npos) << description;
        EXPECT_NE(description.find("quality: " + textOf(m["quality"]) + "."), std::string::npos) << description;
        const QJsonArray states = m["states"].toArray();
        const bool noConductance = std::none_of(states.begin(), states.end(),
                                                [](const QJsonValue& s) { return s["conductance_pS"].isDouble(); });
        EXPECT_EQ(description.find("No single-channel conductance in the source; set one on the Conductance panel "
                                   "for pA or pS output.") != std::string::npos,
                  noConductance)
            << description;

        // States: where the source places them, named as there, the open
        // ones monitored with the source's conductance, all channels resting.
        std::set<int> used;
        const int resting = scheme.position[scheme.resting()];
        for (int i = 0; i < scheme.size(); ++i) {
            const int p = scheme.position[i];
            used.insert(p);
            EXPECT_EQ(*stateSwitch[p], 1) << p;
            EXPECT_STREQ(stateLabel[p], scheme.names[i].c_str());
            EXPECT_STREQ(tableStateLabel[p], scheme.names[i].c_str());
            EXPECT_EQ(monitoredstate[p], scheme.open[i] ? 1 : 0) << scheme.names[i];
            const QJsonValue g = states[i]["conductance_pS"];
            if (g.isDouble()) {
                EXPECT_EQ(conductance[p], static_cast<float>(g.toDouble())) << scheme.names[i];
            } else if (noConductance) {
                EXPECT_EQ(conductance[p], 0.0f) << scheme.names[i];
            }
            EXPECT_EQ(f_initialconditions[p], p == resting ? 1.0f : 0.0f) << scheme.names[i];
        }
        for (int s = 1; s <= NUM_STATES; ++s) {
            if (!used.count(s)) {
                EXPECT_EQ(*stateSwitch[s], 0) << s;
            }
        }

        // Rates: every link of the source, as the source runs it, on its
        // grid link, in s-1 or M-1 s-1 with drug 1, in both model forms;
        // nothing else.
        std::map<std::pair<int, int>, const Scheme::Link*> byStates;
        for (const auto& l : scheme.links) byStates[{scheme.position[l.from], scheme.position[l.to]}] = &l;
        for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
            const int a = gridLinks[n].lower, b = gridLinks[n].higher;
            for (auto [i, j, value] : {std::tuple{a, b, *gridRateOn[n]}, std::tuple{b, a, *gridRateOff[n]}}) {
                const auto found = byStates.find({i, j});
                const double rate = found == byStates.end() ? 0.0 : found->second->rate;
                const int drug = found == byStates.end() ? 0 : found->second->drug;
                EXPECT_NEAR(value, rate, 1e-9 * rate) << i << " -> " << j;
                EXPECT_EQ(Tk[i][j], static_cast<float>(rate)) << i << " -> " << j;
                EXPECT_EQ(kconc1[i][j], drug == 1 ? 1 : 0) << i << " -> " << j;
                EXPECT_EQ(Tkc1[i][j], drug == 1 ? 1 : 0) << i << " -> " << j;
                EXPECT_EQ(kconc2[i][j] + kconc3[i][j] + kconc4[i][j] + kconc5[i][j] + kconc6[i][j] + kivolt[i][j], 0);
            }
        }
        EXPECT_EQ(byStates.size(), scheme.links.size());

        // A first run: the agonist jump in drug 1, by fixed-step Runge-Kutta
        // (its step well below the sample interval), shown as open
        // probability, within a record that holds it.
        EXPECT_GT(std::strlen(c_drug1), 0u);
        EXPECT_EQ(STIM_MODE, STIM_MODE_AUTOMATIC);
        EXPECT_EQ(autodrugvolt, 0);
        EXPECT_GE(AutoStepAmplitude, 1e-4f);
        EXPECT_LE(AutoStepAmplitude, 1e-3f);
        EXPECT_GT(AutoStepStart, 0.0f);
        EXPECT_LT(AutoStepStart, AutoStepStop);
        EXPECT_GT(adinterval * static_cast<float>(ul_length), 2.0f * AutoStepStop);
        EXPECT_EQ(i_IntegrateMonteCarlo, 0);
        EXPECT_LE(f_integrationsteps, 0.5f * adinterval);
        EXPECT_EQ(i_pApS, 3);
        EXPECT_EQ(CALCEQUILPROB, 0);
        EXPECT_EQ(MULTIPLESUBUNITS, 0);
    }
}

// Each model's analysis and waveform-fit windows suit its own protocol (the
// agonist jump from AutoStepStart to AutoStepStop in a record of ul_length
// samples): every baseline window lies wholly before the jump; the peak is
// searched from the jump over the whole jump; the waveform fit compares
// every slot from the jump on, over the jump and the decay after it, within
// the record, its simulated response aligned by a search around the
// recording's own start; and a fit runs long enough to move several rates
// (evaluations, restarts). Before the mend the AChR-CH82 file fitted 5 ms
// of its 20 ms plateau from 4.5 ms, took its baseline at 2.5 ms inside the
// jump, stopped after 10 evaluations and searched its peak over 0.01 ms at
// 1 ms.
TEST_F(PublishedLibrary, EachModelsAnalysisAndFitWindowsSuitItsProtocol) {
    for (const Expected& e : EXPECTED) {
        SCOPED_TRACE(e.id);
        load(e);
        const double dt = adinterval, start = AutoStepStart, stop = AutoStepStop, end = ul_length * dt;
        auto before = [&](double from, int samples) { return from >= 0.0 && from + samples * dt <= start; };
        EXPECT_TRUE(before(baselinepos, numbaselinepts)) << baselinepos << " ms, " << numbaselinepts;
        EXPECT_LE(analysispos, start);
        EXPECT_GE(analysispos + numpeaksearchpts * dt, stop);
        EXPECT_LE(latencypos, start + dt);
        for (int n = 1; n <= NUM_SLOTS; ++n) {
            SCOPED_TRACE(::testing::Message() << "slot " << n);
            EXPECT_TRUE(before(f_wavefitbaselinepos[n], i_wavefitnumbaselinepts[n])) << f_wavefitbaselinepos[n];
            EXPECT_TRUE(before(f_wavefitconcbaselinepos[n], i_wavefitnumbaselinepts[n]))
                << f_wavefitconcbaselinepos[n];
            const double fitStart = f_wavefitalignpos[n], fitEnd = fitStart + i_wavefitnumfitpts[n] * dt;
            EXPECT_LE(fitStart, start + dt);
            EXPECT_GE(fitEnd, stop + 0.5 * (end - stop)) << "the decay after the jump is compared";
            EXPECT_LE(fitEnd, end + 1e-6);
            const double m = i_wavefitnumalignpts[n] * dt;
            EXPECT_GT(m, 0.0);
            EXPECT_LE(f_wavefitconcalignpos[n] - m, fitStart);
            EXPECT_GT(f_wavefitconcalignpos[n] + m, fitStart);
        }
        EXPECT_GE(wave_numiterations, 200);
        EXPECT_GE(wave_numrestarts, 2);
        EXPECT_GE(i_wavefitnumfitpts[1] / std::max(wave_parse, 1), 200) << "points compared";
    }
}

TEST_F(PublishedLibrary, EquilibriumOpenProbabilityAtSaturationAndAtTheEC50OnTheQPanel) {
    for (const Expected& e : EXPECTED) {
        SCOPED_TRACE(e.id);
        const Scheme scheme = asRun(sourceOf(e.id));
        loadOverChanges(e);
        // Before the jump no agonist: the channels rest.
        uit::fireEvent(panelHandle, MAIN_QMATRIX, ui::EVENT_COMMIT);
        const QSolution& rest = lastQSolution();
        const int resting = scheme.position[scheme.resting()];
        for (int r = 1; r <= rest.n; ++r) {
            if (rest.map[r] == resting) {
                EXPECT_GT(rest.p[r], 0.999);
            }
        }

        // The sources' self-check figures, against the same method here from
        // the rates as the source runs them: the open probability at 1 M,
        // and at the EC50 half way between it and that at 1e-12 M.
        auto reference = [&](double conc) { return scheme.openProbability(scheme.equilibrium(conc)); };
        const double half = 0.5 * (reference(1e-12) + reference(1.0));
        EXPECT_NEAR(reference(1.0), e.checkedPo, 1e-9 * e.checkedPo);
        EXPECT_NEAR(reference(e.checkedEC50), half, 1e-8 * half);

        // The jump raised to 1 M, then set to the EC50, the Q matrix solved
        // during it.
        for (const auto& [conc, expected] : {std::pair{1.0, e.checkedPo}, std::pair{e.checkedEC50, half}}) {
            uit::userSetValue(panelHandleStim, STIM_AUTOAMP, conc);
            ASSERT_EQ(AutoStepAmplitude, static_cast<float>(conc));
            uit::userSetValue(panelHandleQ, QMATRIX_TIME, 0.5 * (AutoStepStart + AutoStepStop));
            uit::fireEvent(panelHandleQ, QMATRIX_RECALC, ui::EVENT_COMMIT);
            const QSolution& s = lastQSolution();
            ASSERT_EQ(s.n, scheme.size());
            double po = 0.0;
            for (int r = 1; r <= s.n; ++r) po += monitoredstate[s.map[r]] ? s.p[r] : 0.0;
            EXPECT_NEAR(po, expected, 1e-6 * expected) << conc << " M";
        }
        EXPECT_TRUE(uit::popups().empty()) << ::testing::PrintToString(popupTexts());
        uit::fireEvent(panelHandleQ, QMATRIX_CLOSE, ui::EVENT_COMMIT);
    }
}

TEST_F(PublishedLibrary, RatesThePrintedNumbersLeaveUnbalancedAreStoredBalancedWithTheirLoopConstraints) {
    for (const Expected& e : EXPECTED) {
        SCOPED_TRACE(e.id);
        const QJsonValue m = sourceOf(e.id);
        const Scheme scheme(m);
        bool open = false;
        for (double r : cycleRatios(scheme, [&](int x, int y) { return scheme.rate(x, y); }))
            open |= std::fabs(r - 1.0) > 1e-12;
        ASSERT_TRUE(!open || m["selfcheck"]["mr_stated"].toBool()) << "no loop the source keeps reversible";
        ASSERT_EQ(open, setByReversibility(e.id));

        loadOverChanges(e);
        int active = 0;
        for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) active += iloopconstraints[n][0] != 0;
        EXPECT_EQ(active > 0, open);

        // The rates as the file keeps them balance every cycle.
        const auto stored = [&](int x, int y) { return gridRate(scheme.position[x], scheme.position[y]); };
        for (double r : cycleRatios(scheme, stored)) EXPECT_NEAR(r, 1.0, 1e-9);

        // The description names each balanced rate with its value and the
        // printed one.
        const std::string description = cfgdescription;
        EXPECT_EQ(description.find(" balanced: ") != std::string::npos, open) << description;
        for (const auto& l : scheme.links) {
            if (!setByReversibility(e.id, l.name.c_str())) continue;
            std::ostringstream named;
            named << l.name << ' ' << stored(l.from, l.to) << " (printed " << l.rate << ')';
            EXPECT_NE(description.find(named.str()), std::string::npos) << named.str() << " in " << description;
        }

        // As a fit applies them: every cycle balanced to single precision.
        kload();
        EXPECT_EQ(applyLoopConstraints(k), 0);
        for (double r : cycleRatios(scheme, [&](int x, int y) {
                 return static_cast<double>(k[scheme.position[x]][scheme.position[y]]);
             }))
            EXPECT_NEAR(r, 1.0, 1e-6);

        // On the Loops panel: Done offers each loop out of balance beyond the
        // program's tolerance, here none; yes to all leaves every cycle
        // within it.
        kload();
        int offers = 0;
        for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n)
            if (iloopconstraints[n][0] != 0) offers += loopOutOfBalance(evaluateLoop(iloopconstraints[n], k));
        EXPECT_EQ(offers, 0);
        uit::fireEvent(panelHandle, MAIN_LOOPSET, ui::EVENT_COMMIT);
        uit::clearPopups();
        for (int i = 0; i < offers; ++i) uit::queueYes();
        uit::fireEvent(panelHandleLoop, LOOP_DONE, ui::EVENT_COMMIT);
        EXPECT_EQ(uit::pendingAnswers(), 0);
        EXPECT_EQ(static_cast<int>(uit::popups().size()), offers) << ::testing::PrintToString(popupTexts());
        for (double r : cycleRatios(scheme, stored)) EXPECT_NEAR(r, 1.0, 1e-5);
        uit::clearAnswers();
    }
}

TEST_F(PublishedLibrary, ARunOfItsOwnProtocolShowsTheResponse) {
    for (const Expected& e : EXPECTED) {
        SCOPED_TRACE(e.id);
        const Scheme scheme = asRun(sourceOf(e.id));
        load(e);
        uit::fireEvent(panelHandle, MAIN_RUN, ui::EVENT_COMMIT);
        EXPECT_TRUE(uit::popups().empty()) << ::testing::PrintToString(popupTexts());
        EXPECT_EQ(DATAPRESENT, 1);

        // The exact solution under the same stimulus, sample by sample. The
        // run may take a stimulus sample as acting over the interval before
        // or after it: each sample of the trace must lie within the exact
        // values of its neighbours.
        const double dt = 1e-3 * adinterval;
        const Eigen::MatrixXd off = (scheme.q(0.0) * dt).exp();
        const Eigen::MatrixXd on = (scheme.q(AutoStepAmplitude) * dt).exp();
        Eigen::RowVectorXd p = Eigen::RowVectorXd::Zero(scheme.size());
        p(scheme.resting()) = 1.0;
        std::vector<double> exact(ul_length + 1);
        for (int t = 0; t <= ul_length; ++t) {
            exact[t] = scheme.openProbability(p.transpose());
            p = p * (fp_stim[1][t] > 0.0f ? on : off);
        }
        const auto top = std::max_element(exact.begin(), exact.end());
        const double peak = *top;
        double worst = 0.0;
        int worstAt = 0;
        for (int t = 0; t < ul_length; ++t) {
            const auto [lo, hi] = std::minmax({exact[std::max(t - 1, 0)], exact[t], exact[t + 1]});
            const double outside = std::max({0.0, lo - fp_output[t], fp_output[t] - hi});
            if (outside > worst) worst = outside, worstAt = t;
        }
        EXPECT_GT(peak, 0.1);
        EXPECT_LT(worst, 1e-3 * peak) << "at sample " << worstAt;
        EXPECT_GT((top - exact.begin()) * adinterval, AutoStepStart);
        EXPECT_LT(exact[ul_length], 0.05 * peak);   // the record holds the decay
        EXPECT_EQ(fp_output[0], 0.0f);
    }
}

}  // namespace
}  // namespace ivale
