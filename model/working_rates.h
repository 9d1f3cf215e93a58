// The working rate matrix `k` of the shared state: filled from the active
// model form and handed to the numerics with its dependence.
//
// `kload` fills `k` from the 2D grid model, `kunload` writes it back; callers
// pair them as kload, change k, kunload. `kunload` touches only the links
// whose two states are switched on, and only the rates changed in `k`: a rate
// left as loaded keeps its double value. `tableload` fills the working set
// (k, the drug flags, the voltage modes and valences) from the table form.
#pragma once

#include "engine/rate_matrix.h"

namespace ivale {

void kload();
void kunload();
void tableload();

// The working set as it stands (k, kconc1..6, kivolt, kvolt1, temperature).
RateSet workingRateSet();

}  // namespace ivale
