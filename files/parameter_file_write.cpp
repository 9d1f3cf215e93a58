// The parameter-file writer: the text of the newest layout.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "fileio/exact_numbers.h"
#include "files/parameter_file.h"
#include "files/parameter_layout.h"

namespace ivale {

namespace paramfile {

namespace {

// A number written with the file's conversion must read back as the same
// value; when it would not (a rate of 4e-7 s-1 is "0.000000" in six
// decimals) or would make a needlessly long line, the shortest text that
// reads back exactly is written instead. Every reader of the format takes
// either form.
template <typename T>
void appendReal(std::string& out, T value, const char* conversion) {
    const bool scientific = std::strchr(conversion, 'e') != nullptr;
    const int precision = std::strcmp(conversion, "%.4e") == 0 ? 4 : 6;
    out += exactNumberText(value, scientific ? std::chars_format::scientific : std::chars_format::fixed, precision);
}

// Appends the value of `v`; false when it is not a finite number.
bool appendValue(std::string& out, const Value& v) {
    switch (v.type) {
        case ValueType::Int: out += std::to_string(*static_cast<const int*>(v.global)); return true;
        case ValueType::Label: out += std::to_string(v.number); return true;
        case ValueType::Char: out += std::to_string(static_cast<int>(*static_cast<const char*>(v.global))); return true;
        case ValueType::Float: {
            const float value = *static_cast<const float*>(v.global);
            if (!std::isfinite(value)) return false;
            appendReal(out, value, v.conversion);
            return true;
        }
        case ValueType::Double: {
            const double value = *static_cast<const double*>(v.global);
            if (!std::isfinite(value)) return false;
            appendReal(out, value, v.conversion);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string asOneLine(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line.push_back(text[i] == '\n' || text[i] == '\r' ? ' ' : text[i]);
    }
    return line;
}

bool formatParameterText(const std::vector<Line>& layout, std::string_view description, std::string& text,
                         std::string& error) {
    text = "4NV " + asOneLine(description) + "\n";
    std::string section = "the tag line";
    int number = 1;
    for (const Line& line : layout) {
        ++number;
        switch (line.kind) {
            case LineKind::Header:
                section = "section \"" + line.text + "\"";
                [[fallthrough]];
            case LineKind::Spare:
            case LineKind::NamesMarker: text += line.text; break;
            case LineKind::Name:
                text += asOneLine(std::string_view(line.name, ::strnlen(line.name, static_cast<std::size_t>(line.nameSize))));
                break;
            case LineKind::Values:
                for (std::size_t i = 0; i < line.values.size(); ++i) {
                    if (i > 0) text += ' ';
                    if (!appendValue(text, line.values[i])) {
                        error = "line " + std::to_string(number) + " (" + section + ") would hold a value that is not a finite number";
                        return false;
                    }
                }
                text += line.trailer;
                break;
        }
        text += '\n';
    }
    return true;
}

}  // namespace paramfile
}  // namespace ivale
