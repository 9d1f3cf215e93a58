// The parameter-file reader: every layout. A file that is not a parameter
// file, that ends early, or whose section headers do not stand where the
// layout has them (a line missing or one too many) is refused whole; a
// damaged item keeps the value it had and the rest of the file is read, and
// the damaged lines are named. Every number is one field as a whole.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/parameter_file.h"
#include "files/parameter_layout.h"
#include "fileio/regular_file.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"

namespace ivale {

namespace paramfile {

namespace {

constexpr std::size_t LONGEST_DESCRIPTION = DESCRIPTION_SIZE - 1;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    return pos;
}

// The text without the blanks around it.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = skipBlanks(text, 0);
    std::size_t last = text.size();
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The next field of a value line (a word between blanks) from `pos` on,
// which moves past it; empty at the end of the line.
std::string_view nextField(std::string_view text, std::size_t& pos) {
    pos = skipBlanks(text, pos);
    const std::size_t start = pos;
    while (pos < text.size() && !isBlank(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

bool isOneOf(std::string_view text, const std::vector<std::string>& texts) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A word of the file as a message quotes it: at most 40 characters.
// Appended piece by piece: g++ 12 warns falsely on a literal added to a
// temporary string.
std::string quoted(std::string_view word) {
    std::string text = "\"";
    text += word.substr(0, 40);
    text += word.size() > 40 ? "...\"" : "\"";
    return text;
}

// Converts one field, which must be one number as a whole, into the global
// of `v` (a label is read and dropped). Returns why it is not taken, or an
// empty text.
std::string takeField(const Value& v, const std::string& field) {
    Field result = Field::None;
    bool integer = false;
    switch (v.type) {
        case ValueType::Int:
        case ValueType::Char:
        case ValueType::Label: {
            integer = true;
            long long value = 0;
            result = wholeInteger(field, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
            if (result != Field::Ok) break;
            if (v.type == ValueType::Int) *static_cast<int*>(v.global) = static_cast<int>(value);
            if (v.type == ValueType::Char) *static_cast<char*>(v.global) = static_cast<char>(value != 0);
            break;
        }
        case ValueType::Float: result = wholeFloat(field, *static_cast<float*>(v.global)); break;
        case ValueType::Double: result = wholeDouble(field, *static_cast<double*>(v.global)); break;
    }
    if (result == Field::OutOfRange) return "the number " + quoted(field) + " is out of range";
    if (result == Field::None)
        return quoted(field) + (integer ? " stands where a whole number is expected" : " stands where a number is expected");
    return std::string();
}

// Scans one value line. Each field must be one number as a whole; the
// numbers are taken in order. A line that ends early leaves the rest as they
// were (older layouts hold fewer numbers on some lines, and their presets
// fill them); words after the last number are ignored. A field that is not
// such a number keeps its item's value, and so do the items after it, the
// preset of a short line aside (the line is damaged: it is named with the
// reason). The range tests of the line are made all the same; a value they
// refuse puts the whole line back as it was before the scan.
std::string scanLine(const Line& line, std::string_view text) {
    const StateImage before = imageOf(line);
    if (line.preset) line.preset();
    std::string reason;
    std::size_t pos = 0, taken = 0;
    for (const Value& v : line.values) {
        const std::string_view field = nextField(text, pos);
        if (field.empty()) break;
        reason = takeField(v, std::string(field));
        if (!reason.empty()) break;
        ++taken;
    }
    if (!reason.empty()) {
        // The line as it was, then the numbers before the damaged field again.
        before.put();
        pos = 0;
        for (std::size_t k = 0; k < taken; ++k) takeField(line.values[k], std::string(nextField(text, pos)));
    }
    if (std::string range = line.afterScan ? line.afterScan() : std::string(); !range.empty()) {
        before.put();
        return range;
    }
    return reason;
}

// A name without the blanks around it; one longer than its slot is cut to
// fit (and the cut is reported).
std::string copyName(const Line& line, const std::string& text) {
    const std::string name(trimmed(text));
    const std::size_t room = static_cast<std::size_t>(line.nameSize - 1);
    std::memset(line.name, 0, static_cast<std::size_t>(line.nameSize));
    std::memcpy(line.name, name.data(), std::min(name.size(), room));
    if (name.size() <= room) return std::string();
    return "the name " + quoted(name) + " is longer than " + std::to_string(room) + " characters and was cut to \"" +
           name.substr(0, room) + "\"";
}

// The line that begins the "4NV" names block: its first word is the number 20.
bool isNamesMarker(std::string_view text) {
    std::size_t pos = 0;
    long long number = 0;
    return wholeInteger(std::string(nextField(text, pos)), 20, 20, number) == Field::Ok;
}

// Whether `text` is the section header `header` of a layout whose other
// headers are `headers`. A file of the newest layout holds each header as
// written (blanks around it aside); the headers of the older layouts are
// read whatever text their writers gave them, but neither blank, nor a line
// of numbers, nor another section's header.
bool isHeader(std::string_view text, const std::string& header, const std::vector<std::string>& headers,
              bool exact) {
    const std::string_view line = trimmed(text);
    if (line == header) return true;
    if (exact || line.empty()) return false;
    std::size_t pos = 0;
    double number = 0.0;
    if (wholeDouble(std::string(nextField(line, pos)), number) != Field::None) return false;
    return !isOneOf(line, headers);
}

int versionOfTag(const std::string& tag) {
    if (tag == "2NV") return VERSION_2NV;
    if (tag == "3NV") return VERSION_3NV;
    if (tag.rfind("4NV", 0) == 0) return VERSION_4NV;
    if (tag.rfind("MOD", 0) == 0) return VERSION_MOD;
    return 0;
}

// Why a file is refused at a line: the line's number with the reason.
struct Refusal {
    std::string reason;
    long long line = 0;
};

// Reads the file into the globals and `read`'s version, description and
// damaged lines; returns the refusal when the file is refused.
Refusal load(const std::string& path, const std::vector<Section>& sections, const std::vector<Line>& newest,
             ParameterFileRead& read) {
    std::vector<std::string>& damaged = read.damaged;
    std::ifstream in;
    openForReading(in, path);
    if (!in.is_open()) return {"the file could not be opened"};
    TextLines source(in);
    std::string text;
    auto lineText = [&source] { return "line " + std::to_string(source.number()); };

    // Tag: the first word of at most four characters; blank lines before it are skipped.
    std::size_t start = 0;
    for (;;) {
        if (!source.next(text)) return {source.refused() ? source.whyRefused() : "the file is empty", source.number()};
        start = skipBlanks(text, 0);
        if (start < text.size()) break;
    }
    std::size_t end = start;
    while (end < text.size() && end - start < 4 && !isBlank(text[end])) ++end;
    const std::string tag = text.substr(start, end - start);
    const int fileVersion = versionOfTag(tag);
    if (fileVersion == 0)
        return {"it begins with \"" + tag + "\", not with a parameter-file tag (\"MOD\", \"2NV\", \"3NV\" or \"4NV\")",
                source.number()};
    // The description is the rest of the line, without the blank that
    // separates it from the tag, so that it survives any number of saves.
    std::string description = text.substr(end);
    if (!description.empty() && description.front() == ' ') description.erase(0, 1);
    if (description.size() > LONGEST_DESCRIPTION) {
        description.resize(LONGEST_DESCRIPTION);
        damaged.push_back(lineText() + ": the description is longer than " + std::to_string(LONGEST_DESCRIPTION) +
                          " characters and was cut");
        read.damagedLines.push_back(source.number());
    }

    // The newest layout reaches every global any layout does (`before`
    // keeps them); for a file of that layout it is also walked.
    const std::vector<Line> older =
        fileVersion == NEWEST_VERSION ? std::vector<Line>() : buildLayout(sections, fileVersion);
    const std::vector<Line>& layout = fileVersion == NEWEST_VERSION ? newest : older;
    std::vector<std::string> headers;
    for (const Line& line : layout)
        if (line.kind == LineKind::Header || line.kind == LineKind::NamesMarker) headers.push_back(line.text);

    std::string section = "at the top of the file";
    auto refuse = [&](const std::string& reason) {
        damaged.clear();
        return Refusal{reason, source.number()};
    };
    auto note = [&](const std::string& reason) {
        if (reason.empty()) return;
        damaged.push_back(lineText() + " (" + section + "): " + reason);
        read.damagedLines.push_back(source.number());
    };
    for (const Line& line : layout) {
        if (!source.next(text)) {
            if (source.refused()) return refuse(source.whyRefused());
            return refuse("the file ends early, after line " + std::to_string(source.number()) + " (" + section +
                          ")");
        }
        // The names block is found by its first line: lines between the
        // multi-stimulus table and it are passed over (a section header on
        // the way means a line missing above it, and is refused below).
        if (line.kind == LineKind::NamesMarker)
            while (!isNamesMarker(text) && !isOneOf(trimmed(text), headers))
                if (!source.next(text)) {
                    if (source.refused()) return refuse(source.whyRefused());
                    return refuse("the file ends before the line \"" + line.text + "\" that begins the names");
                }
        const bool header = line.kind == LineKind::Header || line.kind == LineKind::NamesMarker;
        if (header && !(line.kind == LineKind::Header ? isHeader(text, line.text, headers, fileVersion == NEWEST_VERSION)
                                                      : isNamesMarker(text)))
            return refuse(lineText() + " should be the section header \"" + line.text + "\" but holds " +
                          quoted(trimmed(text)) + ": a line is missing or one too many above it");
        if (!header && isOneOf(trimmed(text), headers))
            return refuse(lineText() + " is the section header " + quoted(trimmed(text)) +
                          ", where a line of the " + section + " belongs: a line is missing or one too many above it");
        switch (line.kind) {
            case LineKind::Header:
            case LineKind::NamesMarker: section = "section \"" + line.text + "\""; break;
            case LineKind::Spare: break;
            case LineKind::Values:
                // The newest layout writes every value line with its
                // numbers: a blank one, where no preset gives the line a
                // meaning when it holds nothing, is a line one too many
                // above it.
                if (fileVersion == NEWEST_VERSION && !line.readerSkips && !line.preset && !line.values.empty() &&
                    trimmed(text).empty())
                    return refuse(lineText() + " is blank where a line of numbers of the " + section +
                                  " belongs: a line is one too many above it");
                if (!line.readerSkips) note(scanLine(line, text));
                break;
            case LineKind::Name: note(copyName(line, text)); break;
        }
    }
    // The newest layout ends with its last name line: a line of text after
    // it means a line one too many above it, which moved every name after
    // that line by one. Blank lines at the end are left alone.
    while (fileVersion == NEWEST_VERSION && source.next(text))
        if (!trimmed(text).empty())
            return refuse(lineText() + " holds " + quoted(trimmed(text)) + " after the last line of the " + section +
                          ": a line is one too many above it");
    if (source.refused()) return refuse(source.whyRefused());
    read.version = fileVersion;
    read.description = description;
    return {};
}

}  // namespace

ParameterFileRead readParameterFile(const std::string& path, const std::vector<Section>& sections) {
    ParameterFileRead read;
    // The lines are read into the globals they reach, the newest layout
    // reaching every global any layout does: the image of what the file
    // left there is the read's, and the globals are as they were again
    // however the read ends.
    const std::vector<Line> newest = buildLayout(sections, NEWEST_VERSION);
    Refusal refusal;
    std::optional<StateImage> values = computedAside(imageOf(newest), [&] {
        refusal = load(path, sections, newest, read);
        return refusal.reason.empty();
    });
    read.refusal = refusal.reason;
    read.refusedLine = refusal.line;
    if (values) {
        read.values = std::move(*values);
    } else {
        // A refused file has no damaged lines to name: nothing of it was taken.
        read.version = 0;
        read.description.clear();
        read.damaged.clear();
        read.damagedLines.clear();
    }
    return read;
}

ReadResult parameterReadResult(const std::string& path, const ParameterFileRead& read) {
    if (!read.refusal.empty())
        return ReadResult::refused("! File error",
                                   "The parameter file " + path + " was not read: " + read.refusal +
                                       ".\nThe model and settings are unchanged.",
                                   read.refusedLine);
    ReadResult result;
    result.path = path;
    result.damagedLines = read.damagedLines;
    if (!read.damaged.empty()) result.note("! Warning", damagedLinesMessage(path, read.damaged));
    return result;
}

std::string damagedLinesMessage(const std::string& path, const std::vector<std::string>& damaged) {
    return damagedLinesText("The parameter file " + path + " was read, but ",
                            " damaged. Each item that could not be read kept the value it had before:", damaged);
}

bool beginsWithParameterTag(const std::string& path) {
    std::ifstream in;
    openForReading(in, path);   // a pipe is never opened
    TextLines lines(in);
    std::string line;
    for (int n = 0; n < 100 && lines.next(line); ++n) {
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) continue;
        std::size_t end = start;
        while (end < line.size() && end - start < 4 && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        return versionOfTag(line.substr(start, end - start)) != 0;
    }
    return false;
}

}  // namespace paramfile
}  // namespace ivale
