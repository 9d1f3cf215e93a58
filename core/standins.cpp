// Minimal stand-ins for routines that other parts of the program own (see
// core/standins.h). Each one is deleted when the real routine lands.
#include "core/standins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/simplex.h"
#include "analysis/simplex_hooks.h"
#include "core/interface_state.h"
#include "core/settings_panels.h"
#include "core/shared_state.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "singlechannel/butterworth_filter.h"

namespace ivale {

}  // namespace ivale
