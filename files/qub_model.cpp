// QUB model files. See qub_model.h.
//
// File layout, one record per line: channel count; class count C; a header
// line; C class lines "amplitude sd key"; state count S; a header line; S
// state lines "occupancy key x y"; connection count N; N connection lines
// "a b rate_ab volt_ab ligand_ab rate_ba volt_ba ligand_ba"; then the
// constraint lines, which the import does not read. Counts lead their line
// and are followed by a label word.
//
// The import reads and checks the whole file before it changes the model: a
// line that does not hold its fields, a count out of range, a state outside
// the file's states or a value that is not a number is refused with a message
// naming the line, and the model stays as it was.
#include "files/qub_model.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/shared_state.h"
#include "shared/files_state.h"
#include "shared/io_error.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_lines.h"
#include "fileio/text_fields.h"
#include "model/conductances.h"
#include "model/grid_model.h"
#include "model/grid_panel.h"
#include "platform/ui/ui.h"
#include "ratetable/rate_table.h"
#include "shared/ratetable_state.h"

namespace ivale {

int QUB_MDL_xcoordinates[21];
int QUB_MDL_ycoordinates[21];

namespace {

constexpr int kMaxClasses = NUM_STATES;
constexpr int kMaxConnections = NUM_STATES * NUM_STATES;

struct QubClass {
    float amplitude = 0;
    int key = 0;
};
struct QubState {
    float occupancy = 0;
    int key = 0, x = 0, y = 0;
};
struct QubConnection {
    int a = 0, b = 0;
    float rateAB = 0, voltAB = 0, rateBA = 0, voltBA = 0;
    int ligandAB = 0, ligandBA = 0;
};
struct QubModel {
    int channels = 0;
    std::vector<QubClass> classes;
    std::vector<QubState> states;
    std::vector<QubConnection> connections;
};

struct Reader {
    Reader(std::FILE* f, const std::string& path) : lines(f), path(path) {}
    TextLines lines;
    std::string path;
    std::string line;
    long number = 0;
    std::string error;

    bool next(const char* what) {
        ++number;
        if (lines.next(line)) return true;
        error = lines.refused() ? lines.whyRefused()
                                : "ends before " + std::string(what) + " (line " + std::to_string(number) + ")";
        return false;
    }
    bool fail(const char* what) {
        error = "line " + std::to_string(number) + " does not hold " + what + ": \"" + line.substr(0, 60) + "\"";
        return false;
    }
    // A count line: the count first, a label word may follow. A count of any
    // size is compared with the limits as it stands (none wraps round).
    bool count(const char* what, int lo, int hi, int& value) {
        if (!next(what)) return false;
        long long n = 0;
        const char* rest = nullptr;
        const Field f = leadingInteger(line.c_str(), LLONG_MIN, LLONG_MAX, n, &rest);
        if (f == Field::None) return fail(what);
        if (f == Field::OutOfRange || n < lo || n > hi) {
            const std::size_t start = line.find_first_not_of(" \t");
            const std::string shown =
                f == Field::Ok ? std::to_string(n)
                               : line.substr(start, std::size_t(rest - line.c_str()) - start).substr(0, 40);
            error = "line " + std::to_string(number) + ": " + what + " " + shown + " is outside " +
                    std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        }
        value = int(n);
        return true;
    }
};

bool parseQubModel(std::FILE* f, const std::string& path, QubModel& m, std::string& error) {
    Reader r(f, path);
    int classes = 0, states = 0, connections = 0;
    bool ok = r.count("the number of channels", INT_MIN, INT_MAX, m.channels);   // below 1: none
    ok = ok && r.count("the number of classes", 0, kMaxClasses, classes) && r.next("the class header");
    for (int c = 0; ok && c < classes; ++c) {
        QubClass k;
        float sd = 0;
        ok = r.next("a class line");
        if (ok && !FieldScanner(r.line.c_str()).real(k.amplitude).real(sd).integer(k.key).ok())
            ok = r.fail("a class (amplitude, deviation, key)");
        if (ok) m.classes.push_back(k);
    }
    ok = ok && r.count("the number of states", 1, NUM_STATES, states) && r.next("the state header");
    for (int s = 0; ok && s < states; ++s) {
        QubState st;
        ok = r.next("a state line");
        if (ok && !FieldScanner(r.line.c_str()).real(st.occupancy).integer(st.key).integer(st.x).integer(st.y).ok())
            ok = r.fail("a state (occupancy, class key, x, y)");
        if (ok) m.states.push_back(st);
    }
    ok = ok && r.count("the number of connections", 0, kMaxConnections, connections);
    for (int c = 0; ok && c < connections; ++c) {
        QubConnection k;
        ok = r.next("a connection line");
        if (ok && !FieldScanner(r.line.c_str())
                       .integer(k.a)
                       .integer(k.b)
                       .real(k.rateAB)
                       .real(k.voltAB)
                       .integer(k.ligandAB)
                       .real(k.rateBA)
                       .real(k.voltBA)
                       .integer(k.ligandBA)
                       .ok())
            ok = r.fail("a connection (two states, then rate, voltage coefficient and ligand flag each way)");
        if (ok && (k.a < 1 || k.a > states || k.b < 1 || k.b > states || k.a == k.b)) {
            r.error = "line " + std::to_string(r.number) + " connects states outside the file's " +
                      std::to_string(states) + " states";
            ok = false;
        }
        if (ok) m.connections.push_back(k);
    }
    if (!ok) error = r.error;
    return ok;
}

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

}  // namespace

bool importQubModel(const std::string& path) {
    std::FILE* f = openRegularFile(path, "r");
    if (!f) {
        io_error(100, path, openFailureReason(path));
        return false;
    }
    QubModel m;
    std::string error;
    const bool ok = parseQubModel(f, path, m, error);
    std::fclose(f);
    if (!ok) {
        ui::messagePopup("! File error", "QUB model file " + path + "\n" + error + ";\nthe model was not changed.");
        return false;
    }
    bool amplitudesUnusable = false;
    applyQubModel(m, amplitudesUnusable);
    showImportedModel();
    if (amplitudesUnusable)
        ui::messagePopup("! Warning", "The holding potential equals the reversal potential, so the class amplitudes "
                                      "of the file give no conductances; the state conductances are set to 0 pS.");
    return true;
}

bool exportQubModel(const std::string& path) {
    int x[21], y[21];
    for (int s = 1; s <= NUM_STATES; ++s) {
        if (MDL_FILE == 1) {
            x[s] = QUB_MDL_xcoordinates[s];
            y[s] = QUB_MDL_ycoordinates[s];
        } else {
            x[s] = 10 + 20 * ((s - 1) % 5);
            y[s] = 20 + 20 * ((s - 1) / 5);
        }
    }
    GetTableKValues();
    GetInitProbs();
    GetConductances();

    ReplacingFile out(path, "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return false;
    }
    out.printf("%d Number of Channels\n", ul_numevents);

    // Classes by conductance, in order of first appearance over states 1..20.
    std::vector<float> classes;
    int classOf[21] = {};
    for (int s = 1; s <= NUM_STATES; ++s) {
        std::size_t c = 0;
        while (c < classes.size() && classes[c] != conductance[s]) ++c;
        if (c == classes.size()) classes.push_back(conductance[s]);
        classOf[s] = int(c) + 1;
    }
    out.printf("%d Number of Classes\n", int(classes.size()));
    out.printf("Amp Sd Color (conductance info)\n");
    const double drive = double(f_voltage) - double(f_voltage_rev);
    for (std::size_t c = 0; c < classes.size(); ++c)
        out.printf("%f %f %d\n", std::fabs(drive * double(classes[c]) / 1000.0), 1.0, int(c));

    // States that take part: a non-zero rate leads into or out of them, so
    // that every state named by a connection has a number in the file.
    int fileNumber[21] = {};
    int states = 0;
    for (int s = 1; s <= NUM_STATES; ++s) {
        int part = 0;
        for (int j = 1; j <= NUM_STATES; ++j)
            if (Tk[j][s] != 0.0f || Tk[s][j] != 0.0f) part = 1;
        TkiSonoff[s] = part;
        if (part) fileNumber[s] = ++states;
    }
    out.printf("%d Number of States\n", states);
    out.printf("Pr Color x y (state info)\n");
    for (int s = 1; s <= NUM_STATES; ++s)
        if (TkiSonoff[s])
            out.printf("%f %d %d %d \n", double(f_initialconditions[s]), classOf[s] - 1, x[s], y[s]);

    int connections = 0;
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = i + 1; j <= NUM_STATES; ++j)
            if (Tk[i][j] != 0.0f || Tk[j][i] != 0.0f) ++connections;
    out.printf("%d Number of Connections\n", connections);
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = i + 1; j <= NUM_STATES; ++j)
            if (Tk[i][j] != 0.0f || Tk[j][i] != 0.0f)
                out.printf("%d %d %f %f %d %f %f %d \n", fileNumber[i], fileNumber[j], double(Tk[i][j]),
                           double(Tkv1[i][j]), Tkc1[i][j], double(Tk[j][i]), double(Tkv1[j][i]), Tkc1[j][i]);
    out.printf("0 Number of Constrain Parameters\n");
    out.printf("itype->0:fix a  1:scale a  2:loop  3:fix b  4:scale b\n");
    out.printf("itype\tstate index:");
    return commitOrReport(out);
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
