// Analysis table file. See table_file.h.
//
// Layout: "TABLE"; the parameter file path (an empty line when there was
// none); the data file path; the column header; the row count N; N rows of
// "name episode" and 18 numbers ("%f"), each item followed by a blank. A row
// is read from its end, so a file name holding blanks reads back whole, and
// a row without a name reads back without one.
#include "files/table_file.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"

namespace ivale {

namespace {

constexpr int kMeasures = TABLE_MEASURES;   // columns 4 to 21
constexpr const char* kHeader =
    "Filename Episode Base Amp Risetime Width FitAmp1 Tau1 FitAmp2 Tau2 Offset LatRise LatPeak Integral Slope "
    "Risepts Coastline FracDecay BaseVar Goodness-of-Fit";

ReadResult refusal(const std::string& path, const std::string& reason, long long line = 0) {
    return refusedTable(path, reason, line);
}

// A row line: the name (possibly with blanks, or none: the trace of the row
// had no file), the episode, 18 numbers.
bool parseRow(const std::string& line, TableRow& row) {
    std::vector<std::string> words;
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        starts.push_back(start);
        words.push_back(line.substr(start, i - start));
    }
    if (words.size() < std::size_t(kMeasures + 1)) return false;
    const std::size_t first = words.size() - (kMeasures + 1);
    long long episode = 0;
    if (!parseInt(words[first], episode) || episode < -2147483647LL || episode > 2147483647LL) return false;
    // Each measure fits the single-precision cell it goes to.
    for (int m = 0; m < kMeasures; ++m) {
        const std::string& word = words[first + 1 + std::size_t(m)];
        float cell = 0;
        if (!parseNumber(word, row.values[m]) || leadingFloat(word.c_str(), cell) != Field::Ok) return false;
    }
    std::string name = first == 0 ? std::string() : line.substr(starts[0], starts[first] - starts[0]);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    row.name = name;
    row.episode = int(episode);
    return true;
}

ReadResult parseTable(std::FILE* f, const std::string& path, TableFile& t) {
    TextLines lines(f);
    std::string line;
    // A line too long, or a file that stops, refuses the table where it happens.
    auto cut = [&](const std::string& reason) {
        if (lines.refused()) return refusal(path, lines.whyRefused(), lines.number());
        if (lines.failed()) return refusal(path, "could not be read to its end");
        return refusal(path, reason);
    };
    if (!lines.next(line) || line.compare(0, 5, "TABLE") != 0) {
        if (lines.refused() || lines.failed()) return cut("");
        ReadResult r = ReadResult::fileError(103, path);
        r.damagedLines.push_back(1);
        return r;
    }
    if (!lines.next(t.parameterFile) || !lines.next(t.dataFile) || !lines.next(line))
        return cut("ends before its row count");
    long long n = 0;
    if (!lines.next(line) || !parseInt(line, n) || n < 0) {
        if (lines.refused() || lines.failed()) return cut("");
        return refusal(path, "has no valid row count on line 5", 5);
    }
    ReadResult result;
    if (n > TABLE_ROWS) {
        result.note("!", "Table resutls file exceeds current Table size.");
        n = TABLE_ROWS;
    }
    t.rows.resize(std::size_t(n));
    for (long long r = 0; r < n; ++r) {
        if (!lines.next(line))
            return cut("ends after " + std::to_string(r) + " of its " + std::to_string(n) + " rows")
                .withNotes(result.notes);
        if (!parseRow(line, t.rows[std::size_t(r)]))
            return refusal(path,
                           "line " + std::to_string(r + 6) +
                               " is not a table row (a file name, an episode and 18 numbers)",
                           r + 6)
                .withNotes(result.notes);
    }
    return result;
}

}  // namespace

ReadResult refusedTable(const std::string& path, const std::string& reason, long long line) {
    return ReadResult::refused("! File error", "Table file " + path + "\n" + reason + "; nothing was loaded.", line);
}

ReadResult readTable(const std::string& path, TableFile& t) {
    std::FILE* f = openRegularFile(path, "r");
    if (!f) return ReadResult::fileError(100, path, errno);
    const ReadResult parsed = parseTable(f, path, t);
    std::fclose(f);
    return parsed;
}

WriteResult writeTable(const std::string& path, const TableFile& t, const std::function<void(int, TableRow&)>& row) {
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    const int n = int(t.rows.size());
    out.printf("TABLE\n%s\n%s\n%s\n%d\n", t.parameterFile.c_str(), t.dataFile.c_str(), kHeader, n);
    for (int r = 1; r <= n && !out.failed(); ++r) {
        TableRow cells;
        row(r, cells);
        out.printf("%s %d ", cells.name.c_str(), cells.episode);
        for (double v : cells.values) out.printf("%f ", v);
        out.printf("\n");
    }
    return WriteResult::committed(out);
}

}  // namespace ivale
