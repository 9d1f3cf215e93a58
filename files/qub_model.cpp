// QUB model files. See qub_model.h.
#include "files/qub_model.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "fileio/exact_numbers.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"

namespace ivale {

namespace {

constexpr int kMaxClasses = QUB_STATES;
constexpr int kMaxConnections = QUB_STATES * QUB_STATES;

// The blank-separated fields of a line.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Why a field is not a real value a float holds ("" when it is one): a
// value too small for a float is not taken as 0 either.
std::string realField(const std::string& text, float& value) {
    switch (wholeFloat(text, value)) {
        case Field::Ok: break;
        case Field::OutOfRange: return "not a finite number within the range of a float (about 3.4e38)";
        case Field::None: return "not a number";
    }
    double exact = 0.0;
    bool outOfRange = false;
    leadingDouble(text.c_str(), exact, nullptr, &outOfRange);
    if (outOfRange || (value == 0.0f && exact != 0.0)) return "a number too small for a float (below 1.4e-45), not 0";
    return std::string();
}

// Whether a field is a whole number within [low, high]. An integer written
// as a real ("1.0", "1e0") is that integer.
enum class WholeField { Ok, NotANumber, NotWhole, Outside };
WholeField wholeFieldIn(const std::string& text, long long low, long long high, long long& value) {
    long long n = 0;
    double d = 0.0;
    if (parseInt(text, n)) {
        if (n < low || n > high) return WholeField::Outside;
        value = n;
        return WholeField::Ok;
    }
    if (!parseNumber(text, d)) {
        float f = 0.0f;
        return wholeFloat(text, f) == Field::OutOfRange ? WholeField::Outside : WholeField::NotANumber;
    }
    if (d != std::floor(d)) return WholeField::NotWhole;
    if (d < double(low) || d > double(high)) return WholeField::Outside;
    value = static_cast<long long>(d);
    return WholeField::Ok;
}

// Why a field is not a whole number within [low, high] ("" when it is one).
std::string integerField(const std::string& text, long long low, long long high, long long& value) {
    switch (wholeFieldIn(text, low, high, value)) {
        case WholeField::Ok: return std::string();
        case WholeField::NotANumber: return "not a number";
        case WholeField::NotWhole: return "not a whole number";
        case WholeField::Outside: break;
    }
    return "not a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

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
    bool fail(const std::string& why) {
        error = "line " + std::to_string(number) + " " + why + ": \"" + line.substr(0, 60) + "\"";
        return false;
    }
    bool badField(const char* name, std::size_t field, const std::string& text, const std::string& why) {
        error = "line " + std::to_string(number) + ": the " + name + " (field " + std::to_string(field + 1) +
                ") is \"" + text.substr(0, 40) + "\", " + why;
        return false;
    }
    // A count line: the count first, a label word may follow. A count of any
    // size is compared with the limits as it stands (none wraps round).
    bool count(const char* what, int lo, int hi, int& value) {
        if (!next(what)) return false;
        const std::vector<std::string> fields = fieldsOf(line);
        long long n = 0;
        const WholeField found = fields.empty() ? WholeField::NotANumber : wholeFieldIn(fields[0], lo, hi, n);
        if (found == WholeField::Outside) {
            error = "line " + std::to_string(number) + ": " + what + " " + fields[0].substr(0, 40) + " is outside " +
                    std::to_string(lo) + " to " + std::to_string(hi);
            return false;
        }
        // A record line is no count: after the count come words only.
        double more = 0.0;
        if (found != WholeField::Ok || (fields.size() > 1 && parseNumber(fields[1], more)))
            return fail(std::string("does not hold ") + what);
        value = int(n);
        return true;
    }
    // After the last connection: the line that follows, when there is one,
    // is not one connection more than the count says.
    bool noMoreConnections(int connections) {
        if (!lines.next(line)) {
            if (!lines.refused()) return true;
            ++number;
            error = lines.whyRefused();
            return false;
        }
        ++number;
        const std::vector<std::string> fields = fieldsOf(line);
        double value = 0.0;
        if (fields.size() < 2 || !parseNumber(fields[0], value) || !parseNumber(fields[1], value)) return true;
        return fail("holds a record where the constraints begin (a count and its label): the file has more "
                    "connection lines than its count of " + std::to_string(connections));
    }
    // A record line of exactly the fields named; false (after the message)
    // when it holds fewer or more, or when the end of the file cuts it off
    // (it may end inside a number).
    bool record(const char* what, std::size_t count, std::vector<std::string>& fields) {
        if (!next(what)) return false;
        fields = fieldsOf(line);
        if (fields.size() < count) return fail(std::string("does not hold ") + what);
        if (fields.size() > count) return fail(std::string("holds more than ") + what);
        if (!lines.ended()) return fail("has no line end (the file may end inside a number)");
        return true;
    }
    bool real(const char* name, const std::vector<std::string>& fields, std::size_t k, float& value) {
        const std::string why = realField(fields[k], value);
        return why.empty() || badField(name, k, fields[k], why);
    }
    // A rate: a real value of 0 or above (a channel leaves a state at no
    // negative rate).
    bool rate(const char* name, const std::vector<std::string>& fields, std::size_t k, float& value) {
        if (!real(name, fields, k, value)) return false;
        return !(value < 0.0f) || badField(name, k, fields[k], "below 0: a rate is never negative");
    }
    bool integer(const char* name, const std::vector<std::string>& fields, std::size_t k, int& value) {
        long long n = 0;
        const std::string why = integerField(fields[k], INT_MIN, INT_MAX, n);
        if (!why.empty()) return badField(name, k, fields[k], why);
        value = int(n);
        return true;
    }
};

bool parseQubModel(std::FILE* f, const std::string& path, QubModel& m, std::string& error, long& line) {
    Reader r(f, path);
    int classes = 0, states = 0, connections = 0;
    std::vector<std::string> w;
    bool ok = r.count("the number of channels", INT_MIN, INT_MAX, m.channels);   // below 1: none
    ok = ok && r.count("the number of classes", 0, kMaxClasses, classes) && r.next("the class header");
    for (int c = 0; ok && c < classes; ++c) {
        QubClass k;
        float amplitude = 0.0f, sd = 0.0f;
        ok = r.record("a class (amplitude, deviation, key)", 3, w) && r.real("amplitude", w, 0, amplitude) &&
             r.real("standard deviation", w, 1, sd) && r.integer("class key", w, 2, k.key);
        // The amplitude as written: the conductance it gives is the one exported.
        if (ok && !parseNumber(w[0], k.amplitude)) k.amplitude = amplitude;
        if (ok) m.classes.push_back(k);
    }
    ok = ok && r.count("the number of states", 1, QUB_STATES, states) && r.next("the state header");
    for (int s = 0; ok && s < states; ++s) {
        QubState st;
        ok = r.record("a state (occupancy, class key, x, y)", 4, w) && r.real("start occupancy", w, 0, st.occupancy) &&
             r.integer("class key", w, 1, st.key) && r.integer("x position", w, 2, st.x) &&
             r.integer("y position", w, 3, st.y);
        if (ok) m.states.push_back(st);
    }
    ok = ok && r.count("the number of connections", 0, kMaxConnections, connections);
    for (int c = 0; ok && c < connections; ++c) {
        QubConnection k;
        ok = r.record("a connection (two states, then rate, voltage coefficient and ligand flag each way)", 8, w) &&
             r.integer("first state", w, 0, k.a) && r.integer("second state", w, 1, k.b) &&
             r.rate("rate from the first state to the second", w, 2, k.rateAB) &&
             r.real("voltage coefficient from the first state to the second", w, 3, k.voltAB) &&
             r.integer("ligand flag from the first state to the second", w, 4, k.ligandAB) &&
             r.rate("rate from the second state to the first", w, 5, k.rateBA) &&
             r.real("voltage coefficient from the second state to the first", w, 6, k.voltBA) &&
             r.integer("ligand flag from the second state to the first", w, 7, k.ligandBA);
        if (ok && (k.a < 1 || k.a > states || k.b < 1 || k.b > states || k.a == k.b)) {
            r.error = "line " + std::to_string(r.number) + " connects states outside the file's " +
                      std::to_string(states) + " states";
            ok = false;
        }
        if (ok) m.connections.push_back(k);
    }
    ok = ok && r.noMoreConnections(connections);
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
    if (!f) return ReadResult::fileError(100, path, errno);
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

WriteResult writeQubModel(const std::string& path, const QubModelOut& m) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    auto number = [](auto value) { return exactNumberText(value); };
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
        out.printf("%s %s %d\n", number(std::fabs(m.drive * double(classes[c]) / 1000.0)).c_str(),
                   number(1.0).c_str(), int(c));

    // States that take part: a non-zero rate leads into or out of them, so
    // that every state named by a connection has a number in the file.
    const std::vector<int> fileNumber = qubFileNumbers(m);
    out.printf("%d Number of States\n", *std::max_element(fileNumber.begin(), fileNumber.end()));
    out.printf("Pr Color x y (state info)\n");
    for (int s = 1; s <= QUB_STATES; ++s)
        if (fileNumber[s])
            out.printf("%s %d %d %d \n", number(m.occupancy[s]).c_str(), classOf[s] - 1, m.x[s], m.y[s]);

    int connections = 0;
    for (int i = 1; i <= QUB_STATES; ++i)
        for (int j = i + 1; j <= QUB_STATES; ++j)
            if (m.rate[i][j] != 0.0f || m.rate[j][i] != 0.0f) ++connections;
    out.printf("%d Number of Connections\n", connections);
    for (int i = 1; i <= QUB_STATES; ++i)
        for (int j = i + 1; j <= QUB_STATES; ++j)
            if (m.rate[i][j] != 0.0f || m.rate[j][i] != 0.0f)
                out.printf("%d %d %s %s %d %s %s %d \n", fileNumber[i], fileNumber[j], number(m.rate[i][j]).c_str(),
                           number(m.volt[i][j]).c_str(), m.ligand[i][j], number(m.rate[j][i]).c_str(),
                           number(m.volt[j][i]).c_str(), m.ligand[j][i]);
    out.printf("0 Number of Constrain Parameters\n");
    out.printf("itype->0:fix a  1:scale a  2:loop  3:fix b  4:scale b\n");
    out.printf("itype\tstate index:");
    return WriteResult::committed(out);
}

}  // namespace ivale
