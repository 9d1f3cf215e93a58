// The fit limits' section of the parameter file: the limits of every fit,
// the fixed flags and seeds, and the switches that make the fits use them.
#pragma once

#include "files/parameter_layout.h"

namespace ivale::paramfile {

// "[Analysis: Fit limits hi,lo for vertex 1-72]", "[Analysis: Fixed fit
// params ...]" and "[Analysis: Seeds ...]": 36 rows in a "MOD" file, 72 in
// every later one.
void fitLimits(LayoutBuilder& b, int version);

}  // namespace ivale::paramfile
