// Settings of the dwell-time likelihood fit that the parameter file keeps.
#pragma once

namespace ivale {

extern float sc_tolerance;   // convergence tolerance of the dwell-time fit's simplex, 1e-6

}  // namespace ivale
