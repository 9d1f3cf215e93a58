// Parameter files (*.mod): the whole working configuration in one text file,
// read and written by the field types of a layout (files/parameter_layout.h)
// whose sections the subsystems lay out. The reader takes every layout
// ("MOD", "2NV", "3NV", "4NV"); the writer writes the newest ("4NV"). The
// commands that read and save the file with its panels: shared/parameter_commands.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/parameter_layout.h"
#include "fileio/read_result.h"

namespace ivale::paramfile {

// Room for the description on the tag line, terminator included.
constexpr std::size_t DESCRIPTION_SIZE = 300;

// What reading a parameter file gave.
struct ParameterFileRead {
    int version = 0;          // of the file's tag; 0 when refused
    std::string description;  // the rest of the tag line, cut to fit
    std::string refusal;      // why the file was refused; empty when it was read
    long long refusedLine = 0;  // the line it was refused at (0: none, or the file as a whole)
    // One text for each damaged line ("line N (section ...): what"), and its number.
    std::vector<std::string> damaged;
    std::vector<long long> damagedLines;
    // Every global the sections' lines reach, as the file sets them (put in
    // place, the file is taken); empty when refused.
    StateImage values;
};

// Reads the file at `path` aside: the globals the sections' lines reach are
// as they were when it returns (or when memory runs out), and what the file
// sets them to is the read's image of them. A
// file that is not a parameter file, ends early, or has a section header
// out of its place (or a header where a value or name belongs) is refused,
// naming the line. A damaged item (a field
// that is not one number as a whole, a number out of range, a name too long
// for its slot) does not refuse the file: it keeps its value, or is cut to
// fit, and its line is named. Names are taken without the blanks around them.
ParameterFileRead readParameterFile(const std::string& path, const std::vector<Section>& sections);

// The read as the command that asked for `path` shows it: a refusal
// ("! File error"), or the warning that names the damaged lines.
ReadResult parameterReadResult(const std::string& path, const ParameterFileRead& read);

// The text of the warning that names the damaged lines of a file read.
std::string damagedLinesMessage(const std::string& path, const std::vector<std::string>& damaged);

// Whether the file's first word is a parameter-file tag ("MOD", "2NV", "3NV",
// "4NV"); false for a file that does not open.
bool beginsWithParameterTag(const std::string& path);

// The file text of `layout` (the newest) with `description` on the tag line,
// made from the globals as they stand. Returns false, with the reason in
// `error`, when a value cannot be written (not a finite number).
bool formatParameterText(const std::vector<Line>& layout, std::string_view description, std::string& text,
                         std::string& error);

// A stored name or description as one line: without line ends, any inner
// line break as a blank.
std::string asOneLine(std::string_view text);

}  // namespace ivale::paramfile
