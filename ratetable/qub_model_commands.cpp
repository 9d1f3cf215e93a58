// QUB model files in and out of the rate table. See qub_model_commands.h.
#include "ratetable/qub_model_commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "fileio/exact_numbers.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "files/qub_model.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "model/model_form.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "ratetable/state_renumbering.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "shared/model_image.h"
#include "shared/whole_command.h"
#include "shared/file_command.h"

namespace ivale {

static_assert(QUB_STATES == NUM_STATES, "a QUB model file holds the states of the rate table");

int QUB_MDL_xcoordinates[21];
int QUB_MDL_ycoordinates[21];

namespace {

// Items of a message, one after the other.
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : "; ") + item;
    return text;
}

// The state conductances the file's classes give (pS, entries 1 .. 20; a
// state without a class of its key keeps 0); false when one of them is not
// a finite float (a drive far below the amplitude). When the holding
// potential equals the reversal potential they give none (all 0) and
// `unusable` is set.
bool conductancesOf(const QubModel& m, float g[NUM_STATES + 1], bool& unusable) {
    const double drive = double(f_voltage) - double(f_voltage_rev);
    unusable = drive == 0.0;
    for (int s = 0; s <= NUM_STATES; ++s) g[s] = 0.0f;
    for (std::size_t i = 0; i < m.states.size() && !unusable; ++i)
        for (const QubClass& c : m.classes) {
            if (c.key != m.states[i].key) continue;
            const double value = std::fabs(1000.0 * c.amplitude / drive);
            if (!(value <= double(std::numeric_limits<float>::max()))) return false;
            g[i + 1] = float(value);
        }
    return true;
}

// Replaces the rate table, occupancies, conductances and coordinates.
void applyQubModel(const QubModel& m, const float g[NUM_STATES + 1]) {
    clearTableRates();
    for (int s = 1; s <= NUM_STATES; ++s) {
        f_initialconditions[s] = 0.0f;
        conductance[s] = g[s];
        QUB_MDL_xcoordinates[s] = 0;
        QUB_MDL_ycoordinates[s] = 0;
    }
    ul_numevents = m.channels < 1 ? 0 : m.channels;
    for (std::size_t i = 0; i < m.states.size(); ++i) {
        const int s = int(i) + 1;
        const QubState& st = m.states[i];
        f_initialconditions[s] = st.occupancy;
        QUB_MDL_xcoordinates[s] = st.x;
        QUB_MDL_ycoordinates[s] = st.y;
    }
    // A connection's rates both ways, each depending on drug 1 (the ligand)
    // and on the voltage as the file says.
    auto connect = [](int from, int to, float rate, float volt, int ligand) {
        setTableRate(from, to, rate);
        RateDependence d;
        d.conc[1] = ligand;
        d.volt = volt != 0.0f ? 1 : 0;
        d.valence = volt;
        setTableDependence(from, to, d);
    };
    for (const QubConnection& c : m.connections) {
        connect(c.a, c.b, c.rateAB, c.voltAB, c.ligandAB);
        connect(c.b, c.a, c.rateBA, c.voltBA, c.ligandBA);
    }
    float sum = 0.0f;
    for (int s = 1; s <= NUM_STATES; ++s) sum += f_initialconditions[s];
    if (sum == 0.0f) f_initialconditions[1] = 1.0f;
}

// The imported model's form: the rate table active, the grid's states
// switched off, the coordinates the file's.
void takeImportedForm() {
    MDL_FILE = 1;
    takeTableForm();
    for (int s = 1; s <= NUM_STATES; ++s) setStateSwitch(s, 0);
}

// Shows the imported model: rate table, occupancies, conductances, the rate
// table as the active form on its panel, the grid states switched off.
void showImportedModel() {
    SetTableKValues();
    SetupKTabkeConc();
    SetTableStateNames();
    SetInitProbs();
    SetConductances();
    for (int panel : {panelHandleAn, panelHandleStim, panelHandleFitParam, panelHandleFitData, panelHandleVar,
                      panelHandleConc, panelHandleRC, panelHandleSC})
        if (panel > 0) ui::hidePanel(panel);
    showTableEditor();
    SetKValues();
    SetupModel();
}

// The rate table as the export writes it, read from its panels: rates,
// start occupancies, conductances, and the drawing positions (the grid's,
// or those of the last file imported). A valence counts only where the
// rate depends on the voltage (mode 1): the file holds what the model does.
QubModelOut tableAsQubModel() {
    QubModelOut m;
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (MDL_FILE == 1) {
            m.x[s] = QUB_MDL_xcoordinates[s];
            m.y[s] = QUB_MDL_ycoordinates[s];
        } else {
            m.x[s] = 10 + 20 * ((s - 1) % 5);
            m.y[s] = 20 + 20 * ((s - 1) / 5);
        }
    }
    GetTableKValues();
    GetInitProbs();
    GetConductances();
    m.channels = ul_numevents;
    m.drive = double(f_voltage) - double(f_voltage_rev);
    for (int i = 1; i <= NUM_STATES; ++i) {
        m.conductance[i] = conductance[i];
        m.occupancy[i] = f_initialconditions[i];
        for (int j = 1; j <= NUM_STATES; ++j) {
            m.rate[i][j] = Tk[i][j];
            m.volt[i][j] = Tkvi[i][j] == 1 ? Tkv1[i][j] : 0.0f;
            m.ligand[i][j] = Tkc1[i][j];
        }
    }
    return m;
}

// Which state of the program each state of the file is (matchQubStates).
StateRenumbering renumberingOfImport(const QubStateMatch& match) {
    StateRenumbering r;
    for (int s = 1; s <= NUM_STATES; ++s) r.to[s] = match.number[std::size_t(s)];
    return r;
}

// One message for what the renumbering cleared.
void tellWhatWasCleared(const std::string& path, const QubStateMatch& match, const StateRenumbering& r,
                        const std::vector<std::string>& cleared) {
    if (cleared.empty()) return;
    const std::string what = listed(cleared);
    std::string text;
    if (match.known()) {
        std::string moved;
        bool inOrder = true;
        for (int s = 1, last = 0; s <= NUM_STATES; ++s) {
            if (r.to[s] == 0) continue;
            inOrder = inOrder && r.to[s] > last;
            last = r.to[s];
            if (r.to[s] != s)
                moved += (moved.empty() ? "" : ", ") + std::to_string(s) + " is now " + std::to_string(r.to[s]);
        }
        text = inOrder ? "The QUB model file numbers the states that have rates 1, 2, 3 ... without gaps"
                       : "The QUB model file numbers its states 1, 2, 3 ... in the order of its state lines";
        text += moved.empty() ? "." : " (state " + moved + ").";
        text += " What named a state the file does not have was cleared: " + what + ".";
    } else {
        const bool severalWays = match.how == QubStatesKnown::SeveralWays;
        text = "The states of the QUB model file " + path +
               (severalWays ? " are not known to be those of the model it replaces (they are not drawn where the "
                              "export draws the model's states, and their connections fit the rate table's states "
                              "in more than one way, so the file does not tell which state is which)"
                            : " are not those of the model it replaces (they are neither drawn where the export "
                              "draws the model's states nor joined as the rate table's are)") +
               ", so what named a state of the model was cleared: " + what + ".";
    }
    ui::messagePopup("! Warning", text);
}

// What the file cannot hold of the rate table: the dependence of its rates
// on drugs 2 to 6, and a valence kept while the rate does not depend on the
// voltage (mode 0, or mode 2, which changes no rate). One item per rate.
std::vector<std::string> notInQubFile() {
    std::vector<std::string> items;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j) {
            if (Tk[i][j] == 0.0f) continue;
            std::string drugs;
            int count = 0;
            for (int c = 2; c <= 6; ++c)
                if ((*Tkc[c])[i][j] != 0) {
                    drugs += (drugs.empty() ? "" : ", ") + std::to_string(c);
                    ++count;
                }
            char name[16];
            std::snprintf(name, sizeof name, "k%d,%d", i, j);
            const std::string rate = name;
            if (count > 0) items.push_back("the dependence of " + rate + " on drug" + (count > 1 ? "s " : " ") + drugs);
            if (Tkvi[i][j] == 2)
                items.push_back("the voltage mode 2 of " + rate + ", which changes no rate");
            else if (Tkvi[i][j] != 1 && Tkv1[i][j] != 0.0f)
                items.push_back("the valence " + exactNumberText(Tkv1[i][j], std::chars_format::general, 6) + " of " +
                                rate + ", kept while its voltage dependence is off");
        }
    return items;
}

}  // namespace

namespace {

// What an import built aside: the model and everything that names a state
// as the file makes them, and what is to be told of it.
struct QubImport {
    StateImage model;
    QubStateMatch match;
    StateRenumbering renumbering;
    std::vector<std::string> cleared;
    bool amplitudesUnusable = false;
};

std::optional<QubImport> importAside(const std::string& path) {
    QubModel m;
    if (!showReadResult(readQubModel(path, m))) return std::nullopt;
    float g[NUM_STATES + 1];
    QubImport im;
    if (!conductancesOf(m, g, im.amplitudesUnusable)) {
        ui::messagePopup("! File error", "QUB model file " + path +
                                             "\nA class amplitude gives a state conductance beyond the range of the "
                                             "values the program holds at the drive of " +
                                             exactNumberText(double(f_voltage) - double(f_voltage_rev),
                                                             std::chars_format::general, 6) +
                                             " mV;\nthe model was not changed.");
        return std::nullopt;
    }
    // Everything else that names a state follows the states to the file's
    // numbers, as the rates do: worked out in the model, which is put back
    // as it was, its new image kept.
    StateImage before = modelImage();
    before.add(QUB_MDL_xcoordinates);
    before.add(QUB_MDL_ycoordinates);
    before.add(MDL_FILE);
    std::optional<StateImage> model = computedAside(before, [&] {
        const QubModelOut replaced = tableAsQubModel();
        im.match = matchQubStates(m, replaced);
        im.renumbering = renumberingOfImport(im.match);
        readStateReferences();
        im.cleared = renumberStateReferences(im.renumbering);
        applyQubModel(m, g);
        takeImportedForm();
        return true;
    });
    im.model = std::move(*model);
    return im;
}

// The import as a command, of the file `choose` gives (false: none chosen).
template <class Choose>
bool importQubModelCommand(Choose&& choose) {
    std::string path;
    return runCommand(
        [&]() -> std::optional<QubImport> {
            if (!choose(path)) return std::nullopt;
            return importAside(path);
        },
        [](QubImport& im) noexcept { im.model.put(); },
        [&path](const QubImport& im) {
            showImportedModel();
            showStateReferences();
            tellWhatWasCleared(path, im.match, im.renumbering, im.cleared);
            if (im.amplitudesUnusable)
                ui::messagePopup("! Warning", "The holding potential equals the reversal potential, so the class "
                                              "amplitudes of the file give no conductances; the state conductances "
                                              "are set to 0 pS.");
        },
        [&path](MemoryEnd end) {
            return wholeCommandWords(end, "import", "imported",
                                     path.empty() ? "a QUB model file" : "the QUB model file " + path,
                                     "the model is as it was");
        });
}

}  // namespace

bool importQubModel(const std::string& path) {
    return importQubModelCommand([&path](std::string& chosen) {
        chosen = path;
        return true;
    });
}

namespace {

// The export as a command, to the file `choose` gives (false: none chosen).
// A failed export changes nothing; a written one switches on the states it
// wrote, those that take part.
bool exportQubModelCommand(const FileChoice& choose) {
    std::vector<int> part;
    std::vector<std::string> lost;
    std::string written;
    return runWholeFileCommand(
        choose, 1 << 30,   // no name of the program keeps the file
        [&](const std::string& path) {
            const QubModelOut m = tableAsQubModel();
            part = qubStatesTakingPart(m);
            lost = notInQubFile();
            written = path;
            return showWriteResult(writeQubModel(path, m));
        },
        [&part](const std::string&) {
            for (int s = 1; s <= NUM_STATES; ++s) TkiSonoff[s] = part[std::size_t(s)];
        },
        [&] {
            if (!lost.empty())
                ui::messagePopup("! Warning", "A QUB model file holds the dependence of a rate on drug 1 and on the "
                                              "voltage only, so " +
                                                  written + " was written without " + listed(lost) + ".");
        },
        "export", "exported");
}

}  // namespace

bool exportQubModel(const std::string& path) {
    return exportQubModelCommand([&path](std::string& chosen) {
        chosen = path;
        return true;
    });
}

void FxnImportQUB_MDL(int, int, void*, int) {
    importQubModelCommand([](std::string& path) {
        return ui::fileSelectPopup("", "*.mdl", "*.mdl",
                                   "Import rate constants from QUB model file (*.mdl) into 3D model", ui::FILE_OPEN,
                                   path) != ui::FILE_CANCELLED;
    });
}
UI_MENU_CALLBACK(FxnImportQUB_MDL);

void FxnExportQUB_MDL(int, int, void*, int) {
    exportQubModelCommand([](std::string& path) {
        return ui::fileSelectPopup("", "*.mdl", "*.mdl", "Export rate constants for 3-D model as QUB model file (*.mdl)",
                                   ui::FILE_SAVE, path) != ui::FILE_CANCELLED;
    });
}
UI_MENU_CALLBACK(FxnExportQUB_MDL);

}  // namespace ivale
