// Build-time tool: writes the library of published models, one parameter
// file per model, into the program's folder.
//   make_published_models <models.json> <folder> <file name>...
// The JSON file holds each model as read from its source (citation, source,
// quality, states with their grid positions, links with their rates in s-1
// or M-1 s-1, as printed). This tool adds what a first run needs (the resting
// state, an agonist jump, the sample interval and record length, the
// analysis and waveform-fit windows of that protocol) and, for
// rates the source sets by microscopic reversibility, their balanced values
// with the loop constraints that keep them so, sets the
// program's globals and saves them through the program's own parameter-file
// writer. The file names are those of the published-model table for each
// model's list code; the build names them too, and the two must agree.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "shared/interface_state.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "core/stimulus_panel.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "shared/fit_state.h"
#include "shared/wavefit_state.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "fileio/safe_write.h"
#include "model/grid_links.h"
#include "model/loop_constraints.h"
#include "model/model_transfer.h"
#include "model/published_models.h"
#include "tools/json_file.h"

namespace {

using namespace ivale;

// The settings of a first run of each model, in the order of the JSON file.
// Synaptic models get a 1 ms pulse of 1 mM glutamate; the receptor schemes
// from single-channel work get a 20 ms step at a concentration near
// saturation. The record covers the response and its decay. The run is
// integrated by fixed-step Runge-Kutta at the program's step (5 us), which
// follows these schemes to a fraction of a percent.
struct FirstRun {
    const char* id;
    int code;                // list code; the table gives the file name
    const char* resting;     // state every channel starts in
    const char* agonist;     // drug 1
    float concentration;     // M
    float startMs, stopMs;   // the jump
    float intervalMs;
    int length;              // samples
    std::vector<const char*> reversibleRates;   // rates the source sets by microscopic reversibility
};

const FirstRun LIBRARY[] = {
    {"AChR-CH82", 100, "R", "ACh", 1e-4f, 2.0f, 22.0f, 0.01f, 8000, {"2k*(-2)"}},
    {"AChR-CHH03", 101, "R", "ACh", 1e-4f, 2.0f, 22.0f, 0.01f, 5000, {}},
    {"GlyR-BURZ04", 450, "R", "Glycine", 1e-3f, 2.0f, 22.0f, 0.01f, 7000, {"delta1", "delta3"}},
    {"NMDA-DMS96", 900, "C0", "Glutamate", 1e-3f, 2.0f, 3.0f, 0.05f, 20000, {}},
    {"NMDA-LJ92", 901, "C0", "Glutamate", 1e-3f, 2.0f, 3.0f, 0.1f, 10000, {}},
    {"AMPA-DMS96", 601, "C0", "Glutamate", 1e-3f, 2.0f, 3.0f, 0.01f, 3000, {}},
    {"AMPA-RT92", 602, "C0", "Glutamate", 1e-3f, 2.0f, 3.0f, 0.01f, 2000, {}},
};

constexpr float HOLDING_MV = -60.0f;
constexpr int METHOD_FIXED_STEP_RK = 0;
constexpr int OUTPUT_PROBABILITY = 3;

bool failed(const std::string& what) {
    std::fprintf(stderr, "make_published_models: %s\n", what.c_str());
    return false;
}

// A member's text, and whether a member is absent (null or not given).
std::string text(const QJsonValue& v) { return v.toString().toStdString(); }
bool absent(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// One link of a model as the JSON gives it.
struct Link {
    std::string name, from, to;
    int a = 0, b = 0;      // grid positions
    double rate = 0.0;
    int drug = 0;          // 0, or the drug the rate is multiplied by
};

struct Model {
    std::string id;
    std::map<std::string, int> position;   // state name -> grid position
    std::vector<Link> links;
};

bool readModel(const QJsonValue& m, Model& model) {
    model.id = text(m["id"]);
    if (!m["ship"].toBool() || !m["placeable"].toBool()) return failed(model.id + " is not marked to ship on the grid");
    for (const QJsonValue s : m["states"].toArray()) {
        const std::string name = text(s["name"]);
        const int p = static_cast<int>(s["position"].toDouble());
        if (name.empty() || name.size() >= STATE_LABEL_SIZE || p < 1 || p > NUM_STATES ||
            !model.position.emplace(name, p).second)
            return failed(model.id + ": state \"" + name + "\" cannot be placed");
    }
    std::set<std::pair<int, int>> seen;
    for (const QJsonValue l : m["links"].toArray()) {
        Link link{text(l["name"]), text(l["from_name"]), text(l["to_name"])};
        link.a = model.position.count(link.from) ? model.position[link.from] : 0;
        link.b = model.position.count(link.to) ? model.position[link.to] : 0;
        link.rate = l["rate"].toDouble();
        const QJsonValue drug = l["concentration_dependent"];
        link.drug = absent(drug) ? 0 : static_cast<int>(drug.toDouble());
        const std::string units = text(l["units"]);
        const std::string where = model.id + ", link " + link.from + " -> " + link.to + ": ";
        if (link.a == 0 || link.b == 0 || gridLinkBetween(link.a, link.b) == 0)
            return failed(where + "not a link of the grid");
        if (link.a != static_cast<int>(l["from"].toDouble()) || link.b != static_cast<int>(l["to"].toDouble()))
            return failed(where + "positions disagree with the states");
        if (!absent(l["voltage"])) return failed(where + "voltage dependence is not carried over");
        if (!(std::isfinite(link.rate) && link.rate > 0.0)) return failed(where + "no positive rate");
        if (link.drug < 0 || link.drug > 6 || units != (link.drug ? "M^-1 s^-1" : "s^-1"))
            return failed(where + "units \"" + units + "\" do not fit its drug dependence");
        if (!seen.emplace(link.a, link.b).second) return failed(where + "given twice");
        model.links.push_back(link);
    }
    return true;
}

const Link* findLink(const Model& model, const std::string& from, const std::string& to) {
    for (const Link& l : model.links)
        if (l.from == from && l.to == to) return &l;
    return nullptr;
}

// The shortest cycle through the link `from` -> `to`, as the states in
// order starting with `from`, `to`; empty when there is none.
std::vector<std::string> cycleThrough(const Model& model, const std::string& from, const std::string& to) {
    std::map<std::string, std::string> previous{{to, ""}};
    std::vector<std::string> queue{to};
    for (std::size_t q = 0; q < queue.size() && !previous.count(from); ++q) {
        for (const Link& l : model.links) {
            if (l.from != queue[q] || previous.count(l.to)) continue;
            if (l.from == to && l.to == from) continue;   // not back along the link itself
            previous[l.to] = queue[q];
            queue.push_back(l.to);
        }
    }
    if (!previous.count(from)) return {};
    std::vector<std::string> path;   // from, ..., to (walking back)
    for (std::string s = from; !s.empty(); s = previous[s]) path.push_back(s);
    std::vector<std::string> loop{from};
    for (auto it = path.rbegin(); it != path.rend() - 1; ++it) loop.push_back(*it);
    return loop;
}

// Product of the rates round the loop one way over the product the other
// way; 0 when a step is missing or the drug factors do not cancel.
double cycleRatio(const Model& model, const std::vector<std::string>& loop) {
    double forward = 1.0, backward = 1.0;
    int drugSteps = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const std::string& x = loop[i];
        const std::string& y = loop[(i + 1) % loop.size()];
        const Link* f = findLink(model, x, y);
        const Link* b = findLink(model, y, x);
        if (!f || !b) return 0.0;
        forward *= f->rate;
        backward *= b->rate;
        drugSteps += (f->drug != 0) - (b->drug != 0);
    }
    return drugSteps == 0 ? forward / backward : 0.0;
}

// "Authors (year)" at the start of a citation.
std::string authorsAndYear(const std::string& citation) {
    for (std::size_t p = citation.find(" ("); p != std::string::npos; p = citation.find(" (", p + 1))
        if (p + 7 <= citation.size() && citation[p + 6] == ')' &&
            std::all_of(citation.begin() + p + 2, citation.begin() + p + 6, [](char c) { return c >= '0' && c <= '9'; }))
            return citation.substr(0, p + 7);
    return std::string();
}

// Loops the source keeps microscopically reversible by setting one rate: a
// loop constraint for each, with the rate at the value that balances its
// loop, as the source runs the model. The program's loop-constraint code
// finds the values, over the rates in double as the file keeps them.
// `balanced` names each such rate with its value and the printed one.
bool balanceLoops(Model& model, const FirstRun& run, std::string& balanced) {
    std::vector<Link*> variable;
    std::vector<std::vector<std::string>> loops;
    int record = 0;
    for (const char* name : run.reversibleRates) {
        const auto named = [&](const Link& l) { return l.name == name; };
        const auto link = std::find_if(model.links.begin(), model.links.end(), named);
        if (link == model.links.end() || std::count_if(model.links.begin(), model.links.end(), named) != 1)
            return failed(model.id + ": no single rate named " + name);
        const std::vector<std::string> loop = cycleThrough(model, link->from, link->to);
        if (loop.size() < 3 || loop.size() > 8) return failed(model.id + ": no loop of 3 to 8 states through " + name);
        const double ratio = cycleRatio(model, loop);
        if (ratio <= 0.0) return failed(model.id + ": the loop through " + name + " cannot be balanced");
        if (std::fabs(ratio - 1.0) <= 1e-12)
            return failed(model.id + ": the loop through " + name + " is balanced as printed; it needs no constraint");
        int* r = iloopconstraints[++record];
        std::fill_n(r, 11, 0);
        r[0] = 1;
        for (std::size_t i = 0; i < loop.size(); ++i) r[i + 1] = model.position.at(loop[i]);
        r[9] = link->a;
        r[10] = link->b;
        variable.push_back(&*link);
        loops.push_back(loop);
    }
    if (variable.empty()) return true;

    std::array<std::array<double, NUM_STATES + 1>, NUM_STATES + 1> rates{};
    std::array<double*, NUM_STATES + 1> rows{};
    for (int s = 0; s <= NUM_STATES; ++s) rows[s] = rates[s].data();
    for (const Link& l : model.links) rates[l.a][l.b] = l.rate;
    if (applyLoopConstraints(rows.data(), false) != 0) return failed(model.id + ": a loop constraint is faulty");
    for (Link* l : variable) {
        char text[128];
        std::snprintf(text, sizeof text, "%s%s %g (printed %g)", balanced.empty() ? "" : ", ", l->name.c_str(),
                      rates[l->a][l->b], l->rate);
        balanced += text;
        l->rate = rates[l->a][l->b];
    }
    for (std::size_t n = 0; n < loops.size(); ++n)
        if (!(std::fabs(cycleRatio(model, loops[n]) - 1.0) <= 1e-12))
            return failed(model.id + ": the loop through " + variable[n]->name + " does not balance");
    return true;
}

// The windows of the analysis panel and of the waveform fit for the model's
// own protocol: baselines wholly before the jump (its second quarter), the
// peak searched from the jump over the jump and as long again (the
// waveform fit's normalising peak search over at least 500 samples, the
// least a parameter file keeps), the decay
// fitted from the peak to the end of the record; the waveform fit compares
// every slot from the jump to the end of the record (about a thousand
// points of it), its simulated response aligned around the jump, with the
// evaluations, restarts and tolerance of a fit of several rates.
void setProtocolWindows(const FirstRun& run) {
    const auto samples = [&run](float ms) { return static_cast<int>(ms / run.intervalMs + 0.5f); };
    const int jump = samples(run.startMs), pulse = samples(run.stopMs - run.startMs);
    const int baselinePoints = std::max(1, samples(run.startMs / 2.0f));
    const float baselineMs = run.startMs / 4.0f;

    baselinepos = baselineMs;
    numbaselinepts = baselinePoints;
    analysispos = run.startMs;
    latencypos = run.startMs;
    numpeaksearchpts = 2 * pulse;
    numpeakavepts = 3;
    numfitpts = 210;
    parse = std::max(1, (run.length - jump) / numfitpts);

    const int fitted = run.length - jump;
    for (int n = 1; n <= NUM_SLOTS; ++n) {
        f_wavefitbaselinepos[n] = f_wavefitconcbaselinepos[n] = baselineMs;
        i_wavefitnumbaselinepts[n] = baselinePoints;
        f_wavefitalignpos[n] = f_wavefitstartpos[n] = f_wavefitconcalignpos[n] = run.startMs;
        i_wavefitnumfitpts[n] = fitted;
        i_wavefitnumalignpts[n] = 40;
    }
    WAVEALIGNCHOICE = 0;
    wave_parse = std::max(1, fitted / 1000);
    wave_numdualfitpts = 0;
    wave_numpeaksearchpts = std::max(500, 2 * pulse);   // a parameter file keeps 500 at least
    wave_numpeakavepts = 3;
    wave_numiterations = 300;
    wave_numrestarts = 2;
    fractolerance = 1e-6;
}

bool setModel(const QJsonValue& m, const Model& model, const FirstRun& run, const std::string& balanced) {
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        *gridRateOn[n] = *gridRateOff[n] = 0.0;
        for (int c = 1; c <= 6; ++c) {
            (*kconc[c])[gridLinks[n].lower][gridLinks[n].higher] = 0;
            (*kconc[c])[gridLinks[n].higher][gridLinks[n].lower] = 0;
        }
    }
    for (int s = 1; s <= NUM_STATES; ++s) {
        *stateSwitch[s] = 0;
        monitoredstate[s] = 0;
        f_initialconditions[s] = 0.0f;
    }
    if (!model.position.count(run.resting)) return failed(model.id + ": no resting state " + run.resting);
    openstate = 0;
    for (const QJsonValue s : m["states"].toArray()) {
        const int p = model.position.at(text(s["name"]));
        *stateSwitch[p] = 1;
        std::memset(stateLabel[p], 0, STATE_LABEL_SIZE);
        copyToBuffer(stateLabel[p], STATE_LABEL_SIZE, text(s["name"]));
        monitoredstate[p] = s["open"].toBool() ? 1 : 0;
        if (s["open"].toBool() && openstate == 0) openstate = p;
        if (s["conductance_pS"].isDouble()) conductance[p] = static_cast<float>(s["conductance_pS"].toDouble());
    }
    i_startstate = model.position.at(run.resting);
    f_initialconditions[i_startstate] = 1.0f;
    for (const Link& l : model.links) {
        const int n = gridLinkBetween(l.a, l.b);
        *(l.a < l.b ? gridRateOn[n] : gridRateOff[n]) = l.rate;
        if (l.drug) (*kconc[l.drug])[l.a][l.b] = 1;
    }

    copyToBuffer(drugName[1], DRUG_NAME_SIZE, run.agonist);
    MULTIPLESUBUNITS = 0;   // one channel per scheme, not cooperative subunits
    i_IntegrateMonteCarlo = METHOD_FIXED_STEP_RK;
    f_integrationsteps = 0.005f;   // ms
    i_pApS = OUTPUT_PROBABILITY;
    CALCEQUILPROB = 0;
    adinterval = run.intervalMs;
    ul_length = run.length;
    f_voltage = HOLDING_MV;
    f_voltage_rev = 0.0f;
    STIM_MODE = STIM_MODE_AUTOMATIC;
    autodrugvolt = 0;
    AutoStepAmplitude = run.concentration;
    AutoStepStart = run.startMs;
    AutoStepStop = run.stopMs;
    copyGridModelToTable();
    setProtocolWindows(run);

    const std::string who = authorsAndYear(text(m["citation"]));
    if (who.empty()) return failed(model.id + ": the citation names no authors and year");
    std::string source = text(m["source"]);
    source = source.substr(0, source.find(" ("));
    std::string description = who + ". Rates as in " + source + "; quality: " + text(m["quality"]) + ".";
    if (!balanced.empty())
        description += (run.reversibleRates.size() > 1 ? " Loops balanced: " : " Loop balanced: ") + balanced + ".";
    // Without a conductance the output in pA or pS is zero throughout.
    const QJsonArray states = m["states"].toArray();
    if (std::none_of(states.begin(), states.end(), [](const QJsonValue& s) { return s["conductance_pS"].isDouble(); }))
        description += " No single-channel conductance in the source; set one on the Conductance panel for pA or pS "
                       "output.";
    if (description.size() >= sizeof cfgdescription)
        return failed(model.id + ": the description is longer than the file keeps: " + description);
    std::memset(cfgdescription, 0, sizeof cfgdescription);
    copyToBuffer(cfgdescription, description);
    return true;
}

bool save(const std::string& path, const std::string& text) {
    ReplacingFile out(path, "w");
    if (!out.isOpen() || !out.write(text.data(), 1, text.size()) || !out.commit())
        return failed("cannot write " + path + ": " + out.error());
    return true;
}

// The state as the program keeps it, saved as a parameter file; the file
// must read back without a damaged line and give the same file again.
bool writeModelFile(const std::string& path) {
    std::string text, error;
    if (!paramfile::formatParameterFile(text, error)) return failed(path + ": " + error);
    if (!save(path, text)) return false;
    std::vector<std::string> damaged;
    const std::string refused = paramfile::loadParameterFile(path, damaged);
    if (!refused.empty() || !damaged.empty())
        return failed(path + " does not read back: " + refused + (damaged.empty() ? "" : damaged.front()));
    std::string again;
    if (!paramfile::formatParameterFile(again, error) || again != text)
        return failed(path + " reads back as another state");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_published_models <models.json> <folder> <file name>...\n");
        return 2;
    }
    const std::string folder = argv[2];
    const std::set<std::string> expected(argv + 3, argv + argc);
    QJsonDocument models;
    std::string error;
    if (!json::readFile(argv[1], models, error)) return failed(error), 1;
    if (!models.isArray()) return failed(std::string(argv[1]) + ": no list of models"), 1;

    initSharedState();
    // Every model starts from the program's defaults, restored by reading
    // them back from a file of their own.
    std::string defaults;
    if (!paramfile::formatParameterFile(defaults, error)) return failed(error), 1;
    const std::string defaultsPath = folder + "/published-models-defaults.tmp";
    if (!save(defaultsPath, defaults)) return 1;

    std::set<std::string> written, ids;
    bool ok = true;
    for (const QJsonValue m : models.array()) {
        Model model;
        std::string balanced;
        const auto run = std::find_if(std::begin(LIBRARY), std::end(LIBRARY),
                                      [&](const FirstRun& r) { return text(m["id"]) == r.id; });
        if (run == std::end(LIBRARY)) {
            ok = failed(text(m["id"]) + " has no first-run settings");
            continue;
        }
        ids.insert(run->id);
        const PublishedModel* entry = findPublishedModel(run->code);
        std::vector<std::string> damaged;
        if (!entry || entry->file[0] == '\0') {
            ok = failed(text(m["id"]) + ": list code " + std::to_string(run->code) + " names no file");
        } else if (!paramfile::loadParameterFile(defaultsPath, damaged).empty()) {
            ok = failed("the defaults do not read back");
        } else if (!readModel(m, model) || !balanceLoops(model, *run, balanced) ||
                   !setModel(m, model, *run, balanced) || !writeModelFile(folder + "/" + entry->file)) {
            ok = false;
        } else {
            written.insert(entry->file);
        }
    }
    std::remove(defaultsPath.c_str());
    for (const FirstRun& r : LIBRARY)
        if (!ids.count(r.id)) ok = failed(std::string(r.id) + " is not in " + argv[1]);
    if (ok && written != expected) ok = failed("the files written are not the files the build names");
    return ok ? 0 : 1;
}
