// QUB model files (*.mdl): the rate-table model, the start occupancies and
// the state conductances exchanged with the QUB single-channel program.
//
// File layout, one record per line: channel count; class count C; a header
// line; C class lines "amplitude sd key"; state count S; a header line; S
// state lines "occupancy key x y"; connection count N; N connection lines
// "a b rate_ab volt_ab ligand_ab rate_ba volt_ba ligand_ba"; then the
// constraint lines, which the reader does not read beyond the first. Counts
// lead their line and are followed by words only (a line of numbers is a
// record, not a count). Every field is one number as a whole.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

// States of a model (1 .. QUB_STATES).
constexpr int QUB_STATES = 20;

struct QubClass {
    double amplitude = 0;   // pA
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

// Reads and checks the whole file. Each field must be one number as a whole
// (an integer field may hold an integer written as a real, "1.0"; a real
// field a float holds as a finite value), and a line holds its fields and
// nothing more. A line that does not, a count out of range, a state outside
// the file's states, a record line where a count belongs (a record more than
// its count: the line after the connections is no record either) or a record
// line the end of the file cuts off is refused with a message naming the
// line and the field (model empty).
ReadResult readQubModel(const std::string& path, QubModel& model);

// A rate-table model as written: entries 1 .. QUB_STATES of each array.
struct QubModelOut {
    int channels = 0;
    double drive = 0;   // mV: holding minus reversal potential (class amplitudes from conductances)
    float conductance[QUB_STATES + 1] = {};
    float occupancy[QUB_STATES + 1] = {};
    int x[QUB_STATES + 1] = {}, y[QUB_STATES + 1] = {};
    float rate[QUB_STATES + 1][QUB_STATES + 1] = {};
    float volt[QUB_STATES + 1][QUB_STATES + 1] = {};   // valence of a rate that depends on the voltage, else 0
    int ligand[QUB_STATES + 1][QUB_STATES + 1] = {};
};
// The states that take part (1; 0 for those that do not): a non-zero rate
// leads into or out of them. Entries 1 .. QUB_STATES.
std::vector<int> qubStatesTakingPart(const QubModelOut& m);
// The number the file gives each state: 1, 2, ... for the states that take
// part, in order; 0 for the others. Entries 1 .. QUB_STATES.
std::vector<int> qubFileNumbers(const QubModelOut& m);

// Which state of a model each state of a file is, from what the file says
// of its states.
enum class QubStatesKnown {
    // Each state of the file is drawn where m draws one state and no other
    // (in any order of the state lines).
    ByPosition,
    // Not by position, but the file holds as many states as m has states
    // taking part, and its connections fit those of m in one way only: the
    // pairs joined, then, where they fit in several ways, also the
    // direction of each rate, its ligand flag and voltage dependence and
    // the conductance classes of the states, then the rates themselves.
    ByConnections,
    // The file's states are not those of m (other positions, and other
    // states or connections).
    NotTheModels,
    // The connections fit the states of m in more than one way, and nothing
    // the file says tells which.
    SeveralWays,
};
struct QubStateMatch {
    QubStatesKnown how = QubStatesKnown::NotTheModels;
    // Entries 1 .. QUB_STATES: the file's number of each state of m (0 for a
    // state not in the file); all 0 unless the states are known.
    std::vector<int> number = std::vector<int>(QUB_STATES + 1, 0);
    bool known() const { return how == QubStatesKnown::ByPosition || how == QubStatesKnown::ByConnections; }
};
QubStateMatch matchQubStates(const QubModel& file, const QubModelOut& m);

// Writes the model in place of any file at path: the states that take part
// (numbered in order), the classes by conductance in order of first
// appearance, every connection with a non-zero rate either way. Each number
// is written in six decimals when they read back as the same value, else in
// the shortest text that does.
WriteResult writeQubModel(const std::string& path, const QubModelOut& m);

}  // namespace ivale
