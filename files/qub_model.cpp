// QUB model files. See qub_model.h.
#include "files/qub_model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"

namespace ivale {

namespace {

constexpr int kMaxClasses = QUB_STATES;
constexpr int kMaxConnections = QUB_STATES * QUB_STATES;

struct Reader {
    Reader(std::FILE* f, const std::string& path) : lines(f), path(path) {}
    TextLines lines;
    std::string path;
    std::string line;
    long number = 0;
    std::string error;
    bool ended = false;   // the file ended before a line it needs

    bool next(const char* what) {
        ++number;
        if (lines.next(line)) return true;
        ended = !lines.refused();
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

bool parseQubModel(std::FILE* f, const std::string& path, QubModel& m, std::string& error, long& line) {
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
    ok = ok && r.count("the number of states", 1, QUB_STATES, states) && r.next("the state header");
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
    if (!ok) {
        error = r.error;
        line = r.ended ? 0 : r.number;
    }
    return ok;
}

}  // namespace

ReadResult readQubModel(const std::string& path, QubModel& model) {
    model = QubModel();
    std::FILE* f = openRegularFile(path, "r");
    if (!f) return ReadResult::fileError(100, path);
    std::string error;
    long line = 0;
    const bool ok = parseQubModel(f, path, model, error, line);
    std::fclose(f);
    if (ok) return ReadResult();
    model = QubModel();
    return ReadResult::refused("! File error", "QUB model file " + path + "\n" + error + ";\nthe model was not changed.",
                               line);
}

std::vector<int> qubStatesTakingPart(const QubModelOut& m) {
    std::vector<int> part(QUB_STATES + 1, 0);
    for (int s = 1; s <= QUB_STATES; ++s)
        for (int j = 1; j <= QUB_STATES; ++j)
            if (m.rate[j][s] != 0.0f || m.rate[s][j] != 0.0f) part[s] = 1;
    return part;
}

std::vector<int> qubFileNumbers(const QubModelOut& m) {
    const std::vector<int> part = qubStatesTakingPart(m);
    std::vector<int> number(QUB_STATES + 1, 0);
    int states = 0;
    for (int s = 1; s <= QUB_STATES; ++s)
        if (part[s]) number[s] = ++states;
    return number;
}

bool qubFileHoldsModel(const QubModel& file, const QubModelOut& m) {
    const std::vector<int> number = qubFileNumbers(m);
    if (int(file.states.size()) != *std::max_element(number.begin(), number.end())) return false;
    std::set<std::pair<int, int>> joined, connected;
    for (int i = 1; i <= QUB_STATES; ++i)
        for (int j = i + 1; j <= QUB_STATES; ++j)
            if (m.rate[i][j] != 0.0f || m.rate[j][i] != 0.0f) joined.insert({number[i], number[j]});
    for (const QubConnection& c : file.connections) connected.insert({std::min(c.a, c.b), std::max(c.a, c.b)});
    return joined == connected;
}

std::vector<int> qubFileNumbersByPosition(const QubModel& file, const QubModelOut& m) {
    std::vector<int> number(QUB_STATES + 1, 0);
    int previous = 0;
    for (std::size_t k = 0; k < file.states.size(); ++k) {
        int at = 0;
        for (int s = 1; s <= QUB_STATES; ++s) {
            if (m.x[s] != file.states[k].x || m.y[s] != file.states[k].y) continue;
            if (at != 0) return {};   // two states drawn there
            at = s;
        }
        if (at <= previous) return {};
        number[at] = int(k) + 1;
        previous = at;
    }
    return number;
}

WriteResult writeQubModel(const std::string& path, const QubModelOut& m) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    out.printf("%d Number of Channels\n", m.channels);

    // Classes by conductance, in order of first appearance over states 1..20.
    std::vector<float> classes;
    int classOf[QUB_STATES + 1] = {};
    for (int s = 1; s <= QUB_STATES; ++s) {
        std::size_t c = 0;
        while (c < classes.size() && classes[c] != m.conductance[s]) ++c;
        if (c == classes.size()) classes.push_back(m.conductance[s]);
        classOf[s] = int(c) + 1;
    }
    out.printf("%d Number of Classes\n", int(classes.size()));
    out.printf("Amp Sd Color (conductance info)\n");
    for (std::size_t c = 0; c < classes.size(); ++c)
        out.printf("%f %f %d\n", std::fabs(m.drive * double(classes[c]) / 1000.0), 1.0, int(c));

    // States that take part: a non-zero rate leads into or out of them, so
    // that every state named by a connection has a number in the file.
    const std::vector<int> fileNumber = qubFileNumbers(m);
    out.printf("%d Number of States\n", *std::max_element(fileNumber.begin(), fileNumber.end()));
    out.printf("Pr Color x y (state info)\n");
    for (int s = 1; s <= QUB_STATES; ++s)
        if (fileNumber[s]) out.printf("%f %d %d %d \n", double(m.occupancy[s]), classOf[s] - 1, m.x[s], m.y[s]);

    int connections = 0;
    for (int i = 1; i <= QUB_STATES; ++i)
        for (int j = i + 1; j <= QUB_STATES; ++j)
            if (m.rate[i][j] != 0.0f || m.rate[j][i] != 0.0f) ++connections;
    out.printf("%d Number of Connections\n", connections);
    for (int i = 1; i <= QUB_STATES; ++i)
        for (int j = i + 1; j <= QUB_STATES; ++j)
            if (m.rate[i][j] != 0.0f || m.rate[j][i] != 0.0f)
                out.printf("%d %d %f %f %d %f %f %d \n", fileNumber[i], fileNumber[j], double(m.rate[i][j]),
                           double(m.volt[i][j]), m.ligand[i][j], double(m.rate[j][i]), double(m.volt[j][i]),
                           m.ligand[j][i]);
    out.printf("0 Number of Constrain Parameters\n");
    out.printf("itype->0:fix a  1:scale a  2:loop  3:fix b  4:scale b\n");
    out.printf("itype\tstate index:");
    return WriteResult::committed(out);
}

}  // namespace ivale
