// Line-by-line layout of the parameter file (*.mod) for each version tag:
// which global each value line carries, in what conversion it is written,
// what is preset before a line is scanned and what is tested after. The
// reader and the writer both walk this one table, so the two can never
// disagree about the order of the file.
#pragma once

#include <cstddef>
#include <cstring>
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

// The bytes of every global a file (or one line of it) can reach, so that
// they can be put back as they were: after a refused file, or after the
// panels were read only to compare them with a file.
class Snapshot {
public:
    explicit Snapshot(const std::vector<Line>& layout) {
        for (const Line& line : layout) keepLine(line);
    }
    explicit Snapshot(const Line& line) { keepLine(line); }
    void restore() const {
        for (const Kept& k : kept_) std::memcpy(k.where, bytes_.data() + k.offset, k.size);
    }

private:
    static std::size_t sizeOf(ValueType type) {
        switch (type) {
            case ValueType::Int: return sizeof(int);
            case ValueType::Char: return sizeof(char);
            case ValueType::Float: return sizeof(float);
            case ValueType::Double: return sizeof(double);
            case ValueType::Label: return 0;
        }
        return 0;
    }
    void keepLine(const Line& line) {
        if (line.kind == LineKind::Name) keep(line.name, static_cast<std::size_t>(line.nameSize));
        if (line.kind != LineKind::Values) return;
        for (const Value& v : line.values) keep(v.global, sizeOf(v.type));
    }
    void keep(void* where, std::size_t size) {
        if (size == 0) return;
        const auto* bytes = static_cast<const unsigned char*>(where);
        kept_.push_back({where, bytes_.size(), size});
        bytes_.insert(bytes_.end(), bytes, bytes + size);
    }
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
