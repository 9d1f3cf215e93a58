// ASCII and ATF text traces and the two-column variance files.
//
// The readers read into scratch and hand back what they read with a
// ReadResult; nothing of the caller's trace or settings changes until the
// command puts it in place. Lines may end in LF or CR LF; a line longer than
// MAX_TEXT_LINE refuses the file.
#include "files/ascii_traces.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/dimensions.h"
#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/exact_numbers.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"
#include "files/trace_questions.h"
#include "files/trace_read.h"
#include "files/trace_units.h"

namespace ivale {

namespace {

bool isBlank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); });
}

const char* kUnequalIntervals =
    "The x intervals are not equal, are too small (<1e6) or are too large (>1e6).";

ReadResult incompatible(const std::string& text) { return ReadResult::refused("! Incomaptible format", text); }

double clampInterval(double ms) {
    return std::clamp(ms, MIN_TEXT_INTERVAL_MS, MAX_TEXT_INTERVAL_MS);
}

// One text trace being read: its lines, what it holds so far, and the first
// value no trace can hold (the file is then refused, naming its line).
struct TextReader {
    TextReader(std::istream& in, const std::string& path, const TraceQuestions& ask)
        : lines(in), path(path), ask(ask) {
        trace.episodes = 1;
    }
    TextLines lines;
    std::string path;
    const TraceQuestions& ask;
    TraceRead& t() { return trace; }
    TraceRead trace;
    std::vector<ReadMessage> notes;
    bool anyNumber = false;   // a file without a single number is not a trace
    std::string badValue;     // a number no trace can hold: the file is refused
    long long badLine = 0;

    bool next(std::string& line) { return lines.next(line); }
    // The file holds more values than a text trace is read to (one fewer
    // than the trace holds): the first `kept` are read.
    void truncated(std::size_t kept) {
        notes.push_back(firstItemsOnly("text file", "values", static_cast<long long>(kept),
                                       "a trace read from a text file holds"));
    }

    // First number of a text ("%g"). Text that does not start with a number
    // leaves `value` as it is; a number that is not finite or that a float
    // cannot hold is recorded and gives false.
    bool parseValue(const char* text, float& value) {
        const char* end = text;
        switch (leadingFloat(text, value, &end)) {
            case Field::Ok: anyNumber = true; return true;
            case Field::None: return true;
            case Field::OutOfRange: break;
        }
        while (*text == ' ' || *text == '\t') ++text;
        badValue.assign(text, std::size_t(std::min<std::ptrdiff_t>(end - text, 40)));
        badLine = lines.number();
        return false;
    }

    // Appends the value of a data line, or repeats the last value when the
    // line does not hold a number. Blank lines hold no sample.
    bool appendLineValue(const std::string& line) {
        if (isBlank(line)) return true;
        float v = trace.values.empty() ? 0.0f : trace.values.back();
        if (!parseValue(line.c_str(), v)) return false;
        trace.values.push_back(v);
        return true;
    }

    // The refusal of a line too long or of a file that stopped being read.
    ReadResult endOfLines() const {
        if (lines.refused())
            return ReadResult::refused("Read Error!", path + ": " + lines.whyRefused() + "; nothing was read.",
                                       lines.number());
        if (lines.failed())
            return ReadResult::refused("Read Error!", path + " could not be read to its end; nothing was read.");
        return ReadResult();
    }

    // What the whole read comes to.
    ReadResult finish(ReadResult r) {
        if (r) r = endOfLines();
        if (r && !badValue.empty())
            r = ReadResult::refused("Read Error!", path + " holds the value \"" + badValue +
                                                       "\", which is not a finite number a trace can hold; nothing was read.",
                                    badLine);
        if (r && (trace.values.empty() || !anyNumber))
            r = ReadResult::refused("Read Error!", path + " holds no data values.");
        r.path = path;
        return r.withNotes(notes);
    }
};

// ATF with one column: values only; the interval stays as it is.
ReadResult readAtfOneColumn(TextReader& r, int count) {
    r.notes.push_back({"! Warning", "You need to supply a time interval for this data."});
    const std::size_t limit = std::size_t(std::max(count - 1, 0));
    std::string line;
    while (r.next(line)) {
        if (r.trace.values.size() == limit && !isBlank(line)) {
            r.truncated(limit);
            break;
        }
        if (!r.appendLineValue(line)) break;
    }
    return ReadResult();
}

// ATF with a time column in seconds and one value column.
ReadResult readAtfTwoColumns(TextReader& r, int count) {
    if (!r.ask.ask("? Two column input file", "Are the time intervals (in s) equal for all samples"))
        return incompatible("This file cannot be imported into Ionvale.");
    const std::size_t limit = std::size_t(std::max(count - 1, 0));
    std::vector<double> times;   // of the first three rows
    std::vector<float>& values = r.trace.values;
    std::string line;
    while (r.next(line)) {
        if (isBlank(line)) continue;
        if (values.size() == limit) {
            r.truncated(limit);
            break;
        }
        const char* rest = line.c_str();
        double time = 0;
        leadingDouble(line.c_str(), time, &rest);
        float value = values.empty() ? 0.0f : values.back();
        if (rest != line.c_str() && !r.parseValue(rest, value)) break;
        if (times.size() < 3) {
            if (rest == line.c_str()) return incompatible(kUnequalIntervals);
            times.push_back(time);
        }
        values.push_back(value);
    }
    if (!r.badValue.empty() || r.lines.refused()) return ReadResult();
    if (times.size() >= 2) {
        const double first = (times[1] - times[0]) * 1000.0;
        if (!sampleIntervalInRange(first)) return incompatible(kUnequalIntervals);
        if (times.size() >= 3) {
            const double second = (times[2] - times[1]) * 1000.0;
            if (!(std::fabs(second - first) <= 1e-4 * first)) return incompatible(kUnequalIntervals);
        }
        r.trace.intervalMs = float(first);
    }
    return ReadResult();
}

// ATF with a time column in seconds and one column per episode; the episodes
// are stored end to end.
ReadResult readAtfColumns(TextReader& r, int columns, int count) {
    if (columns > MAX_ATF_COLUMNS)
        return incompatible("This file has more than " + std::to_string(MAX_ATF_COLUMNS) +
                            " columns and cannot be imported into Ionvale.");
    const int episodes = columns - 1;
    std::vector<std::vector<float>> columnValues(static_cast<std::size_t>(episodes));
    std::vector<char*> words(static_cast<std::size_t>(columns));
    std::string line;
    std::size_t rows = 0;
    double t1 = 0, t2 = 0, lastTime = 0;
    bool increasing = true;
    while (r.next(line)) {
        if (isBlank(line)) continue;
        if ((rows + 1) * std::size_t(episodes) > std::size_t(std::max(count, 0)))
            return ReadResult::refused("Read Error!", r.path + " holds more values than the trace can hold (" +
                                                          std::to_string(count) + ").");
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        const int n = getwords(buffer.data(), words.data(), columns);
        double time = 0;
        if (n < 1 || scannedDouble(words[0], time) != Field::Ok) return incompatible(kUnequalIntervals);
        if (rows == 0) t1 = time;
        if (rows == 1) t2 = time;
        if (rows > 0 && !(time > lastTime)) increasing = false;
        lastTime = time;
        // A missing or unreadable value repeats that episode's previous one.
        for (int j = 0; j < episodes; ++j) {
            std::vector<float>& col = columnValues[std::size_t(j)];
            float v = col.empty() ? 0.0f : col.back();
            if (j + 1 < n && !r.parseValue(words[std::size_t(j) + 1], v)) return ReadResult();
            col.push_back(v);
        }
        ++rows;
    }
    if (r.lines.refused()) return ReadResult();
    if (rows >= 2) {
        const double interval = (t2 - t1) * 1000.0;
        if (!increasing || !sampleIntervalInRange(interval)) return incompatible(kUnequalIntervals);
        r.trace.intervalMs = float(interval);
    }
    r.trace.episodes = episodes;
    r.trace.values.reserve(rows * std::size_t(episodes));
    for (const auto& col : columnValues) r.trace.values.insert(r.trace.values.end(), col.begin(), col.end());
    return ReadResult();
}

// Single-column ASCII file, the first line being the interval or a value.
ReadResult readSingleColumn(TextReader& r, const std::string& first, int count) {
    const std::size_t limit = std::size_t(std::max(count - 1, 0));
    if (r.ask.ask("Get ADinterval", "Read First Value of 1-column Ascii file as AD interval in ms ?")) {
        float interval = 0;
        if (scannedFloat(first.c_str(), interval) != Field::Ok || !std::isfinite(interval))
            return ReadResult::refused("Read Error!", "The first line of " + r.path + " is not a sample interval.", 1);
        r.trace.intervalMs = float(clampInterval(interval));
    } else if (!r.appendLineValue(first)) {
        return ReadResult();
    }
    std::string line;
    while (r.next(line)) {
        if (r.trace.values.size() >= limit && !isBlank(line)) {
            r.truncated(limit);
            break;
        }
        if (!r.appendLineValue(line)) break;
    }
    return ReadResult();
}

ReadResult readTextTraceFrom(TextReader& r, int count) {
    std::string first;
    if (!r.next(first)) {
        first.clear();
        if (r.lines.refused() || r.lines.failed()) return ReadResult();
    }
    if (first.compare(0, 3, "ATF") != 0) return readSingleColumn(r, first, count);
    // The header-record and column counts, each within what a file can hold.
    std::string second;
    long long headers = 0, wide = 0;
    const char* rest = nullptr;
    if (!r.next(second) || leadingInteger(second.c_str(), 0, INT_MAX, headers, &rest) != Field::Ok ||
        leadingInteger(rest, INT_MIN, INT_MAX, wide) != Field::Ok) {
        if (r.lines.refused() || r.lines.failed()) return ReadResult();
        ReadResult refused = ReadResult::fileError(103, r.path);
        refused.damagedLines.push_back(2);
        return refused;
    }
    const int columns = int(std::min<long long>(wide, MAX_ATF_COLUMNS + 1LL));
    // The header records, then the line of column titles.
    std::string line, titles;
    for (long long i = 0; i <= headers && r.next(line); ++i)
        if (i == headers) titles = line;
    if (r.lines.refused() || r.lines.failed()) return ReadResult();
    // The unit the first value column's title names (after the time column),
    // taken only from a line of as many titles as the file has columns: a
    // header count off by one, or titles split at their blanks, name none.
    const std::vector<std::string> named = columnTitles(titles);
    const std::size_t valueColumn = columns >= 2 ? 1 : 0;
    if (columns >= 1 && named.size() == std::size_t(columns)) {
        r.trace.unit = unitOfColumnTitle(named[valueColumn]);
        r.trace.unitsRead = r.trace.unit.has_value();
    }
    if (columns == 1) return readAtfOneColumn(r, count);
    if (columns == 2) return readAtfTwoColumns(r, count);
    if (columns > 2) return readAtfColumns(r, columns, count);
    return ReadResult::refused("Read Error!", r.path + " holds no data columns.", 2);
}

template <typename Out>
void writeAtfHeader(Out& out, const std::string& title) {
    out.printf("ATF 1.0\n2 2\n\"Type=\"\n\"Comment=\"\n\"Time (s)\" \"%s\"\n", title.substr(0, 29).c_str());
}

// Times are written with enough digits to keep every sample's time exact to
// a small fraction of the interval; the interval line reads back as the
// same float.
void writeAtfRows(ReplacingFile& out, const TextTraceData& d) {
    const double step = double(d.intervalMs) / 1000.0;
    for (int i = 0; i < d.count && !out.failed(); ++i) out.printf("%.10e %.6e\n", i * step, double(d.values[i]));
}

template <typename Out>
void writeSingleColumn(Out& out, float intervalMs, const float* values, int n) {
    out.printf("%s\n", shortestFloatText(intervalMs).c_str());
    for (int i = 0; i < n; ++i)
        if (!out.printf("%.6e\n", double(values[i]))) return;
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

ReadResult readTextTrace(const std::string& path, int count, const TraceQuestions& ask, TraceRead& out) {
    out = TraceRead();
    std::ifstream in;
    openForReading(in, path);
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    TextReader reader(in, path, ask);
    ReadResult r = reader.finish(readTextTraceFrom(reader, count));
    if (r) out = std::move(reader.trace);
    return r;
}

WriteResult writeTextTrace(const std::string& path, const std::function<TextTraceData()>& whatToWrite) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    const TextTraceData d = whatToWrite();
    if (d.atf) {
        writeAtfHeader(out, d.title);
        writeAtfRows(out, d);
    } else {
        writeSingleColumn(out, d.intervalMs, d.values, d.count);
    }
    return WriteResult::committed(out);
}

// Each run adds one whole block; a block that could not be written whole is
// cut off again, so the file holds only complete blocks.
WriteResult appendTextTrace(const std::string& path, const TextTraceBlock& b) {
    AppendingFile out(path);
    if (!out.isOpen()) return WriteResult::openFailure(out);
    if (b.times) {
        writeAtfHeader(out, b.title);
        for (int i = 0; i < b.count; ++i)
            if (!out.printf("%.10e %.6e\n", double(b.times[i]) / 1000.0, double(b.values[i]))) break;
    } else {
        writeSingleColumn(out, b.intervalMs, b.values, b.count);
    }
    return WriteResult::committed(out);
}

ReadResult readPairs(const std::string& path, int len, std::vector<float>& xs, std::vector<float>& ys) {
    xs.clear();
    ys.clear();
    std::ifstream in;
    openForReading(in, path);
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    const std::size_t limit = std::size_t(std::max(std::min(len - 1, MAXDATAPTS), 0));
    TextLines lines(in);
    std::string line;
    ReadResult result;
    std::vector<std::string> damaged;   // lines without a pair, passed over
    while (lines.next(line)) {
        if (isBlank(line)) continue;
        // Two fields split at a comma, each one number as a whole; a comma
        // after the second ends the line (the run-variance export writes one).
        const std::size_t comma = line.find(','), end = line.find(',', comma + 1);
        float a = 0.0f, b = 0.0f;
        Field first = Field::None, second = Field::None;
        if (comma != std::string::npos && (end == std::string::npos || isBlank(line.substr(end + 1)))) {
            first = wholeFloat(line.substr(0, comma), a);
            second = wholeFloat(line.substr(comma + 1, end == std::string::npos ? end : end - comma - 1), b);
        }
        // A last line the end of the file cuts off may end inside a number
        // ("5.714286e-0" of "5.714286e-03"): it is never taken.
        const bool cut = !lines.ended();
        if (!cut && ((first == Field::OutOfRange && second != Field::None) ||
                     (second == Field::OutOfRange && first != Field::None))) {
            xs.clear();
            ys.clear();
            return ReadResult::refused("! File error",
                                       path + "\nline " + std::to_string(lines.number()) +
                                           " holds a value that is not a finite number a float holds (\"" +
                                           line.substr(0, 60) + "\");\nnothing was loaded.",
                                       lines.number());
        }
        const bool pair = first == Field::Ok && second == Field::Ok;
        if (!pair || cut) {
            damaged.push_back("line " + std::to_string(lines.number()) + ": \"" + line.substr(0, 60) + "\"" +
                              (pair ? " (no line end: the file may end inside a number)" : ""));
            result.damagedLines.push_back(lines.number());
            continue;
        }
        if (xs.size() == limit) {
            result.notes.push_back(
                firstItemsOnly("text file", "pairs", static_cast<long long>(limit), "the panel's table holds"));
            break;
        }
        xs.push_back(a);
        ys.push_back(b);
    }
    if (lines.refused() || lines.failed()) {
        xs.clear();
        ys.clear();
        const std::string why = lines.refused() ? lines.whyRefused() : "the file could not be read to its end";
        return ReadResult::refused("! File error", path + "\n" + why + ";\nnothing was loaded.",
                                   lines.refused() ? lines.number() : 0);
    }
    if (!damaged.empty())
        result.note("! Warning", damagedLinesText("The file " + path + " was read, but ",
                                                  " damaged (no pair of numbers \"x, y\") and passed over:", damaged));
    result.path = path;
    return result;
}

WriteResult writePairs(const std::string& path, const float* x, const float* y, int count) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    for (int i = 0; i < count && !out.failed(); ++i) out.printf("%.6e, %.6le\n", double(x[i]), double(y[i]));
    return WriteResult::committed(out);
}

WriteResult writeTimedPairs(const std::string& path, float intervalMs, const double* a, const double* b, int start,
                            int n) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    for (int i = start; i < start + n && !out.failed(); ++i)
        out.printf("%.6e, %.6e, %.6e\n", double(intervalMs) * (i - start), a[i], b[i]);
    return WriteResult::committed(out);
}

}  // namespace ivale
