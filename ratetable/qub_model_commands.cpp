// QUB model files in and out of the rate table. See qub_model_commands.h.
#include "ratetable/qub_model_commands.h"

#include <cmath>
#include <vector>

#include "shared/files_state.h"
#include "shared/io_error.h"
#include "files/qub_model.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "ratetable/state_renumbering.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"

namespace ivale {

static_assert(QUB_STATES == NUM_STATES, "a QUB model file holds the states of the rate table");

int QUB_MDL_xcoordinates[21];
int QUB_MDL_ycoordinates[21];

namespace {

// Replaces the rate table, occupancies, conductances and coordinates.
void applyQubModel(const QubModel& m, bool& amplitudesUnusable) {
    for (int s = 1; s <= NUM_STATES; ++s) {
        f_initialconditions[s] = 0.0f;
        conductance[s] = 0.0f;
        QUB_MDL_xcoordinates[s] = 0;
        QUB_MDL_ycoordinates[s] = 0;
        for (int j = 1; j <= NUM_STATES; ++j) {
            Tk[s][j] = 0.0f;
            Tkv1[s][j] = 0.0f;
            Tkv2[s][j] = 0.0f;
            for (int c = 1; c <= 6; ++c) (*Tkc[c])[s][j] = 0;
            Tkvi[s][j] = 0;
        }
    }
    ul_numevents = m.channels < 1 ? 0 : m.channels;
    const double drive = double(f_voltage) - double(f_voltage_rev);
    amplitudesUnusable = drive == 0.0;
    for (std::size_t i = 0; i < m.states.size(); ++i) {
        const int s = int(i) + 1;
        const QubState& st = m.states[i];
        f_initialconditions[s] = st.occupancy;
        QUB_MDL_xcoordinates[s] = st.x;
        QUB_MDL_ycoordinates[s] = st.y;
        if (amplitudesUnusable) continue;
        for (const QubClass& c : m.classes)
            if (c.key == st.key) conductance[s] = float(std::fabs(1000.0 * double(c.amplitude) / drive));
    }
    for (const QubConnection& c : m.connections) {
        Tk[c.a][c.b] = c.rateAB;
        Tkv1[c.a][c.b] = c.voltAB;
        Tkc1[c.a][c.b] = c.ligandAB;
        Tkvi[c.a][c.b] = c.voltAB != 0.0f ? 1 : 0;
        Tk[c.b][c.a] = c.rateBA;
        Tkv1[c.b][c.a] = c.voltBA;
        Tkc1[c.b][c.a] = c.ligandBA;
        Tkvi[c.b][c.a] = c.voltBA != 0.0f ? 1 : 0;
    }
    float sum = 0.0f;
    for (int s = 1; s <= NUM_STATES; ++s) sum += f_initialconditions[s];
    if (sum == 0.0f) f_initialconditions[1] = 1.0f;
}

// Shows the imported model: rate table, occupancies, conductances, the rate
// table as the active form on its panel, the grid states switched off.
void showImportedModel() {
    SetTableKValues();
    SetupKTabkeConc();
    SetInitProbs();
    SetConductances();
    MDL_FILE = 1;
    if (i_ModelInterface == 1) {
        SetTableKValues();
        SetupKTabkeConc();
        i_ModelInterface = 0;
    }
    for (int panel : {panelHandleAn, panelHandleStim, panelHandleFitParam, panelHandleFitData, panelHandleVar,
                      panelHandleConc, panelHandleRC, panelHandleSC})
        if (panel > 0) ui::hidePanel(panel);
    if (panelHandleRates > 0) ui::displayPanel(panelHandleRates);
    for (int s = 1; s <= NUM_STATES; ++s) setStateSwitch(s, 0);
    SetupModel();
}

// The rate table as the export writes it, read from its panels: rates,
// start occupancies, conductances, and the drawing positions (the grid's,
// or those of the last file imported).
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
            m.volt[i][j] = Tkv1[i][j];
            m.ligand[i][j] = Tkc1[i][j];
        }
    }
    return m;
}

// The file numbers its states 1, 2, ... without gaps. Which state of the
// program each of them is: the one the export draws at its position (the
// export writes each state's position, and the positions tell the states
// apart), or else, when the file holds the states of the rate table it
// replaces as the export numbers them, those states; otherwise no state of
// the program is known to be in the file.
StateRenumbering renumberingOfImport(const QubModel& file, const QubModelOut& replaced, bool& same) {
    StateRenumbering r;
    std::vector<int> number = qubFileNumbersByPosition(file, replaced);
    if (number.empty() && qubFileHoldsModel(file, replaced)) number = qubFileNumbers(replaced);
    same = !number.empty();
    for (int s = 1; same && s <= NUM_STATES; ++s) r.to[s] = number[s];
    return r;
}

// One message for what the renumbering cleared.
void tellWhatWasCleared(const std::string& path, bool same, const StateRenumbering& r,
                        const std::vector<std::string>& cleared) {
    if (cleared.empty()) return;
    std::string what;
    for (const std::string& c : cleared) what += (what.empty() ? "" : "; ") + c;
    std::string text;
    if (same) {
        std::string moved;
        for (int s = 1; s <= NUM_STATES; ++s)
            if (r.to[s] != 0 && r.to[s] != s)
                moved += (moved.empty() ? "" : ", ") + std::to_string(s) + " is now " + std::to_string(r.to[s]);
        text = "The QUB model file numbers the states that have rates 1, 2, 3 ... without gaps";
        text += moved.empty() ? "." : " (state " + moved + ").";
        text += " What named a state the file does not have was cleared: " + what + ".";
    } else {
        text = "The states of the QUB model file " + path +
               " are not those of the model it replaces (they are neither drawn where the export draws the model's "
               "states nor joined as the rate table's are), so what named a state of the model was cleared: " +
               what + ".";
    }
    ui::messagePopup("! Warning", text);
}

}  // namespace

bool importQubModel(const std::string& path) {
    QubModel m;
    if (!showReadResult(readQubModel(path, m))) return false;
    // Everything else that names a state follows the states to the file's
    // numbers, as the rates do.
    const QubModelOut replaced = tableAsQubModel();
    bool same = false;
    const StateRenumbering r = renumberingOfImport(m, replaced, same);
    readStateReferences();
    const std::vector<std::string> cleared = renumberStateReferences(r);
    bool amplitudesUnusable = false;
    applyQubModel(m, amplitudesUnusable);
    showImportedModel();
    showStateReferences();
    tellWhatWasCleared(path, same, r, cleared);
    if (amplitudesUnusable)
        ui::messagePopup("! Warning", "The holding potential equals the reversal potential, so the class amplitudes "
                                      "of the file give no conductances; the state conductances are set to 0 pS.");
    return true;
}

bool exportQubModel(const std::string& path) {
    const QubModelOut m = tableAsQubModel();
    const WriteResult r = writeQubModel(path, m);
    // The states written are those that take part.
    if (r.opened()) {
        const std::vector<int> part = qubStatesTakingPart(m);
        for (int s = 1; s <= NUM_STATES; ++s) TkiSonoff[s] = part[s];
    }
    return showWriteResult(r);
}

void FxnImportQUB_MDL(int, int, void*, int) {
    std::string path;
    if (ui::fileSelectPopup("", "*.mdl", "*.mdl", "Import rate constants from QUB model file (*.mdl) into 3D model",
                            ui::FILE_OPEN, path) == ui::FILE_CANCELLED)
        return;
    importQubModel(path);
}
UI_MENU_CALLBACK(FxnImportQUB_MDL);

void FxnExportQUB_MDL(int, int, void*, int) {
    std::string path;
    if (ui::fileSelectPopup("", "*.mdl", "*.mdl", "Export rate constants for 3-D model as QUB model file (*.mdl)",
                            ui::FILE_SAVE, path) == ui::FILE_CANCELLED)
        return;
    exportQubModel(path);
}
UI_MENU_CALLBACK(FxnExportQUB_MDL);

}  // namespace ivale
