// Parameter files (*.mod): the whole working configuration in one text file.
// The reader takes every layout ("MOD", "2NV", "3NV", "4NV"); the writer
// writes the newest ("4NV"). Layout: files/parameter_layout.h.
#pragma once

#include <string>

namespace ivale {

// Reads the file named by cfgfilename (offering a file-selection popup, at
// most twice, when it does not open) and, when the whole file was read,
// replaces the model and settings with it and writes every panel. A file
// that cannot be used is refused with a message naming the line, and the
// model and settings stay as they were. Returns true when the file was read.
bool read_parameters();

// Reads the panels into the globals and saves them to cfgfilename in the
// newest layout, through a temporary file beside it that replaces the old
// file only when everything was written. Failures are reported; the old
// file then stays as it was.
void write_parameters();

namespace paramfile {

// The file text write_parameters saves, made from the globals as they stand
// (no panel is read). Returns false, with the reason in `error`, when a
// value cannot be written (not a finite number, a description too long).
bool formatParameterFile(std::string& text, std::string& error);

// Reads the file at `path` into the globals: all or nothing. Returns an
// empty text on success, else the reason the file was refused (the globals
// are then as before). Panels are not touched.
std::string loadParameterFile(const std::string& path);

}  // namespace paramfile
}  // namespace ivale
