// Model table export (*.txt): both forms of the kinetic model (the 2D grid
// model as the working matrix k, and the rate table Tk) as comma-separated
// 20 x 20 matrices with their transition lists, for a spreadsheet.
#pragma once

#include <string>

namespace ivale {

// Writes exportfilename (replacing a file of that name) after reading the
// grid, rate-table and settings panels and rebuilding k from the grid model.
void write_2Dparametertable();

// Menu command: proposes the parameter file's name with ".txt", asks for the
// path into exportfilename and writes the table.
void ExportAsciiModel(int menuBar, int menuItem, void* callbackData, int panel);

// A name as the export writes it: without a trailing end of line.
std::string nameWithoutLineEnd(const char* name);

}  // namespace ivale
