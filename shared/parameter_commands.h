// The parameter-file commands: the file read into the model and settings and
// shown on every panel, and the panels saved into it. The format:
// files/parameter_file.h; the sections the subsystems add:
// shared/parameter_file_parts.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/parameter_file.h"
#include "shared/file_command.h"
#include "shared/whole_command.h"

namespace ivale {

// Reads the parameter file at `path` (offering a file-selection popup, at
// most twice, when it does not open or is not a regular file), replaces the
// model and settings with it and writes every panel; the file read then is
// the current parameter file (cfgfilename, the window title and the file
// boxes). A file that is not a parameter file or ends early is refused with
// a message naming the line: the model, the settings and the current file's
// name stay as they were. An item that cannot be read keeps its value, the
// rest of the file is read, and one "! Warning" popup afterwards names the
// damaged lines. Memory running out at any step leaves the model and
// settings as they were, or the file read whole, and a message says which.
// Returns true when a file was read.
bool readParameterFileAt(const std::string& path);
// File > Read Parameters: the file chosen in a file-selection popup titled
// "Read Parameters", read by readParameterFileAt once the model and
// settings may be replaced (modelMayBeReplaced, asked only about a file
// that opens: one that does not is offered another first). Memory running out in any
// step leaves the model and settings as they were, or the file read whole,
// and a message says which.
bool chooseAndReadParameterFile();
// readParameterFileAt of the current parameter file (cfgfilename).
bool read_parameters();
// The parameter file start-up reads: "config.mod" in the program's folder.
// Like any other it is the current parameter file only once it was read or
// saved; until then it is no more than the name a save proposes.
std::string defaultParameterFile();
// The name a save of the parameters proposes: the current parameter file,
// or the default one while there is none.
std::string parameterFileProposal();
// The same read of the file at `path`, without offering another file when
// it does not open (the refusal message then says so).
bool readNamedParameterFile(const std::string& path);

// The pieces of that read, for a command that takes a parameter file with
// more (a table file): the file read aside, asked for as readParameterFileAt
// asks (nothing when none was read, refused files told), taken into place,
// and shown on every panel.
struct ParameterFileAside {
    std::string path;
    paramfile::ParameterFileRead read;
    ReadResult result;   // the damaged lines, told when shown
};
std::optional<ParameterFileAside> readParameterFileAside(const std::string& path, bool offerAnother);
void takeParameterFile(const ParameterFileAside& file) noexcept;
void showParameterFile(const ParameterFileAside& file);
// What memory running out in a read of a parameter file left.
std::string parameterReadWords(MemoryEnd end, const std::string& path);

// Reads the panels into the globals and saves them to `path` in the newest
// layout, through a temporary file beside it that replaces the old file only
// when everything was written; the file saved then is the current parameter
// file. Failures are reported; the old file and the current file's name
// then stay as they were. True when the file was saved.
bool saveParameterFileAs(const std::string& path);
// The same save of the file `choose` gives (false: none chosen).
bool saveParameterFileCommand(const FileChoice& choose);
// saveParameterFileAs of the current parameter file (cfgfilename).
bool write_parameters();

// Whether the model or a setting, as the panels show them, differs from the
// current parameter file as it was last read or saved (before any, from the
// state start-up left; false while neither was taken). The panels are read
// as a save reads them, and the settings are put back as they were.
bool modelDiffersFromFile();
// Takes the model and settings as they stand as those of the current file:
// after start-up and after a parameter file was read.
void rememberModelAsInFile();
// Asked before a command replaces the whole model and its settings with
// those of the file `replacement` (File > Read Parameters, a published
// model), under the command's `title`: where they differ from the current
// parameter file as last read or saved, whether they may go (No, the
// default, keeps them). True when they may be replaced.
bool modelMayBeReplaced(const std::string& title, const std::string& replacement);

namespace paramfile {

// The file text write_parameters saves, made from the globals as they stand
// (no panel is read). Returns false, with the reason in `error`, when a
// value cannot be written (not a finite number, a description too long).
bool formatParameterFile(std::string& text, std::string& error);
// Reads the panels into the settings (as a save does, but for the waveform
// fit's limits, which a save first rearranges to follow the rates) and makes
// the text formatParameterFile makes of them. False, with the reason, when
// they cannot be written.
bool panelsAsParameterText(std::string& text, std::string& reason);

// Reads the file at `path` into the globals. Returns an empty text when the
// file was read, else the reason it was refused (the globals are then as
// before). A damaged item (a word where a number belongs, a number out of
// range, a name too long for its slot) does not refuse the file: it keeps
// its value, or is cut to fit, and `damaged` gets one text for each such
// line ("line N (section ...): what"). Panels are not touched.
std::string loadParameterFile(const std::string& path, std::vector<std::string>& damaged);

}  // namespace paramfile
}  // namespace ivale
