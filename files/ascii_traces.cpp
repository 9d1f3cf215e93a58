// ASCII and ATF text traces and the two-column variance files.
//
// The readers read into scratch arrays and change the caller's trace and the
// settings only once the whole file has been accepted. Lines may end in LF or
// CR LF and may be of any length.
#include "files/ascii_traces.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/simplex.h"
#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "files/datafile_state.h"
#include "files/io_error.h"
#include "files/regular_file.h"
#include "files/safe_write.h"
#include "files/text_fields.h"
#include "files/trace_display.h"
#include "platform/ui/ui.h"

namespace ivale {

namespace {

// Reads one line without its end (LF or CR LF); false at the end of the file.
bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool isBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); });
}

void showTruncated() {
    ui::messagePopup("!", "Text file was truncated to fit into memory.");
}

void refuseIncompatible(const std::string& text) { ui::messagePopup("! Incomaptible format", text); }

const char* kUnequalIntervals =
    "The x intervals are not equal, are too small (<1e6) or are too large (>1e6).";

double clampInterval(double ms) {
    return std::clamp(ms, MIN_TEXT_INTERVAL_MS, MAX_TEXT_INTERVAL_MS);
}

// What a successful read changes.
struct TextTrace {
    std::vector<float> values;
    bool hasInterval = false;
    double intervalMs = 0.0;
    int episodes = 1;
    bool anyNumber = false;   // a file without a single number is not a trace
    std::string badValue;     // a number no trace can hold: the file is refused
};

// First number of a text ("%g"). Text that does not start with a number
// leaves `value` as it is; a number that is not finite or that a float
// cannot hold is recorded in t.badValue and gives false.
bool parseValue(const char* text, float& value, TextTrace& t) {
    const char* end = text;
    switch (leadingFloat(text, value, &end)) {
        case Field::Ok: t.anyNumber = true; return true;
        case Field::None: return true;
        case Field::OutOfRange: break;
    }
    while (*text == ' ' || *text == '\t') ++text;
    t.badValue.assign(text, std::size_t(std::min<std::ptrdiff_t>(end - text, 40)));
    return false;
}

// Appends the value of a data line, or repeats the last value when the line
// does not hold a number. Blank lines hold no sample.
bool appendLineValue(const std::string& line, TextTrace& t) {
    if (isBlank(line)) return true;
    float v = t.values.empty() ? 0.0f : t.values.back();
    if (!parseValue(line.c_str(), v, t)) return false;
    t.values.push_back(v);
    return true;
}

int commit(const TextTrace& t, float* values, const char* path) {
    if (!t.badValue.empty()) {
        ui::messagePopup("Read Error!", std::string(path) + " holds the value \"" + t.badValue +
                                            "\", which is not a finite number a trace can hold; nothing was read.");
        return 0;
    }
    if (t.values.empty() || !t.anyNumber) {
        ui::messagePopup("Read Error!", std::string(path) + " holds no data values.");
        return 0;
    }
    std::copy(t.values.begin(), t.values.end(), values);
    ul_length = static_cast<int>(t.values.size());
    if (t.hasInterval) adinterval = static_cast<float>(t.intervalMs);
    numepisodes = t.episodes;
    showEpisodeBoxes();
    showPointCountBoxes();
    showSampleIntervalBoxes(false);
    return ul_length >= 100 ? 1 : 0;
}

// ATF with one column: values only; the interval stays as it is.
bool readAtfOneColumn(std::istream& in, int count, TextTrace& t) {
    ui::messagePopup("! Warning", "You need to supply a time interval for this data.");
    const std::size_t limit = std::size_t(std::max(count - 1, 0));
    std::string line;
    while (readLine(in, line)) {
        if (t.values.size() == limit && !isBlank(line)) {
            showTruncated();
            break;
        }
        if (!appendLineValue(line, t)) return true;
    }
    return true;
}

// ATF with a time column in seconds and one value column.
bool readAtfTwoColumns(std::istream& in, int count, TextTrace& t) {
    if (!ui::confirmPopup("? Two column input file",
                          "Are the time intervals (in s) equal for all samples")) {
        refuseIncompatible("This file cannot be imported into Ionvale.");
        return false;
    }
    const std::size_t limit = std::size_t(std::max(count - 1, 0));
    std::vector<double> times;   // of the first three rows
    std::string line;
    while (readLine(in, line)) {
        if (isBlank(line)) continue;
        if (t.values.size() == limit) {
            showTruncated();
            break;
        }
        char* rest = nullptr;
        const double time = std::strtod(line.c_str(), &rest);
        float value = t.values.empty() ? 0.0f : t.values.back();
        if (rest != line.c_str() && !parseValue(rest, value, t)) return true;
        if (times.size() < 3) {
            if (rest == line.c_str()) {
                refuseIncompatible(kUnequalIntervals);
                return false;
            }
            times.push_back(time);
        }
        t.values.push_back(value);
    }
    if (times.size() >= 2) {
        const double first = (times[1] - times[0]) * 1000.0;
        if (!sampleIntervalInRange(first)) {
            refuseIncompatible(kUnequalIntervals);
            return false;
        }
        if (times.size() >= 3) {
            const double second = (times[2] - times[1]) * 1000.0;
            if (!(std::fabs(second - first) <= 1e-4 * first)) {
                refuseIncompatible(kUnequalIntervals);
                return false;
            }
        }
        t.hasInterval = true;
        t.intervalMs = first;
    }
    return true;
}

// ATF with a time column in seconds and one column per episode; the episodes
// are stored end to end.
bool readAtfColumns(std::istream& in, int columns, int count, const char* path, TextTrace& t) {
    if (columns > MAX_ATF_COLUMNS) {
        refuseIncompatible("This file has more than " + std::to_string(MAX_ATF_COLUMNS) +
                           " columns and cannot be imported into Ionvale.");
        return false;
    }
    const int episodes = columns - 1;
    std::vector<std::vector<float>> columnValues(static_cast<std::size_t>(episodes));
    std::vector<char*> words(static_cast<std::size_t>(columns));
    std::string line;
    std::size_t rows = 0;
    double t1 = 0, t2 = 0, lastTime = 0;
    bool increasing = true;
    while (readLine(in, line)) {
        if (isBlank(line)) continue;
        if ((rows + 1) * std::size_t(episodes) > std::size_t(std::max(count, 0))) {
            ui::messagePopup("Read Error!",
                             std::string(path) + " holds more values than the trace can hold (" +
                                 std::to_string(count) + ").");
            return false;
        }
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        const int n = getwords(buffer.data(), words.data(), columns);
        double time = 0;
        if (n < 1 || std::sscanf(words[0], "%lg", &time) != 1) {
            refuseIncompatible(kUnequalIntervals);
            return false;
        }
        if (rows == 0) t1 = time;
        if (rows == 1) t2 = time;
        if (rows > 0 && !(time > lastTime)) increasing = false;
        lastTime = time;
        // A missing or unreadable value repeats that episode's previous one.
        for (int j = 0; j < episodes; ++j) {
            std::vector<float>& col = columnValues[std::size_t(j)];
            float v = col.empty() ? 0.0f : col.back();
            if (j + 1 < n && !parseValue(words[std::size_t(j) + 1], v, t)) return true;
            col.push_back(v);
        }
        ++rows;
    }
    if (rows >= 2) {
        const double interval = (t2 - t1) * 1000.0;
        if (!increasing || !sampleIntervalInRange(interval)) {
            refuseIncompatible(kUnequalIntervals);
            return false;
        }
        t.hasInterval = true;
        t.intervalMs = interval;
    }
    t.episodes = episodes;
    t.values.reserve(rows * std::size_t(episodes));
    for (const auto& col : columnValues) t.values.insert(t.values.end(), col.begin(), col.end());
    return true;
}

// Single-column ASCII file, the first line being the interval or a value.
bool readSingleColumn(std::istream& in, const std::string& first, int count, const char* path,
                      TextTrace& t) {
    const std::size_t limit = std::size_t(std::max(count - 1, 0));
    if (ui::confirmPopup("Get ADinterval",
                         "Read First Value of 1-column Ascii file as AD interval in ms ?")) {
        float interval;
        if (std::sscanf(first.c_str(), "%e", &interval) != 1 || !std::isfinite(interval)) {
            ui::messagePopup("Read Error!",
                             "The first line of " + std::string(path) + " is not a sample interval.");
            return false;
        }
        t.hasInterval = true;
        t.intervalMs = clampInterval(interval);
    } else if (!appendLineValue(first, t)) {
        return true;
    }
    std::string line;
    while (readLine(in, line)) {
        if (t.values.size() >= limit && !isBlank(line)) {
            showTruncated();
            break;
        }
        if (!appendLineValue(line, t)) return true;
    }
    return true;
}

// Closes a written file and reports a failed write, so that a half-written
// file is never passed off as saved (the old file, if any, stays whole).
bool finishWriting(ReplacingFile& out) { return commitOrReport(out); }

std::string mainGraphYName() {
    std::string name = traceGraphYName();
    if (name.size() > 29) name.resize(29);
    return name;
}

template <typename Out>
void writeAtfHeader(Out& out) {
    out.printf("ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n\"Time (s)\" \"%s\"\n", mainGraphYName().c_str());
}

// Values of fp_output to write: ul_length, at most MAXDATAPTS - 1.
int outputLength() {
    int n = ul_length;
    if (n > MAXDATAPTS) n = MAXDATAPTS - 1;
    return std::max(n, 0);
}

// Times are written with enough digits to keep every sample's time exact to
// a small fraction of the interval; the interval line round-trips a float.
void writeAtfRows(ReplacingFile& out, int n) {
    const double step = double(adinterval) / 1000.0;
    for (int i = 0; i < n && !out.failed(); ++i) out.printf("%.10e %.6e\n", i * step, double(fp_output[i]));
}

template <typename Out>
void writeSingleColumn(Out& out, int n) {
    out.printf("%.8e\n", double(adinterval));
    for (int i = 0; i < n; ++i)
        if (!out.printf("%.6e\n", double(fp_output[i]))) return;
}

}  // namespace

// Compared as the float the interval is kept in, so that the float nearest
// a limit (1e-6f is a little below 1e-6) counts as that limit.
bool sampleIntervalInRange(double ms) {
    if (!std::isfinite(ms) || !(ms > 0.0) || ms > 2.0 * MAX_TEXT_INTERVAL_MS) return false;
    const float f = static_cast<float>(ms);
    return f >= static_cast<float>(MIN_TEXT_INTERVAL_MS) && f <= static_cast<float>(MAX_TEXT_INTERVAL_MS);
}

int getwords(char* line, char** words, int max) {
    int n = 0;
    char* p = line;
    while (true) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) return n;
        words[n++] = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p || n == max) return n;
        *p++ = '\0';
    }
}

int floatasciiread(float* values, const char* path, int count) {
    int stored = 0;
    return floatasciiread(values, path, count, stored);
}

int floatasciiread(float* values, const char* path, int count, int& stored) {
    stored = 0;
    std::ifstream in;
    if (path && isRegularFile(path)) in.open(path, std::ios::binary);
    if (!path || !in.is_open()) {
        io_error(100, path ? path : "", openFailureReason(path ? path : ""));
        return 0;
    }
    TextTrace t;
    std::string first;
    if (!readLine(in, first)) first.clear();
    bool ok = false;
    try {
        if (first.compare(0, 3, "ATF") == 0) {
            // The header-record and column counts, each within what a file can hold.
            std::string second;
            long long headers = 0, wide = 0;
            const char* rest = nullptr;
            if (!readLine(in, second) || leadingInteger(second.c_str(), 0, INT_MAX, headers, &rest) != Field::Ok ||
                leadingInteger(rest, INT_MIN, INT_MAX, wide) != Field::Ok) {
                io_error(103, path, "");
                return 0;
            }
            const int columns = int(std::min<long long>(wide, MAX_ATF_COLUMNS + 1LL));
            std::string skip;
            for (long long i = 0; i <= headers && readLine(in, skip); ++i) {
            }
            if (columns == 1) ok = readAtfOneColumn(in, count, t);
            else if (columns == 2) ok = readAtfTwoColumns(in, count, t);
            else if (columns > 2) ok = readAtfColumns(in, columns, count, path, t);
            else {
                ui::messagePopup("Read Error!", std::string(path) + " holds no data columns.");
                return 0;
            }
        } else {
            ok = readSingleColumn(in, first, count, path, t);
        }
    } catch (const std::bad_alloc&) {
        ui::messagePopup("Read Error!", std::string(path) + " is too large to be read.");
        return 0;
    }
    if (!ok) return 0;
    const int result = commit(t, values, path);
    if (!t.values.empty()) stored = ul_length;
    return result;
}

void asciidatawrite(const char* path) {
    const int n = outputLength();
    ReplacingFile out(path ? path : "", "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return;
    }
    GetModValues();
    if (ui::confirmPopup("?", "Export ASCII in ATF format?")) {
        writeAtfHeader(out);
        writeAtfRows(out, std::min(n, ul_length));
    } else {
        writeSingleColumn(out, std::min(n, ul_length));
    }
    finishWriting(out);
}

// Each run adds one whole block; a block that could not be written whole is
// cut off again, so the file holds only complete blocks.
void autoasciidatawrite(const char* path) {
    const int n = outputLength();
    AppendingFile out(path ? path : "");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return;
    }
    if (RK5_DATA == 2) {
        writeAtfHeader(out);
        const int points = std::clamp(RKnumpts, 0, MAXDATAPTS);
        for (int i = 0; i < points; ++i)
            if (!out.printf("%.10e %.6e\n", double(fp_x[i]) / 1000.0, double(fp_output[i]))) break;
    } else {
        writeSingleColumn(out, n);
    }
    if (!out.commit()) reportWriteFailure(out);
}

namespace {

// Pairs "x, y" per line into x and y (at most len - 1 of them); -1 when the
// file cannot be opened (reported with io_error 100) or holds a pair that is
// not two finite floats (reported naming its line), and x and y are then
// left as they were. Lines that do not start with a pair are passed over.
int readPairs(float* x, float* y, const char* path, int len) {
    std::ifstream in;
    if (path && isRegularFile(path)) in.open(path, std::ios::binary);
    if (!path || !in.is_open()) {
        io_error(100, path ? path : "", openFailureReason(path ? path : ""));
        return -1;
    }
    const int limit = std::min(len - 1, MAXDATAPTS);
    std::vector<float> xs, ys;
    std::string line;
    for (int lineNumber = 1; static_cast<int>(xs.size()) < limit && readLine(in, line); ++lineNumber) {
        float a = 0.0f, b = 0.0f;
        const char* p = line.c_str();
        Field first = leadingFloat(p, a, &p), second = Field::None;
        if (first == Field::Ok) {
            while (*p == ' ' || *p == '\t') ++p;
            if (*p == ',') second = leadingFloat(p + 1, b);
        }
        if (first == Field::OutOfRange || second == Field::OutOfRange) {
            ui::messagePopup("! File error", std::string(path) + "\nline " + std::to_string(lineNumber) +
                                                 " holds a value that is not a finite number a float holds (\"" +
                                                 line.substr(0, 60) + "\");\nnothing was loaded.");
            return -1;
        }
        if (second != Field::Ok) continue;
        xs.push_back(a);
        ys.push_back(b);
    }
    std::copy(xs.begin(), xs.end(), x);
    std::copy(ys.begin(), ys.end(), y);
    return static_cast<int>(xs.size());
}

}  // namespace

int twocolumnasciiread(float* x, float* y, const char* path, int len) {
    const int n = readPairs(x, y, path, len);
    if (n < 0) return 0;
    if (expmodel == 7) numdatapts = n;
    return n;
}

int loadPairsReplacing(float* x, float* y, const char* path, int capacity) {
    if (capacity < 1) return 0;
    std::vector<float> xs(static_cast<std::size_t>(capacity)), ys(static_cast<std::size_t>(capacity));
    const int n = readPairs(xs.data(), ys.data(), path, capacity);
    if (n < 0) return 0;
    if (n == 0) {
        ui::messagePopup("! File error",
                         std::string("No pairs of numbers \"x, y\" were found in\n") + path + "\nnothing was loaded.");
        return 0;
    }
    std::fill_n(x, capacity, 0.0f);
    std::fill_n(y, capacity, 0.0f);
    std::copy_n(xs.data(), n, x);
    std::copy_n(ys.data(), n, y);
    if (expmodel == 7) numdatapts = n;
    return n;
}

int twocolumnasciiwrite(const float* x, const float* y, const char* path, int count) {
    ReplacingFile out(path ? path : "", "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return 0;
    }
    for (int i = 0; i < count && !out.failed(); ++i) out.printf("%.6e, %.6le\n", double(x[i]), double(y[i]));
    return finishWriting(out) ? 1 : 0;
}

int twocolumndoublewrite(const double* a, const double* b, const char* path, int start, int n) {
    ReplacingFile out(path ? path : "", "w");
    if (!out.isOpen()) {
        reportOpenFailure(out);
        return 0;
    }
    for (int i = start; i < start + n && !out.failed(); ++i)
        out.printf("%.6e, %.6e, %.6e\n", double(adinterval) * (i - start), a[i], b[i]);
    return finishWriting(out) ? 1 : 0;
}

}  // namespace ivale
