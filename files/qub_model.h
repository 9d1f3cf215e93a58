// QUB model files (*.mdl): the rate-table model, the start occupancies and
// the state conductances exchanged with the QUB single-channel program.
//
// File layout, one record per line: channel count; class count C; a header
// line; C class lines "amplitude sd key"; state count S; a header line; S
// state lines "occupancy key x y"; connection count N; N connection lines
// "a b rate_ab volt_ab ligand_ab rate_ba volt_ba ligand_ba"; then the
// constraint lines, which the reader does not read. Counts lead their line
// and are followed by a label word.
#pragma once

#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

// States of a model (1 .. QUB_STATES).
constexpr int QUB_STATES = 20;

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

// Reads and checks the whole file: a line that does not hold its fields, a
// count out of range, a state outside the file's states or a value that is
// not a number is refused with a message naming the line (model empty).
ReadResult readQubModel(const std::string& path, QubModel& model);

// A rate-table model as written: entries 1 .. QUB_STATES of each array.
struct QubModelOut {
    int channels = 0;
    double drive = 0;   // mV: holding minus reversal potential (class amplitudes from conductances)
    float conductance[QUB_STATES + 1] = {};
    float occupancy[QUB_STATES + 1] = {};
    int x[QUB_STATES + 1] = {}, y[QUB_STATES + 1] = {};
    float rate[QUB_STATES + 1][QUB_STATES + 1] = {};
    float volt[QUB_STATES + 1][QUB_STATES + 1] = {};
    int ligand[QUB_STATES + 1][QUB_STATES + 1] = {};
};
// The states that take part (1; 0 for those that do not): a non-zero rate
// leads into or out of them. Entries 1 .. QUB_STATES.
std::vector<int> qubStatesTakingPart(const QubModelOut& m);
// The number the file gives each state: 1, 2, ... for the states that take
// part, in order; 0 for the others. Entries 1 .. QUB_STATES.
std::vector<int> qubFileNumbers(const QubModelOut& m);
// True when `file` holds the states of `m` as the writer numbers them: as
// many states, and a connection for exactly the pairs of states that m joins
// by a non-zero rate (whatever the rates now are).
bool qubFileHoldsModel(const QubModel& file, const QubModelOut& m);
// The file's states named by their drawing positions: when the s-th state of
// the file sits where m draws state p(s), a position m gives no other state,
// with p(1) < p(2) < ... (as the writer lists the states of m), the number
// the file gives each state of m (entries 1 .. QUB_STATES, 0 for states not
// in the file); empty when the positions do not name the states so.
std::vector<int> qubFileNumbersByPosition(const QubModel& file, const QubModelOut& m);
// Writes the model in place of any file at path: the states that take part
// (numbered in order), the classes by conductance in order of first
// appearance, every connection with a non-zero rate either way.
WriteResult writeQubModel(const std::string& path, const QubModelOut& m);

}  // namespace ivale
