/*
 * Builds the parameter-file layout as one flat vector of Line records, then lists the globals
 * those lines reach. buildLayout runs each Section's line function, in the order given, for one
 * version, and each appends its lines through a LayoutBuilder. imageOf walks value lines and name
 * slots and adds each global with its byte size to a StateImage, so they can be put back later.
 */
#include "files/parameter_layout.h"

#include <utility>

namespace ivale::paramfile {

// Only 0 and 1 are kept; 2 or -1 become replacement.
void keepFlag(int& flag, int replacement) {
    if (flag != 0 && flag != 1) flag = replacement;
}

// For example, outOfRange("count", 30, 1, 20) gives "count 30 is outside 1 to 20".
std::string outOfRange(const char* what, long value, long low, long high) {
    return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
           " to " + std::to_string(high);
}

void LayoutBuilder::header(const char* text) { textLine(LineKind::Header, text); }

void LayoutBuilder::spare(const char* text, int count) {
    for (int i = 0; i < count; ++i) textLine(LineKind::Spare, text);
}

// The returned reference is valid only until the next line is appended, since push_back may
// reallocate; set trailer, preset or afterScan first.
Line& LayoutBuilder::values(std::initializer_list<Value> values) {
    Line line;
    line.kind = LineKind::Values;
    line.values = values;
    lines_.push_back(std::move(line));
    return lines_.back();
}

void LayoutBuilder::name(char* slot, int size) {
    Line line;
    line.kind = LineKind::Name;
    line.name = slot;
    line.nameSize = size;
    lines_.push_back(std::move(line));
}

void LayoutBuilder::namesMarker(const char* text) { textLine(LineKind::NamesMarker, text); }

void LayoutBuilder::textLine(LineKind kind, const char* text) {
    Line line;
    line.kind = kind;
    line.text = text;
    lines_.push_back(std::move(line));
}

std::vector<Line> buildLayout(const std::vector<Section>& sections, int version) {
    std::vector<Line> lines;
    lines.reserve(NEWEST_LINE_COUNT);
    LayoutBuilder b(lines);
    for (const Section& section : sections) section.lines(b, version);
    return lines;
}

namespace {

void addLine(StateImage& image, const Line& line) {
    auto sizeOf = [](ValueType type) -> std::size_t {
        switch (type) {
            case ValueType::Int: return sizeof(int);
            case ValueType::Char: return sizeof(char);
            case ValueType::Float: return sizeof(float);
            case ValueType::Double: return sizeof(double);
            // A label has no global, so it adds nothing to the image.
            case ValueType::Label: return 0;
        }
        return 0;
    };
    // The whole slot is added, terminator included.
    if (line.kind == LineKind::Name) image.add(line.name, static_cast<std::size_t>(line.nameSize));
    if (line.kind != LineKind::Values) return;
    for (const Value& v : line.values) image.add(v.global, sizeOf(v.type));
}

}  // namespace

StateImage imageOf(const std::vector<Line>& layout) {
    StateImage image;
    for (const Line& line : layout) addLine(image, line);
    return image;
}

StateImage imageOf(const Line& line) {
    StateImage image;
    addLine(image, line);
    return image;
}

}  // namespace ivale::paramfile
