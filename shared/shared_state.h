// The shared state of the simulation core: every model, stimulus, trace and
// setting global, with program lifetime. Include the topic header you need, or
// this one for all of them.
#pragma once

#include "shared/interface_state.h"
#include "shared/model_state.h"
#include "shared/panels.h"
#include "engine/random_numbers.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
