// Dwell-time lists in plain text: EKDIST output captures and one-column
// interval lists. The readers take what the file holds, or say why it is
// refused (naming the line); they change nothing themselves.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "fileio/read_result.h"

namespace ivale {

// An EKDIST capture as read: entries for a dwell list (a segment marker
// first; a dwell has its duration and the tag 1 closed or 2 open), the dwell
// lines that found no room in the list, and why a capture is refused (a
// negative duration, a number out of range), naming the line.
// Burst form: lines "index duration amplitude flag", each burst introduced
// by a "BURS" line and five header lines; continuous form: lines "index
// duration amplitude". A line is taken when its index is the one expected
// next (the first dwell line sets it), so repeated lines count once.
struct DwtEntry {
    float value;
    float tag;
};
struct EkdistCapture {
    std::vector<DwtEntry> entries;
    long long unread = 0;      // dwell lines after the list was full
    int firstUnreadLine = 0;
    std::string refusal;
};
// Reads a capture for a list of `capacity` entries (one kept free for the
// list's end).
EkdistCapture readEkdistCapture(std::istream& in, bool bursts, std::size_t capacity);

// Values an interval list takes (from index 0).
constexpr int INTERVAL_LIST_CAPACITY = 999999;

// Reads a one-column list of intervals (plain, or ATF with a header) into
// `read`, as many as fit in the list from index `first`. A line is one
// number as a whole field (wholeFloat; of an ATF file of more columns, its
// first field). A line that is not a number a float holds ("2.5abc", "1,5"),
// a negative interval, a file that does not open or a line too long refuses
// the list (read empty).
ReadResult readIntervalList(const std::string& path, int first, std::vector<float>& read);

}  // namespace ivale
