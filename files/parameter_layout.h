// Line-by-line layout of the parameter file (*.mod) for each version tag:
// which global each value line carries, in what conversion it is written,
// what is preset before a line is scanned and what is tested after. The
// reader and the writer both walk this one table, so the two can never
// disagree about the order of the file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ivale::paramfile {

// Version numbers of the four tags, as `version` holds them.
constexpr int VERSION_MOD = 1, VERSION_2NV = 2, VERSION_3NV = 3, VERSION_4NV = 4;
constexpr int NEWEST_VERSION = VERSION_4NV;

// Label: an int written from its global but read and dropped (the row and
// column numbers before each rate-table cell).
enum class ValueType { Int, Char, Float, Double, Label };

// One number on a value line: its global and the printf conversion the
// writer uses ("%d", "%f", "%e", "%lf", "%.4e").
struct Value {
    ValueType type;
    void* global;
    const char* conversion;
};

enum class LineKind {
    Header,      // section line: written as `text`, skipped unread
    Spare,       // reserved line: written as `text`, skipped unread
    Values,      // numbers, separated by one blank
    Name,        // a whole line copied into a name slot
    NamesMarker, // "4NV" names block: the reader skips lines up to one whose leading integer is 20
};

// Outcome of the test made after a line was scanned: an empty text accepts
// the line (after any replacement of values out of range); otherwise the
// reason the file is refused.
using AfterScan = std::function<std::string()>;

struct Line {
    LineKind kind = LineKind::Spare;
    std::string text;              // Header, Spare, NamesMarker: the text written
    std::vector<Value> values;     // Values
    const char* trailer = "";      // Values: written after the last number
    bool readerSkips = false;      // Values: written, but read as a spare line
    std::function<void()> preset;  // Values: before the scan (items a short line leaves)
    AfterScan afterScan;           // Values: range tests and replacements
    char* name = nullptr;          // Name: the slot
    int nameSize = 0;              //       and its size, terminator included
};

// The lines after the tag line, in file order, for version 1 to 4.
std::vector<Line> parameterLayout(int version);

// The bytes of every global the lines of a layout reach (value lines and
// name slots), kept so that they can be put back: a refused file, or work
// that must leave the model and settings as they were, restores them.
class GlobalsSnapshot {
public:
    explicit GlobalsSnapshot(const std::vector<Line>& layout);
    explicit GlobalsSnapshot(const Line& line);
    void restore() const;

private:
    void keepLine(const Line& line);
    void keep(void* where, std::size_t size);
    // Where each kept value lives, and its bytes in one buffer.
    struct Kept {
        void* where;
        std::size_t offset, size;
    };
    std::vector<Kept> kept_;
    std::vector<unsigned char> bytes_;
};

// Number of lines of a file in the newest layout, tag line included.
constexpr int NEWEST_LINE_COUNT = 1298;

}  // namespace ivale::paramfile
