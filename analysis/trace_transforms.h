// The current trace everywhere it is shown: redrawing every graph panel, the
// y scaling of the analysis graph, the transforms of the transform panel
// (add, multiply, keep every n-th sample) and the trace export.
#pragma once

#include <string>

namespace ivale {

// Replots fp_output on the main, analysis, wave-average and correction
// panels and, with a trace present, filters it again for the variance and
// spectrum panels.
void Update_Graph_Panels();
// y-axis scaling of the analysis graph by RESCALE and ZOOM.
void Rescale();

// The transforms, on the samples of the trace held (fp_output, traceLength).
void addToTrace(float constant);
void multiplyTrace(float factor);
// Keeps samples 0, n, 2n, ...: the trace held is then n times its interval
// long per sample, and ul_length, i_analysislength and adinterval follow it.
// Returns false (nothing changed) for a step below 1.
bool keepEveryNth(int n);

// Writes the interval of the trace held and samples [first, end) of
// fp_output, one "%.6e" per
// line, appended to path. Returns false when the file cannot be opened
// (`opened` then false) or not written completely; a failed write is cut back
// out, so the file stays as it was (a file it made is removed); `reason`
// then says why.
bool appendTraceExport(const char* path, int first, int end, bool* opened = nullptr, std::string* reason = nullptr);

}  // namespace ivale
