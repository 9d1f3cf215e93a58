// A second look at the maximum the dwell-time fit claims, from the linear
// part of its likelihood.
//
// Inside the fit range the mixture is sum v_k g_k(t), g_k the exponential of
// time constant tau_k truncated to the range and v_k the share of component
// k among the fitted intervals: once the time constants are set, the
// log-likelihood is concave in the shares, whose best values EM finds from
// anywhere. Over a grid of time-constant sets, each with its best shares
// (the intervals counted in logarithmic bins), lies the basin of the highest
// maximum, which a search that has spent two components on one population
// and none on another (a fast component below the range's start) does not
// leave.
#pragma once

#include <vector>

namespace ivale {

// For the fitted list and range and the components in use: when a grid set
// with its best shares beats the components of the panel (the fit's claimed
// maximum) by more than half a unit of log-likelihood (one standard error),
// its time constants and areas become the panel's components and true is
// returned; otherwise nothing changes. A fixed parameter leaves it alone.
bool betterDwellStart();

// A component kept away from one of its time constant's limits: the part
// of its range (within the grid's, so a limit of 0 or none has an end
// there) from the geometric middle on, or from twice the limit (half of it,
// for the upper) where that is nearer. `alone`: at the far end of its
// range instead (the last grid point before the other limit), with no other
// component's time constant within a factor of 2 of its own, so that it
// takes the intervals there by itself (where a component beside it would
// share them, a search from the set goes back to the limit it left).
struct DwellGridAway {
    int component = 0;
    bool fromLower = true;
    bool alone = false;
};

// The fitted intervals counted in logarithmic bins over the fit range (the
// first bin reaches down to the range's start, the last holds its end), with
// the range of time constants the grid covers for the components in use:
// what every grid start of one end shares, counted once (a list may hold
// millions of intervals). `ready` false: no grid to try (a fixed parameter,
// no range, too few intervals).
struct DwellGridCounts {
    std::vector<double> edges, n;
    double total = 0.0;
    double lo = 0.0, hi = 0.0;
    bool ready = false;
};
DwellGridCounts dwellGridCounts();

// The best grid set within the limits, whatever the panel's components, as
// a point of the fit (tau1, then the area of each component before the next
// one's time constant): the start the fitted intervals themselves give;
// with `away`, the best set that keeps that component away from that limit
// (where a fit ended on it, the other side of its range). False where there
// is none (a fixed parameter, too few intervals).
bool dwellGridStart(const DwellGridCounts& counts, std::vector<double>& point, const DwellGridAway* away = nullptr);
// The same, counting the fitted intervals itself.
bool dwellGridStart(std::vector<double>& point, const DwellGridAway* away = nullptr);

}  // namespace ivale
