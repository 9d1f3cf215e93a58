// The model table export of the File menu (the format in files/model_table.h).
#pragma once

#include <string>

namespace ivale {

// Writes the table to path (replacing a file of that name) after reading the
// grid, rate-table and settings panels and rebuilding k from the grid model.
// True when the file was written.
bool write_2Dparametertable(const std::string& path);
// The same to exportfilename.
void write_2Dparametertable();

// Menu command: proposes the parameter file's name with ".txt", asks for the
// path and writes the table; the file written is the last export
// (exportfilename).
void ExportAsciiModel(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
