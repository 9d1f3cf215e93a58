// Parameters of the variance parabola (fit context -7) and the Lorentzian
// spectrum (-8) that their fitted points cannot determine: a point of the
// fit where the model has lost the shape the parameter gives it. The search
// does not claim a minimum there while it has a better-determined point to
// go on from, and the fit's doubts name the parameter.
#pragma once

#include <span>
#include <string>

namespace ivale {

struct FitPoints;

// A parameter that a column leaves undetermined, and the row it cannot be
// told from (0: none).
struct UndeterminedParameter {
    int row = 0;
    int sameAs = 0;
    explicit operator bool() const { return row != 0; }
};

// A time constant this many times the span of the fitted points is beyond
// what the points can determine: over the span the exponential falls by a
// hundredth of its amplitude and bends from a straight line by half a
// hundredth of that fall, which an amplitude and offset running off together
// take up.
constexpr double UNDETERMINED_SPAN_RATIO = 100.0;

// The parabola's bend over the fitted currents, (span of I)^2 / (4 |N|), is
// below this fraction of the spread of the fitted variances: a straight line,
// whose N (with i and the baseline running off with it) the points do not
// determine.
constexpr double PARABOLA_FLAT_FRACTION = 0.005;
// A Lorentzian whose corner lies this many times below the lowest fitted
// frequency is 1/f^2 at every point (only G(0) fc^2 is determined); this
// many times above the highest it is flat (only G(0)). Two corners closer
// than CORNERS_EQUAL_FRACTION of the larger cannot be told apart. Of two
// components, one whose G(0) lies below the single-precision resolution of
// the fitted spectrum at its largest adds nothing the spectrum can show: its
// corner is undetermined.
constexpr double CORNER_BEYOND_FACTOR = 10.0;
constexpr double CORNERS_EQUAL_FRACTION = 0.01;

// The point x of a fit against its fitted points, with or without the
// parabola's baseline term or the second Lorentzian.
UndeterminedParameter undeterminedParabolaParameter(const FitPoints& points, std::span<const double> x);
UndeterminedParameter undeterminedLorentzianParameter(const FitPoints& points, bool two, std::span<const double> x);

// Why the parameter is undetermined, in words naming it by its row name,
// for the point's values; empty when none is.
std::string undeterminedParabolaText(const FitPoints& points, std::span<const double> x);
std::string undeterminedLorentzianText(const FitPoints& points, bool two, std::span<const double> x);

}  // namespace ivale
