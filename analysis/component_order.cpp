// The other order of a fit's two components (see component_order.h).
#include "analysis/component_order.h"

#include <algorithm>

#include "analysis/fit_models.h"
#include "analysis/simplex.h"
#include "fitlimits/fit_limit_tables.h"

namespace ivale {

bool otherComponentOrder(int column, double* start) {
    const bool two = (expmodel == 2 && nvar == 5) || (expmodel == -8 && TWOCOMPONENTLORENTZIAN && nvar == 4);
    if (!two || !FITLIMITS) return false;
    for (int p = 1; p <= 4; ++p)
        if (FIXED && fixedvar[p]) return false;
    // Limits alike for both components hold the same in either order.
    bool alike = true;
    for (int p = 1; p <= 2; ++p)
        for (int side = 0; side < 2; ++side) alike = alike && hiloparameter[p][side] == hiloparameter[p + 2][side];
    if (alike) return false;
    for (int p = 1; p <= nvar; ++p) start[p] = vertex[p][column];
    for (int p = 1; p <= 2; ++p) {
        start[p] = vertex[p + 2][column];
        start[p + 2] = vertex[p][column];
    }
    for (int p = 1; p <= 4; ++p) {
        const double lo = hiloparameter[p][0], hi = hiloparameter[p][1];
        if (lo <= hi) start[p] = std::clamp(start[p], lo, hi);
    }
    return true;
}

}  // namespace ivale
