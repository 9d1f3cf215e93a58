// Analysis table file (*.tbl): the analysis panel's results table with the
// names of the parameter file and the data file that produced it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fileio/read_result.h"
#include "fileio/write_result.h"

namespace ivale {

// Rows of the results table, its columns, and the measures of a row
// (columns 4 to 21).
constexpr int TABLE_ROWS = 1000;
constexpr int TABLE_COLUMNS = 21;
constexpr int TABLE_MEASURES = 18;

struct TableRow {
    std::string name;
    int episode = 0;
    double values[TABLE_MEASURES] = {};
};

struct TableFile {
    std::string parameterFile, dataFile;
    std::vector<TableRow> rows;
};

// Reads a table file whole; a table of more than TABLE_ROWS rows keeps the
// first TABLE_ROWS (with a note).
ReadResult readTable(const std::string& path, TableFile& t);

// Writes t's file names and t.rows.size() rows, each asked of `row` (row
// numbers from 1) as it is written.
WriteResult writeTable(const std::string& path, const TableFile& t, const std::function<void(int, TableRow&)>& row);

// The refusal of a table file for `reason` (`line`: the damaged line).
ReadResult refusedTable(const std::string& path, const std::string& reason, long long line = 0);

}  // namespace ivale
