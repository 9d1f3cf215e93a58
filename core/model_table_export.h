// The model table export of the File menu (the format in files/model_table.h).
#pragma once

namespace ivale {

// Writes exportfilename (replacing a file of that name) after reading the
// grid, rate-table and settings panels and rebuilding k from the grid model.
void write_2Dparametertable();

// Menu command: proposes the parameter file's name with ".txt", asks for the
// path into exportfilename and writes the table.
void ExportAsciiModel(int menuBar, int menuItem, void* callbackData, int panel);

}  // namespace ivale
