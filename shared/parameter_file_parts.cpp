// The parameter file's parts in order: the sections in the order of the
// file, and the panel steps in the order a read shows and a save reads them.
// The subsystems register each part under its name; this list names them
// all, so that the order of the file is read here, beside its reader and
// writer, and no part is taken from a floor above.
#include "shared/parameter_file_parts.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace ivale {

namespace {

using Names = std::vector<const char*>;

// The sections, in file order (buildLayout leaves out those a version has not).
const Names SECTIONS = {
    "grid state names (older layouts)",
    "states and grid rates",
    "run settings",
    "analysis tolerance",
    "waveform fit settings",
    "noise and sampling",
    "stimulus",
    "analysis settings",
    "fit limits",
    "waveform fit windows",
    "rate table",
    "constraints",
    "multi-stimulus table",
    "rate table state names",
    "grid state names",
};

// The steps of a read, once the file was read whole.
const Names AFTER_READ = {"takeStateSwitches", "takeAnalysisLength", "takeTableReachedStates",
                           "forgetStimulusFilters", "takeModelFormOfFile"};

// Then every panel shows what was read: the rate table and constraints
// before the grid, the grid's values before its drawing, the stimulus and
// the table's state names, then the editor of the form the file ran.
const Names SHOW_ON_PANELS = {
    "SetTableKValues",
    "SetConstraints",
    "SetLoopConstraints",
    "SetupTableDependence",
    "SetInitProbs",
    "SetConductances",
    "SetVarianceFitValues",
    "SetKValues",
    "SetModValues",
    "SetAnValues",
    "SetWaveValues",
    "SetWaveFitValues",
    "takeStoredWaveLimits",
    "UpdateWaveFittingPanel",
    "SetupModel",
    "SetupStimulusModel",
    "SetTableStateNames",
    "showModelFormOfFile",
};

// The steps of a save: the panels' values into the globals, before the text
// is made; the waveform limits listed before that; the analysis settled after.
const Names TAKE_FROM_PANELS = {
    "GetTableStateNames",
    "GetKValues",
    "GetTableKValues",
    "GetModValues",
    "GetAnValues",
    "GetConstraints",
    "GetLoopConstraints",
};
const Names BEFORE_SAVE = {"listWaveLimitsForSaving"};
const Names AFTER_SAVE_TEXT = {"settleAnalysisAfterSaving"};

template <typename Part>
struct Registered {
    std::map<std::string, Part> parts;
    std::vector<std::string> doubled;
};

Registered<void (*)(paramfile::LayoutBuilder&, int)>& sections() {
    static Registered<void (*)(paramfile::LayoutBuilder&, int)> registered;
    return registered;
}

Registered<void (*)()>& steps() {
    static Registered<void (*)()> registered;
    return registered;
}

template <typename Part>
bool add(Registered<Part>& registered, const char* name, Part part) {
    if (registered.parts.emplace(name, part).second) return true;
    registered.doubled.push_back(name);
    return false;
}

// The parts of `registered` the lists name, in order; what does not fit is
// added to `faults`.
template <typename Part>
std::vector<Part> inOrder(const Registered<Part>& registered, const Names& names, std::vector<std::string>& faults) {
    std::vector<Part> out;
    for (const char* name : names) {
        const auto found = registered.parts.find(name);
        if (found == registered.parts.end())
            faults.push_back(std::string("no part is registered as \"") + name + "\"");
        else
            out.push_back(found->second);
    }
    return out;
}

template <typename Part>
void unplacedAndDoubled(const Registered<Part>& registered, const std::vector<Names>& lists,
                        std::vector<std::string>& faults) {
    for (const auto& [name, part] : registered.parts) {
        bool placed = false;
        for (const Names& list : lists)
            for (const char* listed : list) placed = placed || name == listed;
        if (!placed) faults.push_back("the part \"" + name + "\" has no place in the list");
    }
    for (const std::string& name : registered.doubled) faults.push_back("\"" + name + "\" is registered twice");
}

ParameterFileParts ordered(std::vector<std::string>& faults) {
    ParameterFileParts parts;
    const std::vector<void (*)(paramfile::LayoutBuilder&, int)> lines = inOrder(sections(), SECTIONS, faults);
    for (std::size_t i = 0; i < lines.size() && lines.size() == SECTIONS.size(); ++i)
        parts.sections.push_back({SECTIONS[i], lines[i]});
    parts.afterRead = inOrder(steps(), AFTER_READ, faults);
    parts.showOnPanels = inOrder(steps(), SHOW_ON_PANELS, faults);
    parts.takeFromPanels = inOrder(steps(), TAKE_FROM_PANELS, faults);
    parts.beforeSave = inOrder(steps(), BEFORE_SAVE, faults);
    parts.afterSaveText = inOrder(steps(), AFTER_SAVE_TEXT, faults);
    unplacedAndDoubled(sections(), {SECTIONS}, faults);
    unplacedAndDoubled(steps(), {AFTER_READ, SHOW_ON_PANELS, TAKE_FROM_PANELS, BEFORE_SAVE, AFTER_SAVE_TEXT}, faults);
    return parts;
}

}  // namespace

bool registerParameterSection(const char* name, void (*lines)(paramfile::LayoutBuilder& b, int version)) {
    return add(sections(), name, lines);
}

bool registerParameterFileStep(const char* name, void (*step)()) { return add(steps(), name, step); }

std::vector<std::string> parameterFilePartFaults() {
    std::vector<std::string> faults;
    ordered(faults);
    return faults;
}

const ParameterFileParts& parameterFileParts() {
    static const ParameterFileParts parts = [] {
        std::vector<std::string> faults;
        ParameterFileParts inOrder = ordered(faults);
        if (faults.empty()) return inOrder;
        for (const std::string& fault : faults) std::fprintf(stderr, "parameter file: %s\n", fault.c_str());
        std::abort();
    }();
    return parts;
}

namespace paramfile {

std::vector<Line> parameterLayout(int version) { return buildLayout(parameterFileParts().sections, version); }

}  // namespace paramfile
}  // namespace ivale
