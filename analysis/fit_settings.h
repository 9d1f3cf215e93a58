// A fit's limits and fixed parameters as it reads them when it starts a run
// of its search: the limit table, the fixed flags and values, and the
// switches that put them in force.
#pragma once

#include <array>
#include <vector>

namespace ivale {

struct FitSettings {
    int nvar = 0;
    bool limitsOn = false;   // the limits are in force
    bool fixedOn = false;    // flagged parameters are held at their fixed values
    // Index p, 1 to nvar: the limits (lower, upper), the fixed flag and value.
    std::vector<std::array<double, 2>> limits;
    std::vector<char> fixed;
    std::vector<double> fixedValues;

    // The settings in force for nvar parameters: rows 1 to nvar of `table`
    // (null: no limits), fixedvar, fvparameters, FITLIMITS and FIXED.
    static FitSettings current(int nvar, const double (*table)[2]);
    bool held(int p) const { return fixedOn && fixed[p]; }
    // The range of p: false where the lower limit is not below the upper.
    bool range(int p, double& lo, double& hi) const {
        lo = limits[p][0];
        hi = limits[p][1];
        return lo < hi;
    }
};

}  // namespace ivale
