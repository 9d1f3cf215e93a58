// A fit's limits and fixed parameters as it reads them (see fit_settings.h).
#include "analysis/fit_settings.h"

#include "fitlimits/fit_limit_tables.h"

namespace ivale {

FitSettings FitSettings::current(int nvar, const double (*table)[2]) {
    FitSettings s;
    s.nvar = nvar;
    s.limitsOn = FITLIMITS != 0;
    s.fixedOn = FIXED != 0;
    s.limits.assign(nvar + 1, {0.0, 0.0});
    s.fixed.assign(nvar + 1, 0);
    s.fixedValues.assign(nvar + 1, 0.0);
    for (int p = 1; p <= nvar && p < FIT_LIMIT_ROWS; ++p) {
        if (table) s.limits[p] = {table[p][0], table[p][1]};
        s.fixed[p] = fixedvar[p] != 0;
        s.fixedValues[p] = fvparameters[p];
    }
    return s;
}

}  // namespace ivale
