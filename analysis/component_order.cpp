// The other order of a fit's two components (see component_order.h).
#include "analysis/component_order.h"

#include <algorithm>

#include "analysis/fit_settings.h"

namespace ivale {

bool otherComponentOrder(const FitSettings& settings, std::span<const double> x, std::span<double> start) {
    if (!settings.limitsOn || x.size() < 4) return false;
    for (int p = 1; p <= 4; ++p)
        if (settings.held(p)) return false;
    // Limits alike for both components hold the same in either order.
    bool alike = true;
    for (int p = 1; p <= 2; ++p)
        for (int side = 0; side < 2; ++side) alike = alike && settings.limits[p][side] == settings.limits[p + 2][side];
    if (alike) return false;
    std::copy(x.begin(), x.end(), start.begin());
    for (int p = 0; p < 2; ++p) {
        start[p] = x[p + 2];
        start[p + 2] = x[p];
    }
    for (int p = 1; p <= 4; ++p) {
        const double lo = settings.limits[p][0], hi = settings.limits[p][1];
        if (lo <= hi) start[p - 1] = std::clamp(start[p - 1], lo, hi);
    }
    return true;
}

}  // namespace ivale
