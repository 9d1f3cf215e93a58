// The Hill fit's start from its own points: the response at the lowest
// concentration as Min, at the highest as Max, EC50 where the responses
// cross half-way between them, slope 1. A search started from seeds far
// from the points (a Max of 1 against responses in pA, a Min a limit keeps
// above the lowest response) can end on limits in a basin of its own, the
// curve turned upside down, or on a plateau where EC50 has run below every
// concentration and the curve has gone flat; from the points' own start it
// reaches the least sum of squares within the limits. It is the start that
// leaves a point where the fit looks degenerate (SimplexProblem::leave) and
// one of the other starts of an end on a limit.
#pragma once

#include <span>

namespace ivale {

struct FitPoints;
struct FitSettings;

// The start for the Hill fit (code 6) on `points` into `start` (rows EC50,
// slope, Max, Min), within the limits in force; false (start untouched) for
// any other context, with a parameter held fixed, or without two points at
// positive concentrations that differ.
bool hillDataStart(int code, const FitPoints& points, const FitSettings& settings, std::span<double> start);

}  // namespace ivale
