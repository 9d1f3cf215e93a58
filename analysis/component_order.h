// The other order of a fit's two components: the two-exponential response
// fit (code 2: amplitude and time constant of each) and the two-Lorentzian
// spectrum fit (code -8: corner and G(0) of each). Their models do not care
// which component comes first, but limits that bind one component's rows
// and not the other's do: a search that began in one order can end held by
// such a limit where the other order reaches a lower minimum inside every
// limit.
#pragma once

#include <span>

namespace ivale {

struct FitSettings;

// The point x of a fit of two components (rows 1 and 2 the first, 3 and 4
// the second) with the components exchanged (the rest as they are), moved
// into the limits in force, into `start`: false without limits in force,
// with a component row held fixed, or with limits alike for both components
// (which hold the same in either order).
bool otherComponentOrder(const FitSettings& settings, std::span<const double> x, std::span<double> start);

}  // namespace ivale
