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
// the automatic limits of row v and its fixed flag when a constraint sets it.
void conversion(int v, int code, std::string& text);

// The rate (from, to) that a rate code names (+n / -n grid link n, 10000 +
// 100 i + j table entry); false for a code that names no rate of states 1..20.
bool rateOfCode(int code, int& from, int& to);

}  // namespace ivale
