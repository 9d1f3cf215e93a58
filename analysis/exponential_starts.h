// Starts of the exponential fits (codes 1 to 3) that leave a point where
// their time constants look degenerate: two of them equal (components the
// fit cannot tell apart), or one beyond what the points resolve (the
// exponential become a step or a straight line). Such a point is often no
// more than a valley the search walked into; the fit goes on from the start
// before it calls the points unable to determine the parameter.
#pragma once

#include <span>

namespace ivale {

struct FitPoints;
struct FitSettings;

// Time constants on a grid over the fitted points, from a quarter of their
// spacing to four times their span, GRID of them a factor apart; for every
// set of them (two apart for two exponentials) the amplitudes and the offset
// are linear, and their least-squares values give the set's sum of squares.
// The set with the lowest fills `start` in the rows of the fit context
// `code` (1, 2 or 3). With the limits in force, sets whose values leave the
// limit table are passed over. False (start untouched) for any other
// context, with a parameter held fixed, or with too few points.
bool exponentialLeavingStart(int code, const FitPoints& points, const FitSettings& settings, std::span<double> start);

constexpr int EXPONENTIAL_START_GRID = 16;

}  // namespace ivale
