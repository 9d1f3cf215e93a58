// The parameter-file reader: every layout. A file that is not a parameter
// file, or that ends early, is refused whole; a damaged item keeps the value
// it had and the rest of the file is read, and the damaged lines are named.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/parameter_file.h"
#include "files/parameter_layout.h"
#include "fileio/regular_file.h"
#include "fileio/text_lines.h"

namespace ivale {

namespace paramfile {

namespace {

// No line of a parameter file comes near this; a longer one means the file
// is something else (a data file chosen by mistake).
constexpr std::size_t LONGEST_LINE = 65536;
constexpr std::size_t LONGEST_DESCRIPTION = DESCRIPTION_SIZE - 1;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isBlank(text[pos])) ++pos;
    return pos;
}

// Lines of the file without their line end (LF or CR LF), counted from 1.
class LineSource {
public:
    explicit LineSource(std::istream& in) : buffer_(in.rdbuf()) {}

    bool next(std::string& line) {
        line.clear();
        tooLong_ = false;
        bool any = false;
        for (int c; (c = buffer_->sbumpc()) != std::char_traits<char>::eof();) {
            any = true;
            if (c == '\n') break;
            if (line.size() < LONGEST_LINE)
                line.push_back(static_cast<char>(c));
            else
                tooLong_ = true;
        }
        if (!any) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++number_;
        return true;
    }
    bool tooLong() const { return tooLong_; }
    int number() const { return number_; }

private:
    std::streambuf* buffer_;
    int number_ = 0;
    bool tooLong_ = false;
};

enum class Scan { Ok, NotANumber, OutOfRange };

// A number in floating notation: too small for the type reads as 0 (with its
// sign); too large, infinite or "nan" is refused.
template <typename T>
Scan scanReal(const char* first, const char* last, const char*& end, T& out) {
    T value{};
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return Scan::NotANumber;
    end = ptr;
    if (ec == std::errc::result_out_of_range) {
        const std::string_view token(first, static_cast<std::size_t>(ptr - first));
        const auto e = token.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= token.size() || token[e + 1] != '-') return Scan::OutOfRange;
        value = token.front() == '-' ? -T(0) : T(0);
    }
    if (!std::isfinite(value)) return Scan::NotANumber;
    out = value;
    return Scan::Ok;
}

// Converts the number at `pos` into the global of `v` (a label is read and
// dropped) and moves `pos` past it, as scanf does with the conversion of `v`.
Scan scanValue(const Value& v, std::string_view text, std::size_t& pos) {
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    if (*first == '+' && first + 1 < last && *(first + 1) != '-' && *(first + 1) != '+') ++first;
    const char* end = first;
    switch (v.type) {
        case ValueType::Int:
        case ValueType::Char:
        case ValueType::Label: {
            int value = 0;
            const auto [ptr, ec] = std::from_chars(first, last, value);
            if (ec == std::errc::invalid_argument) return Scan::NotANumber;
            if (ec == std::errc::result_out_of_range) return Scan::OutOfRange;
            end = ptr;
            if (v.type == ValueType::Int) *static_cast<int*>(v.global) = value;
            if (v.type == ValueType::Char) *static_cast<char*>(v.global) = static_cast<char>(value != 0);
            break;
        }
        case ValueType::Float:
            if (const Scan s = scanReal(first, last, end, *static_cast<float*>(v.global)); s != Scan::Ok) return s;
            break;
        case ValueType::Double:
            if (const Scan s = scanReal(first, last, end, *static_cast<double*>(v.global)); s != Scan::Ok) return s;
            break;
    }
    pos = static_cast<std::size_t>(end - text.data());
    return Scan::Ok;
}

std::string wordAt(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && !isBlank(text[end]) && end - pos < 40) ++end;
    return std::string(text.substr(pos, end - pos));
}

// A message naming a word of the file in double quotes. Appended piece by
// piece: g++ 12 warns falsely on a literal added to a temporary string.
std::string quotedWord(std::string_view before, const std::string& word, std::string_view after) {
    std::string text(before);
    text += '"';
    text += word;
    text += '"';
    text += after;
    return text;
}

// Scans one value line. The numbers are converted in order; a line that
// ends early leaves the rest as they were (older layouts hold fewer numbers
// on some lines, and their presets fill them); text after the last number is
// ignored. Text that is not a number where one is expected stops the scan
// there: that item and the ones after it keep their values, and the reason
// is returned. The range tests of the line are made all the same; a value
// they refuse puts the whole line back as it was before the scan.
std::string scanLine(const Line& line, std::string_view text) {
    const GlobalsSnapshot before(line);
    if (line.preset) line.preset();
    std::size_t pos = 0;
    std::string reason;
    for (const Value& v : line.values) {
        pos = skipBlanks(text, pos);
        if (pos >= text.size()) break;
        const Scan scan = scanValue(v, text, pos);
        if (scan == Scan::NotANumber) reason = quotedWord("", wordAt(text, pos), " stands where a number is expected");
        if (scan == Scan::OutOfRange) reason = quotedWord("the number ", wordAt(text, pos), " is out of range");
        if (scan != Scan::Ok) break;
    }
    if (std::string range = line.afterScan ? line.afterScan() : std::string(); !range.empty()) {
        before.restore();
        return range;
    }
    return reason;
}

// A name longer than its slot is cut to fit (and the cut is reported).
std::string copyName(const Line& line, const std::string& text) {
    const std::size_t room = static_cast<std::size_t>(line.nameSize - 1);
    std::memset(line.name, 0, static_cast<std::size_t>(line.nameSize));
    std::memcpy(line.name, text.data(), std::min(text.size(), room));
    if (text.size() <= room) return std::string();
    return "the name \"" + text.substr(0, 40) + (text.size() > 40 ? "..." : "") + "\" is longer than " +
           std::to_string(room) + " characters and was cut to \"" + text.substr(0, room) + "\"";
}

// "4NV" names block: lines are passed over up to the one whose leading
// integer is 20.
bool findNamesMarker(LineSource& source, std::string& text) {
    while (source.next(text)) {
        if (source.tooLong()) continue;
        std::size_t pos = skipBlanks(text, 0);
        int number = 0;
        if (pos < text.size() && text[pos] == '+') ++pos;
        const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), number);
        if (ec == std::errc() && number == 20) return true;
    }
    return false;
}

int versionOfTag(const std::string& tag) {
    if (tag == "2NV") return VERSION_2NV;
    if (tag == "3NV") return VERSION_3NV;
    if (tag.rfind("4NV", 0) == 0) return VERSION_4NV;
    if (tag.rfind("MOD", 0) == 0) return VERSION_MOD;
    return 0;
}

// Reads the file into the globals and `read`'s version, description and
// damaged lines; returns the reason when the file is refused.
std::string load(const std::string& path, const std::vector<Section>& sections, ParameterFileRead& read) {
    std::vector<std::string>& damaged = read.damaged;
    std::ifstream in;
    if (isRegularFile(path)) in.open(path, std::ios::binary);
    if (!in.is_open()) return "the file could not be opened";
    LineSource source(in);
    std::string text;

    // Tag: the first word of at most four characters; blank lines before it are skipped.
    std::size_t start = 0;
    for (;;) {
        if (!source.next(text)) return "the file is empty";
        if (source.tooLong()) return "line " + std::to_string(source.number()) + " is far too long";
        start = skipBlanks(text, 0);
        if (start < text.size()) break;
    }
    std::size_t end = start;
    while (end < text.size() && end - start < 4 && !isBlank(text[end])) ++end;
    const std::string tag = text.substr(start, end - start);
    const int fileVersion = versionOfTag(tag);
    if (fileVersion == 0)
        return "it begins with \"" + tag + "\", not with a parameter-file tag (\"MOD\", \"2NV\", \"3NV\" or \"4NV\")";
    // The description is the rest of the line, without the blank that
    // separates it from the tag, so that it survives any number of saves.
    std::string description = text.substr(end);
    if (!description.empty() && description.front() == ' ') description.erase(0, 1);
    if (description.size() > LONGEST_DESCRIPTION) {
        description.resize(LONGEST_DESCRIPTION);
        damaged.push_back("line " + std::to_string(source.number()) + ": the description is longer than " +
                          std::to_string(LONGEST_DESCRIPTION) + " characters and was cut");
        read.damagedLines.push_back(source.number());
    }

    // The newest layout reaches every global any layout does; it is built
    // once and, for a file of that layout, also walked.
    const std::vector<Line> newest = buildLayout(sections, NEWEST_VERSION);
    const GlobalsSnapshot before(newest);
    const std::vector<Line> older =
        fileVersion == NEWEST_VERSION ? std::vector<Line>() : buildLayout(sections, fileVersion);
    std::string section = "at the top of the file";
    auto refuse = [&](const std::string& reason) {
        before.restore();
        damaged.clear();
        return "line " + std::to_string(source.number()) + " (" + section + "): " + reason;
    };
    auto note = [&](const std::string& reason) {
        if (reason.empty()) return;
        damaged.push_back("line " + std::to_string(source.number()) + " (" + section + "): " + reason);
        read.damagedLines.push_back(source.number());
    };
    for (const Line& line : fileVersion == NEWEST_VERSION ? newest : older) {
        if (line.kind == LineKind::NamesMarker) {
            section = "\"" + line.text + "\"";
            if (!findNamesMarker(source, text)) {
                before.restore();
                damaged.clear();
                return "the file ends at line " + std::to_string(source.number()) +
                       " without the line \"20 [TState1-20: labels]\" that begins the state names";
            }
            continue;
        }
        if (!source.next(text)) {
            before.restore();
            damaged.clear();
            std::string where = section;   // "at the top of the file"
            if (section.front() == '"')
                where = "in the section " + section;   // the names marker
            else if (section.rfind("section ", 0) == 0)
                where = "in the " + section;
            return "the file ends early, after line " + std::to_string(source.number()) + ", " + where;
        }
        if (source.tooLong()) return refuse("the line is far too long");
        switch (line.kind) {
            case LineKind::Header: section = "section \"" + line.text + "\""; break;
            case LineKind::Spare: break;
            case LineKind::Values:
                if (!line.readerSkips) note(scanLine(line, text));
                break;
            case LineKind::Name: note(copyName(line, text)); break;
            case LineKind::NamesMarker: break;
        }
    }
    read.version = fileVersion;
    read.description = description;
    return std::string();
}

}  // namespace

ParameterFileRead readParameterFile(const std::string& path, const std::vector<Section>& sections) {
    ParameterFileRead read;
    read.refusal = load(path, sections, read);
    if (!read.refusal.empty()) {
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
        return ReadResult::refused("! File error", "The parameter file " + path + " was not read: " + read.refusal +
                                                       ".\nThe model and settings are unchanged.");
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
    if (isRegularFile(path)) in.open(path, std::ios::binary);   // a pipe is never opened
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
