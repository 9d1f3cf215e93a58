// Program start-up: brings the shared state into its start condition, starts
// the panel run time, loads and formats every panel and reads the default
// parameter file.
#pragma once

namespace ivale {

// Start-up steps 1 to 12: seeds the random generators from the clock, clears
// the dose-response and wave-average stores and the output trace, allocates
// the 1-based matrices and run vectors (once per process; a later call only
// clears them again), and sets the default constraint records, fit-limit
// tables and current-voltage table.
void initSharedState();

// Start-up steps 14 and 15: loads the panels of the panel table in order, the
// main panel top-level and the others as its children. Returns 0; -1 when the
// main panel cannot be loaded; otherwise the negative code of the first load
// that fails (panels loaded before it stay loaded, none is shown).
int loadPanels();

// Start-up steps 17 and 18: formats the stimulus panel's multi-sweep table and
// the analysis results table, then clears the results table.
void formatTables();

// Start-up steps 1 to 25: everything before the event loop, ending with the
// main panel shown maximised (or where it was at the end of the last run). A
// file named on the command line is read in place of the default parameter
// file's question (command_line.h). Returns 0, -1 when the run time cannot
// start or the main panel cannot be loaded, the negative code of the first
// other panel that cannot be loaded (no panel shown; the refused resource
// file named on standard error and in a message), or 2 when the command line
// holds an unknown option or more than one file (said on standard error).
int startup(int argc, char** argv);

// The program: --help and --version answered without starting anything,
// otherwise start-up, then the event loop until a quit is confirmed.
// Returns the process exit status: 0 after the loop or an answered option,
// start-up's code, or EXIT_FAILURE when start-up had no memory for the
// program's stores (the allocator names it on standard error).
int runProgram(int argc, char** argv);

}  // namespace ivale
