// Model table export (*.txt): both forms of the kinetic model (the 2D grid
// model as the working matrix k, and the rate table Tk) as comma-separated
// 20 x 20 matrices with their transition lists, for a spreadsheet.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "fileio/write_result.h"

namespace ivale {

constexpr int MODEL_TABLE_STATES = 20;
constexpr int MODEL_TABLE_DRUGS = 6;

// One form of the model: rates and their dependence, entries 1 .. 20 (drugs
// 1 .. 6).
struct ModelTableForm {
    float rate[MODEL_TABLE_STATES + 1][MODEL_TABLE_STATES + 1] = {};
    int conc[MODEL_TABLE_DRUGS + 1][MODEL_TABLE_STATES + 1][MODEL_TABLE_STATES + 1] = {};
    int voltMode[MODEL_TABLE_STATES + 1][MODEL_TABLE_STATES + 1] = {};
    float volt1[MODEL_TABLE_STATES + 1][MODEL_TABLE_STATES + 1] = {};
};
struct ModelTable {
    std::string exportFile;      // the file's own name as its header gives it
    std::string parameterFile;   // the parameter file of the model
    std::string description;     // its description
    std::tm exported{};          // local time of the export
    std::string stateLabels[MODEL_TABLE_STATES + 1];
    std::string drugNames[MODEL_TABLE_DRUGS + 1];
    ModelTableForm grid, table;
};

// Writes the table in place of any file at path. The model is asked for
// (`gather`) only once the file is open.
WriteResult writeModelTable(const std::string& path, const std::function<void(ModelTable&)>& gather);

// A name as the export writes it: without a trailing end of line.
std::string nameWithoutLineEnd(const char* name);

}  // namespace ivale
