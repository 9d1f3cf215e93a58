// The parameter list of the waveform fit: one fit-limits row per candidate
// rate of the model form fitted, with its code, name, name colour, fixed flag
// (rates set by a constraint) and optional automatic limits.
#pragma once

#include <string>

namespace ivale {

// Builds the candidate list from the current model and shows it on the
// fit-limits panel (only in fit context 10).
void SetWaveFitLabels();
// Name of candidate `code` on row v (1..72) into `text`; sets colorvertices[v],
// the automatic limits of row v (also when its limits were never set: both
// 0), its seed to the rate (the value the fit starts from), and its fixed
// flag when a constraint sets it (a flag that only a constraint had set is
// cleared once no constraint sets it).
void conversion(int v, int code, std::string& text);

// The candidates of the model form fitted (wave_ModelInterface) in list
// order: codes[1..72] (zeros after the last), from the current state
// switches and rate table. Returns the count; tooMany (when given) tells
// whether the table held more than 72 positive rates.
int waveCandidateCodes(int codes[], bool* tooMany = nullptr);

// The waveform limits, fixed flags and seeds stay with their rates: rows
// whose rates are known (wave_limitcodes) move with them when the list
// becomes codes[1..72]; a rate that left the list is remembered and gets its
// values back when it returns; a rate new to the list gets the start values
// (limits and seed not set, not fixed: conversion then fills them from the
// rate). Rows not yet given to a rate are taken as they stand. Afterwards wave_limitcodes holds the new list.
void keepWaveLimitsWithRates(const int codes[]);
// Before the tables are saved: what the fit-limits panel shows of them is
// taken in, and rows already given to rates follow the rates the model lists
// now (as the next fit would list them), so that a file read back gives each
// row to its own rate. The panel, when it shows them, shows the moved rows.
void listWaveLimitsForSaving();
// Rows belong to no rate any more, and no rate is remembered (start-up).
void forgetWaveLimitRates();
// After a parameter file was read: its rows belong to the list of its model,
// and the fit-limits panel, when it shows the waveform tables, shows them.
void takeStoredWaveLimits();

// The rate (from, to) that a rate code names (+n / -n grid link n, 10000 +
// 100 i + j table entry); false for a code that names no rate of states 1..20.
bool rateOfCode(int code, int& from, int& to);

}  // namespace ivale
