#include "singlechannel/sc_fit_state.h"

namespace ivale {

float sc_tolerance = 1e-6f;

}  // namespace ivale
