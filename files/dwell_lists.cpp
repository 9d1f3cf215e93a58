// Dwell-time lists in plain text (see dwell_lists.h).
#include "files/dwell_lists.h"

#include <cerrno>
#include <climits>
#include <fstream>

#include "engine/montecarlo.h"
#include "fileio/regular_file.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"
#include "files/dwell_text.h"

namespace ivale {

using namespace dwelltext;

// ---------------------------------------------------------------- EKDIST captures
EkdistCapture readEkdistCapture(std::istream& in, bool bursts, std::size_t capacity) {
    EkdistCapture c;
    std::vector<DwtEntry>& entries = c.entries;
    // The list opens with a segment marker whose value is 1 in the burst form and 0 in the
    // continuous form.
    entries.push_back({bursts ? 1.0f : 0.0f, DWT_CHANNEL_START});
    // One entry stays free for the list's end, so a dwell or a burst marker goes in only while the
    // list holds fewer than capacity - 1 entries.
    const std::size_t room = capacity - 1;
    int segment = 1;
    // The index the next dwell line must carry; the first well-formed dwell line sets it.
    int expected = 0;
    bool expectedSet = false;
    std::string line;
    TextLines lines(in);
    while (lines.next(line)) {
        const int lineNumber = int(lines.number());
        if (bursts && startsWith(line, "BURS")) {
            // The loop has no body: it consumes the five header lines that follow a "BURS" line,
            // or fewer when the input ends.
            for (int skip = 0; skip < 5 && lines.next(line); ++skip) {
            }
            // When the list has room, more than three entries lose their last two, and a new
            // marker numbered by ++segment follows; [marker, d1, d2, d3] becomes [marker, d1, 2].
            if (entries.size() >= room) continue;
            if (entries.size() > 3) entries.resize(entries.size() - 2);
            if (entries.size() >= 2) entries.push_back({static_cast<float>(++segment), DWT_CHANNEL_START});
            // The expected index steps back by one, only when it is above 3.
            if (expected > 3) --expected;
            continue;
        }
        int index = 0, flag = 0;
        float duration = 0.0f, amplitude = 0.0f;
        FieldScanner fields(line.c_str());
        fields.integer(index).real(duration).real(amplitude);
        if (bursts) fields.integer(flag);
        // A number out of range or a negative duration refuses the whole capture, naming the line
        // and quoting at most 60 of its characters.
        if (fields.result() == Field::OutOfRange) {
            c.refusal = lineText(lineNumber) + " holds a number out of range (\"" + line.substr(0, 60) + "\")";
            return c;
        }
        if (fields.ok() && duration < 0.0f) {
            c.refusal = lineText(lineNumber) + " holds a negative duration (\"" + line.substr(0, 60) + "\")";
            return c;
        }
        // Any other line that does not scan (text, too few fields) is passed over without a
        // refusal.
        if (!fields.ok()) continue;
        if (!expectedSet) {
            expected = index;
            expectedSet = true;
        }
        // A line whose index is not the expected one is skipped, so indexes 5, 5, 6 take the first
        // 5 and then 6.
        if (index != expected) continue;
        if (entries.size() < room) {
            // A nonzero amplitude tags the dwell 2 (open), a zero one DWT_CLOSED.
            entries.push_back({duration, amplitude != 0.0f ? 2.0f : DWT_CLOSED});
        } else if (c.unread++ == 0) {   // a dwell the full list cannot take
            // unread counts every dwell after the list is full, but only the first such line is
            // recorded.
            c.firstUnreadLine = lineNumber;
        }
        // Stopping at INT_MAX keeps ++expected from overflowing.
        if (expected == INT_MAX) break;
        ++expected;
    }
    // A line the reader refuses ends the loop; the entries taken before it stay in the capture
    // beside the refusal.
    if (lines.refused()) c.refusal = lines.whyRefused();
    return c;
}

// ---------------------------------------------------------------- ASCII lists
ReadResult readIntervalList(const std::string& path, int first, std::vector<float>& read) {
    read.clear();
    std::ifstream in;
    openForReading(in, path);
    // A file that does not open gives file error 100 with the errno of the failed open.
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    TextLines lines(in);
    std::string line;
    ReadResult result;
    // Every refusal empties `read` and keeps the notes gathered so far, such as the ATF column
    // warning.
    auto refuse = [&](const std::string& why) {
        read.clear();
        return ReadResult::refused("! File error", "Interval list not read:\n" + path + "\n" +
                                                       lineText(int(lines.number())) + ": " + why +
                                                       "\nNothing was changed.",
                                   lines.number())
            .withNotes(result.notes);
    };
    // Used where lines.next returned false: a refused line or a read failure outranks `why`, which
    // applies only to a plain end of input.
    auto cut = [&](const std::string& why) {
        if (lines.refused()) {
            read.clear();
            return ReadResult::refused("! File error", "Interval list not read:\n" + path + "\n" +
                                                           lines.whyRefused() + ".\nNothing was changed.",
                                       lines.number())
                .withNotes(result.notes);
        }
        if (lines.failed()) return refuse("the file could not be read.");
        return refuse(why);
    };
    bool truncated = false;
    // The field of a line that holds the interval: the whole line, or in an
    // ATF file of more columns the first of its blank- or tab-separated
    // fields.
    bool firstFieldOnly = false;
    // With more columns, "  1.5\t2.0" gives "1.5"; with no separator after the field, npos makes
    // substr take the rest of the line.
    auto valueField = [&](const std::string& text) {
        if (!firstFieldOnly) return text;
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos) return std::string();
        return text.substr(start, text.find_first_of(" \t", start) - start);
    };
    // An interval: a number a float holds as a whole field (no "2.5abc",
    // "1,5" or "0x10"), not below 0.
    auto takeValue = [&](const std::string& text, std::string& why) {
        float v = 0.0f;
        switch (wholeFloat(valueField(text), v)) {
            case Field::None: why = "not a number."; return false;
            case Field::OutOfRange: why = "not a finite number a float holds."; return false;
            case Field::Ok: break;
        }
        if (v < 0.0f) {
            why = "a negative interval.";
            return false;
        }
        // Values past the capacity are not stored, but their lines are still checked, so a bad
        // line further on still refuses the list.
        if (first + static_cast<int>(read.size()) < INTERVAL_LIST_CAPACITY)
            read.push_back(v);
        else
            truncated = true;
        return true;
    };
    std::string why;
    if (!lines.next(line)) return cut("the file is empty.");
    if (startsWith(line, "ATF")) {
        long long records = 0, columns = 0;
        const char* rest = nullptr;
        if (!lines.next(line))
            return cut("an ATF file gives its header-record and column counts on line 2.");
        if (leadingInteger(line.c_str(), 0, INT_MAX, records, &rest) != Field::Ok ||
            leadingInteger(rest, 1, INT_MAX, columns) != Field::Ok)
            return refuse("an ATF file gives its header-record and column counts on line 2.");
        // records + 1 lines are consumed: a count of 2 reads two header records and the title
        // line.
        for (long long r = 0; r <= records; ++r)   // the header records and the title line
            if (!lines.next(line)) return cut("the ATF header is incomplete.");
        firstFieldOnly = columns > 1;
        if (columns > 1)
            result.note("! Warning", "You cannot import more than 1 column ascii files with this option");
    } else if (!isBlank(line) && !takeValue(line, why)) {
        return refuse(why);
    }
    while (lines.next(line)) {
        if (isBlank(line)) continue;
        if (!takeValue(line, why)) return refuse(why);
    }
    // A loop ended by a refusal or a failure reports it through cut, whose branches never reach
    // the empty reason.
    if (lines.refused() || lines.failed()) return cut("");
    if (truncated)
        result.note("! Warning", "The list holds more values than fit (" + std::to_string(INTERVAL_LIST_CAPACITY) +
                                     "); only the first " + std::to_string(first + int(read.size())) + " were kept.");
    return result;
}

}  // namespace ivale
