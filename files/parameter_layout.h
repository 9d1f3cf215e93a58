// Line-by-line layout of the parameter file (*.mod) for each version tag:
// which global each value line carries, in what conversion it is written,
// what is preset before a line is scanned and what is tested after. The
// reader and the writer both walk this one table, so the two can never
// disagree about the order of the file.
//
// The table is made of sections: each subsystem lays out the lines of its
// own globals (a Section), and the layout of a version is its sections'
// lines in file order. This file knows field types and the file's lines,
// not the subsystems.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "files/state_image.h"

namespace ivale::paramfile {

// Version numbers of the four tags, as `version` holds them.
constexpr int VERSION_MOD = 1, VERSION_2NV = 2, VERSION_3NV = 3, VERSION_4NV = 4;
constexpr int NEWEST_VERSION = VERSION_4NV;

// Label: an int written from its global but read and dropped (the row and
// column numbers before each rate-table cell).
enum class ValueType { Int, Char, Float, Double, Label };

// One number on a value line: its global and the printf conversion the
// writer uses ("%d", "%f", "%e", "%lf", "%.4e"); a label has no global and
// writes its number.
struct Value {
    ValueType type;
    void* global;
    const char* conversion;
    int number = 0;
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

// The numbers of a value line, one per global.
inline Value I(int& g) { return {ValueType::Int, &g, "%d"}; }
inline Value C(char& g) { return {ValueType::Char, &g, "%d"}; }
inline Value F(float& g, const char* conversion = "%f") { return {ValueType::Float, &g, conversion}; }
inline Value D(double& g, const char* conversion = "%lf") { return {ValueType::Double, &g, conversion}; }
// A number written as it is given and read and dropped.
inline Value label(int number) { return {ValueType::Label, nullptr, "%d", number}; }

// Range tests of the sections: a flag outside 0..1 becomes `replacement`;
// the refusal text of a value outside low..high.
void keepFlag(int& flag, int replacement);
std::string outOfRange(const char* what, long value, long low, long high);

// Appends the lines of a section to a layout.
class LayoutBuilder {
public:
    explicit LayoutBuilder(std::vector<Line>& lines) : lines_(lines) {}

    void header(const char* text);
    void spare(const char* text, int count = 1);
    Line& values(std::initializer_list<Value> values);
    void name(char* slot, int size);
    void namesMarker(const char* text);

private:
    void textLine(LineKind kind, const char* text);

    std::vector<Line>& lines_;
};

// One subsystem's part of the file: a run of lines in file order, laid out
// for the version given (a section may hold no line in some versions).
struct Section {
    const char* name;
    void (*lines)(LayoutBuilder& b, int version);
};

// The lines after the tag line of a file of `version`: the lines of the
// sections, in their order.
std::vector<Line> buildLayout(const std::vector<Section>& sections, int version);

// An image of every global the lines of a layout reach (value lines and
// name slots): a refused line or file, or a command that must leave the
// model and settings as they were, puts it in place again.
StateImage imageOf(const std::vector<Line>& layout);
StateImage imageOf(const Line& line);

// Number of lines of a file in the newest layout, tag line included.
constexpr int NEWEST_LINE_COUNT = 1298;

}  // namespace ivale::paramfile
