// The objective of the rate fit: simulate every slot in the fit with the
// trial rates of one vertex, align and compare with the recordings.
#pragma once

namespace ivale {

// Unpacks column v into the model, shows the rates and evaluates every slot
// in the fit (row 2 of its fit array, its alignment offset).
void wave_func(int v);
// wave_func(v), then the sum of squares of column v with its limit penalty in
// vertex[0][v]; moves bestvertex; inserts the progress line.
void wave_sumofsquares(int v);
// Alignment offset of the simulated trace `model` against slot N's
// recording `data` (least squares over the alignment window).
int valign(const float data[], const float model[], int n, float peak);

// The per-slot steps shared by the rate and the stimulus-profile objectives:
// for each slot in the fit, copies the stimulus rows flagged in `copyRows`
// (bit r: row r; only while more than one slot is in the fit), simulates,
// filters, aligns and fills row 2 of the slot's fit array.
void evaluateFittedSlots(unsigned copyRows);
// Sum over the slots in the fit of the squared residuals (row 3 filled).
double slotSumOfSquares();
// Applies the limit penalty of variable j = 1..nvar, limits (lo, hi), to s.
double limitPenalty(double s, double x, double lo, double hi);
// Moves bestvertex to the lowest non-zero score among the vertices.
void pickBestVertex();
// Formats and inserts the progress line of an evaluation of column v.
void progressLine(int v);

}  // namespace ivale
